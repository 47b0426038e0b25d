/*
 * Keeps the values in one delimited string and finds a value by scanning delimiters from the
 * start, so item costs time in proportion to its position.
 */
#include "core/DelimitedString.h"

#include <stdexcept>
#include <string>

int TDelimitedString::count() const
{
    return int(m_text.count(m_delimiter));
}

QString TDelimitedString::item(int i) const
{
    if (i < 1 || i > count())
        throw std::out_of_range("TDelimitedString: no item " + std::to_string(i));
    qsizetype start = 0;
    for (int k = 1; k < i; ++k)
        start = m_text.indexOf(m_delimiter, start) + 1;
    const qsizetype end = m_text.indexOf(m_delimiter, start);
    return m_text.mid(start, end - start);
}

void TDelimitedString::append(const QString& value)
{
    m_text += value;
    m_text += m_delimiter;
}
