#include "widgets/QtMessageService.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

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
    return b;
}

int fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MessageService::Ok;
    case QMessageBox::Yes: return MessageService::Yes;
    case QMessageBox::No: return MessageService::No;
    default: return MessageService::Cancel;
    }
}

QString titleOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

} // namespace

void QtMessageService::warning(QWidget* owner, const QString& text)
{
    QMessageBox::warning(owner, QApplication::applicationDisplayName(), MessageText(text));
}

void QtMessageService::error(QWidget* owner, const QString& caption, const QString& text)
{
    QMessageBox::critical(owner, caption.isEmpty() ? QStringLiteral("Ошибка") : caption, MessageText(text));
}

void QtMessageService::information(QWidget* owner, const QString& caption, const QString& text)
{
    QMessageBox::information(owner, titleOr(caption), MessageText(text));
}

int QtMessageService::question(QWidget* owner, const QString& caption, const QString& text, int buttons,
                               int defaultButton, Kind icon)
{
    QMessageBox box(owner);
    box.setWindowTitle(titleOr(caption));
    box.setText(MessageText(text));
    box.setIcon(icon == Kind::Warning ? QMessageBox::Warning
                : icon == Kind::Error ? QMessageBox::Critical
                                      : QMessageBox::Question);
    box.setStandardButtons(toStandard(buttons));
    box.setDefaultButton(QMessageBox::StandardButton(int(toStandard(defaultButton))));
    return fromStandard(box.exec());
}

bool QtMessageService::inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}
