/*
 * Check::feed runs a byte-at-a-time state machine. '<' leads from Text into the state for a start
 * tag, end tag, comment, CDATA section, processing instruction or declaration, and each of these
 * states returns to Text at its closing '>'. The state, the open quote and the last bytes all live
 * in members, so a part may be fed in pieces split at any byte. fail records the first bound
 * passed, and every later feed then returns false at once. startPart clears the per-part state but
 * keeps the element count and the recorded excess.
 */
#include "core/XmlShape.h"

#include <QLocale>

namespace xmlshape {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QString number(qint64 n)
{
    // Formats the bound with the Russian locale's digit grouping.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(n);
}

} // namespace

void Check::startPart()
{
    m_state = State::Text;
    m_quote = 0;
    m_prev1 = m_prev2 = 0;
    m_depth = 0;
    m_brackets = 0;
    m_words = 0;
    m_inWord = false;
}

bool Check::fail(Excess e)
{
    m_excess = e;
    return false;
}

bool Check::feed(QByteArrayView bytes)
{
    if (m_excess != Excess::None)
        return false;
    for (const char c : bytes) {
        switch (m_state) {
        case State::Text:
            if (c == '<')
                m_state = State::Open;
            break;
        case State::Open:
            if (c == '/') {
                m_state = State::End;
            } else if (c == '?') {
                m_state = State::Pi;
                m_prev1 = m_prev2 = 0;
            } else if (c == '!') {
                m_state = State::Bang;
            } else {
                // Elements are counted across every part of one check, so startPart never lowers
                // this count.
                if (++m_elements > m_limits.maxElements)
                    return fail(Excess::Elements);
                m_state = State::Start;
                m_quote = 0;
                m_attributes = 0;
                // Starting m_last at the name's first byte keeps a '/' from an earlier tag from
                // marking this one as self-closing.
                m_last = c;
            }
            break;
        case State::Bang:
            // "<!--" becomes a comment, "<![" a CDATA section and any other byte a declaration.
            // m_inWord set here keeps the declaration's keyword from counting as a word.
            m_prev1 = m_prev2 = 0;
            if (c == '-') {
                m_state = State::BangDash;
            } else if (c == '[') {
                m_state = State::CData;
            } else {
                m_state = State::Declaration;
                m_quote = 0;
                m_brackets = 0;
                m_inWord = true;
            }
            break;
        case State::BangDash:
            m_state = c == '-' ? State::Comment : State::Declaration;
            m_prev1 = m_prev2 = 0;
            break;
        case State::Start:
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '=') {
                // Only an '=' outside quotes counts, so a="1=2" counts once.
                if (++m_attributes > m_limits.maxAttributes)
                    return fail(Excess::Attributes);
            } else if (c == '>') {
                m_state = State::Text;
                // For "<a/>", m_last is '/' at the '>', so the depth does not grow.
                if (m_last != '/' && ++m_depth > m_limits.maxDepth)
                    return fail(Excess::Depth);
            } else if (!isBlank(c)) {
                m_last = c;
            }
            break;
        case State::End:
            if (c == '>') {
                m_state = State::Text;
                // Extra end tags stop the depth at zero.
                if (m_depth > 0)
                    --m_depth;
            }
            break;
        case State::Comment:
        case State::CData:
        case State::Pi: {
            const char closer = m_state == State::Comment ? '-' : m_state == State::CData ? ']' : '?';
            // A comment closes at "-->", CDATA at "]]>" and a processing instruction at "?>". The
            // preceding two bytes are kept in members, so an ending split between two feed calls
            // is still seen.
            const bool ends = c == '>' && m_prev1 == closer && (m_state == State::Pi || m_prev2 == closer);
            m_prev2 = m_prev1;
            m_prev1 = c;
            if (ends)
                m_state = State::Text;
            break;
        }
        case State::Declaration:
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
                break;
            }
            if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '[') {
                ++m_brackets;
            } else if (c == ']') {
                --m_brackets;
            } else if (c == '>' && m_brackets <= 0) {
                m_state = State::Text;
                break;
            }
            if (isBlank(c) || c == '<' || c == '>') {
                m_inWord = false;
            } else if (!m_inWord) {
                m_inWord = true;
                // m_words is cleared only by startPart, so it covers every declaration in a part.
                // With maxAttributes 256, the 771st word fails (771 / 3 = 257).
                if (++m_words / 3 > m_limits.maxAttributes)
                    return fail(Excess::Attributes);
            }
            break;
        }
    }
    return true;
}

QString ExcessText(Excess excess, const Limits& limits)
{
    switch (excess) {
    case Excess::Depth:
        return QStringLiteral("больше %1 уровней вложенности элементов").arg(number(limits.maxDepth));
    case Excess::Attributes:
        return QStringLiteral("элемент с числом атрибутов больше %1").arg(number(limits.maxAttributes));
    case Excess::Elements:
        return QStringLiteral("больше %1 элементов").arg(number(limits.maxElements));
    case Excess::None:
        break;
    }
    // Excess::None gives an empty text.
    return QString();
}

} // namespace xmlshape
