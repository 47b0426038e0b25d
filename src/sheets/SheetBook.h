#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace sheets {

// How a cell looks: number format, alignment, wrapping, borders, bold.
struct CellStyle {
    enum class Align : std::uint8_t { General, Left, Center, Right };
    enum Border : std::uint8_t { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    QString numberFormat; // "" = general; e.g. "#0.00", "#,##0.00", "0.####", "@"
    Align align = Align::General;
    bool wrap = false;
    std::uint8_t borders = None; // lines on the sides named, thin unless below
    bool bold = false;
    // Last, so that styles written as {format, align, wrap, borders, bold} keep their meaning.
    std::uint8_t medium = None; // sides of borders drawn with a medium line
    std::uint8_t thick = None; // sides of borders drawn with a thick line

    bool operator==(const CellStyle&) const = default;

    // A table cell: thin lines on all sides, with the number format given.
    static CellStyle Boxed(const QString& numberFormat = QString())
    {
        CellStyle style;
        style.numberFormat = numberFormat;
        style.borders = All;
        return style;
    }
};

struct Cell {
    enum class Type : std::uint8_t { Empty, Number, Text, Formula };

    Type type = Type::Empty;
    int style = 0; // index into SheetBook::styles; 0 is the plain style
    double number = 0; // Number; the result of a Formula when it is a number
    QString text; // Text; for a Formula its text ("=SUM(A1:A3)")
    QString formulaText; // the result of a Formula when it is a text
    bool formulaIsText = false;

    bool isEmpty() const { return type == Type::Empty; }
};

// One sheet: rows of cells (rows and columns from 0; a row keeps only the cells
// it has, in column order) and column widths in characters of the standard
// font (the unit spreadsheets show).
class Sheet {
public:
    struct Entry {
        int column;
        Cell cell;
    };

    QString name;
    std::map<int, double> columnWidths;

    const Cell& cell(int row, int column) const; // an empty cell when there is none
    Cell& at(int row, int column); // made when missing
    Cell* find(int row, int column); // nullptr when missing
    int rowCount() const { return int(m_rows.size()); }
    const std::vector<Entry>& row(int r) const;
    int columnCount(int row) const; // last column held in that row + 1
    int columnCount() const; // the widest row
    double columnWidth(int column) const; // 0 when not set
    std::size_t cellCount() const { return m_cells; }

private:
    std::vector<std::vector<Entry>> m_rows;
    std::size_t m_cells = 0;
};

// A workbook: its sheets and the styles its cells refer to.
struct SheetBook {
    std::vector<Sheet> sheets;
    std::vector<CellStyle> styles{CellStyle{}};

    // The index of an equal style, added when it is new.
    int styleIndex(const CellStyle& style);
    const CellStyle& styleOf(const Cell& c) const;
};

// Told the rows done so far of all rows of the work (a book written, a
// document filled). It may throw (OperationCancelled) to stop the work
// between two rows; the error passes on as it was thrown.
using RowProgress = std::function<void(int done, int total)>;

// Limits of the files the program writes and reads (those of .xlsx).
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

} // namespace sheets

namespace sheets {

// A sheet name every spreadsheet file accepts: without []:*?/\, at most 31
// characters, not empty ("Лист1").
QString ValidSheetName(const QString& name);

} // namespace sheets
