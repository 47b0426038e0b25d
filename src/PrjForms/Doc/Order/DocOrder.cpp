/*
 * The customer request editor extends the goods-line editor with an in-work flag (INT1) and an
 * archive flag (INT2) on the header, and an open flag (INT1) on each line. The constructor adds
 * the postpone, archive, import and line-toggle commands. InitEditor hooks the line frame so that
 * counting lines writes the sale total into the header's SPROD, and every inserted line starts
 * open with nothing delivered. Picked or imported goods are priced by PriceFromList and then
 * ApplyBuyerDiscount, in that order, so a buyer's percent replaces the PERC that PriceFromList
 * left. The grid's rowColors callback paints closed lines by reading INT1 row by row.
 */
#include "Doc/Order/DocOrder.h"
#include "core/DocKind.h"

#include "trade/Exchange.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Order/ImportDocOrder.h"
#include "Doc/Order/OrderColors.h"
#include "Pick/Karts.h"
#include "Vocs/VocsInsertPartners.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "database/Upgrade.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "trade/DocumentHeaders.h"
#include "trade/LinePrices.h"
#include "trade/Requests.h"
#include "trade/Stock.h"
#include "widgets/DBGrid.h"
#include "widgets/GridLayout.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace {

// These are field names shared by the header and line datasets; INT1 means "in work" on the header
// and "open" on a line.
const QString kTvr = QStringLiteral("TVR");
const QString kKol = QStringLiteral("KOL");
const QString kKol2 = QStringLiteral("KOL2");
const QString kUch = QStringLiteral("UCH");
const QString kPerc = QStringLiteral("PERC");
const QString kProd = QStringLiteral("PROD");
const QString kInt1 = QStringLiteral("INT1");
const QString kInt2 = QStringLiteral("INT2");

} // namespace

// There are nine columns, and a column's index is its position here, so the hidden column 1 is the
// unit. With purchasePrices, UCH is titled as a purchase price and PERC as a mark-up; otherwise
// UCH is a sale price and PERC a discount.
QList<TGridColumn> TfrmDocOrder::LineColumns(bool purchasePrices)
{
    return {{QStringLiteral("FullName"), Qt::AlignLeft, QStringLiteral("Наименование"), 300},
            {QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("ед. изм."), 50},
            {kKol, Qt::AlignRight, QStringLiteral("Заявил"), 70},
            {kKol2, Qt::AlignRight, QStringLiteral("Получил"), 70},
            {kUch, Qt::AlignRight, purchasePrices ? QStringLiteral("Закуп. цена") : QStringLiteral("Прод.цена"), 85},
            {QStringLiteral("SUch"), Qt::AlignRight,
             purchasePrices ? QStringLiteral("Сумма закуп.") : QStringLiteral("Сумма прод."), 95},
            {kPerc, Qt::AlignRight, purchasePrices ? QStringLiteral("% наценки") : QStringLiteral("% скидки"), 75},
            {kProd, Qt::AlignRight, purchasePrices ? QStringLiteral("Прод.цена") : QStringLiteral("Отп.цена"), 85},
            {QStringLiteral("SProd"), Qt::AlignRight,
             purchasePrices ? QStringLiteral("Сумма прод.") : QStringLiteral("Сумма отп."), 95}};
}

TfrmDocOrder::TfrmDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetailGoods(dm, owner)
{
    setObjectName(QStringLiteral("frmDocOrder"));
    lblDocName->setText(QStringLiteral("Заявка №"));
    ShowPartnerGroup(QStringLiteral("Покупатель"));

    actPostpone = AddCommand(QStringLiteral("Отложить"), QStringLiteral("Отложить или продолжить обработку заявки"), 5082);
    connect(actPostpone, &QAction::triggered, this, [this] { RunCommand([this] { TogglePostponed(); }); });
    actArchive
        = AddCommand(QStringLiteral("В архив"), QStringLiteral("Окончательно исключить заявку из дальнейшей обработки"), 5082);
    connect(actArchive, &QAction::triggered, this, [this] { RunCommand([this] { PutIntoArchive(); }); });

    // The local, FTP and flash entries of this import menu are shown or hidden later in
    // InitEditor, by the store options.
    AddImportMenu(5013, trade::ExchangeKind::Order, &trade::RequestPricing, [this] { ImportFromSpreadsheet(); });

    frmDetailMain->ppmnDetail->addSeparator();
    // With Qt::WidgetShortcut the key only works where the action's widget has focus, so
    // eventFilter also triggers this action for F3 pressed on the grid.
    mnitToggleLine = frmDetailMain->ppmnDetail->addAction(QStringLiteral("Закрыть / открыть позицию"));
    mnitToggleLine->setShortcut(QKeySequence(Qt::Key_F3));
    mnitToggleLine->setShortcutContext(Qt::WidgetShortcut);
    connect(mnitToggleLine, &QAction::triggered, this, [this] { RunCommand([this] { ToggleLineOpen(); }); });

    // The sale-price design is used here; InitEditor rebuilds the columns with purchase titles
    // when Store_Price is 1.
    SetGridColumns(frmDetailMain->dbgrdDetail, LineColumns(false));
    frmDetailMain->dbgrdDetail->setColumnHidden(1, true);
    frmDetailMain->setStatusPanels(
        {QStringLiteral("Позиций:"), QString(), QStringLiteral("По продажной цене:"), QString(), QString()});
    // The index 4 is touched only when the frame really has five panels.
    if (frmDetailMain->statusPanelCount() == 5)
        frmDetailMain->statusPanels[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Closed lines get the light red "stopped" colours; every other row gets a default-constructed
    // RowColors.
    frmDetailMain->dbgrdDetail->rowColors = [this](int row, bool selected) {
        return lineClosed(row) ? order_colors::Colors(true, selected) : TDBGrid::RowColors{};
    };
}

TfrmDocOrder::~TfrmDocOrder() = default;

void TfrmDocOrder::InitEditor()
{
    TfrmDocOperDetailGoods::InitEditor();
    frmDetailMain->OnLinesCounted = [this](TfrmDetail& frame) { ShowRequestTotals(frame); };
    frmDetailMain->OnEditableChanged = [this](TfrmDetail& frame) { SetRequestColumns(frame); };
    // Only inserted lines get defaults, and only where the field is still null, so values already
    // set by GoodsPicked or the import are kept.
    frmDetailMain->OnBeforePostLine = [](Query& q) {
        // Every new line is open and delivered nothing yet.
        if (q.state() == Query::State::Insert) {
            if (q.field(kInt1).isNull())
                q.field(kInt1).setValue(1);
            if (q.field(kKol2).isNull())
                q.field(kKol2).setValue(0);
        }
    };
    setDocumentKind(DocKind::Request);
    setHelpContext(21);
    TDBGrid* grid = frmDetailMain->dbgrdDetail;
    // In a purchase-price store (Store_Price 1) the columns are rebuilt with purchase titles, and
    // the unit column is hidden again after the rebuild.
    if (storePrice() == 1) {
        SetGridColumns(grid, LineColumns(true));
        grid->setColumnHidden(1, true);
    }
    frmDetailMain->priceRule = trade::IssuePriceRule(storePrice());
    frmDetailMain->actSetBarcode->setVisible(false);
    frmDetailMain->actSetBarcode->setEnabled(false);
    // Each import entry stays visible unless the store options disable that buffer.
    const StoreOptions options = StoreOptions::Snapshot(dataModule());
    mnitImportLocal->setVisible(!options.DisableLocalBuffer());
    mnitImportFtp->setVisible(!options.DisableFTPBuffer());
    mnitImportFlash->setVisible(!options.DisableFlashBuffer());
    // This is called here as well as from OnEditableChanged, so KOL2 and UCH are read-only from
    // the start.
    SetRequestColumns(*frmDetailMain);
}

void TfrmDocOrder::ConfigureQueries()
{
    TfrmDocOperDetailGoods::ConfigureQueries();
    // A request also keeps its in-work (INT1) and archive (INT2) flags.
    trade::SetDocumentHeaderStatements(*qryDoc, trade::HeaderColumns() << QStringLiteral("INT1") << QStringLiteral("INT2"));
}

void TfrmDocOrder::InitNewHeader()
{
    TfrmDocOperDetailGoods::InitNewHeader();
    // A new request starts in work (INT1 1) and not archived (INT2 0); the header is put into
    // editing first so these fields can be set.
    EnsureDatasetEditing(*qryDoc);
    qryDoc->field(kInt1).setValue(1);
    qryDoc->field(kInt2).setValue(0);
}

void TfrmDocOrder::ApplyMode()
{
    TfrmDocOperDetailGoods::ApplyMode();
    // Archived requests and unsaved new ones do not offer the correction command.
    actCorrect->setVisible(!isNewDocument() && !archived());
}

void TfrmDocOrder::SetEditable(bool on)
{
    TfrmDocOperDetailGoods::SetEditable(on);
    // The postpone and archive commands are visible only while the document is editable.
    actPostpone->setVisible(on);
    actArchive->setVisible(on);
}

int TfrmDocOrder::buyer() const
{
    // This returns 0 when the header query is closed or empty; ImportRequest refuses to run while
    // it is 0.
    return qryDoc->isOpen() && !qryDoc->isEmpty() ? int(qryDoc->field(QStringLiteral("LPART")).asInteger()) : 0;
}

bool TfrmDocOrder::inWork() const
{
    // A missing header or a null INT1 counts as in work; only 0 means postponed. For example, null
    // gives true, 1 gives true, 0 gives false and 5 gives true.
    if (!qryDoc->isOpen() || qryDoc->isEmpty())
        return true;
    const Field& int1 = qryDoc->field(kInt1);
    return int1.isNull() || int1.asInteger() != 0;
}

bool TfrmDocOrder::archived() const
{
    // Only INT2 equal to 1 counts; a closed or empty header is never archived.
    return qryDoc->isOpen() && !qryDoc->isEmpty() && qryDoc->field(kInt2).asInteger() == 1;
}

void TfrmDocOrder::UpdateTitle()
{
    TfrmDocOperDetailGoods::UpdateTitle();
    setWindowTitle(windowTitle() + QStringLiteral(", ") + cmbPartner->currentText());
    // The caption follows the state: a request in work offers "Отложить", a postponed one
    // "Продолжить". TogglePostponed relies on this call to flip the caption.
    actPostpone->setText(inWork() ? QStringLiteral("Отложить") : QStringLiteral("Продолжить"));
    actArchive->setText(QStringLiteral("В архив"));
}

void TfrmDocOrder::TogglePostponed()
{
    if (!headerEditable())
        return;
    EnsureDatasetEditing(*qryDoc);
    // INT1 flips between 0 and 1 by inWork, so a null INT1 (in work) becomes 0.
    qryDoc->field(kInt1).setValue(inWork() ? 0 : 1);
    UpdateTitle();
}

void TfrmDocOrder::PutIntoArchive()
{
    if (!headerEditable())
        return;
    // No is the default button, and only Yes sets INT2. Nothing in this editor sets INT2 back to
    // 0.
    const int answer = Messages().question(
        this, QStringLiteral("Положить в архив"),
        QStringLiteral(
            "Заявка будет закрыта навсегда для дальнейшей обработки.\rВы уверенны что хотите ее закрыть (положить в архив)?"),
        MessageService::Yes | MessageService::No, MessageService::No);
    if (answer != MessageService::Yes)
        return;
    EnsureDatasetEditing(*qryDoc);
    qryDoc->field(kInt2).setValue(1);
    UpdateTitle();
}

bool TfrmDocOrder::lineClosed(int row) const
{
    Query& q = *frmDetailMain->qryDetail;
    // The value is read from the fetched row rather than the current record, so the grid can
    // colour any row. Rows out of range, a closed query or a missing INT1 column count as open.
    if (!q.isOpen() || row < 0 || row >= q.rowCount())
        return false;
    Field* int1 = q.findField(kInt1);
    if (!int1)
        return false;
    const QVariant value = q.rowValue(row, int1->index());
    // A null INT1 is open; only 0 is closed.
    return !value.isNull() && value.toInt() == 0;
}

void TfrmDocOrder::ToggleLineOpen()
{
    if (!headerEditable())
        return;
    Query& q = *frmDetailMain->qryDetail;
    // Nothing happens on an empty list or while a new line is being inserted.
    if (!q.isOpen() || q.isEmpty() || frmDetailMain->isInserting())
        return;
    EnsureDatasetEditing(q);
    Field& int1 = q.field(kInt1);
    // A null or nonzero INT1 becomes 0 (closed), and 0 becomes 1. RefreshLines writes the change,
    // and the viewport repaint lets rowColors show the new colour.
    int1.setValue(!int1.isNull() && int1.asInteger() == 0 ? 1 : 0);
    frmDetailMain->RefreshLines();
    frmDetailMain->dbgrdDetail->viewport()->update();
}

void TfrmDocOrder::SetRequestColumns(TfrmDetail& frame)
{
    Query& q = *frame.qryDetail;
    // KOL2 is never edited in a request and borrows KOL's display format, so the asked and
    // delivered quantities look alike; UCH is read-only too. Missing fields are skipped.
    if (Field* kol2 = q.findField(kKol2)) {
        kol2->readOnly = true;
        if (Field* kol = q.findField(kKol))
            kol2->displayFormat = kol->displayFormat;
    }
    if (Field* uch = q.findField(kUch))
        uch->readOnly = true;
}

void TfrmDocOrder::ApplyLineFormats(TfrmDetail& frame)
{
    TfrmDocOperDetailGoods::ApplyLineFormats(frame);
    // The base price of a sale-price store is a sale price.
    const StoreOptions options(dataModule());
    // Only outside purchase-price stores is UCH's format replaced, after the base formats are
    // applied.
    if (Field* uch = frame.qryDetail->findField(kUch); uch && options.Store_Price() != 1)
        uch->displayFormat = options.DisplayFormat(RoundingRow::SalePrice);
    SetRequestColumns(frame);
    frmDetailMain->pickerClass = QStringLiteral("TfrmKibitzDBGridTvrRest");
}

void TfrmDocOrder::ShowRequestTotals(TfrmDetail& frame)
{
    // Index 1 of the line sums is the sale-side total; it goes to panel 3 as "#0.00".
    const Money total = frmDetailMain->lineSums().total(1);
    frame.setStatusText(3, FormatFloat(QStringLiteral("#0.00"), total.toDouble()));
    // The header's SPROD follows the total only while lines are editable and a header row exists.
    if (frame.linesEditable() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        qryDoc->field(QStringLiteral("SPROD")).setMoney(total);
    }
}

TfrmVocsInsert* TfrmDocOrder::PartnerCatalogClass()
{
    return new TfrmVocsInsertIssue(dataModule(), this);
}

// ---------------------------------------------------------------- prices

void TfrmDocOrder::PriceFromList(int goods)
{
    Query& q = *frmDetailMain->qryDetail;
    const std::optional<trade::ListPrice> entry = trade::PriceListEntry(dataModule(), goods);
    // In a purchase-price store the list entry sets UCH, PROD and PERC together. If there is no
    // entry, or UCH is still zero, only UCH falls back to the stock price.
    if (storePrice() == 1) {
        if (entry) {
            q.field(kUch).setMoney(entry->uch);
            q.field(kProd).setMoney(entry->prod);
            q.field(kPerc).setMoney(entry->perc);
        }
        if (q.field(kUch).asMoney() == Money())
            q.field(kUch).setMoney(TfrmKarts::StockPrice(dataModule(), goods));
        return;
    }
    // In a sale-price store the list's sale price becomes UCH, with the stock price as the
    // fallback when it is zero, and PERC is cleared. For example, with no entry and a stock price
    // of 120, UCH becomes 120 and PERC 0.
    if (entry)
        q.field(kUch).setMoney(entry->prod);
    if (q.field(kUch).asMoney() == Money())
        q.field(kUch).setMoney(TfrmKarts::StockPrice(dataModule(), goods));
    q.field(kPerc).setMoney(Money());
}

void TfrmDocOrder::ApplyBuyerDiscount(int goods)
{
    // With Store_IssueAutoProd off, PERC keeps whatever PriceFromList set; with it on, a percent
    // found for this buyer and goods overwrites PERC.
    if (!StoreOptions(dataModule()).Store_IssueAutoProd())
        return;
    if (const std::optional<Money> percent = trade::LastSalePercent(dataModule(), buyer(), goods))
        frmDetailMain->qryDetail->field(kPerc).setMoney(*percent);
}

void TfrmDocOrder::GoodsPicked(TfrmDetail_DETAIL& frame)
{
    TfrmDocOperDetailGoods::GoodsPicked(frame);
    Query& q = *frame.qryDetail;
    // Pricing runs only for a line being inserted; for an existing line only the base handling
    // runs.
    if (!frame.isInserting())
        return;
    const int goods = int(q.field(kTvr).asInteger());
    // A new line is open and has nothing delivered. The discount is applied after the list price
    // so that PriceFromList cannot clear it.
    q.field(kKol2).setValue(0);
    q.field(kInt1).setValue(1);
    PriceFromList(goods);
    ApplyBuyerDiscount(goods);
}

// ---------------------------------------------------------------- import

void TfrmDocOrder::ImportFromSpreadsheet()
{
    // The document is saved before the import. ImportRequest then reads the buyer and stops with
    // an error when there is none.
    SaveDocument();
    edtNum->setFocus();
    ImportRequest(*this);
}

void TfrmDocOrder::AddImportedLines(const QList<trade::ImportedLine>& lines, bool importPrice)
{
    // If pending line changes cannot be written, nothing is added.
    if (!frmDetailMain->RefreshLines())
        return;
    Query& q = *frmDetailMain->qryDetail;
    for (const trade::ImportedLine& line : lines) {
        // Rows left without goods (key -1) are skipped.
        if (line.goods == -1)
            continue;
        frmDetailMain->AppendLineQuietly();
        frmDetailMain->InitNewLine();
        q.field(kTvr).setValue(line.goods);
        q.field(kKol).setMoney(line.quantity);
        q.field(kKol2).setValue(0);
        q.field(kInt1).setValue(1);
        // With importPrice, the file's price becomes PROD, and UCH becomes the stock price, or the
        // file's price when the stock price is zero. For example, a file price of 50 and a stock
        // price of 0 give UCH 50 and PROD 50.
        if (importPrice) {
            q.field(kProd).setMoney(line.price);
            const Money stock = TfrmKarts::StockPrice(dataModule(), line.goods);
            q.field(kUch).setMoney(stock == Money() ? line.price : stock);
        } else {
            PriceFromList(line.goods);
        }
        ApplyBuyerDiscount(line.goods);
        // Each line is written before the next is added. On failure, a pending insert is cancelled
        // and the remaining lines are dropped.
        if (!frmDetailMain->RefreshLines()) {
            if (frmDetailMain->isInserting())
                q.cancel();
            break;
        }
    }
    // The totals are recounted once, also when the loop stopped early.
    frmDetailMain->RecountLines();
}

bool TfrmDocOrder::eventFilter(QObject* watched, QEvent* event)
{
    // F3 with no modifiers on the line grid triggers the line toggle and is consumed; every other
    // event goes to the base filter.
    if (watched == frmDetailMain->dbgrdDetail && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
            mnitToggleLine->trigger();
            return true;
        }
    }
    return TfrmDocOperDetailGoods::eventFilter(watched, event);
}

void WriteRequestLineLayout(QString& settings)
{
    // The designed columns are built on a temporary grid and saved under the editor's class name,
    // so the layout written is the sale-price design of LineColumns(false).
    TDBGrid grid;
    SetGridColumns(&grid, TfrmDocOrder::LineColumns(false));
    SaveGridLayout(QStringLiteral("TfrmDocOrder"), grid, settings);
}

void RegisterRequestLayoutReset()
{
    SetRequestEditorLayout(WriteRequestLineLayout);
}
