#pragma once

#include "core/CommandList.h"
#include "reportgrid/model/DingerCells.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

// The report grid without its widget: the cells, the drawn grid's geometry
// (column and row counts, fixed columns and rows, widths, heights, grid
// lines), the bulk-formatting areas and the text format. The widget draws
// from it; reports, exchange files and tests use it directly.
class TDingerData {
public:
    TDingerData();
    virtual ~TDingerData();
    TDingerData(const TDingerData&) = delete;
    TDingerData& operator=(const TDingerData&) = delete;

    // --- Cells. Setters make the cell when it is missing, then repaint unless updating.
    void SetCellText(int col, int row, const QString& text);
    void SetCellNumber(int col, int row, Money number);
    void ClearCellValue(int col, int row);
    void SetCellNumberFormat(int col, int row, const QString& format);
    void SetCellAlignment(int col, int row, int alignment);
    // −1 keeps that edge.
    void SetCellBorders(int col, int row, int left, int right, int top, int bottom);
    void SetCellWordWrap(int col, int row, bool flag);
    void SetCellColor(int col, int row, TDingerColor color);
    void SetCellTextColor(int col, int row, TDingerColor color);
    void SetCellData(int col, int row, const QString& data);
    void SetCellParam(int col, int row, const QString& value, const QString& name);

    // Getters never make a cell; without one they give the defaults.
    QString GetCellText(int col, int row) const;
    // 0 without a value; a text that is not a number throws UserError.
    Money GetCellNumber(int col, int row) const;
    int CellValueType(int col, int row) const;
    bool CellExists(int col, int row) const { return m_cells.find(col, row) != nullptr; }
    QString GetCellNumberFormat(int col, int row) const;
    int GetCellAlignment(int col, int row) const;
    void GetCellBorders(int col, int row, int& left, int& right, int& top, int& bottom) const;
    bool GetCellWordWrap(int col, int row) const;
    TDingerColor GetCellColor(int col, int row) const;
    TDingerColor GetCellTextColor(int col, int row) const;
    QString GetCellData(int col, int row) const;
    QString GetCellParam(int col, int row, const QString& name) const;
    const TDingerCellDataRecord* cell(int col, int row) const { return m_cells.find(col, row); }
    // The value as the grid shows it: formatted by the cell's number format,
    // else the number in the local notation, or the text; empty without a value.
    QString DisplayText(int col, int row) const;
    static QString DisplayText(const TDingerCellDataRecord& cell, const QLocale& locale = QLocale());

    // --- Store and grid.
    void BeginUpdate();
    void EndUpdate();
    void SetRedraw(bool flag) { m_updating = !flag; }
    bool IsUpdating() const { return m_updating; }
    void ClearCells();
    void InsertRows(int row, int count);
    int DataColCount() const { return m_cells.colCount(); }
    int DataRowCount() const { return m_cells.rowCount(); }
    std::size_t CellCount() const { return m_cells.cellCount(); }

    void SetGridSize(int fixedCols, int fixedRows, int dataCols, int dataRows);
    int GridColCount() const { return int(m_colWidths.size()); }
    int GridRowCount() const { return int(m_rowHeights.size()); }
    void SetGridColCount(int count);
    void SetGridRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    // Outside the grid: the default width or height.
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    int DefaultColWidth() const { return m_defaultColWidth; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    bool HorzLines() const { return m_horzLines; }
    bool VertLines() const { return m_vertLines; }
    void SetHorzLines(bool on);
    void SetVertLines(bool on);
    // Grows with every change of sizes, widths or heights.
    quint64 GeometryRevision() const { return m_geometryRevision; }

    // --- Areas for bulk formatting (inclusive bounds).
    void ClearAreas() { m_areas.clear(); }
    void AddArea(int col1, int row1, int col2, int row2);
    void SetAreasBorders(int left, int right, int top, int bottom);
    void SetAreasColor(TDingerColor color);

    // --- Text format.
    QString SaveToText(int col1, int row1, int col2, int row2) const;
    // Runs the commands of text with X and Y shifted by the offsets. Stops at
    // the first error (what was loaded stays) and passes it on.
    void LoadFromText(int colOffset, int rowOffset, const QString& text);
    TCommandList& CommandList() { return m_commands; }

    // Asked to repaint after a change when not updating (sizes changed when
    // GeometryRevision moved on).
    std::function<void()> onRepaint;

    TDingerColor LinkColor = clBlue;

protected:
    // Appends extra text at the end of a save (the counters' _MCR).
    std::function<QString()> m_saveHook;
    void changed();
    void geometryChanged();
    TDingerCellDataRecord& write(int col, int row);

private:
    void registerCommands();
    int loadInt(const QString& arguments, int n) const;

    TDingerCellData m_cells;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 20;
    bool m_horzLines = true;
    bool m_vertLines = true;
    quint64 m_geometryRevision = 0;
    bool m_updating = false;

    struct Area {
        int col1, row1, col2, row2;
    };
    std::vector<Area> m_areas;

    TCommandList m_commands;
    int m_loadColOffset = 0;
    int m_loadRowOffset = 0;
    int m_loadCol = 0;
    int m_loadRow = 0;
};

// Reads a whole decimal number of a command argument; throws UserError with
// the conversion message otherwise.
int DingerArgumentToInt(const QString& text);
