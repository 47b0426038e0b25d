#pragma once

#include "Doc/Issue/DocOperDetailIssue.h"

// The receipt editor, opened from the "Чеки" journal: the outgoing goods
// editor whose only buyer is the cash buyer -2, printing the receipt forms.
class TfrmDocOperDetailCheque : public TfrmDocOperDetailIssue {
    Q_OBJECT
public:
    using TfrmDocOperDetailIssue::TfrmDocOperDetailIssue;

    QString className() const override { return QStringLiteral("TfrmDocOperDetailCheque"); }

    void LoadPartners() override;
    void PrintStandard() override;
};
