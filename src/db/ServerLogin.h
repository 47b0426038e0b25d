#pragma once

#include <QString>

class SettingsFile;

// The database server's password when the settings file gives none.
inline const QString DefaultServerPassword = QStringLiteral("quovintal");

// The user and password for connections to the database server.
struct ServerLogin {
    QString user = QStringLiteral("SYSDBA");
    QString password = DefaultServerPassword;
};

// The user and password of the settings file: "DB"/"User" (default "SYSDBA")
// and "DB"/"Password" (default DefaultServerPassword).
ServerLogin ReadServerLogin(const SettingsFile& settings);
