// Finding the USB flash drive among the mounted volumes: the disk of a
// device node, the kernel's removable flag, and the choice over a listing.
#include "platform/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each device path maps to its whole disk. The partition suffix is dropped: trailing digits after
// sd or vd letters, or "pN" after mmcblk and nvme names. Pseudo filesystems, paths leaving /dev,
// device-mapper nodes and the empty string all give an empty name.
TEST(RemovableDrives, DiskOfADeviceNode)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/sdb1", "sdb"},
        {"/dev/sdb", "sdb"},
        {"/dev/sdaa12", "sdaa"},
        {"/dev/mmcblk0p1", "mmcblk0"},
        {"/dev/mmcblk0", "mmcblk0"},
        {"/dev/nvme0n1p2", "nvme0n1"},
        {"/dev/vda3", "vda"},
        {"tmpfs", ""},
        {"overlay", ""},
        {"/dev/../etc/x", ""},
        {"/dev/mapper/vg-root", ""},
        {"", ""},
    };
    // The device path is streamed as the failure message, so a broken case names itself.
    for (const auto& [device, disk] : cases)
        EXPECT_EQ(DiskOfDevice(QString::fromUtf8(device)), QString::fromUtf8(disk)) << device;
}

TEST(RemovableDrives, TheFirstRemovableSmallVolumeWithARootIsTaken)
{
    // Builds a fake sysfs block tree where sda is fixed and sdb, sdc and sdd are removable. Each
    // disk's flag is a "removable" file holding "0\n" or "1\n".
    QTemporaryDir dir;
    const QString sys = dir.path() + QStringLiteral("/block");
    for (const auto& [disk, flag] :
         {std::pair{"sda", "0\n"}, std::pair{"sdb", "1\n"}, std::pair{"sdc", "1\n"}, std::pair{"sdd", "1\n"}}) {
        QDir().mkpath(sys + QLatin1Char('/') + QLatin1String(disk));
        QFile f(sys + QLatin1Char('/') + QLatin1String(disk) + QStringLiteral("/removable"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(flag);
    }
    EXPECT_FALSE(IsRemovableDisk(QStringLiteral("sda"), sys));
    EXPECT_TRUE(IsRemovableDisk(QStringLiteral("sdb"), sys));
    // A disk with no entry in the tree counts as fixed. A name climbing out with ".." is refused
    // even though it resolves to sdb.
    EXPECT_FALSE(IsRemovableDisk(QStringLiteral("sdz"), sys));
    EXPECT_FALSE(IsRemovableDisk(QStringLiteral("../block/sdb"), sys));

    const QString big = dir.path() + QStringLiteral("/big");
    const QString stick = dir.path() + QStringLiteral("/stick");
    const QString sizeless = dir.path() + QStringLiteral("/sizeless");
    for (const QString& p : {big, stick, sizeless})
        QDir().mkpath(p);
    // The removable check is passed in, so FindFlashDrive runs against the fake tree rather than
    // the machine's own disks.
    const auto removable = [&sys](const MountedVolume& v) { return IsRemovableDisk(DiskOfDevice(v.device), sys); };

    struct Case {
        const char* what;
        QList<MountedVolume> volumes;
        QString expected;
    };
    // Each volume is {mount point, device, size in bytes, ready}. In the second case the
    // 128,000,000,000-byte disk is rejected and the 16,000,000,000-byte stick after it is chosen.
    // Size 0 counts as unknown and passes.
    const Case cases[] = {
        {"system disk only", {{QStringLiteral("/"), QStringLiteral("/dev/sda1"), 500000000000LL, true}}, QString()},
        {"a removable disk of 128 000 000 000 bytes is passed over",
         {{big, QStringLiteral("/dev/sdb1"), 128000000000LL, true}, {stick, QStringLiteral("/dev/sdc1"), 16000000000LL, true}},
         stick},
        {"a drive reporting no size passes", {{sizeless, QStringLiteral("/dev/sdd1"), 0, true}}, sizeless},
        {"a mount point that is gone is skipped",
         {{dir.path() + QStringLiteral("/gone"), QStringLiteral("/dev/sdb1"), 1000, true},
          {stick, QStringLiteral("/dev/sdc"), 1000, true}},
         stick},
        {"a volume not ready is skipped", {{stick, QStringLiteral("/dev/sdc1"), 1000, false}}, QString()},
        {"tmpfs is never a drive", {{stick, QStringLiteral("tmpfs"), 1000, true}}, QString()},
        {"nothing mounted", {}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFlashDrive(c.volumes, removable), c.expected) << c.what;
}
