#pragma once

#include "Doc/Browsers/DocBrowserOper.h"

// The journal page "Прейскурант цен на услуги": the services price lists
// (incoming documents of the supplier of services, -3) of the shared
// period, newest first, with their comments; no totals.
class TfrmDocBrowserUsluga : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    static constexpr int ServicesPartner = -3;

    TfrmDocBrowserUsluga(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserUsluga() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserUsluga"); }
    QString caption() const override { return QStringLiteral("Прейскурант цен на услуги"); }

    void BuildQuery() override;
    void ShowTotals() override;
};
