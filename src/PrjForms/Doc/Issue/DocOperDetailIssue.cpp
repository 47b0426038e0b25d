/*
 * Drives the outgoing-document editor, which adds lines from the goods choosers, the picker in the
 * grid, a service chooser and the buyer's open requests, and exports the document to a spreadsheet
 * or an exchange buffer. Each added line goes through AppendIssueLine, then ApplyAutoDiscount for
 * the release price, then WriteNewLine. In purchase-price stores (storePrice 1), SplitByReceipts
 * first spreads the quantity over receipt layers, each line at its layer's price. Delivered
 * request quantities of a new document wait in m_newDeliveries until DiscardUnsaved commits or
 * rolls them back. BeforeSave checks numbering and duplicates, and ShowDocumentTotals writes the
 * line totals to the header.
 */
#include "Doc/Issue/DocOperDetailIssue.h"
#include "core/DocKind.h"

#include "Exchange/ImportExportDocs.h"
#include "trade/UserRights.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Issue/IssueSheet.h"
#include "Pick/GoodsSelDialogs.h"
#include "Vocs/VocsInsertPartners.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Documents.h"
#include "trade/LinePrices.h"
#include "trade/Numbering.h"
#include "trade/Requests.h"
#include "trade/Stock.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace {

// Field names of the lines query used throughout the editor.
const QString kTvr = QStringLiteral("TVR");
const QString kKol = QStringLiteral("KOL");
const QString kUch = QStringLiteral("UCH");
const QString kPerc = QStringLiteral("PERC");
const QString kProd = QStringLiteral("PROD");

// The lines grid's columns; an empty title takes the field's caption.
QList<TGridColumn> LineColumns(bool purchasePrices)
{
    // InitEditor swaps this list for the purchase-price variant and restores hidden columns by
    // position, so both variants must keep the same count and order of columns.
    return {
        {QStringLiteral("FullName"), Qt::AlignLeft, QString(), 269},
        {QStringLiteral("BARCODE")},
        {kKol, Qt::AlignRight},
        {kUch, Qt::AlignRight, purchasePrices ? QStringLiteral("Закуп. цена") : QStringLiteral("Прод. цена")},
        {QStringLiteral("SUch"), Qt::AlignRight, purchasePrices ? QStringLiteral("Сумма закуп.") : QStringLiteral("Сумма прод."),
         85},
        {kPerc, Qt::AlignRight, purchasePrices ? QStringLiteral("% наценки") : QStringLiteral("% скидки")},
        {kProd, Qt::AlignRight, purchasePrices ? QStringLiteral("Прод. цена") : QStringLiteral("Отп. цена")},
        {QStringLiteral("SProd"), Qt::AlignRight, purchasePrices ? QStringLiteral("Сумма прод.") : QStringLiteral("Сумма отп.")}};
}

} // namespace

// The add-goods items all go through AddGoods with a different chooser. The service item starts
// disabled until EnableAddCommands checks the store option.
TfrmDocOperDetailIssue::TfrmDocOperDetailIssue(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetailGoods(dm, owner)
{
    lblDocName->setText(QStringLiteral("Расход №"));
    ShowPartnerGroup(QStringLiteral("Покупатель"));
    AddPaymentAndCommentGroups();

    AddGoodsMenu();
    mnitAddService = ppmnTvrAdd->addAction(QStringLiteral("Добавить услугу"));
    mnitAddService->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    mnitAddService->setShortcutContext(Qt::WidgetShortcut);
    mnitAddService->setEnabled(false);
    connect(mnitAddByName, &QAction::triggered, this, [this] { AddGoods(&TfrmDocOperDetailIssue::ChooseGoodsByName); });
    connect(mnitAddByCode, &QAction::triggered, this, [this] { AddGoods(&TfrmDocOperDetailIssue::ChooseGoodsByCode); });
    connect(mnitAddFromGroup, &QAction::triggered, this, [this] { AddGoods(&TfrmDocOperDetailIssue::ChooseGoodsFromGroup); });
    connect(mnitAddService, &QAction::triggered, this, [this] { AddService(); });

    actShipRequests = AddCommand(QStringLiteral("Из заявок"), QStringLiteral("Отгрузить по заявкам"), 0);
    actShipRequests->setVisible(false);
    connect(actShipRequests, &QAction::triggered, this, [this] { ShipFromRequests(); });

    actExport = AddCommand(QStringLiteral("Экспорт"), QString(), 0);
    ppmnExport = new QMenu(this);
    mnitExportSpreadsheet = ppmnExport->addAction(QStringLiteral("Экспортировать в Excel-документ"));
    mnitExportLocal = ppmnExport->addAction(QStringLiteral("Экспортировать в локальный буфер обмена"));
    mnitExportFtp = ppmnExport->addAction(QStringLiteral("Экспортировать в FTP буфер обмена"));
    mnitExportFlash = ppmnExport->addAction(QStringLiteral("Экспортировать в буфер обмена на USB-флеш-накопителе"));
    // The transport number given to ExportToExchange is 0 for the local buffer, 1 for the FTP
    // buffer and 2 for the flash-drive buffer.
    const QList<std::pair<QAction*, int>> buffers{{mnitExportLocal, 0}, {mnitExportFtp, 1}, {mnitExportFlash, 2}};
    for (const auto& [item, transport] : buffers)
        connect(item, &QAction::triggered, this,
                [this, transport] { RunCommand([this, transport] { ExportToExchange(transport); }); });
    // Leaving the buyer box decides the buffer items anew.
    cmbPartner->OnLeave = [this, left = cmbPartner->OnLeave](const QString& text) {
        if (left)
            left(text);
        RunCommand([this] { EnableExchangeExport(); });
    };
    connect(actExport, &QAction::triggered, this, [this] { PopupUnder(ppmnExport, tlbarCommands->widgetForAction(actExport)); });
    connect(mnitExportSpreadsheet, &QAction::triggered, this, [this] { RunCommand([this] { ExportToSpreadsheet(); }); });

    SetGridColumns(frmDetailMain->dbgrdDetail, LineColumns(false));
    frmDetailMain->setStatusPanels({QStringLiteral("Позиций:"), QString(), QStringLiteral("По прод. цене:"), QString(),
                                    QStringLiteral("По отпускной цене:"), QString(), QString()});
}

TfrmDocOperDetailIssue::~TfrmDocOperDetailIssue() = default;

void TfrmDocOperDetailIssue::DiscardUnsaved()
{
    TfrmDocOperDetailGoods::DiscardUnsaved();
    // Delivered quantities of a new document are kept only when the window closes after a
    // successful save; any other discard rolls them back with the lines.
    if (m_newDeliveries && m_newDeliveries->isActive()) {
        if (closingAfterSave())
            m_newDeliveries->commit();
        else
            m_newDeliveries->rollback();
    }
}

void TfrmDocOperDetailIssue::InitEditor()
{
    TfrmDocOperDetailGoods::InitEditor();
    frmDetailMain->OnLinesCounted = [this](TfrmDetail& frame) { ShowDocumentTotals(frame); };
    setDocumentKind(DocKind::Issue);
    setHelpContext(5);
    const StoreOptions options = StoreOptions::Snapshot(dataModule());
    TDBGrid* grid = frmDetailMain->dbgrdDetail;
    // SetGridColumns rebuilds the columns, so the user's hidden flags are saved first and
    // reapplied by position after the purchase-price titles are set.
    if (storePrice() == 1) {
        QList<bool> hidden;
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            hidden.append(grid->isColumnHidden(c));
        SetGridColumns(grid, LineColumns(true));
        for (int c = 0; c < hidden.size(); ++c)
            grid->setColumnHidden(c, hidden[c]);
        frmDetailMain->setStatusText(2, QStringLiteral("По закуп. цене:"));
    }
    // The sums' column is at least as wide as its caption.
    const int sumColumn = GridColumnIndex(grid, QStringLiteral("SUch"));
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    const QString title = grid->model()->headerData(sumColumn, Qt::Horizontal).toString();
    // The header is measured in bold, and 12 pixels are added for padding; the column is never
    // made narrower.
    grid->setColumnWidth(sumColumn,
                         std::max(grid->columnWidth(sumColumn), QFontMetrics(titleFont).horizontalAdvance(title) + 12));
    frmDetailMain->priceRule = trade::IssuePriceRule(storePrice());
    frmDetailMain->actSetBarcode->setVisible(false);
    frmDetailMain->actSetBarcode->setEnabled(false);
    grid->setColumnHidden(GridColumnIndex(grid, QStringLiteral("BARCODE")), !options.Use_Barcodes());
    // Ins in the grid adds goods through the name dialog.
    frmDetailMain->actAddLine->setShortcut(QKeySequence());
    mnitExportLocal->setVisible(!options.DisableLocalBuffer());
    mnitExportFtp->setVisible(!options.DisableFTPBuffer());
    mnitExportFlash->setVisible(!options.DisableFlashBuffer());
    // The add commands and "Из заявок" start enabled only for a new document; Correct shows "Из
    // заявок" later.
    if (isNewDocument()) {
        EnableAddCommands();
        actShipRequests->setVisible(true);
    }
}

void TfrmDocOperDetailIssue::EnableAddCommands()
{
    TfrmDocOperDetailGoods::EnableAddCommands();
    mnitAddService->setEnabled(StoreOptions::Snapshot(dataModule()).Use_Usluga());
}

void TfrmDocOperDetailIssue::Correct()
{
    TfrmDocOperDetailGoods::Correct();
    actShipRequests->setVisible(true);
}

void TfrmDocOperDetailIssue::SetEditable(bool on)
{
    TfrmDocOperDetailGoods::SetEditable(on);
    // The stock price always comes from stock or receipt layers, so editing the lines never
    // unlocks it.
    if (Field* uch = frmDetailMain->qryDetail->findField(kUch))
        uch->readOnly = true;
}

void TfrmDocOperDetailIssue::ApplyLineFormats(TfrmDetail& frame)
{
    Query& q = *frame.qryDetail;
    // The transaction is started before prepare so that the fields exist and can be given formats.
    frame.tractDetail->startIfNeeded();
    q.prepare();
    if (Field* uch = q.findField(kUch)) {
        uch->displayFormat = StoreOptions(dataModule()).DisplayFormat(RoundingRow::SalePrice);
        uch->readOnly = true;
    }
    for (const QString& name : {kKol, kPerc, kProd}) {
        if (Field* field = q.findField(name))
            field->displayFormat.clear();
    }
    frmDetailMain->pickerClass = QStringLiteral("TfrmKibitzDBGridTvrRest");
}

void TfrmDocOperDetailIssue::LoadPartners()
{
    QList<TPartnerBox::Partner> partners;
    for (const trade::PartnerName& p : trade::DocumentPartners(dataModule(), PartnerKind())) {
        // The cash buyer (-2) is never offered as a buyer in this editor.
        if (p.key != -2)
            partners.append({p.name, p.key});
    }
    cmbPartner->setPartners(partners);
}

void TfrmDocOperDetailIssue::ShowHeader()
{
    TfrmDocOperDetailGoods::ShowHeader();
    EnableExchangeExport();
}

void TfrmDocOperDetailIssue::EnableExchangeExport()
{
    // Without an open document the partner is 0.
    const int partner = qryDoc && qryDoc->isOpen() ? int(qryDoc->field(QStringLiteral("LPART")).asInteger()) : 0;
    // The buffer items are enabled when the buyer already has an exchange id, or when the current
    // user may open the options.
    const bool on = !trade::ExportExchangeId(dataModule(), partner).isEmpty()
        || trade::UserMayOpenOptions(dataModule(), dataModule().CurrentUserKey);
    for (QAction* item : {mnitExportLocal, mnitExportFtp, mnitExportFlash})
        item->setEnabled(on);
}

void TfrmDocOperDetailIssue::ExportToExchange(int transport)
{
    // The pending line is written first; if the database refuses it, nothing is exported.
    if (!frmDetailMain->RefreshLines())
        return;
    const int partner = int(qryDoc->field(QStringLiteral("LPART")).asInteger());
    if (partner < 1)
        throw UserError(QStringLiteral("Не выбран покупатель."));
    // The confirmation appears only for a buyer with no exchange id, and it defaults to "No".
    if (trade::ExportExchangeId(dataModule(), partner).isEmpty()
        && Messages().question(this, QStringLiteral("Экспорт"),
                               QStringLiteral("Вы уверенны, что хотите отправить именно этот документ в буфер обмена?\r"
                                              "Т.к. документы на этого покупателя вы ни разу еще не отправляли."),
                               MessageService::Yes | MessageService::No, MessageService::No)
            != MessageService::Yes)
        return;
    const trade::ExchangeDocument document
        = trade::ReadWaybillForExchange(dataModule(), documentKey(), StoreOptions(dataModule()).Use_Barcodes());
    TfrmImportExportDocs::RunExport(dataModule(), this, trade::ExchangeKind::Waybill, transport, partner, document);
    // The buffer items are checked again after the export.
    EnableExchangeExport();
}

bool TfrmDocOperDetailIssue::NumbersNewDocuments()
{
    return StoreOptions(dataModule()).IssueAutoNum();
}

void TfrmDocOperDetailIssue::InitNewHeader()
{
    TfrmDocOperDetailGoods::InitNewHeader();
    // With automatic numbering off, the number stays as the base class set it.
    if (!StoreOptions(dataModule()).IssueAutoNum())
        return;
    TPrivateQuery reader(dataModule());
    // The reader is freed before the header is put into editing.
    const QString number = trade::NextNumberAfterNumbered(*reader, DocKind::Issue, documentKey());
    reader.free();
    EnsureDatasetEditing(*qryDoc);
    qryDoc->field(QStringLiteral("NUM")).setValue(number);
}

void TfrmDocOperDetailIssue::BeforeSave()
{
    TfrmDocOperDetailGoods::BeforeSave();
    if (!StoreOptions(dataModule()).CheckDublicateNumRashNakl())
        return;
    const QString number = qryDoc->field(QStringLiteral("NUM")).asString();
    // An empty or blank number is never checked for duplicates.
    if (number.trimmed().isEmpty())
        return;
    // The duplicate check covers outgoing documents dated in the same year as DAT1, excluding this
    // document; a hit raises an error, which stops the save.
    if (trade::NumberUsedThisYear(dataModule(), DocKind::Issue, documentKey(), number,
                                  qryDoc->field(QStringLiteral("DAT1")).asDate()))
        throw UserError(QStringLiteral("Такой номер расходной накладной уже есть! Введите другой номер накладной."));
}

void TfrmDocOperDetailIssue::ShowDocumentTotals(TfrmDetail& frame)
{
    // Sum 0 is the stock-price (or purchase) total and sum 1 is the release total, shown in status
    // panels 3 and 5.
    const Money stockSum = frmDetailMain->lineSums().total(0);
    const Money releaseSum = frmDetailMain->lineSums().total(1);
    const QString format = QStringLiteral("#0.00");
    frame.setStatusText(2, storePrice() == 1 ? QStringLiteral("По закуп. цене:") : QStringLiteral("По прод. цене:"));
    frame.setStatusText(3, FormatFloat(format, stockSum.toDouble()));
    frame.setStatusText(5, FormatFloat(format, releaseSum.toDouble()));
    // The header sums are written only while lines can be edited and a header row exists, so a
    // read-only document is never put into editing.
    if (frame.linesEditable() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        qryDoc->field(QStringLiteral("SUCH")).setMoney(stockSum);
        qryDoc->field(QStringLiteral("SPROD")).setMoney(releaseSum);
    }
}

TfrmVocsInsert* TfrmDocOperDetailIssue::PartnerCatalogClass()
{
    return new TfrmVocsInsertIssue(dataModule(), this);
}

int TfrmDocOperDetailIssue::partner() const
{
    // The buyer key, or 0 when no header row is open; ApplyAutoDiscount and ShipFromRequests rely
    // on 0 meaning "none".
    return qryDoc->isOpen() && !qryDoc->isEmpty() ? int(qryDoc->field(QStringLiteral("LPART")).asInteger()) : 0;
}

// ---------------------------------------------------------------- prices

void TfrmDocOperDetailIssue::ApplyAutoDiscount(int goods)
{
    // Acts on the current line. With the option off, the discount percent is zero. Otherwise the
    // buyer's last percent for these goods is used. Failing that, the costing price goes straight
    // into PROD, and with no costing price the percent is zero.
    Query& q = *frmDetailMain->qryDetail;
    if (!StoreOptions(dataModule()).Store_IssueAutoProd()) {
        q.field(kPerc).setMoney(Money());
        return;
    }
    if (const std::optional<Money> percent = trade::LastSalePercent(dataModule(), partner(), goods)) {
        q.field(kPerc).setMoney(*percent);
        return;
    }
    if (const std::optional<Money> price = trade::CostingPrice(dataModule(), goods))
        q.field(kProd).setMoney(*price);
    else
        q.field(kPerc).setMoney(Money());
}

void TfrmDocOperDetailIssue::AppendIssueLine(int goods, Money quantity, const Money* stockPrice)
{
    // Leaves the new line in editing and unwritten; callers set the price and then call
    // WriteNewLine.
    frmDetailMain->AppendLineQuietly();
    frmDetailMain->InitNewLine();
    Query& q = *frmDetailMain->qryDetail;
    q.field(kTvr).setValue(goods);
    // A receipt layer's price overrides the goods' current stock price.
    q.field(kUch).setMoney(stockPrice ? *stockPrice : trade::StockPrice(dataModule(), goods));
    q.field(kKol).setMoney(quantity);
}

bool TfrmDocOperDetailIssue::WriteNewLine()
{
    // RefreshLines writes the line in editing; on failure an inserted line is cancelled, while an
    // edited existing row stays as it is.
    if (frmDetailMain->RefreshLines())
        return true;
    // The refused line goes: the frame has shown the database's message.
    if (frmDetailMain->isInserting())
        frmDetailMain->qryDetail->cancel();
    return false;
}

// Spreads the quantity over the receipt layers in the order returned, one line per layer. For
// example, layers of 3 at 10 and 5 at 12 with 6 asked give lines of 3 and 3, returning 0. With
// only 4 in the layers the result is 2, which the caller adds as a plain line. With no layers the
// whole quantity comes back.
Money TfrmDocOperDetailIssue::SplitByReceipts(int goods, Money quantity)
{
    QList<trade::ReceiptLayer> layers;
    {
        TCursorGuard cursor;
        layers = trade::ReceiptLayers(dataModule(), goods);
    }
    if (layers.isEmpty())
        return quantity;
    Money left = quantity;
    std::optional<Money> rememberedPerc;
    std::optional<Money> rememberedProd;
    bool added = false;
    for (const trade::ReceiptLayer& layer : layers) {
        if (left <= Money())
            break;
        const Money take = std::min(layer.quantity, left);
        // Layers with nothing left are skipped without a line.
        if (take <= Money())
            continue;
        AppendIssueLine(goods, take, &layer.price);
        Query& q = *frmDetailMain->qryDetail;
        // Once a positive percent has been found, later lines copy that line's release price
        // instead of looking up the discount again.
        if (rememberedProd) {
            q.field(kProd).setMoney(*rememberedProd);
        } else {
            ApplyAutoDiscount(goods);
            if (q.field(kPerc).asMoney() > Money()) {
                rememberedPerc = q.field(kPerc).asMoney();
                rememberedProd = q.field(kProd).asMoney();
            }
        }
        // On a refused line the quantity not yet written is returned, including the refused take.
        if (!WriteNewLine())
            return left;
        left -= take;
        added = true;
    }
    if (added && rememberedPerc) {
        // The last line takes the remembered percent; every line of the goods
        // then goes out at its release price.
        Query& q = *frmDetailMain->qryDetail;
        // Setting the percent again on the last line yields the release price that is then read
        // and copied to the goods' other lines.
        q.last();
        q.edit();
        q.field(kPerc).setMoney(*rememberedPerc);
        const Money price = q.field(kProd).asMoney();
        const int lastRow = q.recNo();
        if (!frmDetailMain->RefreshLines())
            return left;
        for (int row = 0; row < q.rowCount(); ++row) {
            if (row == lastRow)
                continue;
            q.moveTo(row);
            // Only other lines of the same goods whose price differs are rewritten, each written
            // at once.
            if (q.field(kTvr).asInteger() != goods || q.field(kProd).asMoney() == price)
                continue;
            q.edit();
            q.field(kProd).setMoney(price);
            if (!frmDetailMain->RefreshLines())
                return left;
        }
        q.last();
    }
    return left;
}

// ---------------------------------------------------------------- adding goods

bool TfrmDocOperDetailIssue::ChooseGoodsByName(QString& values)
{
    return TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(dataModule(), this, QStringLiteral("Выберите товар"), Money(), false,
                                                          values);
}

bool TfrmDocOperDetailIssue::ChooseGoodsByCode(QString& values)
{
    return TfrmOperDetailCtgStoreBaseExpGoodsSelByCode::Execute(dataModule(), this, QStringLiteral("Выберите товар"), Money(),
                                                                false, values);
}

bool TfrmDocOperDetailIssue::ChooseGoodsFromGroup(QString& values)
{
    return TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup::Execute(dataModule(), this, QStringLiteral("Выберите товар"), Money(),
                                                                   false, values);
}

bool TfrmDocOperDetailIssue::ChooseService(QString& values)
{
    return TfrmOperDetailCtgStoreBaseExpGoodsSelUTM::Execute(dataModule(), this, QStringLiteral("Выберите услугу"), Money(),
                                                             false, values);
}

void TfrmDocOperDetailIssue::AddGoods(bool (TfrmDocOperDetailIssue::*choose)(QString&))
{
    // RunCommand wraps the body; GoToLastLine runs after it finishes.
    RunCommand([this, choose] {
        QString values;
        if (!(this->*choose)(values) || !frmDetailMain->RefreshLines())
            return;
        // The chooser returns a value list with the goods key, the quantity and the MINUS flag.
        const int goods = ReadListValue(values, QStringLiteral("TVR")).toInt();
        Money quantity = PlainTextToCurrency(ReadListValue(values, QStringLiteral("KOL")));
        const bool minus = ReadListValue(values, QStringLiteral("MINUS")).toInt() == 1;
        // Goods marked MINUS may go below stock, so they are never split by receipts and always
        // take the stock price.
        if (storePrice() == 1 && !minus && quantity > Money())
            quantity = SplitByReceipts(goods, quantity);
        // Only what the split left, or the whole quantity without a split, becomes one plain line.
        if (quantity > Money()) {
            AppendIssueLine(goods, quantity);
            ApplyAutoDiscount(goods);
            WriteNewLine();
        }
        frmDetailMain->RecountLines();
    });
    GoToLastLine();
}

void TfrmDocOperDetailIssue::AddService()
{
    RunCommand([this] {
        QString values;
        if (!ChooseService(values) || !frmDetailMain->RefreshLines())
            return;
        const int service = ReadListValue(values, QStringLiteral("TVR")).toInt();
        // Services are never checked against stock or split by receipts.
        AppendIssueLine(service, PlainTextToCurrency(ReadListValue(values, QStringLiteral("KOL"))));
        ApplyAutoDiscount(service);
        WriteNewLine();
        frmDetailMain->RecountLines();
    });
    GoToLastLine();
}

void TfrmDocOperDetailIssue::GoodsPicked(TfrmDetail_DETAIL& frame)
{
    // The suggested quantity is the whole stock.
    const int goods = frame.pickedGoods();
    const bool minus = trade::GoodsMayGoNegative(dataModule(), goods);
    const Money stock = trade::StockQuantity(dataModule(), goods);
    Money quantity = stock;
    if (frame.pickedByScan()) {
        // A scanned code goes in at once with its quantity, as far as the stock goes.
        quantity = frame.scannedQuantity();
        // A scanned quantity above stock cancels the inserted row and only warns, unless the goods
        // may go negative; for example, 5 scanned with 3 in stock is refused.
        if (!minus && quantity > stock) {
            if (frame.isInserting())
                frame.qryDetail->cancel();
            ShowWarning(this,
                        QStringLiteral("Указанного количества товара на складе нет.\rКоличество товара на складе: ")
                            + FormatFloat(StoreOptions(dataModule()).DisplayFormat(RoundingRow::Quantity), stock.toDouble()));
            return;
        }
    }
    // Runs only for a pick that is not a scan; it asks again after each warning until the quantity
    // fits the stock or the user cancels.
    for (; !frame.pickedByScan();) {
        Money asked = stock;
        if (!InputNumber(this, QStringLiteral("Добавление наименования"), QStringLiteral("Количество:"), asked)) {
            if (frame.isInserting())
                frame.qryDetail->cancel();
            return;
        }
        if (minus || asked <= stock) {
            quantity = asked;
            break;
        }
        ShowWarning(this,
                    QStringLiteral("Указанного количества товара на складе нет.\rКоличество товара на складе: ")
                        + FormatFloat(StoreOptions(dataModule()).DisplayFormat(RoundingRow::Quantity), stock.toDouble()));
    }
    // The picker's inserted row is dropped because the line is rebuilt through AppendIssueLine
    // with the stock price and discount.
    if (frame.isInserting())
        frame.qryDetail->cancel();
    if (!frame.RefreshLines())
        return;
    if (storePrice() == 1 && !minus && quantity > Money())
        quantity = SplitByReceipts(goods, quantity);
    // The appended line is left in editing here; it is not passed to WriteNewLine.
    if (quantity > Money()) {
        AppendIssueLine(goods, quantity);
        ApplyAutoDiscount(goods);
    }
}

// ---------------------------------------------------------------- requests

void TfrmDocOperDetailIssue::ShipFromRequests()
{
    RunCommand([this] {
        edtNum->setFocus();
        EnsureEditing();
        const int buyer = partner();
        // Without a buyer the command stops with a warning and TDocAbort.
        if (buyer == 0) {
            ShowWarning(this, QStringLiteral("Не указан партнер!"));
            throw TDocAbort();
        }
        TCursorGuard cursor;
        if (!frmDetailMain->RefreshLines())
            return;
        // In a correction each delivered quantity is written together with
        // its line, so that closing without saving leaves both; a new
        // document keeps them until it is saved, and drops them with its lines.
        const bool withLine = !isNewDocument();
        // The separate transaction is created only once per new document, and it rolls back by
        // default unless DiscardUnsaved commits it.
        if (!withLine && !m_newDeliveries) {
            m_newDeliveries = std::make_unique<fb::Transaction>(dataModule().dbMain);
            m_newDeliveries->setDefaultAction(fb::EndAction::Rollback);
        }
        Query stockReader(*tractDoc);
        for (const trade::RequestLine& line : trade::OpenRequestLines(dataModule(), buyer)) {
            // Fully delivered request lines are skipped, as are goods with no stock.
            if (line.delivered >= line.ordered)
                continue;
            tractDoc->startIfNeeded();
            const Money stock = trade::StockQuantity(stockReader, line.goods);
            if (stock <= Money())
                continue;
            // Only the remaining order is shipped, capped by stock; for example, ordered 10,
            // delivered 4 and stock 3 ship 3.
            const Money quantity = std::min(line.ordered - line.delivered, stock);
            AppendIssueLine(line.goods, quantity);
            // The request's price replaces the release price, so no automatic discount is applied.
            frmDetailMain->qryDetail->field(kProd).setMoney(line.price);
            // In a correction, the delivered quantity is written in the lines' transaction before
            // the line is written; in a new document it is recorded only after the line is
            // written.
            if (withLine) {
                frmDetailMain->tractDetail->startIfNeeded();
                trade::AddDelivered(*frmDetailMain->tractDetail, line.key, quantity);
            }
            // The first refused line stops the whole shipment.
            if (!WriteNewLine())
                break;
            if (!withLine)
                trade::AddDelivered(*m_newDeliveries, line.key, quantity);
        }
        frmDetailMain->RecountLines();
    });
    frmDetailMain->dbgrdDetail->setFocus();
}

// ---------------------------------------------------------------- export

void TfrmDocOperDetailIssue::ExportToSpreadsheet()
{
    if (!frmDetailMain->RefreshLines())
        return;
    ExportIssueSheet(this, CollectSheetData());
}

IssueSheetData TfrmDocOperDetailIssue::CollectSheetData()
{
    IssueSheetData data;
    data.number = qryDoc->field(QStringLiteral("NUM")).asString();
    data.date = qryDoc->field(QStringLiteral("DAT1")).asDate();
    data.buyer = cmbPartner->currentText();
    data.withCodes = StoreOptions(dataModule()).Use_Barcodes();
    Query& q = *frmDetailMain->qryDetail;
    // Every row is fetched first so that rowCount covers all lines; rowValue reads without moving
    // the current row.
    q.fetchAll();
    for (int row = 0; row < q.rowCount(); ++row) {
        auto value = [&](const QString& name) { return q.rowValue(row, q.field(name).index()); };
        data.lines.append({value(QStringLiteral("LNAM")).toString(), value(QStringLiteral("EI")).toString(),
                           value(QStringLiteral("BARCODE")).toString(), Money::fromDouble(value(kKol).toDouble()),
                           Money::fromDouble(value(kProd).toDouble())});
    }
    return data;
}

bool TfrmDocOperDetailIssue::eventFilter(QObject* watched, QEvent* event)
{
    // Ins with no modifier and Shift+F5 in the grid are always consumed, even when their items are
    // disabled.
    if (watched == frmDetailMain->dbgrdDetail && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QAction* item = nullptr;
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier)
            item = mnitAddByName;
        else if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::ShiftModifier)
            item = mnitAddService;
        if (item) {
            // The hidden grid items run the "Добавить" items; a disabled item does nothing.
            if (item->isEnabled())
                item->trigger();
            return true;
        }
    }
    return TfrmDocOperDetailGoods::eventFilter(watched, event);
}
