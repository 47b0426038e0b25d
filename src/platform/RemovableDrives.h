#pragma once

#include <QList>
#include <QString>

#include <functional>

// Removable drives (USB flash drives) as the system lists its mounted
// volumes: a volume counts as removable when the kernel marks its disk
// removable (/sys/block/<disk>/removable = 1).
struct MountedVolume {
    QString root; // the mount point
    QString device; // "/dev/sdb1"
    qint64 bytesTotal = 0; // 0 or less: the system reports no size
    bool ready = true;
};

// The disk a device node belongs to: "/dev/sdb1" → "sdb", "/dev/mmcblk0p1" →
// "mmcblk0", "/dev/nvme0n1p2" → "nvme0n1"; empty for what is no block device
// node (tmpfs, overlay...).
QString DiskOfDevice(const QString& device);

// The kernel's removable flag of a disk, read under sysBlock (normally "/sys/block").
bool IsRemovableDisk(const QString& disk, const QString& sysBlock = QStringLiteral("/sys/block"));

// Drives smaller than this are taken for flash drives; bigger removable disks
// are passed over.
inline constexpr qint64 MaxFlashDriveBytes = 100000000000LL;

// The first volume in the list that is removable, ready, below the size limit
// (a volume reporting no size passes) and whose root folder exists; empty
// when there is none.
QString FindFlashDrive(const QList<MountedVolume>& volumes, const std::function<bool(const MountedVolume&)>& removable);

// The volumes the system has mounted now (QStorageInfo).
QList<MountedVolume> MountedVolumes();

// FindFlashDrive over the mounted volumes with the kernel's removable flag.
QString FindFlashDrive();
