/*
 * Records each message box in shown and answers questions and inputs from two queues filled
 * beforehand, in the order they were prepared. Install switches the global service to this one and
 * restores the previous one when destroyed.
 */
#include "core/ScriptedMessages.h"

QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const Shown& s : shown)
        result << s.text;
    return result;
}

bool ScriptedMessages::contains(const QString& text) const
{
    return texts().contains(text);
}

void ScriptedMessages::clear()
{
    shown.clear();
    // Unused prepared answers are dropped as well, so they cannot leak into the next case.
    m_answers.clear();
    m_inputs.clear();
}

void ScriptedMessages::warning(QWidget*, const QString& text)
{
    // Warnings are recorded with an empty caption.
    shown.append({Kind::Warning, {}, text});
}

void ScriptedMessages::error(QWidget*, const QString& caption, const QString& text)
{
    shown.append({Kind::Error, caption, text});
}

void ScriptedMessages::information(QWidget*, const QString& caption, const QString& text)
{
    shown.append({Kind::Information, caption, text});
}

int ScriptedMessages::question(QWidget*, const QString& caption, const QString& text, int, int defaultButton, Kind)
{
    shown.append({Kind::Question, caption, text});
    // Each question uses one prepared answer, in order; the buttons and the icon are not recorded.
    return m_answers.isEmpty() ? defaultButton : m_answers.takeFirst();
}

bool ScriptedMessages::inputText(QWidget*, const QString& caption, const QString& prompt, QString& value)
{
    shown.append({Kind::Input, caption, prompt});
    // With no prepared input the input is cancelled and value is left untouched.
    if (m_inputs.isEmpty())
        return false;
    const auto [accepted, answer] = m_inputs.takeFirst();
    if (accepted)
        value = answer;
    return accepted;
}

// The service in force is saved before switching, so nested guards restore in reverse order.
ScriptedMessages::Install::Install(ScriptedMessages& messages) : m_previous(&Messages())
{
    SetMessageService(&messages);
}

ScriptedMessages::Install::~Install()
{
    SetMessageService(m_previous);
}
