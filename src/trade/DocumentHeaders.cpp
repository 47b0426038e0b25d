/*
 * Builds the SQL text lists that write a document header row in OPER from a list of column names.
 * Inserts bind each column to a parameter of the same name, updates find the row by :OLD_PRKEY,
 * and the read-back selects just the written columns by :PRKEY. SetDocumentHeaderStatements
 * installs these on a Query together with a select by key and kind and a delete by old key.
 */
#include "trade/DocumentHeaders.h"

#include "db/Query.h"

namespace trade {

namespace {

// Each column name becomes a parameter name: NUM becomes :NUM.
QStringList parameters(const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << QLatin1Char(':') + c;
    return names;
}

} // namespace

QStringList InsertHeaderSql(const QStringList& columns)
{
    // The columns {PRKEY,TYP} give "INSERT INTO OPER(PRKEY,TYP)" and "VALUES(:PRKEY,:TYP)".
    return {QStringLiteral("INSERT INTO OPER(%1)").arg(columns.join(QLatin1Char(','))),
            QStringLiteral("VALUES(%1)").arg(parameters(columns).join(QLatin1Char(',')))};
}

QStringList ModifyHeaderSql(const QStringList& columns)
{
    QStringList assignments;
    for (const QString& c : columns)
        assignments << c + QStringLiteral("=:") + c;
    // The columns {PRKEY,NUM} give "  PRKEY=:PRKEY,NUM=:NUM". A listed key is written too, while
    // the row is found by its old key.
    return {QStringLiteral("UPDATE OPER SET"), QStringLiteral("  ") + assignments.join(QLatin1Char(',')),
            QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
}

QStringList RefreshHeaderSql(const QStringList& columns)
{
    return {QStringLiteral("SELECT %1").arg(columns.join(QLatin1Char(','))), QStringLiteral("FROM OPER WHERE PRKEY=:PRKEY")};
}

QStringList HeaderColumns()
{
    return {QStringLiteral("PRKEY"), QStringLiteral("TYP"),  QStringLiteral("NUM"),   QStringLiteral("DAT1"),
            QStringLiteral("DAT2"),  QStringLiteral("DAT3"), QStringLiteral("LPART"), QStringLiteral("SUCH"),
            QStringLiteral("SPROD"), QStringLiteral("ETC"),  QStringLiteral("SUM1")};
}

void SetDocumentHeaderStatements(Query& q, const QStringList& columns)
{
    // The main select reads every column, while the refresh reads back only the columns written.
    q.sql = QStringList{QStringLiteral("SELECT * FROM OPER O"), QStringLiteral("WHERE PRKEY=:PRKEY"),
                        QStringLiteral("and TYP=:TYP")};
    q.insertSql = InsertHeaderSql(columns);
    q.modifySql = ModifyHeaderSql(columns);
    q.deleteSql = QStringList{QStringLiteral("DELETE FROM OPER WHERE PRKEY=:OLD_PRKEY")};
    q.refreshSql = RefreshHeaderSql(columns);
}

} // namespace trade
