/*
 * Chooses the current user at start-up from the keys of users whose name does not begin with "?".
 * A shown logon dialog plays no part in it.
 */
#include "Store/UserLogon.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"

#include <QList>

namespace {

QList<int> visibleUserKeys(TdtmdlDataStoreProto& dm)
{
    // The query is freed on both the normal path and the exception path, and the exception is
    // rethrown.
    Query* q = dm.NewQuery();
    QList<int> keys;
    try {
        q->sql = QStringList{QStringLiteral("SELECT PRKEY FROM USERS"), QStringLiteral("WHERE (NOT LNAM LIKE '?%')"),
                             QStringLiteral("ORDER BY PRKEY")};
        q->open();
        q->first();
        while (!q->eof()) {
            keys.append(int(q->field(0).asInteger()));
            q->next();
        }
        q->close();
    } catch (...) {
        dm.FreeQuery(q);
        throw;
    }
    dm.FreeQuery(q);
    return keys;
}

int administratorWhileThereIsNoLogonDialog(const QList<int>& keys)
{
    // Called only with a non-empty list, so first() is defined, e.g. keys {3, 5} give 3.
    return keys.contains(TfrmUserLogon::AdministratorKey) ? TfrmUserLogon::AdministratorKey : keys.first();
}

} // namespace

bool TfrmUserLogon::Logon(TdtmdlDataStoreProto& dm)
{
    const QList<int> keys = visibleUserKeys(dm);
    if (keys.isEmpty())
        return true;
    // Logon returns true in every case; with a single key, that key is used directly.
    dm.CurrentUserKey = keys.size() == 1 ? keys.first() : administratorWhileThereIsNoLogonDialog(keys);
    return true;
}
