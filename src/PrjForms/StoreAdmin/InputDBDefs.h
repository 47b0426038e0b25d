#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

// Asks for the name and the folder of a new store.
class TfrmInputDBDefs : public QDialog {
    Q_OBJECT
public:
    // Shows a folder picker; returns the chosen folder, or an empty text when
    // the user cancelled it.
    using FolderPicker = std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)>;

    TfrmInputDBDefs(const QString& caption, const QString& folder, QWidget* parent = nullptr);

    QString storeCaption() const;
    QString folder() const;

    // Replaces the system's folder picker (tests).
    void setFolderPicker(FolderPicker picker) { m_picker = std::move(picker); }

    // "Выбрать...": the chosen folder, without a trailing separator, goes into
    // the folder field; a cancelled picker leaves the field as it was.
    void chooseFolder();

    QLineEdit* captionEdit() const { return m_caption; }
    QLineEdit* folderEdit() const { return m_folder; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_caption;
    QLineEdit* m_folder;
    QPushButton* m_choose;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    FolderPicker m_picker;
};
