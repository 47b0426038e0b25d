/*
 * Gathers the shared input and message dialogs: warnings, checks on typed numbers, text and number
 * input, and a printf-like message filler. The free functions send every box and text input
 * through Messages(), so whichever service is installed answers them. ProgramMessageService is the
 * running program's service: at a system end it logs instead of showing anything, and otherwise it
 * shows Qt boxes or TfrmInputQuery. InputNumberInRange loops over InputNumber, which loops over
 * InputText. Each retries after a warning, and a cancel at any level returns false with the
 * caller's value untouched.
 */
#include "widgets/SharedDialogs.h"

#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "platform/EndProblems.h"
#include "widgets/ScanDetector.h"
#include "widgets/WindowBases.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace {

// A length in dialog units as pixels: horizontal units are a quarter of the
// average character width, vertical ones an eighth of its height.
int unitsX(int units, const QSize& charSize)
{
    // Integer division truncates: with an average character 7 pixels wide, 164 units give 164*7/4
    // = 287 pixels, and vertically 63 units at 16 pixels high give 63*16/8 = 126.
    return units * charSize.width() / 4;
}
int unitsY(int units, const QSize& charSize)
{
    return units * charSize.height() / 8;
}

// Formats one number with a directive already built by FormatNumberMessage. 'd' directives end in
// lld, so the value is cut toward zero into a long long first, e.g. 3.9 prints as 3.
QString numberText(const char* directive, char conversion, double number)
{
    char buffer[512];
    if (conversion == 'd')
        std::snprintf(buffer, sizeof buffer, directive, static_cast<long long>(number));
    else
        std::snprintf(buffer, sizeof buffer, directive, number);
    QString text = QString::fromLatin1(buffer);
    const QString point = QLocale().decimalPoint();
    // Only non-integer output has its '.' swapped for the locale's decimal point, e.g. "12.5"
    // becomes "12,5" where the locale uses a comma.
    if (conversion != 'd' && point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace

void ShowWarning(QWidget* owner, const QString& text)
{
    Messages().warning(owner, text);
}

bool ReadTypedNumberOrWarn(QWidget* owner, const QString& text, Money& value)
{
    // ReadTypedNumber fills the value; any result other than Ok or TooLarge falls to the general
    // wrong-number warning.
    switch (ReadTypedNumber(text, value)) {
    case TypedNumber::Ok:
        return true;
    case TypedNumber::TooLarge:
        // The too-large warning quotes the user's text with surrounding spaces trimmed.
        ShowWarning(owner, Msg::NumberTooLarge.arg(text.trimmed()));
        return false;
    default:
        ShowWarning(owner, Msg::NumberWrong);
        return false;
    }
}

bool InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    return Messages().inputText(owner, caption, prompt, value);
}

bool InputFilter(QWidget* owner, QString& value)
{
    return InputText(owner, QStringLiteral("Установите фильтр"), QStringLiteral("Фильтр:"), value);
}

QString MoneyInputText(Money value)
{
    // toPlainText's '.' becomes the locale's decimal point so the prefilled text matches what the
    // user types back, e.g. 12.5 shows as "12,5".
    QString text = value.toPlainText();
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

bool InputNumber(QWidget* owner, const QString& caption, const QString& prompt, Money& value)
{
    // The text lives outside the loop, so after a wrong entry the dialog reopens holding what the
    // user typed rather than the original value.
    QString text = MoneyInputText(value);
    for (;;) {
        {
            // A scanned code is never the number asked for.
            const NumberDialogsScope numbers;
            // The scope object exists only for this inner block, so it has ended before the
            // warning below is shown.
            if (!InputText(owner, caption, prompt, text))
                return false;
        }
        bool ok = false;
        // The value changes only on a successful parse, so cancelling on a later round leaves the
        // caller's value as it was.
        const Money entered = Money::parse(text, &ok);
        if (ok) {
            value = entered;
            return true;
        }
        ShowWarning(owner, Msg::NumberWrong);
    }
}

bool InputNumberInRange(QWidget* owner, const QString& caption, const QString& prompt, Money& value, const QString& message,
                        bool checkUpper, bool checkLower, Money upper, Money lower)
{
    // current carries the last entry into the next round, so an out-of-range number is shown again
    // for correction; value is written only once it fits.
    Money current = value;
    for (;;) {
        if (!InputNumber(owner, caption, prompt, current))
            return false;
        // Bounds are inclusive: with upper 10, entering 10 passes and 10.01 fails.
        const bool aboveUpper = checkUpper && current > upper;
        const bool belowLower = checkLower && current < lower;
        if (!aboveUpper && !belowLower) {
            value = current;
            return true;
        }
        // Lower before upper, the order in which the message's conversions take the numbers; with
        // only checkUpper on and upper 5, "не более %g" becomes "не более 5".
        QList<double> bounds;
        if (checkLower)
            bounds << lower.toDouble();
        if (checkUpper)
            bounds << upper.toDouble();
        ShowWarning(owner, FormatNumberMessage(message, bounds));
    }
}

// Scans the format once, copying plain characters, turning "%%" into one percent sign and
// replacing each recognised conversion with the next number; next counts the numbers used so far.
QString FormatNumberMessage(const QString& format, const QList<double>& numbers)
{
    QString result;
    int next = 0;
    int i = 0;
    const int n = int(format.size());
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i += 2;
            continue;
        }
        // %[flags][width][.precision]conversion
        int j = i + 1;
        QString flags, width, precision;
        bool hasPrecision = false;
        while (j < n && QStringLiteral("-+ #0").contains(format.at(j)))
            flags += format.at(j++);
        while (j < n && format.at(j).isDigit())
            width += format.at(j++);
        if (j < n && format.at(j) == QLatin1Char('.')) {
            hasPrecision = true;
            ++j;
            while (j < n && format.at(j).isDigit())
                precision += format.at(j++);
        }
        // A '%' whose specification runs to the end of the text without a conversion letter is
        // copied as it is, and scanning stops.
        if (j >= n) {
            result += format.mid(i);
            break;
        }
        // The letter is matched case-insensitively, but the original letter goes into the
        // directive, so "%E" still prints an upper-case exponent.
        const char conversion = format.at(j).toLower().toLatin1();
        // An unknown letter, or a known one once the numbers are used up, is copied literally with
        // its flags and width, e.g. "%s", or a second "%g" when one number is given.
        if ((conversion != 'g' && conversion != 'f' && conversion != 'e' && conversion != 'd') || next >= numbers.size()) {
            result += format.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // For example "%g" with 0.1 becomes "%.15g" and prints "0.1"; "%f" with 3 becomes "%.2f"
        // and prints "3.00"; "%e" keeps printf's own default.
        if (!hasPrecision) {
            // Without a precision, general numbers show every significant digit
            // a money value can have, fixed ones two decimals.
            if (conversion == 'g')
                precision = QStringLiteral("15"), hasPrecision = true;
            else if (conversion == 'f')
                precision = QStringLiteral("2"), hasPrecision = true;
        }
        QString directive = QLatin1Char('%') + flags + width;
        // 'd' drops any precision written and takes lld to match the long long numberText passes,
        // e.g. "%5d" with 42.7 becomes "%5lld" and prints "   42".
        if (conversion == 'd')
            directive += QStringLiteral("lld");
        else
            directive += (hasPrecision ? QLatin1Char('.') + precision : QString()) + format.at(j);
        result += numberText(directive.toLatin1().constData(), conversion, numbers.at(next++));
        i = j + 1;
    }
    return result;
}

// Parented to the owner's top-level window; every control is placed by hand in dialog units from
// AverageCharSize, with no layout manager, inside a fixed 180 × 63 unit frame.
TfrmInputQuery::TfrmInputQuery(QWidget* owner, const QString& caption, const QString& prompt, const QString& value)
    : QDialog(owner ? owner->window() : nullptr)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QSize cs = AverageCharSize(font());

    m_prompt = new QLabel(prompt, this);
    m_prompt->move(unitsX(8, cs), unitsY(8, cs));
    m_prompt->adjustSize();

    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(255);
    m_edit->setText(value);
    m_edit->setGeometry(unitsX(8, cs), unitsY(19, cs), unitsX(164, cs), m_edit->sizeHint().height());
    // The whole prefilled text is selected, so the first keystroke replaces it.
    m_edit->selectAll();

    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setDefault(true);
    m_ok->setGeometry(unitsX(38, cs), unitsY(41, cs), unitsX(50, cs), unitsY(14, cs));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setGeometry(unitsX(92, cs), unitsY(41, cs), unitsX(50, cs), unitsY(14, cs));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(unitsX(180, cs), unitsY(63, cs));
    m_edit->setFocus();
}

TfrmInputQuery::~TfrmInputQuery() = default;

QString TfrmInputQuery::value() const
{
    return m_edit->text();
}

QSize TfrmInputQuery::AverageCharSize(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Integer division: a 52-letter advance of 364 pixels gives a width of 7.
    return QSize(width / 52, fm.height());
}

namespace {

// At a system end: the text goes to the log, and (when it must be read) to
// the record the next start shows. True when nothing is to be shown.
bool KeptForLater(const QString& text, bool record)
{
    // Outside a system end nothing is kept, and the caller shows its box as usual.
    if (!SystemEnding())
        return false;
    qWarning().noquote() << MessageText(text);
    if (record)
        RecordEndProblem(text);
    return true;
}

} // namespace

void ProgramMessageService::warning(QWidget* owner, const QString& text)
{
    if (KeptForLater(text, true))
        return;
    // back is held until the box has closed and the function returns.
    const ActiveWindowReturn back(owner);
    QMessageBox::warning(owner, ApplicationTitle(), MessageText(text));
}

void ProgramMessageService::error(QWidget* owner, const QString& caption, const QString& text)
{
    if (KeptForLater(text, true))
        return;
    QtMessageService::error(owner, caption, text);
}

void ProgramMessageService::information(QWidget* owner, const QString& caption, const QString& text)
{
    if (KeptForLater(text, false))
        return;
    // An empty caption is replaced by the application title.
    QtMessageService::information(owner, caption.isEmpty() ? ApplicationTitle() : caption, text);
}

int ProgramMessageService::question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton,
                                    Kind icon)
{
    // At a system end nothing is shown and the answer is Cancel, the same as if the user had
    // cancelled.
    if (KeptForLater(text, false))
        return Cancel;
    return QtMessageService::question(owner, caption.isEmpty() ? ApplicationTitle() : caption, text, buttons, defaultButton,
                                      icon);
}

bool ProgramMessageService::inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    // At a system end the prompt, not the caption, is what goes to the log; input counts as
    // cancelled.
    if (KeptForLater(prompt, false))
        return false;
    const ActiveWindowReturn back(owner);
    TfrmInputQuery dialog(owner, caption, prompt, value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's text changes only when the dialog was accepted.
    value = dialog.value();
    return true;
}
