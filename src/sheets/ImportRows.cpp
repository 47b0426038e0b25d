#include "sheets/ImportRows.h"

#include "core/TextHelpers.h"
#include "sheets/ReadRoutes.h"

#include <QStringList>

namespace sheets {

int ImportColumn(const QString& setting)
{
    try {
        const int column = ColumnToNumber(setting).toInt();
        return column > 0 ? column : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool ImportColumnsValid(const ImportColumns& columns)
{
    if (!columns.name.contains(QLatin1Char('+')) && ImportColumn(columns.name) == 0)
        return false;
    return ImportColumn(columns.quantity) > 0 && ImportColumn(columns.price) > 0;
}

QString ImportedName(const QString& setting, const std::function<QString(int column)>& columnText)
{
    QString name;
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

Money MoneyOrZero(const QString& text)
{
    bool ok = false;
    const Money value = Money::parse(text, &ok);
    return ok ? value : Money();
}

} // namespace

QList<ImportedRow> ReadImportRowsByLines(const SheetBook& book, const ImportColumns& columns)
{
    QList<ImportedRow> rows;
    if (book.sheets.empty())
        return rows;
    const int quantityColumn = ImportColumn(columns.quantity);
    const int priceColumn = ImportColumn(columns.price);
    const int unitColumn = ImportColumn(columns.unit);
    for (const QString& line : TabSeparatedLines(book)) {
        auto field = [&line](int column) { return UnquoteField(TabLineField(line, column)); };
        bool ok = false;
        const Money quantity = Money::parse(field(quantityColumn), &ok);
        if (!ok)
            continue;
        ImportedRow row;
        row.quantity = quantity;
        row.price = MoneyOrZero(field(priceColumn).toUpper());
        row.name = ImportedName(columns.name, field);
        row.unit = unitColumn > 0 ? field(unitColumn) : QString();
        rows.append(row);
    }
    return rows;
}

QList<ImportedRow> ReadImportRowsByCells(const SheetBook& book, const ImportColumns& columns)
{
    QList<ImportedRow> rows;
    if (book.sheets.empty())
        return rows;
    const Sheet& sheet = book.sheets.front();
    const int quantityColumn = ImportColumn(columns.quantity);
    const int priceColumn = ImportColumn(columns.price);
    const int unitColumn = ImportColumn(columns.unit);
    auto number = [&sheet](int row, int column) {
        if (column == 0)
            return Money();
        QString text = CellText(sheet, row, column - 1).trimmed();
        const int dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = QLatin1Char(',');
        return MoneyOrZero(text);
    };
    ReadRowsUntilGap([&](int r) {
        ImportedRow row;
        row.name = ImportedName(columns.name, [&](int column) { return CellText(sheet, r, column - 1); });
        row.unit = unitColumn > 0 ? CellText(sheet, r, unitColumn - 1).trimmed() : QString();
        row.quantity = number(r, quantityColumn);
        row.price = number(r, priceColumn);
        if (row.name.isEmpty() || row.quantity <= Money())
            return false;
        rows.append(row);
        return true;
    });
    return rows;
}

} // namespace sheets
