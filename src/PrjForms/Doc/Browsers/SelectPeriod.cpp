/*
 * Builds the period dialog and runs it. Execute fills the two masked date edits from the caller's
 * dates and shows the dialog modally: through exec(), or, when SelectPeriodModal::SetRunner has
 * stored a runner, by showing it application-modal and handing it to that runner. It writes the
 * dates back only when the dialog was accepted. TryAccept guards OK by parsing both edits, and the
 * event filter installed on both edits turns Enter into a move to the next field.
 */
#include "Doc/Browsers/SelectPeriod.h"

#include "core/DateFormat.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so one runner serves every dialog until SetRunner replaces it; an empty
// std::function means exec() is used.
SelectPeriodModal::Runner& runnerSlot()
{
    static SelectPeriodModal::Runner runner;
    return runner;
}

QLineEdit* newDateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Two digits of day and month, four of the year; blanks where nothing is typed.
    edit->setInputMask(QStringLiteral("99.99.9999; "));
    return edit;
}

} // namespace

void SelectPeriodModal::SetRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

TfrmSelectPeriod::TfrmSelectPeriod(QWidget* owner) : TfrmFormUseWndParent(owner)
{
    setObjectName(QStringLiteral("frmSelectPeriod"));
    auto* layout = new QVBoxLayout(this);

    grpbxPeriod = new QGroupBox(QStringLiteral("Период поиска"), this);
    grpbxPeriod->setObjectName(QStringLiteral("grpbxPeriod"));
    auto* grid = new QHBoxLayout(grpbxPeriod);
    lblFrom = new QLabel(QStringLiteral("с"), grpbxPeriod);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    edtStart = newDateEdit(grpbxPeriod, QStringLiteral("edtStart"));
    lblTo = new QLabel(QStringLiteral("по"), grpbxPeriod);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    edtEnd = newDateEdit(grpbxPeriod, QStringLiteral("edtEnd"));
    lblFrom->setBuddy(edtStart);
    lblTo->setBuddy(edtEnd);
    grid->addWidget(lblFrom);
    grid->addWidget(edtStart);
    grid->addWidget(lblTo);
    grid->addWidget(edtEnd);
    layout->addWidget(grpbxPeriod);

    AddOkCancelRow(this, layout, btnOk, btnCancel);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectPeriod::TryAccept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtStart->installEventFilter(this);
    edtEnd->installEventFilter(this);
    // The dialog is fixed at the size its layout asks for and cannot be resized.
    setFixedSize(sizeHint());
}

TfrmSelectPeriod::~TfrmSelectPeriod()
{
    // The edits are deleted only later, by the QObject base destructor, so their filter is removed
    // here while this object is still whole.
    edtStart->removeEventFilter(this);
    edtEnd->removeEventFilter(this);
}

bool TfrmSelectPeriod::Execute(QWidget* owner, const QString& caption, QDate& start, QDate& end)
{
    TfrmSelectPeriod dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setDates(start, end);
    dialog.centerOnOwner();
    dialog.edtStart->setFocus();
    bool accepted = false;
    // With a runner the dialog is shown, not exec()'d, and the runner must accept or reject it; if
    // it returns without doing either, result() keeps its initial Rejected value and Execute
    // returns false.
    if (const auto& runner = runnerSlot()) {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        runner(dialog);
        accepted = dialog.result() == QDialog::Accepted;
    } else {
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // On cancel the caller's start and end are left untouched.
    if (!accepted)
        return false;
    // A runner that calls accept() directly skips TryAccept's check, so these parses may give
    // invalid dates.
    start = dialog.startDate();
    end = dialog.endDate();
    return true;
}

void TfrmSelectPeriod::setDates(const QDate& start, const QDate& end)
{
    edtStart->setText(DateText(start));
    edtEnd->setText(DateText(end));
}

QDate TfrmSelectPeriod::startDate() const
{
    return ParseDateText(edtStart->text());
}

QDate TfrmSelectPeriod::endDate() const
{
    return ParseDateText(edtEnd->text());
}

void TfrmSelectPeriod::TryAccept()
{
    // The start edit is checked first, so with both texts wrong only the start is reported and
    // focused.
    for (QLineEdit* edit : {edtStart, edtEnd}) {
        if (!ParseDateText(edit->text()).isValid()) {
            ShowWarning(this, QStringLiteral("'%1' не является датой.").arg(edit->text()));
            edit->setFocus();
            return;
        }
    }
    accept();
}

bool TfrmSelectPeriod::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edtStart || watched == edtEnd) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            // Taking the key keeps it from the edit and from the dialog's own Enter handling, so
            // Enter never presses OK from a date edit.
            return true;
        }
    }
    return TfrmFormUseWndParent::eventFilter(watched, event);
}
