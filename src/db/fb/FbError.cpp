/*
 * Turns a Firebird status vector into an fb::Error and sorts it into the kinds that windows react
 * to. fromStatus formats the vector's full text through the utility interface, then walks the raw
 * vector once. That walk collects every error code, the name and message strings that follow a
 * user-exception code, and the first operating-system error number. The conflict and overflow
 * checks then test the collected codes, and userMessage chooses between the exception's own
 * message, a fixed sentence with the server's text below it, and the bare text.
 */
#include "db/fb/FbError.h"

#include "core/MessageTexts.h"
#include "db/fb/FbEnvironment.h"

#include <firebird/Interface.h>

namespace fb {

namespace {
// Error codes from the engine's status vectors, matched against the gds arguments that fromStatus
// collects.
constexpr long kExcept = 335544517L; // isc_except
constexpr long kRandom = 335544382L; // isc_random
constexpr long kDeadlock = 335544336L; // isc_deadlock
constexpr long kLockConflict = 335544345L; // isc_lock_conflict
constexpr long kUpdateConflict = 335544451L; // isc_update_conflict
constexpr long kArithmetic = 335544321L; // isc_arith_except
constexpr long kNumericRange = 335544916L; // isc_numeric_out_of_range
constexpr long kIntegerOverflow = 335544779L; // isc_exception_integer_overflow
} // namespace

Error::Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) { }

Error::Error(const QString& text, QList<long> codes, QString exceptionName, QString exceptionMessage, int sqlCode)
    : std::runtime_error(text.toStdString()), m_text(text), m_codes(std::move(codes)), m_exceptionName(std::move(exceptionName)),
      m_exceptionMessage(std::move(exceptionMessage)), m_sqlCode(sqlCode)
{
}

Error Error::fromStatus(const Firebird::IStatus* status)
{
    // The formatted text is clamped to this buffer: the returned length is capped at its size
    // below, so a longer text is cut short instead of being read past the end.
    char buffer[8192];
    const unsigned length = Util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus*>(status));
    QString text = QString::fromUtf8(buffer, int(qMin<unsigned>(length, sizeof buffer)));
    // Trailing newlines are dropped so the text ends on its last message line; inner newlines
    // stay, because the exception-message lookup below splits on them.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);

    QList<long> codes;
    QString name;
    QString message;
    const ISC_STATUS* v = status->getErrors();
    bool afterExcept = false;
    int stringsAfterExcept = 0;
    int osError = 0;
    // The vector is a run of (argument kind, value) entries ending at isc_arg_end. Every kind
    // takes two slots except isc_arg_cstring, which takes three (kind, length, pointer), so each
    // case advances v by its own width.
    while (v && *v != isc_arg_end) {
        const ISC_STATUS arg = v[0];
        const ISC_STATUS value = v[1];
        switch (arg) {
        case isc_arg_gds:
            codes.append(long(value));
            // A user-exception code opens a window in which the next two plain strings are its
            // name and its message. For example, isc_except, "E_NOQUANT", "not enough" gives the
            // name E_NOQUANT and the message "not enough".
            if (value == kExcept) {
                afterExcept = true;
                stringsAfterExcept = 0;
            }
            v += 2;
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state: {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(value));
            // Only isc_arg_string counts towards the exception's name and message; interpreted
            // texts and SQL state strings are stepped over without being used.
            if (afterExcept && arg == isc_arg_string) {
                if (stringsAfterExcept == 0)
                    name = s;
                else if (stringsAfterExcept == 1)
                    message = s;
                ++stringsAfterExcept;
                // After the second string the window closes, so strings that belong to later codes
                // cannot overwrite the name or the message.
                if (stringsAfterExcept == 2)
                    afterExcept = false;
            }
            v += 2;
            break;
        }
        case isc_arg_cstring: {
            // A counted string carries its length in v[1] and its pointer in v[2], so it needs no
            // terminating zero.
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v[2]), int(value));
            if (afterExcept) {
                if (stringsAfterExcept == 0)
                    name = s;
                else if (stringsAfterExcept == 1)
                    message = s;
                ++stringsAfterExcept;
            }
            v += 3;
            break;
        }
        case isc_arg_unix:
            // Only the first OS error in the vector is kept.
            if (osError == 0)
                osError = int(value);
            v += 2;
            break;
        default:
            v += 2;
            break;
        }
    }
    // A user exception raised without a message of its own shows the text stored
    // with its definition, which is the line after its name in the formatted text.
    if (!name.isEmpty() && message.isEmpty()) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i + 1 < lines.size(); ++i) {
            // Each formatted argument line begins with a dash, so the line equal to "-NAME" is the
            // exception's name; the leading character of the line after it is dropped to get the
            // message.
            if (lines[i] == QLatin1Char('-') + name) {
                message = lines[i + 1].mid(1);
                break;
            }
        }
    }
    // The SQL code is worked out by the client library from the same vector, separately from the
    // walk above.
    const int sqlCode = int(isc_sqlcode(status->getErrors()));
    Error error(text, std::move(codes), name, message, sqlCode);
    // The OS error has no constructor argument, so it is set on the built object before it is
    // returned.
    error.m_osError = osError;
    return error;
}

bool Error::isUpdateConflict() const
{
    return hasCode(kUpdateConflict);
}

bool Error::isLockConflict() const
{
    // This widens isUpdateConflict to deadlocks and plain lock conflicts as well.
    return hasCode(kUpdateConflict) || hasCode(kDeadlock) || hasCode(kLockConflict);
}

bool Error::isNumericOverflow() const
{
    // The range and integer-overflow codes count on their own. The general arithmetic code counts
    // only when its text mentions an overflow, so a string right truncation reported with that
    // code is not taken for a numeric overflow.
    return hasCode(kNumericRange) || hasCode(kIntegerOverflow)
        || (hasCode(kArithmetic) && m_text.contains(QLatin1String("overflow"), Qt::CaseInsensitive)
            && !m_text.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive));
}

QString Error::userMessage() const
{
    // A user exception takes precedence over every other check: its own message is returned as it
    // is, even when it is empty.
    if (!m_exceptionName.isEmpty())
        return m_exceptionMessage;
    if (isLockConflict()) {
        // The stock rules change the goods' card (KARTS, by CHANGE_KART): the
        // goods is what the other workstation holds.
        const bool goods = m_text.contains(QLatin1String("CHANGE_KART"), Qt::CaseInsensitive)
            || m_text.contains(QLatin1String("KARTS"), Qt::CaseInsensitive);
        // The fixed sentence comes first, and the server's text is appended through the
        // ServerTextBelow template.
        return (goods ? Msg::GoodsBusy : Msg::DataBusy) + Msg::ServerTextBelow.arg(m_text);
    }
    if (isNumericOverflow())
        return Msg::StoreNumberOverflow + Msg::ServerTextBelow.arg(m_text);
    // Any other error shows the server's full formatted text.
    return m_text;
}

} // namespace fb
