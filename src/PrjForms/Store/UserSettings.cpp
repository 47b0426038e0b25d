/*
 * Moves the current user's personal settings text between the data module and USERS.DATA1 of
 * CurrentUserKey.
 */
#include "Store/UserSettings.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"

void LoadUserSettings(TdtmdlDataStoreProto& dm)
{
    dm.setUserSettingsText(dm.ReadFieldText(QStringLiteral("USERS"), QStringLiteral("DATA1"), dm.CurrentUserKey));
}

void SaveUserSettings(TdtmdlDataStoreProto& dm)
{
    if (dm.CurrentUserKey == 0)
        return;
    TPrivateQuery q(dm);
    q->sql
        = QStringList{QStringLiteral("UPDATE USERS"), QStringLiteral("SET DATA1=:DATA1"), QStringLiteral("WHERE PRKEY=:PRKEY")};
    q->setParam(QStringLiteral("PRKEY"), dm.CurrentUserKey);
    q->setParam(QStringLiteral("DATA1"), dm.userSettingsText());
    // Starts a transaction only when none is already running, then runs the update.
    q->transaction().startIfNeeded();
    q->execSql();
    q.free();
}
