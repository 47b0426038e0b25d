#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class TdtmdlDataStoreProto;

// The program update: shown by start-up when the program's version differs
// from the one the settings file was last stamped with. "Начать обновление..."
// brings every registered store to the program's schema (UpgradeStores, each
// store from its own version) and stamps the settings file; the dialog then
// closes. Start-up ends the program after it in any case.
class TfrmUpdate : public QDialog {
    Q_OBJECT
public:
    // The data module gives the settings file, the store connection the
    // stores are opened on and the help folder. programRoot empty: ProgramRoot().
    explicit TfrmUpdate(TdtmdlDataStoreProto& dm, const QString& programRoot = QString(), QWidget* parent = nullptr);

    // Shows the dialog modally and releases it when it closes.
    static void Execute(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);

    // The button's command: runs the update with all stores, the result
    // message and the number of the settings file's "CurrVersion". Closes the
    // dialog (accepted) when it succeeded; an error is shown and the dialog
    // stays. Returns whether it succeeded.
    bool startUpdate();

    // The settings file's version the update starts from.
    QString previousVersion() const { return m_previousVersion; }

    QLabel* programVersionLabel() const { return m_programVersion; }
    QLabel* previousVersionLabel() const { return m_previousVersionLabel; }
    QGroupBox* newsPanel() const { return m_news; }
    QTextBrowser* helpViewer() const { return m_help; }
    QPushButton* startButton() const { return m_start; }

    // The help topic about the version's news, in the help folder.
    static QString NewsTopicFile(const QString& helpFolder);

private:
    TdtmdlDataStoreProto& m_dm;
    QString m_root;
    QString m_previousVersion;
    QLabel* m_programVersion;
    QLabel* m_previousVersionLabel;
    QGroupBox* m_news;
    QTextBrowser* m_help;
    QPushButton* m_start;
};
