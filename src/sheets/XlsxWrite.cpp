// Writing .xlsx with libxlsxwriter.

#include "sheets/SheetFiles.h"

#include <xlsxwriter.h>

#include <QSet>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace sheets::files {

namespace {

// Longer texts are cut to this many UTF-16 units before they are written.
constexpr int MaxStringLength = 32767; // what a cell of the format holds

// Builds one format per style. The workbook owns the format, which goes when the workbook is
// closed or freed.
lxw_format* MakeFormat(lxw_workbook* wb, const CellStyle& st)
{
    lxw_format* f = workbook_add_format(wb);
    if (!st.numberFormat.isEmpty())
        format_set_num_format(f, st.numberFormat.toUtf8().constData());
    switch (st.align) {
    case CellStyle::Align::Left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
    case CellStyle::Align::Center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
    case CellStyle::Align::Right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
    case CellStyle::Align::General:
        break;
    }
    if (st.wrap)
        format_set_text_wrap(f);
    const auto weight = [&st](std::uint8_t side) -> std::uint8_t {
        // Thick wins over medium for a side, and a side in neither gets a thin line. Left set in
        // both thick and medium gives thick.
        return (st.thick & side) ? LXW_BORDER_THICK : (st.medium & side) ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    };
    // Only sides present in borders get a line; thick or medium bits for other sides change
    // nothing.
    if (st.borders & CellStyle::Left)
        format_set_left(f, weight(CellStyle::Left));
    if (st.borders & CellStyle::Top)
        format_set_top(f, weight(CellStyle::Top));
    if (st.borders & CellStyle::Right)
        format_set_right(f, weight(CellStyle::Right));
    if (st.borders & CellStyle::Bottom)
        format_set_bottom(f, weight(CellStyle::Bottom));
    if (st.bold)
        format_set_bold(f);
    return f;
}

void Check(lxw_error e)
{
    // Any library error becomes a runtime_error carrying the library's message. The catch below
    // then frees the workbook before passing it on.
    if (e != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(e));
}

} // namespace

void WriteXlsx(const SheetBook& book, const QString& path, const RowProgress& progress)
{
    lxw_workbook_options options{};
    // With constant memory off, the library keeps the whole workbook in memory until it is closed,
    // and cells need not arrive row by row.
    options.constant_memory = LXW_FALSE;
    options.use_zip64 = LXW_TRUE; // large sheets need it
    lxw_workbook* wb = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    if (!wb)
        throw std::runtime_error("workbook_new");

    const int total = BookRowCount(book);
    int done = 0;
    try {
        std::vector<lxw_format*> formats;
        formats.reserve(book.styles.size());
        for (const CellStyle& st : book.styles)
            formats.push_back(st == CellStyle{} ? nullptr : MakeFormat(wb, st));

        QSet<QString> used;
        // An empty book still gets one blank sheet.
        const std::size_t sheetCount = std::max<std::size_t>(book.sheets.size(), 1);
        for (std::size_t i = 0; i < sheetCount; ++i) {
            static const Sheet blank;
            const Sheet& sheet = i < book.sheets.size() ? book.sheets[i] : blank;
            QString name = ValidSheetName(sheet.name);
            // Names are compared without case. A repeat takes the name cut to 26 characters plus "
            // (n)", counting from 2: "Sales" taken twice becomes "Sales (2)".
            for (int n = 2; used.contains(name.toLower()); ++n)
                name = ValidSheetName(sheet.name).left(26) + QStringLiteral(" (%1)").arg(n);
            used.insert(name.toLower());
            lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());
            if (!ws)
                throw std::runtime_error("workbook_add_worksheet");

            for (const auto& [column, width] : sheet.columnWidths)
                Check(worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr));

            for (int r = 0; r < sheet.rowCount(); ++r) {
                for (const Sheet::Entry& e : sheet.row(r)) {
                    const Cell& c = e.cell;
                    // Style 0 and any index outside formats write without a format.
                    lxw_format* f = c.style > 0 && c.style < int(formats.size()) ? formats[std::size_t(c.style)] : nullptr;
                    const lxw_row_t row = lxw_row_t(r);
                    const lxw_col_t col = lxw_col_t(e.column);
                    switch (c.type) {
                    case Cell::Type::Empty:
                        // An empty cell is written, as a blank, only to keep its format.
                        if (f)
                            Check(worksheet_write_blank(ws, row, col, f));
                        break;
                    case Cell::Type::Number:
                        // NaN and infinities are not written as numbers; the cell keeps only its
                        // format, if it has one.
                        if (std::isfinite(c.number))
                            Check(worksheet_write_number(ws, row, col, c.number, f));
                        else if (f)
                            Check(worksheet_write_blank(ws, row, col, f));
                        break;
                    case Cell::Type::Text:
                        if (c.text.isEmpty()) {
                            if (f)
                                Check(worksheet_write_blank(ws, row, col, f));
                        } else {
                            Check(worksheet_write_string(ws, row, col, c.text.left(MaxStringLength).toUtf8().constData(), f));
                        }
                        break;
                    case Cell::Type::Formula:
                        // Kept as its last result: formulas are not carried between formats.
                        if (c.formulaIsText)
                            Check(worksheet_write_string(ws, row, col, c.formulaText.left(MaxStringLength).toUtf8().constData(),
                                                         f));
                        else if (std::isfinite(c.number))
                            Check(worksheet_write_number(ws, row, col, c.number, f));
                        break;
                    }
                }
                // Progress counts the rows done across all sheets and is called once per row,
                // empty rows included.
                if (progress)
                    progress(++done, total);
            }
        }
    } catch (...) {
        // The library writes the file only when the workbook closes: dropping
        // it writes nothing (the caller removes the empty file).
        lxw_workbook_free(wb);
        throw;
    }
    // Closing writes the file and frees the workbook, and its error is thrown like any other.
    Check(workbook_close(wb));
}

} // namespace sheets::files
