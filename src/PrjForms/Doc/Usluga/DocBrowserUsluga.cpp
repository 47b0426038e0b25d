/*
 * Journal of services price lists. BuildQuery selects from OPER the incoming documents whose
 * partner is ServicesPartner (-3), ShowTotals blanks the total panels, and the constructor sets
 * the columns and the editor opened for a row. The statement is handed to UsePeriodStatement
 * before the parameters are bound on qryBrowse.
 */
#include "Doc/Usluga/DocBrowserUsluga.h"
#include "Doc/Browsers/PeriodStatement.h"
#include "core/DocKind.h"

#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QLabel>

TfrmDocBrowserUsluga::TfrmDocBrowserUsluga(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserOper(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserUsluga"));
    setWindowTitle(caption());
    // Names the editor for a row by class name; it is the string that
    // TfrmDocOperDetailUsluga::className() returns.
    setEditorClassName(QStringLiteral("TfrmDocOperDetailUsluga"));
    AddCommentField();
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignHCenter, QStringLiteral("Дата докум."), 103},
                    {QStringLiteral("NUM"), Qt::AlignHCenter, QStringLiteral("№ докум."), 174},
                    {QStringLiteral("Comment"), Qt::AlignHCenter, QStringLiteral("Комментарий"), 367}});
}

TfrmDocBrowserUsluga::~TfrmDocBrowserUsluga() = default;

void TfrmDocBrowserUsluga::BuildQuery()
{
    // The price lists are incoming documents of the services partner, the
    // only documents that partner has.
    PeriodStatement statement;
    statement.select << QStringLiteral("SELECT O.PRKEY,O.NUM,O.DAT1,O.SUCH,O.SPROD,O.SUM1,O.ETC FROM OPER O");
    statement.where << QStringLiteral("WHERE O.TYP=:ITYP") << QStringLiteral("and O.LPART=:IDLPARTUSLUGA");
    statement.walkPartnerIndex();
    UsePeriodStatement(statement);
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::Income);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
    // This is the same -3 that the services editor writes into LPART of every new header, so price
    // lists made there land in this journal.
    qryBrowse->setParam(QStringLiteral("IDLPARTUSLUGA"), ServicesPartner);
}

// Every panel is cleared on each call, so no sums are left over from an earlier page.
void TfrmDocBrowserUsluga::ShowTotals()
{
    // A price list has no sums worth adding up.
    for (QLabel* panel : totalPanels)
        panel->clear();
}
