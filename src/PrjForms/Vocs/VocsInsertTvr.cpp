/*
 * Runs the quick-add dialog for a new TVR goods row with a name, a unit, a barcode, a group and a
 * negative-stock box. The store options are read once in the constructor and hide the barcode and
 * group rows when those features are off. PrepareNew starts the row with group 0 and with the
 * minus and service flags at 0; BeforePost checks the typed lengths and writes the edits back. The
 * group is never typed: the read-only field opens the groups picker when focus leaves it, and the
 * picker writes LGROUP and the field text directly.
 */
#include "Vocs/VocsInsertTvr.h"

#include "core/TypedText.h"
#include "core/UserError.h"

#include "Vocs/VocsGroups.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmVocsInsertTvr::TfrmVocsInsertTvr(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsInsert(dm, owner)
{
    setWindowTitle(QStringLiteral("Добавить новый товар"));
    setTableName(QStringLiteral("TVR"));
    // This is a snapshot, so option changes made after the dialog opens do not affect it.
    const StoreOptions options = StoreOptions::Snapshot(dm);

    edtName = new QLineEdit(pnlFields);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(255);
    fieldsLayout->addRow(QStringLiteral("Наименование"), edtName);
    edtEI = new QLineEdit(pnlFields);
    edtEI->setObjectName(QStringLiteral("edtEI"));
    edtEI->setMaxLength(8);
    fieldsLayout->addRow(QStringLiteral("Единица измерения"), edtEI);
    edtBarcode = new QLineEdit(pnlFields);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    edtBarcode->setMaxLength(100);
    auto* lblBarcode = new QLabel(QStringLiteral("Штрих-код"), pnlFields);
    fieldsLayout->addRow(lblBarcode, edtBarcode);
    lblBarcode->setVisible(options.Use_Barcodes());
    // A hidden barcode field still goes through the length check and is written on save, as empty
    // text.
    edtBarcode->setVisible(options.Use_Barcodes());
    edtGroup = new QLineEdit(pnlFields);
    edtGroup->setObjectName(QStringLiteral("edtGroup"));
    edtGroup->setReadOnly(true);
    // eventFilter watches this field so it can react when the field loses focus.
    edtGroup->installEventFilter(this);
    auto* lblGroup = new QLabel(QStringLiteral("* Группа"), pnlFields);
    fieldsLayout->addRow(lblGroup, edtGroup);
    lblGroup->setVisible(options.GroupsEnabled());
    edtGroup->setVisible(options.GroupsEnabled());
    chkMinus = new QCheckBox(QStringLiteral("Разрешить отрицательный остаток"), pnlFields);
    chkMinus->setObjectName(QStringLiteral("chkMinus"));
    fieldsLayout->addRow(QString(), chkMinus);
    // LGROUP and USLUG are in the insert but no edit feeds them: LGROUP comes from the picker, and
    // USLUG comes from PrepareNew or from a subclass.
    qryRecord->insertSql = {QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,BARCODE,LGROUP,USLUG,MINUS)"),
                            QStringLiteral("VALUES (:PRKEY,:LNAM,:EI,:BARCODE,:LGROUP,:USLUG,:MINUS)")};
    edtName->setFocus();
}

void TfrmVocsInsertTvr::PrepareNew()
{
    qryRecord->field(QStringLiteral("LNAM")).setValue(givenName());
    qryRecord->field(QStringLiteral("LGROUP")).setValue(0);
    qryRecord->field(QStringLiteral("MINUS")).setValue(0);
    qryRecord->field(QStringLiteral("USLUG")).setValue(0);
    edtName->setText(givenName());
    // The field shows the name of group 0, which is the row's starting group.
    edtGroup->setText(dataModule().ReadFieldText(QStringLiteral("GROUPS"), QStringLiteral("LNAM"), 0));
    edtName->setFocus();
}

bool TfrmVocsInsertTvr::BeforePost()
{
    // What the store cannot keep is refused before the engine sees it; the
    // field with it gets the focus, its text stays.
    const std::pair<QLineEdit*, int> typed[] = {{edtName, 255}, {edtEI, 8}, {edtBarcode, 100}};
    // The limits are the same as each edit's maximum length. The first refused field stops the
    // check, and an empty refusal means the text is accepted.
    for (const auto& [edit, length] : typed) {
        const QString refusal = TypedTextRefusal(edit->text(), length);
        if (!refusal.isEmpty()) {
            edit->setFocus();
            throw UserError(refusal);
        }
    }
    // LGROUP is not written here because the picker has already set it.
    qryRecord->field(QStringLiteral("LNAM")).setValue(edtName->text());
    qryRecord->field(QStringLiteral("EI")).setValue(edtEI->text());
    qryRecord->field(QStringLiteral("BARCODE")).setValue(edtBarcode->text());
    qryRecord->field(QStringLiteral("MINUS")).setValue(chkMinus->isChecked() ? 1 : 0);
    return true;
}

void TfrmVocsInsertTvr::PickGroup()
{
    // m_pickingGroup is passed by reference, so eventFilter can see while a pick is running.
    PickGoodsGroup(dataModule(), this, *qryRecord, edtGroup, m_pickingGroup);
}

bool TfrmVocsInsertTvr::eventFilter(QObject* watched, QEvent* event)
{
    // Only leaving the field by Tab, Shift+Tab or a mouse click opens the picker; other losses of
    // focus, such as the window losing activation, do not.
    if (watched == edtGroup && event->type() == QEvent::FocusOut && !m_pickingGroup) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The call is queued so the picker opens after the focus change has finished, rather than
        // inside the event.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                this, [this] { PickGroup(); }, Qt::QueuedConnection);
    }
    // The event is always passed on and never swallowed.
    return TfrmVocsInsert::eventFilter(watched, event);
}
