/*
 * Opens the owner's row of PARTS in the partner card for editing, reusing the partner fields and
 * BeforePost of the partners dialog with kind 3. EditOwner creates the card, and Edit loads the
 * row by key, runs the card modally and reports whether it was saved.
 */
#include "Vocs/VocsInsertOwner.h"

#include "Vocs/Vocs.h"

#include "core/Messages.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "widgets/ErrorMessage.h"

#include <QLineEdit>

TfrmVocsInsertOwner::TfrmVocsInsertOwner(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsInsertPartners(dm, owner, 3)
{
    setWindowTitle(QStringLiteral("Карточка владельца"));
    // There is no insert statement, because the card only edits an existing row.
    qryRecord->insertSql.clear();
    qryRecord->modifySql
        = {QStringLiteral("UPDATE PARTS SET LNAM=:LNAM,CITY=:CITY,TEL=:TEL,FDIR=:FDIR,INCITY=:INCITY,INBANK=:INBANK,"),
           QStringLiteral("MFO=:MFO,RS=:RS,ID=:ID,INDN=:INDN,ADDRESS=:ADDRESS,NUMS=:NUMS,KORS=:KORS,KPP=:KPP"),
           QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
}

bool TfrmVocsInsertOwner::EditOwner(TdtmdlDataStoreProto& dm, QWidget* owner, int key)
{
    auto* card = new TfrmVocsInsertOwner(dm, owner);
    return card->Edit(key);
}

bool TfrmVocsInsertOwner::Edit(int key)
{
    // The result starts as rejected, so closing the card any way other than OK reads as not saved.
    setResult(QDialog::Rejected);
    try {
        qryRecord->sql = QStringList{QStringLiteral("SELECT * FROM PARTS WHERE PRKEY=:IPRKEY")};
        qryRecord->setParam(QStringLiteral("IPRKEY"), key);
        qryRecord->transaction().startIfNeeded();
        qryRecord->open();
        // A missing row ends quietly with false and no message.
        if (qryRecord->isEmpty()) {
            deleteLater();
            return false;
        }
        qryRecord->edit();
    } catch (const fb::Error& e) {
        ShowErrorMessage(parentWidget(), e);
        deleteLater();
        return false;
    }
    loadFields();
    edtName->setFocus();
    VocsModal::Run(*this);
    // The saved state is read from the dialog result, which Confirm sets through accept() only
    // after the post has succeeded.
    const bool saved = result() == QDialog::Accepted;
    if (!saved && qryRecord->isEditing())
        qryRecord->cancel();
    deleteLater();
    return saved;
}
