/*
 * Journal page of incoming documents, built on the paid-documents browser with the supplier
 * payment kinds. The constructor sets the columns and payment commands; BuildQuery fills a
 * PeriodStatement with the supplier and payment filters and binds its parameters; ShowTotals turns
 * the browser's totals into four panels chosen by the payment filter. StorePrice decides which sum
 * is shown, hidden and paid. Paying and picking a prepayment supplier go to supplier dialogs.
 */
#include "Doc/Income/DocBrowserIncome.h"
#include "core/DocKind.h"

#include "Doc/Browsers/PeriodStatement.h"
#include "Doc/Money/OperPay.h"
#include "Vocs/VocsPartners.h"
#include "core/NumberFormat.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

namespace {

// The payment mark column has no field and no title.
constexpr int kMarkColumnWidth = 32;

// The money rows of this journal: payments and prepayments are both money
// paid out (kind 11); a payment has the reason "Оплата поставщику".
const TDocPaymentKinds kSupplierPayments{11, 11, 1};

// Amounts in the totals panels are formatted with two decimals through "#0.00".
QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

} // namespace

TfrmDocBrowserIncome::TfrmDocBrowserIncome(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmDocBrowserPaid(dm, kSupplierPayments, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserIncome"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocOperDetailIncome"));
    PartnerKind = 1;
    // JournalColumns reads StorePrice, so the titles follow the store price kind in force when
    // this line runs.
    SetGridColumns(dbgrdBrowse, JournalColumns());
    UpdatePayCommands();
}

TfrmDocBrowserIncome::~TfrmDocBrowserIncome() = default;

QList<TGridColumn> TfrmDocBrowserIncome::JournalColumns() const
{
    const QString purchaseSum = QStringLiteral("Закуп. сумма ");
    return {
        {QString(), Qt::AlignLeft, QString(), kMarkColumnWidth},
        {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
        {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
        {QStringLiteral("DAT3"), Qt::AlignLeft, QStringLiteral("Дата оплаты"), 100},
        {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 220},
        {QStringLiteral("SUCH"), Qt::AlignRight, purchaseSum, 110},
        {QStringLiteral("SPROD"), Qt::AlignRight, StorePrice == 1 ? purchaseSum : QStringLiteral("Прод. сумма"), 110},
        {QStringLiteral("Comment"), Qt::AlignHCenter, QStringLiteral("Комментарий"), 400},
    };
}

void TfrmDocBrowserIncome::BuildQuery()
{
    // Documents of the period newest first, then the undated ones.
    PeriodStatement statement;
    statement.select << QStringLiteral("SELECT O.PRKEY,O.LPART,O.NUM,O.DAT1,O.DAT3,O.SUCH,O.SPROD,O.SUM1,O.INT1,O.ETC")
                     << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
                     << QStringLiteral("FROM OPER O");
    // Documents of the services pseudo-supplier are excluded through IDLPARTUSLUGA, bound below to
    // -3.
    statement.where << QStringLiteral("WHERE O.TYP=:ITYP") << QStringLiteral("and O.LPART<>:IDLPARTUSLUGA");
    if (PartnerFilter != AllPartners) {
        // LPART is bound only when this condition is added, so an unfiltered query has no such
        // parameter.
        statement.where << QStringLiteral("and O.LPART=:LPART");
        qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }
    switch (paymentFilter()) {
    case PaymentFilter::Paid:
        // Any payment at all counts as paid, a partial one too.
        statement.where << QStringLiteral("and O.SUM1>0");
        break;
    case PaymentFilter::Unpaid:
        // Unpaid means the purchase sum is above what was paid, or nothing has been paid.
        statement.where << QStringLiteral("and (O.SUCH>O.SUM1 or O.SUM1 is NULL)");
        break;
    case PaymentFilter::All:
        break;
    }
    // Down the descending date index over the period; from the end, up the
    // index on (TYP, DAT1), whose TYP is fixed.
    statement.order = QStringLiteral("O.DAT1 DESC");
    statement.plan = QStringLiteral("PLAN (O ORDER OPER_DAT1_DESC)");
    statement.reverseOrder = QStringLiteral("O.TYP, O.DAT1");
    statement.reversePlan = QStringLiteral("PLAN (O ORDER OPER_TYPIDX)");
    statement.ties = {QStringLiteral("DAT1")};
    // The totals read the kind's range of the period.
    statement.periodPartsPlan = QStringLiteral("PLAN (O INDEX (OPER_TYPIDX))");
    statement.undated = true;
    UsePeriodStatement(statement);
    // The kind, the period bounds and the services partner are bound on every build.
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::Income);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
    qryBrowse->setParam(QStringLiteral("IDLPARTUSLUGA"), ServicesPartner);
}

void TfrmDocBrowserIncome::ShowTotals()
{
    QStringList texts;
    switch (paymentFilter()) {
    case PaymentFilter::All:
        if (StorePrice == 1)
            texts = {QStringLiteral("По закуп. цене"), MoneyText(TotalSPROD), QString(), QString()};
        else
            texts = {QStringLiteral("По закуп. цене"), MoneyText(TotalSUCH), QStringLiteral("По прод. цене"),
                     MoneyText(TotalSPROD)};
        break;
    case PaymentFilter::Paid:
        texts = {QStringLiteral("Оплачено:"), MoneyText(TotalSUM1), QString(), QString()};
        break;
    case PaymentFilter::Unpaid:
        // What is left to pay: e.g. a total of 1500.00 with 400.00 paid shows 1100.00.
        texts = {QStringLiteral("Доплатить:"), MoneyText(TotalSUCH - TotalSUM1), QString(), QString()};
        break;
    }
    // Four panels of 120 each: label left, amount right, twice.
    SetTotalPanels(texts, {120, 120, 120, 120}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight});
}

bool TfrmDocBrowserIncome::AmountToPay(int storePrice, Money such, Money sprod, Money& amount)
{
    // E.g. such 100 and sprod 130 give 100 for kind 0 and 130 for kind 1.
    switch (storePrice) {
    case 0:
        amount = such;
        return true;
    case 1:
        amount = sprod;
        return true;
    default:
        // Any other kind gives a zero amount and false.
        amount = Money();
        return false;
    }
}

bool TfrmDocBrowserIncome::HiddenColumn(const QString& field) const
{
    return StorePrice == 1 && field == QLatin1String("SUCH");
}

bool TfrmDocBrowserIncome::DocumentAmount(Money such, Money sprod, Money& amount) const
{
    // The browser asks this for each document's amount, with the page's own StorePrice.
    return AmountToPay(StorePrice, such, sprod, amount);
}

bool TfrmDocBrowserIncome::PayInDialog(int documentKey)
{
    return TfrmOperPayHuckster::PaySupplierDocument(dataModule(), this, documentKey);
}

bool TfrmDocBrowserIncome::ChoosePrepaymentPartner(int& partnerKey)
{
    // A supplier catalog used only as a picker; partnerKey is set when the user confirms.
    TfrmVocsIncome picker(dataModule(), this);
    return picker.PickRecord(partnerKey);
}
