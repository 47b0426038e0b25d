#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace fb {
class Database;
}

class TCommandList;

// Error of a script run: what went wrong (the server's message or the command
// language's own text) and where. message() is "Exception at line N" as the
// runner reports it; cause() the underlying text. When the error happened in a
// file run by IncludeFile, includeTrail() holds "Exception in file \"name\" at
// line n" for each such file, innermost first.
// what() is text() in UTF-8.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const QString& cause, const QStringList& includeTrail = {});
    int line() const { return m_line; }
    const QString& cause() const { return m_cause; }
    const QStringList& includeTrail() const { return m_includeTrail; }
    QString message() const;
    // The cause, the include trail and message(), one per line ("\n").
    QString text() const;

private:
    int m_line;
    QString m_cause;
    QStringList m_includeTrail;
};

// Runs scripts of the program's command language (ExecSQL() blocks ended by a
// "^" line, ExecSQLParams, Comment, TransactionCommit, ...) on a connection.
// Work since the last TransactionCommit() is rolled back on an error; the rest
// is committed at the end.
class ScriptRunner {
public:
    explicit ScriptRunner(fb::Database& db);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Throws ScriptError.
    void run(const QString& script);
    void run(const QStringList& lines);

    // Called after each line: (index, number of lines).
    std::function<void(int, int)> progress;

    // The folder of IncludeFile, GetGenerator and SetGenerator; the program root
    // at first, changed by SetDirectory.
    QString workingFolder() const;
    void setWorkingFolder(const QString& folder);

    // Text variables of SetVar ("&NAME&") and the numbered key slots of
    // SaveTableGenIdCode ("$N"); they keep their values from one run to the next.
    QString variable(const QString& name) const;
    bool hasVariable(const QString& name) const;
    qint64 slot(int number) const;

    // The command registry, for callers that add commands of their own.
    TCommandList& commands();

    // Line breaks as TStrings reads them: CR LF, LF and a lone CR.
    static QStringList splitLines(const QString& script);

private:
    struct Impl;
    Impl* d;
};

// Runs a script on the connection (nothing happens for an empty one). Throws ScriptError.
void RunScript(fb::Database& db, const QString& script);
// Runs a script carried by the program on the connection. Throws ScriptError,
// or std::runtime_error when there is no such script.
void RunUpdateResource(fb::Database& db, const QString& name);

// The text of a script file: UTF-8 (a byte-order mark is dropped), or code page
// 1251 when the bytes are not UTF-8 (files written on older systems).
QString DecodeScriptText(const QByteArray& bytes);

// The text of the script file at path (DecodeScriptText), named shownName in
// errors. Only a regular file of at most kMaxScriptFileSize bytes is read;
// otherwise, or when it cannot be opened, throws UserError naming the file and
// the cause (never its contents).
inline constexpr qint64 kMaxScriptFileSize = 4 * 1024 * 1024;
QString ReadScriptFile(const QString& path, const QString& shownName);
// The refusals of ReadScriptFile for what is there but is no script: not a
// regular file (a folder excepted, which the caller's open reports), or larger
// than kMaxScriptFileSize (also when read from an open file that tells no size).
void CheckScriptFileKind(const QString& path, const QString& shownName);
QByteArray ReadScriptBytes(QFile& file, const QString& shownName);

// The text of a script carried by the program ("SQL_NEWDB", "UPDATE_TO_204", ...).
// Throws std::runtime_error when there is no such script.
QString ScriptResource(const QString& name);
