#include "trade/UserRights.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"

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

} // namespace trade
