/*
 * Links the grid frame's virtual hooks to optional owner handlers, and falls back to the model's
 * cell parameters and edit logic when a handler is unset. In-place editing flows through
 * CanEditCell on selection, GetEditText when editing starts and SetEditText when text is written
 * back. The pop-up menu and SaveAsPdf both lead to the PDF export of the whole grid.
 */
#include "reportgrid/view/DingerF3.h"

#include "core/NumberFormat.h"
#include "core/ValueList.h"
#include "reportgrid/view/DingerPrint.h"
#include "widgets/ErrorMessage.h"

#include <QMenu>

#include <QScrollBar>

TfrmDingerF3::TfrmDingerF3(QWidget* parent) : TfrmDingerF3(parent, std::make_unique<TDingerDataF3>()) { }

// Subclasses pass their own model here. data() casts the stored model to TDingerDataF3, so it must
// be that type or derived from it.
TfrmDingerF3::TfrmDingerF3(QWidget* parent, std::unique_ptr<TDingerDataF3> data) : TfrmDinger(parent, std::move(data)) { }

void TfrmDingerF3::SetGridLines(bool flag)
{
    data().SetHorzLines(flag);
    data().SetVertLines(flag);
}

bool TfrmDingerF3::CanEditCell(int col, int row)
{
    if (OnCanEdit)
        return OnCanEdit(col, row);
    // Without a handler, a cell is editable only when its W parameter is exactly "1".
    return data().GetCellParam(col, row, QStringLiteral("W")) == u"1";
}

void TfrmDingerF3::GetEditMask(int col, int row, QString& mask)
{
    if (OnGetEditMask)
        OnGetEditMask(col, row, mask);
}

void TfrmDingerF3::GetEditText(int col, int row, QString& text)
{
    // Handlers take priority in this order. Only when neither is set is the cell's number
    // formatted, and a failure to format falls back to the cell's plain text.
    if (OnGetEditText)
        OnGetEditText(col, row, text);
    else if (OnGetEditTextEx)
        OnGetEditTextEx(this, col, text, row);
    else {
        try {
            text = FormatFloat(data().GetCellNumberFormat(col, row), data().GetCellNumber(col, row).toDouble());
        } catch (const std::exception&) {
            text = data().GetCellText(col, row);
        }
    }
}

void TfrmDingerF3::SetEditText(int col, int row, const QString& text)
{
    if (OnSetEditText) {
        // A handler's changes are made with redraw off and finished by EndUpdate. Without a
        // handler, the model applies the text itself.
        data().SetRedraw(false);
        OnSetEditText(col, row, text);
        data().EndUpdate();
    } else if (OnSetEditTextEx) {
        data().SetRedraw(false);
        OnSetEditTextEx(this, col, text, row);
        data().EndUpdate();
    } else {
        data().ApplyEditText(col, row, text);
    }
}

void TfrmDingerF3::MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    int col, row;
    // The hand cursor marks cells whose H parameter is "1". Outside any cell the arrow is shown.
    const bool link = MouseToCell(QPoint(x, y), col, row) && data().GetCellParam(col, row, QStringLiteral("H")) == u"1";
    drgrdDinger()->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfrmDingerF3::DblClick()
{
    if (OnDblClick)
        OnDblClick();
}

void TfrmDingerF3::Exit()
{
    if (OnExit)
        OnExit();
}

void TfrmDingerF3::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(key, shift);
}

void TfrmDingerF3::KeyPress(QChar& key)
{
    // Both key handlers run, the plain one first, so the second sees any change the first made to
    // key.
    if (OnKeyPress)
        OnKeyPress(key);
    if (OnKeyPressEx)
        OnKeyPressEx(this, key);
}

void TfrmDingerF3::KeyUp(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyUp)
        OnKeyUp(key, shift);
}

void TfrmDingerF3::SelectCell(int col, int row, bool& canSelect)
{
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    // A handler may veto the selection. Only a cell that stays selected updates whether in-place
    // editing is allowed.
    if (canSelect)
        drgrdDinger()->setEditingAllowed(CanEditCell(col, row));
}

void TfrmDingerF3::ContextPopup(QPoint mousePos, bool& handled)
{
    QMenu menu(this);
    if (OnPopupMenu) {
        OnPopupMenu(menu);
        menu.addSeparator();
    }
    QAction* pdf = menu.addAction(QStringLiteral("Сохранить в PDF"));
    if (menu.exec(drgrdDinger()->viewport()->mapToGlobal(mousePos)) == pdf)
        SaveAsPdf();
    // handled is set whether or not an item was chosen.
    handled = true;
}

void TfrmDingerF3::SaveAsPdf()
{
    try {
        // The export always covers the whole grid, columns and rows 0 to count - 1, with default
        // print settings. A cancelled file choice writes nothing.
        SaveGridAsPdf(this, data(), 0, 0, data().DataColCount() - 1, data().DataRowCount() - 1, TDingerPrintSettings());
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}
