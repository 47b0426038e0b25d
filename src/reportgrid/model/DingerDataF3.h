#pragma once

#include "reportgrid/model/DingerData.h"

#include <QList>
#include <QStringList>

// The second layer of the grid's model: writing runs of cells with a frame,
// outlines, range sums and the list of cells the user changed.
class TDingerDataF3 : public TDingerData {
public:
    // Alignment codes of the cell: 0 left, 1 right, 2 centre.
    void PutCellNumber(int col, int row, int alignment, const QString& format, Money number);
    // Align: 0 left, 1 centre, 2 right.
    void PutCellText(int col, int row, const QString& text, int align);

    // FrameKind: 0 none; 1 an outline round the run; 2 a box on each written
    // cell; 3 an underline on every cell of the run. Too many values throw
    // before anything is written.
    void FillCellNumbers_Row(int col1, int col2, int row, const QString& format, const QList<Money>& values, int frameKind);
    void FillCellNumbers_Col(int col, int row1, int row2, const QString& format, const QList<Money>& values, int frameKind);
    // An empty text leaves its cell untouched.
    void FillCellTexts_Row(int col1, int col2, int row, int align, const QStringList& values, int frameKind);
    // Every text is written, empty ones too.
    void FillCellTexts_Col(int col, int row1, int row2, int align, const QStringList& values, int frameKind);

    void FrameRowRun(int col1, int col2, int row);
    void FrameColRun(int col, int row1, int row2);
    // Cells whose value is no number add nothing.
    Money SumRange(int col1, int row1, int col2, int row2) const;

    // Cells changed by editing, in the order of their first change.
    TXYList& ChangedCells() { return m_changed; }
    // Takes the first changed cell off the list; false when it is empty.
    bool PopChangedCell(int& col, int& row);

    // An edit typed into a cell when no handler takes it: stores the text or
    // number and notes the cell when its value changed. A text that is not a
    // number typed into a numeric cell changes nothing.
    void ApplyEditText(int col, int row, const QString& text);

private:
    enum class Run { Row, Col };
    void frameRun(Run run, int fixed, int from, int to, int count, int frameKind);

    TXYList m_changed;
};
