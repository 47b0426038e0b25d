#include "trade/Numbering.h"

#include "core/TextHelpers.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Statements.h"

#include <limits>
#include <optional>

namespace {

// A number continued as it is written: a whole number, blanks around allowed.
std::optional<qint64> WholeNumber(const QString& number)
{
    bool ok = false;
    const qint64 value = number.trimmed().toLongLong(&ok);
    if (!ok || value == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return value;
}

// A number continued through its digits: "15/А" → 15, "3/12" → 312.
std::optional<qint64> NumberOfDigits(const QString& number)
{
    return WholeNumber(DigitsOnly(number));
}

// The number after the newest document of a kind (the highest key, key
// exceptKey left out) whose number `read` can continue; "1" when there is
// none. A number that cannot be continued (a stocktaking's write-off
// "переучет", an imported or typed "б/н", "A17" where only whole numbers
// count) is passed over: continuing from it would restart the numbering at 1
// and repeat numbers already given. Numbers without any digit are passed over
// by the engine.
QString FollowNewest(Query& reader, int kind, int exceptKey, std::optional<qint64> (*read)(const QString&))
{
    trade::Select(reader,
                  {QStringLiteral("SELECT O.PRKEY,O.NUM FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP"),
                   QStringLiteral("  and O.PRKEY<>:PRKEY"), QStringLiteral("  and O.NUM SIMILAR TO '%[0-9]%'"),
                   QStringLiteral("ORDER BY PRKEY DESCENDING")},
                  {{QStringLiteral("TYP"), kind}, {QStringLiteral("PRKEY"), exceptKey}});
    std::optional<qint64> last;
    for (; !reader.eof() && !last; reader.next())
        last = read(reader.field(QStringLiteral("NUM")).asString());
    reader.close();
    return QString::number(last ? *last + 1 : 1);
}

} // namespace

QString trade::NextDigitsNumber(Query& reader, int kind)
{
    return FollowNewest(reader, kind, 0, NumberOfDigits);
}

QString trade::NextDocumentNumber(Query& reader, int kind)
{
    return FollowNewest(reader, kind, 0, WholeNumber);
}

QString trade::NextNumberAfterNumbered(Query& reader, int kind, int exceptKey)
{
    return FollowNewest(reader, kind, exceptKey, NumberOfDigits);
}

QString trade::NextWholeNumberAfter(Query& reader, int kind, int exceptKey)
{
    return FollowNewest(reader, kind, exceptKey, WholeNumber);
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

namespace {
// An update that changes nothing still makes the row this transaction's until
// it ends (a SELECT WITH LOCK would lock only the rows it fetches).
const QString NumberingLockSql = QStringLiteral("UPDATE OPTIONS SET VAL=VAL WHERE PRKEY=1");
} // namespace

void trade::LockNumbering(Query& q, int waitMilliseconds)
{
    ExecuteWhenFree(q, {NumberingLockSql}, {}, waitMilliseconds);
}

void trade::LockNumbering(fb::Transaction& tr, int waitMilliseconds)
{
    tr.startIfNeeded();
    RetryWhileHeld(
        [&] {
            fb::Statement st(tr);
            st.prepare(NumberingLockSql);
            st.execute();
        },
        waitMilliseconds);
}
