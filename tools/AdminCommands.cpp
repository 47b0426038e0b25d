/*
 * Carries out the admin tool's subcommands: install, doctor, sql, run-script, create-store,
 * upgrade, check, backup, restore and server. Each command copies its argument list, takes out the
 * options it knows with takeOption, takeFlag or takePassword, and answers with a usage line and
 * status 2 when anything is left over or a required value is absent. Commands that work on a store
 * build their login with storeParams, attach an fb::Database, and write fb::Error, ScriptError or
 * UserError text to err with status 1. A --root option is applied with SetProgramRoot before
 * ProgramRoot() or the settings file is read, so that step must come first. Results go to out and
 * problems to err; the status command also returns 3 and 4.
 */
#include "AdminCommands.h"

#include "core/DateFormat.h"
#include "core/Cp1251.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/Upgrade.h"
#include "database/StoreCreation.h"
#include "database/BackupCopies.h"
#include "database/IndexStatistics.h"
#include "db/ClientLogin.h"
#include "db/DataStoreProto.h"
#include "db/InstallCheck.h"
#include "db/MasterDatabase.h"
#include "db/Installation.h"
#include "db/fb/Database.h"
#include "db/fb/NamedParams.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/FileOps.h"
#include "platform/PrivateServer.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"
#include "trade/StoreCheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace admin {

namespace {

// Whether takeOption accepts a value that is blank after trimming; only the plain --password
// option allows one.
enum class EmptyValue { Refused, Allowed };

// Reads "--name value" from args (removing both); empty when absent. A value
// that is missing (the end of the line or the next option) is refused, an
// empty one too unless allowed.
QString takeOption(QStringList& args, const QString& name, EmptyValue empty = EmptyValue::Refused)
{
    // indexOf finds only the first occurrence, so a repeated option leaves its second copy in
    // args, where the callers' leftover checks reject it.
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return QString();
    // A following word that begins with "--" counts as the next option, so "--root --user x"
    // throws for --root. A blank value such as "  " is also refused unless EmptyValue::Allowed is
    // given.
    if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))
        || (empty == EmptyValue::Refused && args[i + 1].trimmed().isEmpty()))
        throw UsageError(QStringLiteral("Option %1 needs a value").arg(name).toStdString());
    const QString value = args[i + 1];
    // Both the name and its value are removed, so the later checks on args.size() see only
    // positional words and unknown options.
    args.remove(i, 2);
    return value;
}

// A secret given as "NAME-file FILE": the file's first line; "-" reads it
// from standard input, so that it never shows in the list of processes.
// Null when the option is absent.
QString takeSecretFile(QStringList& args, const QString& name)
{
    // name already begins with "--", so "--password" becomes "--password-file".
    const QString file = takeOption(args, name + QStringLiteral("-file"));
    if (file.isNull())
        return QString();
    QFile f;
    // The comma expression sets the file name before opening; "-" wraps standard input instead, in
    // text mode in both cases.
    const bool opened = file == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly | QIODevice::Text)
                                                   : (f.setFileName(file), f.open(QIODevice::ReadOnly | QIODevice::Text));
    if (!opened)
        throw UsageError(QStringLiteral("Не удается прочитать пароль из %1").arg(file).toStdString());
    // Only the first line is used; any further lines in the file are ignored.
    QString line = QString::fromUtf8(f.readLine());
    // Stripping both characters in a loop also handles CRLF files, so "secret\r\n" yields
    // "secret".
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // An empty file yields an empty but non-null string, so callers can still tell "option given"
    // (not null) from "option absent" (null).
    return line.isNull() ? QStringLiteral("") : line;
}

// The password: "--password P", "--password-file FILE", else PANTRIX_DB_PASSWORD.
QString takePassword(QStringList& args)
{
    // Both forms are consumed here, even when only one is used, so neither is later reported as an
    // unknown argument. The file form wins when both are given.
    const QString fromFile = takeSecretFile(args, QStringLiteral("--password"));
    const QString password = takeOption(args, QStringLiteral("--password"), EmptyValue::Allowed);
    if (!fromFile.isNull())
        return fromFile;
    // An absent --password, or one given as an empty word, falls back to the environment variable.
    return password.isEmpty() ? qEnvironmentVariable("PANTRIX_DB_PASSWORD") : password;
}

// A word as the shell reads it back unchanged.
QString shellQuoted(const QString& word)
{
    // Each single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
    // 'it'\''s'.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The connection to a store file with the login given by --user/--password
// (the settings' login when they are missing).
fb::ConnectParams storeParams(const QString& file, const QString& user, const QString& password, int dialect = 1)
{
    // An empty user leaves ConnectParams' own default in place. The password is set even when
    // empty. The dialect is 1 unless the sql command asks for 3.
    fb::ConnectParams p;
    p.database = file;
    if (!user.isEmpty())
        p.user = user;
    p.password = password;
    p.dialect = dialect;
    return p;
}

// Renders one fetched value as a cell of a tab-separated row; a null value becomes an empty cell.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    QString s;
    switch (v.typeId()) {
    case QMetaType::Double:
        s = Money::fromDouble(v.toDouble()).toPlainText();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A value at exactly midnight is shown as a date alone; any other time of day is shown
        // with the time.
        s = dt.time() == QTime(0, 0) ? DateText(dt) : DateTimeText(dt);
        break;
    }
    case QMetaType::QDate:
        s = DateText(v.toDate());
        break;
    case QMetaType::QByteArray:
        // Byte arrays are decoded from CP1251 and are not shown as raw bytes.
        s = FromCp1251(v.toByteArray());
        break;
    default:
        s = v.toString();
        break;
    }
    // Backslashes are doubled first, so those added for tab, LF and CR below stay single. A real
    // tab thus becomes backslash-t, while a literal backslash-t in the data becomes
    // backslash-backslash-t, and each row stays on one line.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return s;
}

// The first file that install writes and the root lacks: the settings file,
// and the master database when the program works without a server (with one,
// the server holds it). Empty when the root is prepared.
QString missingInstallationFile(const QString& root)
{
    const QDir dir(root);
    // Without the settings file nothing else can be checked, so its name is returned first.
    if (!QFileInfo::exists(dir.filePath(SettingsFileName())))
        return SettingsFileName();
    const SettingsFile settings(dir.filePath(SettingsFileName()));
    // A settings file without the Status/bStandalone key counts as single-user (default 1), so the
    // master database file is then required.
    const bool singleUser = settings.readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 1;
    if (singleUser && !QFileInfo::exists(dir.filePath(MasterDatabaseFileName())))
        return MasterDatabaseFileName();
    return QString();
}

} // namespace

namespace {

// Prints each finding: "[ok] text", or "[!!] text" with its fix below.
void printFindings(const QList<Finding>& findings, QTextStream& out)
{
    for (const Finding& f : findings) {
        out << (f.ok ? "[ok] " : "[!!] ") << f.text << '\n';
        if (!f.ok)
            out << "     -> " << f.fix << '\n';
    }
    // Flushed so the findings are written out before the caller prints anything further.
    out.flush();
}

// Checks the installation and prints what was found; 1 when anything is wrong.
int checkAndReport(const QString& root, QTextStream& out)
{
    const QList<Finding> findings = CheckInstallation(root);
    printFindings(findings, out);
    // AllFine decides the status; the doctor hint below is printed only when something failed.
    if (AllFine(findings))
        return 0;
    out << "Problems found; fix them and run: pantrix-admin doctor --root " << root << Qt::endl;
    return 1;
}

} // namespace

// Parses the install options, applies the root, then installs either a client, a master or a plain
// root, and reports through checkAndReport for the first two.
int Install(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    // --client is looked for first because it changes what --master means: with --client, --master
    // takes a value (the master folder); without it, --master is a bare flag.
    const bool client = args.removeAll(QStringLiteral("--client")) > 0;
    const QString masterFolder = client ? takeOption(args, QStringLiteral("--master")) : QString();
    // The flag form is removed only when no client was asked for, so the value form is never
    // mistaken for a flag.
    const bool master = !client && args.removeAll(QStringLiteral("--master")) > 0;
    const QString server = master ? takeOption(args, QStringLiteral("--server")) : QString();
    ClientLogin clientLogin;
    if (master) {
        // The client login options are read only for a master; given with any other mode, they
        // stay in args and cause the usage error below.
        clientLogin.user = takeOption(args, QStringLiteral("--client-user"));
        // The password file form is tried first; the plain option is read only when no file was
        // given.
        clientLogin.password = takeSecretFile(args, QStringLiteral("--client-password"));
        if (clientLogin.password.isNull())
            clientLogin.password = takeOption(args, QStringLiteral("--client-password"));
    }
    ServerLoginChange login;
    login.user = takeOption(args, QStringLiteral("--user"));
    login.password = takePassword(args);
    // Leftover words, or --client without a master folder, end with the usage text and status 2
    // before anything is written.
    if (!args.isEmpty() || (client && masterFolder.isEmpty())) {
        err << "install: unknown arguments: " << args.join(QLatin1Char(' ')) << Qt::endl;
        err << "usage: pantrix-admin install [--root DIR]\n"
               "       pantrix-admin install --master [--server HOST[/PORT]] [--user U] [--password P]\n"
               "                     [--client-user NAME] [--client-password P] [--root DIR]\n"
               "       pantrix-admin install --client --master HOST[/PORT]:FOLDER [--user U] [--password P] [--root DIR]"
            << Qt::endl;
        return 2;
    }
    // Must come before ProgramRoot() on the next line, which otherwise gives the default root.
    if (!rootOption.isEmpty())
        SetProgramRoot(QFileInfo(rootOption).absoluteFilePath());
    const QString root = ProgramRoot();
    if (client) {
        InstallClientRoot(root, masterFolder, login);
        out << "Installed a client into " << root << Qt::endl;
        return checkAndReport(root, out);
    }
    if (master) {
        const QString created = InstallMasterRoot(root, server, login);
        if (!created.isEmpty())
            out << "Created " << created << Qt::endl;
        out << "Installed a master into " << root << Qt::endl;
        // The clients get a server login of their own; the master keeps the
        // administrator's for backups, restores, creation and upgrades.
        ClientLoginSetup clients;
        bool clientsReady = false;
        // A failure to set up the clients' login does not stop the master install: it is written
        // to err, and clientsReady stays false so the status becomes 1.
        try {
            clients = SetUpClientLogin(root, clientLogin);
            clientsReady = clients.failures.isEmpty();
            out << "Clients' server login: " << clients.login.user << Qt::endl;
            for (const QString& failure : clients.failures)
                err << QStringLiteral("Права клиентам на склад не выданы: ") << failure << Qt::endl;
        } catch (const fb::Error& e) {
            err << QStringLiteral("Не удалось завести логин клиентов на сервере: ") << e.text() << Qt::endl;
        } catch (const UserError& e) {
            err << QStringLiteral("Не удалось завести логин клиентов на сервере: ") << e.message() << Qt::endl;
        }
        // The installation check runs even after a failed client login, so its findings are always
        // printed.
        int status = checkAndReport(root, out);
        if (!clientsReady)
            status = 1;
        const QString folder = ClientMasterFolder(root);
        // The command line for the clients is printed only when everything succeeded and the
        // master has a folder to offer. Otherwise clients.login may never have been filled.
        if (status == 0 && !folder.isEmpty())
            // The password goes through standard input: never in the list of processes.
            out << "Clients: printf '%s\\n' " << shellQuoted(clients.login.password)
                << " | pantrix-admin install --client --master " << folder << " --user " << clients.login.user
                << " --password-file -" << Qt::endl;
        return status;
    }
    // --user and --password were consumed during parsing, so this test must come after it; a plain
    // install has no use for them.
    if (!login.user.isEmpty() || !login.password.isEmpty()) {
        err << "install: --user and --password go with --master or --client" << Qt::endl;
        return 2;
    }
    const QString created = InstallProgramRoot(root);
    if (!created.isEmpty())
        out << "Created " << created << Qt::endl;
    out << "Installed into " << root << Qt::endl;
    // A plain install skips checkAndReport and always returns 0 once InstallProgramRoot returns.
    return 0;
}

int Doctor(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    // Only --root is accepted; any other word gives status 2.
    if (!args.isEmpty()) {
        err << "usage: pantrix-admin doctor [--root DIR]" << Qt::endl;
        return 2;
    }
    if (!rootOption.isEmpty())
        SetProgramRoot(QFileInfo(rootOption).absoluteFilePath());
    out << "Checking " << ProgramRoot() << Qt::endl;
    return checkAndReport(ProgramRoot(), out);
}

// Splits a script into statements at the current terminator and treats "SET TERM x" as a change of
// terminator, not a statement. For example, "SET TERM ^ ;" ends at ";" and makes "^" the
// terminator; the following body then runs to "^", and "SET TERM ; ^" restores ";".
QStringList SplitStatements(const QString& script)
{
    // Anchored at both ends and applied to the trimmed statement, so SET TERM matches only as a
    // statement on its own.
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Closes the text collected so far: blank pieces are dropped, and a SET TERM piece changes the
    // terminator but is not returned.
    auto finish = [&] {
        const QString s = current.trimmed();
        current.clear();
        if (s.isEmpty())
            return;
        const auto m = setTerm.match(s);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            statements.append(s);
    };
    while (i < n) {
        // A result different from i marks a literal or comment beginning at i, so a terminator
        // inside quotes or a comment never ends a statement.
        const qsizetype skipped = fb::SkipLiteralOrComment(script, i);
        if (skipped != i) {
            // Literals stay in the statement; comments are dropped.
            if (script[i] == QLatin1Char('\'') || script[i] == QLatin1Char('"'))
                current += QStringView(script).mid(i, skipped - i);
            else
                current += QLatin1Char(' ');
            i = skipped;
        } else if (QStringView(script).mid(i, terminator.size()) == terminator) {
            finish();
            i += terminator.size();
        } else {
            current += script[i];
            ++i;
        }
    }
    // The last statement needs no terminator; trailing text is kept too.
    finish();
    return statements;
}

int Sql(const QStringList& argsIn, QTextStream& in, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString dialectText = takeOption(args, QStringLiteral("--dialect"));
    QString user = takeOption(args, QStringLiteral("--user"));
    const QString password = takePassword(args);
    // Only dialects 1 and 3 are accepted; with no --dialect, 1 is used.
    const bool dialectKnown = dialectText.isEmpty() || dialectText == QLatin1String("1") || dialectText == QLatin1String("3");
    if (args.size() != 1 || !dialectKnown) {
        err << "usage: pantrix-admin sql [--dialect 1|3] [--user U] [--password P] DBFILE < statements.sql" << Qt::endl;
        return 2;
    }
    const fb::ConnectParams p = storeParams(args[0], user, password, dialectText.isEmpty() ? 1 : dialectText.toInt());

    // All of standard input is read and split before connecting, so a script that never ends
    // blocks before any statement runs.
    const QStringList statements = SplitStatements(in.readAll());
    try {
        fb::Database db;
        db.attach(p);
        fb::Transaction tr(db);
        for (const QString& sql : statements) {
            fb::Statement st(tr);
            st.prepare(sql, false);
            st.execute();
            // Each fetched row is printed as tab-joined cells, one line per row.
            while (st.fetch()) {
                QStringList cells;
                for (int c = 0; c < st.columnCount(); ++c)
                    cells.append(cellText(st.value(c)));
                out << cells.join(QLatin1Char('\t')) << '\n';
            }
            // Each statement is committed, so that tables created by one are usable by the next.
            tr.commit();
        }
        out.flush();
        // A failing statement stops the run. The statements before it were committed one by one
        // and stay in effect.
        db.detach();
    } catch (const fb::Error& e) {
        // Rows already produced are flushed before the error, so on a terminal they appear in
        // order.
        out.flush();
        err << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

int RunScriptFile(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    const QString user = takeOption(args, QStringLiteral("--user"));
    const QString password = takePassword(args);
    if (args.size() != 2) {
        err << "usage: pantrix-admin run-script [--root DIR] [--user U] [--password P] DBFILE SCRIPTFILE" << Qt::endl;
        return 2;
    }
    if (!rootOption.isEmpty())
        SetProgramRoot(QFileInfo(rootOption).absoluteFilePath());

    QString script;
    try {
        // A script file that cannot be read is reported before any connection is made.
        script = ReadScriptFile(args[1], args[1]);
    } catch (const UserError& e) {
        err << e.message() << Qt::endl;
        return 1;
    }

    const fb::ConnectParams p = storeParams(args[0], user, password);
    try {
        fb::Database db;
        db.attach(p);
        // The inner catch handles a script failure so the database is detached before returning;
        // an fb::Error from attaching or from the script goes to the outer catch.
        try {
            RunScript(db, script);
        } catch (const ScriptError& e) {
            err << e.text() << Qt::endl;
            db.detach();
            return 1;
        }
        db.detach();
    } catch (const fb::Error& e) {
        err << e.text() << Qt::endl;
        return 1;
    }
    out.flush();
    return 0;
}

int CreateStoreCommand(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    static const QString usage = QStringLiteral(
        "usage: pantrix-admin create-store --caption TEXT --kind sale|purchase|production [--folder DIR] [--root DIR]");
    QStringList args = argsIn;
    // Checked before takeOption removes the option: a missing caption must give the usage text,
    // while an empty one already makes takeOption throw.
    const bool hasCaption = args.contains(QStringLiteral("--caption"));
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    const QString caption = takeOption(args, QStringLiteral("--caption"));
    const QString kindText = takeOption(args, QStringLiteral("--kind"));
    const QString folder = takeOption(args, QStringLiteral("--folder"));
    // The words accepted for --kind; a missing or other word is not a key, so it gives the usage
    // text.
    static const QHash<QString, StoreKind> kinds = {
        {QStringLiteral("sale"), StoreKind::SalePrices},
        {QStringLiteral("purchase"), StoreKind::PurchasePrices},
        {QStringLiteral("production"), StoreKind::Production},
    };
    if (!args.isEmpty() || !hasCaption || !kinds.contains(kindText)) {
        err << usage << Qt::endl;
        return 2;
    }
    try {
        // The caption is checked before the root is touched, so a bad caption gives status 2
        // without reading any settings.
        CheckStoreCaption(caption);
    } catch (const UserError& e) {
        err << e.message() << Qt::endl;
        return 2;
    }
    if (!rootOption.isEmpty())
        SetProgramRoot(QFileInfo(rootOption).absoluteFilePath());
    // Creation is refused unless install has prepared the root, and the message names the missing
    // file and the command that provides it.
    const QString missing = missingInstallationFile(ProgramRoot());
    if (!missing.isEmpty()) {
        err << QStringLiteral("Программа не установлена в папке %1: нет файла %2. "
                              "Подготовьте папку командой pantrix-admin install --root %1 и повторите.")
                   .arg(QDir::toNativeSeparators(ProgramRoot()), missing)
            << Qt::endl;
        return 1;
    }

    StoreCreationRequest request = StoreCreationRequestFor(ProgramRoot(), caption, kinds.value(kindText));
    if (!folder.isEmpty())
        request.folder = QFileInfo(folder).absoluteFilePath();
    // The backup copies are made as the program makes them after a creation.
    TdtmdlDataStoreProto dm(QDir(ProgramRoot()).filePath(SettingsFileName()));
    // The lambda holds dm by reference; dm is a local of this function and outlives CreateStore.
    request.makeBackupCopies = [&dm](const QString& dbPath) { MakeNewStoreBackupCopies(dm, dbPath); };
    QString path;
    try {
        path = CreateStore(request);
    } catch (const ScriptError& e) {
        err << e.text() << Qt::endl;
        return 1;
    }
    out << path << Qt::endl;
    return 0;
}

int UpgradeStoreCommand(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    static const QString usage
        = QStringLiteral("usage: pantrix-admin upgrade [--root DIR] [--user U] [--password P] [--from VERSION] DBFILE");
    QStringList args = argsIn;
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    const QString user = takeOption(args, QStringLiteral("--user"));
    const QString password = takePassword(args);
    const QString fromText = takeOption(args, QStringLiteral("--from"));
    // A --from value must parse to a non-zero version; an unparsable one gives the usage text.
    if (args.size() != 1 || (!fromText.isEmpty() && VersionNumber(fromText) == 0)) {
        err << usage << Qt::endl;
        return 2;
    }
    if (!rootOption.isEmpty())
        SetProgramRoot(QFileInfo(rootOption).absoluteFilePath());

    const fb::ConnectParams p = storeParams(args[0], user, password);
    fb::Database db;
    // Attaching is not inside the try below, so a failure to connect leaves this function as an
    // exception.
    db.attach(p);
    const QString stored = ReadStoreVersion(db);
    // With no recorded version, the starting point must come from --from; otherwise nothing is
    // changed.
    if (VersionNumber(stored) == 0 && fromText.isEmpty()) {
        err << "The store has no version (DBVersion); give the version it is at with --from VERSION" << Qt::endl;
        db.detach();
        return 1;
    }
    out << "Store version: " << (stored.isEmpty() ? QStringLiteral("none") : stored) << Qt::endl;

    UpgradeChain chain;
    RegisterProgramUpgradeSteps(chain);
    chain.stepDone = [&out](const QString& version) { out << "Update to " << version << Qt::endl; };
    // failed turns false only after both the upgrade and the granting of rights succeed; any of
    // the four exception kinds leaves it true with its text.
    bool failed = true;
    QString failure;
    try {
        UpgradeStore(db, RootPath(QStringLiteral("PrintTemplates")), VersionNumber(fromText), chain);
        // What the upgrade added is the clients' to use too.
        GrantClientRightsOfSettings(db, SettingsFile(QDir(ProgramRoot()).filePath(SettingsFileName())));
        failed = false;
    } catch (const ScriptError& e) {
        failure = e.text();
    } catch (const fb::Error& e) {
        failure = e.text();
    } catch (const UserError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The version is read again whether or not the upgrade failed, so a run that stopped partway
    // shows the version it reached before the error is written.
    out << "Store version: " << ReadStoreVersion(db) << Qt::endl;
    db.detach();
    if (failed) {
        err << failure << Qt::endl;
        return 1;
    }
    return 0;
}

namespace {

// The store data module of the program folder: its settings decide the mode,
// the server and the database login, as in the program.
std::unique_ptr<TdtmdlDataStoreProto> rootModule(const QString& rootOption)
{
    // Must come before the module is built, since the module reads the settings file under
    // ProgramRoot().
    if (!rootOption.isEmpty())
        SetProgramRoot(QFileInfo(rootOption).absoluteFilePath());
    return std::make_unique<TdtmdlDataStoreProto>(QDir(ProgramRoot()).filePath(SettingsFileName()));
}

bool takeFlag(QStringList& args, const QString& name)
{
    // Removes every occurrence and reports whether there was any, so a repeated flag is accepted.
    return args.removeAll(name) > 0;
}

} // namespace

int CheckStoreCommand(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString user = takeOption(args, QStringLiteral("--user"));
    const QString password = takePassword(args);
    // Exactly one database file is required; this command has no --root.
    if (args.size() != 1) {
        err << "usage: pantrix-admin check [--user U] [--password P] DBFILE" << Qt::endl;
        return 2;
    }
    const fb::ConnectParams p = storeParams(args[0], user, password);
    fb::Database db;
    db.attach(p);
    // The differences are written as they are found; receipts not paid yet
    // are no difference: listed apart, after them (at most the list's limit).
    QList<trade::StoreDifference> openReceipts;
    trade::StoreCheckCounts counts;
    {
        fb::TransactionParams params;
        // A read-only snapshot transaction, so the check sees one consistent state of the store
        // and changes nothing; it is rolled back below.
        params.isolation = fb::TransactionParams::Isolation::Concurrency;
        params.readOnly = true;
        fb::Transaction tr(db, params);
        counts = trade::RunStoreCheck(
            tr,
            [&](const trade::StoreDifference& d) {
                // Real differences are printed and flushed as soon as they are found. Open
                // receipts are held back and shown after them, and only the first
                // StoreCheckListLimit of them are kept, while their full number still comes from
                // counts.openReceiptCount.
                if (d.kind != trade::StoreDifference::Kind::OpenReceipt) {
                    out << d.text << '\n';
                    out.flush();
                } else if (openReceipts.size() < trade::StoreCheckListLimit)
                    openReceipts.append(d);
            },
            {}, trade::StoreCheckReading::TwoConnections);
        tr.rollback();
    }
    // The check read the whole store: the engine's figures of its indexes are
    // made anew while it is at hand. A user who may not do it still has the
    // check's result.
    try {
        // A failure here is reported on err but changes neither the printed result nor the status.
        RecomputeIndexStatistics(db);
    } catch (const fb::Error& e) {
        err << QStringLiteral("Статистика индексов не пересчитана: ") << e.userMessage() << Qt::endl;
    }
    db.detach();
    for (const trade::StoreDifference& d : openReceipts)
        out << d.text << '\n';
    out << QStringLiteral("Проверено: товаров %1, документов %2, строк производства %3; расхождений: %4")
               .arg(counts.goods)
               .arg(counts.documents)
               .arg(counts.productionLines)
               .arg(counts.differenceCount);
    if (counts.openReceiptCount > 0)
        out << QStringLiteral("; неоплаченных чеков: %1").arg(counts.openReceiptCount);
    out << Qt::endl;
    // Only real differences give status 1; unpaid receipts are reported but do not count as
    // failures.
    return counts.differenceCount == 0 ? 0 : 1;
}

namespace {

// The database files of the list of stores, where this computer holds them;
// none when the list cannot be read (the files' own headers still tell
// databases).
QStringList registeredStorePaths(const QString& root)
{
    QStringList paths;
    try {
        const SettingsFile settings(QDir(root).filePath(SettingsFileName()));
        const QString master = MasterDatabase::LocalDatabaseName(settings, root);
        // When the master's name maps to itself through fb::DatabaseFilePath and no such file
        // exists, no attach is tried and the list is empty.
        if (fb::DatabaseFilePath(master) == master && !QFileInfo::exists(master))
            return paths;
        fb::Database db;
        MasterDatabase::Attach(db, MasterDatabase::ConnectParamsFor(settings, master));
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT DBPATH FROM DATABASES"), false);
        st.execute();
        while (st.fetch())
            paths.append(st.value(0).toString().trimmed());
        st.closeCursor();
        tr.commit();
        db.detach();
    } catch (const std::exception&) {
        paths.clear();
    }
    return paths;
}

} // namespace

int BackupCommand(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    const QString to = takeOption(args, QStringLiteral("--to"));
    const bool verify = takeFlag(args, QStringLiteral("--verify"));
    const bool replace = takeFlag(args, QStringLiteral("--replace"));
    // --replace makes sense only with an explicit --to target; --verify is accepted either way.
    if (args.size() != 1 || (replace && to.isEmpty())) {
        err << "usage: pantrix-admin backup [--root DIR] DBFILE [--to FILE [--replace]] [--verify]" << Qt::endl;
        return 2;
    }
    // Built before any file checks, because it applies --root and reads that root's settings.
    const auto dm = rootModule(rootOption);
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        err << QStringLiteral("Нет файла базы данных: \"%1\"").arg(path) << Qt::endl;
        return 1;
    }
    const QString target
        = to.isEmpty() ? BackupCopies::CopyPath(path, QStringLiteral("Reserv")) : QFileInfo(to).absoluteFilePath();
    if (!to.isEmpty()) {
        try {
            // Only an explicit target is checked, against the source file and against the stores
            // the master database lists.
            BackupCopies::CheckBackupTarget(target, path, registeredStorePaths(ProgramRoot()), replace);
        } catch (const UserError& e) {
            err << e.message() << Qt::endl;
            // The hint about --replace is added only when the target exists, is not a database
            // file, and --replace was not given.
            if (QFileInfo::exists(target) && !BackupCopies::IsDatabaseFile(target) && !replace)
                err << QStringLiteral("Чтобы заменить его архивом, повторите команду с --replace.") << Qt::endl;
            return 1;
        }
    }
    // Failures are told through the message service, on standard error here.
    const bool made
        = BackupCopies::MakeBackupCopy(*dm, to.isEmpty() ? QStringLiteral("Reserv") : target, BackupCopies::AgeRule::Always,
                                       !to.isEmpty(), false, path, verify ? BackupCopies::Verify::Yes : BackupCopies::Verify::No);
    // MakeBackupCopy reports its own failures, so nothing more is printed here.
    if (!made)
        return 1;
    out << target << Qt::endl;
    return 0;
}

int RestoreCommand(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    const QString rootOption = takeOption(args, QStringLiteral("--root"));
    if (args.size() != 2) {
        err << "usage: pantrix-admin restore [--root DIR] BACKUP DBFILE" << Qt::endl;
        return 2;
    }
    const auto dm = rootModule(rootOption);
    const QString backup = QFileInfo(args[0]).absoluteFilePath();
    const QString path = QFileInfo(args[1]).absoluteFilePath();
    // Only the backup's existence is checked here; the store's path may not exist yet.
    if (!QFileInfo::exists(backup)) {
        err << QStringLiteral("Нет файла архива: \"%1\"").arg(backup) << Qt::endl;
        return 1;
    }
    // Errors from the restore are not caught here and leave this function as exceptions.
    BackupCopies::RestoreOver(BackupCopies::LocalService(*dm), backup, path);
    out << path << Qt::endl;
    return 0;
}

int ServerCommand(const QStringList& argsIn, QTextStream& out, QTextStream& err)
{
    static const QString usage
        = QStringLiteral("usage: pantrix-admin server start --port N --folder DIR [--password P] [--bind ADDRESS]\n"
                         "       pantrix-admin server stop|status --folder DIR");
    // The account the server runs as: run by root, as the distribution's
    // server does, the account "firebird", whose group the master's stores
    // are given to; otherwise the caller's own.
    const auto serverAccount = [](int& uid, int& gid) {
        // -1 for both means the server keeps the caller's own account; when run as root but the
        // account is unknown to getpwnam, they stay -1 too.
        uid = -1;
        gid = -1;
        if (::geteuid() != 0)
            return;
        if (const struct passwd* account = ::getpwnam(DatabaseServerAccount.toLocal8Bit().constData())) {
            uid = int(account->pw_uid);
            gid = int(account->pw_gid);
        }
    };
    // The watch that starts the server again when it stops accepting connections.
    const auto ensureWatch = [&](const PrivateServer& server) {
        // A watch that is already running is left as it is, so repeated starts do not add
        // watchers.
        if (server.runningWatch())
            return;
        QString error;
        if (!server.startWatch(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("server"), QStringLiteral("watch"), QStringLiteral("--folder"), server.folder()},
                               &error))
            err << QStringLiteral("Не удалось запустить наблюдение за сервером: ") << error << Qt::endl;
    };
    QStringList args = argsIn;
    // The action is the first word and is taken before the options, so options may not come before
    // it.
    const QString action = args.isEmpty() ? QString() : args.takeFirst();
    const QString portText = takeOption(args, QStringLiteral("--port"));
    const QString folderText = takeOption(args, QStringLiteral("--folder"));
    const QString password = takeOption(args, QStringLiteral("--password"));
    const QString bind = takeOption(args, QStringLiteral("--bind"));
    bool portOk = false;
    const int port = portText.toInt(&portOk);
    const bool start = action == QLatin1String("start");
    // --folder is always required. start also needs a port from 1 to 65535, and any other action
    // must be stop, status or the internal watch.
    if (!args.isEmpty() || folderText.isEmpty()
        || (start ? (!portOk || port <= 0 || port > 65535)
                  : (action != QLatin1String("stop") && action != QLatin1String("status") && action != QLatin1String("watch")))) {
        err << usage << Qt::endl;
        return 2;
    }
    PrivateServer server(folderText);
    // Runs in this process until the server is stopped; each reported line gets a timestamp.
    if (action == QLatin1String("watch")) {
        // Started by "server start"; ends when the server is stopped.
        int uid = -1;
        int gid = -1;
        serverAccount(uid, gid);
        server.watch(uid, gid, [&out](const QString& line) {
            out << QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")) << line << Qt::endl;
        });
        return 0;
    }
    if (action == QLatin1String("status")) {
        // A pid of 0 means no running server: status 3. Running but deaf gives 4, and running and
        // reachable gives 0.
        const qint64 pid = server.runningPid();
        if (pid == 0) {
            out << "The server of " << server.folder() << " is not running" << Qt::endl;
            return 3;
        }
        if (!server.acceptsConnections()) {
            out << QStringLiteral("Сервер папки %1 запущен (процесс %2), но не принимает подключений на порту %3: "
                                  "рабочие места к нему не подключатся. Перезапустите его: "
                                  "pantrix-admin server start --port %3 --folder %1")
                       .arg(server.folder())
                       .arg(pid)
                       .arg(server.configuredPort())
                << Qt::endl;
            return 4;
        }
        out << "The server of " << server.folder() << " runs (process " << pid << ", port " << server.configuredPort() << ")"
            << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("stop")) {
        if (!server.stop()) {
            err << "The server of " << server.folder() << " did not end" << Qt::endl;
            return 1;
        }
        out << "The server of " << server.folder() << " is stopped" << Qt::endl;
        return 0;
    }

    // Only start needs the server programs; stop, status and watch do not check for them.
    if (!PrivateServer::Installed()) {
        err << QStringLiteral("Не установлен сервер Firebird 3: установите пакеты firebird3.0-server и firebird3.0-utils.")
            << Qt::endl;
        return 1;
    }
    if (const qint64 pid = server.runningPid()) {
        // A running server is never moved to another port silently; it must be stopped first.
        if (server.configuredPort() != port) {
            err << "The server of " << server.folder() << " runs on port " << server.configuredPort()
                << "; stop it first to move it to port " << port << Qt::endl;
            return 1;
        }
        // Already reachable: nothing is restarted, and only the watch is ensured.
        if (server.acceptsConnections()) {
            ensureWatch(server);
            out << "The server of " << server.folder() << " runs already (process " << pid << ", port " << port << ")"
                << Qt::endl;
            return 0;
        }
        // Running, but deaf to the workstations: started again as it was.
        out << QStringLiteral("Сервер (процесс %1) не принимает подключений: перезапуск.").arg(pid) << Qt::endl;
        int uid = -1;
        int gid = -1;
        serverAccount(uid, gid);
        // The restart uses the same account rule as a fresh start, and a pid of 0 from
        // startDetached means failure, with the reason in error.
        server.stop();
        QString error;
        const qint64 restarted = server.startDetached(uid, gid, &error);
        if (restarted == 0) {
            err << error << Qt::endl;
            return 1;
        }
        ensureWatch(server);
        out << "The Firebird server of " << server.folder() << " runs (process " << restarted << ", port " << port << ")"
            << Qt::endl;
        return 0;
    }
    QString error;
    // The folder is created before prepare writes the port and bind address into it.
    QDir().mkpath(server.folder());
    if (!server.prepare(port, bind, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    // The security database and its password exist only after the first start; a later --password
    // does not change them and is reported as ignored.
    if (!server.hasSecurityDatabase()) {
        // Without --password, a generated password is used and stored in the password file.
        const QString adminPassword = password.isEmpty() ? NewClientPassword() : password;
        if (!server.createSecurityDatabase(adminPassword, &error) || !server.writePasswordFile(adminPassword)) {
            err << (error.isEmpty() ? QStringLiteral("cannot write ") + server.passwordFile() : error) << Qt::endl;
            return 1;
        }
        out << "The administrator's (SYSDBA) password is set; it is kept in " << server.passwordFile() << Qt::endl;
    } else if (!password.isEmpty()) {
        err << "The administrator's password was set at the first start and stays (" << server.passwordFile() << ")" << Qt::endl;
    }
    int uid = -1;
    int gid = -1;
    serverAccount(uid, gid);
    // Nobody but the server's account reads its folder (the security database, the password).
    QFile::setPermissions(server.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // uid is non-negative only when run as root and the server's account exists; only then is the
    // folder given to it and its way into the folder checked.
    if (uid >= 0) {
        server.giveTo(uid, gid);
        // Names a parent folder the server's account cannot enter. The chmod hint uses the class
        // letter from AccountClassAt, or 'o' when it returns zero.
        const QString blocked = AccountBlockedAt(server.folder(), DatabaseServerAccount, true);
        if (!blocked.isEmpty()) {
            err << QStringLiteral("Сервер (пользователь %1) не может войти в папку %2, а в ней папка сервера. "
                                  "Выберите папку, открытую ему (например /srv/pantrix-server), или разрешите "
                                  "вход: chmod %3+x %2")
                       .arg(DatabaseServerAccount, blocked,
                            QChar::fromLatin1(AccountClassAt(blocked, DatabaseServerAccount)
                                                  ? AccountClassAt(blocked, DatabaseServerAccount)
                                                  : 'o'))
                << Qt::endl;
            return 1;
        }
    }
    // A pid of 0 means the server did not start; the reason is in error.
    const qint64 pid = server.startDetached(uid, gid, &error);
    if (pid == 0) {
        err << error << Qt::endl;
        return 1;
    }
    ensureWatch(server);
    out << "The Firebird server of " << server.folder() << " runs (process " << pid << ", port " << port << ")" << Qt::endl;
    return 0;
}

} // namespace admin
