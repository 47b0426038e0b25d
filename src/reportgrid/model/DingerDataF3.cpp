/*
 * Builds on the base grid model with calls that write a run of numbers or texts along one row or
 * column and then frame it with an outline, per-cell boxes or underlines, all through
 * SetCellBorders. ApplyEditText records edited cells in a list that PopChangedCell drains from the
 * front, and SumRange adds up a rectangle of cells.
 */
#include "reportgrid/model/DingerDataF3.h"

#include "core/UserError.h"
#include "reportgrid/model/DingerTexts.h"

#include <QLocale>

void TDingerDataF3::PutCellNumber(int col, int row, int alignment, const QString& format, Money number)
{
    SetCellNumber(col, row, number);
    SetCellNumberFormat(col, row, format);
    SetCellAlignment(col, row, alignment);
}

void TDingerDataF3::PutCellText(int col, int row, const QString& text, int align)
{
    // Translates the caller's codes (0 left, 1 centre, 2 right) into the cell's (0 left, 1 right,
    // 2 centre): 1 becomes 2, 2 becomes 1, and anything else 0.
    SetCellAlignment(col, row, align == 1 ? 2 : align == 2 ? 1 : 0);
    SetCellText(col, row, text);
}

void TDingerDataF3::frameRun(Run run, int fixed, int from, int to, int count, int frameKind)
{
    // fixed is the row for a Row run and the column for a Col run; kind 1 outlines from..to
    // whatever count is, kind 2 boxes only the first count cells starting at from, kind 3
    // underlines every cell from..to and keeps their other edges, and other kinds do nothing.
    switch (frameKind) {
    case 1:
        if (run == Run::Row)
            FrameRowRun(from, to, fixed);
        else
            FrameColRun(fixed, from, to);
        break;
    case 2:
        for (int i = 0; i < count; ++i)
            if (run == Run::Row)
                SetCellBorders(from + i, fixed, 1, 1, 1, 1);
            else
                SetCellBorders(fixed, from + i, 1, 1, 1, 1);
        break;
    case 3:
        for (int i = from; i <= to; ++i)
            if (run == Run::Row)
                SetCellBorders(i, fixed, -1, -1, -1, 1);
            else
                SetCellBorders(fixed, i, -1, -1, -1, 1);
        break;
    default:
        break;
    }
}

void TDingerDataF3::FillCellNumbers_Row(int col1, int col2, int row, const QString& format, const QList<Money>& values,
                                        int frameKind)
{
    // Checked before writing, so too many values change nothing; fewer values leave the tail of
    // the run untouched.
    if (values.size() > col2 - col1 + 1)
        throw UserError(DingerMsg::FillNumbersRow);
    for (int i = 0; i < values.size(); ++i)
        PutCellNumber(col1 + i, row, 1, format, values[i]);
    frameRun(Run::Row, row, col1, col2, int(values.size()), frameKind);
}

void TDingerDataF3::FillCellNumbers_Col(int col, int row1, int row2, const QString& format, const QList<Money>& values,
                                        int frameKind)
{
    if (values.size() > row2 - row1 + 1)
        throw UserError(DingerMsg::FillNumbersCol);
    for (int i = 0; i < values.size(); ++i)
        PutCellNumber(col, row1 + i, 1, format, values[i]);
    frameRun(Run::Col, col, row1, row2, int(values.size()), frameKind);
}

void TDingerDataF3::FillCellTexts_Row(int col1, int col2, int row, int align, const QStringList& values, int frameKind)
{
    if (values.size() > col2 - col1 + 1)
        throw UserError(DingerMsg::FillTextsRow);
    for (int i = 0; i < values.size(); ++i)
        if (!values[i].isEmpty()) {
            PutCellText(col1 + i, row, values[i], align);
            if (frameKind == 2)
                SetCellBorders(col1 + i, row, 1, 1, 1, 1);
        }
    // Kind 2 has already boxed only the non-empty cells above, so frameRun is skipped; it would
    // box the first count cells, empties included.
    if (frameKind != 2)
        frameRun(Run::Row, row, col1, col2, int(values.size()), frameKind);
}

void TDingerDataF3::FillCellTexts_Col(int col, int row1, int row2, int align, const QStringList& values, int frameKind)
{
    if (values.size() > row2 - row1 + 1)
        throw UserError(DingerMsg::FillTextsCol);
    for (int i = 0; i < values.size(); ++i)
        PutCellText(col, row1 + i, values[i], align);
    frameRun(Run::Col, col, row1, row2, int(values.size()), frameKind);
}

void TDingerDataF3::FrameRowRun(int col1, int col2, int row)
{
    // A run of one cell, or one with reversed bounds, gets a full box on col1 alone.
    if (col2 <= col1) {
        SetCellBorders(col1, row, 1, 1, 1, 1);
        return;
    }
    // Inner edges are set to 0 explicitly, wiping earlier boxes; for columns 2 to 4, column 2 gets
    // (1,0,1,1), column 3 (0,0,1,1) and column 4 (0,1,1,1).
    for (int c = col1; c <= col2; ++c)
        SetCellBorders(c, row, c == col1 ? 1 : 0, c == col2 ? 1 : 0, 1, 1);
}

void TDingerDataF3::FrameColRun(int col, int row1, int row2)
{
    if (row2 <= row1) {
        SetCellBorders(col, row1, 1, 1, 1, 1);
        return;
    }
    for (int r = row1; r <= row2; ++r)
        SetCellBorders(col, r, 1, 1, r == row1 ? 1 : 0, r == row2 ? 1 : 0);
}

Money TDingerDataF3::SumRange(int col1, int row1, int col2, int row2) const
{
    Money sum;
    for (int c = col1; c <= col2; ++c)
        for (int r = row1; r <= row2; ++r) {
            try {
                // A text cell that is not a number throws UserError and is skipped, and a missing
                // cell adds 0.
                sum += GetCellNumber(c, r);
            } catch (const UserError&) {
            }
        }
    return sum;
}

bool TDingerDataF3::PopChangedCell(int& col, int& row)
{
    if (m_changed.Count() == 0)
        return false;
    // Taken from the front, so cells come out in the order they were added.
    m_changed.Get(0, col, row);
    m_changed.Delete(0);
    return true;
}

void TDingerDataF3::ApplyEditText(int col, int row, const QString& text)
{
    // SetRedraw(false) raises the updating flag so the setters below do not repaint; afterwards
    // the caller's state is put back, and a single repaint follows only when the caller was not
    // updating.
    const bool wasUpdating = IsUpdating();
    SetRedraw(false);
    try {
        const TDingerCellDataRecord* c = cell(col, row);
        if (!c) {
            SetCellText(col, row, text);
            // A new cell is always noted, even for an empty text.
            m_changed.Add(col, row);
        } else if (c->kind == TDingerCellDataRecord::Kind::Number) {
            bool ok = false;
            const Money number = Money::parse(text, &ok);
            if (ok) {
                // An unchanged number is still written back but not noted.
                if (number != c->number)
                    m_changed.Add(col, row);
                SetCellNumber(col, row, number);
            }
        } else {
            // An existing Empty cell also lands here, and since its text reads empty, typing an
            // empty text into it notes nothing.
            if (text != GetCellText(col, row))
                m_changed.Add(col, row);
            SetCellText(col, row, text);
        }
    } catch (const std::exception&) {
        // A value that cannot be taken leaves the cell as it was.
    }
    SetRedraw(!wasUpdating);
    if (!wasUpdating)
        changed();
}
