#pragma once

#include "core/Messages.h"

// The message service of the running program: Qt message boxes and input dialogs.
class QtMessageService : public MessageService {
public:
    void warning(QWidget* owner, const QString& text) override;
    void error(QWidget* owner, const QString& caption, const QString& text) override;
    void information(QWidget* owner, const QString& caption, const QString& text) override;
    int question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton,
                 Kind icon = Kind::Question) override;
    bool inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;
};
