/*
 * Shows the program's messages as Qt message boxes and reads a line of text through a Qt input
 * dialog. Each call first makes an ActiveWindowReturn, whose destructor runs after the box has
 * closed and makes the owner's window (or the window that was active) active again. Button choices
 * cross between MessageService's flags and Qt's standard buttons through toStandard and
 * fromStandard. An empty caption falls back to the application's display name, or to "Ошибка" for
 * errors.
 */
#include "widgets/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Each of the five MessageService flags set in buttons adds its Qt button, and other bits are
// dropped: Yes|No gives QMessageBox::Yes|No, and 0 gives no buttons.
QMessageBox::StandardButtons toStandard(int buttons)
{
    QMessageBox::StandardButtons b;
    if (buttons & MessageService::Ok)
        b |= QMessageBox::Ok;
    if (buttons & MessageService::Cancel)
        b |= QMessageBox::Cancel;
    if (buttons & MessageService::Yes)
        b |= QMessageBox::Yes;
    if (buttons & MessageService::No)
        b |= QMessageBox::No;
    if (buttons & MessageService::Retry)
        b |= QMessageBox::Retry;
    return b;
}

// Any value other than Ok, Yes, No or Retry comes back as Cancel.
int fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageService::Ok;
    case QMessageBox::Yes:
        return MessageService::Yes;
    case QMessageBox::No:
        return MessageService::No;
    case QMessageBox::Retry:
        return MessageService::Retry;
    default:
        return MessageService::Cancel;
    }
}

QString titleOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

} // namespace

// QPointer turns null if the window is deleted while the box is open, and the destructor then does
// nothing.
ActiveWindowReturn::ActiveWindowReturn(QWidget* owner) : m_window(owner ? owner->window() : QApplication::activeWindow()) { }

ActiveWindowReturn::~ActiveWindowReturn()
{
    if (!m_window || !m_window->isVisible())
        return;
    // A dialog the box came over is still open: that one is active again.
    QWidget* modal = QApplication::activeModalWidget();
    // A visible modal dialog comes before the saved window, so a box shown over a dialog hands
    // activation back to that dialog.
    QWidget* to = modal && modal->isVisible() ? modal : m_window.data();
    to->activateWindow();
}

void QtMessageService::warning(QWidget* owner, const QString& text)
{
    const ActiveWindowReturn back(owner);
    QMessageBox::warning(owner, QApplication::applicationDisplayName(), MessageText(text));
}

void QtMessageService::error(QWidget* owner, const QString& caption, const QString& text)
{
    const ActiveWindowReturn back(owner);
    QMessageBox::critical(owner, caption.isEmpty() ? QStringLiteral("Ошибка") : caption, MessageText(text));
}

void QtMessageService::information(QWidget* owner, const QString& caption, const QString& text)
{
    const ActiveWindowReturn back(owner);
    QMessageBox::information(owner, titleOr(caption), MessageText(text));
}

int QtMessageService::question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton,
                               Kind icon)
{
    const ActiveWindowReturn back(owner);
    // The box is declared after back, so it is destroyed first and the window is reactivated only
    // once the box is gone.
    QMessageBox box(owner);
    box.setWindowTitle(titleOr(caption));
    box.setText(MessageText(text));
    box.setIcon(icon == Kind::Warning     ? QMessageBox::Warning
                    : icon == Kind::Error ? QMessageBox::Critical
                                          : QMessageBox::Question);
    box.setStandardButtons(toStandard(buttons));
    // The default goes through the same mapping as the buttons, so defaultButton should name a
    // single flag.
    box.setDefaultButton(QMessageBox::StandardButton(int(toStandard(defaultButton))));
    // The buttons speak Russian whether or not Qt's own translations are installed.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "OK"},  {QMessageBox::Cancel, "Отмена"}, {QMessageBox::Yes, "Да"},
        {QMessageBox::No, "Нет"}, {QMessageBox::Retry, "Повтор"},
    };
    for (const auto& [button, caption] : captions) {
        // button() gives null for buttons the box lacks, so only the buttons that were set are
        // renamed.
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    }
    return fromStandard(box.exec());
}

bool QtMessageService::inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    const ActiveWindowReturn back(owner);
    bool ok = false;
    // value is both the starting text and the result, and it changes only when the dialog is
    // accepted.
    const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}
