#pragma once

#include "core/Money.h"
#include "widgets/QtMessageService.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Small dialogs every window uses. The boxes and the text input go through the
// message service (Messages()), so tests answer them with ScriptedMessages.

// Warning icon, the application title as caption, owned by the owner's window.
void ShowWarning(QWidget* owner, const QString& text);

// A number typed by the user for the store (ReadTypedNumber): true and the
// value, or false after the warning that it is too large for the store or
// "Число неправильно введено!".
bool ReadTypedNumberOrWarn(QWidget* owner, const QString& text, Money& value);

// The one-line text input (TfrmInputQuery in the running program). Returns true
// and the edited text on OK.
bool InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value);
// InputText with the caption "Установите фильтр" and the prompt "Фильтр:".
bool InputFilter(QWidget* owner, QString& value);
// InputText prefilled with the value; the text must be a number: otherwise the
// warning "Число неправильно введено!" and the dialog comes again with the
// text entered. Cancel returns false and leaves the value.
bool InputNumber(QWidget* owner, const QString& caption, const QString& prompt, Money& value);
// InputNumber again and again until the value lies within the bounds that are
// switched on (value ≤ upper, value ≥ lower). Out of bounds: a warning whose
// text is the message format filled with the lower bound, the upper bound, or
// both (lower first), e.g. "Вы можете выписать не более %g позиций!".
bool InputNumberInRange(QWidget* owner, const QString& caption, const QString& prompt, Money& value, const QString& message,
                        bool checkUpper, bool checkLower, Money upper, Money lower);

// Fills a message format in the manner of printf with numbers, in order:
// "%g", "%f", "%e" (with flags, width and precision) and "%d"; "%%" is a
// percent sign. Numbers use the locale's decimal separator. A conversion
// without a number left stays as it is.
QString FormatNumberMessage(const QString& format, const QList<double>& numbers);

// The money value as the input shows it: the locale's decimal separator, no
// group separators, no trailing zeros ("12,5").
QString MoneyInputText(Money value);

// The text input dialog: caption, prompt, a one-line edit of at most 255
// characters holding the value fully selected, "OK" (default) and "Cancel"
// (also Esc). Sized in units of its font's average character size.
class TfrmInputQuery : public QDialog {
    Q_OBJECT
public:
    TfrmInputQuery(QWidget* owner, const QString& caption, const QString& prompt, const QString& value);
    ~TfrmInputQuery() override;

    QString value() const;

    QLabel* prompt() const { return m_prompt; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The average character size of a font: the width of "A".."Z" and "a".."z"
    // divided by 52, and the font's height.
    static QSize AverageCharSize(const QFont& font);

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The message service of the running program: the Qt boxes with the
// application title as the caption of warnings and of boxes without a caption
// of their own, and TfrmInputQuery for text input. While the program ends at
// the system's request nobody is there to answer: no box is shown, warnings
// and errors are logged and recorded for the next start (EndProblems),
// questions are answered "Отмена" and input is cancelled.
class ProgramMessageService : public QtMessageService {
public:
    void warning(QWidget* owner, const QString& text) override;
    void error(QWidget* owner, const QString& caption, const QString& text) override;
    void information(QWidget* owner, const QString& caption, const QString& text) override;
    int question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton,
                 Kind icon = Kind::Question) override;
    bool inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;
};
