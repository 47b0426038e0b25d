/*
 * The journals of saved reports: each browser selects from OPER the rows of its report kind whose
 * DAT1 falls in the shared period, newest first, and names the report window class that opens
 * those rows. A kind widens the statement through ExtraColumns, and ShowMonthColumns adds the
 * server-computed day, month and year. Field formats are attached on every opened signal of the
 * query rather than once, because the fields are read from the opened statement. BuildQuery reads
 * m_monthColumns, so ShowMonthColumns must run before the statement is built for it to take
 * effect.
 */
#include "Reports/ReportBrowser.h"
#include "core/DocKind.h"

#include "db/Field.h"
#include "db/Query.h"
#include "reports/ReportLayout.h"
#include "reports/PartnersReport.h"
#include "reports/SavedReports.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>

TfrmReportBrowser::TfrmReportBrowser(TdtmdlDataStoreProto& dm, int reportKind, const QString& reportWindowClass, QWidget* owner)
    : TfrmDocBrowser(dm, owner), m_kind(reportKind)
{
    setEditorClassName(reportWindowClass);
    dbgrdBrowse->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

TfrmReportBrowser::~TfrmReportBrowser() = default;

void TfrmReportBrowser::BuildQuery()
{
    // The aliases DAY_, MONTH_ and YEAR_ are the field names that the grid columns in
    // ShowMonthColumns refer to.
    const QString monthColumns = m_monthColumns
        ? QStringLiteral(",EXTRACT(DAY FROM O.DAT1) DAY_,EXTRACT(MONTH FROM O.DAT1) MONTH_,"
                         "EXTRACT(YEAR FROM O.DAT1) YEAR_")
        : QString();
    // Column order is PRKEY, SUM1, DAT1, DAT2, SUM2, then the month columns, then ExtraColumns,
    // which must therefore begin with its own comma. BETWEEN includes both period ends, and only
    // DAT1 is filtered, so a report that starts in the period shows even if DAT2 lies after it.
    qryBrowse->sql << QStringLiteral("SELECT O.PRKEY,O.SUM1,O.DAT1,O.DAT2,O.SUM2") + monthColumns + ExtraColumns()
                   << QStringLiteral("FROM OPER O") << QStringLiteral("WHERE TYP=:ITYP")
                   << QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT") << QStringLiteral("ORDER BY DAT1 DESC");
    qryBrowse->setParam(QStringLiteral("ITYP"), m_kind);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
}

void TfrmReportBrowser::ShowAsMoney(const QStringList& fields)
{
    // The lambda captures the list by value, and each call to ShowAsMoney connects one more
    // handler. Every later reopen of the query reapplies the money format.
    connect(qryBrowse, &Query::opened, this, [this, fields] {
        for (const QString& name : fields)
            qryBrowse->field(name).displayFormat = reports::MoneyFormat;
    });
}

TfrmGoodsReportBrowser::TfrmGoodsReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmReportBrowser(dm, DocKind::GoodsReport, QStringLiteral("TfrmGoodsReport"), owner)
{
    setObjectName(QStringLiteral("frmGoodsReportBrowser"));
    setWindowTitle(caption());
    // Each entry is field name, alignment, caption and width in pixels. SPROD and SUCH are the two
    // columns that ExtraColumns adds.
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 90},
                    {QStringLiteral("DAT2"), Qt::AlignLeft, QStringLiteral("Конечная дата"), 100},
                    {QStringLiteral("SUM1"), Qt::AlignRight, QStringLiteral("Сумма"), 110},
                    {QStringLiteral("SPROD"), Qt::AlignRight, QStringLiteral("Приход"), 110},
                    {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Расход"), 110}});
    ShowAsMoney({QStringLiteral("SUM1"), QStringLiteral("SPROD"), QStringLiteral("SUCH")});
}

QString TfrmGoodsReportBrowser::ExtraColumns() const
{
    return QStringLiteral(",O.SPROD,O.SUCH");
}

// Replaces the grid columns outright, so a kind that calls it loses any columns it set before.
void TfrmReportBrowser::ShowMonthColumns()
{
    m_monthColumns = true;
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 90},
                    {QStringLiteral("DAT2"), Qt::AlignLeft, QStringLiteral("Конечная дата"), 100},
                    {QStringLiteral("DAY_"), Qt::AlignRight, QStringLiteral("День"), 50},
                    {QStringLiteral("MONTH_"), Qt::AlignLeft, QStringLiteral("Месяц"), 100},
                    {QStringLiteral("YEAR_"), Qt::AlignRight, QStringLiteral("Год"), 60}});
    connect(qryBrowse, &Query::opened, this, [this] {
        // A null month shows as empty text. Otherwise the month number is shown as its name.
        qryBrowse->field(QStringLiteral("MONTH_")).onGetText
            = [](const Field& f) { return f.isNull() ? QString() : reports::MonthName(int(f.asInteger())); };
    });
}

// Delegates to the protected constructor with the turnover sheet kind and its window class, so
// that constructor also switches on the month columns.
TfrmOborotBrowser::TfrmOborotBrowser(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmOborotBrowser(dm, DocKind::TurnoverSheet, QStringLiteral("TfrmOborotReport"), owner)
{
    setObjectName(QStringLiteral("frmOborotBrowser"));
    setWindowTitle(caption());
}

TfrmOborotBrowser::TfrmOborotBrowser(TdtmdlDataStoreProto& dm, int reportKind, const QString& reportWindowClass, QWidget* owner)
    : TfrmReportBrowser(dm, reportKind, reportWindowClass, owner)
{
    ShowMonthColumns();
}

TfrmIncomeReportBrowser::TfrmIncomeReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmReportBrowser(dm, DocKind::SuppliersReport, QStringLiteral("TfrmIncomeReport"), owner)
{
    setObjectName(QStringLiteral("frmIncomeReportBrowser"));
    setWindowTitle(caption());
    ShowMonthColumns();
}

TfrmIssueReportBrowser::TfrmIssueReportBrowser(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmReportBrowser(dm, DocKind::BuyersReport, QStringLiteral("TfrmIssueReport"), owner)
{
    setObjectName(QStringLiteral("frmIssueReportBrowser"));
    setWindowTitle(caption());
    ShowMonthColumns();
}
