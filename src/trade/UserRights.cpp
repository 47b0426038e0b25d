#include "trade/UserRights.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "trade/Statements.h"

namespace trade {

bool UserIsAdministrator(TdtmdlDataStoreProto& dm, int userKey)
{
    if (userKey == 0)
        return true;
    const QString rights = dm.ReadFieldText(QStringLiteral("USERS"), QStringLiteral("DATA2"), userKey);
    return ReadListValue(rights, QStringLiteral("  Пользователи")) != QStringLiteral("off");
}

bool UserMayOpenOptions(TdtmdlDataStoreProto& dm, int userKey)
{
    if (userKey == 0)
        return true;
    const QString rights = dm.ReadFieldText(QStringLiteral("USERS"), QStringLiteral("DATA2"), userKey);
    return ReadListValue(rights, QStringLiteral("  Настройка")) != QStringLiteral("off");
}

void LoadUserSettings(TdtmdlDataStoreProto& dm)
{
    const QString stored = dm.ReadFieldText(QStringLiteral("USERS"), QStringLiteral("DATA1"), dm.CurrentUserKey);
    dm.setUserSettingsText(stored);
    dm.setUserSettingsStored(stored);
}

void SaveUserSettings(TdtmdlDataStoreProto& dm)
{
    if (dm.CurrentUserKey == 0 || dm.userSettingsText() == dm.userSettingsStored())
        return;
    // Several workstations of one user end at the same moment (a shop
    // closing its computers): each waits for the user's row in turn and puts
    // only what it changed on what the others wrote.
    TPrivateQuery q(dm);
    q->transaction().start();
    ExecuteWhenFree(*q, {QStringLiteral("UPDATE USERS SET DATA1=DATA1 WHERE PRKEY=:PRKEY")},
                    {{QStringLiteral("PRKEY"), dm.CurrentUserKey}}, UserSettingsWaitMilliseconds);
    Select(*q, {QStringLiteral("SELECT DATA1 FROM USERS WHERE PRKEY=:PRKEY")}, {{QStringLiteral("PRKEY"), dm.CurrentUserKey}});
    const QString stored = q->isEmpty() ? QString() : q->field(0).asString();
    const QString merged = MergeListChanges(stored, dm.userSettingsStored(), dm.userSettingsText());
    Execute(*q, {QStringLiteral("UPDATE USERS"), QStringLiteral("SET DATA1=:DATA1"), QStringLiteral("WHERE PRKEY=:PRKEY")},
            {{QStringLiteral("PRKEY"), dm.CurrentUserKey}, {QStringLiteral("DATA1"), merged}});
    q.free();
    dm.setUserSettingsText(merged);
    dm.setUserSettingsStored(merged);
}

} // namespace trade
