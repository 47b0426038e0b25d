/*
 * Interprets line-oriented scripts against a Firebird database. Each non-blank line goes through a
 * TCommandList to a registered command, and block commands take the lines that follow, up to a "^"
 * line. The work runs in one transaction held by Impl. It is committed at the end of run or by the
 * commands that commit and restart it. Any error rolls it back and comes out as a ScriptError
 * carrying the line reached and, for included files, a trail of locations. Commands share 100 key
 * slots filled from generators, up to 255 named variables, and a working folder used by
 * IncludeFile and the .gen files.
 */
#include "database/ScriptRunner.h"

#include "core/Cp1251.h"
#include "core/UserError.h"
#include "core/CommandList.h"
#include "core/DelimitedString.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <array>
#include <utility>

// ---------------------------------------------------------------- ScriptError

namespace {

QString errorText(int line, const QString& cause, const QStringList& trail)
{
    QStringList parts;
    parts << cause << trail << QStringLiteral("Exception at line %1").arg(line);
    return parts.join(QLatin1Char('\n'));
}

} // namespace

// what() carries the full joined text, while message() gives only the line part and text()
// rebuilds the whole.
ScriptError::ScriptError(int line, const QString& cause, const QStringList& includeTrail)
    : std::runtime_error(errorText(line, cause, includeTrail).toStdString()), m_line(line), m_cause(cause),
      m_includeTrail(includeTrail)
{
}

QString ScriptError::message() const
{
    return QStringLiteral("Exception at line %1").arg(m_line);
}

QString ScriptError::text() const
{
    return errorText(m_line, m_cause, m_includeTrail);
}

// ---------------------------------------------------------------- runner

namespace {

// Slots are numbered 0 to 99, both for "$N" in substitution and for SaveTableGenIdCode.
constexpr int kSlotCount = 100;
constexpr int kMaxVariables = 255;
// Bounds IncludeFile nesting, so a file that includes itself fails with an error instead of
// recursing without end.
constexpr int kMaxIncludeDepth = 16;
// The menu code a script sees through SetVar(name,MENUCODE): the runner is not
// started from a menu of its own.
constexpr int kMenuCode = 0;
// Each line of a SetBlobFieldValue block is stored followed by this.
const QString kBlobLineBreak = QStringLiteral("\r\n");

// An error inside an included file, on its way out to the line that included it.
struct IncludedError {
    // The text of the first failure, taken in the innermost file.
    QString cause;
    // One location line per include level, appended as the error passes outward, so the innermost
    // file comes first.
    QStringList trail;
};

QString causeOf(const std::exception& e)
{
    // An engine error gives its own text and a UserError its message. Any other exception gives
    // what(), read as UTF-8.
    if (const auto* fe = dynamic_cast<const fb::Error*>(&e))
        return fe->text();
    if (const auto* ue = dynamic_cast<const UserError*>(&e))
        return ue->message();
    return QString::fromUtf8(e.what());
}

// Whether the existing path lies in the folder or below it (links resolved).
bool isBelow(const QString& canonicalPath, const QString& folder)
{
    // canonicalFilePath is empty for a missing path, so a missing folder or path is never "below".
    // The "/" is added so that "/opt/app2" does not count as lying below "/opt/app".
    const QString base = QFileInfo(folder).canonicalFilePath();
    return !base.isEmpty() && !canonicalPath.isEmpty()
        && (canonicalPath == base || canonicalPath.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')));
}

qint64 toKey(const QString& text, bool* ok)
{
    // Spaces around the number are allowed. Empty or non-numeric text sets ok to false.
    return text.trimmed().toLongLong(ok);
}

} // namespace

// Holds all runner state. tr is bound to the database here but is started only by run
// (startIfNeeded), and it stays the one transaction every command uses.
struct ScriptRunner::Impl {
    explicit Impl(fb::Database& database) : db(database), tr(database) { }

    fb::Database& db;
    fb::Transaction tr;
    TCommandList commands;
    QString folder = ProgramRoot();
    // Zero-initialised, so "$N" of a slot never filled gives 0.
    std::array<qint64, kSlotCount> keySlots{};
    // Searched linearly and case-insensitively. Order of insertion is kept, and a name keeps the
    // spelling it was first set with.
    QList<std::pair<QString, QString>> variables;

    // The lines being run and the index reached in them (the innermost file).
    const QStringList* lines = nullptr;
    // Both fields are rebound by runLines, which is why includeFile saves and restores them around
    // the nested run.
    int index = 0;
    // The current IncludeFile nesting, checked against kMaxIncludeDepth and reset to 0 by run on
    // failure.
    int depth = 0;

    void registerCommands();
    void runLines(const QStringList& script, const std::function<void(int, int)>* progress);

    QStringList readBlock();
    void execute(const QString& sql, bool parseParams, const TDelimitedString* values = nullptr);
    QString substitute(const QString& text) const;
    int variableIndex(const QString& name) const;
    void setVariable(const QString& name, const QString& value);
    QString identifier(const QString& arguments, int n) const;
    void commitAndRestart();

    void setBlobFieldValue(const QString& arguments);
    void includeFile(const QString& arguments);
    void saveTableGenIdCode(const QString& arguments);
    bool exists(const QString& sql, const QString& name);
    void requireGenerator(const QString& table);
    void setDirectory(const QString& arguments);
    void setTriggersInactive(const QString& arguments, bool inactive);
    void getGenerator(const QString& arguments);
    void setGenerator(const QString& arguments);
};

void ScriptRunner::Impl::registerCommands()
{
    // Comment consumes its block without running anything. The commands whose names end in "$"
    // substitute keys and variables first: ExecSql$ in each line of its block, SetBlobFieldValue$
    // only in its arguments, not in the block lines.
    commands.add(QStringLiteral("Comment"), [this](const QString&) { readBlock(); });
    commands.add(QStringLiteral("ExecSql"), [this](const QString&) { execute(readBlock().join(QLatin1Char('\n')), false); });
    commands.add(QStringLiteral("ExecSql$"), [this](const QString&) {
        QStringList block = readBlock();
        for (QString& line : block)
            line = substitute(line);
        execute(block.join(QLatin1Char('\n')), false);
    });
    commands.add(QStringLiteral("ExecSqlParams"), [this](const QString& arguments) {
        // The command's own arguments supply values for the block's parameters, and this is the
        // only variant prepared with parameter parsing on.
        const TDelimitedString values(arguments);
        execute(readBlock().join(QLatin1Char('\n')), true, &values);
    });
    commands.add(QStringLiteral("SetBlobFieldValue"), [this](const QString& arguments) { setBlobFieldValue(arguments); });
    commands.add(QStringLiteral("SetBlobFieldValue$"),
                 [this](const QString& arguments) { setBlobFieldValue(substitute(arguments)); });
    commands.add(QStringLiteral("TransactionCommit"), [this](const QString&) { commitAndRestart(); });
    commands.add(QStringLiteral("IncludeFile"), [this](const QString& arguments) { includeFile(arguments); });
    commands.add(QStringLiteral("SaveTableGenIdCode"), [this](const QString& arguments) { saveTableGenIdCode(arguments); });
    commands.add(QStringLiteral("SetDirectory"), [this](const QString& arguments) { setDirectory(arguments); });
    // Dir is a second name for SetDirectory.
    commands.add(QStringLiteral("Dir"), [this](const QString& arguments) { setDirectory(arguments); });
    commands.add(QStringLiteral("SetInactiveTriggers"),
                 [this](const QString& arguments) { setTriggersInactive(arguments, true); });
    commands.add(QStringLiteral("SetActiveTriggers"),
                 [this](const QString& arguments) { setTriggersInactive(arguments, false); });
    commands.add(QStringLiteral("GetGenerator"), [this](const QString& arguments) { getGenerator(arguments); });
    commands.add(QStringLiteral("SetGenerator"), [this](const QString& arguments) { setGenerator(arguments); });
    commands.add(QStringLiteral("SetVar"), [this](const QString& arguments) {
        const QString name = TCommandList::argument(arguments, 1);
        const QString value = TCommandList::argument(arguments, 2);
        // The word MENUCODE, in any case, is stored as the number kMenuCode ("0") instead of as
        // text.
        setVariable(name,
                    value.compare(QLatin1String("MENUCODE"), Qt::CaseInsensitive) == 0 ? QString::number(kMenuCode) : value);
    });
}

// Runs the lines as command lines. An error leaves index on the line reached.
void ScriptRunner::Impl::runLines(const QStringList& script, const std::function<void(int, int)>* progress)
{
    // Starting at 0 here means a nested call loses the outer position unless the caller restores
    // it.
    lines = &script;
    index = 0;
    const int count = int(script.size());
    while (index < count) {
        const QString& line = script[index];
        if (!line.trimmed().isEmpty())
            commands.runLine(line);
        // Called after each line with the index reached and the line count. Blank lines are
        // counted too, and a block moves the index past its lines. Only run passes a callback;
        // includes pass null.
        if (progress && *progress)
            (*progress)(index, count);
        ++index;
    }
}

// The lines after the current one up to the "^" line, which is consumed with
// them: index is left on it (on the last line when the script ends first).
QStringList ScriptRunner::Impl::readBlock()
{
    QStringList block;
    const int count = int(lines->size());
    int i = index + 1;
    while (i < count && (*lines)[i].trimmed() != QLatin1String("^")) {
        block.append((*lines)[i]);
        ++i;
    }
    index = qMin(i, count - 1);
    return block;
}

void ScriptRunner::Impl::execute(const QString& sql, bool parseParams, const TDelimitedString* values)
{
    // A blank block prepares no statement at all.
    if (sql.trimmed().isEmpty())
        return;
    fb::Statement st(tr);
    st.prepare(sql, parseParams);
    if (values) {
        // Values go to the parameters in the order in which they occur.
        const QStringList names = st.paramNames();
        // With named parameters their names give the order. Otherwise the statement's positional
        // count does.
        const int slotsInStatement = names.isEmpty() ? st.paramCount() : int(names.size());
        // Values are numbered from 1 and slots from 0. A value beyond the statement's parameters
        // is an error, not ignored.
        for (int i = 1; i <= values->count(); ++i) {
            if (i > slotsInStatement)
                throw fb::Error(QStringLiteral("Параметр %1 не найден в запросе.").arg(i));
            if (names.isEmpty())
                st.setParam(i - 1, values->item(i));
            else
                st.setParam(names[i - 1], values->item(i));
        }
    }
    st.execute();
    // The cursor is closed straight after execution so that no open cursor is left on the shared
    // transaction.
    st.closeCursor();
}

int ScriptRunner::Impl::variableIndex(const QString& name) const
{
    for (int i = 0; i < int(variables.size()); ++i) {
        if (variables[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ScriptRunner::Impl::setVariable(const QString& name, const QString& value)
{
    const int i = variableIndex(name);
    // An existing name, in any case, is overwritten in place, so the limit counts distinct names
    // only.
    if (i >= 0) {
        variables[i].second = value;
        return;
    }
    // Checked only when adding a name: the 256th distinct name throws.
    if (variables.size() >= kMaxVariables)
        throw ECommandError(QStringLiteral("Кол-во переменных превысило 255 !!!"));
    variables.append({name, value});
}

// "$N" becomes the key kept in slot N, then "&NAME&" the value of variable NAME.
QString ScriptRunner::Impl::substitute(const QString& text) const
{
    // The first pass replaces keys, the second variables, so a "$3" inside a variable's value is
    // left as written. Example: slot 3 holds 42 and X is "ab": "$3-&X&" becomes "42-&X&", then
    // "42-ab".
    QString withKeys;
    withKeys.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i + 1;
        if (text[i] == QLatin1Char('$')) {
            // Only ASCII digits count. isDigit also accepts digits of other scripts, so without
            // the check they would be taken as a slot number.
            while (j < n && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
        }
        if (j == i + 1) {
            withKeys += text[i];
            ++i;
            continue;
        }
        const QString digits = text.mid(i + 1, j - i - 1);
        bool ok = false;
        const int number = digits.toInt(&ok);
        // "$100" or a digit run too long for int is refused rather than wrapped.
        if (!ok || number >= kSlotCount)
            throw ECommandError(QStringLiteral("Неправильный номер ячейки $%1").arg(digits));
        withKeys += QString::number(keySlots[size_t(number)]);
        i = j;
    }

    QString result;
    result.reserve(withKeys.size());
    for (qsizetype i = 0; i < withKeys.size();) {
        if (withKeys[i] != QLatin1Char('&')) {
            result += withKeys[i];
            ++i;
            continue;
        }
        // Each "&" opening a name needs a closing one. A lone "&" anywhere throws, so a literal
        // ampersand cannot pass this command.
        const qsizetype right = withKeys.indexOf(QLatin1Char('&'), i + 1);
        if (right < 0)
            throw ECommandError(QStringLiteral("Неправильное использование символа '&'"));
        const QString name = withKeys.mid(i + 1, right - i - 1);
        const int v = variableIndex(name);
        if (v < 0)
            throw ECommandError(QStringLiteral("Переменная %1 не найдена !!!").arg(name));
        result += variables[v].second;
        i = right + 1;
    }
    return result;
}

// Table and field names go into statement texts: only plain identifiers pass.
QString ScriptRunner::Impl::identifier(const QString& arguments, int n) const
{
    const QString name = TCommandList::argument(arguments, n).trimmed();
    RequireIdentifier(name);
    return name;
}

void ScriptRunner::Impl::commitAndRestart()
{
    // The script keeps one transaction open. It is started again at once so that later commands
    // still have one.
    tr.commit();
    tr.start();
}

void ScriptRunner::Impl::setBlobFieldValue(const QString& arguments)
{
    const QString table = identifier(arguments, 1);
    const QString field = identifier(arguments, 2);
    const QString keyText = TCommandList::argument(arguments, 3);
    bool ok = false;
    const qint64 key = toKey(keyText, &ok);
    if (!ok)
        throw ECommandError(QStringLiteral("Неправильный ключ записи: %1").arg(keyText));
    QString value;
    // Every line, the last included, is followed by CRLF: lines "a" and "b" store "a\r\nb\r\n",
    // and an empty block stores an empty string.
    for (const QString& line : readBlock())
        value += line + kBlobLineBreak;

    fb::Statement st(tr);
    // Table and field go into the text and so passed identifier(). The value and the key are bound
    // as parameters. Rows are matched by the PRKEY column.
    st.prepare(QStringLiteral("UPDATE %1\nSET %2=:VALUE\nWHERE PRKEY=:PRKEY").arg(table, field));
    st.setParam(QStringLiteral("VALUE"), value);
    st.setParam(QStringLiteral("PRKEY"), key);
    st.execute();
}

void ScriptRunner::Impl::includeFile(const QString& arguments)
{
    const QString name = TCommandList::argument(arguments, 1);
    // The depth is checked before the file is read, so the refused level reads nothing.
    if (depth >= kMaxIncludeDepth)
        throw ECommandError(QStringLiteral("Слишком глубокая вложенность файлов: \"%1\"").arg(name));
    // Only files of the program's folders are included, so that a script cannot
    // read other files of the system into its error messages.
    const QFileInfo info(QDir(folder).filePath(name));
    // The location rule is applied only to a file that exists. A missing one fails later, in
    // ReadScriptFile, with a "cannot open" message.
    if (info.exists() && !isBelow(info.canonicalFilePath(), ProgramRoot()) && !isBelow(info.canonicalFilePath(), folder))
        throw ECommandError(
            QStringLiteral("Файл \"%1\" лежит вне папки программы: подключать можно только файлы из неё.").arg(name));
    const QStringList included = ScriptRunner::splitLines(ReadScriptFile(info.filePath(), name));

    // The included lines run in this runner; then it goes on after the IncludeFile line.
    const QStringList* outerLines = lines;
    const int outerIndex = index;
    // Run on every way out. The location uses the index the included lines had reached before the
    // outer position is put back.
    auto leave = [&] {
        const QString where = QStringLiteral("Exception in file \"%1\" at line %2").arg(name, QString::number(index));
        lines = outerLines;
        index = outerIndex;
        --depth;
        return where;
    };
    ++depth;
    // The first failure in the innermost file becomes an IncludedError with one location. Each
    // outer level appends its own location and rethrows, so run gets the whole trail.
    try {
        runLines(included, nullptr);
    } catch (IncludedError& e) {
        e.trail.append(leave());
        throw;
    } catch (const std::exception& e) {
        const QString cause = causeOf(e);
        throw IncludedError{cause, {leave()}};
    }
    // On success the outer lines and index come back on the IncludeFile line, and runLines then
    // steps past it.
    leave();
}

void ScriptRunner::Impl::saveTableGenIdCode(const QString& arguments)
{
    const QString slotText = TCommandList::argument(arguments, 1);
    bool ok = false;
    const int number = slotText.trimmed().toInt(&ok);
    if (!ok || number < 0 || number >= kSlotCount)
        throw ECommandError(QStringLiteral("Неправильный номер ячейки %1").arg(slotText));
    // Upper-cased because the system tables hold unquoted names in upper case, and the generator
    // name is built from it.
    const QString table = identifier(arguments, 2).toUpper();
    if (!exists(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NAME"), table))
        throw ECommandError(
            QStringLiteral("Таблица %1 не найдена в базе данных: проверьте её имя в команде SaveTableGenIdCode.").arg(table));
    requireGenerator(table);
    fb::Statement st(tr);
    // GEN_ID with step 1 advances the generator, so each call reserves a new key and stores that
    // new value in the slot.
    st.prepare(QStringLiteral("SELECT GEN_ID(%1_PRKEY_GEN,1)\nFROM RDB$DATABASE").arg(table));
    st.execute();
    // A query that returns no row leaves 0 in the slot.
    keySlots[size_t(number)] = st.fetch() ? st.value(0).toLongLong() : 0;
    st.closeCursor();
}

// The folder is taken below the program root whatever it is written like:
// "\" separates folders as "/" does, and it cannot climb out with "..".
void ScriptRunner::Impl::setDirectory(const QString& arguments)
{
    const QString given = TCommandList::argument(arguments, 1);
    QString relative = QString(given).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    relative = QDir::cleanPath(relative);
    if (relative == QLatin1String("."))
        relative.clear();
    const bool escapes = relative == QLatin1String("..") || relative.startsWith(QLatin1String("../"))
        || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':'));
    const QString path = relative.isEmpty() ? ProgramRoot() : RootPath(relative);
    // The folder is created when missing. On any refusal the working folder stays as it was.
    if (escapes || !QDir().mkpath(path))
        throw ECommandError(QStringLiteral("Не могу создать папку ") + given);
    folder = path;
}

// Switches the table's own triggers on or off (not those of its check
// constraints) and commits.
void ScriptRunner::Impl::setTriggersInactive(const QString& arguments, bool inactive)
{
    const QString table = identifier(arguments, 1).toUpper();
    QStringList triggers;
    {
        fb::Statement st(tr);
        st.prepare(
            QStringLiteral("SELECT T.RDB$TRIGGER_NAME FROM RDB$TRIGGERS T\n"
                           "WHERE T.RDB$RELATION_NAME=:TABLENAME AND COALESCE(T.RDB$SYSTEM_FLAG,0)=0\n"
                           "AND NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS C WHERE C.RDB$TRIGGER_NAME=T.RDB$TRIGGER_NAME)\n"
                           "ORDER BY T.RDB$TRIGGER_NAME"));
        st.setParam(QStringLiteral("TABLENAME"), table);
        st.execute();
        while (st.fetch())
            triggers.append(st.value(0).toString().trimmed());
        st.closeCursor();
    }
    for (const QString& trigger : std::as_const(triggers)) {
        // Names read from the database still go into statement text, so they are checked like
        // those given in scripts.
        RequireIdentifier(trigger);
        fb::Statement st(tr);
        st.prepare(
            QStringLiteral("ALTER TRIGGER %1 %2").arg(trigger, inactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE")),
            false);
        st.execute();
    }
    // The changes are committed at once, together with everything the script did before.
    commitAndRestart();
}

// Whether the query with one parameter :NAME finds a row.
bool ScriptRunner::Impl::exists(const QString& sql, const QString& name)
{
    fb::Statement st(tr);
    st.prepare(sql);
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    const bool found = st.fetch();
    st.closeCursor();
    return found;
}

// The table's key generator (TABLE_PRKEY_GEN) must exist.
void ScriptRunner::Impl::requireGenerator(const QString& table)
{
    if (!exists(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=:NAME"),
                table.toUpper() + QStringLiteral("_PRKEY_GEN")))
        throw ECommandError(QStringLiteral("Генератор для таблицы ") + table + QStringLiteral(" НЕ НАЙДЕН"));
}

void ScriptRunner::Impl::getGenerator(const QString& arguments)
{
    const QString table = identifier(arguments, 1);
    const QString generator = table.toUpper() + QStringLiteral("_PRKEY_GEN");
    requireGenerator(table);
    fb::Statement st(tr);
    // GEN_ID with step 0 reads the value without changing it.
    st.prepare(QStringLiteral("SELECT GEN_ID(%1,0)\nFROM RDB$DATABASE").arg(generator));
    st.execute();
    if (!st.fetch())
        throw ECommandError(QStringLiteral("Генератор для таблицы ") + table + QStringLiteral(" НЕ НАЙДЕН"));
    const QString value = QString::number(st.value(0).toLongLong());
    st.closeCursor();

    // The file is <working folder>/<table>.gen, with the table spelled as written in the command.
    // SetGenerator looks the file up with the same spelling.
    const QString path = QDir(folder).filePath(table + QStringLiteral(".gen"));
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // keeps the previous .gen file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(value.toLatin1()) < 0 || !file.commit())
        throw ECommandError(QStringLiteral("Не могу записать файл ") + path);
}

void ScriptRunner::Impl::setGenerator(const QString& arguments)
{
    const QString table = identifier(arguments, 1);
    QFile file(QDir(folder).filePath(table + QStringLiteral(".gen")));
    if (!file.open(QIODevice::ReadOnly))
        throw ECommandError(QStringLiteral("Файл генератора для таблицы ") + table + QStringLiteral(" НЕ НАЙДЕН"));
    bool ok = false;
    // The file must hold one integer, surrounding blanks allowed. Anything else is an error before
    // the database is touched.
    const qint64 value = toKey(QString::fromLatin1(file.readAll()), &ok);
    file.close();
    if (!ok)
        throw ECommandError(QStringLiteral("Значение генератора для таблицы ") + table + QStringLiteral(" НЕ ПРАВИЛЬНОЕ"));
    {
        fb::TransactionGuard work(tr);
        fb::Statement st(tr);
        // DDL takes no parameters, so the value goes into the text. It is a parsed qint64, and the
        // table passed identifier().
        st.prepare(QStringLiteral("SET GENERATOR %1_PRKEY_GEN TO %2").arg(table.toUpper(), QString::number(value)), false);
        st.execute();
        work.commit();
    }
    // The guard's commit ended tr, so it is started again for the commands that follow, as
    // commitAndRestart does.
    tr.start();
}

// ---------------------------------------------------------------- ScriptRunner

ScriptRunner::ScriptRunner(fb::Database& db) : d(new Impl(db))
{
    // Each runner gets its own command table, so commands added through commands() stay local to
    // it.
    d->registerCommands();
}

ScriptRunner::~ScriptRunner()
{
    delete d;
}

QStringList ScriptRunner::splitLines(const QString& script)
{
    QString text = script;
    // CRLF is replaced first so it counts as one break, then lone CR. "a\r\nb\r" becomes
    // ["a","b"]; "a\n\n" keeps ["a",""], as only one trailing empty line is dropped.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ScriptRunner::run(const QString& script)
{
    run(splitLines(script));
}

void ScriptRunner::run(const QStringList& lines)
{
    // An empty script does not even start the transaction.
    if (lines.isEmpty())
        return;
    // A local copy, because Impl keeps a pointer to the list for the whole run.
    const QStringList script = lines;
    // Reports the line reached in the outermost script; for an include failure that is the
    // IncludeFile line. It clears the nesting state so the runner can run again, then rolls back.
    auto fail = [&](const QString& cause, const QStringList& trail) {
        const int line = d->index;
        d->lines = nullptr;
        d->depth = 0;
        try {
            d->tr.rollback();
        } catch (const fb::Error&) {
            // The script's own error is the one to report.
        }
        return ScriptError(line, cause, trail);
    };
    try {
        // A transaction may still be running if this runner was used before, so it is started only
        // when needed.
        d->tr.startIfNeeded();
        d->runLines(script, &progress);
        d->lines = nullptr;
        d->tr.commit();
    } catch (const IncludedError& e) {
        throw fail(e.cause, e.trail);
    } catch (const std::exception& e) {
        throw fail(causeOf(e), {});
    }
}

QString ScriptRunner::workingFolder() const
{
    return d->folder;
}

void ScriptRunner::setWorkingFolder(const QString& folder)
{
    d->folder = folder;
}

QString ScriptRunner::variable(const QString& name) const
{
    const int i = d->variableIndex(name);
    // An unknown name gives an empty string, the same as an empty value; hasVariable tells the two
    // apart.
    return i < 0 ? QString() : d->variables[i].second;
}

bool ScriptRunner::hasVariable(const QString& name) const
{
    return d->variableIndex(name) >= 0;
}

qint64 ScriptRunner::slot(int number) const
{
    // Numbers outside 0 to 99 give 0 instead of failing.
    return number >= 0 && number < kSlotCount ? d->keySlots[size_t(number)] : 0;
}

TCommandList& ScriptRunner::commands()
{
    return d->commands;
}

// ---------------------------------------------------------------- free functions

void RunScript(fb::Database& db, const QString& script)
{
    // Each call uses a fresh runner, so variables, slots and the working folder do not carry over
    // between scripts.
    if (script.isEmpty())
        return;
    ScriptRunner(db).run(script);
}

void RunUpdateResource(fb::Database& db, const QString& name)
{
    // A resource that does not exist throws from ScriptResource before any statement runs.
    RunScript(db, ScriptResource(name));
}

QString DecodeScriptText(const QByteArray& bytes)
{
    // Strict UTF-8 is tried first. A single invalid sequence makes the whole text decode as
    // CP1251, and only the UTF-8 path strips a BOM.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return FromCp1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

namespace {

UserError scriptTooLarge(const QString& shownName)
{
    // The limit is shown in whole megabytes by integer division.
    return UserError(QStringLiteral("Файл \"%1\" не прочитан: он больше %2 МБ, сценарий не бывает таким большим. "
                                    "Укажите файл сценария.")
                         .arg(shownName)
                         .arg(kMaxScriptFileSize / (1024 * 1024)));
}

} // namespace

void CheckScriptFileKind(const QString& path, const QString& shownName)
{
    const QFileInfo info(path);
    // Devices, pipes and sockets are refused. Folders and missing paths pass here, and
    // ReadScriptFile handles them itself.
    if (info.exists() && !info.isFile() && !info.isDir())
        throw UserError(QStringLiteral("Файл \"%1\" не прочитан: это не обычный файл. Укажите файл сценария.").arg(shownName));
    // Only regular files tell a size worth checking here.
    if (info.isFile() && info.size() > kMaxScriptFileSize)
        throw scriptTooLarge(shownName);
}

QByteArray ReadScriptBytes(QFile& file, const QString& shownName)
{
    // Some files (those of /proc) tell no size: no more than the limit is read all the same.
    QByteArray bytes = file.read(kMaxScriptFileSize + 1);
    if (bytes.size() > kMaxScriptFileSize)
        throw scriptTooLarge(shownName);
    return bytes;
}

QString ReadScriptFile(const QString& path, const QString& shownName)
{
    const QFileInfo info(path);
    // A folder gets the "not a regular file" message here, before any open is tried.
    if (info.isDir())
        throw UserError(QStringLiteral("Файл \"%1\" не прочитан: это не обычный файл. Укажите файл сценария.").arg(shownName));
    CheckScriptFileKind(path, shownName);
    QFile file(path);
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не могу открыть файл \"%1\"").arg(shownName));
    return DecodeScriptText(ReadScriptBytes(file, shownName));
}

static void initScriptResources()
{
    // The scripts live in a static library: their resource must be registered by hand.
    Q_INIT_RESOURCE(scripts);
}

QString ScriptResource(const QString& name)
{
    // A function-local static, so the resource is registered once, on the first call, even when
    // several threads call this.
    static const bool registered = (initScriptResources(), true);
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/scripts/") + name);
    // An empty name is refused, since it would name the scripts folder instead of a file.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Сценарий %1 не найден в программе").arg(name).toStdString());
    // Resources are read as UTF-8 only, without the CP1251 fallback used for files.
    return QString::fromUtf8(file.readAll());
}
