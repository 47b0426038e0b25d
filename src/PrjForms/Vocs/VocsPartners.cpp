/*
 * Holds the partner field table and the partner catalog pages of PARTS. PartnerFields lists the
 * editable columns in one fixed order, and AddPartnerFields makes one edit per entry; both this
 * catalog and the quick-add dialogs bind edits to columns by that index. TfrmVocsPartners lists
 * the partners of one kind, writes TYP on new rows and guards delete, and TfrmVocsIncome and
 * TfrmVocsIssue are its pages for kinds 1 and 2. Only the issue page edits ETC, where it keeps the
 * payer under one entry of that value list.
 */
#include "Vocs/VocsPartners.h"

#include "core/Messages.h"
#include "core/ValueList.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// The name of the payer's entry in the ETC value list.
const QString kPayerEntry = QStringLiteral("NamePayer");

} // namespace

const QList<PartnerField>& PartnerFields()
{
    // The table is built once, on the first call. Each entry holds a column, a caption in UTF-8, a
    // maximum length and an object name, and the order of the entries is the order of the edits.
    static const QList<PartnerField> fields = {
        {"LNAM", "* Название", 255, "edtName"},
        {"NUMS", "№ налогового свидетельства", 20, "edtNums"},
        {"INDN", "Налоговый код / ИНН", 50, "edtIndn"},
        {"ID", "ОКПО", 50, "edtId"},
        {"KPP", "КПП", 50, "edtKpp"},
        {"CITY", "Город", 100, "edtCity"},
        {"ADDRESS", "Адрес", 100, "edtAddress"},
        {"TEL", "Телефон", 20, "edtTel"},
        {"FDIR", "Контактное лицо", 35, "edtFdir"},
        {"RS", "Расчётный счёт", 50, "edtRs"},
        {"INBANK", "Название банка", 100, "edtInbank"},
        {"INCITY", "Город банка", 100, "edtIncity"},
        {"MFO", "МФО банка / БИК банка", 50, "edtMfo"},
        {"KORS", "Корреспондирующий счет", 50, "edtKors"},
    };
    return fields;
}

QList<QLineEdit*> AddPartnerFields(QFormLayout* layout, QWidget* parent, const QString& taxCaption)
{
    QList<QLineEdit*> result;
    for (const PartnerField& f : PartnerFields()) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::fromLatin1(f.objectName));
        edit->setMaxLength(f.maxLength);
        QString caption = QString::fromUtf8(f.caption);
        // An empty taxCaption keeps every caption from the table; a non-empty one replaces only
        // the INDN caption.
        if (!taxCaption.isEmpty() && qstrcmp(f.field, "INDN") == 0)
            caption = taxCaption;
        layout->addRow(caption, edit);
        result.append(edit);
    }
    return result;
}

TfrmVocsPartners::TfrmVocsPartners(TdtmdlDataStoreProto& dm, QWidget* owner, int kind) : TfrmVocs(dm, owner), m_kind(kind)
{
    setTableName(QStringLiteral("PARTS"));
    setHideByName(true);

    edits = AddPartnerFields(fieldsLayout, pnlFields);
    for (int i = 0; i < edits.size(); ++i)
        BindEdit(edits[i], QString::fromLatin1(PartnerFields()[i].field));
    edtName = edits.first();

    // Unlike the quick-add insert, this insert also writes ETC.
    qrySelect->insertSql = {
        QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,FDIR,ETC,INCITY,INBANK,MFO,RS,ID,INDN,ADDRESS,NUMS,KORS,KPP)"),
        QStringLiteral(
            "VALUES (:PRKEY,:TYP,:LNAM,:CITY,:TEL,:FDIR,:ETC,:INCITY,:INBANK,:MFO,:RS,:ID,:INDN,:ADDRESS,:NUMS,:KORS,:KPP)")};
    qrySelect->deleteSql = {QStringLiteral("DELETE FROM PARTS WHERE PRKEY=:OLD_PRKEY")};
    // Writing ETC is off by default, so updates leave it untouched unless a page turns it on.
    setWritesEtc(false);

    // The catalog's delete, with the fixed buyer of cash receipts kept.
    disconnect(actDelete, &QAction::triggered, this, nullptr);
    // Every slot this object had on actDelete was dropped just above, so this handler replaces the
    // base delete rather than running beside it.
    connect(actDelete, &QAction::triggered, this, [this] { DeletePartner(); });
}

// With on, the first update line ends in "FDIR=:FDIR,ETC=:ETC,". With off, %1 is empty, the line
// ends at "FDIR=:FDIR," and the next line goes on with INCITY.
void TfrmVocsPartners::setWritesEtc(bool on)
{
    // Other windows keep their own entries in ETC (import settings of a
    // supplier); a page that does not edit it leaves the stored value alone.
    qrySelect->modifySql = {QStringLiteral("UPDATE PARTS SET PRKEY=:PRKEY,TYP=:TYP,LNAM=:LNAM,CITY=:CITY,TEL=:TEL,FDIR=:FDIR,%1")
                                .arg(on ? QStringLiteral("ETC=:ETC,") : QString()),
                            QStringLiteral("INCITY=:INCITY,INBANK=:INBANK,MFO=:MFO,RS=:RS,ID=:ID,INDN=:INDN,ADDRESS=:ADDRESS,"),
                            QStringLiteral("NUMS=:NUMS,KORS=:KORS,KPP=:KPP"), QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
}

void TfrmVocsPartners::BuildSelectSQL()
{
    // Lists only rows of the page's kind whose name contains :MASK, and always leaves out key -3.
    qrySelect->sql
        = QStringList{QStringLiteral("SELECT * FROM PARTS P"), QStringLiteral("WHERE P.TYP=:ITYP"),
                      QStringLiteral("and (LNAM COLLATE PXW_CYRL)CONTAINING :MASK"), QStringLiteral("AND (NOT P.PRKEY IN (-3))")};
    // Hidden partners are those whose name begins with '?'.
    qrySelect->sql << (showHidden() ? QStringLiteral("AND (LNAM LIKE '?%')") : QStringLiteral("AND (NOT LNAM LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY LNAM");
}

void TfrmVocsPartners::SetSelectParams()
{
    // The base sets its own parameters first, and then ITYP gets the page's kind.
    TfrmVocs::SetSelectParams();
    qrySelect->setParam(QStringLiteral("ITYP"), m_kind);
}

void TfrmVocsPartners::NewRecord()
{
    // New rows take the page's kind, so they appear in its list.
    qrySelect->field(QStringLiteral("TYP")).setValue(m_kind);
}

bool TfrmVocsPartners::BeforePost()
{
    if (edtName->text().isEmpty()) {
        Messages().warning(this, QStringLiteral("Должно быть указано название!"));
        edtName->setFocus();
        return false;
    }
    return true;
}

QList<TGridColumn> TfrmVocsPartners::GridColumns() const
{
    return {TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Название"), 300)};
}

void TfrmVocsPartners::DeletePartner()
{
    // The delete acts only on the edit page with a current row; otherwise the click does nothing.
    if (!onEditPage() || !qrySelect->isOpen() || qrySelect->isEmpty())
        return;
    // Key -2 is refused with a warning and never reaches Delete.
    if (currentKey() == -2) {
        Messages().warning(this, QStringLiteral("Этого партнера нельзя удалить!"));
        return;
    }
    Delete();
}

TfrmVocsIncome::TfrmVocsIncome(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsPartners(dm, owner, 1)
{
    setWindowTitle(caption());
    actAdd->setToolTip(QStringLiteral("Добавление нового поставщика"));
    actEdit->setToolTip(QStringLiteral("Коррекция сведений о поставщике"));
    actDelete->setToolTip(QStringLiteral("Удаление поставщика"));
}

TfrmVocsIssue::TfrmVocsIssue(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsPartners(dm, owner, 2)
{
    setWindowTitle(caption());
    actAdd->setToolTip(QStringLiteral("Добавление нового покупателя"));
    actEdit->setToolTip(QStringLiteral("Коррекция сведений о покупателе"));
    actDelete->setToolTip(QStringLiteral("Удаление покупателя"));

    // The payer has no column of its own and is not bound to one; it lives in ETC.
    edtPayer = new QLineEdit(pnlFields);
    edtPayer->setObjectName(QStringLiteral("edtPayer"));
    AddField(QStringLiteral("Плательщик"), edtPayer);
    AddFieldControl(edtPayer);
    // Writing ETC is turned on so that updates from this page carry the payer.
    setWritesEtc(true);
}

void TfrmVocsIssue::PrepareRecord()
{
    // Reads the payer entry from the current row's ETC list into the field.
    edtPayer->setText(ReadListValue(qrySelect->field(QStringLiteral("ETC")).asString(), kPayerEntry));
}

bool TfrmVocsIssue::BeforePost()
{
    // The payer is written on every save, an empty one included.
    Field& etc = qrySelect->field(QStringLiteral("ETC"));
    // The code works on a copy of the stored list, writes the payer text under its entry, and sets
    // the field only when the list text actually changed.
    QString list = etc.asString();
    WriteListValue(list, kPayerEntry, edtPayer->text());
    if (list != etc.asString())
        etc.setValue(list);
    // The ETC list is updated before the base name check, so a refused save still leaves the new
    // list in the row's field.
    return TfrmVocsPartners::BeforePost();
}
