#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fb {

// Which service manager to use: the embedded one (host empty) or a server's.
struct ServiceConnection {
    QString host; // "", "localhost", "127.0.0.1/3051"
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

using ServiceOutput = std::function<void(const QString& line)>;

// Backup to a ".gbk" file and restore from one. Both run to the end of the
// service's output and throw fb::Error on failure. Paths are as the server sees them.
// While the embedded engine runs a service, standard input is the empty
// device: its utility must not wait for an answer on the process's terminal.
void Backup(const ServiceConnection& conn, const QString& databasePath, const QString& backupFile,
            const ServiceOutput& output = {});
// Restores with "replace": an existing database file is overwritten, a missing one created.
// Succeeds only when the service's own output says that it went to the end
// without an error (a cut copy ends the service without an error status);
// otherwise throws fb::Error saying so in Russian, with the service's error
// lines or its last line. What the database holds then is of no use.
void Restore(const ServiceConnection& conn, const QString& backupFile, const QString& databasePath, int pageSize = 0,
             const ServiceOutput& output = {});

// Validates a database with the engine's online validation (other
// attachments may stay). Returns the lines the engine reported as errors;
// none when the database passed. Throws fb::Error when it cannot be read at all.
QStringList Validate(const ServiceConnection& conn, const QString& databasePath, const ServiceOutput& output = {});

} // namespace fb
