#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdtmdlDataStoreProto;

// The logon at the end of the start-up, and its dialog "Вход в программу".
class TfrmUserLogon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserLogon(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);

    // Lets the user in and sets CurrentUserKey; false ends the run.
    // Users whose name begins with "?" are hidden: never listed, never counted.
    // No visible user: true, CurrentUserKey stays 0. One visible user without
    // a password: that user, without a dialog. Otherwise the dialog decides.
    static bool Logon(TdtmdlDataStoreProto& dm);

    // How the dialog is run: the default is exec(); tests put a runner in
    // place that works the dialog and returns its result. An empty runner
    // restores the default.
    using Runner = std::function<int(TfrmUserLogon& dialog)>;
    static void SetRunner(Runner runner);

    // The key of the user the store is created with.
    static constexpr int AdministratorKey = 1;

    // OK: checks the password of the chosen user; on success remembers the
    // user as "Logon"/"LastUser", sets CurrentUserKey and closes with OK.
    void btnOKClick();

    QLabel* lblHeading = nullptr;
    QComboBox* cbbxUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    TdtmdlDataStoreProto& m_dm;
};
