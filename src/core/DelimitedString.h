#pragma once

#include <QString>

// A list of values each followed by the delimiter: "a,b," holds "a" and "b";
// the text after the last delimiter is not a value. This is the argument form
// of ExecSqlParams.
class TDelimitedString {
public:
    explicit TDelimitedString(const QString& text = QString(), QChar delimiter = QLatin1Char(','))
        : m_text(text), m_delimiter(delimiter)
    {
    }

    const QString& text() const { return m_text; }
    QChar delimiter() const { return m_delimiter; }

    // Number of values: the number of delimiters.
    int count() const;
    // Value i, counted from 1. Throws std::out_of_range outside 1..count().
    QString item(int i) const;
    // Appends a value followed by the delimiter.
    void append(const QString& value);

private:
    QString m_text;
    QChar m_delimiter;
};
