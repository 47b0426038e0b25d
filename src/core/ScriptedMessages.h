#pragma once

#include "core/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A message service for tests: records every box shown and gives prepared answers.
// Captions and texts are recorded exactly as the program passed them ("\r" kept).
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        Kind kind; // Question for every question, whatever its icon
        QString caption; // empty for warnings (they show the application title)
        QString text; // the prompt for inputs
    };

    QList<Shown> shown;

    // The next question gets this button; with no prepared answer a question gets its default button.
    void answer(int button) { m_answers.append(button); }
    // The next input is accepted with this value or cancelled; with no prepared answer it is cancelled.
    void answerInput(bool accepted, const QString& value = {}) { m_inputs.append({accepted, value}); }

    QStringList texts() const;
    bool contains(const QString& text) const;
    // Forgets what was shown and the answers not yet used.
    void clear();

    void warning(QWidget* owner, const QString& text) override;
    void error(QWidget* owner, const QString& caption, const QString& text) override;
    void information(QWidget* owner, const QString& caption, const QString& text) override;
    int question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton,
                 Kind icon = Kind::Question) override;
    bool inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;

    // Puts a service in force for the life of the guard, then restores the previous one.
    class Install {
    public:
        explicit Install(ScriptedMessages& messages);
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;

    private:
        MessageService* m_previous;
    };

private:
    QList<int> m_answers;
    QList<std::pair<bool, QString>> m_inputs;
};
