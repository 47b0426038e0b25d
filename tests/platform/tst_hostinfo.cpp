/*
 * Checks how the local IPv4 address is chosen from a host name and a list of interfaces built by
 * hand, then checks the real computer, and the master address read from a settings file, which
 * falls back to this computer when the setting is blank.
 */
#include "platform/HostInfo.h"
#include "platform/SettingsFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Builds an interface record from text addresses, kept in the order given.
NetworkInterfaceInfo interfaceWith(bool up, bool loopback, const QStringList& addresses)
{
    NetworkInterfaceInfo info;
    info.up = up;
    info.loopback = loopback;
    for (const QString& address : addresses)
        info.addresses.append(QHostAddress(address));
    return info;
}

TEST(HostInfo, ChoiceOfTheLocalAddress)
{
    const NetworkInterfaceInfo loopback = interfaceWith(true, true, {"127.0.0.1", "::1"});
    const NetworkInterfaceInfo ethernet = interfaceWith(true, false, {"fe80::1", "192.168.1.20"});
    const NetworkInterfaceInfo wireless = interfaceWith(true, false, {"10.0.0.9"});
    const NetworkInterfaceInfo down = interfaceWith(false, false, {"172.16.0.3"});
    const NetworkInterfaceInfo ipv6Only = interfaceWith(true, false, {"2001:db8::5"});

    struct Case {
        const char* name;
        QString hostName;
        QList<NetworkInterfaceInfo> interfaces;
        bool ok;
        QString address;
        QString errorText;
    };
    // The first IPv4 address of an up, non-loopback interface wins, passing over IPv6 addresses on
    // the same interface; loopback is used only when no such address exists. An empty host name
    // fails with one text, no interface up with another, and the host name is handed back in every
    // case.
    const Case cases[] = {
        {"first IPv4 of a working interface", "till", {loopback, ethernet, wireless}, true, "192.168.1.20", ""},
        {"interfaces that are down are passed over", "till", {down, loopback, wireless}, true, "10.0.0.9", ""},
        {"only the loopback interface", "till", {loopback, ipv6Only, down}, true, "127.0.0.1", ""},
        {"no host name", "", {loopback, ethernet}, false, "", "Winsock is not responding."},
        {"no interface up", "till", {down, interfaceWith(false, true, {"127.0.0.1"})}, false, "", "WSAENetDown"},
        {"no interfaces at all", "till", {}, false, "", "WSAENetDown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalHostResult result = ChooseLocalHostAddress(c.hostName, c.interfaces);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.hostName, c.hostName);
        EXPECT_EQ(result.address, c.address);
        EXPECT_EQ(result.errorText, c.errorText);
    }
}

TEST(HostInfo, ThisComputerHasANameAndAnIPv4Address)
{
    const LocalHostResult result = LocalHostAddress();
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_FALSE(result.hostName.isEmpty());
    EXPECT_EQ(QHostAddress(result.address).protocol(), QAbstractSocket::IPv4Protocol);
}

TEST(HostInfo, MasterAddressComesFromTheSettingsOrThisComputer)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    SettingsFile settings(temp.filePath("Pantrix.ini"));

    // With no MasterIP setting, the address is this computer's own.
    EXPECT_EQ(MasterAddress(settings), LocalHostAddress().address);

    settings.writeString("DB", "MasterIP", "   ");
    // A setting of blanks only counts as missing.
    EXPECT_EQ(MasterAddress(settings), LocalHostAddress().address);

    settings.writeString("DB", "MasterIP", "192.168.5.1");
    EXPECT_EQ(MasterAddress(settings), "192.168.5.1");
}

} // namespace
