/*
 * Builds a check list from the print-form table: section rows become bold headings without a check
 * box, and each form row is ticked from the store options read when the dialog opens. Items are
 * appended in table order, so list index i always matches table row i. writeOptions relies on that
 * match to pair each check box with its option name. OK runs writeOptions and closes only when the
 * write succeeded.
 */
#include "Options/PrintFormsDialog.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/fb/FbError.h"
#include "options/OptionValues.h"
#include "options/PrintForms.h"
#include "options/StoreOptions.h"
#include "widgets/ErrorMessage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPrintFormsDialog::TfrmPrintFormsDialog(TdtmdlDataStoreProto& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Стандартные печатные формы"));
    setModal(true);
    resize(520, 620);

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Выберите требуемые печатные формы для каждого типа документа"), this);
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);
    layout->addWidget(prompt);
    layout->addWidget(new QLabel(QStringLiteral("(\"галочка\" - документ выбран, нет \"галочки\" - документ не выбран)"), this));

    m_list = new QListWidget(this);
    layout->addWidget(m_list, 1);

    const StoreOptions options = StoreOptions::Snapshot(dm);
    for (const PrintFormRow& row : PrintFormTable()) {
        auto* item = new QListWidgetItem(row.caption, m_list);
        if (row.isSection()) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            // With only ItemIsEnabled the heading can be neither selected nor checked, and
            // writeOptions skips it by the same isSection test.
            item->setFlags(Qt::ItemIsEnabled);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(options.PrintFormEnabled(row.editorClass, row.reportClass) ? Qt::Checked : Qt::Unchecked);
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmPrintFormsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmPrintFormsDialog::reject);
}

QListWidgetItem* TfrmPrintFormsDialog::item(int tableRow) const
{
    return m_list->item(tableRow);
}

void TfrmPrintFormsDialog::writeOptions()
{
    NamedOptionValues values;
    const QList<PrintFormRow>& table = PrintFormTable();
    // The index walks the table and the list together; sections are skipped here exactly as they
    // were when building, so each form row still reads its own item.
    for (int i = 0; i < table.size(); ++i) {
        if (!table[i].isSection())
            values.append({table[i].optionName(), OptionBoolText(m_list->item(i)->checkState() == Qt::Checked)});
    }
    // All pairs go to the store in a single WriteStoreOptions call; any exception it throws
    // reaches the caller unchanged.
    WriteStoreOptions(m_dm, values);
}

void TfrmPrintFormsDialog::accept()
{
    // Only UserError and fb::Error are caught here; any other exception leaves accept without
    // closing the dialog.
    try {
        writeOptions();
    } catch (const UserError& e) {
        Messages().error(this, QString(), e.message());
        // Returning before QDialog::accept keeps the dialog open with the user's ticks, so they
        // can try again or cancel.
        return;
    } catch (const fb::Error& e) {
        ShowErrorMessage(this, e);
        return;
    }
    QDialog::accept();
}
