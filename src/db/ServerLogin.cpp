/*
 * Reads the server user and password from the settings file's "DB" section, defaulting to
 * ServerLogin's values.
 */
#include "db/ServerLogin.h"

#include "platform/SettingsFile.h"

ServerLogin ReadServerLogin(const SettingsFile& settings)
{
    const ServerLogin defaults;
    return {settings.readString(QStringLiteral("DB"), QStringLiteral("User"), defaults.user),
            settings.readString(QStringLiteral("DB"), QStringLiteral("Password"), defaults.password)};
}
