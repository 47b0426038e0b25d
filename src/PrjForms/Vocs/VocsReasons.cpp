/*
 * Edits one kind of money-movement reason in table REASONS through the catalog base. The
 * constructor builds the single name edit and the insert, update and delete statements.
 * BuildSelectSQL and SetSelectParams keep the list to rows whose TYP equals the page's kind, and
 * NewRecord stamps that kind on each new row. The public constructor gives kind 1; the paid-out
 * page passes kind 2 and adds the "Затраты" box. That box writes FEXPENCE into the row as soon as
 * it is toggled, while PrepareRecord loads it with m_loading set so that showing a row does not
 * count as editing it.
 */
#include "Vocs/VocsReasons.h"

#include "core/Messages.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

TfrmVocsReasons::TfrmVocsReasons(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmVocsReasons(dm, owner, 1, QStringLiteral("Тип платежа"))
{
}

// The kind and the name caption are kept, so the grid column title and the list filter follow
// whichever page built the form.
TfrmVocsReasons::TfrmVocsReasons(TdtmdlDataStoreProto& dm, QWidget* owner, int reasonKind, const QString& nameCaption)
    : TfrmVocs(dm, owner), m_kind(reasonKind), m_nameCaption(nameCaption)
{
    setWindowTitle(caption());
    setTableName(QStringLiteral("REASONS"));
    setHideByName(true, QStringLiteral("REASON"));

    edtReason = new QLineEdit(pnlFields);
    edtReason->setObjectName(QStringLiteral("edtReason"));
    edtReason->setMaxLength(100);
    edtReason->setMinimumWidth(400);
    SetHelpContext(edtReason, 1036);
    AddField(QStringLiteral("* ") + nameCaption, edtReason);
    BindEdit(edtReason, QStringLiteral("REASON"));

    // Update and delete find the row by OLD_PRKEY, the key as it was before the edit, so the
    // statement still reaches the stored row even if PRKEY changes.
    qrySelect->insertSql = {QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE)"),
                            QStringLiteral("VALUES (:PRKEY,:TYP,:REASON,:FEXPENCE)")};
    qrySelect->modifySql = {QStringLiteral("UPDATE REASONS SET PRKEY=:PRKEY,TYP=:TYP,REASON=:REASON,FEXPENCE=:FEXPENCE"),
                            QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
    qrySelect->deleteSql = {QStringLiteral("DELETE FROM REASONS WHERE PRKEY=:OLD_PRKEY")};
}

void TfrmVocsReasons::BuildSelectSQL()
{
    qrySelect->sql = QStringList{QStringLiteral("SELECT R.* FROM REASONS R"), QStringLiteral("WHERE R.TYP=:ITYP"),
                                 QStringLiteral("and R.REASON CONTAINING :MASK")};
    // A name starting with "?" marks a hidden reason: the hidden view lists only those and the
    // normal view only the others, so no row shows in both.
    qrySelect->sql << (showHidden() ? QStringLiteral("AND (R.REASON LIKE '?%')")
                                    : QStringLiteral("AND (NOT R.REASON LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY R.REASON");
}

void TfrmVocsReasons::SetSelectParams()
{
    TfrmVocs::SetSelectParams();
    // ITYP appears in the WHERE clause, so it has to be bound here before the list opens, after
    // the catalog's own parameters.
    qrySelect->setParam(QStringLiteral("ITYP"), m_kind);
}

void TfrmVocsReasons::NewRecord()
{
    qrySelect->field(QStringLiteral("TYP")).setValue(m_kind);
}

bool TfrmVocsReasons::BeforePost()
{
    // Only an empty name is refused; the post stops and focus returns to the name edit.
    if (edtReason->text().isEmpty()) {
        Messages().warning(this, QStringLiteral("Должно быть указано название!"));
        edtReason->setFocus();
        return false;
    }
    return true;
}

QList<TGridColumn> TfrmVocsReasons::GridColumns() const
{
    return {TGridColumn(QStringLiteral("REASON"), Qt::AlignLeft, m_nameCaption, 400)};
}

TfrmVocsReasonsIssue::TfrmVocsReasonsIssue(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmVocsReasons(dm, owner, 2, QStringLiteral("Тип расхода"))
{
    setWindowTitle(caption());
    chkExpence = new QCheckBox(QStringLiteral("Затраты"), pnlFields);
    chkExpence->setObjectName(QStringLiteral("chkExpence"));
    fieldsLayout->addRow(QString(), chkExpence);
    AddFieldControl(chkExpence);
    // A toggle switches the dataset into editing if needed and writes 1 or 0 at once; nothing is
    // written while a row is being loaded or while no list is open. Dataset errors are shown, not
    // passed on.
    connect(chkExpence, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading || !qrySelect->isOpen())
            return;
        try {
            EnsureDatasetEditing(*qrySelect);
            qrySelect->field(QStringLiteral("FEXPENCE")).setValue(on ? 1 : 0);
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });
}

void TfrmVocsReasonsIssue::NewRecord()
{
    TfrmVocsReasons::NewRecord();
    // The base call sets TYP first, so the new row is both of kind 2 and marked as costs.
    qrySelect->field(QStringLiteral("FEXPENCE")).setValue(1);
}

void TfrmVocsReasonsIssue::PrepareRecord()
{
    // With the flag set, setChecked fires the toggled handler without putting the row into edit
    // mode.
    m_loading = true;
    chkExpence->setChecked(qrySelect->field(QStringLiteral("FEXPENCE")).asInteger() == 1);
    m_loading = false;
}
