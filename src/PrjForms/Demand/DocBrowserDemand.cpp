/*
 * Lists sent orders with their date, number and supplier name. The constructor sets up the page:
 * the supplier filter bar, a totals bar with no panels, three grid columns, and "Новый" hidden and
 * disabled. BuildQuery is called by the base class's Refresh after it has cleared the statement
 * and its parameters. It writes the select and where lines into a PeriodStatement, hands that to
 * UsePeriodStatement, and binds the document kind and the shared period's bounds.
 */
#include "Demand/DocBrowserDemand.h"
#include "Doc/Browsers/PeriodStatement.h"
#include "core/DocKind.h"

#include "db/Query.h"
#include "trade/Demand.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QToolButton>

TfrmDocBrowserDemand::TfrmDocBrowserDemand(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserOper(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserDemand"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocDemand"));
    PartnerKind = 1;
    setPartnerBarVisible(true);
    setTotalsBarVisible(true);
    // An empty list, so the totals bar shows no panels.
    SetTotalPanels({});
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
                    {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 400}});
    dbgrdBrowse->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Both the tool-bar action and the pop-up menu item are hidden and disabled, and NewDocument
    // does nothing, so Ins creates nothing either.
    for (QAction* item : {actNew, mnitNew}) {
        item->setVisible(false);
        item->setEnabled(false);
    }
}

TfrmDocBrowserDemand::~TfrmDocBrowserDemand() = default;

void TfrmDocBrowserDemand::BuildQuery()
{
    PeriodStatement statement;
    statement.select << QStringLiteral("SELECT O.PRKEY,O.NUM,O.DAT1")
                     << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
                     << QStringLiteral("FROM OPER O");
    statement.where << QStringLiteral("WHERE O.TYP=:ITYP");
    // The partner condition and its LPART parameter are added together, only when one partner is
    // chosen; with AllPartners neither is added.
    if (PartnerFilter != AllPartners) {
        statement.where << QStringLiteral("and O.LPART=:LPART");
        qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }
    statement.walkKindIndex();
    UsePeriodStatement(statement);
    // ITYP, SDAT and EDAT are bound after UsePeriodStatement, once the statement text is in place.
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::SentOrder);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
}
