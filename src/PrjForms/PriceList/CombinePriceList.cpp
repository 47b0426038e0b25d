/*
 * A window that shows, edits and outputs a combined price list. BuildGrid reads every price-list
 * row, keeps those that suit the show mode in m_rows, and writes them to the dinScreen grid. Grid
 * row r holds m_rows[r-1], with row 0 as the title row. Toolbar actions change an entry's sign,
 * link or unlink a supplier offer, or recalculate everything, each writing through trade functions
 * and then rebuilding the grid or rewriting a single row; run turns std::exception into a message.
 * Print and Export switch to price-list mode and build a separate three-column grid from m_rows.
 * TfrmViewPrice is a modal dialog that filters supplier offers by name, code and producer, and
 * Choose passes the chosen offer's supplier, name and price back.
 */
#include "PriceList/CombinePriceList.h"

#include "core/Clock.h"
#include "core/MessageTexts.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reportgrid/view/DingerPrint.h"
#include "reports/ReportLayout.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using reports::TagYes;

// Colours of the marks, 0x00BBGGRR.
constexpr TDingerColor White = 0x00FFFFFF;
constexpr TDingerColor Grey = 0x00C0C0C0;
constexpr TDingerColor SkyBlue = 0x00F0CAA6;
constexpr TDingerColor Red = 0x000000FF;
constexpr TDingerColor Yellow = 0x0000FFFF;
constexpr TDingerColor ButtonFace = 0x8000000F;

// Tags and Col list the grid columns in the same order, so Tags[col] is the tag of grid column
// col.
const QStringList Tags
    = {QStringLiteral("COL_NAME"), QStringLiteral("COL_PRICE"), QStringLiteral("COL_KOL"), QStringLiteral("COL_UCH"),
       QStringLiteral("COL_PERC"), QStringLiteral("COL_NMSUP"), QStringLiteral("COL_SUPP")};
enum Col { Name, Price, Kol, Uch, Perc, NameAtSupplier, Supplier };

// Price-list mode shows included entries (always or plain), and the other mode shows all the rest.
bool Shown(int sign, TfrmCombinePriceList::ShowMode mode)
{
    const bool in = sign == trade::AlwaysIncluded || sign == trade::Included;
    return mode == TfrmCombinePriceList::ShowMode::PriceList ? in : !in;
}

QLabel* Swatch(QWidget* parent, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(24, 14);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background:%1; border:1px solid gray").arg(color.name()));
    return label;
}

QColor ToQColor(TDingerColor c)
{
    // Unpacks 0x00BBGGRR into red, green and blue. For example, Red 0x000000FF gives (255, 0, 0),
    // and SkyBlue 0x00F0CAA6 gives (166, 202, 240).
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::function<void(TfrmViewPrice&)>& ViewerRunner()
{
    // One runner for the whole process. When it is set, Choose shows the viewer and calls the
    // runner instead of exec.
    static std::function<void(TfrmViewPrice&)> runner;
    return runner;
}

} // namespace

TfrmCombinePriceList::TfrmCombinePriceList(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmOnTaskBar(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmCombinePriceList"));
    setWindowTitle(QStringLiteral("Прайс-лист"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tlbarCommands = new QToolBar(this);
    tlbarCommands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actUpdate = tlbarCommands->addAction(QStringLiteral("Обновить"));
    actUpdate->setToolTip(QStringLiteral("Автоматически пересчитать и сохранить прайс-лист"));
    actInclude = tlbarCommands->addAction(QStringLiteral("Исключить"));
    actAlways = tlbarCommands->addAction(QStringLiteral("Всегда"));
    actAlways->setCheckable(true);
    tlbarCommands->addSeparator();
    tlbarCommands->addWidget(new QLabel(QStringLiteral(" Показать: "), this));
    cmbShow = new QComboBox(this);
    cmbShow->addItems({QStringLiteral("Прайс-лист"), QStringLiteral("Товар, не вошедший в прайс-лист")});
    tlbarCommands->addWidget(cmbShow);
    tlbarCommands->addSeparator();
    actLink = tlbarCommands->addAction(QStringLiteral("  Связать  "));
    actLink->setToolTip(QStringLiteral("Связывание с прайс-листами программы Tarifo"));
    actLink->setShortcut(Qt::Key_F6);
    actUnlink = tlbarCommands->addAction(QStringLiteral("Отвязать"));
    actUnlink->setShortcut(Qt::Key_F7);
    actPrint = tlbarCommands->addAction(QStringLiteral("Печать"));
    actPrint->setToolTip(QStringLiteral("Печать прайс-листа"));
    actExport = tlbarCommands->addAction(QStringLiteral("Экспорт"));
    actExport->setToolTip(QStringLiteral("Экспорт прайс-листа"));
    actClose = tlbarCommands->addAction(QStringLiteral("Закрыть"));
    // Window-wide context, so F6 and F7 work wherever the focus is in this window.
    for (QAction* a : {actLink, actUnlink})
        a->setShortcutContext(Qt::WindowShortcut);
    layout->addWidget(tlbarCommands);
    lblHead = new QLabel(this);
    lblHead->setObjectName(QStringLiteral("lblHead"));
    QFont headFont = lblHead->font();
    headFont.setBold(true);
    lblHead->setFont(headFont);
    lblFix = new QLabel(this);
    layout->addWidget(lblHead);
    layout->addWidget(lblFix);
    dinScreen = new TfrmDingerF3_Intermediate(this);
    dinScreen->setObjectName(QStringLiteral("dinScreen"));
    layout->addWidget(dinScreen, 1);

    // The legend of the marks.
    auto* legend = new QWidget(this);
    auto* grid = new QGridLayout(legend);
    grid->addWidget(new QLabel(QStringLiteral("Признаки:"), legend), 0, 0);
    const std::pair<TDingerColor, QString> marks[] = {
        {Grey, QStringLiteral("- цена поставщика взята из остатков склада")},
        {SkyBlue, QStringLiteral("- цена поставщика взята из прайс-листа в программе Tarifo")},
        {Red, QStringLiteral("- поставщик больше не предлагает товар в своем прайс-листе в программе Tarifo")},
    };
    int line = 0;
    for (const auto& [color, text] : marks) {
        grid->addWidget(Swatch(legend, ToQColor(color)), line, 1);
        grid->addWidget(new QLabel(text, legend), line++, 2);
    }
    // The yellow mark's text is set by SetShowMode, because its meaning depends on the mode.
    grid->addWidget(Swatch(legend, ToQColor(Yellow)), line, 1);
    lblLegendFixed = new QLabel(legend);
    grid->addWidget(lblLegendFixed, line, 2);
    grid->setColumnStretch(3, 1);
    layout->addWidget(legend);

    // The rules are read once, here, and used by every later price, percent and unlink edit.
    m_rules = trade::ReadPriceRules(dm);
    // A replaceable hook that Link calls. By default it opens the supplier-offer viewer on the
    // configured folder.
    chooseOffer = [this](const QString& goodsName, QString& supplier, QString& offerName, Money& price) {
        return TfrmViewPrice::Choose(m_dm, this, priceListsFolder(), goodsName, supplier, offerName, price);
    };
    // Only entry rows are editable, and only in the Price and Perc columns; the title row never
    // is.
    dinScreen->OnCanEdit = [this](int col, int row) { return EntryAt(row) && (col == Price || col == Perc); };
    dinScreen->OnSetEditText = [this](int col, int row, const QString& text) { run([&] { TypeInto(row, Tags[col], text); }); };
    // Queued, so updateButtons runs after this callback returns and reads the row that is current
    // once the selection has settled.
    dinScreen->OnSelectCell = [this](int, int, bool&) {
        QMetaObject::invokeMethod(
            this, [this] { updateButtons(); }, Qt::QueuedConnection);
    };
    connect(actUpdate, &QAction::triggered, this, &TfrmCombinePriceList::Recalculate);
    connect(actInclude, &QAction::triggered, this, &TfrmCombinePriceList::ToggleInclusion);
    connect(actAlways, &QAction::triggered, this, &TfrmCombinePriceList::SetAlways);
    connect(cmbShow, &QComboBox::activated, this, [this](int index) { SetShowMode(ShowMode(index)); });
    connect(actLink, &QAction::triggered, this, &TfrmCombinePriceList::Link);
    connect(actUnlink, &QAction::triggered, this, &TfrmCombinePriceList::Unlink);
    connect(actPrint, &QAction::triggered, this, &TfrmCombinePriceList::Print);
    connect(actExport, &QAction::triggered, this, &TfrmCombinePriceList::Export);
    connect(actClose, &QAction::triggered, this, &QWidget::close);
}

TfrmCombinePriceList::~TfrmCombinePriceList() = default;

template <class F>
void TfrmCombinePriceList::run(F&& command)
{
    // Only std::exception is caught and shown as a message; anything else propagates.
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

QString TfrmCombinePriceList::priceListsFolder() const
{
    return StoreOptions(m_dm).TarifoPath();
}

void TfrmCombinePriceList::Open()
{
    const StoreOptions options(m_dm);
    // A blank caption leaves the window title alone and shows a prompt to press the update button.
    const QString caption = options.CaptionString().trimmed();
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
        lblHead->setText(caption);
    } else {
        lblHead->setText(QStringLiteral("Для формирования прайс-листа нажмите кнопку 'Обновить'"));
    }
    lblFix->setText(QStringLiteral("При обновлении прайс-листа фиксируется ")
                    + (m_rules.fixedSalePrice ? QStringLiteral("продажная цена относительно закупочной цены")
                                              : QStringLiteral("процент наценки относительно закупочной цены")));
    // SetShowMode builds the grid first, so the saved column widths loaded next override
    // BuildGrid's default widths.
    SetShowMode(ShowMode::PriceList);
    dinScreen->LoadColWidths(className(), m_dm);
    showMaximized();
    dinScreen->drgrdDinger()->setFocus();
}

void TfrmCombinePriceList::BuildGrid()
{
    TCursorGuard cursor;
    TDingerDataIntermediate& grid = dinScreen->data();
    grid.BeginUpdate();
    // EndUpdate runs on every exit from BuildGrid, including when reading the price list throws.
    struct EndUpdate {
        TDingerDataIntermediate& grid;
        ~EndUpdate() { grid.EndUpdate(); }
    } endUpdate{grid};
    reports::ReportLayout out(grid);
    out.Start();
    grid.SetHorzLines(true);
    grid.SetVertLines(true);
    const int header = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    const QStringList titles = {
        QStringLiteral("Наименование товара"), QStringLiteral("Цена прод."), QStringLiteral("В наличии"),
        QStringLiteral("Цена пост."),          QStringLiteral("% нац."),     QStringLiteral("Наименование у поставщика (Tarifo)"),
        QStringLiteral("Поставщик (Tarifo)")};
    for (int i = 0; i < Tags.size(); ++i) {
        const int col = out.NewTaggedCol(Tags[i]);
        out.Text(col, header, titles[i], 1);
        grid.SetCellColor(col, header, ButtonFace);
        grid.SetCellBorders(col, header, -1, -1, 1, -1);
    }
    // m_rows is filled in grid order, and each row is appended before writeFigures, which reads
    // m_rows[row - 1].
    m_rows.clear();
    for (const trade::PriceListRow& r : trade::ReadPriceList(m_dm)) {
        if (!Shown(r.entry.sign, m_mode))
            continue;
        // Each row carries the entry key, the gone flag and the sign as technical parameters.
        const int row = out.NewRow(
            {QStringLiteral("ROW_TVR"), QStringLiteral("ROW_TVRID"), QStringLiteral("ROW_GONELINK"), QStringLiteral("ROW_SIGN")},
            {TagYes, QString::number(r.entry.key), QString::number(r.entry.gone), QString::number(r.entry.sign)});
        m_rows.append(r);
        writeFigures(row);
    }
    out.Finish();
    grid.SetFixedRows(1);
    // Default widths in Col order; LoadColWidths replaces them wherever it is called afterwards.
    const int widths[] = {300, 80, 80, 80, 50, 300, 300};
    for (int col = 0; col < Tags.size(); ++col)
        grid.SetColWidth(col, widths[col]);
    // The rebuilt grid may have a different row current, so the buttons are refreshed.
    updateButtons();
}

void TfrmCombinePriceList::writeFigures(int row)
{
    // The row must be between 1 and m_rows.size().
    const trade::PriceListRow& r = m_rows[row - 1];
    TDingerDataIntermediate& grid = dinScreen->data();
    const trade::PriceEntry& e = r.entry;
    grid.PutCellText(Name, row, r.name, 0);
    for (const auto& [col, value] : {std::pair{Price, e.prod}, {Kol, e.quantity}, {Uch, e.uch}, {Perc, e.perc}})
        grid.PutCellNumber(col, row, 1, QString(), value);
    grid.PutCellText(NameAtSupplier, row, e.supplierName, 0);
    grid.PutCellText(Supplier, row, e.supplier, 0);
    // Refreshed so the technical parameters follow the sign and gone flag after edits.
    grid.T_Set_TechnoParam_byRow(row, {QStringLiteral("ROW_GONELINK"), QStringLiteral("ROW_SIGN")},
                                 {QString::number(e.gone), QString::number(e.sign)});
    paintRow(row);
}

void TfrmCombinePriceList::paintRow(int row)
{
    const trade::PriceEntry& e = m_rows[row - 1].entry;
    TDingerDataIntermediate& grid = dinScreen->data();
    // A fixed sign (always included or always excluded) paints the name, price and stock cells
    // yellow.
    const bool fixed = e.sign == trade::AlwaysIncluded || e.sign == trade::AlwaysExcluded;
    for (int col = Name; col <= Kol; ++col)
        grid.SetCellColor(col, row, fixed ? Yellow : White);
    for (int col = Uch; col <= Supplier; ++col)
        grid.SetCellColor(col, row, White);
    // A gone offer wins and paints the supplier cells red. A linked entry with stock paints only
    // the supplier names grey, and a linked entry without stock paints all the supplier cells sky
    // blue. Unlinked entries stay white.
    if (e.gone == 1) {
        for (int col : {Uch, Perc, NameAtSupplier, Supplier})
            grid.SetCellColor(col, row, Red);
    } else if (e.linked() && !e.quantity.isZero()) {
        for (int col : {NameAtSupplier, Supplier})
            grid.SetCellColor(col, row, Grey);
    } else if (e.linked()) {
        for (int col : {Uch, Perc, NameAtSupplier, Supplier})
            grid.SetCellColor(col, row, SkyBlue);
    }
    for (int col = Name; col <= Supplier; ++col)
        grid.SetCellBorders(col, row, 1, 1, 1, 1);
}

const trade::PriceEntry* TfrmCombinePriceList::EntryAt(int row) const
{
    // Row 0 (the title row) and rows past the end give nullptr.
    return row >= 1 && row <= m_rows.size() ? &m_rows[row - 1].entry : nullptr;
}

int TfrmCombinePriceList::RowOfEntry(int entryKey) const
{
    // Returns -1 when the entry is not shown in the current mode.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].entry.key == entryKey)
            return i + 1;
    return -1;
}

int TfrmCombinePriceList::currentEntryRow() const
{
    const int row = dinScreen->CurrentRow();
    return EntryAt(row) ? row : -1;
}

void TfrmCombinePriceList::TypeInto(int row, const QString& columnTag, const QString& text)
{
    const trade::PriceEntry* entry = EntryAt(row);
    if (!entry)
        return;
    Money value;
    // Unreadable text leaves the entry unchanged.
    if (!ReadTypedNumberOrWarn(this, text, value))
        return;
    // The Perc column sets the percent; any other tag sets the sale price, since only these two
    // columns are editable.
    trade::PriceEntry changed = columnTag == QLatin1String("COL_PERC") ? trade::SetEntryPercent(m_dm, *entry, value, m_rules)
                                                                       : trade::SetEntryPrice(m_dm, *entry, value, m_rules);
    // Only this row is rewritten; no rebuild happens, so the row keeps its place even if its sign
    // changed.
    m_rows[row - 1].entry = changed;
    writeFigures(row);
}

void TfrmCombinePriceList::updateButtons()
{
    const trade::PriceEntry* entry = EntryAt(dinScreen->CurrentRow());
    actInclude->setEnabled(entry != nullptr);
    actAlways->setEnabled(entry != nullptr);
    if (!entry)
        return;
    // The button texts and tooltips follow whether the entry is included. Always is checked for
    // either fixed sign.
    const bool in = entry->sign == trade::AlwaysIncluded || entry->sign == trade::Included;
    actInclude->setText(in ? QStringLiteral("Исключить") : QStringLiteral("Добавить"));
    actInclude->setToolTip(in ? QStringLiteral("Исключить из итогового прайс-листа")
                              : QStringLiteral("Добавить в итоговый прайс-лист"));
    actAlways->setToolTip(in ? QStringLiteral("Товар всегда в итоговом прайс-листе с фиксированной продажной ценой")
                             : QStringLiteral("Товар всегда НЕ в итоговом прайс-листе"));
    actAlways->setChecked(entry->sign == trade::AlwaysIncluded || entry->sign == trade::AlwaysExcluded);
}

void TfrmCombinePriceList::Recalculate()
{
    TCursorGuard cursor;
    try {
        const trade::PriceListRecalculation done = trade::RecalculatePriceList(m_dm, priceListsFolder(), Clock::now());
        setWindowTitle(done.caption);
        lblHead->setText(done.caption);
    } catch (const std::exception& e) {
        // The caption is written in every case.
        const QString caption = StoreOptions(m_dm).CaptionString();
        if (!caption.isEmpty()) {
            setWindowTitle(caption);
            lblHead->setText(caption);
        }
        ShowErrorMessage(this, e);
    }
    // The grid is rebuilt even after a failed recalculation, and then the saved column widths are
    // applied again.
    run([this] {
        BuildGrid();
        dinScreen->LoadColWidths(className(), m_dm);
    });
}

void TfrmCombinePriceList::ToggleInclusion()
{
    run([this] {
        const trade::PriceEntry* entry = EntryAt(dinScreen->CurrentRow());
        if (!entry)
            return;
        // After the toggle, the rebuild drops the row from view, because the mode shows only one
        // side of inclusion.
        trade::WriteEntrySign(m_dm, entry->key, trade::ToggledInclusion(entry->sign));
        BuildGrid();
    });
}

void TfrmCombinePriceList::SetAlways(bool pressed)
{
    run([&] {
        const trade::PriceEntry* entry = EntryAt(dinScreen->CurrentRow());
        if (!entry)
            return;
        // The key is copied before BuildGrid replaces m_rows, which leaves the entry pointer
        // invalid.
        const int key = entry->key;
        trade::WriteEntrySign(m_dm, key, trade::AlwaysSign(entry->sign, pressed));
        const int col = dinScreen->CurrentCol();
        BuildGrid();
        const int row = RowOfEntry(key);
        // The same cell is made current again if the entry is still shown after the rebuild.
        if (row > 0)
            dinScreen->SetCurrentCell(col, row);
        updateButtons();
    });
}

void TfrmCombinePriceList::SetShowMode(ShowMode mode)
{
    m_mode = mode;
    // Keeps the combo box in step when the mode is set from code.
    cmbShow->setCurrentIndex(int(mode));
    lblLegendFixed->setText(mode == ShowMode::PriceList
                                ? QStringLiteral("- товар ВСЕГДА в прайс-листе с фиксированной продажной ценой")
                                : QStringLiteral("- товар ВСЕГДА НЕ в прайс-листе"));
    run([this] { BuildGrid(); });
}

void TfrmCombinePriceList::Link()
{
    run([this] {
        // Warns and stops when the supplier price lists are unavailable, or when the current row
        // is not an entry.
        if (!trade::SupplierPriceLists::Available(priceListsFolder())) {
            ShowWarning(this, trade::PriceListMsg::NoProgram);
            return;
        }
        const int row = currentEntryRow();
        if (row < 0) {
            ShowWarning(this, trade::PriceListMsg::HeaderRow);
            return;
        }
        QString supplier, offerName;
        Money price;
        QString goodsName = m_rows[row - 1].name;
        // An empty hook, or a viewer closed without linking, leaves the entry untouched.
        if (!chooseOffer || !chooseOffer(goodsName.trimmed(), supplier, offerName, price))
            return;
        // The linked entry replaces the old one, and only this row is rewritten.
        m_rows[row - 1].entry = trade::LinkEntry(m_dm, m_rows[row - 1].entry, supplier, offerName, price);
        writeFigures(row);
    });
}

void TfrmCombinePriceList::Unlink()
{
    run([this] {
        const int row = currentEntryRow();
        // Unlinking only applies to entries that are linked.
        if (row < 0 || !m_rows[row - 1].entry.linked())
            return;
        m_rows[row - 1].entry = trade::UnlinkEntry(m_dm, m_rows[row - 1].entry, m_rules, Clock::today());
        writeFigures(row);
    });
}

void TfrmCombinePriceList::buildOutputGrid(TDingerDataIntermediate& out) const
{
    reports::ReportLayout layout(out);
    layout.Start();
    const int name = layout.NewTaggedCol(QStringLiteral("COL_NAME"));
    const int price = layout.NewTaggedCol(QStringLiteral("COL_PRICE"));
    const int stock = layout.NewTaggedCol(QStringLiteral("COL_KOL"));
    // The title line joins the PARTS LNAM read for key 0 with today's date.
    layout.Text(name, layout.NewRow(),
                QStringLiteral("Прайс лист \"") + m_dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), 0)
                    + QStringLiteral("\" от ") + reports::DayText(Clock::today()));
    const int header = layout.NewRow();
    layout.Text(name, header, QStringLiteral("Наименование"), 1);
    layout.Text(price, header, QStringLiteral("Цена прод."), 1);
    layout.Text(stock, header, QStringLiteral("В наличии"), 1);
    layout.Box(name, stock, header);
    // m_rows holds only included entries here, because Print and Export switch to price-list mode
    // first.
    for (const trade::PriceListRow& r : m_rows) {
        const int row = layout.NewRow();
        layout.Text(name, row, r.name);
        // A long name wraps onto more lines of its row on paper.
        out.SetCellWordWrap(name, row, true);
        layout.Number(price, row, r.entry.prod);
        layout.Number(stock, row, r.entry.quantity);
    }
    layout.Finish();
    out.SetColWidth(name, 350);
    out.SetColWidth(price, 80);
    out.SetColWidth(stock, 80);
}

void TfrmCombinePriceList::Print()
{
    run([this] {
        // Also switches the on-screen grid to price-list mode, which is what fills m_rows for
        // buildOutputGrid.
        SetShowMode(ShowMode::PriceList);
        TfrmDingerF3_Intermediate hidden;
        buildOutputGrid(hidden.data());
        // Prints the whole used range of the hidden grid.
        PrintGrid(m_dm, className(), this, hidden, 0, 0, hidden.data().DataColCount() - 1, hidden.data().DataRowCount() - 1);
    });
}

void TfrmCombinePriceList::Export()
{
    run([this] {
        SetShowMode(ShowMode::PriceList);
        TfrmDingerF3_Intermediate hidden;
        buildOutputGrid(hidden.data());
        hidden.ExportToSpreadsheet(0, 0, hidden.data().DataColCount() - 1, hidden.data().DataRowCount() - 1,
                                   QStringLiteral("Прайс лист"));
    });
}

void TfrmCombinePriceList::closeEvent(QCloseEvent* event)
{
    try {
        dinScreen->SaveColWidths(className(), m_dm);
    } catch (const std::exception&) {
        // The layout is a convenience; closing goes on.
    }
    TfrmOnTaskBar::closeEvent(event);
}

// ------------------------------------------------------------ viewer

TfrmViewPrice::TfrmViewPrice(TdtmdlDataStoreProto& dm, trade::SupplierPriceLists& lists, const QString& goodsName, QWidget* owner)
    : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmViewPrice"));
    setWindowTitle(QStringLiteral("Прайс-листы поставщиков"));
    auto* layout = new QVBoxLayout(this);
    lblGoods = new QLabel(QStringLiteral("Название товара: ") + goodsName, this);
    layout->addWidget(lblGoods);
    auto* filters = new QGridLayout;
    // The name filter starts with the first word of the goods name.
    edtName = new QLineEdit(goodsName.section(QLatin1Char(' '), 0, 0), this);
    edtCode = new QLineEdit(this);
    edtProducer = new QLineEdit(this);
    filters->addWidget(new QLabel(QStringLiteral("Фильтр по наименованию (Ctrl+F):"), this), 0, 0);
    filters->addWidget(edtName, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Фильтр по коду (Ctrl+K):"), this), 1, 0);
    filters->addWidget(edtCode, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Фильтр по производителю (Ctrl+P):"), this), 2, 0);
    filters->addWidget(edtProducer, 2, 1);
    layout->addLayout(filters);
    layout->addWidget(new QLabel(QStringLiteral("Товар у поставщиков"), this));
    // Offers are read from the supplier price-list database, so lists must outlive this dialog;
    // Choose keeps it alive until the viewer is gone.
    qryOffers = new Query(lists.database(), this);
    dbgrdOffers = new TDBGrid(this);
    dbgrdOffers->setQuery(qryOffers);
    SetGridColumns(dbgrdOffers,
                   {{QStringLiteral("SKOD"), Qt::AlignLeft, QStringLiteral("Код"), 80},
                    {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Наименование"), 300},
                    {QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("е.и."), 50},
                    {QStringLiteral("SUPPNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 160},
                    {QStringLiteral("PRODUCER"), Qt::AlignLeft, QStringLiteral("Производитель"), 140},
                    {QStringLiteral("CENA1"), Qt::AlignRight, QStringLiteral("Цена"), 80},
                    {QStringLiteral("EXPDAT"), Qt::AlignLeft, QStringLiteral("Срок годн."), 90},
                    {QStringLiteral("PDAT"), Qt::AlignLeft, QStringLiteral("Дата прайса"), 90}});
    layout->addWidget(dbgrdOffers, 1);
    lblFullName = new QLabel(QStringLiteral("Полное название:"), this);
    layout->addWidget(lblFullName);
    auto* buttons = new QHBoxLayout;
    auto* link = new QPushButton(QStringLiteral("  Связать  "), this);
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    buttons->addStretch(1);
    buttons->addWidget(link);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(link, &QPushButton::clicked, this, &TfrmViewPrice::LinkCurrent);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgrdOffers, &TDBGrid::activated, this, &TfrmViewPrice::LinkCurrent);
    // The full-name label follows the current offer and is empty when there are no offers.
    connect(qryOffers, &Query::currentChanged, this, [this] {
        lblFullName->setText(QStringLiteral("Полное название: ")
                             + (qryOffers->isEmpty() ? QString() : qryOffers->field(QStringLiteral("LNAM")).asString()));
    });
    for (QLineEdit* edit : {edtName, edtCode, edtProducer})
        edit->installEventFilter(this);
    Refresh();
}

TfrmViewPrice::~TfrmViewPrice() = default;

void TfrmViewPrice::Refresh()
{
    qryOffers->close();
    // Parameters are cleared because SKOD and PMASK are bound only when their filters are filled.
    qryOffers->clearParams();
    QStringList& sql = qryOffers->sql;
    sql = {QStringLiteral("SELECT P.*, S.LNAM SUPPNAM FROM PRICES P, PARTS S"),
           QStringLiteral("WHERE (P.LNAM COLLATE PXW_CYRL) CONTAINING :MASK")};
    qryOffers->setParam(QStringLiteral("MASK"), edtName->text());
    if (!edtCode->text().trimmed().isEmpty()) {
        sql << QStringLiteral("and P.SKOD=:SKOD");
        qryOffers->setParam(QStringLiteral("SKOD"), edtCode->text().trimmed());
    }
    if (!edtProducer->text().trimmed().isEmpty()) {
        sql << QStringLiteral("and (P.PRODUCER COLLATE PXW_CYRL) CONTAINING :PMASK");
        qryOffers->setParam(QStringLiteral("PMASK"), edtProducer->text().trimmed());
    }
    // The join is added after the optional filters, so every condition chains with AND.
    sql << QStringLiteral("AND S.PRKEY=P.LSUPP") << QStringLiteral("ORDER BY UPPER(P.LNAM)");
    qryOffers->open();
}

void TfrmViewPrice::LinkCurrent()
{
    // Without a current offer, nothing is linked.
    if (!qryOffers->isOpen() || qryOffers->isEmpty() || qryOffers->recNo() < 0)
        return;
    try {
        price = qryOffers->field(QStringLiteral("CENA1")).asMoney();
        supplier = qryOffers->field(QStringLiteral("SUPPNAM")).asString();
        offerName = qryOffers->field(QStringLiteral("LNAM")).asString();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    // linked is set only after all three fields were read without error.
    linked = true;
    accept();
}

bool TfrmViewPrice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving the name filter clears the code filter, and leaving the code filter clears the
        // name filter, so only one of them applies; the producer filter is kept.
        if (watched == edtName)
            edtCode->clear();
        else if (watched == edtCode)
            edtName->clear();
        if (watched == edtName || watched == edtCode || watched == edtProducer) {
            try {
                Refresh();
            } catch (const std::exception& e) {
                ShowErrorMessage(this, e);
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter in a filter edit moves the focus to the offers grid; the resulting focus-out
        // refreshes the list. The key is consumed here.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            dbgrdOffers->setFocus();
            return true;
        }
    }
    return TfrmFormUseWndParent::eventFilter(watched, event);
}

void TfrmViewPrice::SetRunner(std::function<void(TfrmViewPrice&)> runner)
{
    ViewerRunner() = std::move(runner);
}

bool TfrmViewPrice::Choose(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& folder, const QString& goodsName,
                           QString& supplier, QString& offerName, Money& price)
{
    std::unique_ptr<trade::SupplierPriceLists> lists;
    try {
        // Failing to open the supplier price lists shows a warning and returns false.
        lists = std::make_unique<trade::SupplierPriceLists>(dm, folder);
    } catch (const std::exception&) {
        ShowWarning(owner, trade::PriceListMsg::ConnectFailed);
        return false;
    }
    TfrmViewPrice viewer(dm, *lists, goodsName, owner);
    viewer.setWindowModality(Qt::ApplicationModal);
    // With a runner, the viewer is shown and the runner drives it. Otherwise it opens maximised
    // and modal through exec.
    if (const auto& runner = ViewerRunner()) {
        viewer.show();
        runner(viewer);
    } else {
        viewer.showMaximized();
        viewer.exec();
    }
    // The output arguments are changed only when an offer was linked.
    if (!viewer.linked)
        return false;
    supplier = viewer.supplier;
    offerName = viewer.offerName;
    price = viewer.price;
    return true;
}
