#include "trade/Statements.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"

int trade::NextKey(Query& q, const QString& table)
{
    RequireIdentifier(table);
    Select(q, {QStringLiteral("SELECT GEN_ID(%1_PRKEY_GEN,1) FROM RDB$DATABASE").arg(table)});
    const int key = int(q.field(0).asInteger());
    q.close();
    return key;
}
