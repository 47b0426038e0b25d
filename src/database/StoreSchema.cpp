/*
 * Checks whether an open Firebird database can serve as a store of this program. The wanted
 * objects are parsed from the creation script resource, less those that upgrade scripts still due
 * for the store's version and revision would create. The present objects are read from the system
 * tables in one transaction. StoreProblems compares the two and adds checks for inactive indexes,
 * the options row and the version stamp. RequireProgramStore turns any findings into a UserError.
 */
#include "database/StoreSchema.h"

#include "core/UserError.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/Upgrade.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace StoreSchema {

namespace {

// At most this many names of one kind go into a finding.
constexpr int NamesShown = 8;

// Sorts so findings read the same on every run. Only the first NamesShown are joined, and the
// count of the rest is appended: 11 names give 8 names plus a note of 3 more. The list is taken by
// value, so the caller's order is untouched.
QString namesText(QStringList names)
{
    std::sort(names.begin(), names.end());
    QString text = names.mid(0, NamesShown).join(QStringLiteral(", "));
    if (names.size() > NamesShown)
        text += QStringLiteral(" и еще %1").arg(names.size() - NamesShown);
    return text;
}

QStringList missing(const QSet<QString>& wanted, const QSet<QString>& present)
{
    QStringList names;
    for (const QString& name : wanted) {
        if (!present.contains(name))
            names.append(name);
    }
    return names;
}

// Upper-cases and trims the first column so system-table names compare equal to the upper-cased
// names parsed from scripts; duplicates collapse.
QSet<QString> names(fb::Transaction& tr, const QString& sql)
{
    QSet<QString> result;
    fb::Statement st(tr);
    st.prepare(sql, false);
    st.execute();
    while (st.fetch())
        result.insert(st.value(0).toString().trimmed().toUpper());
    st.closeCursor();
    return result;
}

// Parsed once on first use; initialization of a function-local static is thread-safe.
const Objects& creationScriptObjects()
{
    static const Objects objects = ObjectsCreatedBy(ScriptResource(QStringLiteral("SQL_NEWDB")));
    return objects;
}

} // namespace

// Scans raw text, ignoring comments and quoting, which is why names inside EXECUTE STATEMENT
// strings count. For example, 'recreate table "goods" (' yields table GOODS.
Objects ObjectsCreatedBy(const QString& script)
{
    static const QRegularExpression create(
        QStringLiteral("\\b(?:RE)?CREATE\\s+(?:OR\\s+ALTER\\s+)?(TABLE|TRIGGER|PROCEDURE)\\s+\"?([A-Z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    Objects objects;
    for (auto it = create.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1).toUpper();
        const QString name = m.captured(2).toUpper();
        if (kind == QLatin1String("TABLE"))
            objects.tables.insert(name);
        else if (kind == QLatin1String("TRIGGER"))
            objects.triggers.insert(name);
        else
            objects.procedures.insert(name);
    }
    return objects;
}

Objects ObjectsOfVersion(qint64 number, int revision)
{
    // An object that a due upgrade script creates or re-creates is removed, because a store that
    // has not run that step need not hold it. For number 0, every script is due.
    Objects objects = creationScriptObjects();
    for (const QString& script : ProgramUpgradeScriptsToRun(number, revision)) {
        const Objects later = ObjectsCreatedBy(ScriptResource(script));
        objects.tables.subtract(later.tables);
        objects.triggers.subtract(later.triggers);
        objects.procedures.subtract(later.procedures);
    }
    return objects;
}

QStringList StoreProblems(fb::Database& db)
{
    QStringList problems;
    Objects present;
    QStringList inactive;
    bool optionsRow = false;
    {
        fb::Transaction tr(db);
        present.tables = names(tr,
                               QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
        present.triggers = names(tr,
                                 QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS "
                                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        present.procedures = names(tr,
                                   QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        inactive = names(tr, QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1")).values();
        // PARTS is queried only when it exists, since selecting from a missing table fails.
        if (present.tables.contains(QStringLiteral("PARTS"))) {
            fb::Statement st(tr);
            st.prepare(QStringLiteral("SELECT COUNT(*) FROM PARTS WHERE PRKEY = 0"), false);
            st.execute();
            optionsRow = st.fetch() && st.value(0).toInt() > 0;
            st.closeCursor();
        }
        // The commit comes before the stamp reads below, which open transactions of their own.
        tr.commit();
    }
    if (!inactive.isEmpty())
        problems.append(QStringLiteral("не действуют индексы: ") + namesText(inactive));
    qint64 number = 0;
    int revision = 0;
    // Without the options row, the number stays 0, so only the creation-script objects that no
    // upgrade script makes are required.
    if (!optionsRow) {
        problems.append(QStringLiteral("нет строки настроек склада"));
    } else {
        const QString version = ReadStoreVersion(db);
        number = VersionNumber(version);
        revision = ReadStoreRevision(db);
        // A blank stamp is a store too old to carry one and is checked as 0. A non-blank stamp
        // that parses to 0 is unreadable. A newer store is still checked, and no script is due for
        // it.
        if (!version.trimmed().isEmpty() && number == 0)
            problems.append(QStringLiteral("неверная версия базы данных: \"%1\"").arg(version));
        else if (number > VersionNumber(DatabaseVersion))
            problems.append(QStringLiteral("версия базы данных %1 старше данной программы").arg(version.trimmed()));
    }
    // Example: a store at 44000 with revision 0 is not required to hold what UPDATE_TO_445
    // creates.
    const Objects wanted = ObjectsOfVersion(number, revision);
    if (const QStringList names = missing(wanted.tables, present.tables); !names.isEmpty())
        problems.append(QStringLiteral("нет таблиц: ") + namesText(names));
    if (const QStringList names = missing(wanted.triggers, present.triggers); !names.isEmpty())
        problems.append(QStringLiteral("нет триггеров: ") + namesText(names));
    if (const QStringList names = missing(wanted.procedures, present.procedures); !names.isEmpty())
        problems.append(QStringLiteral("нет процедур: ") + namesText(names));
    return problems;
}

void RequireProgramStore(fb::Database& db, const QString& backupFile)
{
    const QStringList problems = StoreProblems(db);
    if (problems.isEmpty())
        return;
    throw UserError(QStringLiteral("Из архива \"%1\" не получилась база данных склада этой программы:\r").arg(backupFile)
                    + problems.join(QStringLiteral(";\r")) + QLatin1Char('.'));
}

} // namespace StoreSchema
