/*
 * Implements the report windows built on TfrmReport: the settlement report for suppliers or
 * buyers, its document picker, the period totals, and the goods of one partner. Each Build takes
 * the period and store price from Title(), reads inside ReadInBackground, and fills dinScreen's
 * grid through a reports:: builder only when that read returns true. Only on the first report of
 * its kind does the settlement report offer hand corrections of opening balances and added partner
 * rows, and these edit the grid in place. The partner pick goes through a std::function that the
 * constructors set to a catalog picker and that can be replaced.
 */
#include "Reports/PartnerReports.h"
#include "core/DocKind.h"

#include "Reports/GoodsReports.h"
#include "Vocs/VocsPartners.h"
#include "core/Clock.h"
#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/PeriodTotals.h"
#include "reports/ReportLayout.h"
#include "widgets/DBGrid.h"
#include "widgets/DocEditors.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// --------------------------------------------------------------- settlement reports

TfrmPartnersReport::TfrmPartnersReport(TdtmdlDataStoreProto& dm, const reports::PartnersReportKind& kind, QWidget* owner)
    : TfrmReport(dm, owner), m_kind(kind)
{
    setWindowTitle(kind.title);
    pmnSaldo = new QMenu(this);
    mnitCorrectSaldo = pmnSaldo->addAction(QStringLiteral("Корректировать начальное сальдо"));
    mnitAddPartner = pmnSaldo->addAction(QStringLiteral("Добавить партнера"));
    actSaldo = tlbarCommands->addAction(QStringLiteral("Сальдо"));
    // The Сальдо command carries a menu; InstantPopup makes a click open that menu at once instead
    // of triggering the action.
    actSaldo->setMenu(pmnSaldo);
    btnSaldo = qobject_cast<QToolButton*>(tlbarCommands->widgetForAction(actSaldo));
    if (btnSaldo) {
        btnSaldo->setObjectName(QStringLiteral("btnСальдо"));
        btnSaldo->setPopupMode(QToolButton::InstantPopup);
    }
    // The command starts hidden and disabled; GridShown turns it on only when the grid is the
    // first report of its kind.
    actSaldo->setVisible(false);
    actSaldo->setEnabled(false);
    connect(mnitCorrectSaldo, &QAction::triggered, this, &TfrmPartnersReport::CorrectOpeningBalance);
    connect(mnitAddPartner, &QAction::triggered, this, &TfrmPartnersReport::AddPartner);
    // By default the pick opens the catalog that matches the kind; assigning another callable
    // replaces it.
    pickPartner = [this](int& key, QString& name) { return pickFromCatalog(key, name); };
}

bool TfrmPartnersReport::Build()
{
    const reports::ReportTitle title = Title();
    // The hand-typed balances are read from the grid currently on screen before it is rebuilt, so
    // Пересчитать carries them into the new grid.
    const QHash<int, Money> manual = reports::ManualOpeningBalances(dinScreen->data());
    QList<reports::PartnerFigures> partners;
    // When the background read returns false, Build returns false before BuildPartnersReport, so
    // the old grid stays on screen.
    if (!ReadInBackground([&](fb::Transaction& tr, const ReadStep& step) {
            partners = reports::ReadPartnersReport(tr, m_kind, title.start, title.end, title.storePrice, step);
        }))
        return false;
    // The report counts as first when no other report of this kind exists apart from this key; the
    // builder then uses the manual balances.
    const bool first = reports::NoOtherReport(dataModule(), m_kind.reportKind, reportKey());
    reports::BuildPartnersReport(dinScreen->data(), m_kind, partners, title, manual, first);
    return true;
}

void TfrmPartnersReport::GridShown()
{
    // The flag is read back from the grid itself, so a saved report loaded from text shows the
    // Сальдо menu the same way a fresh build does.
    const bool first = reports::IsFirstReport(dinScreen->data());
    actSaldo->setVisible(first);
    actSaldo->setEnabled(first);
}

void TfrmPartnersReport::CorrectOpeningBalance()
{
    try {
        TDingerDataIntermediate& grid = dinScreen->data();
        const int row = dinScreen->CurrentRow();
        // Partner key 0 marks a row that belongs to no partner; no prompt is shown for it.
        if (reports::PartnerOfRow(grid, row) == 0) {
            ShowWarning(this, reports::PartnersReportMsg::NoPartnerRow);
            return;
        }
        const int startCol = reports::TaggedCol(grid, QStringLiteral("COL_START_SALDO"));
        // The current text of the opening-balance cell, found by its column tag, becomes the
        // starting value of the prompt.
        QString text = reports::NumberIn(grid, startCol, row).toPlainText();
        if (!Messages().inputText(this, QStringLiteral("Начальное сальдо"), QStringLiteral("Сальдо:"), text))
            return;
        Money start;
        // If the typed text does not read as a number, ReadTypedNumberOrWarn returns false and the
        // grid stays unchanged.
        if (!ReadTypedNumberOrWarn(this, text, start))
            return;
        reports::SetOpeningBalance(grid, row, start);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmPartnersReport::AddPartner()
{
    try {
        int key = 0;
        QString name;
        // A null pickPartner or a cancelled pick leaves the grid unchanged.
        if (!pickPartner || !pickPartner(key, name))
            return;
        TDingerDataIntermediate& grid = dinScreen->data();
        // A partner already listed is refused, so each partner has at most one row.
        if (reports::RowOfPartner(grid, key) >= 0) {
            ShowWarning(this, reports::PartnersReportMsg::PartnerListed);
            return;
        }
        const int row = reports::AddPartnerRow(grid, key, name);
        // A negative row means nothing was added; otherwise the cursor moves to the new row's
        // opening-balance cell.
        if (row >= 0)
            dinScreen->SetCurrentCell(reports::TaggedCol(grid, QStringLiteral("COL_START_SALDO")), row);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

bool TfrmPartnersReport::pickFromCatalog(int& partnerKey, QString& name)
{
    std::unique_ptr<TfrmVocs> picker;
    // partnerKind 1 opens the income catalog; any other value opens the issue catalog.
    if (m_kind.partnerKind == 1)
        picker = std::make_unique<TfrmVocsIncome>(dataModule(), this);
    else
        picker = std::make_unique<TfrmVocsIssue>(dataModule(), this);
    if (!picker->PickRecord(partnerKey))
        return false;
    // The shown name is the LNAM field of the PARTS record with the picked key.
    name = dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), partnerKey);
    return true;
}

void TfrmPartnersReport::OpenDocumentUnderCursor()
{
    int partner = 0;
    // PartnerCellAt says what kind of figure is under the cursor and fills in the partner key;
    // None means nothing opens.
    const reports::PartnerCell cell
        = reports::PartnerCellAt(dinScreen->data(), dinScreen->CurrentCol(), dinScreen->CurrentRow(), partner);
    if (cell == reports::PartnerCell::None)
        return;
    TfrmSelectPartnersRepDoc::Execute(dataModule(), this, m_kind, cell, partner, periodStart(), periodEnd(), Title().storePrice);
}

TfrmIncomeReport::TfrmIncomeReport(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmPartnersReport(dm, reports::PartnersReportKind::Suppliers(), owner)
{
    setObjectName(QStringLiteral("frmIncomeReport"));
}

TfrmIssueReport::TfrmIssueReport(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmPartnersReport(dm, reports::PartnersReportKind::Buyers(), owner)
{
    setObjectName(QStringLiteral("frmIssueReport"));
}

TfrmSelectPartnersRepDoc::TfrmSelectPartnersRepDoc(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDBGridSelect(dm, owner)
{
    setObjectName(QStringLiteral("frmSelectPartnersRepDoc"));
    setWindowTitle(QStringLiteral("Выберите документ"));
    ShowMaximized = false;
    resize(620, 360);
    SetGridColumns(dbgrdSelect,
                   {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 90},
                    {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 100},
                    {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Партнер"), 260},
                    {QStringLiteral("SM"), Qt::AlignRight, QStringLiteral("Сумма"), 100}});
    // The money display format of SM is applied again on every open of the query.
    connect(qrySelect, &Query::opened, this,
            [this] { qrySelect->field(QStringLiteral("SM")).displayFormat = reports::MoneyFormat; });
}

void TfrmSelectPartnersRepDoc::Execute(TdtmdlDataStoreProto& dm, QWidget* owner, const reports::PartnersReportKind& kind,
                                       reports::PartnerCell cell, int partnerKey, const QDate& start, const QDate& end,
                                       int storePrice)
{
    // The dialog is created on the heap; if preparing or opening its query throws, it is deleted
    // here and the exception passes on to the caller.
    auto* dialog = new TfrmSelectPartnersRepDoc(dm, owner);
    try {
        reports::PreparePartnerDocuments(*dialog->qrySelect, kind, cell, partnerKey, start, end, storePrice);
        dialog->qrySelect->open();
    } catch (...) {
        delete dialog;
        throw;
    }
    // What the chosen row opens: goods documents in their editors, a
    // supplier's payment in the money window; a buyer's payments nothing.
    QString editor;
    QString journal;
    // Only the Movement cell means goods documents; any other cell is treated as payments, and a
    // buyers report leaves editor empty.
    if (cell == reports::PartnerCell::Movement && kind.reportKind == DocKind::SuppliersReport)
        editor = QStringLiteral("TfrmDocOperDetailIncome"), journal = QStringLiteral("TfrmDocBrowserIncome");
    else if (cell == reports::PartnerCell::Movement)
        editor = QStringLiteral("TfrmDocOperDetailIssue"), journal = QStringLiteral("TfrmDocBrowserIssue");
    else if (kind.reportKind == DocKind::SuppliersReport)
        editor = QStringLiteral("TfrmPaymentIssue"), journal = QStringLiteral("TfrmPayIssueBrowser");
    dialog->ShowSelect({}, [editor, journal](TfrmDBGridSelect& chosen) {
        Query& rows = *chosen.qrySelect;
        // Nothing opens when there is no editor, the query is closed or empty, or there is no
        // current record; otherwise the PRKEY of the current row is opened.
        if (editor.isEmpty() || !rows.isOpen() || rows.isEmpty() || rows.recNo() < 0)
            return;
        OpenDocumentFromReport(&chosen, editor, journal, int(rows.field(QStringLiteral("PRKEY")).asInteger()));
    });
}

// --------------------------------------------------------------- computed once

TfrmItogs::TfrmItogs(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmReport(dm, owner)
{
    setObjectName(QStringLiteral("frmItogs"));
    setWindowTitle(QStringLiteral("Итоги"));
}

bool TfrmItogs::Build()
{
    const reports::ReportTitle title = Title();
    reports::PeriodTotals totals;
    if (!ReadInBackground(
            [&](fb::Transaction& tr, const ReadStep&) { totals = reports::ReadPeriodTotals(tr, title.start, title.end); }))
        return false;
    reports::BuildPeriodTotals(dinScreen->data(), totals, title);
    return true;
}

TfrmPartnerGoods::TfrmPartnerGoods(TdtmdlDataStoreProto& dm, bool buyer, QWidget* owner) : TfrmReport(dm, owner), m_buyer(buyer)
{
    // The object name follows the direction, and the Документ command is hidden for these reports.
    setObjectName(buyer ? QStringLiteral("frmBuyerGoods") : QStringLiteral("frmSupplierGoods"));
    actDocument->setVisible(false);
    pickPartner = [this](int& key, QString& name) {
        std::unique_ptr<TfrmVocs> picker;
        if (m_buyer)
            picker = std::make_unique<TfrmVocsIssue>(dataModule(), this);
        else
            picker = std::make_unique<TfrmVocsIncome>(dataModule(), this);
        if (!picker->PickRecord(key))
            return false;
        name = dataModule().ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), key);
        return true;
    };
}

bool TfrmPartnerGoods::AskParameters()
{
    // OpenReport calls this after the period is chosen; a missing or cancelled pick cancels
    // opening, and a successful one fills m_partner and m_partnerName.
    return pickPartner && pickPartner(m_partner, m_partnerName);
}

bool TfrmPartnerGoods::Build()
{
    const reports::ReportTitle title = Title();
    const StoreOptions options(dataModule());
    reports::PartnerGoodsQuery query;
    query.buyer = m_buyer;
    query.partner = m_partner;
    query.start = title.start;
    query.end = title.end;
    query.storePrice = title.storePrice;
    // The last-price option depends on the direction, while the average price is only ever
    // requested for buyers.
    query.lastPrice = m_buyer ? options.Use_ShowLastUchPriceForGoodsSell() : options.Use_ShowLastUchPriceForGoodsFromPost();
    query.averagePrice = m_buyer && options.Use_ShowMediumUchPriceForGoodsSell();
    query.today = Clock::today();
    QList<reports::PartnerGoodsRow> rows;
    if (!ReadInBackground([&](fb::Transaction& tr, const ReadStep& step) { rows = reports::ReadPartnerGoods(tr, query, step); }))
        return false;
    // The layout receives the partner name plus the quantity and purchase-price display formats
    // from the same options.
    reports::BuildPartnerGoods(
        dinScreen->data(), query, rows,
        {m_partnerName, options.DisplayFormat(RoundingRow::Quantity), options.DisplayFormat(RoundingRow::PurchasePrice)});
    // The window title becomes the builder's title followed by the start and end days of the
    // period.
    setWindowTitle(reports::PartnerGoodsTitle(m_buyer, m_partnerName) + QStringLiteral(" за период с ")
                   + reports::DayText(title.start) + QStringLiteral(" по ") + reports::DayText(title.end));
    return true;
}
