/*
 * Turns a workbook's cells into text for the import routes. DisplayText renders a cell as a sheet
 * shows it, applying its style's number format through NumberText and, for date formats, DateText.
 * TabSeparatedLines builds one tab-joined line per row from that text, and TabLineField with
 * UnquoteField take one field back out of such a line. CellText gives a cell's raw value with the
 * locale's decimal separator, and ReadRowsUntilGap drives a row-by-row reader until enough rows
 * give nothing.
 */
#include "sheets/ReadRoutes.h"

#include "sheets/FormatCode.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"

#include "core/Money.h"
#include "core/NumberFormat.h"
#include "core/TextHelpers.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace sheets {

namespace {

QString DateText(double days, const QString& code, const QLocale& locale)
{
    // The value is a serial day count from this origin, and its fraction is the time of day: 1.5
    // becomes the day after the origin at 12:00.
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    // Rounding to whole milliseconds keeps a value such as 0.5 from landing a millisecond short,
    // which would otherwise show as 11:59:59.
    const qint64 ms = qint64(std::llround(days * 86400000.0));
    const QDateTime t = origin.addMSecs(ms);
    QString s;
    for (const DatePart& p : DateParts(code)) {
        using K = DatePart::Kind;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (p.kind) {
        case K::Day:
            s += p.length >= 2 ? two(t.date().day()) : QString::number(t.date().day());
            break;
        case K::DayOfWeek:
            s += locale.dayName(t.date().dayOfWeek(), p.length >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case K::Month:
            s += p.length >= 2 ? two(t.date().month()) : QString::number(t.date().month());
            break;
        case K::MonthName:
            s += locale.standaloneMonthName(t.date().month(), p.length >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case K::Year:
            // A year part of three or more letters gives the full year; a shorter one gives two
            // digits, so 2024 shows as 24.
            s += p.length >= 3 ? QString::number(t.date().year()) : two(t.date().year() % 100);
            break;
        case K::Hour:
            s += p.length >= 2 ? two(t.time().hour()) : QString::number(t.time().hour());
            break;
        case K::Minute:
            s += p.length >= 2 ? two(t.time().minute()) : QString::number(t.time().minute());
            break;
        case K::Second:
            s += p.length >= 2 ? two(t.time().second()) : QString::number(t.time().second());
            break;
        case K::Literal:
            s += p.literal;
            break;
        }
    }
    return s;
}

QString NumberText(double value, const QString& code)
{
    const QLocale locale;
    // An empty code, "@" and "General" all fall back to the plain float format.
    if (code.isEmpty() || code == QStringLiteral("@") || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return FormatFloat(QString(), value, locale);
    if (IsDateFormat(code))
        return DateText(value, code, locale);
    // Percent formats show the value times 100.
    QString bare = code.section(u';', 0, 0);
    // Quoted literals, backslash escapes and bracketed sections are stripped first, so a "%"
    // inside them does not scale the value; only the first section of the code is tested.
    bare.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
    const bool percent = bare.contains(u'%');
    // For "0.0%" and a value of 0.125, the formatter receives 12.5.
    return FormatFloat(DisplayNumberFormat(code), percent ? value * 100 : value, locale);
}

} // namespace

QString DisplayText(const SheetBook& book, const Cell& cell)
{
    switch (cell.type) {
    case Cell::Type::Empty:
        return QString();
    case Cell::Type::Text:
        return cell.text;
    case Cell::Type::Number:
        return NumberText(cell.number, book.styleOf(cell).numberFormat);
    case Cell::Type::Formula:
        // A formula shows its text result when it has one, and otherwise its numeric result under
        // the cell's number format.
        return cell.formulaIsText ? cell.formulaText : NumberText(cell.number, book.styleOf(cell).numberFormat);
    }
    return QString();
}

QStringList TabSeparatedLines(const SheetBook& book, int sheetIndex)
{
    QStringList lines;
    if (sheetIndex < 0 || sheetIndex >= int(book.sheets.size()))
        return lines;
    const Sheet& sheet = book.sheets[std::size_t(sheetIndex)];
    // The used range: up to the last row and column holding something.
    int lastRow = -1, columns = 0;
    // Entries that exist but are empty do not extend the range.
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (const Sheet::Entry& e : sheet.row(r))
            if (!e.cell.isEmpty()) {
                lastRow = r;
                columns = std::max(columns, e.column + 1);
            }
    // The lines hold every cell of the range, and the texts as often as they
    // occur: a small file with one value far away, or one long text repeated,
    // would make lines of many gigabytes.
    const QString tooLarge = SheetMsg::SheetTooLarge.arg(sheet.name);
    // The range is checked before any text is built: one value at row 1000000, column 10 makes
    // 10,000,000 cells and throws at once.
    if (qint64(lastRow + 1) * columns > qint64(files::MaxReadCells))
        throw SheetError(tooLarge);
    qint64 bytes = 0;
    lines.reserve(lastRow + 1);
    for (int r = 0; r <= lastRow; ++r) {
        QStringList fields(columns);
        for (const Sheet::Entry& e : sheet.row(r)) {
            // Entries in a row are sorted by column, so any entry past the used width is an empty
            // one and the rest of the row can be skipped.
            if (e.column >= columns)
                break;
            QString text = DisplayText(book, e.cell);
            // A text such as a"b is written as "a""b", so the tabs and line breaks inside it
            // cannot split a field or a line.
            if (text.contains(u'\t') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
                text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            fields[e.column] = text;
        }
        for (const QString& field : std::as_const(fields)) {
            // Each field counts as UTF-16 bytes plus one character for its tab, and the running
            // total covers all lines built so far.
            bytes += 2 * (field.size() + 1);
            if (bytes > files::MaxRouteBytes)
                throw SheetError(tooLarge);
        }
        lines << fields.join(u'\t');
    }
    return lines;
}

QString TabLineField(const QString& line, int n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    // For "a\tb\tc" and n = 3, start moves past the first tab to 2, then past the second tab to 4,
    // so the field is "c".
    for (int field = 1; field < n; ++field) {
        start = line.indexOf(u'\t', start);
        if (start < 0)
            return {};
        ++start;
    }
    const qsizetype end = line.indexOf(u'\t', start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

QString UnquoteField(const QString& field)
{
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        return field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return field;
}

QString CellText(const Sheet& sheet, int row, int column)
{
    const Cell& c = sheet.cell(row, column);
    switch (c.type) {
    case Cell::Type::Empty:
        return QString();
    case Cell::Type::Text:
        return c.text;
    case Cell::Type::Formula:
        if (c.formulaIsText)
            return c.formulaText;
        break;
    case Cell::Type::Number:
        break;
    }
    if (!std::isfinite(c.number))
        return QString();
    QString plain;
    // Values below this size go through Money; larger ones are printed with four decimals and
    // their trailing zeros removed.
    if (std::fabs(c.number) < 9.0e14) {
        plain = CurrencyToPlainText(Money::fromDouble(c.number));
    } else {
        plain = QString::number(c.number, 'f', 4);
        while (plain.endsWith(u'0'))
            plain.chop(1);
        if (plain.endsWith(u'.'))
            plain.chop(1);
    }
    // Both branches produce a "." separator, which is swapped here for the locale's separator.
    return plain.replace(u'.', QLocale().decimalPoint());
}

int ReadRowsUntilGap(const std::function<bool(int row)>& take, GapRule rule, int gap)
{
    int count = 0;
    int row = 0;
    for (; row < MaxRows; ++row) {
        const bool gave = take(row);
        if (rule == GapRule::RowsWithoutLine) {
            // With gap = 3, three rows in a row that give no line stop the reading.
            count = gave ? 0 : count + 1;
        } else {
            // With gap = 3, a line at row 0 makes count 1, and rows 1 and 2 raise it to 3, so the
            // function returns 3.
            if (gave)
                count = 0;
            ++count;
        }
        if (count >= gap)
            return row + 1;
    }
    return row;
}

} // namespace sheets
