#pragma once

#include "core/Money.h"
#include "widgets/WindowBases.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TdtmdlDataStoreProto;
class TfrmDocOrder;

// One row of a buyer's spreadsheet and the goods chosen for it (-1: skipped).
struct TImportedRequestLine {
    QString name;    // up to 255 characters
    QString unit;    // up to 8
    Money quantity;
    Money price;
    int goods = -1;
};

// "Импорт заявки от покупателя": the buyer's column settings for reading a
// request from a spreadsheet file, shown beside the file. "Обработать" reads
// the rows ("Microsoft Excel": the sheet's lines as shown; "OpenOffice Calc":
// cell by cell), lets the goods be chosen for them and hands the lines over.
// Closing the window ("Выход" too) keeps the settings with the buyer and,
// with "Удалить после импротирования", moves the file into the program's
// folder "ImportTresh" (a name of its own when that one is taken).
class TfrmImportDocOrder : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    enum class Program { Excel = 0, Calc = 1 };

    TfrmImportDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmImportDocOrder() override;

    QString className() const override { return QStringLiteral("TfrmImportDocOrder"); }

    // The buyer's settings and the file read with the program.
    void Setup(int buyer, const QString& buyerName, const QString& fileName, Program program);
    // "Обработать": false, with the warning, when the columns are not valid;
    // otherwise the rows are read and handed over, and the window closes.
    bool Process();

    // The lines chosen, with whether their prices are the file's.
    std::function<void(const QList<TImportedRequestLine>& lines, bool importPrice)> OnLines;

    // Where the file was moved at closing; empty when it stayed.
    const QString& movedTo() const { return m_movedTo; }

    QPlainTextEdit* memInfo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtQuantity = nullptr;
    QLabel* lblPrice = nullptr;
    QLineEdit* edtPrice = nullptr;
    QCheckBox* chkImportPrice = nullptr;
    QCheckBox* chkRemove = nullptr;
    QPushButton* btnProcess = nullptr;
    QPushButton* btnExit = nullptr;

    void done(int result) override;

private:
    void finish();

    TdtmdlDataStoreProto& m_dm;
    int m_buyer = 0;
    QString m_file;
    Program m_program = Program::Excel;
    QString m_movedTo;
    bool m_finished = false;
};

// What the import asks of the desktop; tests replace them. An empty member
// keeps the program's own.
struct TImportDocOrderHooks {
    // The program to read with; false when cancelled.
    std::function<bool(QWidget* owner, TfrmImportDocOrder::Program& program)> chooseProgram;
    // The file to read; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& title, const QString& folder, const QString& filter)> chooseFile;
    // Shows the file to the user while the columns are set.
    std::function<void(const QString& fileName)> showFile;
    // Runs the window modally.
    std::function<void(TfrmImportDocOrder& window)> run;
    // Sets the goods of each line (-1 to skip it); false stops the import.
    std::function<bool(TdtmdlDataStoreProto& dm, QList<TImportedRequestLine>& lines, int buyer)> chooseGoods;
};
void SetImportDocOrderHooks(const TImportDocOrderHooks& hooks);

// Imports a request from a spreadsheet file into the editor's document.
void ImportRequest(TfrmDocOrder& editor);

// Moves a file into the folder (made when missing), under its own name when
// that is free, else under the name with a number added; the new path, or
// empty when it could not be moved.
QString MoveAside(const QString& fileName, const QString& folder);
