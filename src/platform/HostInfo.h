#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

class SettingsFile;

struct LocalHostResult {
    bool ok = false;
    QString hostName;
    QString address; // IPv4, dotted decimal
    QString errorText; // when !ok
};

// Failure texts of LocalHostAddress().
QString HostNotRespondingText(); // "Winsock is not responding."  (no host name)
QString HostNetworkDownText(); // "WSAENetDown"                 (no interface is up)

// This computer's host name and IPv4 address: the first address of an interface
// that is up and not the loopback one; 127.0.0.1 when only the loopback
// interface is up.
LocalHostResult LocalHostAddress();

// The choice LocalHostAddress() makes, given what the system reports.
struct NetworkInterfaceInfo {
    bool up = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};
LocalHostResult ChooseLocalHostAddress(const QString& hostName, const QList<NetworkInterfaceInfo>& interfaces);

// The address of the computer that holds the databases: settings "DB"/"MasterIP";
// when that is empty, this computer's address. Throws UserError with the failure text of
// LocalHostAddress() when neither is available.
QString MasterAddress(const SettingsFile& settings);
