// Reading .xls (BIFF) with FreeXL: texts and numbers; dates become day numbers
// with a date format. FreeXL gives neither formats nor widths, and leaves
// formula cells out: their last results are read from the file here.

#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"
#include "sheets/XlsFormulas.h"

#include <freexl.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryFile>
#include <QTime>

namespace sheets::files {

namespace {

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

// "2026-12-13", "2026-12-13 10:30:00", "10:30:00" → days since 30 December 1899.
bool DayNumber(const QString& text, int type, double* days)
{
    const QDate origin(1899, 12, 30);
    if (type == FREEXL_CELL_TIME) {
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        *days = t.msecsSinceStartOfDay() / 86400000.0;
        return t.isValid();
    }
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    *days = double(origin.daysTo(d));
    if (type == FREEXL_CELL_DATETIME) {
        const QTime t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            *days += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return true;
}

} // namespace

SheetBook ReadXls(const QString& path, const QByteArray& bytes)
{
    auto damaged = [&] { return SheetError(SheetMsg::Damaged.arg(path)); };
    // The reading library allocates every sheet's declared range and the
    // declared table of texts as it opens the file: sizes taken from the file
    // are checked first, against a cap and against what its bytes can hold
    // (a text takes three bytes at least).
    const XlsDeclared declared = ReadXlsDeclared(bytes);
    if (!declared.found || declared.sharedTexts > declared.streamBytes / 3)
        throw damaged();
    if (declared.cells > MaxXlsDeclaredCells) {
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        throw SheetError(
            SheetMsg::XlsDeclaresTooMuch.arg(path, russian.toString(declared.cells), russian.toString(MaxXlsDeclaredCells)));
    }
    QTemporaryFile plain;
    Handle handle; // closed before the plain file goes
    if (freexl_open(QFile::encodeName(path).constData(), &handle.h) != FREEXL_OK) {
        // A compound file laid out otherwise than the library follows
        // (SheetJS names the root entry "R", and the library reads no sheet
        // from a small workbook stream it keeps in the mini stream): its
        // workbook stream is read anew from a plain compound file.
        if (handle.h)
            freexl_close(handle.h);
        handle.h = nullptr;
        const QByteArray repacked = PlainCompoundFile(bytes);
        if (repacked.isEmpty() || !plain.open() || plain.write(repacked) != repacked.size() || !plain.flush()
            || freexl_open(QFile::encodeName(plain.fileName()).constData(), &handle.h) != FREEXL_OK)
            throw damaged();
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        throw damaged();

    SheetBook book;
    CellStyle dateStyle, dateTimeStyle, timeStyle;
    dateStyle.numberFormat = QStringLiteral("dd.mm.yyyy");
    dateTimeStyle.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm:ss");
    timeStyle.numberFormat = QStringLiteral("hh:mm:ss");
    std::size_t cells = 0;
    for (unsigned int s = 0; s < sheetCount && s < 1024; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.h, static_cast<unsigned short>(s), &name) != FREEXL_OK
            || freexl_select_active_worksheet(handle.h, static_cast<unsigned short>(s)) != FREEXL_OK)
            throw damaged();
        Sheet& sheet = book.sheets.emplace_back();
        sheet.name = QString::fromUtf8(name ? name : "");
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle.h, &rows, &columns) != FREEXL_OK)
            throw damaged();
        for (unsigned int r = 0; r < rows && r < unsigned(MaxRows); ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle.h, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                    continue;
                if (++cells > MaxReadCells)
                    throw SheetError(SheetMsg::TooLarge.arg(path));
                Cell& cell = sheet.at(int(r), int(c));
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.type = Cell::Type::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.type = Cell::Type::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const QString text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    double days = 0;
                    if (DayNumber(text, v.type, &days)) {
                        cell.type = Cell::Type::Number;
                        cell.number = days;
                        cell.style = book.styleIndex(v.type == FREEXL_CELL_DATE       ? dateStyle
                                                         : v.type == FREEXL_CELL_TIME ? timeStyle
                                                                                      : dateTimeStyle);
                    } else {
                        cell.type = Cell::Type::Text;
                        cell.text = text;
                    }
                    break;
                }
                default:
                    cell.type = Cell::Type::Text;
                    cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                }
            }
        }
    }
    // Formula cells take the results the file keeps for them.
    for (const XlsFormulaResult& r : ReadXlsFormulaResults(bytes)) {
        if (r.sheet < 0 || std::size_t(r.sheet) >= book.sheets.size() || r.row >= MaxRows || r.column > 16383)
            continue;
        Sheet& sheet = book.sheets[std::size_t(r.sheet)];
        if (sheet.find(r.row, r.column))
            continue;
        if (++cells > MaxReadCells)
            throw SheetError(SheetMsg::TooLarge.arg(path));
        Cell& cell = sheet.at(r.row, r.column);
        if (r.isText) {
            cell.type = Cell::Type::Text;
            cell.text = r.text;
        } else {
            cell.type = Cell::Type::Number;
            cell.number = r.number;
        }
    }
    return book;
}

} // namespace sheets::files
