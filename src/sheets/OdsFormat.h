#pragma once

// What the .ods writer and reader share: number styles and column widths.

#include <QByteArray>
#include <QString>

namespace sheets::files {

// The OpenDocument data style named name for a number format code ("#0.00",
// "0%", "@", "dd.mm.yyyy"); the code itself goes into its title so that it reads
// back as written. Empty for the general format.
QByteArray OdsDataStyle(const QString& name, const QString& code);

// Column widths are kept in characters of the standard font; the file holds
// lengths. One character is taken as 7 pixels plus 5 pixels of margin per column
// at 96 pixels per inch, as spreadsheets convert it.
QByteArray OdsColumnWidth(double characters); // "1.2500in"
double WidthCharactersFromInches(double inches); // rounded to hundredths

} // namespace sheets::files
