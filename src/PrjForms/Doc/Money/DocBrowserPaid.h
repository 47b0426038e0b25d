#pragma once

#include "Doc/Browsers/DocBrowserOper.h"
#include "Doc/Money/DocPayments.h"
#include "core/Money.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TfrmDBGridSelect;
struct TGridColumn;

// A journal of goods documents that partners pay: the payment filter bar
// ("Показывать:", "Все", "Оплаченные", "Не оплаченные", Ctrl+J), the payment
// mark column, and the drop-down button "Заплатили" with "Отменить последнюю
// проплату" and "Предоплата". The kind gives its money rows, the amount to pay
// of a row, its columns and the payment dialog.
//
// The store price kind ("Store_Price") is read when the page is attached.
class TfrmDocBrowserPaid : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    enum class PaymentFilter { All = 0, Paid = 1, Unpaid = 2 };
    enum class PayMark { None, Unpaid, PartlyPaid };

    TfrmDocBrowserPaid(TdtmdlDataStoreProto& dm, const TDocPaymentKinds& kinds, QWidget* owner = nullptr);
    ~TfrmDocBrowserPaid() override;

    // Reads the store price kind and shapes the columns, sets the payment
    // filter to "Все", then attaches (which refreshes).
    void Attach(std::unique_ptr<TPaneInfo> info) override;
    void Refresh(int key) override;

    // Opens the partners catalog of the kind as a picker; true and the chosen partner on OK.
    virtual bool ChoosePrepaymentPartner(int& partnerKey) = 0;
    // The prepayment selection dialog's choice: applies the chosen prepayment.
    virtual void PrepaymentChosen(TfrmDBGridSelect& dialog);
    // Applies a partner prepayment to the current document.
    virtual void ApplyPrepayment(int prepaymentKey);

    // "Заплатили": applies the partner's prepayment (choosing one when there
    // are several), or pays the document in the payment dialog.
    void Pay();
    // "Предоплата": a prepayment for a partner chosen in the catalog.
    void EnterPartnerPrepayment();
    // "Отменить последнюю проплату".
    void CancelLastPartnerPayment();
    // A click on the body of "Заплатили": the command while it is enabled,
    // otherwise the menu.
    void PayButtonClick();
    // Enables "Заплатили" while the current document is not paid in full.
    virtual void UpdatePayCommands();
    // Ctrl+J: the focus into the payment filter, its list dropped down.
    void DropPaymentFilter();

    PaymentFilter paymentFilter() const;
    // Sets the payment filter's list (no refresh).
    void setPaymentFilter(PaymentFilter filter);

    // The payment mark of a document: none for partner 0 and the fixed
    // partners 2 to 7; unpaid when SUM1 is 0 or NULL; partly paid when it is
    // below the amount to pay.
    static PayMark PaymentMark(int partner, const QVariant& sum1, Money amountToPay);
    // The payment mark of a row of the list (fetched rows only).
    PayMark RowPaymentMark(int row) const;
    // The background of a row of the list; invalid: the grid's own.
    virtual QColor RowBackground(int row) const;

    // The store price kind: 0 sale prices, 1 purchase prices.
    int StorePrice = 0;

    QWidget* pnlPayFilter = nullptr;
    QLabel* lblPayFilter = nullptr;
    QComboBox* cmbxPayFilter = nullptr;
    QAction* mnitPayFilter = nullptr; // "Фильтр оплаты" (Ctrl+J)
    QToolButton* btnPay = nullptr; // "Заплатили" with its menu
    QMenu* pmnPay = nullptr;
    QAction* mnitPay = nullptr; // "Заплатили"
    QAction* mnitCancelPay = nullptr; // "Отменить последнюю проплату"
    QAction* mnitPrepay = nullptr; // "Предоплата"

protected:
    // The amount to pay of a document from its SUCH and SPROD; false when
    // nothing is to be paid (another store price kind).
    virtual bool DocumentAmount(Money such, Money sprod, Money& amount) const = 0;
    // Pays the document in the kind's payment dialog; true when it was paid.
    virtual bool PayInDialog(int documentKey) = 0;
    // Whether the partner's documents can be paid or prepaid.
    virtual bool PartnerPayable(int partnerKey) const;
    // The partner's prepayments "Заплатили" offers for the current document.
    virtual QList<int> PrepaymentsOf(int partnerKey) const;
    // The purpose text of a new prepayment of the partner.
    virtual QString PrepaymentPurpose(int partnerKey) const;
    // The partner's name as the journal shows it on the current row.
    virtual QString CurrentPartnerName() const;
    // The journal's columns (the mark column first).
    virtual QList<TGridColumn> JournalColumns() const = 0;
    // A column of the field hidden in this store.
    virtual bool HiddenColumn(const QString& field) const;
    // The current document's amount to pay and SUM1; false without a current
    // document or for another store price kind.
    bool CurrentAmounts(Money& amount, Money& paid) const;
    int currentPartner() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const TDocPaymentKinds& paymentKinds() const { return m_kinds; }

private:
    void ShapeColumns();
    void ApplyDisplayFormats();

    TDocPaymentKinds m_kinds;
};
