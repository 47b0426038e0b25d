/*
 * Builds the lines page of a document editor around one embedded lines frame, which writes in the
 * header's transaction, and keeps the header's SUCH and SPROD sums in step with the lines. The
 * constructor adds the sort menu, the frame and a scan detector. InitEditor wires the frame's
 * callbacks: writing lines calls FollowLineTotals, the end of the frame's transaction holds the
 * document again, and entering the lines saves the header first. Sums are read from the database
 * through trade::ReadLineTotals when saving or closing at system end, and are moved through the
 * held document when exactly one line changes. Scanned codes pass through ScanArrived, which
 * decides whether a burst is a code at all, and then AddScannedGoods, which sends it to an open
 * picking panel or adds a line.
 */
#include "Doc/Editor/DocOperDetail.h"

#include "Exchange/ImportExportDocs.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Pick/Karts.h"
#include "Pick/KibitzDBGrid.h"
#include "core/ScanCodes.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/DocumentLines.h"
#include "trade/Documents.h"
#include "trade/Receipts.h"
#include "widgets/DBGrid.h"
#include "widgets/GridLayout.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

TfrmDocOperDetail::TfrmDocOperDetail(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOper(dm, owner)
{
    actSort = AddCommand(QStringLiteral("Сортировка"), QStringLiteral("Сортировка детализации документа"), 5081);
    ppmnSort = new QMenu(this);
    actSortByName = ppmnSort->addAction(QStringLiteral("По алфавиту"));
    actSortByEntry = ppmnSort->addAction(QStringLiteral("По порядку ввода"));
    // The sort button opens its menu just below itself, and each menu item runs its sort inside
    // RunCommand.
    connect(actSort, &QAction::triggered, this, [this] { PopupUnder(ppmnSort, tlbarCommands->widgetForAction(actSort)); });
    connect(actSortByName, &QAction::triggered, this, [this] { RunCommand([this] { SortLinesByName(); }); });
    connect(actSortByEntry, &QAction::triggered, this, [this] { RunCommand([this] { SortLinesByEntry(); }); });

    tbshtDetail = new QWidget(pgctrlDocPanes);
    auto* layout = new QVBoxLayout(tbshtDetail);
    layout->setContentsMargins(0, 0, 0, 0);
    // The lines are written in the header's transaction, which holds the
    // document: the header's sums commit with every line.
    frmDetailMain = new TfrmDetail_DETAIL(dm, tbshtDetail, tractDoc.get());
    frmDetailMain->setObjectName(QStringLiteral("frmDetailMain"));
    layout->addWidget(frmDetailMain);
    pgctrlDocPanes->addWidget(tbshtDetail);
    SetHelpContext(frmDetailMain->dbgrdDetail, 5020);
    SetHelpContext(frmDetailMain->stbrDetail, 5021);
    SetGridColumns(frmDetailMain->dbgrdDetail,
                   {{QStringLiteral("FullName")},
                    {QStringLiteral("KOL"), Qt::AlignRight},
                    {QStringLiteral("PROD"), Qt::AlignRight},
                    {QStringLiteral("SProd"), Qt::AlignRight}});
    // Every burst of typed keys goes to ScanArrived. Its Outcome decides whether the keys reach
    // the focused field (NotACode) or are taken by the window (Taken).
    m_scanDetector
        = TScanDetector::Install(this, dm.Settings.get(), [this](const TScanDetector::Scan& scan) { return ScanArrived(scan); });
}

TfrmDocOperDetail::~TfrmDocOperDetail()
{
    // The lines frame works in the header's transaction: it goes first.
    delete frmDetailMain;
    frmDetailMain = nullptr;
}

void TfrmDocOperDetail::PrepareForm()
{
    TfrmDocOper::PrepareForm();
    pgctrlDocPanes->setCurrentWidget(tbshtDetail);
}

void TfrmDocOperDetail::InitEditor()
{
    TfrmDocOper::InitEditor();
    SetEditable(true);
    frmDetailMain->InitFrame();
    // ApplyLineFormats runs each time the frame notifies its owner; the NotifyOwner call at the
    // end of this method runs it once straight away.
    frmDetailMain->OnOwnerNotify = [this](TfrmDetail& frame) { ApplyLineFormats(frame); };
    frmDetailMain->OnAfterGoodsPicked = [this](TfrmDetail_DETAIL& frame) { GoodsPicked(frame); };
    frmDetailMain->OnLinesWriting = [this](TfrmDetail&) { FollowLineTotals(); };
    // Committing (or rolling back) the lines ends the lock on the document.
    frmDetailMain->OnTransactionEnded = [this](TfrmDetail&, bool committed) {
        // transactionEnded is called before HoldAgain, so the held statements learn whether the
        // lines were committed before the row is locked again.
        heldDocument().transactionEnded(committed);
        HoldAgain();
    };
    // Entering the lines saves the document first; the frame then starts a line.
    frmDetailMain->OnEnterLines = [this](TfrmDetail&) {
        // With a read-only header or no header row open there is nothing to save, and the line may
        // start. Otherwise the line starts only if the save run by RunCommand returns true.
        if (!headerEditable() || !qryDoc->isOpen())
            return true;
        return RunCommand([this] { SaveDocument(); });
    };
    frmDetailMain->setDocumentKey(documentKey());
    frmDetailMain->NotifyOwner();
}

void TfrmDocOperDetail::ApplyMode()
{
    TfrmDocOper::ApplyMode();
    LoadLinesLayouts();
}

void TfrmDocOperDetail::LoadLinesLayouts()
{
    // Every lines frame of the window, each grid under its own layout name.
    for (TfrmDetail* frame : findChildren<TfrmDetail*>())
        LoadGridLayout(className(), *frame->dbgrdDetail, dataModule());
}

void TfrmDocOperDetail::ShowEditor()
{
    showMaximized();
}

void TfrmDocOperDetail::LoadDocument()
{
    TfrmDocOper::LoadDocument();
    OpenLines();
}

void TfrmDocOperDetail::ShowHeader()
{
    TfrmDocOper::ShowHeader();
    // The frame's key follows the header each time the header is shown, so that a newly written
    // header's key reaches the lines.
    frmDetailMain->setDocumentKey(documentKey());
}

void TfrmDocOperDetail::SetEditable(bool on)
{
    TfrmDocOper::SetEditable(on);
    frmDetailMain->SetLinesEditable(on);
}

void TfrmDocOperDetail::DeleteDocument()
{
    // Every line is checked before the base deletion runs; TDocAbort stops the deletion before
    // anything is written.
    if (!MayDeleteAllLines())
        throw TDocAbort();
    TfrmDocOper::DeleteDocument();
}

void TfrmDocOperDetail::EnsureEditing()
{
    TfrmDocOper::EnsureEditing();
    CountLines();
    // A refresh of the lines that is refused aborts editing with TDocAbort.
    if (!frmDetailMain->RefreshLines())
        throw TDocAbort();
}

void TfrmDocOperDetail::BeforeSave()
{
    TfrmDocOper::BeforeSave();
    WriteSums();
}

void TfrmDocOperDetail::WriteSums()
{
    // Without an open, non-empty header row there is no field to write the sums into.
    if (!qryDoc->isOpen() || qryDoc->isEmpty())
        return;
    const trade::LineTotals totals = trade::ReadLineTotals(*tractDoc, documentKey());
    EnsureDatasetEditing(*qryDoc);
    // A field is set only when its value differs, so a sum that already matches the database stays
    // untouched.
    if (qryDoc->field(QStringLiteral("SUCH")).asMoney() != totals.purchase)
        qryDoc->field(QStringLiteral("SUCH")).setMoney(totals.purchase);
    if (qryDoc->field(QStringLiteral("SPROD")).asMoney() != totals.sale)
        qryDoc->field(QStringLiteral("SPROD")).setMoney(totals.sale);
}

void TfrmDocOperDetail::FollowLineTotals()
{
    // A header with key 0 has not been written yet, so the database holds no lines for it to
    // follow.
    if (!qryDoc->isOpen() || qryDoc->isEmpty() || documentKey() == 0)
        return;
    // One line written: the sums move by its change alone; else (several
    // lines, or sums not yet known to follow the lines) they are summed anew.
    trade::HeldDocument& held = heldDocument();
    const std::vector<Query::PendingChange> changes = frmDetailMain->qryDetail->pendingChanges();
    trade::LineTotals totals;
    // Exactly one pending change, on sums known to follow the lines, takes the incremental path;
    // for example, two lines edited before one write fall through to writeLineTotals.
    if (changes.size() == 1 && held.followsLines()) {
        Query& lines = *frmDetailMain->qryDetail;
        // The change rows are plain value vectors in field order, so the field indexes are looked
        // up once and used to pick KOL, UCH and PROD.
        const int kol = lines.field(QStringLiteral("KOL")).index();
        const int uch = lines.field(QStringLiteral("UCH")).index();
        const int prod = lines.field(QStringLiteral("PROD")).index();
        const auto amounts = [&](const std::vector<QVariant>& v) -> std::optional<trade::HeldDocument::LineAmounts> {
            // A side with no values is passed to followLineChange as nullopt.
            if (v.empty())
                return std::nullopt;
            return trade::HeldDocument::LineAmounts{v[size_t(kol)], v[size_t(uch)], v[size_t(prod)]};
        };
        totals = held.followLineChange(amounts(changes.front().old), amounts(changes.front().values));
    } else {
        totals = held.writeLineTotals();
    }
    // The header row shown keeps the sums written (an unsaved change of the
    // header stays unsaved).
    if (qryDoc->isEditing() || qryDoc->updatesPending()) {
        qryDoc->field(QStringLiteral("SUCH")).setMoney(totals.purchase);
        qryDoc->field(QStringLiteral("SPROD")).setMoney(totals.sale);
    }
}

void TfrmDocOperDetail::CommitLineTotals()
{
    // WriteHeld runs FollowLineTotals in the header's transaction, commits it, and holds the
    // document again.
    WriteHeld([this](fb::Transaction&) { FollowLineTotals(); });
}

void TfrmDocOperDetail::KeepAtSystemEnd()
{
    // A line typed and not written goes, as it would with a killed program.
    Query& lines = *frmDetailMain->qryDetail;
    if (lines.isEditing())
        lines.cancel();
    const int key = documentKey();
    if (isNewDocument() && trade::ReadLineTotals(*tractDoc, key).lines == 0) {
        // Nothing was written into it: it goes as "Закрыть" takes it away.
        DiscardUnsaved();
        return;
    }
    // The header as it was last saved, with the sums of the lines it keeps.
    if (tractDoc->isActive() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        qryDoc->cancelUpdates();
        WriteSums();
        PostAndCommit(*qryDoc);
        // The header is posted and the transaction is committed before the base class closes.
        tractDoc->commit();
    }
    // TfrmDoc's version is called directly, so TfrmDocOper::KeepAtSystemEnd is skipped.
    TfrmDoc::KeepAtSystemEnd();
}

void TfrmDocOperDetail::Correct()
{
    TfrmDocOper::Correct();
    LoadLinesLayouts();
}

void TfrmDocOperDetail::OpenLines()
{
    frmDetailMain->setDocumentKey(documentKey());
    frmDetailMain->ReopenLines();
    CountLines();
}

void TfrmDocOperDetail::CountLines()
{
    frmDetailMain->RecountLines();
}

bool TfrmDocOperDetail::MayDeleteAllLines()
{
    return frmDetailMain->CheckEveryLineDeletion();
}

void TfrmDocOperDetail::SortLines(Query& query, const QString& order)
{
    // For the frame's own query, the lines are refreshed first; if the refresh is refused, the
    // order stays as it was.
    if (&query == frmDetailMain->qryDetail && !frmDetailMain->RefreshLines())
        return;
    QStringList lines = query.sql;
    bool replaced = false;
    for (QString& line : lines) {
        // The first SQL line containing ORDER BY, in any letter case, is replaced whole, so the
        // clause must stand on its own line. For example, [SELECT…, WHERE…, ORDER BY X] becomes
        // [SELECT…, WHERE…, ORDER BY T.LNAM]. With no such line, the order is appended as the last
        // line.
        if (line.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive)) {
            line = order;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines.append(order);
    // PRKEY is read before closing and set again after the SQL is replaced, so the same document's
    // lines reopen.
    const QVariant key = query.param(QStringLiteral("PRKEY"));
    query.close();
    query.sql = lines;
    query.setParam(QStringLiteral("PRKEY"), key);
    // The query's transaction is started if it is not active, because open needs it.
    query.transaction().startIfNeeded();
    query.open();
}

void TfrmDocOperDetail::SortLinesByEntry()
{
    SortLines(*frmDetailMain->qryDetail, trade::LinesInEntryOrder);
}

void TfrmDocOperDetail::SortLinesByName()
{
    SortLines(*frmDetailMain->qryDetail, QStringLiteral("ORDER BY T.LNAM"));
}

void TfrmDocOperDetail::ApplyLineFormats(TfrmDetail& frame)
{
    Query& q = *frame.qryDetail;
    // The query is prepared inside a started transaction so that its fields exist before their
    // formats are set; a field the query lacks is skipped.
    frame.tractDetail->startIfNeeded();
    q.prepare();
    const StoreOptions options = StoreOptions(dataModule());
    const struct {
        const char* field;
        RoundingRow row;
    } formats[] = {{"PROD", RoundingRow::SalePrice},
                   {"UCH", RoundingRow::PurchasePrice},
                   {"KOL", RoundingRow::Quantity},
                   {"PERC", RoundingRow::Percent}};
    for (const auto& f : formats) {
        if (Field* field = q.findField(QString::fromLatin1(f.field)))
            field->displayFormat = options.DisplayFormat(f.row);
    }
}

void TfrmDocOperDetail::AppendGoodsLine(int goods)
{
    // AppendLineQuietly and InitNewLine leave a new line in insert state. It is filled with the
    // goods, quantity 0 and the goods' stock price as PROD.
    frmDetailMain->AppendLineQuietly();
    frmDetailMain->InitNewLine();
    Query& q = *frmDetailMain->qryDetail;
    q.field(QStringLiteral("TVR")).setValue(goods);
    q.field(QStringLiteral("KOL")).setValue(0);
    q.field(QStringLiteral("PROD")).setMoney(TfrmKarts::StockPrice(dataModule(), goods));
}

bool TfrmDocOperDetail::ImportFromExchange(trade::ExchangeKind kind, int transport, trade::ReceivedLinePricing pricing)
{
    // A half-entered line is cancelled and the lines are refreshed before the import; a refused
    // refresh returns false.
    if (frmDetailMain->isInserting())
        frmDetailMain->qryDetail->cancel();
    if (!frmDetailMain->RefreshLines())
        return false;
    trade::ReceivedDocument document;
    if (!TfrmImportExportDocs::RunImport(dataModule(), this, kind, transport, documentKey(), std::move(pricing), document))
        return false;
    // The header goes into editing before it receives the received document's number, date and
    // partner.
    EnsureEditing();
    qryDoc->field(QStringLiteral("NUM")).setValue(document.number);
    qryDoc->field(QStringLiteral("DAT1")).setValue(document.date);
    qryDoc->field(QStringLiteral("LPART")).setValue(document.partner);
    ShowHeader();
    // The partner list is set again, and the box shows the partner's name read from PARTS.LNAM.
    cmbPartner->setPartners(cmbPartner->partners());
    cmbPartner->showText(dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), document.partner));
    // The lines were written apart from the grid: read them again.
    OpenLines();
    // The header sums then follow the imported lines and are committed at once.
    CommitLineTotals();
    return true;
}

void TfrmDocOperDetail::GoodsPicked(TfrmDetail_DETAIL& frame)
{
    // The picked goods are read before the inserting line is cancelled, then a fresh line is
    // appended for them after the refresh.
    const int goods = frame.pickedGoods();
    if (frame.isInserting())
        frame.qryDetail->cancel();
    if (!frame.RefreshLines())
        return;
    AppendGoodsLine(goods);
}

bool TfrmDocOperDetail::ScansWanted() const
{
    return StoreOptions(dataModule()).Use_Barcodes();
}

TScanDetector::Outcome TfrmDocOperDetail::ScanArrived(const TScanDetector::Scan& typed)
{
    using Outcome = TScanDetector::Outcome;
    // With codes switched off or no header open, every burst is left to the focused field.
    if (!ScansWanted() || !qryDoc->isOpen())
        return Outcome::NotACode;
    // The store's weight layout lets a weight code yield its goods and its weight.
    const scancode::Scan scan = scancode::ParseScan(typed.code, StoreOptions(dataModule()).Barcode_WeightLayout());
    if (scan.refused()) {
        ShowWarning(this, scan.error);
        return Outcome::Taken;
    }
    const std::optional<trade::ScannedGoods> found = trade::FindCatalogGoods(dataModule(), scan);
    if (!found) {
        // A burst that is no code of a scanner goes to the field; a code is said to be unknown.
        if (!typed.marked && !TScanDetector::LooksLikeScannedCode(scan.code))
            return Outcome::NotACode;
        ShowWarning(this, scancode::UnknownCodeText(scan.code));
        return Outcome::Taken;
    }
    // A known code on read-only lines is reported and is not typed anywhere.
    if (!frmDetailMain->linesEditable()) {
        ShowWarning(this, scancode::NotEditableText(scan.code));
        return Outcome::Taken;
    }
    // A zero quantity from the lookup is taken as one piece; a weight code passes its own weight.
    AddScannedGoods(typed, found->goods, found->quantity.isZero() ? Money::fromInt(1) : found->quantity);
    return Outcome::Taken;
}

void TfrmDocOperDetail::AddScannedGoods(const TScanDetector::Scan& scan, int goods, Money quantity)
{
    TfrmDetail_DETAIL& frame = *frmDetailMain;
    if (auto* panel = qobject_cast<TfrmKibitzDBGrid*>(frame.picker()); panel && panel->isVisible()) {
        // The panel stands for a new line: the code picks its goods there,
        // as a code typed into it does, when the panel offers them.
        if (panel->GoodsForCode(scan.code) == 0) {
            ShowWarning(this, scancode::NotOfferedText(scan.code));
            return;
        }
        panel->AcceptCode(scan.code);
        return;
    }
    // Only goods the document's picking panel offers (goods in stock for an
    // outgoing document, services for the services' price list...).
    {
        // A picker of the frame's picker class is built only to ask whether it offers the goods,
        // and it is freed at the end of this block. Pickers that are not TfrmKibitzDBGridTvr let
        // any goods through.
        std::unique_ptr<TfrmKibitzDBGrid> probe(CreateGoodsPicker(frame.pickerClass, dataModule(), this));
        if (auto* goodsPanel = qobject_cast<TfrmKibitzDBGridTvr*>(probe.get()); goodsPanel && !goodsPanel->OffersGoods(goods)) {
            ShowWarning(this, scancode::NotOfferedText(scan.code));
            return;
        }
    }
    // Lines are entered into a saved document, as when the focus comes into them.
    const bool inLines = scan.target && frame.isAncestorOf(scan.target);
    if (!inLines && frame.OnEnterLines && !frame.OnEnterLines(frame))
        return;
    // The frame adds the line inside RunCommand, so any failure is handled there.
    RunCommand([&] {
        if (!frame.AddScannedGoods(goods, quantity))
            return;
    });
}
