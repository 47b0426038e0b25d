/*
 * Works out this computer's IPv4 address and the database host's address. LocalHostAddress() turns
 * Qt's interface list into plain records and passes them to ChooseLocalHostAddress(), which holds
 * the whole choice so it can be tested without a real network. MasterAddress() prefers the
 * configured DB/MasterIP value and falls back to the local address, turning a failure into the
 * user error.
 */
#include "HostInfo.h"

#include "PlatformError.h"
#include "SettingsFile.h"

#include <QHostInfo>
#include <QNetworkInterface>

QString HostNotRespondingText()
{
    return QStringLiteral("Winsock is not responding.");
}
QString HostNetworkDownText()
{
    return QStringLiteral("WSAENetDown");
}

// Interfaces are tried in the order given. The first up, non-loopback interface with a
// non-loopback IPv4 address wins, and IPv6 addresses are skipped. An up loopback interface is only
// the fallback, and with none of these the result is the network-down text.
LocalHostResult ChooseLocalHostAddress(const QString& hostName, const QList<NetworkInterfaceInfo>& interfaces)
{
    LocalHostResult result;
    result.hostName = hostName;
    // An empty host name fails at once, whatever interfaces are up.
    if (hostName.isEmpty()) {
        result.errorText = HostNotRespondingText();
        return result;
    }

    bool loopbackUp = false;
    for (const NetworkInterfaceInfo& info : interfaces) {
        if (!info.up)
            continue;
        if (info.loopback) {
            loopbackUp = true;
            continue;
        }
        for (const QHostAddress& address : info.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                result.ok = true;
                result.address = address.toString();
                return result;
            }
        }
    }
    if (loopbackUp) {
        result.ok = true;
        result.address = QStringLiteral("127.0.0.1");
        return result;
    }
    result.errorText = HostNetworkDownText();
    return result;
}

LocalHostResult LocalHostAddress()
{
    QList<NetworkInterfaceInfo> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : all) {
        NetworkInterfaceInfo info;
        const auto flags = networkInterface.flags();
        // An interface counts as up only when the system marks it both up and running.
        info.up = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries)
            info.addresses.append(entry.ip());
        interfaces.append(info);
    }
    return ChooseLocalHostAddress(QHostInfo::localHostName(), interfaces);
}

QString MasterAddress(const SettingsFile& settings)
{
    // Whitespace is trimmed, so a value made only of spaces counts as unset.
    const QString configured = settings.readString(QStringLiteral("DB"), QStringLiteral("MasterIP")).trimmed();
    if (!configured.isEmpty())
        return configured;
    const LocalHostResult local = LocalHostAddress();
    if (!local.ok)
        RaisePlatformError(local.errorText);
    return local.address;
}
