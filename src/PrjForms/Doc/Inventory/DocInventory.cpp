/*
 * Edits one stocktaking document. When a new document opens, its lines are filled from stock, for
 * one goods group if groups are enabled. The user then enters the counted quantity KOL against the
 * book quantity KOL2. Calculated fields give each line's surplus, shortage and their money values;
 * ColumnSums totals the money, and the totals go to the header's SUCH and SPROD. Lines cannot be
 * added or deleted by hand: counts also grow by scanning a code or by F7 code search. Complete
 * saves the document, then closes it for good through trade::CompleteStocktaking and marks it
 * completed in INT1.
 */
#include "Doc/Inventory/DocInventory.h"
#include "core/DocKind.h"

#include "core/ScanCodes.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Inventory/InventorySheet.h"
#include "Vocs/VocsGroups.h"
#include "Vocs/VocsInsertPartners.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScanCodes.h"
#include "core/ValueList.h"
#include "db/ColumnSums.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "trade/DocumentHeaders.h"
#include "trade/Stocktaking.h"
#include "widgets/DBGrid.h"
#include "widgets/SharedDialogs.h"
#include "widgets/SheetExport.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QToolBar>

namespace {

// The money values of a line's surplus and shortage. ColumnSums holds them in this order, so index
// 0 is surplus and index 1 is shortage.
const QString kSurplusSum = QStringLiteral("SurplusSum");
const QString kShortageSum = QStringLiteral("ShortageSum");

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

// The lines grid's columns.
QList<TGridColumn> LineColumns(const QString& priceTitle)
{
    return {{QStringLiteral("BARCODE"), Qt::AlignLeft, QStringLiteral("Код товара")},
            {QStringLiteral("FullName"), Qt::AlignLeft, QStringLiteral("Наименование"), 300},
            {QStringLiteral("EI")},
            {QStringLiteral("KOL2"), Qt::AlignRight, QStringLiteral("Расчет.кол-во")},
            {QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Фактич.кол-во")},
            {QStringLiteral("SUch"), Qt::AlignRight, QStringLiteral("Излишки"), 80},
            {QStringLiteral("SProd"), Qt::AlignRight, QStringLiteral("Недостача"), 80},
            {QStringLiteral("PROD"), Qt::AlignRight, priceTitle}};
}

} // namespace

TfrmDocInventory::TfrmDocInventory(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetail(dm, owner)
{
    lblDocName->setText(QStringLiteral("Переучет №"));
    grpComment = new QGroupBox(QStringLiteral("Комментарий"), pnlDocHeader);
    auto* inner = new QHBoxLayout(grpComment);
    edtComment = new QLineEdit(grpComment);
    edtComment->setObjectName(QStringLiteral("edtComment"));
    inner->addWidget(edtComment);
    // A stretch of 1 lets the comment field take the header's spare width.
    headerLayout->addWidget(grpComment, 1);

    actComplete = AddCommand(QStringLiteral("Завершить"), QStringLiteral("Завершить переучет"), 0);
    connect(actComplete, &QAction::triggered, this, &TfrmDocInventory::Complete);
    actExport = AddCommand(QStringLiteral("Экспорт"), QString(), 0);
    ppmnExport = new QMenu(this);
    mnitExportSheet = ppmnExport->addAction(
        QStringLiteral("Экспортировать список товара для переучета в файл Microsoft Excel или OpenOffice.org Calc"));
    connect(actExport, &QAction::triggered, this, [this] { PopupUnder(ppmnExport, tlbarCommands->widgetForAction(actExport)); });
    connect(mnitExportSheet, &QAction::triggered, this, &TfrmDocInventory::ExportCountingList);
    actSearch = AddCommand(QStringLiteral("Поиск"), QString(), 0);
    ppmnSearch = new QMenu(this);
    mnitFindByCode = ppmnSearch->addAction(QStringLiteral("Найти товар по коду"));
    mnitFindByCode->setShortcut(QKeySequence(Qt::Key_F7));
    // F7 anywhere in the window, the lines grid included.
    mnitFindByCode->setShortcutContext(Qt::WindowShortcut);
    addAction(mnitFindByCode);
    connect(actSearch, &QAction::triggered, this, [this] { PopupUnder(ppmnSearch, tlbarCommands->widgetForAction(actSearch)); });
    connect(mnitFindByCode, &QAction::triggered, this, &TfrmDocInventory::FindGoodsByCode);

    // The calculated SUch and SProd hold the surplus and the shortage of a
    // line (quantities); their money values are summed as lines change.
    Query& q = *frmDetailMain->qryDetail;
    q.addCalculatedField(kSurplusSum, fb::ValueKind::Float);
    q.addCalculatedField(kShortageSum, fb::ValueKind::Float);
    // The handler installed earlier is kept and runs before the differences, so its own fields are
    // set first.
    auto lineCalc = q.onCalcFields;
    q.onCalcFields = [this, lineCalc](Query& query) {
        if (lineCalc)
            lineCalc(query);
        CalcDifferences(query);
    };
    // CalcDifferences caches field pointers. Clearing the cache on close makes it look them up
    // again after the next open instead of using pointers from a closed query.
    connect(&q, &Query::closed, this, [this] { m_fields.clear(); });
    auto afterOpen = q.afterOpen;
    q.afterOpen = [this, afterOpen](Query& query) {
        if (afterOpen)
            afterOpen(query);
        // Read-only flags and display formats belong to the field objects of one open, so they are
        // set again after every open.
        SetStocktakingColumns(*frmDetailMain);
    };
    // Keeps running totals of the two money columns as the lines change; ShowStocktakingTotals
    // reads them by index.
    m_sums = new ColumnSums(q, {kSurplusSum, kShortageSum}, this);

    SetGridColumns(frmDetailMain->dbgrdDetail, LineColumns(QStringLiteral("Прод.цена")));
    // The panels at indexes 3 and 5 receive the money totals from ShowStocktakingTotals.
    frmDetailMain->setStatusPanels({QStringLiteral("Позиций:"), QString(), QStringLiteral("Излишки на сумму:"), QString(),
                                    QStringLiteral("Недостача на сумму:"), QString()});
    // Lines come only from the stock cards: none are added or removed by hand.
    for (QAction* item : {frmDetailMain->actAddLine, frmDetailMain->actDeleteLine, frmDetailMain->actSetBarcode}) {
        item->setVisible(false);
        item->setEnabled(false);
    }
    // The filter blocks the grid keys that would add or delete a line, and it handles F7.
    frmDetailMain->dbgrdDetail->installEventFilter(this);
}

TfrmDocInventory::~TfrmDocInventory() = default;

void TfrmDocInventory::CalcDifferences(Query& query)
{
    // The pointers are looked up once per open in a fixed order: 0 KOL, 1 KOL2, 2 PROD, 3 SUch, 4
    // SProd, 5 SurplusSum, 6 ShortageSum.
    if (m_fields.isEmpty()) {
        for (const char* name : {"KOL", "KOL2", "PROD", "SUch", "SProd"})
            m_fields << &query.field(QString::fromLatin1(name));
        m_fields << &query.field(kSurplusSum) << &query.field(kShortageSum);
    }
    const Money counted = m_fields[0]->asMoney();
    const Money book = m_fields[1]->asMoney();
    const Money price = m_fields[2]->asMoney();
    const Money surplus = trade::SurplusOf(counted, book);
    const Money shortage = trade::ShortageOf(counted, book);
    // Empty where there is no difference.
    if (surplus > Money())
        m_fields[3]->setMoney(surplus);
    else
        m_fields[3]->clear();
    if (shortage > Money())
        m_fields[4]->setMoney(shortage);
    else
        m_fields[4]->clear();
    // Both money fields are always set, even when the difference is zero. For example, if
    // ShortageOf gives 3 at a price of 2.50, ShortageSum is 7.50; if SurplusOf gives 0, SUch is
    // cleared and SurplusSum is 0.
    m_fields[5]->setMoney(price * surplus);
    m_fields[6]->setMoney(price * shortage);
}

void TfrmDocInventory::ConfigureQueries()
{
    TfrmDocOperDetail::ConfigureQueries();
    // A new stocktaking is written "in work".
    qryDoc->insertSql = trade::InsertHeaderSql({QStringLiteral("PRKEY"), QStringLiteral("TYP"), QStringLiteral("NUM"),
                                                QStringLiteral("DAT1"), QStringLiteral("LPART"), QStringLiteral("SUCH"),
                                                QStringLiteral("SPROD"), QStringLiteral("ETC"), QStringLiteral("INT1")});
}

void TfrmDocInventory::InitEditor()
{
    TfrmDocOperDetail::InitEditor();
    const StoreOptions options = StoreOptions::Snapshot(dataModule());
    // Read once when the editor starts. It governs the code column, the search command, scanning
    // and F7.
    m_useCodes = options.Inventory_UseGoodsCode();
    setDocumentKind(DocKind::Stocktaking);
    // Each recount of the lines refreshes the money totals, and each change of editability sets
    // the read-only columns again.
    frmDetailMain->OnLinesCounted = [this](TfrmDetail& frame) { ShowStocktakingTotals(frame); };
    frmDetailMain->OnEditableChanged = [this](TfrmDetail& frame) { SetStocktakingColumns(frame); };
    // Entering the lines starts no line.
    frmDetailMain->OnEnterLines = [](TfrmDetail&) { return false; };
    // A count typed below zero is refused at once, the typed value kept to correct.
    frmDetailMain->OnBeforePostLine = [](Query& q) { trade::CheckCountedQuantity(q.field(QStringLiteral("KOL")).asMoney()); };
    TDBGrid* grid = frmDetailMain->dbgrdDetail;
    // The price is the purchase price in a purchase-price store.
    SetGridColumns(grid, LineColumns(options.Store_Price() == 1 ? QStringLiteral("Закуп.цена") : QStringLiteral("Прод.цена")));
    FitColumnsToTitles(grid);
    // The code column is shown only when goods codes are used for stocktaking.
    grid->setColumnHidden(grid->columnOf(QStringLiteral("BARCODE")), !m_useCodes);
    grid->setColumnHidden(grid->columnOf(QStringLiteral("EI")), true);
    SetStocktakingColumns(*frmDetailMain);
}

void TfrmDocInventory::ApplyMode()
{
    std::optional<int> group;
    // Only a new document in a store with groups asks for a group. Otherwise group stays empty and
    // all goods are loaded.
    if (isNewDocument() && StoreOptions(dataModule()).GroupsEnabled()) {
        // No group chosen: no document.
        TfrmVocsGroups picker(dataModule(), this);
        int key = 0;
        if (!picker.PickRecord(key))
            throw TDocAbort();
        group = key;
    }
    TfrmDocOperDetail::ApplyMode();
    // Lines are filled only after the base mode is applied, and only for a new document.
    if (isNewDocument())
        FillStocktakingLines(group);
    ShowCommands();
}

void TfrmDocInventory::ShowCommands()
{
    const bool completed = isCompleted();
    const bool editable = headerEditable();
    // Correct is offered only for a saved document that is not completed and is read-only at the
    // moment.
    actCorrect->setVisible(!isNewDocument() && !completed && !editable);
    for (QAction* command : {actDelete, actPrint, actExport, actSort})
        command->setVisible(!completed);
    // Search needs both an editable header and goods codes, matching the guard in FindGoodsByCode.
    actSearch->setVisible(editable && m_useCodes);
    actComplete->setVisible(editable);
}

bool TfrmDocInventory::isCompleted() const
{
    // A closed or empty header counts as not completed; only INT1 == 1 counts as completed.
    return qryDoc->isOpen() && !qryDoc->isEmpty() && qryDoc->field(QStringLiteral("INT1")).asInteger() == 1;
}

void TfrmDocInventory::InitNewHeader()
{
    TfrmDocOperDetail::InitNewHeader();
    qryDoc->field(QStringLiteral("INT1")).setValue(0);
}

void TfrmDocInventory::ShowHeader()
{
    TfrmDocOperDetail::ShowHeader();
    const QString etc = qryDoc->isEmpty() ? QString() : qryDoc->field(QStringLiteral("ETC")).asString();
    // The comment is the COMMENT entry of the ETC value list; an empty header shows an empty
    // comment.
    edtComment->setText(ReadListValue(etc, QStringLiteral("COMMENT")));
}

void TfrmDocInventory::EnsureEditing()
{
    TfrmDocOperDetail::EnsureEditing();
    Field& etcField = qryDoc->field(QStringLiteral("ETC"));
    QString etc = etcField.asString();
    WriteListValue(etc, QStringLiteral("COMMENT"), edtComment->text());
    // ETC is assigned only when the text really changed, so an unchanged comment leaves the field
    // untouched.
    if (etc != etcField.asString())
        etcField.setValue(etc);
}

void TfrmDocInventory::WriteSums()
{
    if (!qryDoc->isOpen() || qryDoc->isEmpty())
        return;
    // The totals are read through the document's own transaction, so they include lines written in
    // it.
    const trade::StocktakingTotals totals = trade::ReadStocktakingTotals(*tractDoc, documentKey());
    EnsureDatasetEditing(*qryDoc);
    // Each total is written only when it differs from the stored value.
    if (qryDoc->field(QStringLiteral("SUCH")).asMoney() != totals.surplus)
        qryDoc->field(QStringLiteral("SUCH")).setMoney(totals.surplus);
    if (qryDoc->field(QStringLiteral("SPROD")).asMoney() != totals.shortage)
        qryDoc->field(QStringLiteral("SPROD")).setMoney(totals.shortage);
}

void TfrmDocInventory::SetEditable(bool on)
{
    TfrmDocOperDetail::SetEditable(on);
    // The comment can be edited only while the document can.
    grpComment->setEnabled(on);
    if (actComplete)
        actComplete->setVisible(on);
}

void TfrmDocInventory::Correct()
{
    TfrmDocOperDetail::Correct();
    ShowCommands();
}

void TfrmDocInventory::PrintStandard()
{
    // Prints one standard form, the inventory list, for this document.
    PrintStandardForms(dataModule(), this, className(), TDocInfoOper{documentKey(), {}}, {QStringLiteral("TqrepInventoryList")});
}

TfrmVocsInsert* TfrmDocInventory::PartnerCatalogClass()
{
    // Created with this window as its parent.
    return new TfrmVocsInsertIssue(dataModule(), this);
}

// Does nothing, since lines are never picked by hand here.
void TfrmDocInventory::GoodsPicked(TfrmDetail_DETAIL&) { }

void TfrmDocInventory::ShowStocktakingTotals(TfrmDetail& frame)
{
    // Index 0 is the surplus money total and index 1 the shortage, following the order given to
    // ColumnSums.
    m_surplus = m_sums->total(0);
    m_shortage = m_sums->total(1);
    frame.setStatusText(3, MoneyText(m_surplus));
    frame.setStatusText(5, MoneyText(m_shortage));
    // The totals go into the header only while the lines can be edited and the header has a row; a
    // read-only document keeps its stored totals.
    if (frame.linesEditable() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        qryDoc->field(QStringLiteral("SUCH")).setMoney(m_surplus);
        qryDoc->field(QStringLiteral("SPROD")).setMoney(m_shortage);
    }
}

void TfrmDocInventory::SetStocktakingColumns(TfrmDetail& frame)
{
    Query& q = *frame.qryDetail;
    // No fields means the query has not been opened yet, so there is nothing to set.
    if (q.fieldCount() == 0)
        return;
    // Among these columns, only the counted quantity KOL stays editable.
    for (const char* name : {"KOL2", "PROD", "LNAM"}) {
        if (Field* field = q.findField(QString::fromLatin1(name)))
            field->readOnly = true;
    }
    // Quantities as they are: the counts and the differences.
    for (const char* name : {"KOL", "SUch", "SProd"}) {
        if (Field* field = q.findField(QString::fromLatin1(name)))
            field->displayFormat.clear();
    }
}

void TfrmDocInventory::FillStocktakingLines(std::optional<int> group)
{
    const StoreOptions options = StoreOptions::Snapshot(dataModule());
    // An empty cancel text gives no cancel button, and the dialog appears only when the fill takes
    // longer than 500 ms.
    QProgressDialog progress(QStringLiteral("Загрузка товара..."), QString(), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The grid is disabled during the fill and enabled again on both the normal path and the error
    // path.
    frmDetailMain->dbgrdDetail->setEnabled(false);
    int written = 0;
    try {
        // Inventory_AutoFillKOL is passed on so the fill can decide how KOL starts. The callback
        // widens the bar to the total it is told.
        written = trade::FillStocktakingLines(dataModule(), documentKey(), group, options.Inventory_AutoFillKOL(),
                                              [&progress](int done, int total) {
                                                  progress.setMaximum(total);
                                                  progress.setValue(done);
                                              });
    } catch (...) {
        frmDetailMain->dbgrdDetail->setEnabled(true);
        throw;
    }
    frmDetailMain->dbgrdDetail->setEnabled(true);
    progress.reset();
    // When nothing was written, the comment is not set and the lines are not opened.
    if (written == 0) {
        ShowWarning(this, QStringLiteral("Товар для инвентаризации не найден. Проверьте сравочник товара или группу товара."));
        return;
    }
    edtComment->setText(group ? QStringLiteral("Группа товара: ")
                                + dataModule().ReadFieldText(QStringLiteral("GROUPS"), QStringLiteral("LNAM"), *group)
                              : QStringLiteral("Весь товар"));
    OpenLines();
}

bool TfrmDocInventory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frmDetailMain->dbgrdDetail && event->type() == QEvent::KeyPress) {
        // The keys that would start or delete a line do nothing here.
        auto* key = static_cast<QKeyEvent*>(event);
        Query& q = *frmDetailMain->qryDetail;
        // True on an empty list, or on the last row once every row has been fetched; there, Down
        // would start a new line.
        const bool lastLine = q.isOpen() && (q.isEmpty() || (q.allFetched() && q.recNo() == q.rowCount() - 1));
        // F7 without modifiers is handled here, before the grid can use it.
        if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier) {
            FindGoodsByCode();
            return true;
        }
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            || (key->key() == Qt::Key_Down && lastLine))
            return true;
    }
    return TfrmDocOperDetail::eventFilter(watched, event);
}

bool TfrmDocInventory::ScansWanted() const
{
    // Goods codes turn on scanning even when the base editor would not want scans.
    return m_useCodes || TfrmDocOperDetail::ScansWanted();
}

void TfrmDocInventory::AddScannedGoods(const TScanDetector::Scan& scan, int goods, Money quantity)
{
    // A hidden Save button means the document is read-only, so the scan is only reported.
    if (!actSave->isVisible()) {
        ShowWarning(this, scancode::NotEditableText(scan.code));
        return;
    }
    RunCommand([&] {
        TfrmDetail& frame = *frmDetailMain;
        if (!frame.RefreshLines())
            return;
        Query& q = *frame.qryDetail;
        q.fetchAll();
        const int goodsIndex = q.field(QStringLiteral("TVR")).index();
        int found = -1;
        // All rows are fetched first, and the first row holding the goods key TVR is taken.
        for (int row = 0; row < q.rowCount() && found < 0; ++row) {
            if (q.rowValue(row, goodsIndex).toInt() == goods)
                found = row;
        }
        if (found < 0) {
            ShowWarning(this, QStringLiteral("Код товара ") + scan.code + QStringLiteral(" не найден !"));
            return;
        }
        q.moveTo(found);
        const Money counted = q.field(QStringLiteral("KOL")).asMoney() + quantity;
        // The new count is checked before the line is edited. If a count of 4 gets a scan of 1,
        // KOL becomes 5; a total below zero is refused and the line stays as it was.
        trade::CheckCountedQuantity(counted);
        q.edit();
        q.field(QStringLiteral("KOL")).setMoney(counted);
        q.post();
        // Refreshing and recounting lets the money totals and the header sums follow the new
        // count.
        if (frame.RefreshLines())
            frame.RecountLines();
    });
}

void TfrmDocInventory::FindGoodsByCode()
{
    // Stops quietly when the document is read-only or codes are not used; the F7 key goes through
    // the same check.
    if (!actSave->isVisible() || !m_useCodes)
        return;
    RunCommand([this] {
        QString code;
        if (!InputText(this, QStringLiteral("Ввод кода товара"), QStringLiteral("Введите код товара"), code))
            return;
        TfrmDetail& frame = *frmDetailMain;
        if (!frame.RefreshLines())
            return;
        Query& q = *frame.qryDetail;
        q.fetchAll();
        const int codeIndex = q.field(QStringLiteral("BARCODE")).index();
        int found = -1;
        for (int row = 0; row < q.rowCount() && found < 0; ++row) {
            // Codes are compared as exact strings, and the first matching row wins.
            if (q.rowValue(row, codeIndex).toString() == code)
                found = row;
        }
        if (found < 0) {
            ShowWarning(this, QStringLiteral("Код товара ") + code + QStringLiteral(" не найден !"));
            return;
        }
        // The quantity starts at 1. Cancelling either dialog leaves the lines unchanged.
        Money quantity = Money::fromDouble(1);
        if (!InputNumber(this, QStringLiteral("Ввод количества товара"), QStringLiteral("Введите количество товара"), quantity))
            return;
        q.moveTo(found);
        const Money counted = q.field(QStringLiteral("KOL")).asMoney() + quantity;
        trade::CheckCountedQuantity(counted); // refused before the line is touched
        q.edit();
        q.field(QStringLiteral("KOL")).setMoney(counted);
        q.post();
        if (frame.RefreshLines())
            frame.RecountLines();
        // The selection moves to the changed row, in the name column.
        frame.dbgrdDetail->setCurrentIndex(
            frame.dbgrdDetail->model()->index(q.recNo(), frame.dbgrdDetail->columnOf(QStringLiteral("FullName"))));
    });
}

void TfrmDocInventory::Complete()
{
    if (!headerEditable())
        return;
    RunCommand([this] {
        // Lines that cannot be refreshed abort the whole completion.
        if (!frmDetailMain->RefreshLines())
            throw TDocAbort();
        // m_surplus and m_shortage are read only after this recount.
        CountLines();
        const bool surplus = m_surplus > Money();
        const bool shortage = m_shortage > Money();
        QString text = QStringLiteral("ВНИМАНИЕ!\r\r");
        if (surplus || shortage) {
            text += QStringLiteral("Будут созданы документы: \r");
            if (surplus)
                text += QStringLiteral("- для излишков документ \"Приход\"") + QStringLiteral("\r");
            if (shortage)
                text += QStringLiteral("- для недостачи документ \"Расход\"") + QStringLiteral("\r");
            text += QStringLiteral("\r");
        }
        text += QStringLiteral("Этот документ переучета будет закрыт навсегда для дальнейшей обработки.\r\r");
        text += QStringLiteral("Вы уверенны что хотите его завершить?");
        const int answer
            = Messages().question(this, QStringLiteral("Завершить документ?"), text, MessageService::Yes | MessageService::No,
                                  MessageService::No, MessageService::Kind::Warning);
        if (answer != MessageService::Yes)
            return;
        // The counts, the comment and the header first; then the differences
        // and the closing in the header's transaction, which holds the row.
        SaveDocument();
        try {
            trade::CompleteStocktaking(*tractDoc, documentKey());
        } catch (...) {
            // The failed work took the hold with it: held again, still in work.
            ReleaseDocument();
            HoldDocument();
            throw;
        }
        // After completion the editor closes. Its header is no longer editable, since isCompleted
        // now sees INT1 == 1.
        UpdateTitle();
        setClosingAfterSave(true);
        CloseEditor();
    });
}

void TfrmDocInventory::ExportCountingList()
{
    RunCommand([this] {
        if (!frmDetailMain->RefreshLines())
            return;
        const StoreOptions options = StoreOptions::Snapshot(dataModule());
        InventorySheetData data;
        data.number = edtNum->text();
        data.date = qryDoc->field(QStringLiteral("DAT1")).asDate();
        data.comment = edtComment->text();
        data.withCodes = m_useCodes;
        // The book quantities go into the sheet only when the store option asks for them.
        data.withQuantities = options.Inventory_ShowCalcKolInExcelDoc();
        // The lines in the grid's order.
        Query& q = *frmDetailMain->qryDetail;
        q.fetchAll();
        const int name = q.field(QStringLiteral("FullName")).index();
        const int code = q.field(QStringLiteral("BARCODE")).index();
        const int counted = q.field(QStringLiteral("KOL")).index();
        for (int row = 0; row < q.rowCount(); ++row)
            data.lines.append({q.rowValue(row, name).toString(), q.rowValue(row, code).toString(),
                               Money::fromDouble(q.rowValue(row, counted).toDouble())});
        ExportDocumentSheet(this, QStringLiteral("Переучет"),
                            [&data](sheets::Spreadsheet& book) { FillInventorySheet(book, data); });
    });
}
