#pragma once

// The shape of XML read from outside files (spreadsheets, word-processor
// templates), checked in one pass over the bytes before any parser sees them:
// the parsers take time growing with the square of an element's attributes,
// and walks over a parsed tree need stack for every level of nesting.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace xmlshape {

struct Limits {
    int maxDepth = 256; // elements open at once
    int maxAttributes = 256; // on one element (a document's root declares a few dozen namespaces)
    qint64 maxElements = 10'000'000; // over every part fed to one check
};

enum class Excess { None, Depth, Attributes, Elements };

// The bound passed, in Russian, to follow "содержит": "больше 256 уровней вложенности элементов".
QString ExcessText(Excess excess, const Limits& limits);

// Fed the bytes of one or more parts, in pieces as they unpack. Counts start
// tags, their attributes (an "=" outside quoted values) and open elements;
// comments, CDATA sections and processing instructions are passed over. The
// attributes a DOCTYPE may declare for elements count as one element's
// attributes (a declaration takes at least three words). Markup that is not
// well-formed is left to the parser that follows.
class Check {
public:
    explicit Check(const Limits& limits) : m_limits(limits) { }

    // A new part begins: nesting starts again, elements keep counting.
    void startPart();
    // False once a bound is passed; later calls do nothing.
    bool feed(QByteArrayView bytes);
    Excess excess() const { return m_excess; }
    qint64 elements() const { return m_elements; }
    QString excessText() const { return ExcessText(m_excess, m_limits); }

private:
    enum class State { Text, Open, Bang, BangDash, Start, End, Comment, CData, Pi, Declaration };
    bool fail(Excess e);

    Limits m_limits;
    Excess m_excess = Excess::None;
    State m_state = State::Text;
    char m_quote = 0;
    char m_last = 0; // the last byte of a start tag outside quotes and blanks
    char m_prev1 = 0, m_prev2 = 0; // the two bytes before, for the ends of comments and sections
    int m_attributes = 0;
    int m_depth = 0;
    int m_brackets = 0;
    qint64 m_words = 0;
    bool m_inWord = false;
    qint64 m_elements = 0;
};

} // namespace xmlshape
