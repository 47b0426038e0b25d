#pragma once

#include "Doc/Money/DocBrowserPaid.h"
#include "core/DocKind.h"

// The journal page "Расход": outgoing documents (OPER.TYP 2) of the shared
// period and every buyer prepayment (kind -10, whatever its date), newest
// first, with the buyer filter, a payment filter and the payment commands.
// Cashier receipts (buyer -2) are not listed. A prepayment row shows
// "Предоплата. " and the buyer's name, its amount as the sum, on a light grey
// background. The amount to pay of a document is SPROD in every store; the
// fixed partners 5, 6 and 7 are never paid or prepaid.
class TfrmDocBrowserIssue : public TfrmDocBrowserPaid {
    Q_OBJECT
public:
    static constexpr int CashBuyer = -2;

    TfrmDocBrowserIssue(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserIssue() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserIssue"); }
    QString caption() const override { return QStringLiteral("Расход"); }

    void BuildQuery() override;
    void ShowTotals() override;
    // A prepayment row has no editor.
    void OpenDocument() override;

    // Opens the buyers catalog as a picker; true and the chosen buyer on OK.
    bool ChoosePrepaymentPartner(int& partnerKey) override;

    // Partners 5, 6 and 7 (write-off, revaluation, transfer) are not paid.
    static bool IsPayablePartner(int partnerKey);

    QColor RowBackground(int row) const override;

protected:
    // Which documents of the cash buyer (:EXCLUDELPART) the journal lists:
    // none here, only them in the receipts journal.
    virtual QString PartnerCondition() const { return QStringLiteral("and O.LPART<>:EXCLUDELPART"); }
    // Whether that condition fixes the partner.
    virtual bool ListsOnePartner() const { return false; }
    bool DocumentAmount(Money such, Money sprod, Money& amount) const override;
    bool PayInDialog(int documentKey) override;
    bool PartnerPayable(int partnerKey) const override;
    QList<int> PrepaymentsOf(int partnerKey) const override;
    QString PrepaymentPurpose(int partnerKey) const override;
    QString CurrentPartnerName() const override;
    QList<TGridColumn> JournalColumns() const override;
    bool HiddenColumn(const QString& field) const override;
    void CalcFields(Query& query) override;
};
