/*
 * Runs the dialog that matches each imported line's name with internal catalog goods for one
 * partner. The lines live in the caller's list. BuildGrid reads their names, fetches the stored
 * pairs through trade::PairedGoods, and lays out one grid row per line, keeping the name, code,
 * goods key and unit as row parameters beside the visible cells. Choosing, creating and confirming
 * all read those row parameters back rather than the lines, and Confirm finally writes each line's
 * goods. Hooks kept in a function-local static let the modal run and the catalog pick be replaced.
 * Setup must come before any other call, because the grid is built from m_lines.
 */
#include "Doc/Import/ImportGoods.h"

#include "Vocs/VocsTvr.h"
#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "widgets/ErrorMessage.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These are row and column parameter keys. Rows and columns are found by these keys, not by
// position, and the header row is the one whose kRowHeader parameter is "Y".
const QString kRowHeader = QStringLiteral("ROW_HEADER");
const QString kRowName = QStringLiteral("ROW_TVR_NAME");
const QString kRowCode = QStringLiteral("ROW_TVR_CODE");
const QString kRowGoods = QStringLiteral("ROW_TVR_ID");
const QString kRowUnit = QStringLiteral("ROW_TVR_EI");
const QString kColImported = QStringLiteral("COL_IMPORT_TVR_NAME");
const QString kColInternal = QStringLiteral("COL_INTERNAL_TVR_NAME");

// Colours as the grid keeps them (blue, green, red from the high byte down).
constexpr TDingerColor kHeaderColor = 0x00F0CAA6; // light blue
constexpr TDingerColor kOddColor = 0x00FFFFFF; // white
constexpr TDingerColor kEvenColor = 0x00F0FBFF; // cream

// There is one hook set for the process, shared by every dialog; SetImportGoodsHooks overwrites it
// with a copy.
TImportGoodsHooks& Hooks()
{
    static TImportGoodsHooks hooks;
    return hooks;
}

// With a pickGoods hook set, the catalog window is never created. Otherwise the catalog is deleted
// on both the normal path and the throwing path, and goods is passed on by reference to
// PickRecord.
bool PickGoods(TdtmdlDataStoreProto& dm, QWidget* owner, const QString& caption, int& goods)
{
    if (Hooks().pickGoods)
        return Hooks().pickGoods(owner, caption, goods);
    auto* catalog = new TfrmVocsTvr(dm, owner);
    bool chosen = false;
    try {
        catalog->SetPickCaption(caption);
        chosen = catalog->PickRecord(goods);
    } catch (...) {
        delete catalog;
        throw;
    }
    delete catalog;
    return chosen;
}

} // namespace

void SetImportGoodsHooks(const TImportGoodsHooks& hooks)
{
    Hooks() = hooks;
}

TfrmImportGoods::TfrmImportGoods(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmImportGoods"));
    setWindowTitle(QStringLiteral("Товары из импортируемого документа"));
    auto* layout = new QVBoxLayout(this);
    auto* commands = new QHBoxLayout;
    btnChoose = new QPushButton(QStringLiteral("Выбрать товар"), this);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    btnChoose->setToolTip(QStringLiteral("Выбрать внутренее наименование для импортируемого товара"));
    btnCreate = new QPushButton(QStringLiteral("Создать наименования"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    commands->addWidget(btnChoose);
    commands->addWidget(btnCreate);
    commands->addStretch(1);
    layout->addLayout(commands);

    dinGoods = new TfrmDingerF3_Intermediate(this);
    dinGoods->setObjectName(QStringLiteral("dinGoods"));
    layout->addWidget(dinGoods, 1);

    AddOkCancelRow(this, layout, btnOk, btnCancel);

    auto* chooseAction = new QAction(QStringLiteral("Выбрать внутренний товар"), this);
    chooseAction->setShortcut(Qt::Key_F2);
    chooseAction->setShortcutContext(Qt::WindowShortcut);
    addAction(chooseAction);
    // The same action serves the F2 shortcut anywhere in the window and the grid's context menu.
    dinGoods->OnPopupMenu = [chooseAction](QMenu& menu) { menu.addAction(chooseAction); };

    // Wraps a member so that a std::exception it throws is shown in this window instead of leaving
    // the slot. Other exception types are not caught here.
    auto guarded = [this](void (TfrmImportGoods::*work)()) {
        return [this, work] {
            try {
                (this->*work)();
            } catch (const std::exception& e) {
                ShowErrorMessage(this, e);
            }
        };
    };
    connect(btnChoose, &QPushButton::clicked, this, guarded(&TfrmImportGoods::ChooseGoods));
    connect(chooseAction, &QAction::triggered, this, guarded(&TfrmImportGoods::ChooseGoods));
    connect(btnCreate, &QPushButton::clicked, this, guarded(&TfrmImportGoods::CreateNames));
    connect(btnOk, &QPushButton::clicked, this, guarded(&TfrmImportGoods::Confirm));
    // Cancel goes through the overridden reject, which asks before closing.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmImportGoods::reject);
}

TfrmImportGoods::~TfrmImportGoods() = default;

// The pointer is kept, not a copy, because Confirm writes the goods into the caller's list.
void TfrmImportGoods::Setup(QList<trade::ImportedLine>* lines, int partner)
{
    m_lines = lines;
    m_partner = partner;
    BuildGrid();
}

void TfrmImportGoods::BuildGrid()
{
    TDingerDataIntermediate& grid = dinGoods->data();
    QStringList names;
    for (const trade::ImportedLine& line : *m_lines)
        names << line.name;
    // pairs is indexed by line position, one entry per name sent, and goods -1 marks a name that
    // has no pair yet.
    const QList<trade::NamePair> pairs = trade::PairedGoods(m_dm, names, m_partner);

    // The grid is rebuilt from scratch between BeginUpdate and EndUpdate: cells are cleared,
    // counters are reset, and a header row and two marked columns are created.
    grid.BeginUpdate();
    dinGoods->SetGridLines(false);
    grid.ClearCells();
    grid.ResetCounters();
    const int header = grid.NewRow();
    const int imported = grid.NewCol();
    const int internal = grid.NewCol();
    grid.T_Set_TechnoParam_byRow(header, {kRowHeader}, {QStringLiteral("Y")});
    grid.T_Set_TechnoParam_byCol(imported, {kColImported}, {QStringLiteral("Y")});
    grid.T_Set_TechnoParam_byCol(internal, {kColInternal}, {QStringLiteral("Y")});
    grid.SetCellText(imported, header, QStringLiteral("Импортируемое наименование"));
    grid.SetCellText(internal, header, QStringLiteral("Внутреннее наименование"));
    grid.SetCellColor(imported, header, kHeaderColor);
    grid.SetCellColor(internal, header, kHeaderColor);
    for (int i = 0; i < m_lines->size(); ++i) {
        const trade::ImportedLine& line = (*m_lines)[i];
        const int row = grid.NewRow();
        // The goods key is stored as text, so -1 becomes "-1", the value CreateNames looks for.
        grid.T_Set_TechnoParam_byRow(row, {kRowName, kRowCode, kRowGoods, kRowUnit},
                                     {line.name, line.code, QString::number(pairs[i].goods), line.unit});
        grid.SetCellText(imported, row, line.name);
        grid.SetCellText(internal, row, pairs[i].goods == -1 ? QString() : pairs[i].goodsName);
        // Colours alternate by grid row number: odd rows are white and even rows cream.
        const TDingerColor color = row % 2 == 1 ? kOddColor : kEvenColor;
        grid.SetCellColor(imported, row, color);
        grid.SetCellColor(internal, row, color);
    }
    grid.SyncCounters();
    grid.SetColWidth(imported, 350);
    grid.SetColWidth(internal, 350);
    grid.SetGridSize(0, 0, grid.MAX_QUANT_COLS, grid.MAX_QUANT_ROWS);
    grid.EndUpdate();
}

// The key is written under kRowGoods at column 0 of the row. The name goes into the internal
// column, found by its parameter; if that column is not found, only the key changes.
void TfrmImportGoods::setRowGoods(int row, int goods, const QString& goodsName)
{
    TDingerDataIntermediate& grid = dinGoods->data();
    grid.SetCellParam(0, row, QString::number(goods), kRowGoods);
    int internal = 0;
    if (grid.FindColFirst_byTechnoParams(internal, {kColInternal}))
        grid.SetCellText(internal, row, goodsName);
}

int TfrmImportGoods::GoodsOfRow(int row) const
{
    bool ok = false;
    // An empty or non-numeric parameter gives -1, so the header and unused rows read as having no
    // goods.
    const int goods = dinGoods->data().T_Get_TechnoParam_byRow(row, kRowGoods).toInt(&ok);
    return ok ? goods : -1;
}

int TfrmImportGoods::RowOfName(const QString& name) const
{
    const TDingerDataIntermediate& grid = dinGoods->data();
    // Every possible row is scanned. The header is excluded by its marker, and a repeated name
    // returns its first row.
    for (int row = 0; row < grid.MAX_QUANT_ROWS; ++row) {
        if (grid.T_Get_TechnoParam_byRow(row, kRowHeader).isEmpty() && grid.T_Get_TechnoParam_byRow(row, kRowName) == name)
            return row;
    }
    return -1;
}

void TfrmImportGoods::ChooseGoods()
{
    const TDingerDataIntermediate& grid = dinGoods->data();
    const int row = dinGoods->CurrentRow();
    // Nothing happens off the grid or on the header row.
    if (row < 0 || row >= grid.MAX_QUANT_ROWS || grid.T_Get_TechnoParam_byRow(row, kRowHeader) == QLatin1String("Y"))
        return;
    const QString name = grid.T_Get_TechnoParam_byRow(row, kRowName);
    int goods = 0;
    // Cancelling, or a key of 0 or below, leaves the pairing untouched.
    if (!PickGoods(m_dm, this, QStringLiteral("Выберите внутренее название для товара: ") + name, goods) || goods <= 0)
        return;
    // The pair is stored and then the whole grid is rebuilt from the stored pairs, so every row
    // with that name shows the goods. The cursor returns to the same column and row.
    trade::PairName(m_dm, name, grid.T_Get_TechnoParam_byRow(row, kRowUnit), goods, m_partner);
    const int col = dinGoods->CurrentCol();
    BuildGrid();
    dinGoods->SetCurrentCell(col, row);
}

void TfrmImportGoods::CreateNames()
{
    const TDingerDataIntermediate& grid = dinGoods->data();
    QList<int> rows;
    QList<trade::NewName> names;
    // Collects the rows whose goods is still "-1". Rows without a name, such as the header and
    // unused rows, are skipped.
    for (int row = 0; row < grid.MAX_QUANT_ROWS; ++row) {
        const QString name = grid.T_Get_TechnoParam_byRow(row, kRowName);
        if (name.isEmpty() || grid.T_Get_TechnoParam_byRow(row, kRowGoods) != QLatin1String("-1"))
            continue;
        rows << row;
        names.append({name, grid.T_Get_TechnoParam_byRow(row, kRowUnit)});
    }
    if (names.isEmpty())
        return;
    // keys is indexed by the position of each name sent, so rows[i] and keys[i] belong together.
    const QList<int> keys = trade::GoodsForNames(m_dm, names, m_partner);
    QHash<int, QString> goodsNames;
    for (int i = 0; i < rows.size(); ++i) {
        // Each distinct key's LNAM is read only once; three rows given key 42 cause a single read.
        if (!goodsNames.contains(keys[i]))
            goodsNames.insert(keys[i], m_dm.ReadFieldText(QStringLiteral("TVR"), QStringLiteral("LNAM"), keys[i]));
        setRowGoods(rows[i], keys[i], goodsNames.value(keys[i]));
    }
    // Only cells change here, with no rebuild, so the grid is just repainted.
    dinGoods->update();
}

void TfrmImportGoods::Confirm()
{
    const TDingerDataIntermediate& grid = dinGoods->data();
    // The first row of each name gives the goods of every line of that name.
    QHash<QString, int> goodsOfName;
    QList<QPair<int, QString>> codes;
    for (int row = 0; row < grid.MAX_QUANT_ROWS; ++row) {
        const QString name = grid.T_Get_TechnoParam_byRow(row, kRowName);
        if (grid.T_Get_TechnoParam_byRow(row, kRowHeader) == QLatin1String("Y"))
            continue;
        // The first row wins: if a name has goods 5 on one row and -1 on a later row, every line
        // of that name gets 5.
        if (!goodsOfName.contains(name))
            goodsOfName.insert(name, GoodsOfRow(row));
        if (!name.isEmpty())
            codes.append({std::max(0, GoodsOfRow(row)), grid.T_Get_TechnoParam_byRow(row, kRowCode)});
    }
    // Codes are written only when the store options use barcodes.
    if (StoreOptions(m_dm).Use_Barcodes()) {
        try {
            trade::StoreImportedCodes(m_dm, codes);
        } catch (const std::exception& e) {
            // The lines go in all the same; the codes are told as not written.
            ShowErrorMessage(this, e);
        }
    }
    for (trade::ImportedLine& line : *m_lines)
        line.goods = goodsOfName.value(line.name, -1);
    accept();
}

void TfrmImportGoods::reject()
{
    // The default answer is No, and only Yes closes the dialog as rejected.
    if (Messages().question(this, QStringLiteral("Импорт накладной"), QStringLiteral("Прервать импортирование?"),
                            MessageService::Yes | MessageService::No, MessageService::No, MessageService::Kind::Warning)
        != MessageService::Yes)
        return;
    TfrmFormUseWndParent::reject();
}

bool MatchImportedGoods(TdtmdlDataStoreProto& dm, QList<trade::ImportedLine>& lines, int partner, QWidget* owner)
{
    // The dialog lives on the stack, so the exec or the run hook must finish before its result is
    // read and it is destroyed.
    TfrmImportGoods dialog(dm, owner);
    dialog.Setup(&lines, partner);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    if (Hooks().run)
        Hooks().run(dialog);
    else
        dialog.exec();
    // Of the code shown, only Confirm's accept sets Accepted.
    return dialog.result() == QDialog::Accepted;
}
