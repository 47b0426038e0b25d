#pragma once

#include "core/Money.h"
#include "db/fb/Statement.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class Query;

// One column of a Query: a field read from the database or a calculated one.
// Values belong to the query's current row (or to the edit buffer while the
// query is editing or inserting).
class Field {
public:
    Field(Query* query, int index, const QString& name, fb::ValueKind kind, bool calculated);

    const QString& fieldName() const { return m_name; }
    int index() const { return m_index; }
    fb::ValueKind kind() const { return m_kind; }
    bool isCalculated() const { return m_calculated; }
    bool isNumeric() const { return m_kind == fb::ValueKind::Integer || m_kind == fb::ValueKind::Float; }
    bool isDateTime() const
    {
        return m_kind == fb::ValueKind::Timestamp || m_kind == fb::ValueKind::Date || m_kind == fb::ValueKind::Time;
    }
    Query& query() const { return *m_query; }

    QVariant value() const;
    QVariant oldValue() const; // the value before the pending edit
    bool isNull() const;
    QString asString() const; // binary blobs are read as code page 1251 text
    qint64 asInteger() const;
    double asFloat() const;
    Money asMoney() const; // rounded to 4 decimals
    QDateTime asDateTime() const;
    QDate asDate() const;
    QByteArray asBytes() const;
    bool asBool() const;

    // Setting a value needs the query in edit or insert state (calculated fields:
    // only inside the query's calculation hook).
    void setValue(const QVariant& value);
    void setMoney(Money value) { setValue(value.toDouble()); }
    void clear() { setValue(QVariant()); }
    // Reads text as the user typed it: numbers with "." or ",", dates "dd.mm.yyyy".
    // Throws UserError with a Russian message when the text does not fit the field.
    void setText(const QString& text);

    // What a grid shows: the display hook when set, else the display format for
    // numbers, "dd.mm.yyyy" for dates (a date with a time of day adds it).
    QString displayText() const;
    // What an editor starts with: numbers without grouping, dates "dd.mm.yyyy".
    QString editText() const;

    QString displayFormat; // number format, e.g. "#0.00"
    QString displayLabel; // column title when a grid has none of its own
    int minWidth = 0; // a positive value lets StretchGridColumns widen the column
    bool readOnly = false;
    bool required = false;
    std::function<QString(const Field&)> onGetText;
    std::function<void(Field&, const QVariant& newValue)> onValidate; // may throw to refuse
    std::function<void(Field&)> onChange;

private:
    Query* m_query;
    int m_index;
    QString m_name;
    fb::ValueKind m_kind;
    bool m_calculated;
};

// Display hook for date columns: "dd.mm.yyyy", nothing for NULL.
QString DateFieldText(const Field& field);
