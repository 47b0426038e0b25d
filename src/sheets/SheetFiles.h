#pragma once

// The file formats behind the spreadsheet layer. Writers write exactly the path
// given (the caller makes it a temporary file) and throw std::runtime_error
// with a reason; readers throw SheetError with the text for the user.

#include "sheets/SheetBook.h"

#include "core/XmlShape.h"

#include <QByteArray>
#include <QString>

namespace sheets::files {

// Every row of every sheet is told to progress as it is written.
void WriteXlsx(const SheetBook& book, const QString& path, const RowProgress& progress = {});
void WriteOds(const SheetBook& book, const QString& path, const RowProgress& progress = {});
// The rows the writers tell: those of all sheets.
int BookRowCount(const SheetBook& book);

// .xlsx and .ods from their bytes (already checked to be a zip of that kind).
SheetBook ReadXlsx(const QByteArray& bytes, const QString& fileName);
SheetBook ReadOds(const QByteArray& bytes, const QString& fileName);
SheetBook ReadCsv(const QByteArray& bytes, const QString& fileName);
SheetBook ReadXls(const QString& path, const QByteArray& bytes);
// Adds to the book the texts an .xlsx keeps inline in its cells.
void AddInlineTexts(const QByteArray& bytes, SheetBook& book);

// Largest amounts the readers accept, so that a damaged or hostile file cannot
// take all memory.
inline constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
// A waybill or a goods list of tens of thousands of lines unpacks to a few
// megabytes: the unpacked bytes of a zip are counted as they come out, over
// all its entries, whatever sizes the archive declares.
inline constexpr qint64 MaxUnpackedBytes = 64LL * 1024 * 1024;
inline constexpr std::size_t MaxReadCells = 8'000'000;
// The XML of a zip, over all its parts: nesting, attributes of one element
// and elements. A waybill's sheet nests five deep, its elements carry a few
// attributes, and 64 MB unpacked hold about three million cells.
inline constexpr xmlshape::Limits XmlLimits{256, 256, 10'000'000};
// An .xls: the cells its sheets declare together (their ranges, which the
// reading library allocates at 16 bytes a cell before any cell is read: at
// most 128 MB). The texts its table of shared texts declares are checked
// against what its bytes can hold.
inline constexpr qint64 MaxXlsDeclaredCells = qint64(MaxReadCells);
// The reading routes' output (the tab-separated lines) holds at most
// MaxReadCells cells and this many bytes of text (UTF-16).
inline constexpr qint64 MaxRouteBytes = MaxFileBytes;

} // namespace sheets::files
