/*
 * Picks a USB flash drive among the mounted volumes. Each volume's device node is cut down to its
 * disk name, that disk's removable flag is read from sysfs, and the first volume that is ready,
 * exists and is not too large is chosen. The removable test is passed in as a function, so the
 * choice can run on any given list of volumes.
 */
#include "platform/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

QString DiskOfDevice(const QString& device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return {};
    // Drops the five characters of "/dev/" before the partition suffix is cut: "loop3" stays
    // "loop3", and "sdc12" gives "sdc".
    const QString node = device.mid(5);
    static const QRegularExpression partitioned(
        QRegularExpression::anchoredPattern(QStringLiteral("((?:mmcblk|nvme\\d+n|loop|nbd)\\d+)(?:p\\d+)?")));
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("([a-z]+d[a-z]+)\\d*")));
    QRegularExpressionMatch m = partitioned.match(node);
    if (m.hasMatch())
        return m.captured(1);
    m = plain.match(node);
    if (m.hasMatch())
        return m.captured(1);
    return {};
}

bool IsRemovableDisk(const QString& disk, const QString& sysBlock)
{
    // A name holding "/" or ".." could point outside sysBlock, so it counts as not removable.
    if (disk.isEmpty() || disk.contains(QLatin1Char('/')) || disk.contains(QLatin1String("..")))
        return false;
    QFile flag(sysBlock + QLatin1Char('/') + disk + QStringLiteral("/removable"));
    if (!flag.open(QIODevice::ReadOnly))
        return false;
    return flag.read(8).trimmed() == "1";
}

QString FindFlashDrive(const QList<MountedVolume>& volumes, const std::function<bool(const MountedVolume&)>& removable)
{
    for (const MountedVolume& v : volumes) {
        if (!v.ready || !removable(v))
            continue;
        // For example, a 64 GB stick passes and a 2 TB removable disk is skipped.
        if (v.bytesTotal > 0 && v.bytesTotal >= MaxFlashDriveBytes)
            continue;
        if (!QFileInfo(v.root).isDir())
            continue;
        return v.root;
    }
    return {};
}

QList<MountedVolume> MountedVolumes()
{
    QList<MountedVolume> list;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes())
        list.append({info.rootPath(), QString::fromLocal8Bit(info.device()), info.bytesTotal(), info.isReady()});
    return list;
}

QString FindFlashDrive()
{
    return FindFlashDrive(MountedVolumes(), [](const MountedVolume& v) { return IsRemovableDisk(DiskOfDevice(v.device)); });
}
