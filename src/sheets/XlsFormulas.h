#pragma once

// The results that formula cells of an .xls workbook keep: the library that
// reads the rest of the file leaves those cells out, so a price computed by a
// formula would read as nothing.

#include <QByteArray>
#include <QString>

#include <vector>

namespace sheets::files {

struct XlsFormulaResult {
    int sheet = 0; // in the order of the workbook's sheets
    int row = 0;
    int column = 0;
    bool isText = false;
    double number = 0; // a number, or 1/0 for TRUE/FALSE
    QString text;
};

// The formula cells of every worksheet with their last results (error
// results left out). A file that is not a compound file with a BIFF8
// workbook stream gives none; damaged parts end the reading early.
std::vector<XlsFormulaResult> ReadXlsFormulaResults(const QByteArray& file);

} // namespace sheets::files
