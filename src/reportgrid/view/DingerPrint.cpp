/*
 * Lays a rectangle of the grid out on paged devices and drives the print settings dialog.
 * TDingerPagePainter scales column widths to fill the page width, measures each row (growing it
 * for wrapped cells) and breaks pages only between rows. SaveDingerPdf and PrintDinger only set up
 * the device and page layout before calling paint. PrintGrid loads per-form font and orientation
 * options and opens the dialog with preview, print and PDF handlers that show their own errors.
 * After the dialog closes, it stores whatever settings the dialog holds.
 */
#include "reportgrid/view/DingerPrint.h"

#include "core/UserError.h"
#include "options/StoreOptions.h"
#include "reportgrid/model/DingerData.h"
#include "reportgrid/view/Dinger.h"
#include "reportgrid/view/DingerDraw.h"
#include "widgets/ErrorMessage.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Screen pixels per inch of the sizes the grid keeps.
constexpr qreal ScreenDpi = 96.0;

TfrmDingerReportSettings::Runner& SettingsRunner()
{
    // When set, run() hands the dialog to it instead of executing it modally. One runner serves
    // every dialog in the process.
    static TfrmDingerReportSettings::Runner runner;
    return runner;
}

std::function<QString(QWidget*)>& PdfAsker()
{
    // When set, AskPdfFileName asks it instead of showing a file dialog.
    static std::function<QString(QWidget*)> asker;
    return asker;
}

} // namespace

// --- Page painter --------------------------------------------------------

TDingerPagePainter::TDingerPagePainter(const TDingerData& grid, int col1, int row1, int col2, int row2,
                                       const TDingerPrintSettings& settings)
    : m_grid(grid), m_col1(col1), m_row1(row1), m_col2(col2), m_row2(row2), m_settings(settings)
{
    // Negative widths count as zero here and in columnEdges, so the total matches the sum of the
    // edges' steps.
    for (int c = col1; c <= col2; ++c)
        m_totalWidth += std::max(0, grid.ColWidth(c));
}

QPageLayout TDingerPagePainter::pageLayout() const
{
    // The page is A4 with 10 mm margins on every side; only the orientation comes from the
    // settings.
    return QPageLayout(QPageSize(QPageSize::A4), m_settings.orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

std::vector<int> TDingerPagePainter::columnEdges(int left, int width) const
{
    std::vector<int> edges; // x of each column's left edge, then the right edge of the last
    edges.reserve(std::size_t(m_col2 - m_col1 + 2));
    qint64 sum = 0;
    edges.push_back(left);
    for (int c = m_col1; c <= m_col2; ++c) {
        sum += std::max(0, m_grid.ColWidth(c));
        // Each edge comes from the running sum, so rounding never accumulates and the last edge
        // lands on left + width. Widths 100 and 300 on width 800 from left 0 give edges 0, 200 and
        // 800. A zero total is divided as 1, which puts every edge at left.
        edges.push_back(left + int(std::lround(sum * qreal(width) / qreal(std::max<qint64>(1, m_totalWidth)))));
    }
    return edges;
}

int TDingerPagePainter::rowHeight(const QPainter& painter, int row, int width, qreal scale) const
{
    // The grid's height is scaled to device units. With no column width nothing can wrap, so that
    // height stands.
    int h = std::max(0, int(std::lround(m_grid.RowHeight(row) * scale)));
    if (m_totalWidth <= 0)
        return h;
    // A row grows to hold the lines of its word-wrapped cells.
    const std::vector<int> edges = columnEdges(0, width);
    const int margin = std::max(1, int(std::lround(4 * scale)));
    const QFontMetrics fm = painter.fontMetrics();
    for (int c = m_col1; c <= m_col2; ++c) {
        const TDingerCellDataRecord* cell = m_grid.cell(c, row);
        if (!cell || !cell->wordWrap || !cell->hasValue())
            continue;
        // Wrapping is measured on the column's width less a margin on each side. Edges start at x
        // 0 because only their differences matter.
        const int w = edges[std::size_t(c - m_col1 + 1)] - edges[std::size_t(c - m_col1)] - 2 * margin;
        const int lines = int(DingerWrapLines(TDingerData::DisplayText(*cell), fm, w).size());
        // The row must hold every line plus 2 units and one margin: 3 lines of height 20 with
        // margin 25 need 87.
        h = std::max(h, lines * fm.height() + 2 + margin);
    }
    return h;
}

void TDingerPagePainter::paintRow(QPainter& painter, int row, const QRect& band, qreal scale) const
{
    if (m_totalWidth <= 0)
        return;
    const std::vector<int> edges = columnEdges(band.left(), band.width());
    // The margin is 4 screen pixels scaled, so 25 at 600 dpi, the same as in rowHeight.
    const int margin = std::max(1, int(std::lround(4 * scale)));
    painter.setPen(Qt::black);
    for (int c = m_col1; c <= m_col2; ++c) {
        const TDingerCellDataRecord* cell = m_grid.cell(c, row);
        if (!cell)
            continue;
        const int x1 = edges[std::size_t(c - m_col1)];
        const int x2 = edges[std::size_t(c - m_col1 + 1)];
        int right = x2;
        if (cell->alignment == 0) {
            // Runs on while the next cells of the row have no value.
            for (int n = c + 1; n <= m_col2; ++n) {
                const TDingerCellDataRecord* next = m_grid.cell(n, row);
                if (next && next->hasValue())
                    break;
                right = edges[std::size_t(n - m_col1 + 1)];
            }
        }
        // Text may spill into the empty neighbours found above, but borders keep to the cell's own
        // column.
        const QRect rect(x1, band.top(), right - x1, band.height());
        if (cell->hasValue())
            DingerDrawText(painter, rect, TDingerData::DisplayText(*cell), cell->alignment, cell->wordWrap, margin);
        DingerDrawBorders(painter, QRect(x1, band.top(), x2 - x1, band.height()), *cell, scale);
    }
}

bool TDingerPagePainter::paint(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Binding the font to the device makes its point size come out in the device's units.
    painter.setFont(QFont(m_settings.font, &device));
    // Grid sizes are in screen pixels, so at 600 dpi the scale is 6.25.
    const qreal scale = device.logicalDpiY() / ScreenDpi;
    const QRect page(0, 0, device.width(), device.height());
    int y = 0;
    for (int row = m_row1; row <= m_row2; ++row) {
        const int h = rowHeight(painter, row, page.width(), scale);
        // A row that does not fit starts a new page unless it is already at the top. A row taller
        // than the page is therefore drawn on a page of its own instead of pushing on through
        // empty pages.
        if (y > 0 && y + h > page.height()) {
            device.newPage();
            y = 0;
        }
        paintRow(painter, row, QRect(page.left(), page.top() + y, page.width(), h), scale);
        y += h;
    }
    // Returns false when begin failed above or end reports a failure.
    return painter.end();
}

void SaveDingerPdf(const TDingerData& grid, int col1, int row1, int col2, int row2, const TDingerPrintSettings& settings,
                   const QString& fileName)
{
    const TDingerPagePainter painter(grid, col1, row1, col2, row2, settings);
    QPdfWriter writer(fileName);
    // At 600 dots per inch, paint scales the grid's screen sizes by 6.25.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Pantrix"));
    writer.setPageLayout(painter.pageLayout());
    // A failed paint becomes an error naming the file.
    if (!painter.paint(writer))
        throw UserError(QStringLiteral("Не удалось записать файл \"%1\".").arg(fileName));
}

bool PrintDinger(const TDingerData& grid, int col1, int row1, int col2, int row2, const TDingerPrintSettings& settings,
                 QPrinter& printer)
{
    const TDingerPagePainter painter(grid, col1, row1, col2, row2, settings);
    // The A4 layout replaces any page size, margins or orientation chosen in the print dialog.
    printer.setPageLayout(painter.pageLayout());
    return painter.paint(printer);
}

// --- Settings dialog -----------------------------------------------------

TfrmDingerReportSettings::TfrmDingerReportSettings(QWidget* owner) : QDialog(owner), m_font(TDingerPrintSettings().font)
{
    setObjectName(QStringLiteral("frmDingerReportSettings"));
    setWindowTitle(QStringLiteral("Выберите режим печати:"));

    auto* fontGroup = new QGroupBox(QStringLiteral("Шрифт"), this);
    m_fontName = new QLabel(fontGroup);
    m_fontSize = new QLabel(fontGroup);
    m_fontButton = new QPushButton(QStringLiteral("Выбрать..."), fontGroup);
    auto* fontLayout = new QHBoxLayout(fontGroup);
    auto* fontTexts = new QVBoxLayout;
    fontTexts->addWidget(m_fontName);
    fontTexts->addWidget(m_fontSize);
    fontLayout->addLayout(fontTexts, 1);
    fontLayout->addWidget(m_fontButton, 0, Qt::AlignVCenter);

    auto* orientationGroup = new QGroupBox(QStringLiteral("Ориентация"), this);
    m_portrait = new QRadioButton(QStringLiteral("книжная"), orientationGroup);
    m_landscape = new QRadioButton(QStringLiteral("альбомная"), orientationGroup);
    m_portrait->setChecked(true);
    auto* orientationLayout = new QVBoxLayout(orientationGroup);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);

    m_preview = new QPushButton(QStringLiteral("Просмотр"), this);
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_pdf = new QPushButton(QStringLiteral("Сохранить в PDF"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_preview->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fontGroup);
    layout->addWidget(orientationGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_fontButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, m_font, this);
        if (ok) {
            m_font = chosen;
            showFont();
        }
    });
    // The wrapper holds a pointer to the handler member, so the handler is looked up on each
    // click. This lets PrintGrid assign the handlers after construction.
    const auto call = [this](std::function<void(const TDingerPrintSettings&)>* handler) {
        return [this, handler] {
            if (*handler)
                (*handler)(settings());
        };
    };
    connect(m_preview, &QPushButton::clicked, this, call(&onPreview));
    connect(m_print, &QPushButton::clicked, this, call(&onPrint));
    connect(m_pdf, &QPushButton::clicked, this, call(&onSavePdf));
    // Of the four buttons, only Отмена closes the dialog; the others run their handler and leave
    // it open.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    showFont();
}

void TfrmDingerReportSettings::showFont()
{
    m_fontName->setText(m_font.family());
    m_fontSize->setText(QStringLiteral("Размер ") + QString::number(m_font.pointSize()));
}

TDingerPrintSettings TfrmDingerReportSettings::settings() const
{
    TDingerPrintSettings s;
    s.font = m_font;
    s.orientation = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return s;
}

void TfrmDingerReportSettings::setSettings(const TDingerPrintSettings& s)
{
    m_font = s.font;
    (s.orientation == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
    showFont();
}

void TfrmDingerReportSettings::SetRunner(Runner runner)
{
    SettingsRunner() = std::move(runner);
}

void TfrmDingerReportSettings::run()
{
    if (SettingsRunner())
        SettingsRunner()(*this);
    else
        exec();
}

// --- PrintGrid -----------------------------------------------------------

void SetPdfFileNameAsker(std::function<QString(QWidget*)> asker)
{
    PdfAsker() = std::move(asker);
}

QString AskPdfFileName(QWidget* owner)
{
    // An empty name means the choice was cancelled. A name without .pdf in any letter case gets it
    // appended, so "report" becomes "report.pdf".
    QString fileName = PdfAsker()
        ? PdfAsker()(owner)
        : QFileDialog::getSaveFileName(owner, QStringLiteral("Сохранить в PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (!fileName.isEmpty() && !fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QLatin1String(".pdf");
    return fileName;
}

bool SaveGridAsPdf(QWidget* owner, const TDingerData& grid, int col1, int row1, int col2, int row2,
                   const TDingerPrintSettings& settings)
{
    const QString fileName = AskPdfFileName(owner);
    if (fileName.isEmpty())
        return false;
    // Write errors are thrown to the caller, not shown here.
    SaveDingerPdf(grid, col1, row1, col2, row2, settings, fileName);
    return true;
}

void PrintGrid(TdtmdlDataStoreProto& dm, const QString& formClassName, QWidget* owner, TfrmDinger& grid, int col1, int row1,
               int col2, int row2)
{
    const QString nameOption = formClassName + QStringLiteral(".DingerFontName");
    const QString sizeOption = formClassName + QStringLiteral(".DingerFontSize");
    const QString orientationOption = formClassName + QStringLiteral(".DingerFontPageOrientation");

    TDingerPrintSettings settings;
    const QString name = ReadStoreOption(dm, nameOption);
    if (!name.trimmed().isEmpty())
        settings.font.setFamily(name);
    bool ok = false;
    const int size = ReadStoreOption(dm, sizeOption).trimmed().toInt(&ok);
    // Unreadable sizes and sizes outside 1 to 200 fall back to 10 points.
    settings.font.setPointSize(ok && size > 0 && size <= 200 ? size : 10);
    // Only the exact option "1" selects landscape; anything else keeps portrait.
    if (ReadStoreOption(dm, orientationOption).trimmed() == u"1")
        settings.orientation = QPageLayout::Landscape;

    TfrmDingerReportSettings dialog(owner);
    dialog.setSettings(settings);
    const TDingerData& data = grid.data();
    // Errors from each button are shown over the dialog and go no further, so the dialog stays
    // open for another try.
    const auto guarded = [&dialog](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            ShowErrorMessage(&dialog, e);
        }
    };
    dialog.onPreview = [&](const TDingerPrintSettings& s) {
        guarded([&] {
            QPrinter printer(QPrinter::HighResolution);
            QPrintPreviewDialog preview(&printer, &dialog);
            QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                             [&](QPrinter* p) { static_cast<void>(PrintDinger(data, col1, row1, col2, row2, s, *p)); });
            preview.exec();
        });
    };
    dialog.onPrint = [&](const TDingerPrintSettings& s) {
        guarded([&] {
            QPrinter printer(QPrinter::HighResolution);
            QPrintDialog ask(&printer, &dialog);
            // A cancelled print dialog prints nothing. A failed paint becomes an error that the
            // guard shows.
            if (ask.exec() == QDialog::Accepted && !PrintDinger(data, col1, row1, col2, row2, s, printer))
                throw UserError(QStringLiteral("Не удалось напечатать: принтер не найден или недоступен."));
        });
    };
    dialog.onSavePdf
        = [&](const TDingerPrintSettings& s) { guarded([&] { SaveGridAsPdf(&dialog, data, col1, row1, col2, row2, s); }); };
    dialog.run();

    // The settings are stored however the dialog was closed, Отмена included, and whether or not
    // anything was printed.
    const TDingerPrintSettings chosen = dialog.settings();
    try {
        WriteStoreOptions(
            dm,
            {{nameOption, chosen.font.family()},
             {sizeOption, QString::number(chosen.font.pointSize())},
             {orientationOption, chosen.orientation == QPageLayout::Landscape ? QStringLiteral("1") : QStringLiteral("0")}});
    } catch (const std::exception& e) {
        // A failed save is reported over owner, as the dialog has closed by now.
        ShowErrorMessage(owner, e);
    }
}
