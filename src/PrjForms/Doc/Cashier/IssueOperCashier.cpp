/*
 * Runs the cashier window: a search list of goods, the open receipt's lines, and entry fields for
 * quantity, stock price, percent and selling price. The window holds one unpaid receipt at a time,
 * which is started or resumed when Open creates the window. The receipt's key is marked in a
 * process-wide set and remembered in the workstation settings, so a receipt left behind by a
 * closed or killed program is offered again on the next start. Goods come in from the search list,
 * the pick dialogs or scanned codes through AddGoods, which writes the line through the trade
 * layer and reloads the lines query. Pay writes the totals, asks for the money received, pays and
 * prints the receipt, and then starts a new one. Corrections typed in the lines grid are posted
 * from the event loop, and each post rewrites the receipt's sums in the same transaction.
 */
#include "Doc/Cashier/IssueOperCashier.h"

#include "Doc/Cashier/CashierKeys.h"
#include "Doc/Cashier/CashierSeekList.h"
#include "Doc/Cashier/CashierSteps.h"
#include "Doc/Cashier/Change.h"
#include "Pick/GoodsSelDialogs.h"
#include "core/Clock.h"
#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TextHelpers.h"
#include "core/TypedText.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "platform/SettingsFile.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "trade/DocumentLines.h"
#include "trade/Documents.h"
#include "trade/LinePrices.h"
#include "trade/Receipts.h"
#include "trade/Stock.h"
#include "trade/TradeError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/GridLayout.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QScopedValueRollback>
#include <QTimer>

#include <cmath>

namespace {

// Receipts of cashier windows open in this program: none of them was left.
QSet<int>& ReceiptsInUse()
{
    // One set shared by every cashier window in the process. setReceipt adds and removes keys, and
    // TakeUpLeftReceipts skips any key found here, so one window does not offer a receipt another
    // window is working on.
    static QSet<int> keys;
    return keys;
}

// The receipt forms printed after payment; these are the same three names the receipt editor
// prints.
const QStringList kReceiptForms
    = {QStringLiteral("TqrepCashier_ru"), QStringLiteral("TqrepCashier_ua"), QStringLiteral("TqrepCashier_ru_76")};

// Reads a number field: false for an empty or unreadable one; a number the
// store cannot keep is refused with the editors' message.
bool ReadNumber(const QLineEdit* edit, Money& value)
{
    // ReadTypedNumber separates unreadable text from a number too large to keep. Only the second
    // case throws, quoting the trimmed text, so a plain false tells callers to leave the field as
    // typed.
    switch (ReadTypedNumber(edit->text(), value)) {
    case TypedNumber::Ok:
        return true;
    case TypedNumber::TooLarge:
        throw UserError(Msg::NumberTooLarge.arg(edit->text().trimmed()));
    default:
        return false;
    }
}

// A value worked out from the fields (a price from a percent, a percent from
// prices): refused as too large from its floating-point estimate, before the
// exact arithmetic could leave Money's range.
template <class F>
Money Worked(double estimate, F&& exact)
{
    // The estimate is checked first because the exact Money arithmetic could leave its range
    // before FitsStore sees the result; a NaN or infinite estimate is refused too. For example, a
    // stock price of 50 with 20 percent gives an estimate of 60, and the exact value then still
    // has to pass FitsStore.
    if (!std::isfinite(estimate) || std::fabs(estimate) > double(StoredWholeLimit))
        throw UserError(Msg::ResultTooLarge);
    const Money value = exact();
    if (!FitsStore(value))
        throw UserError(Msg::ResultTooLarge);
    return value;
}

// A line's sum shown in the grid; blank when it would not fit in Money.
void SetLineSum(Field& field, Money quantity, Money price)
{
    // Multiplying as doubles first shows whether the exact product would pass StoredWholeLimit.
    // When it would, the cell is left empty instead of throwing from inside the field calculation.
    if (std::fabs(quantity.toDouble() * price.toDouble()) > double(StoredWholeLimit))
        field.setValue(QVariant());
    else
        field.setMoney(quantity * price);
}

} // namespace

using namespace cashier;

TfrmIssueOperCashier::TfrmIssueOperCashier(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmOnTaskBar(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmIssueOperCashier"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(QStringLiteral("Окно кассира"));
    // The detector hands each recognized scan to ScanArrived, which passes it on to the key
    // handler.
    m_scanDetector
        = TScanDetector::Install(this, dm.Settings.get(), [this](const TScanDetector::Scan& scan) { return ScanArrived(scan); });
    // The search list must exist before the layout, because buildLayout takes its query for the
    // seek grid; attach then needs the edits and grid that buildLayout created.
    m_seekList = new TCashierSeekList(dm, this);
    qryLines = new Query(dm.dbMain, this);
    buildLayout(this, m_seekList->query(), qryLines);
    m_seekList->attach(edtFilter, edtBarcode, dbgrdSeek);
    m_keys = new TCashierKeys(*this);
    wire();
    m_keys->install();
    setUp();
}

TfrmIssueOperCashier::~TfrmIssueOperCashier()
{
    // Releasing the key here as well as in closeEvent covers a window that is deleted without a
    // close event.
    ReceiptsInUse().remove(m_receiptKey);
    // The keys go first: no field leaving while the widgets go reaches the
    // window's entry fields any more.
    delete m_keys;
    // After this, ScanArrived sees a null handler and refuses any late scan.
    m_keys = nullptr;
}

TfrmIssueOperCashier* TfrmIssueOperCashier::Open(TdtmdlDataStoreProto& dm, QWidget* owner)
{
    auto* window = new TfrmIssueOperCashier(dm, owner);
    // If the left-over receipts cannot be taken up, the window is deleted and the error goes to
    // the caller, so no half set-up window is ever shown.
    try {
        window->TakeUpLeftReceipts();
    } catch (...) {
        delete window;
        throw;
    }
    // This title replaces the one TakeUpLeftReceipts set; NewReceipt sets the plain title again
    // after each payment.
    window->setWindowTitle(QStringLiteral("Окно кассира [Новый]"));
    window->showMaximized();
    window->edtFilter->setFocus();
    return window;
}

// ---------------------------------------------------------------- wiring

void TfrmIssueOperCashier::wire()
{
    connect(actPay, &QAction::triggered, this, [this] { Pay(); });
    // PickGoods' argument chooses the dialog: 0 by name, 1 by code, and any other value the
    // services dialog.
    connect(actAddGoods, &QAction::triggered, this, [this] { PickGoods(0); });
    connect(mnitAddByName, &QAction::triggered, this, [this] { PickGoods(0); });
    connect(mnitAddByCode, &QAction::triggered, this, [this] { PickGoods(1); });
    connect(actAddService, &QAction::triggered, this, [this] { PickGoods(2); });
    connect(actClear, &QAction::triggered, this, [this] { ClearLines(); });
    connect(actScanner, &QAction::triggered, this, [this](bool on) { SetBarcodeMode(on); });
    // The button toggles from the current mode, while the action passes its own checked state.
    connect(btnScanner, &QPushButton::clicked, this, [this] { SetBarcodeMode(!m_barcodeMode); });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(actHelp, &QAction::triggered, this, [this] {
        if (TPaneHost* host = TPaneHost::main())
            host->showHelpFor(this, 0);
    });
    connect(actAdd, &QAction::triggered, this, [this] { AddGoods(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddGoods(); });
    connect(mnitDeleteLine, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(m_seekList, &TCashierSeekList::rowChanged, this, [this] { seekRowChanged(); });
}

QString TfrmIssueOperCashier::moneyText(const QString& format, Money value) const
{
    // Values are formatted through double, so the format string decides the rounding of what is
    // shown, not of what is stored.
    return FormatFloat(format, value.toDouble());
}

void TfrmIssueOperCashier::setUp()
{
    // A Store_Price of 1 means UCH is a purchase price and the percent a markup; any other value
    // means UCH is a selling price and the percent a discount. Captions, formats and the percent
    // arithmetic all follow this choice.
    const StoreOptions options(m_dm);
    m_storePrice = options.Store_Price();
    m_useBarcodes = options.Use_Barcodes();
    m_autoProd = options.Store_IssueAutoProd();
    m_weightLayout = options.Barcode_WeightLayout();
    m_quantityFormat = options.DisplayFormat(RoundingRow::Quantity);
    m_saleFormat = options.DisplayFormat(RoundingRow::SalePrice);
    // Stock prices use the purchase format only in purchase mode; otherwise they are selling
    // prices and share the sale format.
    m_stockFormat = m_storePrice == 1 ? options.DisplayFormat(RoundingRow::PurchasePrice) : m_saleFormat;
    m_percentFormat = options.DisplayFormat(RoundingRow::Percent);
    for (QLineEdit* e : {edtFilter, edtKol, edtUch, edtPerc, edtProd, edtBarcode})
        e->clear();

    const bool purchase = m_storePrice == 1;
    const QString uchCaption = purchase ? QStringLiteral("Закуп. цена") : QStringLiteral("Прод цена");
    const QString percCaption = purchase ? QStringLiteral("% наценки") : QStringLiteral("% скидки");
    const QString prodCaption = purchase ? QStringLiteral("Прод цена") : QStringLiteral("Отп. цена");
    lblUch->setText(uchCaption + QStringLiteral(":"));
    lblPerc->setText(percCaption + QStringLiteral(":"));
    lblProd->setText(prodCaption + QStringLiteral(":"));
    lblTotalCaption->setText(purchase ? QStringLiteral("Итого по продажной цене:") : QStringLiteral("Итого по отпускной цене:"));

    // The search list.
    m_seekList->setUp(purchase, m_useBarcodes, options.KibitzDelay(), m_quantityFormat, m_stockFormat);

    // The lines.
    qryLines->sql = {QStringLiteral("SELECT D.PRKEY, D.LKOP, D.TVR, D.KOL, D.UCH, D.PERC, D.PROD, T.LNAM, T.EI"),
                     QStringLiteral("FROM DETAIL D, TVR T"), QStringLiteral("WHERE T.PRKEY=D.TVR AND D.LKOP=:LKOP"),
                     // "+0": the receipt's lines are found by its index and sorted, never
                     // by walking every line of the store in key order.
                     QStringLiteral("ORDER BY D.PRKEY+0")};
    // A line is corrected in the grid: quantity and prices, written at once.
    // Over the line as it was read only: a line changed on another
    // workstation meanwhile is read again and the typed values stay.
    trade::SetLineModifyStatement(*qryLines,
                                  {QStringLiteral("KOL"), QStringLiteral("UCH"), QStringLiteral("PERC"), QStringLiteral("PROD")},
                                  {QStringLiteral("TVR")});
    // Reads one line back by its key, together with its goods name and unit, matching the columns
    // of the main statement.
    qryLines->refreshSql = {QStringLiteral("SELECT D.PRKEY, D.LKOP, D.TVR, D.KOL, D.UCH, D.PERC, D.PROD, T.LNAM, T.EI"),
                            QStringLiteral("FROM DETAIL D, TVR T"), QStringLiteral("WHERE D.PRKEY=:PRKEY AND T.PRKEY=D.TVR")};
    // A line whose TVR is null is refused before editing begins, so the grid cannot open it for
    // correction.
    qryLines->beforeEdit = [](Query& q) {
        // A line without goods is not edited.
        if (q.field(kTvr).isNull())
            throw UserError(QStringLiteral("Строка без товара не редактируется."));
    };
    // A line beyond what the store keeps is refused before it is written.
    qryLines->beforePost = [](Query& q) {
        // Quantity and both prices are checked together, so a line whose sums would pass the
        // store's limit is stopped before the write.
        trade::CheckLineFits(q.field(kKol).asMoney(), q.field(QStringLiteral("UCH")).asMoney(), q.field(kProd).asMoney());
    };
    // The receipt's sums are written with the corrected line and commit with it.
    qryLines->afterPost = [this](Query& q) {
        // The sums are written in the lines query's own transaction and committed retaining. This
        // way the corrected line and the receipt totals commit together, and the lines query stays
        // open on that transaction.
        fb::TransactionGuard work(q.transaction(), fb::TransactionGuard::Mode::Retaining);
        const trade::LineTotals totals = trade::WriteLineTotals(q.transaction(), m_receiptKey);
        work.commit();
        showTotals(totals.purchase, totals.sale, totals.lines);
    };
    // These calculated fields exist only in the query: the goods name joined with its unit, and
    // the quantity multiplied by each of the two prices.
    qryLines->addCalculatedField(QStringLiteral("TovarName"), fb::ValueKind::Text);
    qryLines->addCalculatedField(QStringLiteral("SUch"), fb::ValueKind::Float).displayFormat = QStringLiteral("#0.00");
    qryLines->addCalculatedField(QStringLiteral("SProd"), fb::ValueKind::Float).displayFormat = QStringLiteral("#0.00");
    // Recomputed for each row. A sum whose product would pass the store limit is left empty by
    // SetLineSum instead of failing the row.
    qryLines->onCalcFields = [](Query& q) {
        q.field(QStringLiteral("TovarName"))
            .setValue(GoodsName(q.field(QStringLiteral("LNAM")).asString(), q.field(QStringLiteral("EI")).asString()));
        const Money kol = q.field(kKol).asMoney();
        SetLineSum(q.field(QStringLiteral("SUch")), kol, q.field(QStringLiteral("UCH")).asMoney());
        SetLineSum(q.field(QStringLiteral("SProd")), kol, q.field(kProd).asMoney());
    };
    // The captions follow the price mode chosen above, so the grid's names match the entry fields'
    // labels.
    SetGridColumns(
        dbgrdLines,
        {{QStringLiteral("TovarName"), Qt::AlignLeft, QStringLiteral("Наименование"), 300},
         {kKol, Qt::AlignRight, QStringLiteral("Кол-во"), 70},
         {QStringLiteral("UCH"), Qt::AlignRight, uchCaption, 80},
         {QStringLiteral("SUch"), Qt::AlignRight, purchase ? QStringLiteral("Сумма закуп.") : QStringLiteral("Сумма прод."), 90},
         {QStringLiteral("PERC"), Qt::AlignRight, percCaption, 70},
         {kProd, Qt::AlignRight, prodCaption, 80},
         {QStringLiteral("SProd"), Qt::AlignRight, purchase ? QStringLiteral("Сумма прод.") : QStringLiteral("Сумма отп."), 90}});

    dbgrdLines->setEditable(true);
    // Cell selection instead of row selection lets the user correct single cells in place.
    dbgrdLines->setRowSelect(false);
    // Each corrected cell is written as soon as the grid has taken it.
    connect(dbgrdLines->model(), &QAbstractItemModel::dataChanged, this, [this] {
        // dataChanged can fire several times for one correction. m_postQueued lets only one post
        // be queued, and singleShot(0) runs it after the grid has finished handing over the value.
        // While postLine runs it holds m_postQueued true, so cells changed by a re-read queue
        // nothing.
        if (qryLines->isEditing() && !m_postQueued) {
            m_postQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_postQueued = false;
                postLine();
            });
        }
    });
    // Without bar codes the code field, its button and the scanner action are hidden.
    // SetBarcodeMode combines its argument with m_useBarcodes, so the mode stays off whatever is
    // asked later.
    if (!m_useBarcodes) {
        lblBarcode->hide();
        edtBarcode->hide();
        btnScanner->hide();
        actScanner->setVisible(false);
        actScanner->setEnabled(false);
    }
    SetBarcodeMode(false);

    // Titles readable at the design widths; the user's own widths over them.
    FitColumnsToTitles(dbgrdSeek);
    // Column fitting comes before LoadGridLayout, so any widths the user saved override the fitted
    // ones.
    FitColumnsToTitles(dbgrdLines);
    LoadGridLayout(className(), *dbgrdSeek, m_dm);
    LoadGridLayout(className(), *dbgrdLines, m_dm);
    bool ok = false;
    // The width read here is the one closeEvent saved under settingsEntry. An unreadable value, or
    // one of 50 or less, is ignored. The other pane gets at least 400 pixels: a saved 350 in a
    // 1000-wide splitter gives sizes 350 and 650.
    const int width = ReadListValue(m_dm.userSettingsText(), settingsEntry()).toInt(&ok);
    if (ok && width > 50)
        splitter->setSizes({width, std::max(400, splitter->width() - width)});
}

QString TfrmIssueOperCashier::settingsEntry() const
{
    // One user-settings entry per window class, holding the search pane's width.
    return className() + QStringLiteral("|TPanelWidth");
}

// ---------------------------------------------------------------- receipt

void TfrmIssueOperCashier::NewReceipt()
{
    // Releasing the old receipt first means that if StartReceipt throws, the window holds key 0
    // rather than the receipt it just left.
    setReceipt(0);
    const trade::NewReceipt receipt = trade::StartReceipt(m_dm, StoreOptions(m_dm).IssueAutoNum(), Clock::now());
    setReceipt(receipt.key);
    setWindowTitle(QStringLiteral("Окно кассира"));
    reloadLines();
    // A fresh receipt has no lines, so zero totals are shown without reading the store.
    showTotals(Money(), Money(), 0);
    RefreshSeekList();
}

void TfrmIssueOperCashier::TakeUpLeftReceipts()
{
    QList<int> remembered = rememberedReceipts();
    // Receipts held by other cashier windows of this program are left out, so only receipts no
    // open window holds are offered here.
    remembered.removeIf([](int key) { return ReceiptsInUse().contains(key); });
    // UnpaidReceipts returns the remembered keys that are still unpaid in the store. The settings
    // are rewritten with just these before any question is asked, which drops receipts paid or
    // deleted in the meantime.
    const QList<trade::UnpaidReceipt> left = trade::UnpaidReceipts(m_dm, remembered);
    // Paid or gone meanwhile: nothing to remember.
    QList<int> kept;
    for (const trade::UnpaidReceipt& r : left)
        kept.append(r.key);
    writeRememberedReceipts(kept);

    // Holds the key of the receipt chosen to continue, or 0 until one is chosen.
    int resumed = 0;
    for (const trade::UnpaidReceipt& r : left) {
        const QString what = QStringLiteral("На этом рабочем месте остался неоплаченный чек%1 от %2: строк %3 на сумму %4.")
                                 .arg(r.number.isEmpty() ? QString() : QStringLiteral(" № ") + r.number,
                                      r.started.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                                 .arg(r.totals.lines)
                                 .arg(moneyText(m_saleFormat, r.totals.sale));
        int answer = 0;
        // Until a receipt is resumed, each one is offered with three answers. After that, the rest
        // can only be deleted or left, because the window holds a single receipt.
        if (resumed == 0) {
            answer = Messages().question(this, QStringLiteral("Окно кассира"),
                                         what
                                             + QStringLiteral("\rПродолжить этот чек?\r\r"
                                                              "\"Да\" - продолжить и оплатить его,\r"
                                                              "\"Нет\" - удалить чек (товар вернется на остаток),\r"
                                                              "\"Отмена\" - оставить его на потом."),
                                         MessageService::Yes | MessageService::No | MessageService::Cancel, MessageService::Yes);
            if (answer == MessageService::Yes) {
                resumed = r.key;
                // The resumed receipt skips the discard step below.
                continue;
            }
        } else {
            answer = Messages().question(this, QStringLiteral("Окно кассира"),
                                         what + QStringLiteral("\rУдалить этот чек? Товар вернется на остаток."),
                                         MessageService::Yes | MessageService::No, MessageService::No);
            // The answers are mapped onto the first question's: Yes here deletes, like No there,
            // and any other answer leaves the receipt, like Cancel.
            if (answer == MessageService::Yes)
                answer = MessageService::No; // as "delete" above
            else
                answer = MessageService::Cancel;
        }
        // Only deleted receipts are forgotten. A receipt left with Cancel stays in the remembered
        // list and is offered again at the next start.
        if (answer == MessageService::No) {
            trade::DiscardReceipt(m_dm, r.key);
            forgetReceipt(r.key);
        }
    }
    if (resumed == 0) {
        NewReceipt();
        return;
    }
    // The key is already remembered, so setReceipt only marks it as in use.
    setReceipt(resumed);
    setWindowTitle(QStringLiteral("Окно кассира"));
    reloadLines();
    // The totals are read back from the store because the receipt already has lines from before.
    const trade::ReceiptTotals totals = trade::ReadReceiptTotals(m_dm, resumed);
    showTotals(totals.stock, totals.sale, totals.lines);
    RefreshSeekList();
}

void TfrmIssueOperCashier::setReceipt(int key)
{
    // The previous receipt stops counting as held by this window.
    if (m_receiptKey != 0)
        ReceiptsInUse().remove(m_receiptKey);
    m_receiptKey = key;
    if (key == 0)
        return;
    ReceiptsInUse().insert(key);
    // The key is stored in the settings at once, so a receipt is remembered from the moment the
    // window holds it. A key already listed is not written again.
    QList<int> keys = rememberedReceipts();
    if (!keys.contains(key)) {
        keys.append(key);
        writeRememberedReceipts(keys);
    }
}

void TfrmIssueOperCashier::forgetReceipt(int key)
{
    // Forgetting the current receipt also drops it from the window and from the process-wide set.
    if (key == m_receiptKey)
        setReceipt(0);
    QList<int> keys = rememberedReceipts();
    // removeAll returns how many entries went, so the settings are rewritten only when the key was
    // actually listed.
    if (keys.removeAll(key) > 0)
        writeRememberedReceipts(keys);
}

QString TfrmIssueOperCashier::receiptsSettingsKey() const
{
    // One entry per store: the database as this workstation reaches it.
    const QByteArray store = m_dm.dbMain.params().database.toUtf8();
    // The database path as this workstation names it is hashed with SHA-1 and cut to 16 hex
    // digits. This gives a key of "OpenReceipts_" plus 16 characters, so two stores reached from
    // one workstation keep separate lists.
    return QStringLiteral("OpenReceipts_")
        + QString::fromLatin1(QCryptographicHash::hash(store, QCryptographicHash::Sha1).toHex().left(16));
}

QList<int> TfrmIssueOperCashier::rememberedReceipts() const
{
    QList<int> keys;
    // Without settings nothing is remembered; writeRememberedReceipts likewise writes nothing.
    if (!m_dm.Settings)
        return keys;
    const QString text = m_dm.Settings->readString(QStringLiteral("Cashier"), receiptsSettingsKey());
    // The value is comma-separated. Empty parts, non-numbers and keys of 0 or less are dropped, so
    // " 12, x,0,7" yields 12 and 7.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int key = part.trimmed().toInt(&ok);
        if (ok && key > 0)
            keys.append(key);
    }
    return keys;
}

void TfrmIssueOperCashier::writeRememberedReceipts(const QList<int>& keys)
{
    if (!m_dm.Settings)
        return;
    QStringList parts;
    for (const int key : keys)
        parts << QString::number(key);
    m_dm.Settings->writeString(QStringLiteral("Cashier"), receiptsSettingsKey(), parts.join(QLatin1Char(',')));
    // Written at once: the program may be killed with the receipt open.
    try {
        // Syncing right after writing puts the list on disk before anything else happens.
        m_dm.Settings->sync();
    } catch (const std::exception&) {
        // Not remembered: the store check still lists the receipt.
    }
}

void TfrmIssueOperCashier::reloadLines()
{
    // An unposted correction is dropped before reopening; DeleteLine and Pay post it first through
    // postLine.
    if (qryLines->isEditing())
        qryLines->cancel();
    qryLines->close();
    // Lines are read through the query's own transaction, which is started here if it is not
    // running.
    qryLines->transaction().startIfNeeded();
    qryLines->setParam(QStringLiteral("LKOP"), m_receiptKey);
    qryLines->open();
    for (const QString& name : {kKol}) {
        // Display formats are set after open, once the fields exist, and match the formats of the
        // entry fields.
        if (Field* f = qryLines->findField(name))
            f->displayFormat = m_quantityFormat;
    }
    if (Field* f = qryLines->findField(QStringLiteral("UCH")))
        f->displayFormat = m_stockFormat;
    if (Field* f = qryLines->findField(kProd))
        f->displayFormat = m_saleFormat;
    if (Field* f = qryLines->findField(QStringLiteral("PERC")))
        f->displayFormat = m_percentFormat;
    // The calculated sums are read-only, so only KOL, UCH, PROD and PERC can be edited in the
    // grid.
    for (const QString& name : {QStringLiteral("TovarName"), QStringLiteral("SUch"), QStringLiteral("SProd")})
        qryLines->field(name).readOnly = true;
    const trade::PriceRule rule = trade::IssuePriceRule(m_storePrice);
    for (const QString& name : {kKol, QStringLiteral("UCH"), kProd, QStringLiteral("PERC")}) {
        Field& f = qryLines->field(name);
        // Quantity and both prices refuse negative values; the percent gets no sign check.
        if (name != QLatin1String("PERC")) {
            f.onValidate = [](Field&, const QVariant& value) {
                if (!value.isNull() && value.toDouble() < 0)
                    throw UserError(QStringLiteral("Число должно быть не отрицательным!"));
            };
        }
        // A change to PERC recomputes PROD from UCH and the percent; a change to KOL, UCH or PROD
        // recomputes PERC from UCH and PROD. The m_recalculating flag stops the field set here
        // from running this handler again. For example, UCH 50 with PERC 20 estimates PROD at 60,
        // and UCH 50 with PROD 60 estimates PERC at 20; with UCH 0 the estimate is 0.
        f.onChange = [this, rule](Field& changed) {
            if (m_recalculating)
                return;
            m_recalculating = true;
            Query& q = changed.query();
            const Money uch = q.field(QStringLiteral("UCH")).asMoney();
            try {
                if (changed.fieldName() == QLatin1String("PERC")) {
                    const Money percent = changed.asMoney();
                    q.field(kProd).setMoney(Worked(uch.toDouble() * (100 + percent.toDouble()) / 100,
                                                   [&] { return trade::PriceFromPercent(rule, uch, percent); }));
                } else {
                    const Money price = q.field(kProd).asMoney();
                    q.field(QStringLiteral("PERC"))
                        .setMoney(Worked(uch.isZero() ? 0.0 : (price.toDouble() - uch.toDouble()) * 100 / uch.toDouble(),
                                         [&] { return trade::PercentFromPrice(rule, uch, price); }));
                }
            } catch (...) {
                // The flag is reset before rethrowing; otherwise a refused value would leave every
                // later change ignored.
                m_recalculating = false;
                throw;
            }
            m_recalculating = false;
        };
    }
    // The cursor goes to the last line in PRKEY order.
    qryLines->last();
}

void TfrmIssueOperCashier::showTotals(Money, Money saleSum, int lines)
{
    // The total always uses two decimals, whatever the sale format. Only the sale sum and the line
    // count are shown.
    lblTotal->setText(moneyText(QStringLiteral("#0.00"), saleSum));
    lblLinesCount->setText(QStringLiteral("Позиций: %1").arg(lines));
}

// ---------------------------------------------------------------- search list

void TfrmIssueOperCashier::RefreshSeekList()
{
    m_seekList->refresh();
}

void TfrmIssueOperCashier::seekRowChanged()
{
    Query& q = *m_seekList->query();
    // With no current row, the entry fields are emptied instead of keeping the previous goods'
    // values.
    if (!q.isOpen() || q.isEmpty() || q.recNo() < 0) {
        edtKol->clear();
        edtProd->clear();
        edtBarcode->clear();
        lblSelectedName->clear();
        return;
    }
    lblSelectedName->setText(q.field(kFullName).asString());
    // In bar code mode the code field is kept empty for the next scan; otherwise it shows the
    // row's code.
    if (m_barcodeMode)
        edtBarcode->clear();
    else
        edtBarcode->setText(q.field(QStringLiteral("BARCODE")).asString());
    // Services and goods marked MINUS are not limited by stock and start at 1. Other goods start
    // at 1, or at the whole stock when that is less: 0.25 in stock gives 0.25, and none gives 0.
    const bool free = q.field(QStringLiteral("USLUG")).asInteger() == 1 || q.field(QStringLiteral("MINUS")).asInteger() == 1;
    const Money stock = q.field(kKol).asMoney();
    const Money quantity = free ? Money::fromInt(1) : std::min(Money::fromInt(1), stock);
    // The search list's PROD column fills the stock price field. The percent starts at 0, so the
    // selling price equals the stock price unless the catalog price applies.
    const Money stockPrice = q.field(kProd).asMoney();
    edtKol->setText(moneyText(m_quantityFormat, quantity));
    edtUch->setText(moneyText(m_stockFormat, stockPrice));
    edtPerc->setText(moneyText(m_percentFormat, Money()));
    Money price = stockPrice;
    // An article with a costing card sells at its catalog price.
    if (m_autoProd && q.field(QStringLiteral("TTYP")).asInteger() == 1 && !q.field(QStringLiteral("TPROD")).asMoney().isZero())
        price = q.field(QStringLiteral("TPROD")).asMoney();
    edtProd->setText(moneyText(m_saleFormat, price));
}

// ---------------------------------------------------------------- entry fields

void TfrmIssueOperCashier::fieldLeft(QLineEdit* edit)
{
    // A refused number is said and stays as typed, to be corrected.
    Guarded(this, [this, edit] { fieldLeftUnguarded(edit); });
}

void TfrmIssueOperCashier::fieldLeftUnguarded(QLineEdit* edit)
{
    Money value;
    // A number too large throws from ReadNumber and is shown by Guarded in fieldLeft.
    if (!ReadNumber(edit, value))
        return; // an unreadable number stays as typed
    const bool purchase = m_storePrice == 1;
    // Quantity is only reformatted; no other field depends on it here.
    if (edit == edtKol) {
        edit->setText(moneyText(m_quantityFormat, value));
        return;
    }
    if (edit == edtUch || edit == edtProd) {
        edit->setText(moneyText(edit == edtUch ? m_stockFormat : m_saleFormat, value));
        // When either price changes, the percent follows from both. In purchase mode it is the
        // markup (sale − stock) × 100 / stock, otherwise the discount (stock − sale) × 100 /
        // stock. Stock 80 and sale 100 give a markup of 25; stock 100 and sale 90 give a discount
        // of 10. A zero stock price gives an estimate of 0.
        Money stock, sale;
        if (!ReadNumber(edtUch, stock) || !ReadNumber(edtProd, sale))
            return;
        const double margin = purchase ? sale.toDouble() - stock.toDouble() : stock.toDouble() - sale.toDouble();
        const Money percent = Worked(stock.isZero() ? 0.0 : margin * 100 / stock.toDouble(), [&] {
            return SafeDivide(stock, (purchase ? sale - stock : stock - sale) * Money::fromInt(100));
        });
        edtPerc->setText(moneyText(m_percentFormat, percent));
        return;
    }
    if (edit == edtPerc) {
        edit->setText(moneyText(m_percentFormat, value));
        Money stock;
        if (!ReadNumber(edtUch, stock))
            return;
        // The selling price follows from the percent: stock × (1 + p/100) for a markup, or stock ×
        // (1 − p/100) for a discount. Stock 200 with a discount of 5 gives 190.
        const double estimate = stock.toDouble() * (purchase ? 1 + value.toDouble() / 100 : 1 - value.toDouble() / 100);
        const Money price = Worked(estimate, [&] {
            const Money factor
                = purchase ? Money::fromInt(1) + value / Money::fromInt(100) : Money::fromInt(1) - value / Money::fromInt(100);
            return stock * factor;
        });
        edtProd->setText(moneyText(m_saleFormat, price));
    }
}

void TfrmIssueOperCashier::focusEntry()
{
    // Focus goes to whichever of the two entry fields SetBarcodeMode left enabled.
    if (m_barcodeMode) {
        edtBarcode->setFocus();
    } else {
        edtFilter->setFocus();
    }
}

// ---------------------------------------------------------------- adding

bool TfrmIssueOperCashier::addLine(int goods, Money quantity, Money stockPrice, Money percent, Money price, bool checkStock)
{
    if (checkStock) {
        Query& reader = m_seekList->stock();
        // Stock is read through the search list's stock query, whose transaction is started if
        // needed.
        reader.transaction().startIfNeeded();
        const Money stock = trade::StockQuantity(reader, goods);
        // The user may retry with a new quantity as often as needed, and each new quantity is
        // checked again. The value offered is the stock itself: asking for 5 with 3 in stock
        // offers 3. Cancelling either question adds nothing and returns false.
        while (quantity > stock) {
            const int answer = Messages().question(
                this, QStringLiteral("Добавление товара"),
                QStringLiteral("Указанного количества товара на складе нет.\rКоличество товара на складе: ")
                    + moneyText(m_quantityFormat, stock),
                MessageService::Retry | MessageService::Cancel, MessageService::Retry, MessageService::Kind::Warning);
            if (answer != MessageService::Retry)
                return false;
            Money asked = stock;
            if (!InputNumber(this, QStringLiteral("Добавление товара"), QStringLiteral("Новое количество:"), asked))
                return false;
            quantity = asked;
        }
    }
    // The trade layer writes the line and returns the new totals. The lines are then read again so
    // the grid shows the new line.
    const trade::ReceiptTotals totals
        = trade::AddReceiptGoods(m_dm, m_receiptKey, {goods, quantity, stockPrice, percent, price}, m_storePrice).totals;
    reloadLines();
    showTotals(totals.stock, totals.sale, totals.lines);
    return true;
}

void TfrmIssueOperCashier::AddGoods()
{
    Guarded(this, [this] {
        Query& q = *m_seekList->query();
        // With the list closed or empty there is no goods to add.
        if (!q.isOpen() || q.isEmpty())
            return;
        Money quantity, stockPrice, price, percent;
        // All four fields must read as numbers. A number too large throws instead and is shown by
        // Guarded.
        if (!ReadNumber(edtKol, quantity) || !ReadNumber(edtUch, stockPrice) || !ReadNumber(edtProd, price)
            || !ReadNumber(edtPerc, percent)) {
            ShowWarning(this, QStringLiteral("В поля \"Количество\" и \"Цена\" надо вводить правильные числа!"));
            return;
        }
        const int goods = int(q.field(kTvr).asInteger());
        // Services and MINUS goods skip the stock check.
        const bool free = q.field(QStringLiteral("USLUG")).asInteger() == 1 || q.field(QStringLiteral("MINUS")).asInteger() == 1;
        try {
            // False means the user gave up at the stock question; the entry fields stay as they
            // are for another try.
            if (!addLine(goods, quantity, stockPrice, percent, price, !free))
                return;
        } catch (const std::exception& e) {
            // Refused (another workstation holds the goods, the stock rules, a
            // sum too large): said, and the window is ready for the next goods.
            ShowErrorMessage(this, e);
            readyForNext();
            return;
        }
        readyForNext();
    });
}

void TfrmIssueOperCashier::readyForNext()
{
    // Both entry texts are cleared so the list is read again unfiltered. A failed refresh is shown
    // on its own, and focus still moves.
    edtFilter->clear();
    edtBarcode->clear();
    Guarded(this, [this] { RefreshSeekList(); });
    focusEntry();
}

void TfrmIssueOperCashier::AddScanned(const QString& text)
{
    // Errors from parsing or from looking up the code are shown, and the window is made ready for
    // the next code.
    try {
        addScanned(text);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        readyForNext();
    }
}

void TfrmIssueOperCashier::addScanned(const QString& text)
{
    // The code is parsed with the store's weight layout; a weight code can carry a quantity as
    // well as the goods.
    const scancode::Scan scan = scancode::ParseScan(text, m_weightLayout);
    if (scan.kind == scancode::Scan::Kind::Empty) {
        ShowWarning(this, QStringLiteral("Введите код !"));
        return;
    }
    // A code not found or read wrong throws: said, and the window is ready again.
    const trade::ScannedGoods found = trade::FindScannedGoods(m_seekList->lookup(), scan);
    // The found goods' defaults, as the search list gives them.
    edtBarcode->setText(scan.code);
    // The found goods become the search list's current row, and seekRowChanged fills their default
    // fields. A non-zero quantity from the code then replaces the default quantity, and AddGoods
    // adds the current row.
    m_seekList->showGoods(found.goods);
    seekRowChanged();
    if (!found.quantity.isZero())
        edtKol->setText(moneyText(m_quantityFormat, found.quantity));
    AddGoods();
}

TScanDetector::Outcome TfrmIssueOperCashier::ScanArrived(const TScanDetector::Scan& scan)
{
    // While the destructor runs the handler is already gone, so no scan reaches the entry fields.
    if (!m_keys)
        return TScanDetector::Outcome::NotACode; // the window is going
    return m_keys->scanArrived(scan);
}

void TfrmIssueOperCashier::PickGoods(int which)
{
    Guarded(this, [this, which] {
        QString values;
        const QString caption = QStringLiteral("Выберите товар");
        bool chosen = false;
        if (which == 0)
            chosen = TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(m_dm, this, caption, Money(), false, values);
        else if (which == 1)
            chosen = TfrmOperDetailCtgStoreBaseExpGoodsSelByCode::Execute(m_dm, this, caption, Money(), false, values);
        else
            chosen = TfrmOperDetailCtgStoreBaseExpGoodsSelUTM::Execute(m_dm, this, caption, Money(), false, values);
        if (!chosen)
            return;
        // The chosen goods, quantity and price come back as named values in one text.
        const int goods = ReadListValue(values, kTvr).toInt();
        // If the goods are not in the current, possibly filtered, list, the filter is cleared and
        // the list read again before a second try.
        if (!m_seekList->locate(goods)) {
            edtFilter->clear();
            RefreshSeekList();
            if (!m_seekList->locate(goods))
                return; // not in stock
        }
        seekRowChanged();
        // The dialog's quantity and price replace the defaults that seekRowChanged set; the stock
        // price keeps the search list's value.
        edtKol->setText(moneyText(m_quantityFormat, PlainTextToCurrency(ReadListValue(values, kKol))));
        edtProd->setText(moneyText(m_saleFormat, PlainTextToCurrency(ReadListValue(values, kProd))));
        Money percent;
        if (m_autoProd) {
            // With automatic prices, the percent of the last sale of these goods to the cash buyer
            // is offered; otherwise the percent is 0.
            if (const std::optional<Money> last = trade::LastSalePercent(m_dm, trade::CashBuyer, goods))
                percent = *last;
        }
        edtPerc->setText(moneyText(m_percentFormat, percent));
        // Focus moves to the quantity so the values can be checked before adding.
        edtKol->setFocus();
    });
}

// ---------------------------------------------------------------- lines

bool TfrmIssueOperCashier::postLine()
{
    // With nothing being edited there is nothing to write, so callers go on.
    if (!qryLines->isOpen() || !qryLines->isEditing())
        return true;
    // A line read again by a refused write changes its cells too: that is no
    // correction to write, and the typed values wait for the user's next one.
    const QScopedValueRollback<bool> writing(m_postQueued, true);
    try {
        // A refused write is shown and returns false, and callers then stop.
        qryLines->post();
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return false;
    }
}

void TfrmIssueOperCashier::DeleteLine()
{
    Guarded(this, [this] {
        // A pending correction is written first; if it is refused, nothing is deleted.
        if (!qryLines->isOpen() || qryLines->isEmpty() || !postLine())
            return;
        const int answer
            = Messages().question(this, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить запись?"),
                                  MessageService::Yes | MessageService::No, MessageService::No);
        if (answer != MessageService::Yes)
            return;
        const trade::ReceiptTotals totals
            = trade::DeleteReceiptLine(m_dm, m_receiptKey, int(qryLines->field(QStringLiteral("PRKEY")).asInteger()));
        reloadLines();
        showTotals(totals.stock, totals.sale, totals.lines);
        // The search list is read again, since its quantities may have changed with the receipt's
        // lines.
        RefreshSeekList();
    });
}

void TfrmIssueOperCashier::ClearLines()
{
    Guarded(this, [this] {
        // All lines go at once, without a confirmation question.
        const trade::ReceiptTotals totals = trade::ClearReceipt(m_dm, m_receiptKey);
        reloadLines();
        showTotals(totals.stock, totals.sale, totals.lines);
        RefreshSeekList();
    });
}

// ---------------------------------------------------------------- paying

void TfrmIssueOperCashier::Pay()
{
    Guarded(this, [this] {
        // A pending correction is written first, so the total below includes it.
        if (!postLine())
            return;
        // The totals are written from the lines before paying, so the dialog shows the sum the
        // store holds. A receipt with no lines is refused.
        const trade::ReceiptTotals totals = trade::WriteReceiptTotals(m_dm, m_receiptKey);
        if (totals.lines == 0) {
            ShowWarning(this, trade::ReceiptMsg::Empty);
            return;
        }
        showTotals(totals.stock, totals.sale, totals.lines);
        Money received, change;
        if (!ShowChangeDialog(this, QStringLiteral("Оплата"), totals.sale, received, change))
            return; // the receipt stays open
        // Kept for printReceipt, which passes it to the forms as "Наличными".
        m_received = received;
        edtFilter->setFocus();
        // The key is copied because forgetReceipt sets m_receiptKey to 0 before printing.
        const int paid = m_receiptKey;
        trade::PayReceipt(m_dm, paid, m_dm.CurrentUserKey, Clock::now());
        // The receipt is paid and committed: from here on the window never
        // touches it again, whatever happens while it is printed.
        forgetReceipt(paid);
        printReceipt(paid);
        // A new receipt starts right after printing, so the window does not keep the paid one.
        NewReceipt();
        focusEntry();
    });
}

void TfrmIssueOperCashier::printReceipt(int receiptKey)
{
    QString params;
    WriteListValue(params, QStringLiteral("Кассир"),
                   m_dm.ReadFieldText(QStringLiteral("USERS_LIST"), QStringLiteral("LNAM"), m_dm.CurrentUserKey));
    // The amount received is passed as plain text, as the change dialog returned it.
    WriteListValue(params, QStringLiteral("Наличными"), m_received.toPlainText());
    // A failure is shown here, before the next receipt starts; the paid
    // receipt can be printed again from the "Чеки" journal.
    PrintStandardForms(m_dm, this, className(), TDocInfoOper{receiptKey, params}, kReceiptForms);
    // The window is shown again after the print forms.
    show();
}

// ---------------------------------------------------------------- bar codes

void TfrmIssueOperCashier::SetBarcodeMode(bool on)
{
    // The mode can only be on when the store uses bar codes.
    m_barcodeMode = on && m_useBarcodes;
    m_seekList->setBarcodeMode(m_barcodeMode);
    actScanner->setChecked(m_barcodeMode);
    // Exactly one of the two entry fields is enabled and writable, and the other is greyed out.
    edtBarcode->setEnabled(m_barcodeMode);
    edtBarcode->setReadOnly(!m_barcodeMode);
    edtFilter->setEnabled(!m_barcodeMode);
    edtFilter->setReadOnly(m_barcodeMode);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    QPalette grey = palette();
    grey.setColor(QPalette::Base, QColor(0xD4, 0xD0, 0xC8));
    edtBarcode->setPalette(m_barcodeMode ? white : grey);
    edtFilter->setPalette(m_barcodeMode ? grey : white);
    if (m_barcodeMode)
        edtBarcode->clear();
    // During setUp no receipt exists yet, so the search list is not read before a receipt is set
    // up.
    if (m_receiptKey != 0)
        Guarded(this, [this] { RefreshSeekList(); });
    focusEntry();
}

void TfrmIssueOperCashier::closeEvent(QCloseEvent* event)
{
    // The two guarded blocks are separate, so a failure saving the layout is shown but does not
    // stop the receipt from being closed.
    Guarded(this, [this] {
        SaveGridLayout(className(), *dbgrdSeek, m_dm);
        SaveGridLayout(className(), *dbgrdLines, m_dm);
        QString settings = m_dm.userSettingsText();
        // The search pane's width saved here is what setUp reads back for the splitter.
        WriteListValue(settings, settingsEntry(), QString::number(pnlSeek->width()));
        m_dm.setUserSettingsText(settings);
    });
    Guarded(this, [this] {
        // Queries are closed first, with any pending correction cancelled and not written.
        m_seekList->close();
        if (qryLines->isEditing())
            qryLines->cancel();
        qryLines->close();
        // At the system's request a receipt with lines stays, as a killed
        // program leaves it: the next start asks whether to go on with it.
        const bool kept = m_receiptKey != 0 && SystemEnding() && trade::ReadReceiptTotals(m_dm, m_receiptKey).lines > 0;
        // A receipt is kept only when the system is ending and the receipt has lines. Otherwise it
        // is discarded, and it is forgotten only when DiscardReceipt reports it removed. A kept
        // receipt stays remembered, so TakeUpLeftReceipts offers it at the next start.
        if (m_receiptKey != 0 && !kept && trade::DiscardReceipt(m_dm, m_receiptKey))
            forgetReceipt(m_receiptKey);
        // The key is released from the process-wide set in every case.
        setReceipt(0);
    });
    // The close goes ahead even when saving or cleanup failed, since Guarded has already shown the
    // error.
    event->accept();
}
