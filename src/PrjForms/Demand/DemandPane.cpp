/*
 * Builds a demand and ordering page: a grid with one row per goods item showing purchase price, an
 * optional sale price, average sales over a chosen period, stock, an editable order and limit, and
 * customer requests, plus tool bar and pop-up menus. FillOrderPane rebuilds the whole grid from
 * trade::ReadDemandRows, and later code finds columns by their tag through ColumnOf and rows
 * through m_goodsRows and m_rowOfGoods. Period and filter commands change m_period or m_filter and
 * m_filterKey, then refill the grid. OrderLines reads the order column back into lines, and the
 * totals, printing, spreadsheet and exchange export all use those lines. Most commands run through
 * Guarded, which turns a std::exception into an error message.
 */
#include "Demand/DemandPane.h"

#include "Demand/SelectPostForZakaz.h"
#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Browsers/SelectPeriod.h"
#include "Exchange/ImportExportDocs.h"
#include "Reports/SalesChart.h"
#include "Vocs/CardGoods.h"
#include "Vocs/VocsGroups.h"
#include "Vocs/VocsPartners.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"
#include "print/forms/SelectPrintType.h"
#include "sheets/Spreadsheet.h"
#include "trade/Exchange.h"
#include "trade/UserRights.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"
#include "widgets/SheetExport.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Technical parameter names set to kYes on the header row and on each column; ColumnOf returns the
// first column whose tag holds "Y", so each tag is set on one column only.
const QString kRowTitle = QStringLiteral("ROW_TITLE");
// Goods rows carry the goods key and type as decimal text, and GoodsOf reads the key back with
// toInt.
const QString kRowGoods = QStringLiteral("ROW_TVR_ID");
const QString kRowType = QStringLiteral("ROW_TVR_TYP");
const QString kColName = QStringLiteral("COL_TVR_NAME");
const QString kColUch = QStringLiteral("COL_UCH");
const QString kColProd = QStringLiteral("COL_PROD");
const QString kColAverage = QStringLiteral("COL_AVGSELL");
const QString kColRest = QStringLiteral("COL_REST");
const QString kColOrder = QStringLiteral("COL_ZAKAZ");
const QString kColLimit = QStringLiteral("COL_LIMIT");
const QString kColRequests = QStringLiteral("COL_ORDER");
const QString kYes = QStringLiteral("Y");

constexpr TDingerColor HeaderColor = 13821650; // light green
// Height that LayoutGrid gives the header row, row 0, so that wrapped column titles fit.
constexpr int HeaderHeight = 48;

// Formats as day.month.four-digit year with leading zeros; used for the period menu captions and
// the period button.
QString DateCaption(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// InstantPopup opens the menu on a plain click. The minimum width of 160 is later raised to 220
// for btnFilter.
QToolButton* DropButton(QWidget* parent, QMenu* menu)
{
    auto* button = new QToolButton(parent);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(160);
    return button;
}

} // namespace

// When OnPopup is set it replaces the base class menu and sets handled so the base class shows
// nothing; with no handler the base class deals with the click.
void TDemandGrid::ContextPopup(QPoint mousePos, bool& handled)
{
    if (!OnPopup) {
        TfrmDingerF3_Intermediate::ContextPopup(mousePos, handled);
        return;
    }
    OnPopup(mousePos);
    handled = true;
}

// Only exceptions derived from std::exception are caught and shown; any other exception passes on
// to the caller.
template <class F>
void TfrmDemandPane::Guarded(F&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

TfrmDemandPane::TfrmDemandPane(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmDemandPane"));
    setWindowTitle(caption());

    const StoreOptions options(m_dm);
    // A Store_Price value of 0 turns on the sale price column. The same flag decides whether
    // OrderLines fills salePrice and how the totals text is built.
    m_salePriceStore = options.Store_Price() == 0;
    // Read once here, so a change to the rounding options shows only in a new pane.
    m_quantityFormat = options.DisplayFormat(RoundingRow::Quantity);
    m_priceFormat = options.DisplayFormat(RoundingRow::PurchasePrice);

    // Tool bar: order, breakdown, analysis, printing, export.
    actOrder = new QAction(QStringLiteral("Заказ"), this);
    pmnOrder = new QMenu(this);
    mnitAutoOrder = pmnOrder->addAction(QStringLiteral("Произвести автозаказ"));
    mnitClearOrder = pmnOrder->addAction(QStringLiteral("Очистить колонку Заказ"));
    actOrder->setMenu(pmnOrder);
    // InstantPopup makes the tool bar button open the order menu at once rather than run actOrder.
    addBrowserButton(actOrder)->setPopupMode(QToolButton::InstantPopup);
    connect(mnitAutoOrder, &QAction::triggered, this, [this] { Guarded([this] { AutoOrder(); }); });
    connect(mnitClearOrder, &QAction::triggered, this, [this] { Guarded([this] { ClearOrderColumn(); }); });

    actDocument = new QAction(QStringLiteral("Документ"), this);
    actDocument->setToolTip(QStringLiteral("Расшифровать заявку по покупателям"));
    SetHelpContext(addBrowserButton(actDocument), 5038);
    connect(actDocument, &QAction::triggered, this, [this] { Guarded([this] { ShowRequestBreakdown(); }); });

    actAnalysis = new QAction(QStringLiteral("Анализ"), this);
    pmnAnalysis = new QMenu(this);
    mnitChart = pmnAnalysis->addAction(QStringLiteral("Анализ в виде графика"));
    mnitChart->setShortcut(QKeySequence(Qt::Key_F4));
    mnitCard = pmnAnalysis->addAction(QStringLiteral("Карточка товара"));
    mnitCard->setShortcut(QKeySequence(Qt::Key_F5));
    actAnalysis->setMenu(pmnAnalysis);
    QToolButton* analysisButton = addBrowserButton(actAnalysis);
    analysisButton->setPopupMode(QToolButton::InstantPopup);
    SetHelpContext(analysisButton, 5059);
    connect(mnitChart, &QAction::triggered, this, [this] { Guarded([this] { ShowChart(); }); });
    connect(mnitCard, &QAction::triggered, this, [this] { Guarded([this] { ShowCard(); }); });

    actPrint = new QAction(QStringLiteral("Печать"), this);
    actPrint->setToolTip(QStringLiteral("Распечатать заказ"));
    SetHelpContext(addBrowserButton(actPrint), 5058);
    // Not wrapped here because PrintOrder wraps its own body in Guarded.
    connect(actPrint, &QAction::triggered, this, [this] { PrintOrder(); });

    actExport = new QAction(QStringLiteral("Экспорт"), this);
    actExport->setToolTip(QStringLiteral("Экспортировать заказ"));
    pmnExport = new QMenu(this);
    mnitExportSheet = pmnExport->addAction(QStringLiteral("Экспортировать в Excel-документ"));
    mnitExportLocal = pmnExport->addAction(QStringLiteral("Экспортировать в локальный буфер обмена"));
    mnitExportFtp = pmnExport->addAction(QStringLiteral("Экспортировать в FTP буфер обмена"));
    mnitExportFlash = pmnExport->addAction(QStringLiteral("Экспортировать в буфер обмена на USB-флеш-накопителе"));
    // Transport numbers 0, 1 and 2 pass through to ExportToExchange and
    // TfrmImportExportDocs::RunExport. Each lambda captures its number by value.
    const QList<std::pair<QAction*, int>> buffers{{mnitExportLocal, 0}, {mnitExportFtp, 1}, {mnitExportFlash, 2}};
    for (const auto& [item, transport] : buffers)
        connect(item, &QAction::triggered, this, [this, transport] { ExportToExchange(transport); });
    // Hidden items keep their connections; only their visibility follows the options.
    mnitExportLocal->setVisible(!options.DisableLocalBuffer());
    mnitExportFtp->setVisible(!options.DisableFTPBuffer());
    mnitExportFlash->setVisible(!options.DisableFlashBuffer());
    actExport->setMenu(pmnExport);
    addBrowserButton(actExport)->setPopupMode(QToolButton::InstantPopup);
    connect(mnitExportSheet, &QAction::triggered, this, [this] { ExportToSpreadsheet(); });

    // Period and filter menus.
    pmnPeriod = new QMenu(this);
    mnitPeriodChoose = pmnPeriod->addAction(QStringLiteral("Выбрать период..."));
    QFont bold = mnitPeriodChoose->font();
    bold.setBold(true);
    mnitPeriodChoose->setFont(bold);
    pmnPeriod->addSeparator();
    mnitPeriodToday = pmnPeriod->addAction(QStringLiteral("Сегодня"));
    mnitPeriodYear = pmnPeriod->addAction(QStringLiteral("Год"));
    mnitPeriodQuarter = pmnPeriod->addAction(QStringLiteral("Квартал"));
    mnitPeriodMonth = pmnPeriod->addAction(QStringLiteral("Месяц"));
    // The captions are rebuilt each time the menu opens so they follow the current date. They are
    // worked out as day offsets from today: 365, 92 and 31 days back.
    connect(pmnPeriod, &QMenu::aboutToShow, this, [this] {
        const QDate today = Clock::today();
        mnitPeriodToday->setText(QStringLiteral("Сегодня ") + DateCaption(today));
        mnitPeriodYear->setText(QStringLiteral("Год c ") + DateCaption(today.addDays(-365)));
        mnitPeriodMonth->setText(QStringLiteral("Месяц c ") + DateCaption(today.addDays(-31)));
        mnitPeriodQuarter->setText(QStringLiteral("Квартал c ") + DateCaption(today.addDays(-92)));
    });
    connect(mnitPeriodChoose, &QAction::triggered, this, [this] { Guarded([this] { ChoosePeriod(); }); });
    connect(mnitPeriodToday, &QAction::triggered, this, [this] { Guarded([this] { PeriodToday(); }); });
    connect(mnitPeriodYear, &QAction::triggered, this, [this] { Guarded([this] { PeriodYear(); }); });
    connect(mnitPeriodQuarter, &QAction::triggered, this, [this] { Guarded([this] { PeriodQuarter(); }); });
    connect(mnitPeriodMonth, &QAction::triggered, this, [this] { Guarded([this] { PeriodMonth(); }); });

    pmnFilter = new QMenu(this);
    mnitShowSold = pmnFilter->addAction(QStringLiteral("Весь отгруженный товар"));
    mnitShowSupplier = pmnFilter->addAction(QStringLiteral("Весь товар по поставщику"));
    mnitShowGroup = pmnFilter->addAction(QStringLiteral("Одну группу товара"));
    mnitShowAll = pmnFilter->addAction(QStringLiteral("Весь товар со справочника"));
    mnitShowSold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnitShowSupplier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnitShowGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    mnitShowAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // When groups are off the action is disabled, and its Ctrl+G shortcut then does nothing
    // either.
    mnitShowGroup->setEnabled(options.GroupsEnabled());
    connect(mnitShowSold, &QAction::triggered, this, [this] { Guarded([this] { ShowSold(); }); });
    connect(mnitShowSupplier, &QAction::triggered, this, [this] { Guarded([this] { ChooseSupplier(); }); });
    connect(mnitShowGroup, &QAction::triggered, this, [this] { Guarded([this] { ChooseGroup(); }); });
    connect(mnitShowAll, &QAction::triggered, this, [this] { Guarded([this] { ShowAllGoods(); }); });

    // The page's controls.
    auto* layout = new QVBoxLayout(pnlPane);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    auto* bar = new QHBoxLayout;
    lblPeriod = new QLabel(QStringLiteral("Период реализации:"), pnlPane);
    btnPeriod = DropButton(pnlPane, pmnPeriod);
    btnPeriod->setObjectName(QStringLiteral("btnPeriod"));
    lblShow = new QLabel(QStringLiteral("Показывать:"), pnlPane);
    btnFilter = DropButton(pnlPane, pmnFilter);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setMinimumWidth(220);
    bar->addWidget(lblPeriod);
    bar->addWidget(btnPeriod);
    bar->addSpacing(16);
    bar->addWidget(lblShow);
    bar->addWidget(btnFilter);
    bar->addStretch(1);
    layout->addLayout(bar);
    lblFilter = new QLabel(pnlPane);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    QFont labelFont = lblFilter->font();
    labelFont.setBold(true);
    lblFilter->setFont(labelFont);
    layout->addWidget(lblFilter);
    dinScreen = new TDemandGrid(pnlPane);
    dinScreen->setObjectName(QStringLiteral("dinScreen"));
    // A stretch factor of 1 gives the grid all the height the bar, the label and the status bar
    // leave over.
    layout->addWidget(dinScreen, 1);
    stbarTotals = new QStatusBar(pnlPane);
    stbarTotals->setSizeGripEnabled(false);
    lblTotals = new QLabel(stbarTotals);
    stbarTotals->addWidget(lblTotals, 1);
    layout->addWidget(stbarTotals);

    // The grid's pop-up menu: the period, the filters and the analysis keys.
    pmnGrid = new QMenu(this);
    mnitGridPeriod = pmnGrid->addAction(QStringLiteral("Период анализа реализации"));
    mnitGridPeriod->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    pmnGrid->addSeparator();
    mnitGridSold = pmnGrid->addAction(QStringLiteral("Весь реализованный товар"));
    // A separate action with its own caption that copies the sold filter's shortcut and, through
    // the connection below, forwards to mnitShowSold.
    mnitGridSold->setShortcut(mnitShowSold->shortcut());
    // The same action objects sit in both menus, so their enabled state, visibility and shortcuts
    // stay in step.
    pmnGrid->addAction(mnitShowSupplier);
    pmnGrid->addAction(mnitShowGroup);
    pmnGrid->addAction(mnitShowAll);
    pmnGrid->addSeparator();
    mnitGridPdf = pmnGrid->addAction(QStringLiteral("Сохранить в PDF"));
    // Opens the period menu below the period button rather than at the mouse.
    connect(mnitGridPeriod, &QAction::triggered, this, [this] { PopupUnder(pmnPeriod, btnPeriod); });
    connect(mnitGridSold, &QAction::triggered, mnitShowSold, &QAction::trigger);
    connect(mnitGridPdf, &QAction::triggered, this, [this] { Guarded([this] { dinScreen->SaveAsPdf(); }); });
    // The grid hands over the position in viewport coordinates; it is mapped to screen coordinates
    // for exec.
    dinScreen->OnPopup = [this](QPoint pos) { pmnGrid->exec(dinScreen->drgrdDinger()->viewport()->mapToGlobal(pos)); };
    // The keys work anywhere on the page.
    for (QAction* item : {mnitGridPeriod, mnitShowSold, mnitShowSupplier, mnitShowGroup, mnitShowAll, mnitChart, mnitCard}) {
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(item);
    }

    dinScreen->OnDblClick = [this] { Guarded([this] { ShowRequestBreakdown(); }); };
    // An empty cell is edited empty, a number as the cell shows it.
    dinScreen->OnGetEditText = [this](int col, int row, QString& text) {
        // CellNumber gives nullopt for empty or text cells, so the editor starts blank. A number
        // is formatted with that cell's own number format.
        const std::optional<Money> value = CellNumber(col, row);
        text = value ? FormatFloat(dinScreen->data().GetCellNumberFormat(col, row), value->toDouble()) : QString();
    };
    dinScreen->OnSetEditText = [this](int col, int row, const QString& text) { CellEdited(col, row, text); };
    // GridKeyDown only reads the key to refresh the totals; it never changes it.
    dinScreen->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { GridKeyDown(key, shift); };
    // Starting captions for the sold filter, which FillOrderPane also uses.
    lblFilter->setText(QStringLiteral("Отображение товара, отгруженного за период."));
    btnFilter->setText(mnitShowSold->text());
}

TfrmDemandPane::~TfrmDemandPane() = default;

// Each time the step is shown the period goes back to the default worked out from today, dropping
// any period picked before. A failed fill is shown as an error, and the pane is still shown and
// focused.
void TfrmDemandPane::showStep()
{
    const StoreOptions options(m_dm);
    const trade::DemandPeriod start = trade::DefaultDemandPeriod(options.Demand_PeriodPortion(), Clock::today());
    m_period = start;
    Guarded([this] { FillOrderPane(); });
    TfrmPane::showStep();
    dinScreen->drgrdDinger()->setFocus();
}

// Adds the header row and creates the columns in a fixed order. A hidden column is skipped, so
// later indexes shift: with the sale price off, the average column is index 2, not 3. AddGoodsRow
// fills cells in this same order and has to be kept in step with it.
void TfrmDemandPane::BuildHeader()
{
    TDingerDataIntermediate& grid = dinScreen->data();
    const int header = grid.NewRow();
    grid.T_Set_TechnoParam_byRow(header, {kRowTitle}, {kYes});
    const QString averageTitle = QStringLiteral("Средняя продажа ")
        + (m_period.portion == 30 ? QStringLiteral("за месяц") : QStringLiteral("за неделю"));
    struct Column {
        QString tag;
        QString title;
        bool shown;
    };
    const QList<Column> columns = {{kColName, QStringLiteral("Наименование товара"), true},
                                   {kColUch, QStringLiteral("Закупочная цена"), true},
                                   {kColProd, QStringLiteral("Продажная цена"), m_salePriceStore},
                                   {kColAverage, averageTitle, true},
                                   {kColRest, QStringLiteral("Остаток"), true},
                                   {kColOrder, QStringLiteral("Заказать"), true},
                                   {kColLimit, QStringLiteral("Лимит"), true},
                                   {kColRequests, QStringLiteral("Заявки"), true}};
    for (const Column& column : columns) {
        if (!column.shown)
            continue;
        const int col = grid.NewCol();
        grid.T_Set_TechnoParam_byCol(col, {column.tag}, {kYes});
        grid.PutCellText(col, header, column.title, 1);
        grid.SetCellWordWrap(col, header, true);
    }
}

// Returns -1 when no column carries the tag, for example kColProd when the sale price column is
// off. Callers check for this or pass the result on as a column number.
int TfrmDemandPane::ColumnOf(const QString& tag) const
{
    int col = 0;
    if (!dinScreen->data().FindColFirst_byTechnoParamsAndValues(col, {tag}, {kYes}))
        return -1;
    return col;
}

// Walks col forward in the same order as the BuildHeader columns, starting with the name in column
// 0, which OrderLines and other code read as the goods name.
void TfrmDemandPane::AddGoodsRow(const trade::DemandRow& goods)
{
    TDingerDataIntermediate& grid = dinScreen->data();
    const int row = grid.NewRow();
    grid.T_Set_TechnoParam_byRow(row, {kRowGoods, kRowType}, {QString::number(goods.goods), QString::number(goods.type)});
    const int colName = 0;
    int col = colName;
    grid.PutCellText(col++, row, goods.name, 0);
    // An absent value leaves the cell empty, so CellNumber later returns nullopt for it rather
    // than zero.
    auto number = [&](int c, std::optional<Money> value, const QString& format) {
        if (value)
            grid.PutCellNumber(c, row, 1, format, *value);
    };
    number(col++, goods.purchasePrice, m_priceFormat);
    if (m_salePriceStore)
        number(col++, goods.salePrice, m_priceFormat);
    // Average sales come from the sold quantity, the period portion and the period length in days,
    // and are shown in the quantity format.
    number(col++, trade::AverageSales(goods.sold, m_period.portion, m_period.days()), m_quantityFormat);
    number(col++, goods.stock, m_quantityFormat);
    // Two editable cells in turn. The first value is an empty optional, so the order column always
    // starts blank after a refill. The second is the limit saved in the goods settings.
    for (const std::optional<Money>& value : {std::optional<Money>(), trade::DemandLimitOf(goods.settings)}) {
        // The order, then the limit: typed in, right-aligned in the quantity format.
        const int c = col++;
        grid.SetCellAlignment(c, row, 1);
        grid.SetCellNumberFormat(c, row, m_quantityFormat);
        grid.SetCellParam(c, row, QStringLiteral("1"), QStringLiteral("W"));
        if (value)
            grid.SetCellNumber(c, row, *value);
    }
    const int requests = col++;
    // Only a nonzero request total is written and marked with parameter H set to "1".
    // ShowRequestBreakdown opens only for cells marked this way, so a zero or empty request cell
    // never opens a breakdown.
    if (!goods.requested.isZero()) {
        grid.PutCellNumber(requests, row, 1, m_quantityFormat, goods.requested);
        grid.SetCellParam(requests, row, QStringLiteral("1"), QStringLiteral("H"));
    }
    // col has now moved past the last filled column, so every column of this row gets borders,
    // whichever columns are shown.
    for (int c = 0; c < col; ++c)
        grid.SetCellBorders(c, row, 1, 1, 1, -1);
    m_goodsRows.append(row);
    // With a duplicate goods key, insert replaces the old entry, so RowOfGoods gives the later row
    // while m_goodsRows keeps both.
    m_rowOfGoods.insert(goods.goods, row);
}

// Sizes the grid to the cells that were used and keeps the header as a fixed row only when there
// are goods rows under it. For example, header plus 10 goods gives rows 11, one fixed row and 10
// scrolling rows. With the header alone, nothing is fixed.
void TfrmDemandPane::LayoutGrid()
{
    TDingerDataIntermediate& grid = dinScreen->data();
    const int cols = grid.MAX_QUANT_COLS;
    const int rows = grid.MAX_QUANT_ROWS;
    const int fixedRows = rows > 1 ? 1 : 0;
    grid.SetGridSize(0, fixedRows, cols, rows - fixedRows);
    for (int c = 0; c < cols; ++c) {
        // Row 0 is the header row from BuildHeader, so every used column gets full borders and the
        // header color.
        grid.SetCellBorders(c, 0, 1, 1, 1, 1);
        grid.SetCellColor(c, 0, HeaderColor);
    }
    const QList<std::pair<QString, int>> widths
        = {{kColName, 500}, {kColUch, 100}, {kColProd, 80}, {kColAverage, 80}, {kColOrder, 80}, {kColLimit, 80}};
    // Missing columns are skipped. Rest and Requests are not in the list and keep the grid's
    // default width.
    for (const auto& [tag, width] : widths) {
        const int col = ColumnOf(tag);
        if (col >= 0)
            grid.SetColWidth(col, width);
    }
    grid.SetRowHeight(0, HeaderHeight);
}

// Clears the grid completely and rebuilds it. Counters and size are reset before BuildHeader so
// the header lands in row 0 and the name in column 0. The Redraw guard calls EndUpdate even when
// ReadDemandRows throws, leaving the grid redrawn with just the header. Typed order quantities are
// not kept across a refill.
void TfrmDemandPane::FillOrderPane()
{
    TCursorGuard cursor;
    TDingerDataIntermediate& grid = dinScreen->data();
    struct Redraw {
        TDingerData& grid;
        ~Redraw() { grid.EndUpdate(); }
    };
    grid.BeginUpdate();
    Redraw redraw{grid};
    grid.ClearCells();
    grid.ResetCounters();
    grid.SetGridSize(0, 0, 0, 0);
    m_goodsRows.clear();
    m_rowOfGoods.clear();
    BuildHeader();
    const QList<trade::DemandRow> rows = trade::ReadDemandRows(m_dm, m_filter, m_filterKey, m_period, m_salePriceStore);
    m_goodsRows.reserve(rows.size());
    for (const trade::DemandRow& row : rows)
        AddGoodsRow(row);
    LayoutGrid();
    ShowOrderTotals();
    ShowPeriodButton();
    // Only the sold filter sets its label here. The other filters set theirs in SetFilter after
    // this returns.
    if (m_filter == trade::DemandFilter::Sold)
        lblFilter->setText(QStringLiteral("Отображение товара, отгруженного за период."));
    const QList<QAction*> items = {mnitShowSold, mnitShowSupplier, mnitShowGroup, mnitShowAll};
    // Picks the caption by the filter's value in enum order: Sold, Supplier, Group, All.
    btnFilter->setText(items.value(int(m_filter))->text());
}

void TfrmDemandPane::ShowPeriodButton()
{
    btnPeriod->setText(DateCaption(m_period.start.date()) + QStringLiteral("-") + DateCaption(m_period.end.date()));
}

QList<int> TfrmDemandPane::GoodsRows() const
{
    return m_goodsRows;
}

// Row 0 is the header, so zero and negative rows give 0. A row with no goods parameter also gives
// 0 through toInt, and callers take 0 to mean "no goods".
int TfrmDemandPane::GoodsOf(int row) const
{
    if (row <= 0)
        return 0;
    return dinScreen->data().T_Get_TechnoParam_byRow(row, kRowGoods).toInt();
}

int TfrmDemandPane::RowOfGoods(int goods) const
{
    // -1 when the goods key has no row in the current grid.
    return m_rowOfGoods.value(goods, -1);
}

// A missing cell or a cell that is not a number both give nullopt, so text, empty and never-filled
// cells read alike.
std::optional<Money> TfrmDemandPane::CellNumber(int col, int row) const
{
    const TDingerCellDataRecord* cell = dinScreen->data().cell(col, row);
    if (!cell || cell->kind != TDingerCellDataRecord::Kind::Number)
        return std::nullopt;
    return cell->number;
}

// Builds one line per goods row with a positive order quantity. For example, rows ordered 5, 0 and
// empty give a single line with quantity 5. A missing purchase price counts as zero, and the sale
// price is filled only while its column exists. With no order column the list is empty.
QList<trade::OrderLine> TfrmDemandPane::OrderLines() const
{
    const int colOrder = ColumnOf(kColOrder);
    const int colUch = ColumnOf(kColUch);
    const int colProd = ColumnOf(kColProd);
    QList<trade::OrderLine> lines;
    if (colOrder < 0)
        return lines;
    const TDingerDataIntermediate& grid = dinScreen->data();
    for (int row : m_goodsRows) {
        const std::optional<Money> order = CellNumber(colOrder, row);
        if (!order || *order <= Money())
            continue;
        trade::OrderLine line;
        line.goods = GoodsOf(row);
        line.name = grid.GetCellText(0, row);
        line.quantity = *order;
        line.purchasePrice = CellNumber(colUch, row).value_or(Money());
        if (colProd >= 0)
            line.salePrice = CellNumber(colProd, row).value_or(Money());
        lines.append(line);
    }
    return lines;
}

void TfrmDemandPane::ShowOrderTotals()
{
    // Recomputed from the grid each time, so it reflects any cell change once this runs.
    lblTotals->setText(trade::OrderTotalsText(trade::ComputeOrderTotals(OrderLines()), m_salePriceStore));
}

QString TfrmDemandPane::statusText() const
{
    return lblTotals->text();
}

// Acts only on the order or limit cell of a goods row; header and other columns are ignored. Text
// that does not parse leaves the cell as it was. A valid value goes into the grid first and then
// into the goods settings, so a failed write is reported while the grid keeps the new value.
// Totals change only for the order column.
void TfrmDemandPane::CellEdited(int col, int row, const QString& text)
{
    const int colOrder = ColumnOf(kColOrder);
    const int colLimit = ColumnOf(kColLimit);
    const int goods = GoodsOf(row);
    if ((col != colOrder && col != colLimit) || goods == 0)
        return;
    const std::optional<Money> value = trade::ParseOrderQuantity(text);
    if (!value)
        return; // not a quantity: the cell keeps what it held
    TDingerDataIntermediate& grid = dinScreen->data();
    grid.SetCellNumber(col, row, *value);
    Guarded([&] {
        trade::WriteGoodsSettings(m_dm, {goods}, col == colLimit ? trade::DemandLimitEntry : trade::DemandOrderEntry,
                                  value->toPlainText());
    });
    if (col == colOrder)
        ShowOrderTotals();
}

// Refreshes the totals when Enter or an arrow key is pressed in the order column, which is when an
// edit there is usually finished.
void TfrmDemandPane::GridKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (dinScreen->CurrentCol() != ColumnOf(kColOrder))
        return;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        ShowOrderTotals();
        break;
    default:
        break;
    }
}

// For each goods row, the quantity is worked out from the limit and the stock, with missing stock
// taken as zero. When AutoOrderQuantity gives no value, the order cell keeps what it held. Unlike
// CellEdited, the results are not written to the goods settings.
void TfrmDemandPane::AutoOrder()
{
    const int colOrder = ColumnOf(kColOrder);
    const int colLimit = ColumnOf(kColLimit);
    const int colRest = ColumnOf(kColRest);
    TDingerDataIntermediate& grid = dinScreen->data();
    grid.BeginUpdate();
    for (int row : m_goodsRows) {
        const std::optional<Money> order
            = trade::AutoOrderQuantity(CellNumber(colLimit, row), CellNumber(colRest, row).value_or(Money()));
        if (order)
            grid.SetCellNumber(colOrder, row, *order);
    }
    grid.EndUpdate();
    ShowOrderTotals();
}

// Clears only order cells that hold a nonzero number and collects their goods keys, then writes
// "0" for all of them in one call. The grid is cleared and the totals shown before that write
// runs.
void TfrmDemandPane::ClearOrderColumn()
{
    const int colOrder = ColumnOf(kColOrder);
    TDingerDataIntermediate& grid = dinScreen->data();
    QList<int> cleared;
    grid.BeginUpdate();
    for (int row : m_goodsRows) {
        const std::optional<Money> order = CellNumber(colOrder, row);
        if (!order || order->isZero())
            continue;
        grid.ClearCellValue(colOrder, row);
        cleared.append(GoodsOf(row));
    }
    grid.EndUpdate();
    ShowOrderTotals();
    trade::WriteGoodsSettings(m_dm, cleared, trade::DemandOrderEntry, QStringLiteral("0"));
}

// Opens only on a requests cell marked with H set to "1" in a goods row. The dialog has this pane
// as parent. If the query fails to open, the dialog is deleted and the exception goes on to
// Guarded.
void TfrmDemandPane::ShowRequestBreakdown()
{
    const int col = dinScreen->CurrentCol();
    const int row = dinScreen->CurrentRow();
    const TDingerDataIntermediate& grid = dinScreen->data();
    if (col != ColumnOf(kColRequests) || grid.GetCellParam(col, row, QStringLiteral("H")) != u"1")
        return;
    const int goods = GoodsOf(row);
    if (goods == 0)
        return;
    auto* dialog = new TfrmDBGridSelect(m_dm, this);
    dialog->setWindowTitle(QStringLiteral("Заказы товара ") + grid.GetCellText(0, row));
    dialog->actOpen->setText(QStringLiteral("    OK    "));
    dialog->CloseAfterChoice = true;
    dialog->ShowMaximized = false;
    dialog->resize(520, 420);
    SetGridColumns(dialog->dbgrdSelect,
                   {{QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Кто заказывал"), 350},
                    {QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Количество"), 85}});
    Query& q = *dialog->qrySelect;
    // Sums the quantity per partner and name, leaves out names starting with '?', and sorts by
    // name.
    q.sql = QStringList{QStringLiteral("SELECT S.OLPART LPART,S.OLNAM LNAM,SUM(S.OKOL)KOL"),
                        QStringLiteral("FROM TFRMDEMAND_DOCSEL(:TYP_ORDER,:TVR) S"),
                        QStringLiteral("WHERE (NOT S.OLNAM LIKE '?%')"), QStringLiteral("GROUP BY S.OLPART,S.OLNAM"),
                        QStringLiteral("ORDER BY S.OLNAM")};
    q.setParam(QStringLiteral("TYP_ORDER"), 9);
    q.setParam(QStringLiteral("TVR"), goods);
    try {
        q.open();
    } catch (...) {
        delete dialog;
        throw;
    }
    q.field(QStringLiteral("KOL")).displayFormat = m_quantityFormat;
    dialog->ShowSelect({}, {});
}

// Any change of period rebuilds the grid, which also clears the typed order column.
void TfrmDemandPane::SetPeriod(const QDateTime& start, const QDateTime& end)
{
    m_period.start = start;
    m_period.end = end;
    FillOrderPane();
}

void TfrmDemandPane::ChoosePeriod()
{
    QDate start = m_period.start.date();
    QDate end = m_period.end.date();
    if (TfrmSelectPeriod::Execute(this, QStringLiteral("Период просмотра записей"), start, end))
        SetPeriod(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
}

void TfrmDemandPane::PeriodToday()
{
    const QDate today = Clock::today();
    // Runs from midnight today to midnight tomorrow, which covers the whole of today.
    SetPeriod(QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0)));
}

void TfrmDemandPane::PeriodYear()
{
    // The year, quarter and month periods start at midnight and end one day after the current
    // moment, keeping its time of day.
    SetPeriod(QDateTime(Clock::today().addYears(-1), QTime(0, 0)), Clock::now().addDays(1));
}

void TfrmDemandPane::PeriodQuarter()
{
    SetPeriod(QDateTime(Clock::today().addDays(-92), QTime(0, 0)), Clock::now().addDays(1));
}

void TfrmDemandPane::PeriodMonth()
{
    SetPeriod(QDateTime(Clock::today().addMonths(-1), QTime(0, 0)), Clock::now().addDays(1));
}

// The label is set after the refill because FillOrderPane sets a label only for the sold filter.
// An empty label leaves the current text as it is.
void TfrmDemandPane::SetFilter(trade::DemandFilter filter, int key, const QString& label)
{
    m_filter = filter;
    m_filterKey = key;
    FillOrderPane();
    if (!label.isEmpty())
        lblFilter->setText(label);
}

void TfrmDemandPane::ShowSold()
{
    SetFilter(trade::DemandFilter::Sold, 0, QString());
}

// The picker is built in its own scope so the dialog is gone before the grid refills. A key of 0
// counts as nothing picked.
void TfrmDemandPane::ChooseSupplier()
{
    int key = 0;
    bool picked = false;
    {
        TfrmVocsIncome picker(m_dm, this);
        picked = picker.PickRecord(key);
    }
    if (picked && key != 0)
        ShowSupplier(key);
}

void TfrmDemandPane::ShowSupplier(int supplier)
{
    const QString name = m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), supplier).trimmed();
    SetFilter(trade::DemandFilter::Supplier, supplier,
              QStringLiteral("Отображение товара от поставщика ") + name + QStringLiteral("."));
}

// Unlike the supplier picker, any picked key, 0 included, is applied.
void TfrmDemandPane::ChooseGroup()
{
    int key = 0;
    bool picked = false;
    {
        TfrmVocsGroups picker(m_dm, this);
        picked = picker.PickRecord(key);
    }
    if (picked)
        ShowGroup(key);
}

void TfrmDemandPane::ShowGroup(int group)
{
    const QString name = m_dm.ReadFieldText(QStringLiteral("GROUPS"), QStringLiteral("LNAM"), group).trimmed();
    SetFilter(trade::DemandFilter::Group, group,
              QStringLiteral("Отображение товара из группы \"") + name + QStringLiteral("\"."));
}

void TfrmDemandPane::ShowAllGoods()
{
    SetFilter(trade::DemandFilter::All, 0, QStringLiteral("Отображение всего товара со справочника."));
}

void TfrmDemandPane::ShowChart()
{
    // On the header row or an empty grid GoodsOf gives 0, and the user is warned instead.
    const int goods = GoodsOf(dinScreen->CurrentRow());
    if (goods == 0) {
        ShowWarning(this, QStringLiteral("Сначала выберите товар для анализа."));
        return;
    }
    // The sales of the three calendar months up to the period's end.
    const QDateTime end = m_period.end;
    // Starts at midnight three months before the end date and ends at the period's end.
    ShowSalesChart(m_dm, this, goods, QDateTime(end.date().addMonths(-3), QTime(0, 0)), end);
}

void TfrmDemandPane::ShowCard()
{
    const int goods = GoodsOf(dinScreen->CurrentRow());
    if (goods == 0) {
        ShowWarning(this, QStringLiteral("Сначала выберите товар для анализа."));
        return;
    }
    ShowGoodsCard(m_dm, this, goods);
}

// Saves the current order lines under trade::NoSupplierPartner when the given option is on.
void TfrmDemandPane::SaveSentOrderIf(bool optionOn)
{
    if (optionOn)
        trade::SaveSentOrder(m_dm, trade::NoSupplierPartner, OrderLines());
}

// The sent-order copy is saved before the print dialog opens, so it is kept even if printing is
// then cancelled or fails. Only the TqrepDemand form is accepted. Each quantity is printed with
// its own order cell's format, and the total shows the purchase amount with two decimals.
void TfrmDemandPane::PrintOrder()
{
    Guarded([this] {
        SaveSentOrderIf(StoreOptions(m_dm).Demand_AutoCreateDocDemandByPrint());
        TfrmSelectPrintType dialog(m_dm, this);
        dialog.setKey(className());
        dialog.ExecuteFirst(
            [this](QWidget*, TfrmSelectPrintType& d) {
                // Any other chosen form ends the command with a UserError, which Guarded shows.
                if (d.chosenClass() != QLatin1String("TqrepDemand"))
                    throw UserError(QStringLiteral("Печатная форма не найдена"));
                const QList<trade::OrderLine> lines = OrderLines();
                trade::RequireOrderedGoods(lines);
                const int colOrder = ColumnOf(kColOrder);
                TqrepDemand report(m_dm);
                for (const trade::OrderLine& line : lines) {
                    const int row = RowOfGoods(line.goods);
                    const QString format = dinScreen->data().GetCellNumberFormat(colOrder, row);
                    report.AddRecord({QStringLiteral("TYPE=DETAIL"), QStringLiteral("TvrName=") + line.name,
                                      QStringLiteral("Zakaz=") + FormatFloat(format, line.quantity.toDouble())});
                }
                const trade::OrderTotals totals = trade::ComputeOrderTotals(lines);
                report.AddRecord(
                    {QStringLiteral("TYPE=TOTAL"),
                     QStringLiteral("TotalZakaz=") + FormatFloat(QStringLiteral("#0.00"), totals.purchase.toDouble())});
                report.Run(d.withoutPreview());
            },
            this);
    });
}

void TfrmDemandPane::ExportToSpreadsheet()
{
    Guarded([this] {
        // The option is read before the export starts, so the file callback and the copy callback
        // see the same setting.
        const bool saveCopy = StoreOptions(m_dm).Demand_AutoCreateDocDemandByExcelCalc();
        // The sent order's copy is kept only for an export that made its file.
        ExportDocumentSheet(
            this, QStringLiteral("Заказ"), [this](sheets::Spreadsheet& book) { FillOrderSheet(book); },
            [this, saveCopy] { SaveSentOrderIf(saveCopy); });
    });
}

// Uses the supplier filter's key as the receiver when that filter is on, and otherwise asks. A
// cancelled or empty choice ends the command. A supplier never exported to before needs a yes
// answer. The order number is taken only when a copy will be saved, and the copy is saved only
// after RunExport reports success.
void TfrmDemandPane::ExportToExchange(int transport)
{
    Guarded([this, transport] {
        const QList<trade::OrderLine> lines = OrderLines();
        trade::RequireOrderedGoods(lines);
        int supplier = m_filter == trade::DemandFilter::Supplier ? m_filterKey : 0;
        // Short-circuit: the supplier dialog opens only when no supplier came from the filter, and
        // a false return ends the command.
        if (supplier < 1 && !ChooseOrderSupplier(m_dm, this, trade::UserMayOpenOptions(m_dm, m_dm.CurrentUserKey), supplier))
            return;
        // The dialog can return true and still leave no supplier, so this is checked again.
        if (supplier < 1)
            return;
        if (trade::ExportExchangeId(m_dm, supplier).isEmpty()
            && Messages().question(this, QStringLiteral("Экспорт"),
                                   QStringLiteral("Вы уверенны, что хотите отправить этот документ в буфер обмена?\r"
                                                  "Т.к. документы на этого поставщика вы ни разу еще не отправляли."),
                                   MessageService::Yes | MessageService::No, MessageService::No)
                != MessageService::Yes)
            return;
        const StoreOptions options(m_dm);
        const bool saveCopy = options.Demand_AutoCreateDocDemandByBuffer();
        trade::ExchangeDocument document;
        document.kind = trade::ExchangeKind::Order;
        if (saveCopy) {
            TPrivateQuery reader(m_dm);
            document.number = trade::NextOrderNumber(*reader, 0);
            reader.free();
        }
        document.date = Clock::today();
        // The PARTS record with key 0 gives the sender's name, the same record FillOrderSheet uses
        // for the owner.
        document.senderName = m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), 0);
        document.receiverName = m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), supplier);
        document.withCodes = options.Use_Barcodes();
        const int colOrder = ColumnOf(kColOrder);
        QList<trade::OrderedGoods> goods;
        for (const trade::OrderLine& line : lines)
            goods.append({line.goods, line.quantity, dinScreen->data().GetCellNumberFormat(colOrder, RowOfGoods(line.goods))});
        document.lines = trade::ExchangeLinesOfGoods(m_dm, goods);
        if (TfrmImportExportDocs::RunExport(m_dm, this, trade::ExchangeKind::Order, transport, supplier, document) && saveCopy)
            trade::SaveSentOrder(m_dm, supplier, lines);
    });
}

// Writes the title to row 0, the date and time to row 1, the column headings to row 3 and the
// order lines from row 4 on, leaving one empty row before the total. For example, two lines fill
// rows 4 and 5, and the total goes to row 7. Calc gets real numbers with a quantity style; other
// programs get text formatted like the grid cells.
void TfrmDemandPane::FillOrderSheet(sheets::Spreadsheet& book)
{
    using sheets::CellStyle;
    const bool calc = book.program() == sheets::SpreadsheetProgram::Calc;
    const QList<trade::OrderLine> lines = OrderLines();
    const QString owner = m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), 0).trimmed();
    if (!calc)
        book.SetSheetName(QStringLiteral("Печатная форма"));
    book.SetText(0, 0, QStringLiteral("Заказ для ") + owner);
    book.SetText(1, 0, QStringLiteral("от ") + Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm")));

    CellStyle heading;
    heading.borders = CellStyle::All;
    // Calc gets the general alignment and plain borders; other programs get right alignment plus
    // thick heading borders and medium cell borders.
    heading.align = calc ? CellStyle::Align::General : CellStyle::Align::Right;
    if (!calc)
        heading.thick = CellStyle::All;
    CellStyle cell;
    cell.borders = CellStyle::All;
    cell.align = calc ? CellStyle::Align::General : CellStyle::Align::Right;
    if (!calc)
        cell.medium = CellStyle::All;
    const int headingStyle = book.AddStyle(heading);
    const int textStyle = book.AddStyle(cell);
    CellStyle number = cell;
    number.numberFormat = m_quantityFormat;
    const int numberStyle = book.AddStyle(number);

    const int headingRow = 3;
    book.SetText(headingRow, 0, QStringLiteral("Наименование"), headingStyle);
    book.SetText(headingRow, 1, calc ? QStringLiteral("Кол-во") : QStringLiteral("Заказ"), headingStyle);
    int row = headingRow + 1;
    const int colOrder = ColumnOf(kColOrder);
    for (const trade::OrderLine& line : lines) {
        book.SetText(row, 0, line.name, textStyle);
        if (calc) {
            book.SetNumber(row, 1, line.quantity.toDouble(), numberStyle);
        } else {
            const QString format = dinScreen->data().GetCellNumberFormat(colOrder, RowOfGoods(line.goods));
            book.SetText(row, 1, FormatFloat(format, line.quantity.toDouble()), textStyle);
        }
        ++row;
    }
    const trade::OrderTotals totals = trade::ComputeOrderTotals(lines);
    book.SetText(row + 1, 0,
                 QStringLiteral("Общая сумма заказа: ") + FormatFloat(QStringLiteral("#0.00"), totals.purchase.toDouble()));
    book.SetColumnWidth(0, 50);
    // The second column is wider in Calc, where the quantity is a styled number instead of short
    // text.
    book.SetColumnWidth(1, calc ? 10 : 6);
}
