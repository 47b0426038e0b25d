#pragma once

// Rows of a partner's spreadsheet (a request, a waybill) read by the column
// settings kept for that partner, through either reading route.

#include "core/Money.h"
#include "sheets/SheetBook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sheets {

// The partner's column settings. A column is a number or one or two letters.
// The name is a column, or several columns and quoted texts joined by "+".
struct ImportColumns {
    QString name;
    QString unit;
    QString quantity;
    QString price;
    bool withPrice = false; // the price column is read
    // A supplier's waybill: the price is the purchase price and a row needs
    // it; the recommended sale price and the goods code are read when their
    // columns are given.
    bool waybill = false;
    QString salePrice;
    QString code;
};

struct ImportedRow {
    QString name;
    QString unit;
    Money quantity;
    Money price;
    Money salePrice;
    QString code;
};

// A cell whose text should have been a price and is no number ("12,5 у.е."):
// row and column from 1, as the spreadsheet shows them.
struct NoNumberCell {
    int row = 0;
    int column = 0;
    QString text;
};

// What a reading took and what it left out, and why: rows that hold nothing
// in the columns read (empty rows) are not counted.
struct ImportTally {
    QString sheet; // the sheet read
    int taken = 0;
    int noQuantity = 0; // no quantity number (headings, notes)
    int noName = 0; // a quantity without a name (total rows)
    int noPrice = 0; // a waybill's line whose purchase price is no number above 0
    int left() const { return noQuantity + noName + noPrice; }
};
// "количество — C": a column looked at, its setting as typed (a single
// column in capitals).
QString LookedColumn(const QString& caption, const QString& setting);
// Rows a reading left out for one reason: "без наименования", 3.
struct LeftRows {
    QString reason;
    int count = 0;
};
// What the user is told of a reading of goods: with rows taken, their count
// after takenCaption and the reasons rows were left out (empty when none
// was); with none taken, that no goods line was found, naming the sheet (its
// name, or the first one) and the columns looked at, with the reasons or,
// without any, that those columns hold nothing. Reasons of no rows are not told.
QString ReadingAccount(const QString& takenCaption, int taken, const QString& sheet, const QStringList& looked,
                       const QList<LeftRows>& left);
// What the user is told of a reading: that no goods line was found, naming
// the sheet and the columns looked at; or how many lines were taken and why
// the other rows were not. Empty when every row holding anything was taken.
QString ImportTallyText(const ImportTally& tally, const ImportColumns& columns);

// A number as a spreadsheet shows it: blanks and group separators aside, a
// currency sign or unit before or after it ("1 234,50 ₽", "12,00 руб.").
bool ReadShownNumber(const QString& text, Money& value);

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

// Both routes count their rows in tally, when given.
// "Excel": the first sheet as tab-separated lines; a line whose quantity is not
// a number or that has no name is skipped (for a waybill also one without a
// purchase price); a
// price that is not a number is 0. Prices that are no number are told through
// noNumber for rows with a name and a quantity only (a total row is not told).
QList<ImportedRow> ReadImportRowsByLines(const SheetBook& book, const ImportColumns& columns,
                                         QList<NoNumberCell>* noNumber = nullptr, ImportTally* tally = nullptr);
// "Calc": the first sheet cell by cell from the first row; a row with a name
// and a quantity above 0 (for a waybill also a price above 0) is taken; 50
// rows in a row without one end the reading. A row with a name and a
// quantity whose price cell holds text that is no number is told through noNumber.
QList<ImportedRow> ReadImportRowsByCells(const SheetBook& book, const ImportColumns& columns,
                                         QList<NoNumberCell>* noNumber = nullptr, ImportTally* tally = nullptr);

} // namespace sheets
