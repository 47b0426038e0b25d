#pragma once

#include "Doc/Browsers/DocBrowserOper.h"
#include "core/Money.h"

#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TfrmDBGridSelect;
struct TGridColumn;

// The journal page "Приход": incoming documents (OPER.TYP 1) of the shared
// period, newest first, with the supplier filter, a payment filter and the
// payment commands "Заплатили", "Отменить последнюю проплату" and
// "Предоплата". Documents of the services price list (pseudo-supplier -3)
// are never listed.
//
// The store price kind ("Store_Price", read when the page is attached) shapes
// the page: a purchase-price store has no purchase-sum column, SPROD is shown
// as the purchase sum and is the amount to pay of a document.
class TfrmDocBrowserIncome : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    enum class PaymentFilter { All = 0, Paid = 1, Unpaid = 2 };
    enum class PayMark { None, Unpaid, PartlyPaid };

    static constexpr int IncomeKind = 1;
    static constexpr int ServicesPartner = -3;

    TfrmDocBrowserIncome(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserIncome() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserIncome"); }
    QString caption() const override { return QStringLiteral("Приход"); }

    // Reads the store price kind and shapes the columns, sets the payment
    // filter to "Все", then attaches (which refreshes).
    void Attach(std::unique_ptr<TPaneInfo> info) override;
    void BuildQuery() override;
    void Refresh(int key) override;
    // The totals line of the payment filter.
    void ShowTotals() override;

    // Opens the suppliers catalog as a picker; true and the chosen supplier on OK.
    virtual bool ChoosePrepaymentPartner(int& partnerKey);
    // The prepayment selection dialog's choice: applies the chosen prepayment.
    virtual void PrepaymentChosen(TfrmDBGridSelect& dialog);
    // Applies a supplier prepayment to the current document.
    virtual void ApplyPrepayment(int prepaymentKey);

    // "Заплатили": applies the supplier's prepayment (choosing one when there
    // are several), or pays the document in the payment dialog.
    void Pay();
    // "Предоплата": a prepayment for a supplier chosen in the catalog.
    void EnterSupplierPrepayment();
    // "Отменить последнюю проплату".
    void CancelLastSupplierPayment();
    // A click on the body of "Заплатили": the command while it is enabled,
    // otherwise the menu.
    void PayButtonClick();
    // Enables "Заплатили" while the current document is not paid in full.
    void UpdatePayCommands();
    // Ctrl+J: the focus into the payment filter, its list dropped down.
    void DropPaymentFilter();

    PaymentFilter paymentFilter() const;
    // Sets the payment filter's list (no refresh).
    void setPaymentFilter(PaymentFilter filter);

    // The amount to pay of a document: SUCH in a sale-price store, SPROD in a
    // purchase-price store; false for any other store price kind.
    static bool AmountToPay(int storePrice, Money such, Money sprod, Money& amount);
    // The payment mark of a document: none for partner 0 and the fixed
    // partners 2 to 7; unpaid when SUM1 is 0 or NULL; partly paid when it is
    // below the amount to pay.
    static PayMark PaymentMark(int partner, const QVariant& sum1, Money amountToPay);
    // The payment mark of a row of the list (fetched rows only).
    PayMark RowPaymentMark(int row) const;

    // The store price kind: 0 sale prices, 1 purchase prices.
    int StorePrice = 0;

    QWidget* pnlPayFilter = nullptr;
    QLabel* lblPayFilter = nullptr;
    QComboBox* cmbxPayFilter = nullptr;
    QAction* mnitPayFilter = nullptr;     // "Фильтр оплаты" (Ctrl+J)
    QToolButton* btnPay = nullptr;        // "Заплатили" with its menu
    QMenu* pmnPay = nullptr;
    QAction* mnitPay = nullptr;           // "Заплатили"
    QAction* mnitCancelPay = nullptr;     // "Отменить последнюю проплату"
    QAction* mnitPrepay = nullptr;        // "Предоплата"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TGridColumn> JournalColumns() const;
    void ShapeColumns();
    void ApplyDisplayFormats();
    // The current document's amount to pay and SUM1; false without a current
    // document or for another store price kind.
    bool CurrentAmounts(Money& amount, Money& paid) const;
    int currentPartner() const;
};
