#pragma once

#include "core/Money.h"
#include "reportgrid/model/DingerDataIntermediate.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What the saved reports share when they lay themselves out in a report grid:
// rows and columns are tagged by hidden parameters (name = "Y", or a value
// such as a document's key) so that a saved report can be read back by its
// tags; a cell with "H" = "1" opens its documents.
namespace reports {

inline const QString TagYes = QStringLiteral("Y");
inline const QString OpensDocument = QStringLiteral("H");
inline const QString MoneyFormat = QStringLiteral("#0.00");
inline const QString CounterFormat = QStringLiteral("#");

// "dd.mm.yyyy".
QString DayText(const QDate& day);
// The month's name in the nominative, lower case: "январь" ... "декабрь".
QString MonthName(int month);

class ReportLayout {
public:
    explicit ReportLayout(TDingerDataIntermediate& grid) : m_grid(grid) { }
    // Ends the grid's update begun by Start (one repaint for the whole build).
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    TDingerDataIntermediate& grid() { return m_grid; }

    // Clears the grid for a new build: no cells, counters from 0, no grid
    // lines (reports draw their own borders); the grid is not repainted until
    // the layout goes, unless it was being updated already.
    void Start();
    // Fixes the grid's size to the cells written; no fixed rows or columns.
    void Finish();

    // A new column or row tagged with name = "Y".
    int NewTaggedCol(const QString& tag);
    int NewTaggedRow(const QString& tag);
    // A new row tagged with several names and values.
    int NewRow(const QStringList& tags, const QStringList& values);
    // A new row without tags.
    int NewRow() { return m_grid.NewRow(); }

    void Text(int col, int row, const QString& text, int align = 0);
    // A number, right-aligned in the format.
    void Number(int col, int row, Money value, const QString& format = MoneyFormat);
    // A box round every cell of a row from col1 to col2.
    void Box(int col1, int col2, int row);
    // One edge over a run of cells (left, right, top, bottom: 1 sets it, −1 keeps it).
    void Edges(int col1, int col2, int row, int left, int right, int top, int bottom);
    void OpensDocuments(int col, int row);

private:
    TDingerDataIntermediate& m_grid;
    bool m_ownUpdate = false;
};

// The first column or row tagged name = "Y"; −1 when none.
int TaggedCol(const TDingerDataIntermediate& grid, const QString& tag);
int TaggedRow(const TDingerDataIntermediate& grid, const QString& tag);
// The number in a cell; 0 for an empty cell or a text that is not a number.
Money NumberIn(const TDingerDataIntermediate& grid, int col, int row);

} // namespace reports
