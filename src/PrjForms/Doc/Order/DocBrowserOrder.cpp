/*
 * Lists the request documents (DocKind::Request) of the period, optionally for one partner, with
 * the buyer's name, the amount and a state. StateOf turns the INT1/INT2 pair into a State;
 * CalcFields uses it for the State text column, and the grid's rowColors uses it through RowState,
 * which reads the row data directly. Archived rows keep the grid's default colours, and the others
 * get order_colors depending on whether they are postponed and selected. ShowTotals shows the sum
 * of SPROD under the amount.
 */
#include "Doc/Order/DocBrowserOrder.h"
#include "Doc/Browsers/PeriodStatement.h"
#include "core/DocKind.h"

#include "Doc/Order/OrderColors.h"
#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QLabel>

TfrmDocBrowserOrder::TfrmDocBrowserOrder(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserOper(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserOrder"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocOrder"));
    PartnerKind = 2;
    setPartnerBarVisible(true);
    setTotalsBarVisible(true);
    qryBrowse->addCalculatedField(QStringLiteral("State"), fb::ValueKind::Text);
    SetGridColumns(dbgrdBrowse,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
                    {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Покупатель"), 400},
                    {QStringLiteral("SPROD"), Qt::AlignRight, QStringLiteral("Сумма"), 100},
                    {QStringLiteral("State"), Qt::AlignLeft, QStringLiteral("Состояние"), 100}});
    // Called for each painted row: an archived state returns empty RowColors, which keeps the
    // grid's own colours.
    dbgrdBrowse->rowColors = [this](int row, bool selected) {
        const State state = RowState(row);
        if (state == State::Archived)
            return TDBGrid::RowColors{};
        return order_colors::Colors(state == State::Postponed, selected);
    };
    connect(qryBrowse, &Query::opened, this, [this] {
        if (Field* sum = qryBrowse->findField(QStringLiteral("SPROD")))
            sum->displayFormat = QStringLiteral("#0.00");
    });
}

TfrmDocBrowserOrder::~TfrmDocBrowserOrder() = default;

void TfrmDocBrowserOrder::BuildQuery()
{
    PeriodStatement statement;
    // The buyer's name comes from a scalar subselect rather than a join, so a document whose LPART
    // matches no partner is still listed, with an empty LNAM.
    statement.select << QStringLiteral("SELECT O.PRKEY,O.NUM,O.DAT1,O.SUCH,O.SPROD,O.SUM1,O.INT1,O.INT2")
                     << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
                     << QStringLiteral("FROM OPER O");
    statement.where << QStringLiteral("WHERE O.TYP=:ITYP");
    // The partner condition and its parameter are added only when a single partner is chosen.
    if (PartnerFilter != AllPartners) {
        statement.where << QStringLiteral("and O.LPART=:LPART");
        qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }
    statement.walkKindIndex();
    UsePeriodStatement(statement);
    qryBrowse->setParam(QStringLiteral("ITYP"), DocKind::Request);
    qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
}

TfrmDocBrowserOrder::State TfrmDocBrowserOrder::StateOf(int int1, int int2)
{
    // INT2 equal to 1 wins over INT1: (0,1) gives Archived, (0,0) gives Postponed, and (5,0) or
    // (1,2) give InWork.
    if (int2 == 1)
        return State::Archived;
    return int1 == 0 ? State::Postponed : State::InWork;
}

QString TfrmDocBrowserOrder::StateText(State state)
{
    switch (state) {
    case State::Archived:
        return QStringLiteral("В архиве");
    case State::Postponed:
        return QStringLiteral("Отложена");
    case State::InWork:
        break;
    }
    return QStringLiteral("В работе");
}

TfrmDocBrowserOrder::State TfrmDocBrowserOrder::RowState(int row) const
{
    // A closed query or a row out of range counts as Archived, so such rows get the default
    // colours.
    if (!qryBrowse->isOpen() || row < 0 || row >= qryBrowse->rowCount())
        return State::Archived;
    const QVariant int1 = qryBrowse->rowValue(row, qryBrowse->field(QStringLiteral("INT1")).index());
    const QVariant int2 = qryBrowse->rowValue(row, qryBrowse->field(QStringLiteral("INT2")).index());
    // A null INT1 counts as 1, so the row shows as in work unless INT2 archives it.
    return StateOf(int1.isNull() ? 1 : int1.toInt(), int2.toInt());
}

void TfrmDocBrowserOrder::CalcFields(Query& query)
{
    TfrmDocBrowserOper::CalcFields(query);
    Field& int1 = query.field(QStringLiteral("INT1"));
    // Uses the same null rule as RowState, so a row's text and its colour always agree.
    const State state = StateOf(int1.isNull() ? 1 : int(int1.asInteger()), int(query.field(QStringLiteral("INT2")).asInteger()));
    query.field(QStringLiteral("State")).setValue(StateText(state));
}

void TfrmDocBrowserOrder::ShowTotals()
{
    // Three panels: the label, the SPROD total in a 120-wide right-aligned panel, and an empty
    // last panel.
    SetTotalPanels({QStringLiteral("Итого"), FormatFloat(QStringLiteral("#0.00"), TotalSPROD.toDouble()), QString()}, {0, 120, 0},
                   {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft});
}
