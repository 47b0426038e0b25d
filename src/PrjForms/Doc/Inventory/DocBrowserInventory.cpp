/*
 * Lists the stocktaking documents of the journal's period. BuildQuery selects OPER rows of the
 * stocktaking kind with their money totals, state flag and ETC text. A calculated State column
 * turns INT1 into a word in CalcFields. Each time the query opens, the two total columns get
 * two-decimal formatting. ShowTotals shows the surplus and shortage totals in the bar below the
 * grid.
 */
#include "Doc/Inventory/DocBrowserInventory.h"
#include "Doc/Browsers/PeriodStatement.h"
#include "core/DocKind.h"

#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "trade/Stocktaking.h"
#include "widgets/DBGrid.h"

namespace {

// The name of the calculated column, shared by the grid's column list and CalcFields.
const QString kState = QStringLiteral("State");

QString MoneyText(Money value)
{
    // The value passes through double and then takes two decimals, so 12.5 shows as "12.50".
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

} // namespace

TfrmDocBrowserInventory::TfrmDocBrowserInventory(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserOper(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserInventory"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocInventory"));
    setTotalsBarVisible(true);
    AddCommentField();
    qryBrowse->addCalculatedField(kState, fb::ValueKind::Text);
    // Fields exist only while the query is open, so the format is set again on every open.
    // findField skips a column the query lacks.
    connect(qryBrowse, &Query::opened, this, [this] {
        for (const char* name : {"SUCH", "SPROD"}) {
            if (Field* sum = qryBrowse->findField(QString::fromLatin1(name)))
                sum->displayFormat = QStringLiteral("#0.00");
        }
    });
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата докум."), 103},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 174},
                    {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Излишки"), 80},
                    {QStringLiteral("SPROD"), Qt::AlignRight, QStringLiteral("Недостача"), 80},
                    {kState, Qt::AlignLeft, QStringLiteral("Состояние"), 100},
                    {QStringLiteral("Comment"), Qt::AlignLeft, QStringLiteral("Комментарий"), 300}});
    ShowTotals();
}

TfrmDocBrowserInventory::~TfrmDocBrowserInventory() = default;

void TfrmDocBrowserInventory::BuildQuery()
{
    PeriodStatement statement;
    statement.select << QStringLiteral("SELECT O.PRKEY,O.NUM,O.DAT1,O.SUCH,O.SPROD,O.INT1,O.ETC FROM OPER O");
    statement.where << QStringLiteral("WHERE O.TYP=:ITYP");
    statement.walkKindIndex();
    UsePeriodStatement(statement);
    // TYP is bound to the stocktaking kind, so other documents in OPER never appear. SDAT and EDAT
    // carry the journal's shared period.
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::Stocktaking);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
}

void TfrmDocBrowserInventory::ShowTotals()
{
    SetTotalPanels(
        {QStringLiteral("Излишки на сумму:"), MoneyText(TotalSUCH), QStringLiteral("Недостача на сумму:"), MoneyText(TotalSPROD)},
        {0, 120, 0, 120}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight});
}

QString TfrmDocBrowserInventory::StateText(int state)
{
    // Only 1 counts as completed; 0 and every other value show "В работе".
    return state == 1 ? QStringLiteral("Завершен") : QStringLiteral("В работе");
}

void TfrmDocBrowserInventory::CalcFields(Query& query)
{
    // The base calculations run first. State is filled only when both it and INT1 are present.
    TfrmDocBrowserOper::CalcFields(query);
    Field* state = query.findField(kState);
    Field* int1 = query.findField(QStringLiteral("INT1"));
    if (state && int1)
        state->setValue(StateText(int(int1->asInteger())));
}
