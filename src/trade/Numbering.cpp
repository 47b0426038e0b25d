#include "trade/Numbering.h"

#include "core/TextHelpers.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "trade/Statements.h"
#include "db/fb/FbError.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// The NUM of the newest document of a kind (the highest key); false when there is none.
bool NewestNumber(Query& reader, int kind, QString& number)
{
    trade::Select(reader,
                  {QStringLiteral("SELECT FIRST 1 O.PRKEY,O.NUM FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP"),
                   QStringLiteral("ORDER BY PRKEY DESCENDING")},
                  {{QStringLiteral("TYP"), kind}});
    const bool found = !reader.isEmpty();
    if (found)
        number = reader.field(QStringLiteral("NUM")).asString();
    reader.close();
    return found;
}

QString Following(const QString& number)
{
    bool ok = false;
    const qint64 last = number.trimmed().toLongLong(&ok);
    return ok ? QString::number(last + 1) : QStringLiteral("1");
}

} // namespace

QString trade::NextDigitsNumber(Query& reader, int kind)
{
    QString number;
    if (!NewestNumber(reader, kind, number))
        return QStringLiteral("1");
    return Following(DigitsOnly(number));
}

QString trade::NextDocumentNumber(Query& reader, int kind)
{
    QString number;
    if (!NewestNumber(reader, kind, number))
        return QStringLiteral("1");
    return Following(number);
}

QString trade::NextNumberAfterNumbered(Query& reader, int kind, int exceptKey)
{
    trade::Select(reader,
                  {QStringLiteral("SELECT FIRST 1 O.PRKEY,O.NUM FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP"),
                   QStringLiteral("  and O.PRKEY<>:PRKEY"), QStringLiteral("  and O.NUM is not NULL"),
                   QStringLiteral("  and O.NUM<>\"\""), QStringLiteral("ORDER BY PRKEY DESCENDING")},
                  {{QStringLiteral("TYP"), kind}, {QStringLiteral("PRKEY"), exceptKey}});
    const QString number = reader.isEmpty() ? QString() : reader.field(QStringLiteral("NUM")).asString();
    reader.close();
    return Following(DigitsOnly(number));
}

bool trade::NumberUsedThisYear(TdtmdlDataStoreProto& dm, int kind, int exceptKey, const QString& number, const QDate& date)
{
    TPrivateQuery q(dm);
    trade::Select(*q,
                  {QStringLiteral("SELECT COUNT(O.PRKEY) FROM OPER O"),
                   QStringLiteral("WHERE O.TYP=:TYP and O.PRKEY<>:PRKEY and O.NUM=:NUM"),
                   QStringLiteral("AND O.DAT1 BETWEEN :SDAT AND :EDAT")},
                  {{QStringLiteral("TYP"), kind},
                   {QStringLiteral("PRKEY"), exceptKey},
                   {QStringLiteral("NUM"), number},
                   {QStringLiteral("SDAT"), QDate(date.year(), 1, 1)},
                   {QStringLiteral("EDAT"), date}});
    const bool used = q->field(0).asInteger() > 0;
    q.free();
    return used;
}

QString trade::NextPaymentNumber(Query& reader)
{
    return NextDocumentNumber(reader, 11);
}

void trade::LockNumbering(Query& q, int waitMilliseconds)
{
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        try {
            // An update that changes nothing still makes the row this
            // transaction's until it ends (a SELECT WITH LOCK would lock only
            // the rows it fetches).
            Execute(q, {QStringLiteral("UPDATE OPTIONS SET VAL=VAL WHERE PRKEY=1")});
            return;
        } catch (const fb::Error& e) {
            q.close();
            // The failed statement is undone alone; the transaction goes on.
            if (!e.isLockConflict() || waited.elapsed() >= waitMilliseconds)
                throw;
        }
        QThread::msleep(static_cast<unsigned long>(5 + attempt % 4 * 5));
    }
}
