/*
 * The production journal page lists production documents for the period, with columns shaped by
 * the store's price kind and a total of SPROD. Attach reads Store_Price before the base attach, so
 * ShapeColumns can retitle SPROD as cost and hide the purchase sum in purchase-price stores.
 * BuildQuery filters OPER by the Produced kind and the period start and end.
 */
#include "Doc/Produced/DocBrowserProduced.h"
#include "Doc/Browsers/PeriodStatement.h"
#include "core/DocKind.h"

#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "widgets/DBGrid.h"

TfrmDocBrowserProduced::TfrmDocBrowserProduced(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserOper(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserProduced"));
    setWindowTitle(QStringLiteral("Произведено"));
    setEditorClassName(QStringLiteral("TfrmDocProduced"));
    setTotalsBarVisible(true);
    AddCommentField();
    ShapeColumns();
    // Each time the list opens, the money fields get two decimals; fields missing from the result
    // are skipped.
    connect(qryBrowse, &Query::opened, this, [this] {
        for (const char* name : {"SUCH", "SPROD", "SUM1"}) {
            if (Field* field = qryBrowse->findField(QLatin1String(name)))
                field->displayFormat = QStringLiteral("#0.00");
        }
    });
}

TfrmDocBrowserProduced::~TfrmDocBrowserProduced() = default;

void TfrmDocBrowserProduced::Attach(std::unique_ptr<TPaneInfo> info)
{
    // StorePrice is read before the columns are shaped again and before the base attach runs.
    Guarded([this] { StorePrice = StoreOptions(dataModule()).Store_Price(); });
    ShapeColumns();
    TfrmDocBrowserOper::Attach(std::move(info));
}

void TfrmDocBrowserProduced::ShapeColumns()
{
    const bool purchasePrices = StorePrice == 1;
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата докум."), 83},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
                    {QStringLiteral("SPROD"), Qt::AlignRight,
                     purchasePrices ? QStringLiteral("Себестоимость") : QStringLiteral("Сумма прод."), 110},
                    {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Сумма закуп."), 110},
                    {QStringLiteral("Comment"), Qt::AlignLeft, QStringLiteral("Комментарий"), 300}});
    // Column 3 is SUCH. In a purchase-price store SPROD already holds the cost, so the purchase
    // sum is hidden.
    dbgrdBrowse->setColumnHidden(3, purchasePrices);
}

void TfrmDocBrowserProduced::BuildQuery()
{
    PeriodStatement statement;
    statement.select << QStringLiteral("SELECT O.PRKEY,O.NUM,O.DAT1,O.SUCH,O.SPROD,O.SUM1,O.ETC FROM OPER O");
    statement.where << QStringLiteral("WHERE O.TYP=:ITYP");
    statement.walkKindIndex();
    UsePeriodStatement(statement);
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::Produced);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
}

void TfrmDocBrowserProduced::ShowTotals()
{
    // Only the first two of the four panels carry text: the title and TotalSPROD.
    SetTotalPanels(
        {QStringLiteral("По себестоим."), FormatFloat(QStringLiteral("#0.00"), TotalSPROD.toDouble()), QString(), QString()},
        {120, 120, 120, 120}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight});
}
