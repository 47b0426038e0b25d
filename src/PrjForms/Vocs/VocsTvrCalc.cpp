/*
 * Turns the goods catalog into the costing catalog. The list shows only TYP 1 rows, and the card
 * trades the code, service and negative-stock fields for batch size, sale price, computed unit and
 * batch cost, the last costing date and a recipe panel. TCostingRecipe does the recipe work and
 * reads the current article key and edit state through callbacks. PrepareRecord loads the
 * materials, copies a prototype's numbers and recipe once for "Новый подобный" and shows them.
 * BeforePost checks the entries and writes KOL, PROD and a merged ETC; AfterEditDone closes the
 * recipe, rolls back what is still open in the list's transaction and refreshes the list.
 * Recalculate puts the unit cost and today's date into the open row without committing.
 */
#include "Vocs/VocsTvrCalc.h"

#include "Vocs/CostingRecipe.h"
#include "Vocs/CostingSheet.h"
#include "Vocs/VocsTvrCalcDecode.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/TextHelpers.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "trade/Production.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/GridLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmVocsTvrCalc::TfrmVocsTvrCalc(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsTvr(dm, owner)
{
    setObjectName(QStringLiteral("frmVocsTvrCalc"));
    setWindowTitle(caption());
    actDecode = new QAction(QStringLiteral("Расшифровка"), this);
    actDecode->setObjectName(QStringLiteral("btnDecode"));
    addBrowserButton(actDecode);
    // Errors of the report are shown here rather than left to escape the slot.
    connect(actDecode, &QAction::triggered, this, [this] {
        try {
            TfrmVocsTvrCalc_DecodeReport::ShowReport(dataModule(), this);
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });

    // The goods card's code, service and negative-stock fields do not concern articles.
    for (QWidget* w : {static_cast<QWidget*>(lblBarcode), static_cast<QWidget*>(edtBarcode), static_cast<QWidget*>(chkUslug),
                       static_cast<QWidget*>(chkMinus)})
        w->setVisible(false);
    // The label is looked up from the layout; when there is none, or it is not a QLabel, the text
    // stays as it was.
    if (auto* label = qobject_cast<QLabel*>(fieldsLayout->labelForField(edtName)))
        label->setText(QStringLiteral("* Наименование изделия"));
    if (auto* label = qobject_cast<QLabel*>(fieldsLayout->labelForField(edtEI)))
        label->setText(QStringLiteral("Единица измерения:"));

    // Batch size and sale price are plain edits, not bound fields: BeforePost parses them and
    // writes KOL and PROD itself.
    edtKol = new QLineEdit(pnlFields);
    edtKol->setObjectName(QStringLiteral("edtKol"));
    AddField(QStringLiteral("* Количество изделий в партии:"), edtKol);
    edtProd = new QLineEdit(pnlFields);
    edtProd->setObjectName(QStringLiteral("edtProd"));
    AddField(QStringLiteral("* Продажная цена единицы изделия:"), edtProd);
    // Read-only: the unit cost is filled only by ShowNumbers and Recalculate.
    edtUch = new QLineEdit(pnlFields);
    edtUch->setObjectName(QStringLiteral("edtUch"));
    edtUch->setReadOnly(true);
    fieldsLayout->addRow(QStringLiteral("Расчетная себестоимость единицы изделия:"), edtUch);
    edtBatchCost = new QLineEdit(pnlFields);
    edtBatchCost->setObjectName(QStringLiteral("edtBatchCost"));
    edtBatchCost->setReadOnly(true);
    fieldsLayout->addRow(QStringLiteral("Расчетная себестоимость партии изделий:"), edtBatchCost);
    lblCalcDate = new QLabel(pnlFields);
    lblCalcDate->setObjectName(QStringLiteral("lblCalcDate"));
    fieldsLayout->addRow(QStringLiteral("Дата последнего расчета себестоимости изделия"), lblCalcDate);

    // The recipe works in the list query's transaction, so its lines are kept or rolled back
    // together with the article row.
    grpRecipe = new TCostingRecipe(dm, qrySelect->transaction(), this, className(), pnlFields);
    // These callbacks are read at call time, so the recipe always sees the current row's key and
    // the current edit state without being told of changes.
    grpRecipe->articleKey = [this] { return articleKey(); };
    grpRecipe->editing = [this] { return m_inEditMode; };
    // The recipe's widgets and commands are mirrored into members so the page can reach them
    // directly.
    dbgrdCalc = grpRecipe->dbgrdCalc;
    cbbxTvrSelector = grpRecipe->cbbxTvrSelector;
    qryCalc = grpRecipe->qryCalc;
    actRecipeAdd = grpRecipe->actRecipeAdd;
    actRecalc = grpRecipe->actRecalc;
    // The recipe keeps the page's saved layout name; the goods list above it one of its own.
    dbgrdBrowse->setLayoutName(QStringLiteral("TDBGridBrowse"));
    fieldsLayout->addRow(grpRecipe);
    AddFieldControl(grpRecipe);
    connect(actRecalc, &QAction::triggered, this, [this] { Recalculate(); });
    connect(grpRecipe->actExport, &QAction::triggered, this, [this] {
        try {
            ExportCostingSheet(this, CostingCard());
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });

    // Both statements add TYP, KOL, UCH, PROD and ETC to the goods columns; the update matches the
    // row by its old key, so PRKEY itself may be changed.
    qrySelect->insertSql
        = {QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,BARCODE,LGROUP,USLUG,MINUS,KVED,TYP,KOL,UCH,PROD,ETC)"),
           QStringLiteral("VALUES (:PRKEY,:LNAM,:EI,:BARCODE,:LGROUP,:USLUG,:MINUS,:KVED,:TYP,:KOL,:UCH,:PROD,:ETC)")};
    qrySelect->modifySql = {QStringLiteral("UPDATE TVR SET PRKEY=:PRKEY,LNAM=:LNAM,EI=:EI,BARCODE=:BARCODE,LGROUP=:LGROUP,"),
                            QStringLiteral("USLUG=:USLUG,MINUS=:MINUS,KVED=:KVED,TYP=:TYP,KOL=:KOL,UCH=:UCH,PROD=:PROD,ETC=:ETC"),
                            QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
}

TfrmVocsTvrCalc::~TfrmVocsTvrCalc()
{
    // The recipe lines go before the list's transaction.
    grpRecipe->dropQuery();
    // The mirrored pointer is cleared once the recipe has dropped its query.
    qryCalc = nullptr;
}

// Each article is joined to its group's name (GNAM, a grid column), so an article whose LGROUP has
// no GROUPS row does not appear; the name filter is the MASK parameter, and ITYP is fixed to 1 so
// only articles are listed.
void TfrmVocsTvrCalc::BuildSelectSQL()
{
    qrySelect->sql = QStringList{QStringLiteral("SELECT T.*, G.LNAM GNAM"), QStringLiteral("FROM TVR T, GROUPS G"),
                                 QStringLiteral("WHERE (T.LNAM COLLATE PXW_CYRL)CONTAINING :MASK"),
                                 QStringLiteral("and T.TYP=:ITYP AND T.LGROUP=G.PRKEY")};
    // In LIKE only "%" is a wildcard here, so hidden rows are those whose name begins with "?";
    // showHidden lists only them, otherwise they are left out.
    qrySelect->sql << (showHidden() ? QStringLiteral("AND (T.LNAM LIKE '?%')") : QStringLiteral("AND (NOT T.LNAM LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY T.LNAM");
    qrySelect->setParam(QStringLiteral("ITYP"), 1);
}

QList<TGridColumn> TfrmVocsTvrCalc::GridColumns() const
{
    return {TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Изделие"), 300),
            TGridColumn(QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("Ед.изм."), 70),
            TGridColumn(QStringLiteral("GNAM"), Qt::AlignLeft, QStringLiteral("Группа"), 150)};
}

// Runs after the base call, so in every mode these widgets end up as set here.
void TfrmVocsTvrCalc::SetMode(bool browse, bool view, bool edit)
{
    TfrmVocsTvr::SetMode(browse, view, edit);
    actImport->setVisible(false);
    actPriceTags->setVisible(false);
    // The matrix report is offered only while browsing the visible list.
    actDecode->setVisible(browse && !showHidden());
    for (QWidget* w : {static_cast<QWidget*>(lblBarcode), static_cast<QWidget*>(edtBarcode), static_cast<QWidget*>(chkUslug),
                       static_cast<QWidget*>(chkMinus)})
        w->setVisible(false);
    edtKol->setReadOnly(!edit);
    edtProd->setReadOnly(!edit);
    grpRecipe->setEditable(edit);
}

// A new row starts as an article with zero unit cost and sale price; the batch size is left to the
// user, and BeforePost refuses it until it is positive.
void TfrmVocsTvrCalc::NewRecord()
{
    TfrmVocsTvr::NewRecord();
    qrySelect->field(QStringLiteral("TYP")).setValue(1);
    qrySelect->field(QStringLiteral("UCH")).setValue(0);
    qrySelect->field(QStringLiteral("PROD")).setValue(0);
}

// The text is trimmed and commas become points before parsing, so " 12,5 " is read as "12.5".
Money TfrmVocsTvrCalc::EditedMoney(QLineEdit* edit) const
{
    return PlainTextToCurrency(edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
}

// Checks run in order: base, name, then batch size. Each failure warns, focuses the field and
// returns false before anything is written to KOL, PROD or the recipe.
bool TfrmVocsTvrCalc::BeforePost()
{
    if (!TfrmVocsTvr::BeforePost())
        return false;
    if (qrySelect->field(QStringLiteral("LNAM")).asString().trimmed().isEmpty()) {
        Messages().warning(this, QStringLiteral("Должно быть указано название!"));
        edtName->setFocus();
        return false;
    }
    const Money batch = EditedMoney(edtKol);
    // Empty text is refused on its own, as is any batch not above zero, such as "0" or "-3".
    if (edtKol->text().trimmed().isEmpty() || batch <= Money()) {
        Messages().warning(this, QStringLiteral("Должно быть указано правильное количество!"));
        edtKol->setFocus();
        return false;
    }
    qrySelect->field(QStringLiteral("KOL")).setMoney(batch);
    qrySelect->field(QStringLiteral("PROD")).setMoney(EditedMoney(edtProd));
    // Pending recipe edits are posted before the article row is.
    grpRecipe->PostEdited();
    // Only an existing row is merged; a new row keeps the ETC it was given.
    if (qrySelect->state() == Query::State::Edit) {
        // Other windows keep their own entries in the goods' settings (the
        // ordering pane's limits): the row is locked in the list's transaction
        // and its settings read again, and only the costing date is put in.
        Field& etc = qrySelect->field(QStringLiteral("ETC"));
        // The date is taken from the row as edited (Recalculate may just have set it). The stored
        // settings are read again in the list's transaction and only CalcDate is laid over them,
        // so entries other windows made since are kept. With no date, nothing of the row's own is
        // merged.
        const QString calcDate = ReadListValue(etc.asString(), QStringLiteral("CalcDate"));
        NamedOptionValues own;
        if (!calcDate.isEmpty())
            own.append({QStringLiteral("CalcDate"), calcDate});
        etc.setValue(MergeRowListValues(qrySelect->transaction(), ValueListRows::Goods,
                                        int(qrySelect->field(QStringLiteral("PRKEY")).asInteger()), own));
    }
    return true;
}

void TfrmVocsTvrCalc::AfterEditDone()
{
    // After OK the list's transaction has been committed and nothing is left
    // to undo; after Cancel the recipe lines written meanwhile go with the article.
    grpRecipe->CloseArticle();
    // Any error of the rollback is shown and the steps below still run; retaining keeps the
    // transaction open for the list.
    if (qrySelect->transaction().isActive()) {
        try {
            qrySelect->transaction().rollbackRetaining();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    }
    // Cleared so the next "Новый подобный" copies its prototype again.
    m_copiedFrom = 0;
    TfrmVocsTvr::AfterEditDone();
    // The list is reread only when it is open and no row is being edited.
    if (qrySelect->isOpen() && !qrySelect->isEditing())
        RefreshList();
}

// 0 while the list is closed or has no PRKEY field; the recipe gets this through its articleKey
// callback.
int TfrmVocsTvrCalc::articleKey() const
{
    Field* key = qrySelect->isOpen() ? qrySelect->findField(QStringLiteral("PRKEY")) : nullptr;
    return key ? int(key->asInteger()) : 0;
}

void TfrmVocsTvrCalc::PrepareRecord()
{
    TfrmVocsTvr::PrepareRecord();
    // The article's own numbers are not bound: they are money in the display formats.
    LoadMaterials();
    m_recalculated = false;
    // m_copiedFrom stops a second PrepareRecord of the same new row from copying the prototype
    // again and overwriting what was entered; AfterEditDone clears it.
    if (prototypeKey() != 0 && m_copiedFrom != prototypeKey()) {
        m_copiedFrom = prototypeKey();
        CopyRecipe(prototypeKey());
    }
    // ShowNumbers comes last so the edits show the row's KOL, PROD and UCH, copied values
    // included.
    ShowCosting();
    ShowNumbers();
}

void TfrmVocsTvrCalc::ShowNumbers()
{
    const QString format = QStringLiteral("0.####");
    edtKol->setText(FormatFloat(format, qrySelect->field(QStringLiteral("KOL")).asMoney().toDouble()));
    edtProd->setText(FormatFloat(format, qrySelect->field(QStringLiteral("PROD")).asMoney().toDouble()));
    edtUch->setText(FormatFloat(format, qrySelect->field(QStringLiteral("UCH")).asMoney().toDouble()));
}

void TfrmVocsTvrCalc::ShowBatchCost(Money cost)
{
    edtBatchCost->setText(FormatFloat(QStringLiteral("#.####"), cost.toDouble()));
}

// These forward to TCostingRecipe, which does the work; the page keeps them so its commands and
// tests can call them.
void TfrmVocsTvrCalc::LoadMaterials(const QString& filter)
{
    grpRecipe->LoadMaterials(filter);
}

void TfrmVocsTvrCalc::FilterMaterials(const QString& filter)
{
    grpRecipe->FilterMaterials(filter);
}

QStringList TfrmVocsTvrCalc::selectorTexts() const
{
    return grpRecipe->selectorTexts();
}

Money TfrmVocsTvrCalc::CachedPrice(int material) const
{
    return grpRecipe->CachedPrice(material);
}

bool TfrmVocsTvrCalc::warningVisible() const
{
    return grpRecipe->warningVisible();
}

// The last costing date comes from the CalcDate entry of ETC, with "не известна" when there is
// none.
void TfrmVocsTvrCalc::ShowCosting()
{
    grpRecipe->ShowArticle(articleKey());
    const QString date = ReadListValue(qrySelect->field(QStringLiteral("ETC")).asString(), QStringLiteral("CalcDate"));
    lblCalcDate->setText(date.isEmpty() ? QStringLiteral("не известна") : date);
    // The batch cost is not stored but derived: a unit cost of 2.5 and a batch of 40 show 100.
    ShowBatchCost(qrySelect->field(QStringLiteral("UCH")).asMoney() * qrySelect->field(QStringLiteral("KOL")).asMoney());
}

// KOL, UCH and PROD are read from the prototype's stored row as text and parsed into the new row;
// the recipe then copies the prototype's lines to the current article key.
void TfrmVocsTvrCalc::CopyRecipe(int prototype)
{
    for (const char* name : {"KOL", "UCH", "PROD"}) {
        const QString field = QString::fromLatin1(name);
        qrySelect->field(field).setMoney(
            PlainTextToCurrency(dataModule().ReadFieldText(QStringLiteral("TVR"), field, prototype)));
    }
    grpRecipe->CopyFrom(prototype, articleKey());
}

// Pending recipe edits are posted first so that Lines() includes them.
CostingSheetData TfrmVocsTvrCalc::CostingCard()
{
    grpRecipe->PostEdited();
    CostingSheetData card;
    card.article = TCostingRecipe::MaterialText(edtName->text(), edtEI->text());
    card.code = qrySelect->field(QStringLiteral("BARCODE")).asString();
    card.group = edtGroup->text();
    card.batchSize = edtKol->text();
    card.lines = grpRecipe->Lines();
    // Batch cost is parsed back from the shown text and sale price from the edit as typed, which
    // may not be saved yet; unit cost comes from the row.
    card.batchCost = EditedMoney(edtBatchCost);
    card.unitCost = qrySelect->field(QStringLiteral("UCH")).asMoney();
    card.salePrice = EditedMoney(edtProd);
    return card;
}

void TfrmVocsTvrCalc::AddRecipeLine()
{
    grpRecipe->AddLine();
}

void TfrmVocsTvrCalc::DeleteRecipeLine()
{
    grpRecipe->DeleteLine();
}

void TfrmVocsTvrCalc::EndChoice()
{
    grpRecipe->EndChoice();
}

void TfrmVocsTvrCalc::StepInRecipe(bool forward)
{
    grpRecipe->Step(forward);
}

// Does nothing outside edit mode.
void TfrmVocsTvrCalc::Recalculate()
{
    if (!m_inEditMode)
        return;
    try {
        dbgrdCalc->setFocus();
        // The batch size is taken from the edit as typed, not from the stored KOL.
        const trade::Costing costing = grpRecipe->Recalculate(EditedMoney(edtKol));
        // The row is put into editing before any of its fields are set.
        EnsureDatasetEditing(*qrySelect);
        ShowBatchCost(costing.batchCost);
        qrySelect->field(QStringLiteral("UCH")).setMoney(costing.unitCost);
        // Written in the dd.MM.yyyy form that ShowCosting reads back; Clock lets tests fix the
        // day.
        const QString today = Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
        QString etc = qrySelect->field(QStringLiteral("ETC")).asString();
        WriteListValue(etc, QStringLiteral("CalcDate"), today);
        qrySelect->field(QStringLiteral("ETC")).setValue(etc);
        lblCalcDate->setText(today);
        edtUch->setText(FormatFloat(QStringLiteral("0.####"), costing.unitCost.toDouble()));
        m_recalculated = true;
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}
