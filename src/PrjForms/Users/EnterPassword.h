#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The new-password dialog "Введите пароль!": the password and its repeat.
class TfrmEnterPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnterPassword(QWidget* owner = nullptr);

    // Shows the dialog over the owner with the password field set to the
    // text passed in. On OK returns true and replaces the text by the value to
    // store for the new password (see PasswordHash::Hash: the empty password
    // is stored as "no password"). The typed text itself is never kept.
    static bool AskNewPassword(QWidget* owner, QString& password);

    // How the dialog is run: the default is exec(); tests put a runner in
    // place that works the dialog and returns its result. An empty runner
    // restores the default.
    using Runner = std::function<int(TfrmEnterPassword& dialog)>;
    static void SetRunner(Runner runner);

    // OK: closes with OK when both fields agree, otherwise says so and clears them.
    void btnOkClick();

    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtConfirm = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
