#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace Firebird {
class IStatus;
}

namespace fb {

// An error reported by Firebird or by this layer. Keeps the server's full text
// (UTF-8 over our UTF8 connections) and what windows need to recognise it:
// the name of a user exception raised by a trigger or procedure ("E_NOQUANT"),
// its own message, and whether it is a conflict with another transaction.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text);
    Error(const QString& text, QList<long> codes, QString exceptionName, QString exceptionMessage, int sqlCode);

    // Builds an Error from a failed status vector.
    static Error fromStatus(const Firebird::IStatus* status);

    const QString& text() const { return m_text; }
    // Name of the user exception, empty when the error is not a user exception.
    const QString& exceptionName() const { return m_exceptionName; }
    // Message of the user exception as stored in the database (or as raised).
    const QString& exceptionMessage() const { return m_exceptionMessage; }
    // What a window shows: the exception's own message for a user exception;
    // for a conflict with another workstation and for a number beyond what
    // the store keeps a Russian sentence of what happened and what to do,
    // with the server's text below it for the administrator; otherwise the
    // full text.
    QString userMessage() const;
    // A number or sum the engine could not keep (arithmetic overflow).
    bool isNumericOverflow() const;
    const QList<long>& codes() const { return m_codes; }
    int sqlCode() const { return m_sqlCode; }
    bool hasCode(long code) const { return m_codes.contains(code); }
    // Update conflict with a concurrent transaction (nowait: at once).
    bool isUpdateConflict() const;
    // Any lock conflict or deadlock.
    bool isLockConflict() const;
    // The operating system's error number the engine reported (errno), 0 when none.
    int osError() const { return m_osError; }

private:
    QString m_text;
    QList<long> m_codes;
    QString m_exceptionName;
    QString m_exceptionMessage;
    int m_sqlCode = 0;
    int m_osError = 0;
};

} // namespace fb
