#pragma once

#include "core/Messages.h"

#include <QPointer>
#include <QWidget>

// Lives while a box or dialog is open: when it goes, the window that opened
// it (the owner's window, else the window active when it came) is the active
// one again, with its focus where it was. The window system does not do it
// by itself: after a box no window would be active and keys would reach
// nothing until a click.
class ActiveWindowReturn {
public:
    explicit ActiveWindowReturn(QWidget* owner);
    ~ActiveWindowReturn();
    ActiveWindowReturn(const ActiveWindowReturn&) = delete;
    ActiveWindowReturn& operator=(const ActiveWindowReturn&) = delete;

private:
    QPointer<QWidget> m_window;
};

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
