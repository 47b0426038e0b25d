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

// What the workbook stream of an .xls declares before its cells: the ranges
// of its sheets (last row × last column each, added up) and the number of
// texts in its table of shared texts, with the stream's size, which bounds
// how many texts it can really hold. found is false when the file has no
// workbook stream that can be read.
struct XlsDeclared {
    bool found = false;
    qint64 cells = 0;
    qint64 sharedTexts = 0;
    qint64 streamBytes = 0;
};
XlsDeclared ReadXlsDeclared(const QByteArray& file);

// The workbook stream of the file alone in a compound file of the plainest
// layout: a root entry named "Root Entry", the stream in whole sectors (never
// in the mini stream), one FAT listed in the header. Some writers lay their
// compound files out in ways that the reading library does not follow,
// although the stream itself is sound. Empty when the file has no workbook
// stream that can be read, or one too long for such a file (over 7 MB).
QByteArray PlainCompoundFile(const QByteArray& file);

} // namespace sheets::files
