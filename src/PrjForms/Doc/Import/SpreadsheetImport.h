#pragma once

#include "trade/ImportedGoods.h"
#include "widgets/WindowBases.h"

#include <QList>
#include <QString>

#include <functional>

namespace sheets {
struct ImportColumns;
struct ImportTally;
struct NoNumberCell;
} // namespace sheets

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TdtmdlDataStoreProto;

// The two ways a partner's spreadsheet is read: "Microsoft Excel" (the first
// sheet's lines as shown) and "OpenOffice Calc" (cell by cell).
enum class ImportProgram { Excel = 0, Calc = 1 };

// What an import from a partner's spreadsheet asks of the desktop; tests
// replace them. An empty member keeps the program's own.
template <class Window>
struct TSpreadsheetImportHooks {
    // The program to read with; false when cancelled.
    std::function<bool(QWidget* owner, ImportProgram& program)> chooseProgram;
    // The file to read; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& title, const QString& folder, const QString& filter)> chooseFile;
    // Shows the file to the user while the columns are set.
    std::function<void(const QString& fileName)> showFile;
    // Runs the window modally.
    std::function<void(Window& window)> run;
    // Sets the goods of each line (-1 to skip it); false stops the import.
    std::function<bool(TdtmdlDataStoreProto& dm, QList<trade::ImportedLine>& lines, int partner)> chooseGoods;
};

// The hooks in force for the imports of one window class.
template <class Window>
TSpreadsheetImportHooks<Window>& SpreadsheetImportHooks()
{
    static TSpreadsheetImportHooks<Window> hooks;
    return hooks;
}

// The first steps of every such import: the program chosen, the file chosen
// in the folder of the last import ("Выберите Excel файл"), that folder kept
// and the file shown. Empty when the user cancelled.
QString AskImportFile(QWidget* owner, TdtmdlDataStoreProto& dm, ImportProgram& program,
                      const std::function<bool(QWidget*, ImportProgram&)>& chooseProgram,
                      const std::function<QString(QWidget*, const QString&, const QString&, const QString&)>& chooseFile,
                      const std::function<void(const QString&)>& showFile);

// Moves a file into the folder (made when missing), under its own name when
// that is free, else under the name with a number added; the new path, or
// empty when it could not be moved.
QString MoveAside(const QString& fileName, const QString& folder);

// The window shown beside a partner's spreadsheet while its columns are set:
// the partner in the memo, the column fields, "Удалить после импротирования",
// "Обработать" and "Выход". Closing it ("Выход" too) keeps the columns with
// the partner and, with the box ticked, moves the file into the program's
// folder "ImportTresh" under a name of its own.
class TfrmSpreadsheetImport : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmSpreadsheetImport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmSpreadsheetImport() override;

    // Where the file was moved at closing; empty when it stayed.
    const QString& movedTo() const { return m_movedTo; }

    // "Обработать": false, with the warning, when the columns are not valid;
    // otherwise the rows are read and handed over, and the window closes.
    virtual bool Process() = 0;

    // Sets the goods of each line (-1 to skip it); false stops the import.
    // None: the dialog of imported goods.
    std::function<bool(TdtmdlDataStoreProto& dm, QList<trade::ImportedLine>& lines, int partner)> chooseGoods;

    QPlainTextEdit* memInfo = nullptr;
    QWidget* pnlProgress = nullptr; // "Записей:", shown while the lines are written
    QLabel* lblCount = nullptr;
    QProgressBar* prgbrRead = nullptr;
    QCheckBox* chkRemove = nullptr;
    QPushButton* btnProcess = nullptr;
    QPushButton* btnExit = nullptr;
    // The column fields every import has (AddGoodsColumnFields).
    QLineEdit* edtName = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtQuantity = nullptr;

    void done(int result) override;

protected:
    // The partner, the file and the reading program; the box takes its option.
    void SetFile(int partner, const QString& partnerName, const QString& fileName, ImportProgram program);
    // A column field with its caption, in the fields' form.
    QLineEdit* AddColumnField(const QString& caption, const QString& name);
    // The fields of the goods' name, unit and quantity columns.
    void AddGoodsColumnFields();
    // Writes the columns typed into the partner's value list.
    virtual void SaveColumns() = 0;
    // The warning of columns that cannot be read.
    void WarnBadColumns();
    // The file's rows by the columns, through the chosen program's route;
    // tally counts what was taken and left out.
    QList<trade::ImportedLine> ReadLines(const sheets::ImportColumns& columns, QList<sheets::NoNumberCell>* noNumber = nullptr,
                                         sheets::ImportTally* tally = nullptr) const;
    // The goods of the lines chosen (chooseGoods); false when the user stopped.
    bool MatchGoods(QList<trade::ImportedLine>& lines);

    TdtmdlDataStoreProto& m_dm;
    QFormLayout* m_fields = nullptr;
    int m_partner = 0;
    QString m_file;
    ImportProgram m_program = ImportProgram::Excel;

private:
    void finish();

    QString m_movedTo;
    bool m_finished = false;
};

// An import from a partner's spreadsheet into the editor's document: the
// file asked for, the window of the class shown beside it (set up for the
// file) and run, the editor raised again.
template <class Window>
void RunSpreadsheetImport(QWidget& editor, TdtmdlDataStoreProto& dm,
                          const std::function<void(Window&, const QString& fileName, ImportProgram)>& setup)
{
    const TSpreadsheetImportHooks<Window>& hooks = SpreadsheetImportHooks<Window>();
    ImportProgram program = ImportProgram::Excel;
    const QString fileName = AskImportFile(&editor, dm, program, hooks.chooseProgram, hooks.chooseFile, hooks.showFile);
    if (fileName.isEmpty())
        return;
    // The window stays on screen beside the file, whatever the editor does.
    Window window(dm, nullptr);
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window.chooseGoods = hooks.chooseGoods;
    setup(window, fileName, program);
    if (hooks.run)
        hooks.run(window);
    else
        window.exec();
    editor.raise();
    editor.activateWindow();
}
