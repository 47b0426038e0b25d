/*
 * Handles the login that clients use on a master server. It reads and writes the login in the "DB"
 * section of the settings, checks it, and creates or changes the matching server user. It also
 * grants or checks that user's rights on the store's own objects. All SQL here is built as text,
 * so every name is first checked against the plain identifier pattern or quoted by objectName. The
 * password goes in as a literal with its quotes doubled.
 */
#include "db/ClientLogin.h"

#include "core/UserError.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/SettingsFile.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString DbSection = QStringLiteral("DB");

bool isPlainIdentifier(const QString& name)
{
    // The pattern is an upper-case letter followed by up to 62 letters, digits, '_' or '$', at
    // most 63 characters in all. Lower-case names do not match and are quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

// An object name as a statement names it: plain names as they are; others
// quoted where the dialect has quoted names (dialect 1 takes "..." for text,
// so its objects must have plain names).
QString objectName(const fb::Database& db, const QString& name)
{
    if (isPlainIdentifier(name))
        return name;
    if (db.dialect() == 1)
        throw UserError(QStringLiteral("Объект базы данных \"%1\" назван не по правилам диалекта 1: права на него "
                                       "не выдаются.")
                            .arg(name));
    // Embedded quotes are doubled: the name a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList namesOf(fb::Transaction& tr, const QString& sql)
{
    QStringList names;
    fb::Statement st(tr);
    st.prepare(sql, false);
    st.execute();
    while (st.fetch())
        names.append(st.value(0).toString().trimmed());
    st.closeCursor();
    return names;
}

} // namespace

ClientLogin ReadClientLogin(const SettingsFile& settings)
{
    // The login counts only on a networked master: bStandalone must be 0 (default 1) and bIsMaster
    // must be 1 (default 0). Every other installation gets an empty login.
    const bool master = settings.readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 0
        && settings.readInteger(QStringLiteral("Status"), QStringLiteral("bIsMaster"), 0) == 1;
    if (!master)
        return {};
    return {settings.readString(DbSection, QStringLiteral("ClientUser")).toUpper(),
            settings.readString(DbSection, QStringLiteral("ClientPassword"))};
}

void WriteClientLogin(SettingsFile& settings, const ClientLogin& login)
{
    settings.writeString(DbSection, QStringLiteral("ClientUser"), login.user);
    settings.writeString(DbSection, QStringLiteral("ClientPassword"), login.password);
}

bool IsServerAdministrator(const QString& user)
{
    return user.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

QString NewClientPassword()
{
    // The alphabet leaves out I, O, l, 0 and 1, which leaves 57 symbols.
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    // Draws 20 symbols from the system's secure random source.
    for (int i = 0; i < 20; ++i)
        password += letters.at(QRandomGenerator::system()->bounded(int(letters.size())));
    return password;
}

void CheckClientLogin(const ClientLogin& login)
{
    // The name is upper-cased before the pattern check, so lower-case input passes. '$' is refused
    // even though the pattern allows it, and the length is capped at 31.
    if (!isPlainIdentifier(login.user.toUpper()) || login.user.size() > 31 || login.user.contains(QLatin1Char('$')))
        throw UserError(QStringLiteral("Имя пользователя сервера для клиентов \"%1\" не годится: нужны латинские "
                                       "буквы, цифры и \"_\", не больше 31 знака, первой буква.")
                            .arg(login.user));
    if (IsServerAdministrator(login.user))
        throw UserError(QStringLiteral("Клиенты не получают логин администратора сервера SYSDBA: укажите для них "
                                       "другое имя (например %1).")
                            .arg(DefaultClientUser));
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    // Control characters are the codes 0x00 to 0x1F and 0x7F.
    if (login.password.isEmpty() || login.password.contains(control))
        throw UserError(QStringLiteral("Пароль для клиентов не может быть пустым или содержать управляющие знаки."));
}

void SetServerUser(fb::Database& adminDb, const ClientLogin& login)
{
    // Validation comes first because the name is put into the statement text unquoted.
    CheckClientLogin(login);
    fb::Transaction tr(adminDb);
    fb::Statement st(tr);
    // The user management statement takes no parameters: the password goes
    // in as a literal, its quotes doubled; the name was checked above.
    st.prepare(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'")
                   .arg(login.user.toUpper(), QString(login.password).replace(QLatin1Char('\''), QStringLiteral("''"))),
               false);
    // CREATE OR ALTER makes the user when missing and otherwise only sets the new password, so the
    // call can be repeated.
    st.execute();
    tr.commit();
}

void GrantClientRights(fb::Database& db, const QString& user, ClientRights rights)
{
    // A dummy password stands in so that only the user name is checked.
    CheckClientLogin({user, QStringLiteral("-")});
    const QString to = QStringLiteral(" TO USER ") + user.toUpper();
    fb::Transaction tr(db);
    const QString own = QStringLiteral(" WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    QStringList grants;
    QStringList revokes;
    for (const QString& name : namesOf(tr, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS") + own)) {
        // The program's users: read through USERS_LIST (no password hashes),
        // which is only read, and changed through the user procedures alone.
        if (rights == ClientRights::Store && name == ProtectedUsersTable) {
            revokes.append(QStringLiteral("REVOKE ALL ON ") + objectName(db, name) + QStringLiteral(" FROM USER ")
                           + user.toUpper());
            continue;
        }
        // The users list view is always read-only; with ReadOnly rights every table and view is
        // read-only.
        const bool readOnly = rights == ClientRights::ReadOnly || name == UsersListView;
        grants.append((readOnly ? QStringLiteral("GRANT SELECT ON ") : QStringLiteral("GRANT ALL ON ")) + objectName(db, name)
                      + to);
    }
    if (rights == ClientRights::Store) {
        // Routines inside a package are left out; the package as a whole gets EXECUTE below.
        const QString noPackage = own + QStringLiteral(" AND RDB$PACKAGE_NAME IS NULL");
        for (const QString& name : namesOf(tr, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES") + noPackage))
            grants.append(QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + objectName(db, name) + to);
        for (const QString& name : namesOf(tr, QStringLiteral("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS") + noPackage))
            grants.append(QStringLiteral("GRANT EXECUTE ON FUNCTION ") + objectName(db, name) + to);
        for (const QString& name : namesOf(tr, QStringLiteral("SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES") + own))
            grants.append(QStringLiteral("GRANT EXECUTE ON PACKAGE ") + objectName(db, name) + to);
        for (const QString& name : namesOf(tr, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS") + own))
            grants.append(QStringLiteral("GRANT USAGE ON GENERATOR ") + objectName(db, name) + to);
        for (const QString& name : namesOf(tr, QStringLiteral("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS") + own))
            grants.append(QStringLiteral("GRANT USAGE ON EXCEPTION ") + objectName(db, name) + to);
    }
    // All grants run in one transaction, so a failing grant throws before the commit and none of
    // them is committed.
    for (const QString& sql : grants) {
        fb::Statement st(tr);
        st.prepare(sql, false);
        st.execute();
    }
    tr.commit();
    // A right it never had is no error to take away; each apart, so that one
    // refusal leaves the others done.
    for (const QString& sql : revokes) {
        try {
            fb::Transaction revoke(db);
            fb::Statement st(revoke);
            st.prepare(sql, false);
            st.execute();
            revoke.commit();
        } catch (const fb::Error&) {
            // Nothing was granted on it.
        }
    }
}

void GrantClientRightsOfSettings(fb::Database& db, const SettingsFile& settings)
{
    const ClientLogin login = ReadClientLogin(settings);
    if (!login.user.isEmpty())
        GrantClientRights(db, login.user);
}

// Counts the user tables, apart from USERS, on which the user has no SELECT grant of user type 8.
// The result is true only when that count is 0, which includes a store with no such tables.
bool HasClientRights(fb::Database& db, const QString& user)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                              "AND R.RDB$RELATION_NAME <> 'USERS' AND NOT EXISTS ("
                              "SELECT 1 FROM RDB$USER_PRIVILEGES P WHERE P.RDB$USER = :USERNAME AND P.RDB$USER_TYPE = 8 "
                              "AND P.RDB$RELATION_NAME = R.RDB$RELATION_NAME AND P.RDB$PRIVILEGE = 'S')"));
    st.setParam(QStringLiteral("USERNAME"), user.toUpper());
    st.execute();
    const bool all = st.fetch() && st.value(0).toLongLong() == 0;
    st.closeCursor();
    tr.commit();
    return all;
}
