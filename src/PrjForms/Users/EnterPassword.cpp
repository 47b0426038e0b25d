/*
 * Asks for a new password twice and returns its hash. AskNewPassword() builds the dialog,
 * pre-fills the first field, and runs it through the test runner or exec(). It then reads the
 * typed text and clears both fields, and hashes only when the dialog was accepted. btnOkClick()
 * refuses to accept while the fields differ, and the event filter turns Return or Enter in either
 * field into a move to the next field.
 */
#include "Users/EnterPassword.h"

#include "core/Messages.h"
#include "passwords/PasswordHash.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shared by every dialog of this kind; while empty, AskNewPassword() uses exec().
TfrmEnterPassword::Runner& runner()
{
    static TfrmEnterPassword::Runner r;
    return r;
}

} // namespace

TfrmEnterPassword::TfrmEnterPassword(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEnterPassword"));
    setWindowTitle(QStringLiteral("Введите пароль!"));
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* form = new QFormLayout;
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->installEventFilter(this);
    form->addRow(QStringLiteral("Пароль:"), edtPassword);
    edtConfirm = new QLineEdit(this);
    edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
    edtConfirm->setEchoMode(QLineEdit::Password);
    edtConfirm->installEventFilter(this);
    form->addRow(QStringLiteral("Повтор:"), edtConfirm);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Neither button is auto-default, so Return pressed in a field is left to the event filter
    // instead of clicking a button.
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEnterPassword::SetRunner(Runner r)
{
    runner() = std::move(r);
}

bool TfrmEnterPassword::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edtPassword || watched == edtConfirm) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so Return only moves focus and never closes the
            // dialog.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEnterPassword::btnOkClick()
{
    // On a mismatch both fields are cleared and focus returns to the first, so the user must type
    // both again.
    if (edtPassword->text() != edtConfirm->text()) {
        Messages().error(this, QStringLiteral("Ошибка"), QStringLiteral("Пароли не совпадают.\rПовторите ввод"));
        edtPassword->clear();
        edtConfirm->clear();
        edtPassword->setFocus();
        return;
    }
    accept();
}

bool TfrmEnterPassword::AskNewPassword(QWidget* owner, QString& password)
{
    TfrmEnterPassword dialog(owner);
    dialog.edtPassword->setText(password);
    // The repeat starts empty, so a pre-filled password still has to be typed again: with "abc"
    // pre-filled, OK is refused until "abc" is repeated.
    dialog.edtConfirm->clear();
    dialog.edtPassword->setFocus();
    const int result = runner() ? runner()(dialog) : dialog.exec();
    // The text is taken before the fields are cleared, and the clearing happens on cancel as well
    // as on OK.
    const QString typed = dialog.edtPassword->text();
    dialog.edtPassword->clear();
    dialog.edtConfirm->clear();
    if (result != QDialog::Accepted)
        return false;
    // Only the hash is written back; on cancel the argument keeps the value it came in with.
    password = PasswordHash::Hash(typed);
    return true;
}
