/*
 * Builds the quick-add dialog for a new partner from the shared PartnerFields table, with the INDN
 * row captioned "Налоговый код". The kind given to the constructor goes into TYP; Income and Issue
 * are this same dialog with kinds 1 and 2. loadFields and BeforePost move values between the row
 * and the edits by index, so edits must keep the order and the count of PartnerFields().
 */
#include "Vocs/VocsInsertPartners.h"

#include "Vocs/VocsPartners.h"

#include "core/Messages.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmVocsInsertPartners::TfrmVocsInsertPartners(TdtmdlDataStoreProto& dm, QWidget* owner, int kind)
    : TfrmVocsInsert(dm, owner), m_kind(kind)
{
    setTableName(QStringLiteral("PARTS"));
    edits = AddPartnerFields(fieldsLayout, pnlFields, QStringLiteral("Налоговый код"));
    edtName = edits.first();
    // The insert writes TYP and every partner field, but not ETC.
    qryRecord->insertSql
        = {QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,FDIR,INCITY,INBANK,MFO,RS,ID,INDN,ADDRESS,NUMS,KORS,KPP)"),
           QStringLiteral(
               "VALUES (:PRKEY,:TYP,:LNAM,:CITY,:TEL,:FDIR,:INCITY,:INBANK,:MFO,:RS,:ID,:INDN,:ADDRESS,:NUMS,:KORS,:KPP)")};
}

void TfrmVocsInsertPartners::PrepareNew()
{
    qryRecord->field(QStringLiteral("LNAM")).setValue(givenName());
    qryRecord->field(QStringLiteral("TYP")).setValue(m_kind);
    loadFields();
    edtName->setFocus();
}

void TfrmVocsInsertPartners::loadFields()
{
    const QList<PartnerField>& fields = PartnerFields();
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(qryRecord->field(QString::fromLatin1(fields[i].field)).asString());
}

bool TfrmVocsInsertPartners::BeforePost()
{
    if (edtName->text().isEmpty()) {
        Messages().error(this, QStringLiteral("Ошибка"), QStringLiteral("Не заполнены ключевые поля"));
        // reject() closes the dialog, and the dialog's rejected handler then cancels the row;
        // returning false stops Confirm.
        reject();
        return false;
    }
    const QList<PartnerField>& fields = PartnerFields();
    for (int i = 0; i < edits.size(); ++i) {
        Field& f = qryRecord->field(QString::fromLatin1(fields[i].field));
        // Only fields whose text differs from the row are set, so untouched fields keep their
        // stored values.
        if (f.asString() != edits[i]->text())
            f.setValue(edits[i]->text());
    }
    return true;
}

TfrmVocsInsertIncome::TfrmVocsInsertIncome(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsInsertPartners(dm, owner, 1)
{
    setWindowTitle(QStringLiteral("Новый поставщик"));
}

TfrmVocsInsertIssue::TfrmVocsInsertIssue(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsInsertPartners(dm, owner, 2)
{
    setWindowTitle(QStringLiteral("Новый покупатель"));
}
