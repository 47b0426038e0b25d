#pragma once

#include <QString>

#include <stdexcept>

// An error whose text is shown to the user as it is (in the standard error box).
// what() gives the same text in UTF-8.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }

    QString message() const { return m_message; }

private:
    QString m_message;
};

// A long operation the user stopped ("Отмена" of its progress window). The
// operation leaves things as they were before it and passes this on; the
// window catches it and tells the text (what was stopped and what stays) in
// an information box rather than an error box.
class OperationCancelled : public UserError {
public:
    explicit OperationCancelled(const QString& message = QStringLiteral("Операция прервана.")) : UserError(message) { }
};
