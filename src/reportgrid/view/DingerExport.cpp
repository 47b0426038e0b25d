/*
 * Builds a spreadsheet document from a rectangle of the grid and hands it to the shared export
 * helpers, either straight to a file or under a progress window. DingerToSpreadsheet does the
 * cell-by-cell mapping. The frame's two export methods differ only in how the target program is
 * chosen. Both go through ExportAndShow, which picks the window to report over and shows any
 * exception instead of passing it on.
 */
#include "reportgrid/view/DingerExport.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "reportgrid/model/DingerData.h"
#include "reportgrid/view/DingerF3.h"
#include "sheets/SheetShow.h"
#include "widgets/ErrorMessage.h"
#include "widgets/RadioGroupSelect.h"
#include "widgets/SheetExport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>

using sheets::CellStyle;

sheets::Spreadsheet DingerToSpreadsheet(const TDingerData& grid, int col1, int row1, int col2, int row2, const QString& sheetName,
                                        sheets::SpreadsheetProgram program, const sheets::RowProgress& progress)
{
    sheets::Spreadsheet doc(program);
    doc.NewDocument();
    doc.SetSheetName(sheets::ValidSheetName(sheetName));
    const bool xlsx = program == sheets::SpreadsheetProgram::Excel;
    // Grid widths are scaled by 0.15, so a column 80 wide becomes 12.
    for (int c = col1; c <= col2; ++c)
        doc.SetColumnWidth(c, grid.ColWidth(c) * 0.15);
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const TDingerCellDataRecord* cell = grid.cell(c, r);
            // Cells the grid has no record for get neither a value nor a style.
            if (!cell)
                continue;
            CellStyle st;
            const struct {
                std::int32_t width;
                std::uint8_t side;
            } edges[] = {{cell->borderLeft, CellStyle::Left},
                         {cell->borderRight, CellStyle::Right},
                         {cell->borderTop, CellStyle::Top},
                         {cell->borderBottom, CellStyle::Bottom}};
            for (const auto& e : edges) {
                // Widths outside 1 to 4 draw no line. Widths 2 to 4 mark the edge thick. Width 1
                // is also marked medium in .xlsx on every edge but the left, and stays thin in
                // .ods.
                if (e.width < 1 || e.width > 4)
                    continue;
                st.borders |= e.side;
                if (e.width > 1)
                    st.thick |= e.side;
                else if (xlsx && e.side != CellStyle::Left)
                    st.medium |= e.side;
            }
            if (cell->alignment == 1)
                st.align = CellStyle::Align::Right;
            else if (cell->alignment == 2)
                st.align = CellStyle::Align::Center;
            st.wrap = cell->wordWrap;
            if (cell->kind == TDingerCellDataRecord::Kind::Number)
                st.numberFormat = cell->numberFormat.trimmed();
            // A style is added for every cell that has a record, including empty ones.
            const int style = doc.AddStyle(st);
            switch (cell->kind) {
            case TDingerCellDataRecord::Kind::Number:
                doc.SetNumber(r, c, cell->number.toDouble(), style);
                break;
            case TDingerCellDataRecord::Kind::Text:
                doc.SetText(r, c, cell->text, style);
                break;
            // Empty cells still take the style, so their borders, alignment and wrap reach the
            // sheet.
            case TDingerCellDataRecord::Kind::Empty:
                doc.SetStyle(r, c, style);
                break;
            }
        }
        // Progress is told after each row as rows done out of rows total. For rows 5 to 14,
        // finishing row 5 reports 1 of 10.
        if (progress)
            progress(r - row1 + 1, row2 - row1 + 1);
    }
    return doc;
}

namespace {

// An empty sheet name falls back to a fixed title for the export file and the progress window.
QString ExportTitle(const QString& sheetName)
{
    return sheetName.isEmpty() ? QStringLiteral("Pantrix") : sheetName;
}

} // namespace

QString WriteDingerSpreadsheet(const TDingerData& grid, int col1, int row1, int col2, int row2, const QString& sheetName,
                               sheets::SpreadsheetProgram program)
{
    return sheets::SaveExportFile(DingerToSpreadsheet(grid, col1, row1, col2, row2, sheetName, program), ExportTitle(sheetName));
}

namespace {

// The grid's export under the progress window; errors and "Отмена" are told
// over the frame, or over the active window when the frame is a hidden one
// made for the export.
void ExportAndShow(TfrmDingerF3& frame, int col1, int row1, int col2, int row2, const QString& sheetName,
                   sheets::SpreadsheetProgram program)
{
    // A hidden frame has no place on screen, so messages go over the active window instead.
    QWidget* owner = frame.isVisible() ? &frame : QApplication::activeWindow();
    try {
        // The document is built inside RunSheetExport's callback, with its step as row progress.
        // Any exception leaving RunSheetExport is shown over owner rather than passed to the
        // caller.
        RunSheetExport(owner, ExportTitle(sheetName), [&](const sheets::RowProgress& step) {
            return DingerToSpreadsheet(frame.data(), col1, row1, col2, row2, sheetName, program, step);
        });
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
    }
}

} // namespace

void TfrmDingerF3::ExportToExcel(int col1, int row1, int col2, int row2, const QString& sheetName)
{
    ExportAndShow(*this, col1, row1, col2, row2, sheetName, sheets::SpreadsheetProgram::Excel);
}

void TfrmDingerF3::ExportToSpreadsheet(int col1, int row1, int col2, int row2, const QString& sheetName)
{
    int index = 0;
    // A cancelled choice exports nothing. Index 1 picks Calc and any other index Excel, with Excel
    // preselected by the starting index 0.
    if (!TfrmRadioGroupSelect::Select(this, QStringLiteral("Выберите программу для экспортирования"),
                                      {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice.org Calc")}, index))
        return;
    ExportAndShow(*this, col1, row1, col2, row2, sheetName,
                  index == 1 ? sheets::SpreadsheetProgram::Calc : sheets::SpreadsheetProgram::Excel);
}
