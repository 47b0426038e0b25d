#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class TdtmdlDataStoreProto;

// Choice of the simple print forms: every row of the print-form table, the
// headings without a check box, each form ticked while it is switched on.
// OK writes the state of every form to its option, all in one transaction.
class TfrmPrintFormsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintFormsDialog(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // The list item of the table row (PrintFormTable() order).
    QListWidgetItem* item(int tableRow) const;

    // Writes the options, then closes with Accepted. When they cannot be
    // written the error is shown and the dialog stays open.
    void accept() override;
    // The same without closing or showing anything; throws on failure.
    void writeOptions();

private:
    TdtmdlDataStoreProto& m_dm;
    QListWidget* m_list = nullptr;
};
