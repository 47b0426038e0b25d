#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every message box, question and input dialog of the program goes through this
// service. The program installs the widget implementation; tests install
// ScriptedMessages, which records texts and gives prepared answers.
class MessageService {
public:
    enum class Kind { Warning, Error, Information, Question, Input };
    enum Button { Ok = 1, Cancel = 2, Yes = 4, No = 8, Retry = 16 };

    virtual ~MessageService() = default;

    // Warning icon, the application title as caption.
    virtual void warning(QWidget* owner, const QString& text) = 0;
    // Error box with a caption ("Ошибка" when empty).
    virtual void error(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void information(QWidget* owner, const QString& caption, const QString& text) = 0;
    // A question with the given buttons (a Button mask); returns the button chosen.
    virtual int question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton,
                         Kind icon = Kind::Question)
        = 0;
    // One-line text input; returns false when cancelled. value is in/out.
    virtual bool inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) = 0;
};

// The service in force; never null (a service that writes to stderr and answers
// "Cancel" is in force until the program or a test installs another).
MessageService& Messages();
// Installs a service (not owned); nullptr restores the default one.
void SetMessageService(MessageService* service);

// Texts of the program are written with "\r" for a line break inside a box;
// shown texts use "\n".
QString MessageText(const QString& text);
