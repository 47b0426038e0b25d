/*
 * Reads, writes and deletes saved reports kept as OPER rows of a report kind. It also proposes the
 * next period from the latest saved report, finds the report before a period for opening figures,
 * and resolves a document listed in a report to its editor. Most functions open a private query on
 * the data store and free it before returning. PreviousReport instead runs a statement in the
 * caller's transaction, next to the other reads of a report build.
 */
#include "reports/SavedReports.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Statements.h"
#include "trade/TradeError.h"

using trade::Execute;
using trade::Select;

namespace reports {

QDateTime PeriodStartMoment(const QDate& start)
{
    return QDateTime(start, QTime(0, 0));
}

QDateTime PeriodEndMoment(const QDate& end)
{
    return QDateTime(end, QTime(23, 59, 59));
}

ReportPeriod ProposeReportPeriod(TdtmdlDataStoreProto& dm, int kind, const QDate& today)
{
    // Without any saved report of the kind, the proposal is today's whole month: today the 15th of
    // a 30-day month gives the 1st to the 30th.
    ReportPeriod period{QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth())};
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT MAX(O.DAT2) as SDAT FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP")},
           {{QStringLiteral("TYP"), kind}});
    // MAX over no rows still returns one row holding null, so the null test is what detects that
    // no report is saved. DAT2 holds a last day at 23:59:59, so its date plus one is the next
    // first day; a report ending on the 10th proposes the 11th to that month's end.
    if (!q->isEmpty() && !q->field(0).isNull()) {
        const QDate start = q->field(0).asDateTime().date().addDays(1);
        period = {start, QDate(start.year(), start.month(), start.daysInMonth())};
    }
    q.free();
    return period;
}

int NewReportKey(TdtmdlDataStoreProto& dm)
{
    TPrivateQuery q(dm);
    const int key = trade::NextKey(*q, QStringLiteral("OPER"));
    q.free();
    return key;
}

SavedReport ReadSavedReport(TdtmdlDataStoreProto& dm, int kind, int key)
{
    TPrivateQuery q(dm);
    Select(*q,
           {QStringLiteral("SELECT O.*"), QStringLiteral("FROM OPER O"), QStringLiteral("WHERE O.PRKEY=:PRKEY"),
            QStringLiteral("and O.TYP=:TYP")},
           {{QStringLiteral("PRKEY"), key}, {QStringLiteral("TYP"), kind}});
    // A row with this key but another kind counts as missing too.
    if (q->isEmpty())
        throw trade::TradeError(trade::TradeError::Reason::DocumentMissing, ReportMsg::Missing,
                                trade::TradeError::Presentation::Error);
    SavedReport report;
    report.key = key;
    report.kind = kind;
    report.start = q->field(QStringLiteral("DAT1")).asDateTime().date();
    report.end = q->field(QStringLiteral("DAT2")).asDateTime().date();
    report.grid = q->field(QStringLiteral("ETC")).asString();
    // Null columns stay empty optionals rather than zero, so a report that keeps no totals can be
    // told from one whose total is zero.
    const auto optionalMoney = [&](const char* name) -> std::optional<Money> {
        const Field& f = q->field(QString::fromLatin1(name));
        return f.isNull() ? std::nullopt : std::optional<Money>(f.asMoney());
    };
    report.income = optionalMoney("SPROD");
    report.issue = optionalMoney("SUCH");
    report.balance = optionalMoney("SUM1");
    report.cash = optionalMoney("SUM2");
    q.free();
    return report;
}

void SaveReport(TdtmdlDataStoreProto& dm, const SavedReport& report)
{
    // An empty optional binds as a null QVariant, writing the column null; a value is passed as a
    // double.
    const auto money = [](const std::optional<Money>& value) { return value ? QVariant(value->toDouble()) : QVariant(); };
    TPrivateQuery q(dm);
    // UPDATE OR INSERT ... MATCHING (PRKEY) updates the row whose key matches, whatever its TYP,
    // or else inserts one. DAT1 and DAT2 get the period's first midnight and last 23:59:59, which
    // ProposeReportPeriod and PreviousReport read back.
    Execute(*q,
            {QStringLiteral("UPDATE OR INSERT INTO OPER (PRKEY,TYP,DAT1,DAT2,ETC,SPROD,SUCH,SUM1,SUM2)"),
             QStringLiteral("VALUES (:PRKEY,:TYP,:DAT1,:DAT2,:ETC,:SPROD,:SUCH,:SUM1,:SUM2)"),
             QStringLiteral("MATCHING (PRKEY)")},
            {{QStringLiteral("PRKEY"), report.key},
             {QStringLiteral("TYP"), report.kind},
             {QStringLiteral("DAT1"), PeriodStartMoment(report.start)},
             {QStringLiteral("DAT2"), PeriodEndMoment(report.end)},
             {QStringLiteral("ETC"), report.grid},
             {QStringLiteral("SPROD"), money(report.income)},
             {QStringLiteral("SUCH"), money(report.issue)},
             {QStringLiteral("SUM1"), money(report.balance)},
             {QStringLiteral("SUM2"), money(report.cash)}});
    q.free();
}

void DeleteReport(TdtmdlDataStoreProto& dm, int kind, int key)
{
    TPrivateQuery q(dm);
    // Matches on key and kind together, so a row with this key but another kind is left alone.
    Execute(*q, {QStringLiteral("DELETE FROM OPER WHERE PRKEY=:PRKEY and TYP=:TYP")},
            {{QStringLiteral("PRKEY"), key}, {QStringLiteral("TYP"), kind}});
    q.free();
}

std::optional<trade::CardDocument> ReportedDocument(TdtmdlDataStoreProto& dm, int documentKey)
{
    int kind = 0;
    int partner = 0;
    {
        // The inner scope frees this query before the card document lookup runs on the same data
        // store.
        TPrivateQuery q(dm);
        Select(*q, {QStringLiteral("SELECT O.TYP,O.LPART FROM OPER O WHERE O.PRKEY=:PRKEY")},
               {{QStringLiteral("PRKEY"), documentKey}});
        if (q->isEmpty())
            throw trade::TradeError(trade::TradeError::Reason::DocumentMissing, ReportMsg::Missing,
                                    trade::TradeError::Presentation::Error);
        kind = int(q->field(0).asInteger());
        partner = int(q->field(1).asInteger());
        q.free();
    }
    return trade::CardLineDocument(dm, kind, partner, documentKey);
}

std::optional<SavedReport> PreviousReport(fb::Transaction& tr, int kind, const QDate& before)
{
    fb::Statement st(tr);
    // Only rows whose DAT2 is before the given day's midnight qualify, with the newest start
    // first, and only the first fetched row is used. With before on a month's 1st, a report ending
    // the previous day at 23:59:59 qualifies; one ending on that 1st does not.
    st.prepare(QStringLiteral("SELECT O.PRKEY,O.DAT1,O.DAT2,O.ETC,O.SUM1,O.SUM2 FROM OPER O\n"
                              "WHERE O.TYP=:TYP and O.DAT2<:DAT\n"
                              "ORDER BY O.DAT1 DESCENDING"));
    st.setParam(QStringLiteral("TYP"), kind);
    st.setParam(QStringLiteral("DAT"), PeriodStartMoment(before));
    st.execute();
    if (!st.fetch())
        return std::nullopt;
    SavedReport report;
    report.key = st.value(0).toInt();
    report.kind = kind;
    report.start = st.value(1).toDateTime().date();
    report.end = st.value(2).toDateTime().date();
    report.grid = st.value(3).toString();
    // SPROD and SUCH are not selected, so income and issue stay empty in the returned report.
    if (!st.value(4).isNull())
        report.balance = Money::fromDouble(st.value(4).toDouble());
    if (!st.value(5).isNull())
        report.cash = Money::fromDouble(st.value(5).toDouble());
    st.closeCursor();
    return report;
}

} // namespace reports
