#include "trade/UserRights.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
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
    dm.setUserSettingsText(dm.ReadFieldText(QStringLiteral("USERS"), QStringLiteral("DATA1"), dm.CurrentUserKey));
}

void SaveUserSettings(TdtmdlDataStoreProto& dm)
{
    if (dm.CurrentUserKey == 0)
        return;
    TPrivateQuery q(dm);
    q->transaction().start();
    Execute(*q, {QStringLiteral("UPDATE USERS"), QStringLiteral("SET DATA1=:DATA1"), QStringLiteral("WHERE PRKEY=:PRKEY")},
            {{QStringLiteral("PRKEY"), dm.CurrentUserKey}, {QStringLiteral("DATA1"), dm.userSettingsText()}});
    q.free();
}

} // namespace trade
