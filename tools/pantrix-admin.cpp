// The administration tool: installation and maintenance from the command line.
#include "AdminCommands.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/InstallCheck.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
// Prints the command list to standard error. It is called when no command is given, when a
// subcommand throws UsageError, and when the command name matches none of the known ones.
void usage(QTextStream& err)
{
    err << "usage: pantrix-admin COMMAND [ARGS]\n"
           "  install [--root DIR]        prepare the program's root folder (single-user)\n"
           "  install --master [--server HOST[/PORT]] [--user U] [--password P]\n"
           "                   [--client-user NAME] [--client-password P] [--root DIR]\n"
           "                              prepare a master whose server holds the stores and its clients' login\n"
           "  install --client --master HOST[/PORT]:FOLDER [--user U] [--password P] [--root DIR]\n"
           "                              prepare a client of that master\n"
           "  doctor [--root DIR]         check the installation; prints each problem with its fix\n"
           "  sql [--dialect 1|3] [--user U] [--password P] DBFILE\n"
           "                              run SQL statements from standard input\n"
           "  run-script [--root DIR] [--user U] [--password P] DBFILE SCRIPTFILE\n"
           "                              run a script of the program's command language on a store\n"
           "  create-store --caption TEXT --kind sale|purchase|production [--folder DIR] [--root DIR]\n"
           "                              create, fill and register a new store; prints its path\n"
           "  upgrade [--root DIR] [--user U] [--password P] [--from VERSION] DBFILE\n"
           "                              bring a store to the program's schema version\n"
           "  check [--user U] [--password P] DBFILE\n"
           "                              recompute stock cards, payments and write-offs; list the differences\n"
           "  backup [--root DIR] DBFILE [--to FILE [--replace]] [--verify]\n"
           "                              a backup copy as the program makes it\n"
           "  restore [--root DIR] BACKUP DBFILE\n"
           "                              restore a store from a backup copy\n"
           "  server start --port N --folder DIR [--password P] [--bind ADDRESS]\n"
           "                              start a Firebird server of its own (no systemd needed)\n"
           "  server stop|status --folder DIR\n"
           "                              stop it, or say whether it runs\n"
           "Every --password P (and --client-password P) may be given as --password-file FILE instead:\n"
           "the file's first line; \"-\" reads it from standard input, so it never shows in the list of processes.\n";
    // Flushed here so the listing is written out before main goes on to return status 2.
    err.flush();
}
} // namespace

int main(int argc, char** argv)
{
    // Called first, before the application object exists and before any subcommand runs.
    fb::PrepareEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    // Drops the program's own path, so only the words after it remain.
    QStringList args = app.arguments().mid(1);
    // With no command at all, the tool prints the usage text and returns 2 (wrong arguments).
    if (args.isEmpty()) {
        usage(err);
        return 2;
    }
    // Removes the command name, so each subcommand gets only its own arguments. For example,
    // "pantrix-admin backup --verify x.fdb" passes ["--verify", "x.fdb"] to BackupCommand.
    const QString command = args.takeFirst();
    // The handlers are tried in order. UsageError derives from std::invalid_argument, so it must
    // come before the std::exception handler, or wrong arguments would return 1 instead of 2.
    try {
        if (command == QLatin1String("install"))
            return admin::Install(args, out, err);
        if (command == QLatin1String("doctor"))
            return admin::Doctor(args, out, err);
        if (command == QLatin1String("sql"))
            return admin::Sql(args, in, out, err);
        if (command == QLatin1String("run-script"))
            return admin::RunScriptFile(args, out, err);
        if (command == QLatin1String("create-store"))
            return admin::CreateStoreCommand(args, out, err);
        if (command == QLatin1String("upgrade"))
            return admin::UpgradeStoreCommand(args, out, err);
        if (command == QLatin1String("check"))
            return admin::CheckStoreCommand(args, out, err);
        if (command == QLatin1String("backup"))
            return admin::BackupCommand(args, out, err);
        if (command == QLatin1String("restore"))
            return admin::RestoreCommand(args, out, err);
        if (command == QLatin1String("server"))
            return admin::ServerCommand(args, out, err);
    } catch (const admin::UsageError& e) {
        // what() gives bytes, which are decoded as UTF-8. The usage text follows the reason.
        err << QString::fromUtf8(e.what()) << Qt::endl;
        usage(err);
        return 2;
    } catch (const fb::Error& e) {
        // Texts of the program break lines with "\r", which a terminal would
        // take as a return to the line's start.
        err << MessageText(e.text()) << Qt::endl;
        // A hint is printed only when ConnectFailureHint returns a non-empty one. Either way the
        // status is 1.
        if (const QString hint = ConnectFailureHint(e); !hint.isEmpty())
            err << hint << Qt::endl;
        return 1;
    } catch (const UserError& e) {
        // An error meant for the user: its message is printed and the status is 1.
        err << MessageText(e.message()) << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        // Any other standard exception also gives status 1. Exceptions outside std::exception are
        // not caught here.
        err << MessageText(QString::fromUtf8(e.what())) << Qt::endl;
        return 1;
    }
    // Reached only when the command name matches none of the comparisons above, which are exact
    // and case-sensitive, so "Install" lands here and returns 2.
    usage(err);
    return 2;
}
