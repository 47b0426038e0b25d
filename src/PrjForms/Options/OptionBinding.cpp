/*
 * Builds the bindings for the options table. Each factory returns the option's name together with
 * two lambdas: a load lambda that reads StoreOptions through a member-function getter and fills a
 * control, and a save lambda that turns the control's state back into text for the OptionSink.
 * Named values go through put, and rounding rows go to the numbered list. A decimal that cannot be
 * read goes to refuse and adds nothing. The lambdas hold raw widget pointers, so the controls must
 * outlive every load and save call.
 */
#include "Options/OptionBinding.h"

#include "core/Messages.h"
#include "options/OptionValues.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

void OptionSink::refuse(const QString& warning) const
{
    Messages().warning(owner, warning);
}

namespace OptionBind {

OptionBinding flag(const QString& name, FlagGetter get, QCheckBox* box)
{
    return {name, [get, box](const OptionSource& from) { box->setChecked((from.store.*get)()); },
            [name, box](OptionSink& to) { to.put(name, OptionBoolText(box->isChecked())); }};
}

OptionBinding text(const QString& name, TextGetter get, QLineEdit* edit, Blanks blanks)
{
    return {name, [get, edit](const OptionSource& from) { edit->setText((from.store.*get)()); },
            [name, edit, blanks](OptionSink& to) {
                to.put(name, blanks == Blanks::Trimmed ? edit->text().trimmed() : edit->text());
            }};
}

OptionBinding integer(const QString& name, IntGetter get, QLineEdit* edit, int fallback)
{
    return {name, [get, edit](const OptionSource& from) { edit->setText(QString::number((from.store.*get)())); },
            [name, edit, fallback](OptionSink& to) {
                // Text that cannot be parsed is saved as the fallback, so "abc" with a fallback of
                // 300 is stored as "300".
                to.put(name, QString::number(ParseOptionInt(edit->text()).value_or(fallback)));
            }};
}

OptionBinding decimal(const QString& name, DecimalGetter get, QLineEdit* edit, const DecimalForm& form)
{
    return {name,
            [get, edit, form](const OptionSource& from) {
                edit->setText(OptionDecimalDisplayText((from.store.*get)() * form.scale));
            },
            [name, edit, form](OptionSink& to) {
                const std::optional<double> value = ParseOptionDecimal(edit->text());
                // The scale is undone on saving. With a scale of 100, typing "15" stores 0.15. A
                // refused value puts nothing into named, so that option is simply absent from the
                // write.
                if (!value || (!form.negative && *value < 0))
                    to.refuse(form.warning);
                else
                    to.put(name, OptionDecimalText(*value / form.scale));
            }};
}

OptionBinding lines(const QString& name, TextGetter get, QPlainTextEdit* memo)
{
    return {name,
            [get, memo](const OptionSource& from) {
                static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
                // On load, every break style becomes '\n'. On save, lines are joined with "\r\n".
                // So a stored "a\rb\r\nc" shows as three lines and is saved back as "a\r\nb\r\nc".
                memo->setPlainText((from.store.*get)().split(lineBreak).join(QLatin1Char('\n')));
            },
            [name, memo](OptionSink& to) {
                to.put(name, memo->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n")));
            }};
}

void setRadioIndex(QButtonGroup* group, int index)
{
    QAbstractButton* button = group->button(index);
    if (!button)
        button = group->button(0);
    button->setChecked(true);
}

OptionBinding radio(const QString& name, IntGetter get, QButtonGroup* group)
{
    // checkedId() is -1 when no button is checked; qMax turns that into code 0.
    return {name, [get, group](const OptionSource& from) { setRadioIndex(group, (from.store.*get)()); },
            [name, group](OptionSink& to) { to.put(name, QString::number(qMax(0, group->checkedId()))); }};
}

OptionBinding rounding(RoundingRow row, QComboBox* box)
{
    return {QString::number(int(row)),
            [row, box](const OptionSource& from) { box->setCurrentIndex(from.store.RoundingCode(row)); },
            [row, box](OptionSink& to) {
                // Rounding rows go to the numbered list keyed by the row number rather than to
                // named. An empty combo box (index -1) is saved as 0.
                to.numbered.append({int(row), QString::number(qMax(0, box->currentIndex()))});
            }};
}

OptionBinding custom(const QString& option, std::function<void(const OptionSource&)> load, std::function<void(OptionSink&)> save)
{
    return {option, std::move(load), std::move(save)};
}

} // namespace OptionBind
