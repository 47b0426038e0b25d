/*
 * Implements the quick-add dialogs for REASONS rows. The public constructor gives kind 1 and the
 * caption "Тип платежа"; the protected one lets TfrmVocsInsertReasonIssue build kind 2 with its
 * own caption. PrepareNew puts the typed name into REASON and into the edit, and BeforePost copies
 * the edit back. The issue subclass adds FEXPENCE from its check box and calls the base hook first
 * each time.
 */
#include "Vocs/VocsInsertReason.h"

#include "core/Messages.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

TfrmVocsInsertReason::TfrmVocsInsertReason(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmVocsInsertReason(dm, owner, 1, QStringLiteral("Тип платежа"))
{
    setWindowTitle(QStringLiteral("Тип платежа"));
}

TfrmVocsInsertReason::TfrmVocsInsertReason(TdtmdlDataStoreProto& dm, QWidget* owner, int reasonKind, const QString& nameCaption)
    : TfrmVocsInsert(dm, owner), m_kind(reasonKind)
{
    setTableName(QStringLiteral("REASONS"));
    edtReason = new QLineEdit(pnlFields);
    edtReason->setObjectName(QStringLiteral("edtReason"));
    edtReason->setMaxLength(100);
    edtReason->setMinimumWidth(320);
    // The caption is marked as required with a leading "* ", giving for example "* Тип расхода".
    fieldsLayout->addRow(QStringLiteral("* ") + nameCaption, edtReason);
    qryRecord->insertSql = {QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE)"),
                            QStringLiteral("VALUES (:PRKEY,:TYP,:REASON,:FEXPENCE)")};
}

void TfrmVocsInsertReason::PrepareNew()
{
    qryRecord->field(QStringLiteral("REASON")).setValue(givenName());
    qryRecord->field(QStringLiteral("TYP")).setValue(m_kind);
    edtReason->setText(givenName());
    edtReason->setFocus();
}

bool TfrmVocsInsertReason::BeforePost()
{
    if (edtReason->text().isEmpty()) {
        Messages().error(this, QStringLiteral("Ошибка"), QStringLiteral("Не заполнены ключевые поля"));
        // Closing as cancelled also cancels the row, through the base dialog's rejected handler.
        reject();
        return false;
    }
    qryRecord->field(QStringLiteral("REASON")).setValue(edtReason->text());
    return true;
}

TfrmVocsInsertReasonIssue::TfrmVocsInsertReasonIssue(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmVocsInsertReason(dm, owner, 2, QStringLiteral("Тип расхода"))
{
    setWindowTitle(QStringLiteral("Новый тип расхода"));
    chkExpence = new QCheckBox(QStringLiteral("Затраты"), pnlFields);
    chkExpence->setObjectName(QStringLiteral("chkExpence"));
    // The label is empty because the check box carries its own text.
    fieldsLayout->addRow(QString(), chkExpence);
}

void TfrmVocsInsertReasonIssue::PrepareNew()
{
    TfrmVocsInsertReason::PrepareNew();
    // A new expense reason starts as a cost in both the row and the check box.
    qryRecord->field(QStringLiteral("FEXPENCE")).setValue(1);
    chkExpence->setChecked(true);
}

bool TfrmVocsInsertReasonIssue::BeforePost()
{
    // When the base refuses, the dialog is already closed and FEXPENCE is left alone.
    if (!TfrmVocsInsertReason::BeforePost())
        return false;
    // The check box is written on every save, as 1 or 0.
    qryRecord->field(QStringLiteral("FEXPENCE")).setValue(chkExpence->isChecked() ? 1 : 0);
    return true;
}
