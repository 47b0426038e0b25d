#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class ScriptRunner;

namespace fb {
class Database;
}

// The SQL console: a script of the program's command language, typed or loaded
// from a file, run on a connection. The same window runs the creation and
// upgrade scripts (RunScript). It frees itself when closed; the connection must
// outlive it.
class TfrmSQLExec : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSQLExec(fb::Database& db, QWidget* parent = nullptr);
    ~TfrmSQLExec() override;

    // Creates the window with the script in its editor. With executeNow the
    // script runs at once and the window goes away when it succeeded (nullptr is
    // returned); on an error the messages are shown, the window stays open with
    // the script and the ScriptError is passed on, for the caller to report its
    // cause. Without executeNow the window is only shown and returned.
    static TfrmSQLExec* RunScript(fb::Database& db, const QString& script, bool executeNow, QWidget* parent = nullptr);

    // Runs the editor's script (nothing for an empty editor). On an error the
    // transaction is rolled back, the places of the error are shown ("Exception
    // at line N", preceded by those inside included files), the window is shown
    // and the ScriptError is thrown.
    void execute();

    // The commands of the buttons and the context menu. "&Execute" shows the
    // error's own message after those of execute() instead of passing it on.
    void load();
    void save();
    void executeCommand();

    // Replaces the editor's text with the file's; false, after showing the file
    // system's message, when it cannot be read.
    bool loadFile(const QString& path);
    // Writes the editor's text to the file (UTF-8); false, after showing the
    // file system's message, when it cannot be written.
    bool saveFile(const QString& path);

    // Where the next file dialog starts: the program's folder, then the folder
    // of the last chosen file.
    QString dialogFolder() const { return m_folder; }

    // The filter of the file dialogs, as written for the program and in the
    // file dialog's own syntax.
    static QString FileFilter();
    static QString DialogFilter(const QString& filter);
    static QString DefaultExtension();

    QPlainTextEdit* editor() const { return m_editor; }
    QProgressBar* progressBar() const { return m_progress; }
    QStatusBar* statusBar() const { return m_status; }
    // The status bar's panels: 0 shows the caret position.
    QLabel* statusPanel(int index) const;
    QPushButton* loadButton() const { return m_loadButton; }
    QPushButton* executeButton() const { return m_executeButton; }
    QMenu* contextMenu() const { return m_menu; }
    QAction* loadAction() const { return m_actLoad; }
    QAction* saveAction() const { return m_actSave; }
    QAction* executeAction() const { return m_actExecute; }
    ScriptRunner& runner() { return *m_runner; }

    // "Line %d / %d": the caret's line from 0 and its position in the line from 1.
    void updateCaretPanel();

protected:
    // The file dialogs; an empty name means the user cancelled.
    virtual QString chooseOpenFile();
    virtual QString chooseSaveFile();

private:
    void showContextMenu(const QPoint& pos);
    void rememberFolder(const QString& path);

    std::unique_ptr<ScriptRunner> m_runner;
    QString m_folder;

    QPlainTextEdit* m_editor = nullptr;
    QProgressBar* m_progress = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_caretPanel = nullptr;
    QLabel* m_infoPanel = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_executeButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_actLoad = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actExecute = nullptr;
};
