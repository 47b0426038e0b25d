#pragma once

#include "Vocs/Vocs.h"

#include <QStringList>

class QListWidget;
class QListWidgetItem;

// The rights list: the commands of the main window a user may be allowed or
// refused, in the order the users page shows them. Entries with two leading
// blanks are menu commands; the others are tool bar buttons, except the two
// headers, which cannot be ticked and never appear in a rights text.
const QStringList& UserRightEntries();
bool IsUserRightHeader(const QString& entry);
// The entry that also carries the administrator flag.
inline const QString UserRightAdmin = QStringLiteral("  Пользователи");

// The users catalog (page "Пользователи", table USERS).
class TfrmVocsUsers : public TfrmVocs {
    Q_OBJECT
public:
    TfrmVocsUsers(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsUsers"); }
    QString caption() const override { return QStringLiteral("Пользователи"); }

    // "Пароль": puts the open record into editing and asks for a new password;
    // a cancelled dialog clears the password. Stored by the edit page's OK.
    void btnChangePasswordClick();
    // "Скрыть"/"Восстановить"; an administrator cannot be hidden.
    void btnHideClick(bool pressed);

    QLineEdit* edtName = nullptr;
    QLabel* lblWhoUser = nullptr;
    QLabel* lblRights = nullptr;
    QListWidget* chklstbox = nullptr;
    QAction* actChangePassword = nullptr;
    QToolButton* btnChangePassword = nullptr;

protected:
    // Writes the rights text (DATA2) and ISADMIN of the open record from the check list.
    virtual void ComposeRights() { }
    // Fills the check list from the open record's rights text.
    virtual void FillRights() { }

    void BuildSelectSQL() override;
    void SetSelectParams() override { }
    void SetMode(bool browse, bool view, bool edit) override;
    void PrepareRecord() override;
    void NewRecord() override;
    bool BeforePost() override;
    QList<TGridColumn> GridColumns() const override;

    // Shows whether the current record is an administrator.
    void UpdateWhoUser();

private:
    bool m_adding = false;
};

// The users page with the rights check list.
class TfrmVocsUsersPantrix : public TfrmVocsUsers {
    Q_OBJECT
public:
    TfrmVocsUsersPantrix(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsUsersPantrix"); }

    // The check list's click: "  Пользователи" sets the administrator flag.
    void chklstboxClickCheck(QListWidgetItem* item);

    // The entry of the check list with this text, or null.
    QListWidgetItem* rightItem(const QString& entry) const;

protected:
    void ComposeRights() override;
    void FillRights() override;

private:
    bool m_filling = false;
};

// Registers the users page with the main window's form registry.
void RegisterUserPages();
