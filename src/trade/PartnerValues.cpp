/*
 * Merges key/value entries into a partner's PARTS.ETC text: the row is read WITH LOCK,
 * WriteListValue applies each entry in turn, and the whole text is written back through the same
 * query.
 */
#include "trade/PartnerValues.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "trade/Statements.h"

namespace trade {

void WritePartnerValues(TdtmdlDataStoreProto& dm, int partner, const QList<QPair<QString, QString>>& entries)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT ETC FROM PARTS WHERE PRKEY=:PRKEY WITH LOCK")}, {{QStringLiteral("PRKEY"), partner}});
    // A partner with no PARTS row starts from an empty list, and the UPDATE then matches no row.
    QString list = q->isEmpty() ? QString() : q->field(0).asString();
    for (const auto& [key, value] : entries)
        WriteListValue(list, key, value);
    Execute(*q, {QStringLiteral("UPDATE PARTS SET ETC=:IETC"), QStringLiteral("WHERE PRKEY=:IPRKEY")},
            {{QStringLiteral("IETC"), list}, {QStringLiteral("IPRKEY"), partner}});
    q.free();
}

} // namespace trade
