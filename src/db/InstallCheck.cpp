/*
 * Diagnoses an installation from its settings file and returns a list of findings, each either
 * fine or a problem with a suggested command. CheckInstallation reads the version and the mode,
 * then runs the single-user, master or client checks. Each of these attaches to the list of
 * stores, reads its rows and then tries to open the stores, turning connection errors into advice
 * through ClassifyConnectFailure. On a master it also checks the server account's access to files
 * and folders, and whether the clients' login exists and has its rights. Failures left over from
 * the last time the system ended the program are appended at the end.
 */
#include "db/InstallCheck.h"

#include "core/UserError.h"
#include "core/Version.h"
#include "db/DataStoreProto.h"
#include "db/ClientLogin.h"
#include "db/MasterDatabase.h"
#include "db/ServerLogin.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/EndProblems.h"
#include "platform/FileOps.h"
#include "platform/HostInfo.h"
#include "platform/PrivateServer.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

// Engine status codes tested with hasCode in ClassifyConnectFailure. The order of the tests there
// decides which class wins when an error carries several codes.
constexpr long NetworkError = 335544721L; // isc_network_error
constexpr long LoginError = 335544472L; // isc_login
constexpr long IoError = 335544344L; // isc_io_error
constexpr long BadDbFormat = 335544323L; // isc_bad_db_format
constexpr long UnavailableDb = 335544375L; // isc_unavailable

// Copy folders looked for next to each store file on a master; only those that exist are checked.
const QStringList CopyNames = {QStringLiteral("Reserv"), QStringLiteral("Yesterday"), QStringLiteral("Week")};

Finding fine(const QString& text)
{
    // A fine finding carries no fix text.
    return {true, text, QString()};
}
Finding problem(const QString& text, const QString& fix)
{
    return {false, text, fix};
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The server part of a connection name: "host[/port]" before the first ":".
QString serverOf(const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // "server/3051:/srv/x/db.fdb" gives "server/3051"; a name without ":" (a local path) gives an
    // empty string.
    return colon < 0 ? QString() : name.left(colon);
}

// What to do about a failed connection, by the side that checks.
struct Advice {
    QString unreachable; // no server answers
    QString login; // the server refused the login
    QString access; // the server may not open the file; empty: give the file to its group
};

// The advice on a master: its own server, of the kind found.
Advice masterAdvice(const QString& root, const SettingsFile& settings)
{
    // The server is found by its port, so the advice names the start command for the kind that is
    // actually there.
    const LocalServer server = FindLocalServer(settings);
    const QString port = QString::number(server.port);
    Advice advice;
    QString passwordFile;
    switch (server.kind) {
    case LocalServer::Private:
        advice.unreachable = QStringLiteral("Запустите сервер программы на Мастере. Выполните: pantrix-admin server "
                                            "start --port %1 --folder %2")
                                 .arg(port, native(server.folder));
        // Only a private or distribution server has a known password file. Unknown leaves it
        // empty, and the login advice then asks for the password without pointing at a file.
        passwordFile = PrivateServer(server.folder).passwordFile();
        break;
    case LocalServer::Distribution:
        advice.unreachable = QStringLiteral("Запустите службу сервера Firebird (адрес и порт: RemoteBindAddress и "
                                            "RemoteServicePort в %1; брандмауэр Мастера должен пропускать порт). "
                                            "Выполните: systemctl start firebird3.0")
                                 .arg(DistributionServer::ConfigurationFile);
        passwordFile = DistributionServer::PasswordFile;
        break;
    case LocalServer::Unknown:
        advice.unreachable = QStringLiteral("Запустите сервер Firebird Мастера на порту %1: службу Debian "
                                            "(systemctl start firebird3.0, порт RemoteServicePort в %2) или свой "
                                            "сервер программы (pantrix-admin server start --port %1 --folder ПАПКА); "
                                            "проверьте адрес в настройках ([DB] MasterIP) и брандмауэр.")
                                 .arg(port, DistributionServer::ConfigurationFile);
        break;
    }
    if (passwordFile.isEmpty())
        advice.login = QStringLiteral("Запишите в %1, раздел [DB], ключи User и Password администратора сервера "
                                      "(SYSDBA): pantrix-admin install --master --root %2 --password ПАРОЛЬ.")
                           .arg(native(settings.path()), native(root));
    else
        advice.login = QStringLiteral("Запишите в %1, раздел [DB], ключи User и Password администратора сервера "
                                      "(SYSDBA; его пароль в %2). Выполните: pantrix-admin install --master --root %3 "
                                      "--password \"$(cat %2)\"")
                           .arg(native(settings.path()), native(passwordFile), native(root));
    return advice;
}

// The advice on a client: what the master's administrator does there.
Advice clientAdvice(const QString& root, const QString& masterFolder)
{
    // The file-path part of the master folder is what the master's own checks and installation
    // take as their root.
    const QString folder = fb::DatabaseFilePath(masterFolder);
    Advice advice;
    advice.unreachable = QStringLiteral("Проверьте, что сервер Мастера запущен, что адрес и порт в настройках "
                                        "([DB] MasterDBPath) верны и брандмауэр Мастера пропускает порт. На Мастере "
                                        "выполните: pantrix-admin doctor --root %1 (он скажет, как запустить сервер).")
                             .arg(native(folder));
    advice.login = QStringLiteral("Клиенты входят на сервер своим логином, который заводит Мастер. На Мастере "
                                  "выполните: pantrix-admin install --master --root %1, затем здесь строку "
                                  "\"Clients: ...\", которую она напечатает, с --root %2.")
                       .arg(native(folder), native(root));
    // Set only on a client: from there the server's file access cannot be changed, so the user is
    // sent to run the check on the master.
    advice.access = QStringLiteral("Сервер Мастера не может открыть файл или войти в одну из папок на пути к нему. "
                                   "На Мастере выполните: pantrix-admin doctor --root %1 (он назовёт папку или файл "
                                   "и команду).")
                        .arg(native(folder));
    return advice;
}

// What is wrong with a connection, and what to do, by its failure.
Finding connectionProblem(const fb::Error& e, const QString& what, const QString& name, const Advice& advice,
                          const QString& notFoundFix)
{
    const QString server = serverOf(name);
    // The engine's text, with its whitespace collapsed, goes on an indented line under the
    // finding.
    const QString cause = QStringLiteral("\n    (") + e.text().simplified() + QLatin1Char(')');
    switch (ClassifyConnectFailure(e)) {
    case ConnectFailure::ServerUnreachable:
        return problem(QStringLiteral("Сервер баз данных %1 не отвечает: %2 недоступен.").arg(server, what) + cause,
                       advice.unreachable);
    case ConnectFailure::LoginRefused:
        return problem(QStringLiteral("Сервер баз данных %1 не принял имя пользователя и пароль.").arg(server) + cause,
                       advice.login);
    case ConnectFailure::NoSuchFile:
        return problem(QStringLiteral("На сервере %1 нет файла %2.").arg(server, fb::DatabaseFilePath(name)) + cause,
                       notFoundFix);
    case ConnectFailure::AccessDenied:
        // An empty advice.access (a master) leads to the chgrp and chmod command on the file
        // itself.
        return problem(QStringLiteral("Сервер %1 не может открыть %2: нет доступа.").arg(server, what) + cause,
                       !advice.access.isEmpty()
                           ? advice.access
                           : QStringLiteral("Файлы складов Мастера должны принадлежать группе firebird. Выполните: "
                                            "chgrp firebird %1 && chmod 660 %1")
                                 .arg(fb::DatabaseFilePath(name)));
    // A file that is not a database, or any unclassified failure, falls through to the general
    // "could not open" finding with the not-found fix.
    case ConnectFailure::NotADatabase:
    case ConnectFailure::Other:
        break;
    }
    return problem(QStringLiteral("Не удалось открыть %1.").arg(what) + cause, notFoundFix);
}

// A finding about the server account's way to a path on this computer.
// The installation itself gives the master's own files to the server.
Finding accountAccess(const QString& path, const QString& what, bool write, bool madeByInstall = false)
{
    // The result names the place where the account is stopped, or is empty when the account gets
    // through.
    const QString blocked = AccountBlockedAt(path, DatabaseServerAccount, write);
    if (blocked.isEmpty())
        return fine(QStringLiteral("Сервер (пользователь %1) может %2 %3")
                        .arg(DatabaseServerAccount, write ? QStringLiteral("читать и менять") : QStringLiteral("читать"), what));
    const QString user = DatabaseServerAccount;
    // A blocked place other than the path itself is a folder on the way that the account cannot
    // enter.
    if (blocked != QDir::cleanPath(QFileInfo(path).absoluteFilePath())) {
        // The bits that count for the account: its own, its group's (the
        // folder's group is the server's) or everybody's.
        const char who = AccountClassAt(blocked, user);
        return problem(
            QStringLiteral("Сервер (пользователь %1) не может войти в папку %2, а в ней %3.").arg(user, native(blocked), what),
            QStringLiteral("Разрешите серверу вход в папку (или поставьте программу в папку, открытую "
                           "серверу, например /srv/pantrix: pantrix-admin install --master --root "
                           "/srv/pantrix и PANTRIX_HOME=/srv/pantrix для программы). Выполните: chmod %1+x %2")
                .arg(QChar::fromLatin1(who ? who : 'o'), native(blocked)));
    }
    // A folder gets 2770 (setgid, so files made in it take its group), and a file gets 660.
    const bool folder = QFileInfo(path).isDir();
    return problem(QStringLiteral("Сервер (пользователь %1) не может %2 %3 (%4).")
                       .arg(user, write ? QStringLiteral("читать и менять") : QStringLiteral("читать"), what, native(path)),
                   QStringLiteral("%4Выполните: chgrp %1 %2 && chmod %3 %2")
                       .arg(user, native(path), folder ? QStringLiteral("2770") : QStringLiteral("660"),
                            madeByInstall ? QStringLiteral("Это делает и pantrix-admin install --master. ") : QString()));
}

struct StoreRow {
    QString caption;
    QString path;
};

// Attaches to the master database and reads its list; a finding for each step.
bool readStoreList(const fb::ConnectParams& params, const Advice& advice, const QString& notMasterFix, QList<Finding>& findings,
                   QList<StoreRow>& stores)
{
    fb::Database db;
    try {
        // A failed attach ends the check here, and the finding explains the failure with the
        // advice for the side doing the check.
        MasterDatabase::Attach(db, params);
    } catch (const fb::Error& e) {
        findings.append(
            connectionProblem(e, QStringLiteral("список складов ") + params.database, params.database, advice, notMasterFix));
        return false;
    }
    try {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        // A database without this table or these columns fails here and is reported as not being a
        // list of stores.
        st.prepare(QStringLiteral("SELECT DBCAPTION, DBPATH FROM DATABASES ORDER BY DBCAPTION, DBPATH"));
        st.execute();
        while (st.fetch())
            stores.append({st.value(0).toString().trimmed(), st.value(1).toString().trimmed()});
        st.closeCursor();
        tr.commit();
    } catch (const fb::Error& e) {
        findings.append(
            problem(QStringLiteral("%1 не список складов программы:\n    (%2)").arg(params.database, e.text().simplified()),
                    notMasterFix));
        return false;
    }
    try {
        // A failed detach after a successful read is ignored, because the list is already in hand.
        db.detach();
    } catch (const fb::Error&) {
    }
    findings.append(fine(QStringLiteral("Список складов %1 открыт, складов: %2").arg(params.database).arg(stores.size())));
    return true;
}

// Opens a store through its connection name and closes it again. On a
// master with a clients' login (clients.user), also whether that login has
// the program's rights on the store.
void checkStoreOpens(const TdtmdlDataStoreProto& dm, const StoreRow& store, const QString& name, const Advice& advice,
                     QList<Finding>& findings, const ClientLogin& clients = {}, const QString& root = QString())
{
    const QString what = QStringLiteral("склад \"%1\" (%2)").arg(store.caption, store.path);
    try {
        fb::Database db;
        db.attach(dm.connectParams(name));
        // Rights are checked only when a clients' login is given. On a client clients.user is
        // empty, so rights count as present.
        const bool rights = clients.user.isEmpty() || HasClientRights(db, clients.user);
        db.detach();
        // The store opened even if rights are missing, so both a fine finding and a problem
        // finding may appear for one store.
        findings.append(fine(QStringLiteral("Сервер открывает %1").arg(what)));
        if (!rights)
            findings.append(problem(QStringLiteral("У логина клиентов %1 нет прав на %2.").arg(clients.user, what),
                                    QStringLiteral("Права выдаёт установка Мастера. Выполните: pantrix-admin install "
                                                   "--master --root %1")
                                        .arg(native(root))));
    } catch (const fb::Error& e) {
        findings.append(connectionProblem(e, what, name, advice,
                                          QStringLiteral("Верните файл склада на место или удалите склад из списка "
                                                         "(Pantrix -dbcontrol на Мастере).")));
    }
}

void checkSingleUser(const QString& root, const SettingsFile& settings, QList<Finding>& findings)
{
    // Single-user opens the list of stores as a local file, so the check first looks for it on
    // disk.
    const QString master = QDir(root).filePath(MasterDatabaseFileName());
    if (!QFileInfo::exists(master)) {
        findings.append(problem(QStringLiteral("Нет списка складов %1.").arg(native(master)),
                                QStringLiteral("Выполните pantrix-admin install --root %1.").arg(native(root))));
        return;
    }
    QList<StoreRow> stores;
    if (!readStoreList(MasterDatabase::ConnectParamsFor(settings, master), masterAdvice(root, settings),
                       QStringLiteral("Замените файл копией или удалите его и выполните pantrix-admin install."), findings,
                       stores))
        return;
    for (const StoreRow& store : stores) {
        // In single-user mode stores are only checked for their files; they are not opened.
        if (QFileInfo::exists(store.path))
            findings.append(fine(QStringLiteral("Есть файл склада \"%1\" (%2)").arg(store.caption, store.path)));
        else
            findings.append(problem(QStringLiteral("Нет файла склада \"%1\": %2.").arg(store.caption, store.path),
                                    QStringLiteral("Верните файл на место или удалите склад из списка "
                                                   "(Pantrix -dbcontrol).")));
    }
}

void checkMaster(const QString& root, TdtmdlDataStoreProto& dm, QList<Finding>& findings)
{
    const SettingsFile& settings = *dm.Settings;
    QString name;
    try {
        // LocalDatabaseName throws UserError when the master's address cannot be worked out, and
        // the master check stops there.
        name = MasterDatabase::LocalDatabaseName(settings, root);
    } catch (const UserError& e) {
        findings.append(problem(QStringLiteral("Не удалось узнать адрес Мастера: %1").arg(e.message()),
                                QStringLiteral("Запишите адрес сервера в %1: [DB] MasterIP=адрес/порт "
                                               "(или pantrix-admin install --master --server АДРЕС/ПОРТ).")
                                    .arg(native(settings.path()))));
        return;
    }
    findings.append(fine(QStringLiteral("Режим: Мастер, сервер %1").arg(serverOf(name))));

    const QString master = QDir(root).filePath(MasterDatabaseFileName());
    if (!QFileInfo::exists(master)) {
        findings.append(problem(QStringLiteral("Нет списка складов %1.").arg(native(master)),
                                QStringLiteral("Выполните pantrix-admin install --master --root %1.").arg(native(root))));
        return;
    }
    // Access checks need the server's account on this computer; without the account they are
    // skipped rather than reported.
    const bool accountKnown = AccountExists(DatabaseServerAccount);
    if (accountKnown) {
        // madeByInstall is true here, so the fix adds that the master's installation also sets
        // these rights.
        findings.append(accountAccess(master, QStringLiteral("список складов"), true, true));
        const QString databases = QDir(root).filePath(QStringLiteral("Databases"));
        if (QFileInfo(databases).isDir())
            findings.append(accountAccess(databases, QStringLiteral("папку складов"), true, true));
    }

    const Advice advice = masterAdvice(root, settings);
    const LocalServer server = FindLocalServer(settings);
    if (server.kind == LocalServer::Private)
        findings.append(
            fine(QStringLiteral("Сервер: свой сервер программы, папка %1 (pantrix-admin server)").arg(native(server.folder))));
    else if (server.kind == LocalServer::Distribution)
        findings.append(
            fine(QStringLiteral("Сервер: служба Debian firebird3.0 (%1)").arg(DistributionServer::ConfigurationFile)));

    // The logins: the master's own is the administrator's, the clients' their own.
    findings.append(fine(QStringLiteral("Мастер входит на сервер как %1 (архивы, восстановление, создание и "
                                        "обновление складов)")
                             .arg(dm.databaseUser())));
    const ClientLogin clients = ReadClientLogin(settings);
    const QString installMaster = QStringLiteral("Выполните: pantrix-admin install --master --root %1").arg(native(root));
    // A missing clients' login is a problem but does not stop the check, and the remaining steps
    // still run.
    if (clients.user.isEmpty())
        findings.append(problem(QStringLiteral("У клиентов нет своего логина на сервере: они входят с паролем "
                                               "администратора сервера, которым можно копировать, восстанавливать и "
                                               "заменять любую базу."),
                                QStringLiteral("Установка Мастера заводит логин клиентов и печатает строку для их "
                                               "установки. ")
                                    + installMaster));
    else
        findings.append(fine(QStringLiteral("Клиенты входят на сервер как %1").arg(clients.user)));

    QList<StoreRow> stores;
    // The master's own login reads the list, and a failure stops the check before any store is
    // looked at.
    if (!readStoreList(MasterDatabase::ConnectParamsFor(settings, name), advice, installMaster, findings, stores))
        return;
    if (!clients.user.isEmpty()) {
        // A second attach with the clients' login shows whether the server accepts that login and
        // whether it may read the list.
        fb::ConnectParams asClient = MasterDatabase::ConnectParamsFor(settings, name);
        asClient.user = clients.user;
        asClient.password = clients.password;
        try {
            fb::Database db;
            MasterDatabase::Attach(db, asClient);
            const bool rights = HasClientRights(db, clients.user);
            db.detach();
            if (!rights)
                findings.append(
                    problem(QStringLiteral("У логина клиентов %1 нет прав на список складов.").arg(clients.user), installMaster));
        } catch (const fb::Error& e) {
            findings.append(problem(
                QStringLiteral("Сервер не принимает логин клиентов %1:\n    (%2)").arg(clients.user, e.text().simplified()),
                installMaster));
        }
    }

    for (const StoreRow& store : stores) {
        const QString what = QStringLiteral("склад \"%1\"").arg(store.caption);
        // A missing store file skips that store's access and open checks.
        if (!QFileInfo::exists(store.path)) {
            findings.append(problem(QStringLiteral("Нет файла склада \"%1\": %2.").arg(store.caption, store.path),
                                    QStringLiteral("Верните файл на место или удалите склад из списка "
                                                   "(Pantrix -dbcontrol).")));
            continue;
        }
        if (accountKnown) {
            findings.append(accountAccess(store.path, what, true));
            // Each existing copy folder next to the store must be readable and writable by the
            // server account.
            for (const QString& copy : CopyNames) {
                const QString folder = QFileInfo(store.path).dir().filePath(copy);
                if (QFileInfo(folder).isDir())
                    findings.append(accountAccess(folder, QStringLiteral("папку копий %1").arg(copy), true));
            }
        }
        // Stores are opened through this computer's own server with the master's login; the
        // clients' login is only looked up in the store's list of rights.
        checkStoreOpens(dm, store, dm.storeConnectionString(store.path), advice, findings, clients, root);
    }
}

void checkClient(const QString& root, TdtmdlDataStoreProto& dm, QList<Finding>& findings)
{
    const SettingsFile& settings = *dm.Settings;
    QString folder = settings.readString(QStringLiteral("DB"), QStringLiteral("MasterDBPath")).trimmed();
    // Trailing separators are cut, so that "server:/srv/x/" and "server:/srv/x" build the same
    // name.
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    const QString reinstall = QStringLiteral("Укажите папку программы на Мастере, которую напечатала команда "
                                             "pantrix-admin install --master: pantrix-admin install --client "
                                             "--master АДРЕС[/ПОРТ]:ПАПКА.");
    // A folder without a "server:" part is a local path, which a client cannot use to reach the
    // master.
    if (folder.isEmpty() || serverOf(folder).isEmpty()) {
        findings.append(
            problem(QStringLiteral("Не указан сетевой каталог Мастера ([DB] MasterDBPath в %1).").arg(native(settings.path())),
                    reinstall));
        return;
    }
    findings.append(fine(QStringLiteral("Режим: Клиент, сетевой каталог Мастера %1").arg(folder)));
    const Advice advice = clientAdvice(root, folder);
    // A client logged in as the server's administrator still works, but it gets a problem finding.
    if (IsServerAdministrator(dm.databaseUser()))
        findings.append(problem(QStringLiteral("Клиент входит на сервер администратором %1: с его паролем любой "
                                               "пользователь этого компьютера может копировать, восстанавливать и "
                                               "заменять любую базу сервера.")
                                    .arg(dm.databaseUser()),
                                advice.login));
    else
        findings.append(fine(QStringLiteral("Клиент входит на сервер как %1").arg(dm.databaseUser())));
    const QString name = folder + QLatin1Char('/') + MasterDatabaseFileName();
    fb::ConnectParams params = dm.connectParams(name, 3);
    params.dialect = 3;
    QList<StoreRow> stores;
    if (!readStoreList(params, advice,
                       QStringLiteral("Папка %1 на Мастере не папка программы-Мастера. ").arg(fb::DatabaseFilePath(folder))
                           + reinstall,
                       findings, stores))
        return;
    // An empty list is reported, and the loop below then simply has nothing to open.
    if (stores.isEmpty())
        findings.append(problem(QStringLiteral("На Мастере не зарегистрировано ни одного склада."),
                                QStringLiteral("Создайте склад на Мастере: pantrix-admin create-store --caption "
                                               "НАЗВАНИЕ --kind sale.")));
    for (const StoreRow& store : stores)
        checkStoreOpens(dm, store, serverOf(name) + QLatin1Char(':') + store.path, advice, findings);
}

} // namespace

ConnectFailure ClassifyConnectFailure(const fb::Error& error)
{
    // A refused login is tested first, so it wins over a network code carried by the same error.
    if (error.hasCode(LoginError))
        return ConnectFailure::LoginRefused;
    if (error.hasCode(NetworkError) || error.hasCode(UnavailableDb))
        return ConnectFailure::ServerUnreachable;
    // I/O errors are told apart by the system's error number or, when a remote server sent only
    // text, by the message.
    if (error.hasCode(IoError)) {
        // A server sends the system's error as text only.
        const QString& text = error.text();
        if (error.osError() == ENOENT || error.osError() == ENOTDIR || text.contains(QLatin1String("No such file or directory"))
            || text.contains(QLatin1String("Not a directory")))
            return ConnectFailure::NoSuchFile;
        if (error.osError() == EACCES || error.osError() == EPERM || text.contains(QLatin1String("Permission denied")))
            return ConnectFailure::AccessDenied;
        // Any other I/O error is classed as a file that is there but cannot be opened as a
        // database.
        return ConnectFailure::NotADatabase;
    }
    if (error.hasCode(BadDbFormat))
        return ConnectFailure::NotADatabase;
    return ConnectFailure::Other;
}

QString ConnectFailureHint(const fb::Error& error)
{
    switch (ClassifyConnectFailure(error)) {
    case ConnectFailure::LoginRefused:
        return QStringLiteral("Сервер не принял имя пользователя и пароль: проверьте ключи User и Password в разделе "
                              "[DB] файла Pantrix.ini (или --user и --password). Проверка: pantrix-admin doctor.");
    case ConnectFailure::ServerUnreachable:
        return QStringLiteral("Сервер баз данных не отвечает: проверьте, что он запущен, его адрес и порт и "
                              "брандмауэр. Проверка: pantrix-admin doctor.");
    case ConnectFailure::AccessDenied:
        return QStringLiteral("Серверу нет доступа к файлу: файлы и папки складов Мастера должны принадлежать "
                              "группе firebird. Проверка: pantrix-admin doctor.");
    // Missing files, non-databases and other failures get an empty hint.
    default:
        return QString();
    }
}

LocalServer FindLocalServer(const SettingsFile& settings)
{
    LocalServer server;
    const QString address = settings.readString(QStringLiteral("DB"), QStringLiteral("MasterIP")).trimmed();
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    // "server/3051" sets port 3051, while no slash, "server/abc" or "server/0" keeps the default
    // port of LocalServer.
    if (slash >= 0 && address.mid(slash + 1).toInt() > 0)
        server.port = address.mid(slash + 1).toInt();
    // A process listening on the port decides the kind: one whose private folder is known is
    // private, and any other is taken as the distribution service.
    if (const qint64 pid = PrivateServer::ListeningProcess(server.port)) {
        server.folder = PrivateServer::FolderOfProcess(pid);
        server.kind = server.folder.isEmpty() ? LocalServer::Distribution : LocalServer::Private;
        return server;
    }
    const QString noted = settings.readString(QStringLiteral("DB"), QStringLiteral("ServerFolder")).trimmed();
    // With nothing listening, the noted private folder counts when its configured port matches.
    // Failing that, the distribution server counts if it is installed on that port; otherwise the
    // kind stays as LocalServer starts it.
    if (!noted.isEmpty() && PrivateServer(noted).configuredPort() == server.port) {
        server.kind = LocalServer::Private;
        server.folder = PrivateServer(noted).folder();
    } else if (DistributionServer::Installed() && DistributionServer::Port() == server.port) {
        server.kind = LocalServer::Distribution;
    }
    return server;
}

QList<Finding> CheckInstallation(const QString& root)
{
    QList<Finding> findings;
    const QString settingsPath = QDir(root).filePath(SettingsFileName());
    const QString install
        = QStringLiteral("Выполните pantrix-admin install (--master или --client) --root %1.").arg(native(root));
    // Without a settings file nothing else can be checked.
    if (!QFileInfo(settingsPath).isFile()) {
        findings.append(problem(QStringLiteral("Нет файла настроек %1.").arg(native(settingsPath)), install));
        return findings;
    }
    try {
        // Building the module opens the settings file; no database is attached here.
        TdtmdlDataStoreProto dm(settingsPath);
        const SettingsFile& settings = *dm.Settings;
        const QString version = settings.readString(QStringLiteral("Version"), QStringLiteral("CurrVersion"));
        // A version mismatch is reported, but the checks go on.
        if (version == ProgramVersion)
            findings.append(fine(QStringLiteral("Версия программы в настройках: %1").arg(version)));
        else
            findings.append(problem(
                QStringLiteral("В настройках версия программы \"%1\", а программа %2.").arg(version, ProgramVersion), install));
        const QString standalone = settings.readString(QStringLiteral("Status"), QStringLiteral("bStandalone"));
        const QString isMaster = settings.readString(QStringLiteral("Status"), QStringLiteral("bIsMaster"));
        const QStringList known = {QString(), QStringLiteral("0"), QStringLiteral("1")};
        // Only empty, "0" and "1" are accepted. Any other value stops the check, because the mode
        // cannot be told.
        if (!known.contains(standalone.trimmed()) || !known.contains(isMaster.trimmed())) {
            findings.append(problem(
                QStringLiteral("Неизвестный режим: [Status] bStandalone=%1, bIsMaster=%2.").arg(standalone, isMaster), install));
            return findings;
        }
        // Single-user is tested first, then master (IsLocalServer); anything else is a client.
        if (dm.IsStandalone()) {
            findings.append(fine(QStringLiteral("Режим: однопользовательский")));
            checkSingleUser(root, settings, findings);
        } else if (dm.IsLocalServer()) {
            checkMaster(root, dm, findings);
        } else {
            checkClient(root, dm, findings);
        }
    } catch (const std::exception& e) {
        // Any exception from the checks becomes one problem finding instead of escaping to the
        // caller.
        findings.append(problem(QString::fromUtf8(e.what()), install));
    }
    // What failed when the system last ended the program (an exit backup):
    // the program shows it at its next start and forgets it then.
    const QStringList ended = PendingEndProblems(root);
    // The messages are joined with "; " and their newlines are flattened, so the finding stays on
    // one line.
    if (!ended.isEmpty())
        findings.append(problem(QStringLiteral("Когда система в прошлый раз завершала программу, не всё удалось: %1")
                                    .arg(ended.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                                QStringLiteral("Устраните причину (место на диске, доступ к папке копий) и запустите "
                                               "программу: она покажет эти сообщения и сделает копии при выходе.")));
    return findings;
}

bool AllFine(const QList<Finding>& findings)
{
    // An empty list counts as all fine.
    for (const Finding& f : findings)
        if (!f.ok)
            return false;
    return true;
}

QString ClientMasterFolder(const QString& root)
{
    const SettingsFile settings(QDir(root).filePath(SettingsFileName()));
    try {
        // Gives "server/3051:/srv/x", the folder a client is pointed at; cleanPath drops a
        // trailing separator. Empty when MasterAddress throws UserError.
        return MasterAddress(settings) + QLatin1Char(':') + QDir::cleanPath(root);
    } catch (const UserError&) {
        return QString();
    }
}
