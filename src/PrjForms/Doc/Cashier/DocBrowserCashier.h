#pragma once

#include "Doc/Issue/DocBrowserIssue.h"

// The journal page "Чеки": the cashier's receipts (outgoing documents of the
// cash buyer -2) of the shared period, newest first, with the payment filter
// and the payment commands of the outgoing journal. Receipts open in the
// receipt editor.
class TfrmDocBrowserCashier : public TfrmDocBrowserIssue {
    Q_OBJECT
public:
    TfrmDocBrowserCashier(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserCashier() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserCashier"); }
    QString caption() const override { return QStringLiteral("Чеки"); }

protected:
    QString PartnerCondition() const override { return QStringLiteral("and O.LPART=:EXCLUDELPART"); }
    bool ListsOnePartner() const override { return true; }
    bool PartnerPayable(int) const override { return true; }
    QList<TGridColumn> JournalColumns() const override;
    bool HiddenColumn(const QString& field) const override;
};
