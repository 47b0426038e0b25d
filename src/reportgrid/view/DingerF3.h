#pragma once

#include "reportgrid/view/Dinger.h"

#include <functional>

class QMenu;

// The report grid frame, second layer: event properties, in-place editing
// with the changed-cells list, and export (DingerExport.cpp).
class TfrmDingerF3 : public TfrmDinger {
    Q_OBJECT
public:
    explicit TfrmDingerF3(QWidget* parent = nullptr);

    QString className() const override { return QStringLiteral("TfrmDingerF3"); }

    TDingerDataF3& data() { return static_cast<TDingerDataF3&>(TfrmDinger::data()); }
    const TDingerDataF3& data() const { return static_cast<const TDingerDataF3&>(TfrmDinger::data()); }

    std::function<bool(int col, int row)> OnCanEdit;
    std::function<void(int col, int row, QString& mask)> OnGetEditMask;
    std::function<void(int col, int row, QString& text)> OnGetEditText;
    std::function<void(int col, int row, const QString& text)> OnSetEditText;
    std::function<void()> OnDblClick;
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QChar& key)> OnKeyPress;
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void()> OnExit;
    std::function<void(QObject* sender, int col, QString& text, int row)> OnGetEditTextEx;
    std::function<void(QObject* sender, int col, const QString& text, int row)> OnSetEditTextEx;
    std::function<void(QObject* sender, QChar& key)> OnKeyPressEx;
    // Adds the owner's items to the grid's pop-up menu, above "Сохранить в PDF".
    std::function<void(QMenu& menu)> OnPopupMenu;

    void SetGridLines(bool flag);
    bool PopChangedCell(int& col, int& row) { return data().PopChangedCell(col, row); }

    bool CanEditCell(int col, int row) override;
    void GetEditMask(int col, int row, QString& mask) override;
    void GetEditText(int col, int row, QString& text) override;
    void SetEditText(int col, int row, const QString& text) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void DblClick() override;
    void Exit() override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void KeyUp(int& key, Qt::KeyboardModifiers shift) override;
    void SelectCell(int col, int row, bool& canSelect) override;
    // The grid's pop-up menu: "Сохранить в PDF".
    void ContextPopup(QPoint mousePos, bool& handled) override;

    // Asks for a file name and writes the whole grid as PDF.
    void SaveAsPdf();

    // Cell by cell into a new spreadsheet of the program the user picks
    // (.xlsx for "Microsoft Excel", .ods for "OpenOffice.org Calc"), opened
    // with the desktop's program; under the progress window with "Отмена"
    // when it takes longer than a moment (RunSheetExport).
    virtual void ExportToExcel(int col1, int row1, int col2, int row2, const QString& sheetName);
    virtual void ExportToSpreadsheet(int col1, int row1, int col2, int row2, const QString& sheetName);

protected:
    TfrmDingerF3(QWidget* parent, std::unique_ptr<TDingerDataF3> data);
};
