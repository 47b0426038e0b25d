#pragma once

#include "print/templates/PrintFormStore.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class StoreOptions;
class QMenu;
class QTableWidget;
class QToolBar;
class TdtmdlDataStoreProto;
class TZOMGReportsController;

// The template chooser "Выберите печатную форму": the templates of one
// document kind for one program (1 Word: .doc, .docx, .rtf; 2 Writer: .odt).
// "Печать" and "Просмотр" create the print controller of the given class with
// the chosen template; "Изменить" shows the editing commands: a new template
// from a file, editing one in its program, renaming and deleting.
class TfrmSelectPrintForm : public QDialog {
    Q_OBJECT
public:
    TfrmSelectPrintForm(TdtmdlDataStoreProto& dm, int programKind, int documentKind, const QString& controllerClass,
                        QWidget* owner = nullptr);
    ~TfrmSelectPrintForm() override;

    // Reads the list again and returns to the template with the same key.
    void Refresh();
    // The commands.
    void PrintChosen(bool print);
    void CreateFromFile();
    void EditInPlace();
    void Rename();
    void Delete();
    void setEditing(bool on);
    bool editing() const;

    // The controller made by "Печать" or "Просмотр" (null before); taken by the caller.
    std::unique_ptr<TZOMGReportsController> takeController();

    const QList<templates::PrintTemplateRow>& rows() const { return m_rows; }
    int currentKey() const;
    void selectKey(int key);

    QTableWidget* grid() const { return m_grid; }
    QToolBar* commandBar() const { return m_commands; }
    QToolBar* editBar() const { return m_editBar; }
    QAction* actPrint = nullptr;
    QAction* actPreview = nullptr;
    QAction* actEdit = nullptr;
    QAction* actHelp = nullptr;
    QAction* actClose = nullptr;
    QAction* actCreate = nullptr;
    QAction* actCorrect = nullptr;
    QAction* actRename = nullptr;
    QAction* actDelete = nullptr;

    // Tests drive the window without exec() and pick files without a dialog.
    using Runner = std::function<int(TfrmSelectPrintForm&)>;
    static void SetRunner(Runner runner);
    using FileChooser
        = std::function<QString(QWidget* owner, const QString& title, const QString& folder, const QString& filter)>;
    static void SetFileChooser(FileChooser chooser);
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F>
    void guarded(F&& command);
    void showRows();

    TdtmdlDataStoreProto& m_dm;
    int m_program;
    int m_kind;
    QString m_controllerClass;
    QList<templates::PrintTemplateRow> m_rows;
    std::unique_ptr<TZOMGReportsController> m_controller;
    QTableWidget* m_grid;
    QToolBar* m_commands;
    QToolBar* m_editBar;
    QMenu* m_menu;
};

// Shows the chooser with the caption; returns the controller of the chosen
// template, or null when the user closed it without a choice.
std::unique_ptr<TZOMGReportsController> SelectPrintForm(QWidget* owner, const QString& caption, int programKind, int documentKind,
                                                        const QString& controllerClass, TdtmdlDataStoreProto& dm);

// A document printed through a template: the chooser, then the controller
// fills the template for the document with a progress window "Печать...".
// Errors that do not stop the print (one table) are shown as warnings;
// others are thrown. Returns false when no template was chosen.
bool PrintWithTemplate(TdtmdlDataStoreProto& dm, QWidget* owner, int programKind, int documentKind,
                       const QString& controllerClass, int documentKey);

// The set of printed forms a print uses, by options "Print.UseQReports" and
// "Print.UseZOMGReports": both on, the user chooses in "Выберите набор
// печатных форм" (Cancelled when the choice is cancelled); one on, that one;
// none, None.
enum class PrintSet { None, Cancelled, Standard, Templates };
PrintSet ChoosePrintSet(QWidget* owner, const StoreOptions& options);
// The word processor of the templates by options "Print.UseZOMGReports_MOW"
// and "..._OOW": both on, the user chooses in "Выберите программу для
// печатания"; 1 Word, 2 Writer, 0 when the choice is cancelled. Both off:
// UserError "Использование редактируемых печатных форм запрещено в
// настройках программы!".
int ChooseTemplateProgram(QWidget* owner, const StoreOptions& options);
