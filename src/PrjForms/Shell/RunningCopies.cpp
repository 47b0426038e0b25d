/*
 * Brings forward a running copy of the program that already shows a store, or starts a new copy on
 * a store given by number.
 */
#include "Shell/RunningCopies.h"

#include <QCoreApplication>
#include <QProcess>

// Matches stores by StoreFileKey and skips blank store files; when the match is this copy itself,
// its own raise callback runs instead of RaiseProgramWindow. Returns whether any copy matched.
bool RaiseCopyShowing(const QString& storeFile, const TRunningCopy* self)
{
    const QString key = StoreFileKey(storeFile);
    if (storeFile.trimmed().isEmpty())
        return false;
    for (const TProgramWindow& copy : FindProgramWindows(RunningCopiesFolder())) {
        if (copy.storeFile.trimmed().isEmpty() || StoreFileKey(copy.storeFile) != key)
            continue;
        if (self && copy.serverName == self->serverName()) {
            if (self->raise)
                self->raise();
        } else {
            RaiseProgramWindow(copy.serverName);
        }
        return true;
    }
    return false;
}

bool StartCopyOnStore(int number, const std::function<bool(const QStringList& arguments)>& launcher)
{
    const QStringList arguments{QStringLiteral("B") + QString::number(number)};
    // A given launcher wins; otherwise the executable starts detached, so number 3 passes "B3".
    return launcher ? launcher(arguments) : QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}
