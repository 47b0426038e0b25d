/*
 * Logs a user in against the USERS_LIST table. Logon() first counts the visible users: with none
 * there is no login, and a single user without a password is taken directly; otherwise the dialog
 * runs. The dialog lists the visible users, keeps each key as item data, and preselects the last
 * user remembered in the workstation settings. OK reads the user's salt, builds a proof from the
 * typed password and lets trade::CheckUserProof decide. On success the proof, the last user and
 * the current user key are stored. withQuery opens a private query, runs a callback on it and
 * closes it.
 */
#include "Users/UserLogon.h"

#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/WorkstationSettings.h"
#include "passwords/PasswordHash.h"
#include "platform/SettingsFile.h"
#include "trade/UserRights.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TfrmUserLogon::Runner& runner()
{
    static TfrmUserLogon::Runner r;
    return r;
}

// Users whose LNAM begins with '?' are left out of both the list and the user count.
const QString VisibleUsers = QStringLiteral("WHERE (NOT LNAM LIKE '?%')");

// Runs a statement on a private query and hands the open query to read.
template <class Read>
void withQuery(TdtmdlDataStoreProto& dm, const QStringList& sql, Read read)
{
    TPrivateQuery q(dm);
    q->sql = sql;
    q->open();
    // read receives the query already opened; close and free happen only after read returns
    // normally.
    read(*q);
    q->close();
    q.free();
}

} // namespace

TfrmUserLogon::TfrmUserLogon(TdtmdlDataStoreProto& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmUserLogon"));
    setWindowTitle(QStringLiteral("Вход в программу"));
    auto* layout = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("Введите пароль для входа в программу!"), this);
    layout->addWidget(lblHeading);
    auto* form = new QFormLayout;
    cbbxUser = new QComboBox(this);
    cbbxUser->setObjectName(QStringLiteral("cbbxUser"));
    cbbxUser->setEditable(false);
    cbbxUser->installEventFilter(this);
    form->addRow(QStringLiteral("Пользователь:"), cbbxUser);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->installEventFilter(this);
    form->addRow(QStringLiteral("Пароль:"), edtPassword);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size is fixed: at least 360 wide, with the height the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    // The list is filled in the constructor, so it is ready before either the runner or exec()
    // shows the dialog.
    FormCreate();
}

void TfrmUserLogon::SetRunner(Runner r)
{
    runner() = std::move(r);
}

void TfrmUserLogon::FormCreate()
{
    edtPassword->clear();
    withQuery(m_dm, {QStringLiteral("SELECT * FROM USERS_LIST"), VisibleUsers}, [this](Query& q) {
        q.first();
        while (!q.eof()) {
            // Every displayed name gets a trailing space; PRKEY is kept as item data and read back
            // on OK.
            cbbxUser->addItem(q.field(QStringLiteral("LNAM")).asString() + QLatin1Char(' '),
                              int(q.field(QStringLiteral("PRKEY")).asInteger()));
            q.next();
        }
    });
    const int lastUser = WorkstationSettings(m_dm.Settings.get()).LastUser();
    // A LastUser() of -1 means no user is remembered, so the first user is chosen, or none when
    // the list is empty. A remembered key that is no longer listed makes findData return -1,
    // leaving no selection until the user picks one.
    cbbxUser->setCurrentIndex(lastUser == -1 ? (cbbxUser->count() > 0 ? 0 : -1) : cbbxUser->findData(lastUser));
}

bool TfrmUserLogon::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == cbbxUser || watched == edtPassword) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild(); // NextField
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUserLogon::btnOKClick()
{
    // With no user selected, OK is silently ignored.
    if (cbbxUser->currentIndex() < 0)
        return;
    const int key = cbbxUser->currentData().toInt();
    // The engine compares the proof with the stored hash, which never leaves it.
    QString proof;
    bool accepted = false;
    try {
        const trade::UserPasswordSalt salt = trade::ReadUserPasswordSalt(m_dm, key);
        // A user missing from the table, for example deleted after the list was read, makes OK do
        // nothing.
        if (!salt.exists)
            return;
        // Without a stored password the proof stays empty, and the engine is asked to check that
        // empty proof.
        if (salt.hasPassword)
            proof = PasswordHash::Proof(salt.salt, edtPassword->text());
        accepted = trade::CheckUserProof(m_dm, key, proof);
    } catch (const std::exception&) {
        // Any exception while reading the salt or checking the proof leaves the dialog open
        // without a message.
        return; // the dialog stays; the user may try again or cancel
    }
    if (!accepted) {
        Messages().error(this, QStringLiteral("Ошибка"), QStringLiteral("Пароль неверен!"));
        return;
    }
    // The proof, the remembered last user and the current key are written only after the check
    // accepted.
    m_dm.CurrentUserProof = proof;
    WorkstationSettings(m_dm.Settings.get()).setLastUser(key);
    m_dm.CurrentUserKey = key;
    accept();
}

bool TfrmUserLogon::Logon(TdtmdlDataStoreProto& dm)
{
    // Cleared first, so a logon that skips the dialog carries no proof left over from an earlier
    // user.
    dm.CurrentUserProof.clear();
    int count = 0;
    withQuery(dm, {QStringLiteral("SELECT COUNT(*) USRS FROM USERS_LIST"), VisibleUsers},
              [&](Query& q) { count = int(q.field(0).asInteger()); });
    // With no visible users the logon succeeds without setting CurrentUserKey.
    if (count == 0)
        return true;
    if (count == 1) {
        int key = 0;
        QString stored;
        withQuery(dm, {QStringLiteral("SELECT * FROM USERS_LIST"), VisibleUsers}, [&](Query& q) {
            if (!q.isEmpty()) {
                key = int(q.field(QStringLiteral("PRKEY")).asInteger());
                stored = q.field(QStringLiteral("PASSW")).asString();
            }
        });
        // The single user is taken without the dialog only if a row was read (key not 0) and its
        // stored value counts as no password; otherwise even one user gets the dialog.
        if (key != 0 && PasswordHash::IsNoPassword(stored)) {
            dm.CurrentUserKey = key;
            return true;
        }
    }
    TfrmUserLogon dialog(dm);
    const int result = runner() ? runner()(dialog) : dialog.exec();
    // True only when OK passed the check and accepted; Cancel or closing the window gives false.
    return result == QDialog::Accepted;
}
