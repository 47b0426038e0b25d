#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TdtmdlDataStoreProto;
class TdtmdlMaster;

// Import of a store database from another installation: the chosen database is
// backed up into a scratch file in the program's folder, restored from there as
// a new store file in the program's "Databases" folder (named as a new store
// is), and brought to this program's schema version when it is older. The
// chosen database itself is only read. The caller registers the new file
// (importedPath, caption) when the dialog ends with OK.
class TfrmImportDB : public QDialog {
    Q_OBJECT
public:
    TfrmImportDB(TdtmdlDataStoreProto& dm, TdtmdlMaster& master, QWidget* parent = nullptr);
    ~TfrmImportDB() override;

    // Shows a file dialog; returns the chosen file or an empty text.
    using FilePicker
        = std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>;
    // Replaces the system's file dialog for every import window (an empty
    // function restores it).
    static void SetFilePicker(FilePicker picker);

    // The file dialog's filter, as the program writes it.
    static QString FileFilter();

    // "Выбрать...": the chosen file goes into the path field, and the caption
    // field gets the store caption read from that database (when it can be read).
    void choose();
    // "OK": checks the fields and the database and imports it. True when the
    // import is done (the dialog is then accepted); otherwise the dialog stays
    // after the reason was shown.
    bool runImport();

    // The new store file, once imported.
    QString importedPath() const { return m_imported; }
    // The caption the new store is to be registered with.
    QString caption() const;
    QString sourcePath() const;

    // The texts the progress window showed, in order.
    QStringList progressTexts() const { return m_progressTexts; }

    QLineEdit* pathEdit() const { return m_path; }
    QLineEdit* captionEdit() const { return m_caption; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The version text of a version number: "." as the separator, no
    // thousands separators, no trailing zeros (45000 → "4.5", 44500 → "4.45").
    static QString VersionNumberText(qint64 number);

private:
    void openSource(const QString& path);
    void closeSource();
    void showProgress(const QString& text);
    void hideProgress();

    TdtmdlDataStoreProto& m_dm;
    TdtmdlMaster& m_master;
    QString m_imported;
    QStringList m_progressTexts;

    QLineEdit* m_path;
    QLineEdit* m_caption;
    QPushButton* m_choose;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QWidget* m_progress = nullptr;
    QLabel* m_progressLabel = nullptr;
};
