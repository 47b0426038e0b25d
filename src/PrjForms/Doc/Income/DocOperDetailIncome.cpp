/*
 * Editor of an incoming document with its supplier, arrival date, lines and import menu. The
 * constructor builds the header, the waybill import action, the three ways of adding goods and the
 * lines grid; InitEditor then adapts columns and commands to the store price kind and options and
 * hooks the detail frame's callbacks. Each add command runs a chooser that fills a value list
 * (TVR, KOL, PROD) that AddGoods turns into a new line; imported lines go through
 * AppendImportedLines. Whenever lines are counted, ShowDocumentTotals shows the sums and writes
 * them into the document's SUCH and SPROD.
 */
#include "Doc/Income/DocOperDetailIncome.h"

#include "trade/Exchange.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Income/ImportPrihNakl.h"
#include "Pick/GoodsSelDialogs.h"
#include "Pick/Karts.h"
#include "Vocs/VocsInsertPartners.h"
#include "Vocs/VocsTvr.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Documents.h"
#include "trade/Stock.h"
#include "trade/TradeError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <cmath>

namespace {

// The lines grid's columns; an empty title takes the field's caption.
QList<TGridColumn> LineColumns(const QString& priceTitle)
{
    // Eight columns; FullName is 300 wide and the others take default widths, and an empty price
    // title leaves PROD with its field's caption.
    return {{QStringLiteral("FullName"), Qt::AlignLeft, QString(), 300},
            {QStringLiteral("BARCODE")},
            {QStringLiteral("KOL"), Qt::AlignRight},
            {QStringLiteral("UCH"), Qt::AlignRight},
            {QStringLiteral("SUch"), Qt::AlignRight, QStringLiteral("Сумма")},
            {QStringLiteral("PERC"), Qt::AlignRight},
            {QStringLiteral("PROD"), Qt::AlignRight, priceTitle},
            {QStringLiteral("SProd"), Qt::AlignRight, QStringLiteral("Сумма")}};
}

} // namespace

TfrmDocOperDetailIncome::TfrmDocOperDetailIncome(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetailGoods(dm, owner)
{
    lblDocName->setText(QStringLiteral("Приход №"));
    ShowPartnerGroup(QStringLiteral("Поставщик"));

    edtDat2 = AddHeaderGroup(QStringLiteral("Дата поступления на склад"), grpDat2, QStringLiteral("edtDat2"));
    // Digits only, with "_" standing for a digit not yet typed.
    edtDat2->setInputMask(QStringLiteral("99.99.9999;_"));
    BindHeaderEdit(edtDat2, QStringLiteral("DAT2"), true);
    AddPaymentAndCommentGroups();

    // The document is saved before importing, so the import writes into a stored document; the
    // focus goes to the number field first.
    AddImportMenu(0, trade::ExchangeKind::Waybill, &trade::IncomePricing, [this] {
        SaveDocument();
        edtNum->setFocus();
        ImportWaybill(*this);
    });

    AddGoodsMenu();
    // Each command passes its chooser as a member pointer; AddGoods does the rest the same way for
    // all three.
    connect(mnitAddByName, &QAction::triggered, this, [this] { AddGoods(&TfrmDocOperDetailIncome::ChooseGoodsByName); });
    connect(mnitAddByCode, &QAction::triggered, this, [this] { AddGoods(&TfrmDocOperDetailIncome::ChooseGoodsByCode); });
    connect(mnitAddFromGroup, &QAction::triggered, this, [this] { AddGoods(&TfrmDocOperDetailIncome::ChooseGoodsFromGroup); });

    SetGridColumns(frmDetailMain->dbgrdDetail, LineColumns(QString()));
    // Seven panels; ShowDocumentTotals fills panel 3 with the purchase sum and panel 5 with the
    // sale sum.
    frmDetailMain->setStatusPanels({QStringLiteral("Позиций:"), QString(), QStringLiteral("По закуп. цене:"), QString(),
                                    QStringLiteral("По продажной цене:"), QString(), QString()});
}

TfrmDocOperDetailIncome::~TfrmDocOperDetailIncome() = default;

void TfrmDocOperDetailIncome::InitEditor()
{
    TfrmDocOperDetailGoods::InitEditor();
    frmDetailMain->OnLinesCounted = [this](TfrmDetail& frame) { ShowDocumentTotals(frame); };
    // The base editor is set up first, so these settings override its defaults.
    setDocumentKind(1);
    setHelpContext(4);
    const StoreOptions options = StoreOptions::Snapshot(dataModule());
    // Importing is offered only while the document is new; each buffer item also depends on its
    // option.
    actImport->setVisible(isNewDocument());
    mnitImportLocal->setVisible(!options.DisableLocalBuffer());
    mnitImportFtp->setVisible(!options.DisableFTPBuffer());
    mnitImportFlash->setVisible(!options.DisableFlashBuffer());

    TDBGrid* grid = frmDetailMain->dbgrdDetail;
    const bool purchasePrices = storePrice() == 1;
    // A purchase-price store has one price per line, so margin, purchase price and purchase sum
    // are hidden.
    for (const char* field : {"PERC", "UCH", "SUch"})
        grid->setColumnHidden(grid->columnOf(QString::fromLatin1(field)), purchasePrices);
    // SetGridColumns rebuilds the columns, so the hidden state of each column index is kept and
    // restored around it.
    if (purchasePrices) {
        // The one price of a line is shown as the purchase price; the other
        // columns keep the captions of their fields.
        QList<bool> hidden;
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            hidden.append(grid->isColumnHidden(c));
        SetGridColumns(grid, LineColumns(QStringLiteral("Закуп. цена")));
        for (int c = 0; c < hidden.size(); ++c)
            grid->setColumnHidden(c, hidden[c]);
    }
    frmDetailMain->OnLinePriceChanged = [this](Field& field) { PriceChanged(field); };

    // A line is deleted only when CheckLineDeletion returns true.
    frmDetailMain->OnBeforeDeleteLine = [this](Query& lines, int key) { return CheckLineDeletion(lines, key); };
    frmDetailMain->pickerClass = QStringLiteral("TfrmKibitzDBGridTvrIncome");
    // Barcodes are shown only when the store uses them.
    grid->setColumnHidden(grid->columnOf(QStringLiteral("BARCODE")), !options.Use_Barcodes());
    frmDetailMain->createGoods = true;
    if (isNewDocument())
        EnableAddCommands();
}

void TfrmDocOperDetailIncome::PriceChanged(Field& field)
{
    // In a purchase-price store the one price is both prices.
    if (storePrice() == 1 && field.fieldName() == QLatin1String("PROD"))
        field.query().field(QStringLiteral("UCH")).setValue(field.value());
}

void TfrmDocOperDetailIncome::InitNewHeader()
{
    TfrmDocOperDetailGoods::InitNewHeader();
    // A new document arrives at the store today by default.
    qryDoc->field(QStringLiteral("DAT2")).setValue(Clock::today());
}

void TfrmDocOperDetailIncome::ShowDocumentTotals(TfrmDetail& frame)
{
    // The lines' sums are kept as lines change: no walk over every line.
    const Money purchase = frmDetailMain->lineSums().total(0);
    const Money sale = frmDetailMain->lineSums().total(1);
    const QString format = QStringLiteral("#0.00");
    if (storePrice() == 0) {
        frame.setStatusText(3, FormatFloat(format, purchase.toDouble()));
        frame.setStatusText(5, FormatFloat(format, sale.toDouble()));
    } else {
        frame.setStatusText(2, QString());
        frame.setStatusText(3, QString());
        frame.setStatusText(4, QStringLiteral("По закуп. цене:"));
        frame.setStatusText(5, FormatFloat(format, sale.toDouble()));
    }
    // The header sums are written only when the lines may be edited and a document record is open.
    if (frame.linesEditable() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        qryDoc->field(QStringLiteral("SUCH")).setMoney(purchase);
        qryDoc->field(QStringLiteral("SPROD")).setMoney(sale);
    }
}

bool TfrmDocOperDetailIncome::CheckLineDeletion(Query& lines, int)
{
    const QString quantityFormat = StoreOptions(dataModule()).DisplayFormat(RoundingRow::Quantity);
    // Repeats until the stock covers the line or the user does not choose "Retry".
    for (;;) {
        const int goods = int(lines.field(QStringLiteral("TVR")).asInteger());
        const Money quantity = lines.field(QStringLiteral("KOL")).asMoney();
        const Money stock = TfrmKarts::StockQuantity(dataModule(), goods);
        // Deleting an income line takes its quantity out of stock: a line of 10 with 4 in stock is
        // refused, one of 4 is allowed.
        if (quantity <= stock)
            return true;
        QString info;
        // When the goods have been issued, the message names the last issue document, its date and
        // quantity.
        if (const std::optional<trade::IssueLine> issue = trade::LastIssueLine(dataModule(), goods))
            info = QStringLiteral("Его выписывали в накладной №") + issue->number + QStringLiteral(" от ") + DateText(issue->date)
                + QStringLiteral(" (в количестве ") + FormatFloat(quantityFormat, issue->quantity.toDouble())
                + QStringLiteral(").");
        const QString text = QStringLiteral("Товар \"") + lines.field(QStringLiteral("FULLNAME")).asString()
            + QStringLiteral("\", кол-во ") + FormatFloat(quantityFormat, stock.toDouble())
            + QStringLiteral("\rне удается удалить!") + QStringLiteral("\r") + info;
        const int answer
            = Messages().question(this, QStringLiteral("Удаление товара"), text, MessageService::Retry | MessageService::Cancel,
                                  MessageService::Cancel, MessageService::Kind::Warning);
        if (answer != MessageService::Retry)
            return false;
        // Another workstation may have changed the stock meanwhile.
        frmDetailMain->RefreshLines();
    }
}

bool TfrmDocOperDetailIncome::ChooseGoodsByName(QString& values)
{
    QString filter;
    // Cancelling the filter cancels the choice.
    if (!InputFilter(this, filter))
        return false;
    // The catalog is deleted on both paths, also when picking throws.
    auto* catalog = new TfrmVocsTvr(dataModule(), this);
    int key = 0;
    bool chosen = false;
    try {
        catalog->edtFilter->setText(filter);
        chosen = catalog->PickRecord(key);
    } catch (...) {
        delete catalog;
        throw;
    }
    delete catalog;
    // Key 0 means no goods were chosen.
    if (!chosen || key == 0)
        return false;
    values.clear();
    WriteListValue(values, QStringLiteral("TVR"), QString::number(key));
    // The list starts with a zero quantity and the stock price; AddGoods reads TVR and KOL back
    // and sets PROD itself.
    WriteListValue(values, QStringLiteral("KOL"), CurrencyToPlainText(Money()));
    WriteListValue(values, QStringLiteral("PROD"), CurrencyToPlainText(TfrmKarts::StockPrice(dataModule(), key)));
    return true;
}

bool TfrmDocOperDetailIncome::ChooseGoodsByCode(QString& values)
{
    return TfrmOperDetailCtgStoreBaseComeGoodsSelByCode::Execute(dataModule(), this, QStringLiteral("Выберите товар"), Money(),
                                                                 false, values);
}

bool TfrmDocOperDetailIncome::ChooseGoodsFromGroup(QString& values)
{
    return TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup::Execute(dataModule(), this, QStringLiteral("Выберите товар"), Money(),
                                                                    false, values);
}

void TfrmDocOperDetailIncome::AddGoods(bool (TfrmDocOperDetailIncome::*choose)(QString&))
{
    RunCommand([this, choose] {
        QString values;
        if ((this->*choose)(values)) {
            // A failed refresh stops before any line is appended.
            if (!frmDetailMain->RefreshLines())
                return;
            const int goods = ReadListValue(values, QStringLiteral("TVR")).toInt();
            // The line is appended and initialised before its fields are set.
            frmDetailMain->AppendLineQuietly();
            frmDetailMain->InitNewLine();
            Query& q = *frmDetailMain->qryDetail;
            q.field(QStringLiteral("TVR")).setValue(goods);
            q.field(QStringLiteral("PROD")).setMoney(TfrmKarts::StockPrice(dataModule(), goods));
            q.field(QStringLiteral("KOL")).setMoney(PlainTextToCurrency(ReadListValue(values, QStringLiteral("KOL"))));
            // With the option on, goods with a costing price get it in place of the stock price.
            if (StoreOptions(dataModule()).Store_IssueAutoProd()) {
                // An article with a costing starts with its catalog price.
                if (const std::optional<Money> price = trade::CostingPrice(dataModule(), goods))
                    q.field(QStringLiteral("PROD")).setMoney(*price);
            }
            // Lines are recounted only after a successful refresh, which also updates the totals.
            if (frmDetailMain->RefreshLines())
                frmDetailMain->RecountLines();
        }
    });
    // The grid gets the focus on its last line, whatever was chosen.
    GoToLastLine();
}

bool TfrmDocOperDetailIncome::MayDeleteAllLines()
{
    return TfrmDocOperDetailGoods::MayDeleteAllLines();
}

void TfrmDocOperDetailIncome::GoodsPicked(TfrmDetail_DETAIL& frame)
{
    TfrmDocOperDetailGoods::GoodsPicked(frame);
}

TfrmVocsInsert* TfrmDocOperDetailIncome::PartnerCatalogClass()
{
    // The catalog of suppliers, parented to this editor.
    return new TfrmVocsInsertIncome(dataModule(), this);
}

int TfrmDocOperDetailIncome::partner() const
{
    // 0 while no document record is open.
    return qryDoc->isOpen() && !qryDoc->isEmpty() ? int(qryDoc->field(QStringLiteral("LPART")).asInteger()) : 0;
}

bool TfrmDocOperDetailIncome::AppendImportedLines(const QList<trade::ImportedLine>& lines, const trade::LineProgress& progress)
{
    // A failed refresh stops the import before anything is written.
    if (!frmDetailMain->RefreshLines())
        return false;
    // The grid takes no typing while the lines are written.
    const bool editable = frmDetailMain->dbgrdDetail->isEnabled();
    // The earlier enabled state is restored on both the normal and the exception path.
    frmDetailMain->dbgrdDetail->setEnabled(false);
    int written = 0;
    try {
        // Lines are written straight to the document by its key, with the store price kind; the
        // count of written lines comes back.
        written = trade::AppendWaybillLines(dataModule(), documentKey(), lines, storePrice(), progress);
    } catch (...) {
        frmDetailMain->dbgrdDetail->setEnabled(editable);
        throw;
    }
    frmDetailMain->dbgrdDetail->setEnabled(editable);
    // The lines are reopened to show what was written, then counted and their totals committed to
    // the document.
    frmDetailMain->ReopenLines();
    CountLines();
    CommitLineTotals();
    // An import that wrote no line gives false.
    return written > 0;
}
