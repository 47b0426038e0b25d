/*
 * Builds the recipe matrix report. FillRecipeMatrix reads every article, every material and their
 * recipe quantities from the store and lays them out in a report grid model: three title lines,
 * then articles down the first column, materials across a header row and quantities where they
 * cross. Rows and columns are tagged with technical parameters and found again by these tags, not
 * by counting. The window shows that grid with export and exit buttons; ShowReport builds it on
 * the stack, fills it and runs it modally.
 */
#include "Vocs/VocsTvrCalcDecode.h"

#include "Vocs/Vocs.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "trade/Production.h"
#include "widgets/ErrorMessage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tags: ROW_HEAD marks the materials' header row, COL_HEAD the names column, PID each article's
// row and GID each material's column, the last two with their keys.
const QString kRowHead = QStringLiteral("ROW_HEAD");
const QString kColHead = QStringLiteral("COL_HEAD");
const QString kArticle = QStringLiteral("PID");
const QString kMaterial = QStringLiteral("GID");

// Each name cell of the matrix gets a border on all four sides and wraps its text.
void BoxedText(TDingerDataIntermediate& grid, int col, int row, const QString& text)
{
    grid.PutCellText(col, row, text, 0);
    grid.SetCellBorders(col, row, 1, 1, 1, 1);
    grid.SetCellWordWrap(col, row, true);
}

} // namespace

void FillRecipeMatrix(TdtmdlDataStoreProto& dm, TDingerDataIntermediate& grid)
{
    const trade::RecipeMatrix matrix = trade::ReadRecipeMatrix(dm);
    grid.ResetCounters();
    grid.SetGridSize(0, 0, 10, 10);
    const int first = grid.NewCol();
    int row = grid.NewRow();
    grid.PutCellText(first, row,
                     QStringLiteral("Расшифровка калькуляций по изделиям и комплектующим на ")
                         + Clock::today().toString(QStringLiteral("dd.MM.yyyy")),
                     0);
    grid.PutCellText(first, grid.NewRow(), QStringLiteral("Слева указаны все изделия, сверху - все комплектующие"), 0);
    grid.PutCellText(first, grid.NewRow(),
                     QStringLiteral("На пересечении столбцов и строк указано количество комплектующих в изделии"), 0);
    // The row after the three title lines is tagged as the header row; the materials' names go
    // into it.
    grid.T_Set_TechnoParam_byRow(grid.NewRow(), {kRowHead}, {QStringLiteral("Y")});
    grid.T_Set_TechnoParam_byCol(first, {kColHead}, {QStringLiteral("Y")});

    // With any articles, the names column is frozen.
    if (!matrix.articles.isEmpty())
        grid.FixedWidth = 1;
    for (const trade::RecipeMatrix::Entry& article : matrix.articles) {
        row = grid.NewRow();
        // The grid is grown whenever a new row reaches past its current row count.
        grid.SetGridRowCount(std::max(grid.GridRowCount(), row + 1));
        BoxedText(grid, first, row, article.text);
        grid.T_Set_TechnoParam_byRow(row, {kArticle}, {QString::number(article.key)});
    }
    int headRow = 0;
    grid.FindRowFirst_byTechnoParamsAndValues(headRow, {kRowHead}, {QStringLiteral("Y")});
    // With any materials, the three title lines and the header row are frozen.
    if (!matrix.materials.isEmpty())
        grid.FixedHeight = 4;
    for (const trade::RecipeMatrix::Entry& material : matrix.materials) {
        const int col = grid.NewCol();
        grid.SetGridColCount(std::max(grid.GridColCount(), col + 1));
        BoxedText(grid, col, headRow, material.text);
        grid.T_Set_TechnoParam_byCol(col, {kMaterial}, {QString::number(material.key)});
    }
    // Each quantity goes where its material's column and its article's row cross; a pair with no
    // tagged column or row is skipped, and with a repeated key the first tagged match wins.
    for (const trade::RecipeMatrix::Quantity& q : matrix.quantities) {
        int col = 0;
        int articleRow = 0;
        if (grid.FindColFirst_byTechnoParamsAndValues(col, {kMaterial}, {QString::number(q.material)})
            && grid.FindRowFirst_byTechnoParamsAndValues(articleRow, {kArticle}, {QString::number(q.article)}))
            grid.SetCellNumber(col, articleRow, q.quantity);
    }

    // The final size keeps the fixed parts and gives the rest up to the grid's maximum counts,
    // never below zero.
    grid.SetGridSize(grid.FixedWidth, grid.FixedHeight, std::max(0, grid.MAX_QUANT_COLS - grid.FixedWidth),
                     std::max(0, grid.MAX_QUANT_ROWS - grid.FixedHeight));
    grid.SetColWidth(first, 200);
    for (int col = first + 1; col < grid.MAX_QUANT_COLS; ++col)
        grid.SetColWidth(col, 150);
    grid.SetRowHeight(headRow, 48);
    for (int r = headRow + 1; r < grid.MAX_QUANT_ROWS; ++r)
        grid.SetRowHeight(r, 48);
}

TfrmVocsTvrCalc_DecodeReport::TfrmVocsTvrCalc_DecodeReport(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmVocsTvrCalc_DecodeReport"));
    setWindowTitle(QStringLiteral("Расшифровка калькуляций товара"));
    auto* layout = new QVBoxLayout(this);
    dinScreen = new TfrmDingerF3_Intermediate(this);
    dinScreen->setObjectName(QStringLiteral("dinScreen"));
    layout->addWidget(dinScreen, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnExport = new QPushButton(QStringLiteral("Экспорт"), this);
    btnExit = new QPushButton(QStringLiteral("Выход"), this);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    // Exit only hides the window.
    connect(btnExit, &QPushButton::clicked, this, &QWidget::hide);
    connect(btnExport, &QPushButton::clicked, this, [this] {
        try {
            const TDingerDataIntermediate& grid = dinScreen->data();
            // The export covers the whole grid from its first cell; max(0, …) keeps an empty grid
            // at a single cell.
            dinScreen->ExportToSpreadsheet(0, 0, std::max(0, grid.GridColCount() - 1), std::max(0, grid.GridRowCount() - 1),
                                           windowTitle());
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });
}

TfrmVocsTvrCalc_DecodeReport::~TfrmVocsTvrCalc_DecodeReport() = default;

void TfrmVocsTvrCalc_DecodeReport::FillReport()
{
    FillRecipeMatrix(m_dm, dinScreen->data());
}

void TfrmVocsTvrCalc_DecodeReport::ShowReport(TdtmdlDataStoreProto& dm, QWidget* owner)
{
    // The report lives on the stack, so it is released when ShowReport returns.
    TfrmVocsTvrCalc_DecodeReport report(dm, owner);
    report.FillReport();
    report.setWindowState(report.windowState() | Qt::WindowMaximized);
    VocsModal::Run(report);
}
