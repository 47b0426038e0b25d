#pragma once

#include "Doc/Money/DocBrowserPaid.h"
#include "core/DocKind.h"

// The journal page "Приход": incoming documents (OPER.TYP 1) of the shared
// period, newest first, with the supplier filter, a payment filter and the
// payment commands "Заплатили", "Отменить последнюю проплату" and
// "Предоплата". Documents of the services price list (pseudo-supplier -3)
// are never listed.
//
// The store price kind shapes the page: a purchase-price store has no
// purchase-sum column, SPROD is shown as the purchase sum and is the amount
// to pay of a document.
class TfrmDocBrowserIncome : public TfrmDocBrowserPaid {
    Q_OBJECT
public:
    static constexpr int ServicesPartner = -3;

    TfrmDocBrowserIncome(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserIncome() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserIncome"); }
    QString caption() const override { return QStringLiteral("Приход"); }

    void BuildQuery() override;
    // The totals line of the payment filter.
    void ShowTotals() override;

    // Opens the suppliers catalog as a picker; true and the chosen supplier on OK.
    bool ChoosePrepaymentPartner(int& partnerKey) override;

    // "Предоплата" and "Отменить последнюю проплату" of suppliers.
    void EnterSupplierPrepayment() { EnterPartnerPrepayment(); }
    void CancelLastSupplierPayment() { CancelLastPartnerPayment(); }

    // The amount to pay of a document: SUCH in a sale-price store, SPROD in a
    // purchase-price store; false for any other store price kind.
    static bool AmountToPay(int storePrice, Money such, Money sprod, Money& amount);

protected:
    bool DocumentAmount(Money such, Money sprod, Money& amount) const override;
    bool PayInDialog(int documentKey) override;
    QList<TGridColumn> JournalColumns() const override;
    bool HiddenColumn(const QString& field) const override;
};
