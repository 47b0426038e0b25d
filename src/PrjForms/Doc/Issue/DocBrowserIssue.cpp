/*
 * Builds the outgoing-documents journal on the paid-journal base: the constructor adds two
 * calculated display fields and the grid columns, and BuildQuery assembles the period statement
 * with the partner and payment filters and their parameters. For each fetched row, CalcFields
 * fills the display name and sum, and RowBackground shades prepayment rows. ShowTotals, the
 * payment hooks and the prepayment hooks adapt the base's totals and payment commands to buyers.
 * Opening a prepayment row is refused.
 */
#include "Doc/Issue/DocBrowserIssue.h"
#include "core/DocKind.h"

#include "Doc/Browsers/PeriodStatement.h"
#include "Doc/Money/OperPay.h"
#include "Vocs/VocsPartners.h"
#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

namespace {

// The payment mark column has no field and no title.
constexpr int kMarkColumnWidth = 32;

// Payments for sales (kind 10, reason "Оплата продажи") and buyer prepayments (-10).
const TDocPaymentKinds kBuyerPayments{10, -10, 2};

// Formats a money value with two decimals and at least one integer digit, e.g. 5 becomes "5.00".
QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

} // namespace

// The calculated fields must exist before the grid columns name them; UpdatePayCommands runs last
// so the payment commands match the new journal.
TfrmDocBrowserIssue::TfrmDocBrowserIssue(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserPaid(dm, kBuyerPayments, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserIssue"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocOperDetailIssue"));
    PartnerKind = 2;
    qryBrowse->addCalculatedField(QStringLiteral("DisplayLNAM"), fb::ValueKind::Text);
    Field& sum = qryBrowse->addCalculatedField(QStringLiteral("DisplaySPROD"), fb::ValueKind::Float);
    sum.displayFormat = QStringLiteral("#0.00");
    SetGridColumns(dbgrdBrowse, JournalColumns());
    UpdatePayCommands();
}

TfrmDocBrowserIssue::~TfrmDocBrowserIssue() = default;

QList<TGridColumn> TfrmDocBrowserIssue::JournalColumns() const
{
    return {
        {QString(), Qt::AlignLeft, QString(), kMarkColumnWidth},
        {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
        {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
        {QStringLiteral("DAT3"), Qt::AlignLeft, QStringLiteral("Дата оплаты"), 100},
        {QStringLiteral("DisplayLNAM"), Qt::AlignLeft, QStringLiteral("Покупатель"), 306},
        {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Сумма закуп."), 100},
        {QStringLiteral("DisplaySPROD"), Qt::AlignRight, QStringLiteral("Сумма отп."), 86},
        {QStringLiteral("Comment"), Qt::AlignHCenter, QStringLiteral("Комментарий"), 400},
    };
}

bool TfrmDocBrowserIssue::HiddenColumn(const QString& field) const
{
    // The purchase-sum column is hidden only in stores where StorePrice is 0.
    return StorePrice == 0 && field == QLatin1String("SUCH");
}

void TfrmDocBrowserIssue::BuildQuery()
{
    // The period's outgoing documents and every prepayment of a buyer,
    // newest first. Documents whose partner is not in the catalog are left
    // out, as the joined list always did.
    PeriodStatement statement;
    statement.select << QStringLiteral("SELECT O.PRKEY,O.TYP,O.NUM,O.DAT1,O.DAT2,O.DAT3,O.LPART,O.SUCH,O.SPROD,O.ETC,O.SUM1")
                     << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
                     << QStringLiteral("FROM OPER O");
    // PartnerCondition is virtual, so a derived journal can swap the cash-buyer exclusion for its
    // own condition.
    statement.where << QStringLiteral("WHERE EXISTS (SELECT 1 FROM PARTS P WHERE P.PRKEY=O.LPART)") << PartnerCondition();
    if (PartnerFilter != AllPartners) {
        statement.where << QStringLiteral("and O.LPART=:LPART");
        qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }
    switch (paymentFilter()) {
    case PaymentFilter::Paid:
        statement.where << QStringLiteral("and O.SUM1>0");
        break;
    case PaymentFilter::Unpaid:
        // A document counts as unpaid when nothing is recorded in SUM1 or the paid sum is below
        // SPROD, e.g. SPROD 1000 with SUM1 400.
        statement.where << QStringLiteral("and (O.SPROD>O.SUM1 or O.SUM1 is NULL)");
        break;
    case PaymentFilter::All:
        break;
    }
    // The document kind and the prepayment kind are given as parameter names; the prepayment kind
    // is the one listed regardless of date.
    statement.kind = QStringLiteral(":ITYP");
    statement.anyDateKind = QStringLiteral(":IPREPAYTYP");
    // A derived journal whose condition fixes one partner takes the same index path as an explicit
    // buyer filter.
    if (PartnerFilter != AllPartners || ListsOnePartner()) {
        // One buyer's documents: down the index on (LPART, DAT1, PRKEY), so
        // that a buyer with few documents is not looked for among all.
        statement.walkPartnerIndex();
    } else {
        // Down the index on (DAT1, PRKEY) over the period: the first rows
        // come without sorting the period's documents.
        statement.order = QStringLiteral("O.DAT1 DESC, O.PRKEY DESC");
        statement.plan = QStringLiteral("PLAN (O ORDER OPER_DAT1_PRKEY_DESC)");
        // The reverse order lets the statement read the same index the other way.
        statement.reverseOrder = QStringLiteral("O.DAT1, O.PRKEY");
    }
    UsePeriodStatement(statement);
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::Issue);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
    qryBrowse->setParam(QStringLiteral("IPREPAYTYP"), DocKind::PrepaymentIn);
    qryBrowse->setParam(QStringLiteral("EXCLUDELPART"), CashBuyer);
}

void TfrmDocBrowserIssue::CalcFields(Query& query)
{
    TfrmDocBrowserPaid::CalcFields(query);
    // For a prepayment row the name gets the "Предоплата. " prefix and the displayed sum comes
    // from SUM1 instead of SPROD; a null source leaves the display sum empty rather than 0.00.
    const bool prepayment = query.field(QStringLiteral("TYP")).asInteger() == DocKind::PrepaymentIn;
    const QString name = query.field(QStringLiteral("LNAM")).asString();
    query.field(QStringLiteral("DisplayLNAM")).setValue(prepayment ? QStringLiteral("Предоплата. ") + name : name);
    Field& sum = query.field(prepayment ? QStringLiteral("SUM1") : QStringLiteral("SPROD"));
    if (sum.isNull())
        query.field(QStringLiteral("DisplaySPROD")).clear();
    else
        query.field(QStringLiteral("DisplaySPROD")).setMoney(sum.asMoney());
}

QColor TfrmDocBrowserIssue::RowBackground(int row) const
{
    // The row is checked against the open query, because the grid may ask for a row outside the
    // fetched range.
    if (!qryBrowse->isOpen() || row < 0 || row >= qryBrowse->rowCount())
        return QColor();
    Field* typ = qryBrowse->findField(QStringLiteral("TYP"));
    if (typ && qryBrowse->rowValue(row, typ->index()).toInt() == DocKind::PrepaymentIn)
        return QColor(209, 209, 209);
    return QColor();
}

void TfrmDocBrowserIssue::ShowTotals()
{
    QStringList texts;
    switch (paymentFilter()) {
    case PaymentFilter::All:
        // StorePrice 1 shows both purchase and release totals; any other value shows only the
        // release total, with the second pair of panels blank.
        if (StorePrice == 1)
            texts
                = {QStringLiteral("По закуп. цене"), MoneyText(TotalSUCH), QStringLiteral("По отп. цене"), MoneyText(TotalSPROD)};
        else
            texts = {QStringLiteral("По отп. цене"), MoneyText(TotalSPROD), QString(), QString()};
        break;
    case PaymentFilter::Paid:
        texts = {QStringLiteral("Оплачено:"), MoneyText(TotalSUM1), QString(), QString()};
        break;
    case PaymentFilter::Unpaid:
        // The amount still to be paid is the release total minus the paid total, e.g. 1000 − 400
        // gives "600.00".
        texts = {QStringLiteral("Доплатить:"), MoneyText(TotalSPROD - TotalSUM1), QString(), QString()};
        break;
    }
    SetTotalPanels(texts, {120, 120, 120, 120}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight});
}

void TfrmDocBrowserIssue::OpenDocument()
{
    // recNo below 0 means no current row, and in that case the base class decides what to do.
    if (qryBrowse->isOpen() && qryBrowse->recNo() >= 0
        && qryBrowse->field(QStringLiteral("TYP")).asInteger() == DocKind::PrepaymentIn)
        return;
    TfrmDocBrowserPaid::OpenDocument();
}

bool TfrmDocBrowserIssue::IsPayablePartner(int partnerKey)
{
    // Only keys 5 to 7 are excluded; for example 4, 8 and the cash buyer -2 all count as payable.
    return partnerKey < 5 || partnerKey > 7;
}

bool TfrmDocBrowserIssue::PartnerPayable(int partnerKey) const
{
    return IsPayablePartner(partnerKey);
}

bool TfrmDocBrowserIssue::DocumentAmount(Money, Money sprod, Money& amount) const
{
    // The purchase sum is ignored; the amount to pay is always the release sum, and the amount is
    // always accepted.
    amount = sprod;
    return true;
}

bool TfrmDocBrowserIssue::PayInDialog(int documentKey)
{
    return TfrmOperPay::PayDocument(dataModule(), this, documentKey);
}

QList<int> TfrmDocBrowserIssue::PrepaymentsOf(int partnerKey) const
{
    // The journal lists every prepayment of the buyer unless "Не оплаченные" hides them.
    if (paymentFilter() == PaymentFilter::Unpaid)
        return {};
    return TfrmDocBrowserPaid::PrepaymentsOf(partnerKey);
}

QString TfrmDocBrowserIssue::PrepaymentPurpose(int) const
{
    // Buyer prepayments carry no purpose text.
    return QString();
}

QString TfrmDocBrowserIssue::CurrentPartnerName() const
{
    // Takes the raw catalog name, without the "Предоплата. " prefix added for display.
    return qryBrowse->field(QStringLiteral("LNAM")).asString();
}

bool TfrmDocBrowserIssue::ChoosePrepaymentPartner(int& partnerKey)
{
    TfrmVocsIssue picker(dataModule(), this);
    return picker.PickRecord(partnerKey);
}
