/*
 * Turns the rows of a partner's spreadsheet into goods lines by the partner's column settings, by
 * one of two routes: the first sheet's tab-separated lines, or its cells until a gap. Both routes
 * build the name with ImportedName and read prices through PriceReader, which reports unreadable
 * price cells. Both count the rows they leave out through TallyCounter, whose start must come
 * first because it resets the tally. ImportTallyText and ReadingAccount turn such a tally into the
 * message for the user.
 */
#include "sheets/ImportRows.h"

#include "core/TextHelpers.h"
#include "sheets/ReadRoutes.h"

#include <QStringList>

namespace sheets {

int ImportColumn(const QString& setting)
{
    // A setting for which ColumnToNumber throws, or which yields 0 or less, is no column (0).
    try {
        const int column = ColumnToNumber(setting).toInt();
        return column > 0 ? column : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool ImportColumnsValid(const ImportColumns& columns)
{
    // A name setting with "+" passes unchecked because its parts may be quoted texts; the price
    // column must be valid even when withPrice is off.
    if (!columns.name.contains(QLatin1Char('+')) && ImportColumn(columns.name) == 0)
        return false;
    return ImportColumn(columns.quantity) > 0 && ImportColumn(columns.price) > 0;
}

QString ImportedName(const QString& setting, const std::function<QString(int column)>& columnText)
{
    QString name;
    // The split is on every "+", so a quoted text cannot hold a "+". A+", "+B gives column A's
    // text, then ", ", then column B's text.
    for (const QString& part : setting.split(QLatin1Char('+'))) {
        if (part.startsWith(QLatin1Char('"'))) {
            name += part.mid(1, part.size() - 2);
            continue;
        }
        if (const int column = ImportColumn(part))
            name += columnText(column);
    }
    return name;
}

namespace {

// A text Money::parse rejects gives 0, so in the cells route "5 шт" is quantity 0 and the row is
// left out.
Money MoneyOrZero(const QString& text)
{
    bool ok = false;
    const Money value = Money::parse(text, &ok);
    return ok ? value : Money();
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The price of a column: 0 and told through noNumber when the text is no number.
struct PriceReader {
    QList<NoNumberCell>* noNumber = nullptr;

    // A blank cell gives 0 and is not told. The result is 0 on any failure, whatever
    // ReadShownNumber left in value.
    Money read(const QString& text, int row, int column, bool* ok = nullptr) const
    {
        Money value;
        const bool read = ReadShownNumber(text, value);
        if (ok)
            *ok = read;
        if (!read && noNumber && !text.trimmed().isEmpty())
            noNumber->append({row, column, text.trimmed()});
        return read ? value : Money();
    }
};

// Counts a row that was not taken, by the first reason that keeps it out;
// a row holding nothing in the columns read is not counted.
struct TallyCounter {
    ImportTally* tally = nullptr;

    void start(const SheetBook& book) const
    {
        if (!tally)
            return;
        *tally = ImportTally();
        if (!book.sheets.empty())
            tally->sheet = book.sheets.front().name;
    }
    void taken() const
    {
        if (tally)
            ++tally->taken;
    }
    void left(bool anything, bool quantity, bool name) const
    {
        if (!tally || !anything)
            return;
        // Only the first missing item is counted, so a row lacking both quantity and name is
        // noQuantity; left(true, true, true) counts a row that lacks only its price.
        ++(!quantity ? tally->noQuantity : !name ? tally->noName : tally->noPrice);
    }
};

} // namespace

QString LookedColumn(const QString& caption, const QString& setting)
{
    // A single column is shown in capitals ("c" → "C"); a "+" setting is kept as typed so its
    // quoted texts keep their case.
    const QString typed = setting.trimmed();
    return QStringLiteral("%1 — %2").arg(caption, typed.contains(u'+') ? typed : typed.toUpper());
}

QString ReadingAccount(const QString& takenCaption, int taken, const QString& sheet, const QStringList& looked,
                       const QList<LeftRows>& left)
{
    QStringList reasons;
    for (const LeftRows& rows : left)
        if (rows.count > 0)
            reasons << QStringLiteral("%1 — %2").arg(rows.reason).arg(rows.count);
    // Reasons with a count of 0 are dropped: 3 unnamed rows alone give "Не взяты строки: без
    // наименования — 3.".
    const QString told = reasons.isEmpty() ? QString() : QStringLiteral("Не взяты строки: ") + reasons.join(u", ") + u'.';
    if (taken > 0)
        return told.isEmpty() ? QString() : QStringLiteral("%1: %2.\r").arg(takenCaption).arg(taken) + told;
    const QString named = sheet.trimmed().isEmpty() ? QStringLiteral("первый лист") : QStringLiteral("лист «%1»").arg(sheet);
    return QStringLiteral("В файле не найдено ни одной строки товара.\rПросмотрен %1, колонки: %2.\r")
               .arg(named, looked.join(u", "))
        + (told.isEmpty() ? QStringLiteral("В этих колонках нет ни одного значения.") : told);
}

QString ImportTallyText(const ImportTally& tally, const ImportColumns& columns)
{
    QStringList looked{LookedColumn(QStringLiteral("наименование"), columns.name),
                       LookedColumn(QStringLiteral("количество"), columns.quantity)};
    // The price column is named only when it was read. Either route counts noPrice only for a
    // waybill.
    if (columns.withPrice || columns.waybill)
        looked << LookedColumn(columns.waybill ? QStringLiteral("закупочная цена") : QStringLiteral("цена"), columns.price);
    return ReadingAccount(QStringLiteral("Прочитано строк товара"), tally.taken, tally.sheet, looked,
                          {{QStringLiteral("без числа в колонке количества"), tally.noQuantity},
                           {QStringLiteral("без наименования"), tally.noName},
                           {QStringLiteral("без закупочной цены"), tally.noPrice}});
}

// Tries the whole text first. Otherwise it cuts out the span from the first to the last digit and
// accepts only letters, currency signs, dots, commas, blanks and signs outside it: "12,00 руб."
// reads "12,00", and "- 5 ₽" reads "-5".
bool ReadShownNumber(const QString& text, Money& value)
{
    bool ok = false;
    value = Money::parse(text, &ok);
    if (ok)
        return true;
    // A sign or a unit written around the number: only what lies between the
    // first and the last digit (with a sign and a point before them) is read.
    qsizetype first = 0;
    while (first < text.size() && !IsDigit(text[first]))
        ++first;
    qsizetype last = text.size() - 1;
    while (last >= first && !IsDigit(text[last]))
        --last;
    if (first > last)
        return false;
    const QString around = text.left(first).trimmed() + text.mid(last + 1).trimmed();
    for (const QChar c : around) {
        // Letters, currency signs and dots of abbreviations only: "12-15" or "5/6" stay unread.
        if (!c.isLetter() && c.category() != QChar::Symbol_Currency && c != u'.' && c != u',' && !c.isSpace() && c != u'-'
            && c != u'+')
            return false;
    }
    qsizetype start = first;
    // A decimal separator just before the first digit is kept, so ".5 кг" is read from ".5".
    if (start > 0 && (text[start - 1] == u'.' || text[start - 1] == u','))
        --start;
    QString number = text.mid(start, last + 1 - start);
    const QString before = text.left(start).trimmed();
    // Only a minus directly before the number, blanks aside, makes it negative; a "+" or a more
    // distant minus is dropped.
    if (before.endsWith(u'-'))
        number.prepend(u'-');
    value = Money::parse(number, &ok);
    if (!ok)
        value = Money();
    return ok;
}

QList<ImportedRow> ReadImportRowsByLines(const SheetBook& book, const ImportColumns& columns, QList<NoNumberCell>* noNumber,
                                         ImportTally* tally)
{
    // The tally is reset before the empty-book check, so an empty book leaves a zeroed tally with
    // no sheet name.
    const TallyCounter count{tally};
    count.start(book);
    QList<ImportedRow> rows;
    if (book.sheets.empty())
        return rows;
    const int quantityColumn = ImportColumn(columns.quantity);
    const int priceColumn = ImportColumn(columns.price);
    const int unitColumn = ImportColumn(columns.unit);
    const int saleColumn = columns.waybill ? ImportColumn(columns.salePrice) : 0;
    const int codeColumn = columns.waybill ? ImportColumn(columns.code) : 0;
    const QStringList lines = TabSeparatedLines(book);
    for (int r = 0; r < lines.size(); ++r) {
        const QString& line = lines[r];
        auto field = [&line](int column) { return UnquoteField(TabLineField(line, column)); };
        bool ok = false;
        const QString quantityText = field(quantityColumn);
        // The quantity must parse as a whole; unlike the cells route, 0 and negative quantities
        // are taken.
        const Money quantity = Money::parse(quantityText, &ok);
        ImportedRow row;
        row.quantity = quantity;
        row.name = ImportedName(columns.name, field);
        const bool named = !row.name.trimmed().isEmpty();
        // Decides only whether a left row is counted: one blank in the name, quantity and price
        // columns is not.
        const bool anything = named || !quantityText.trimmed().isEmpty() || !field(priceColumn).trimmed().isEmpty();
        // A row without a quantity or a name (a heading, a total row) is no
        // goods line: its price column is not told, whatever it holds.
        if (!ok || !named) {
            count.left(anything, ok, named);
            continue;
        }
        const PriceReader prices{noNumber};
        bool priceRead = false;
        // The row number counts from 1; the column is the setting's own number.
        row.price = prices.read(field(priceColumn).toUpper(), r + 1, priceColumn, &priceRead);
        // A readable 0 passes here. An unreadable price has already been told before the row is
        // left out.
        if (columns.waybill && !priceRead) {
            count.left(true, true, true);
            continue;
        }
        if (saleColumn > 0)
            row.salePrice = prices.read(field(saleColumn).toUpper(), r + 1, saleColumn);
        row.code = codeColumn > 0 ? field(codeColumn).toUpper() : QString();
        row.unit = unitColumn > 0 ? field(unitColumn) : QString();
        rows.append(row);
        count.taken();
    }
    return rows;
}

QList<ImportedRow> ReadImportRowsByCells(const SheetBook& book, const ImportColumns& columns, QList<NoNumberCell>* noNumber,
                                         ImportTally* tally)
{
    const TallyCounter count{tally};
    count.start(book);
    QList<ImportedRow> rows;
    if (book.sheets.empty())
        return rows;
    const Sheet& sheet = book.sheets.front();
    const int quantityColumn = ImportColumn(columns.quantity);
    const int priceColumn = ImportColumn(columns.price);
    const int unitColumn = ImportColumn(columns.unit);
    const int saleColumn = columns.waybill ? ImportColumn(columns.salePrice) : 0;
    const int codeColumn = columns.waybill ? ImportColumn(columns.code) : 0;
    auto text = [&sheet](int row, int column) {
        // Settings count columns from 1 and CellText from 0. Only the first "." becomes ",", so
        // "12.5" is read as "12,5".
        QString t = CellText(sheet, row, column - 1).trimmed();
        const int dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            t[dot] = QLatin1Char(',');
        return t;
    };
    auto number = [&](int row, int column) { return column == 0 ? Money() : MoneyOrZero(text(row, column)); };
    QList<NoNumberCell> unread;
    // Unreadable prices are gathered per row in unread, and only when the caller asked for them.
    const PriceReader prices{noNumber ? &unread : nullptr};
    auto price = [&](int row, int column) { return column == 0 ? Money() : prices.read(text(row, column), row + 1, column); };
    ReadRowsUntilGap([&](int r) {
        ImportedRow row;
        row.name = ImportedName(columns.name, [&](int column) { return CellText(sheet, r, column - 1); });
        row.unit = unitColumn > 0 ? CellText(sheet, r, unitColumn - 1).trimmed() : QString();
        row.quantity = number(r, quantityColumn);
        // Only a quantity above 0 makes a line; "0", a negative or an unreadable quantity leaves
        // the row.
        if (row.name.isEmpty() || row.quantity <= Money()) {
            count.left(!row.name.trimmed().isEmpty() || !text(r, quantityColumn).isEmpty() || !text(r, priceColumn).isEmpty(),
                       row.quantity > Money(), !row.name.isEmpty());
            return false;
        }
        // Prices are told only for rows that otherwise are lines.
        unread.clear();
        row.price = price(r, priceColumn);
        row.salePrice = price(r, saleColumn);
        row.code = codeColumn > 0 ? CellText(sheet, r, codeColumn - 1).trimmed() : QString();
        // Both price cells are told, even for a waybill row that the next check leaves out.
        if (noNumber)
            noNumber->append(unread);
        // Unlike the lines route, a waybill price of 0 also leaves the row out.
        if (columns.waybill && row.price <= Money()) {
            count.left(true, true, true);
            return false;
        }
        rows.append(row);
        count.taken();
        return true;
    });
    return rows;
}

} // namespace sheets
