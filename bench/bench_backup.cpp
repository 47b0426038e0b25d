// The exit backups on a copy of the shared realistic store (bench/BenchStore.h;
// 100,000 goods, 500,000 documents, 1,000,000 lines) with every copy due
// ("Reserv", "Yesterday" and "Week") and checked: against one plain backup by
// the engine's service and one check of it (VerifyBackup), in alternating
// pairs; once beside them, the three copies each backed up and checked on its
// own (MakeBackupCopy three times), and one plain backup alone. Goal: ≤ 1.3×
// one plain backup plus one check.
#include "BenchStore.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

void removeCopies(const QString& store)
{
    for (const char* name : {"Reserv", "Yesterday", "Week"})
        QDir(QFileInfo(BackupCopies::CopyPath(store, QLatin1String(name))).path()).removeRecursively();
}

double exitBackups(TdtmdlDataStoreProto& dm, const QString& store)
{
    removeCopies(store);
    dm.dbMain.attach(storeParams(store));
    QElapsedTimer timer;
    timer.start();
    BackupCopies::MakeExitBackups(dm, true, true, true, BackupCopies::Verify::Yes);
    const double ms = timer.nsecsElapsed() / 1e6;
    for (const char* name : {"Reserv", "Yesterday", "Week"})
        if (!QFileInfo::exists(BackupCopies::CopyPath(store, QLatin1String(name))))
            std::printf("  the copy %s is missing\n", name);
    return ms;
}

double threeCopiesEachOnItsOwn(TdtmdlDataStoreProto& dm, const QString& store)
{
    removeCopies(store);
    QElapsedTimer timer;
    timer.start();
    for (const char* name : {"Reserv", "Yesterday", "Week"})
        BackupCopies::MakeBackupCopy(dm, QLatin1String(name), BackupCopies::AgeRule::Always, false, false, store,
                                     BackupCopies::Verify::Yes);
    return timer.nsecsElapsed() / 1e6;
}

double plainBackup(TdtmdlDataStoreProto& dm, const QString& store, const QString& folder, bool verify)
{
    const QString file = QDir(folder).filePath(QStringLiteral("plain.gbk"));
    QFile::remove(file);
    QElapsedTimer timer;
    timer.start();
    fb::Backup(BackupCopies::LocalService(dm), store, file);
    if (verify)
        BackupCopies::VerifyBackup(BackupCopies::LocalService(dm), store, file);
    const double ms = timer.nsecsElapsed() / 1e6;
    QFile::remove(file);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString store = copyOfStore(folder.path(), QStringLiteral("backup.fdb"));
    TdtmdlDataStoreProto dm;
    const QString scratch = folder.filePath(QStringLiteral("plain"));
    QDir().mkpath(scratch);
    const double plain = plainBackup(dm, store, scratch, false);
    std::printf("one plain backup: %.0f ms\n", plain);
    const double before = threeCopiesEachOnItsOwn(dm, store);
    std::printf("three copies, each backed up and checked on its own: %.0f ms (%.2f× one plain backup)\n", before,
                before / plain);
    const double ratio = pairedRuns(
        "exit backups, three copies due, checked", "exit backups (one backup, one check)", [&] { return exitBackups(dm, store); },
        "plain backup + one check", [&] { return plainBackup(dm, store, scratch, true); }, 3);
    std::printf("  ratio %.3f (goal ≤ 1.3)\n", ratio);
    removeCopies(store);
    return 0;
}
