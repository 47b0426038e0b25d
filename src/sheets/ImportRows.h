#pragma once

// Rows of a partner's spreadsheet (a request, a waybill) read by the column
// settings kept for that partner, through either reading route.

#include "core/Money.h"
#include "sheets/SheetBook.h"

#include <QList>
#include <QString>

#include <functional>

namespace sheets {

// The partner's column settings. A column is a number or one or two letters.
// The name is a column, or several columns and quoted texts joined by "+".
struct ImportColumns {
    QString name;
    QString unit;
    QString quantity;
    QString price;
    bool withPrice = false;   // the price column is read
};

struct ImportedRow {
    QString name;
    QString unit;
    Money quantity;
    Money price;
};

// The column number of a setting (from 1); 0 when it is not a valid column.
int ImportColumn(const QString& setting);
// The name setting (unless it holds "+"), the quantity and the price settings
// are valid columns.
bool ImportColumnsValid(const ImportColumns& columns);
// The name by its setting: each "+"-separated part that begins with a double
// quote gives the text between its first and last characters, any other part
// the text of that column (nothing when it is not a valid column); the parts
// are joined without separators.
QString ImportedName(const QString& setting, const std::function<QString(int column)>& columnText);

// "Excel": the first sheet as tab-separated lines; a line whose quantity is not
// a number is skipped; a price that is not a number is 0.
QList<ImportedRow> ReadImportRowsByLines(const SheetBook& book, const ImportColumns& columns);
// "Calc": the first sheet cell by cell from the first row; a row with a name
// and a quantity above 0 is taken; 50 rows in a row without one end the reading.
QList<ImportedRow> ReadImportRowsByCells(const SheetBook& book, const ImportColumns& columns);

} // namespace sheets
