/*
 * A bar chart widget that lays out one picture for the screen, a PNG image, a printer or a PDF.
 * Around it is a window with "Печать", "Сохранить" and "Закрыть", and a sales window that charts
 * one goods item's sales quantities over a period, by days or by months. ShowSalesChart sets the
 * goods key and the period, then ShowChart builds the chart and shows it maximised and modal.
 * After that, the period presets, the period dialog and the grouping box all lead to Build, which
 * reads the data again and refills the chart. Process-wide hooks can stand in for the file and
 * print dialogs. Command errors are caught and shown as messages.
 */
#include "Reports/SalesChart.h"

#include "Doc/Browsers/SelectPeriod.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "widgets/ErrorMessage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The width the chart is laid out in on paper, in screen pixels.
constexpr int PaperWidth = 1100;

// When set, SaveChart asks this function for the file name instead of showing the file dialog. The
// single static is shared by every chart window in the process.
std::function<QString(QWidget*)>& FileNameAsker()
{
    static std::function<QString(QWidget*)> asker;
    return asker;
}

// When set, PrintChart calls this with the printer instead of showing the print dialog. A false
// result abandons printing.
std::function<bool(QPrinter&)>& PrinterRunner()
{
    static std::function<bool(QPrinter&)> runner;
    return runner;
}

QString ValueText(Money value)
{
    return FormatFloat(QStringLiteral("0.##"), value.toDouble());
}

// A step of the value axis: 1, 2 or 5 times a power of ten, about five steps to the top.
double AxisStep(double top)
{
    // A top of zero or below, as with no points or only negative ones, gives a step of 1, so the
    // axis always has at least one step.
    if (top <= 0)
        return 1;
    // Example: for top 120, raw is 24 and power is 10. Then 1×10 and 2×10 are below 24, so the
    // step is 50. The axis top later rounds to 150, which gives three steps.
    const double raw = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw)
            return m * power;
    // Reached when raw is above five times its power of ten. For top 37, raw is 7.4 and power is
    // 1, so the step is 10 and the axis top becomes 40.
    return 10 * power;
}

} // namespace

// --- TBarChart.

TBarChart::TBarChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chtGraph"));
    setMinimumSize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
}

void TBarChart::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void TBarChart::clear()
{
    m_points.clear();
    update();
}

void TBarChart::addPoint(const Point& point)
{
    m_points.append(point);
    update();
}

// Every measurement is taken from the area, so the same code serves the widget rectangle, an image
// and a scaled page. The layout runs in order: title on top, foot line at the bottom (paper only),
// value axis width, bar slots, then the plot rectangle. Painter state is saved on entry and
// restored on every exit.
void TBarChart::paintChart(QPainter& painter, const QRect& area, bool paper) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    QFont text = font();
    text.setPixelSize(12);
    QFont bold = text;
    bold.setPixelSize(14);
    bold.setBold(true);

    QRect free = area.adjusted(10, 10, -10, -10);
    // The title, line by line, centred.
    painter.setFont(bold);
    const QFontMetrics titleMetrics(bold);
    // The title height counts the lines split at '\n', each one bold line high.
    const int titleHeight = int(m_title.split(QLatin1Char('\n')).size()) * titleMetrics.height();
    painter.drawText(QRect(free.left(), free.top(), free.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, m_title);
    free.setTop(free.top() + titleHeight + 10);

    painter.setFont(text);
    const QFontMetrics metrics(text);
    if (paper && !m_foot.isEmpty()) {
        const QRect foot(free.left(), free.bottom() - metrics.height(), free.width(), metrics.height());
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, m_foot);
        free.setBottom(foot.top() - 6);
    }

    // Starts at 0, so negative values never lower the axis top.
    double top = 0;
    for (const Point& p : m_points)
        top = std::max(top, p.y.toDouble());
    const double step = AxisStep(top);
    // The axis top is a whole number of steps and at least one step, so yOf never divides by zero.
    const double axisTop = std::max(step, std::ceil(top / step) * step);

    // Room for the value axis on the left and the labels under the bars.
    int valueWidth = metrics.horizontalAdvance(ValueText(Money::fromDouble(axisTop)));
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00.00.0000"));
    const int plotLeft = free.left() + valueWidth + 8;
    const int count = int(m_points.size());
    // Each bar gets an equal share of the plot width. With no points the slot is 0 and no bars are
    // drawn.
    const double slot = count > 0 ? double(free.right() - plotLeft) / count : 0;
    // Labels stand upright when a date plus 6 pixels fits the slot. Otherwise they are turned 90
    // degrees, and the room under the plot grows to a date's width.
    const bool upright = slot >= labelWidth + 6;
    const int labelHeight = upright ? metrics.height() + 4 : labelWidth + 8;
    const QRect plot(QPoint(plotLeft, free.top() + metrics.height()), QPoint(free.right(), free.bottom() - labelHeight));
    // Too little room for a plot stops the painting after the background, title and foot.
    if (plot.height() <= 0 || plot.width() <= 0) {
        painter.restore();
        return;
    }
    // Maps 0 to the plot's bottom line and axisTop to its top line.
    const auto yOf = [&](double value) { return plot.bottom() - int(value / axisTop * plot.height()); };

    // Grid lines with their values.
    painter.setPen(QColor(200, 200, 200));
    // The extra half step keeps the top grid line even when adding step over and over lands
    // slightly above axisTop. The values are drawn in a second pass so that black text lies over
    // the grey lines.
    for (double v = 0; v <= axisTop + step / 2; v += step) {
        const int y = yOf(v);
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    painter.setPen(Qt::black);
    for (double v = 0; v <= axisTop + step / 2; v += step) {
        const int y = yOf(v);
        painter.drawText(QRect(free.left(), y - metrics.height() / 2, valueWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, ValueText(Money::fromDouble(v)));
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // Bars, their value marks and labels (as many labels as fit).
    const int labelEvery = upright ? 1 : std::max(1, int(std::ceil((metrics.height() + 2) / std::max(slot, 0.01))));
    for (int i = 0; i < count; ++i) {
        const Point& p = m_points[i];
        // A bar fills the middle 70% of its slot and is at least one pixel wide.
        const int x0 = plot.left() + int(i * slot + slot * 0.15);
        const int width = std::max(1, int(slot * 0.7));
        // Negative values are drawn as bars of zero height.
        const int y = yOf(std::max(0.0, p.y.toDouble()));
        painter.fillRect(QRect(x0, y, width, plot.bottom() - y), p.color);
        painter.setPen(p.color.darker(150));
        painter.drawRect(QRect(x0, y, width, plot.bottom() - y));
        painter.setPen(Qt::black);
        const QString mark = ValueText(p.y);
        // The value mark is skipped for zero and when its text is wider than the slot. Its box
        // reaches one slot to either side so that centred text is not clipped.
        if (!p.y.isZero() && metrics.horizontalAdvance(mark) <= slot)
            painter.drawText(QRect(x0 - int(slot), y - metrics.height() - 1, width + 2 * int(slot), metrics.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, mark);
        if (i % labelEvery != 0)
            continue;
        const int centre = plot.left() + int(i * slot + slot / 2);
        if (upright) {
            painter.drawText(QRect(centre - int(slot / 2), plot.bottom() + 3, int(slot), metrics.height()), Qt::AlignCenter,
                             p.label);
        } else {
            painter.save();
            // After the rotation the text runs downwards from just under the axis. Shifting left
            // by half the ascent centres it on the bar.
            painter.translate(centre - metrics.ascent() / 2, plot.bottom() + 4);
            painter.rotate(90);
            painter.drawText(QPoint(0, 0), p.label);
            painter.restore();
        }
    }
    painter.restore();
}

// No foot is drawn here, because paper is false. paintChart fills the whole image white first.
QImage TBarChart::render(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintChart(painter, QRect(QPoint(0, 0), size), false);
    return image;
}

// The page is scaled so that PaperWidth logical pixels span its width, and the logical height
// follows from that. For a page 3300 pixels wide and 2550 high, the scale is 3 and the chart area
// is 1100 by 850. A painter that cannot begin throws UserError, and paintChart is then never
// called.
void TBarChart::print(QPagedPaintDevice& device) const
{
    device.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&device))
        throw UserError(QStringLiteral("Не удалось начать печать графика."));
    const double scale = double(device.width()) / PaperWidth;
    painter.scale(scale, scale);
    paintChart(painter, QRect(0, 0, PaperWidth, int(device.height() / scale)), true);
    painter.end();
}

void TBarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChart(painter, rect(), false);
}

// --- TfrmGraphView.

TfrmGraphView::TfrmGraphView(QWidget* owner) : TfrmOnTaskBar(owner)
{
    setObjectName(QStringLiteral("frmGraphView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    // The command toolbar gets a stretch of 1, which pushes the toolbar holding "Закрыть" to the
    // right edge.
    tlbarCommands = new QToolBar(bar);
    tlbarCommands->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barLayout->addWidget(tlbarCommands, 1);
    actPrint = tlbarCommands->addAction(QStringLiteral("Печать"));
    actPrint->setToolTip(QStringLiteral("Печать графика"));
    actSave = tlbarCommands->addAction(QStringLiteral("Сохранить"));
    actSave->setToolTip(QStringLiteral("Сохранить график в файл (PNG или PDF)"));
    auto* right = new QToolBar(bar);
    right->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barLayout->addWidget(right);
    actClose = right->addAction(QStringLiteral("Закрыть"));
    m_layout->addWidget(bar);
    chtGraph = new TBarChart(this);
    m_layout->addWidget(chtGraph, 1);

    // Exceptions are caught here so that a failed print or save is shown to the user rather than
    // leaving the slot.
    connect(actPrint, &QAction::triggered, this, [this] {
        try {
            PrintChart();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });
    connect(actSave, &QAction::triggered, this, [this] {
        try {
            SaveChart();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
}

TfrmGraphView::~TfrmGraphView() = default;

void TfrmGraphView::SetFileNameAsker(std::function<QString(QWidget*)> asker)
{
    FileNameAsker() = std::move(asker);
}

void TfrmGraphView::SetPrinterRunner(std::function<bool(QPrinter&)> runner)
{
    PrinterRunner() = std::move(runner);
}

// Printing goes ahead only when the hook or the print dialog accepts.
void TfrmGraphView::PrintChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    bool accepted = false;
    if (PrinterRunner()) {
        accepted = PrinterRunner()(printer);
    } else {
        QPrintDialog ask(&printer, this);
        accepted = ask.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    // The chart is off the screen while it goes to paper.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    chtGraph->hide();
    // The destructor shows the chart and restores the cursor even when print throws. The exception
    // then reaches the catch in the "Печать" handler.
    struct Restore {
        TBarChart* chart;
        ~Restore()
        {
            chart->show();
            QApplication::restoreOverrideCursor();
        }
    } restore{chtGraph};
    chtGraph->print(printer);
}

void TfrmGraphView::SaveChart()
{
    QString fileName = FileNameAsker() ? FileNameAsker()(this)
                                       : QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"), QString(),
                                                                      QStringLiteral("PNG (*.png);;PDF (*.pdf)"));
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // Extensions are compared without regard to case. "sales" becomes "sales.png", while "A.PDF"
    // stays a PDF.
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
        && !fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        fileName += QLatin1String(".png");
    SaveChartAs(fileName);
}

void TfrmGraphView::SaveChartAs(const QString& fileName) const
{
    const QString failed = QStringLiteral("Не удалось записать файл \"") + fileName + QStringLiteral("\".");
    // A PDF goes through print, so it is landscape and carries the foot line. A UserError from
    // print is replaced by one that names the file.
    if (fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter writer(fileName);
        writer.setTitle(chtGraph->title());
        try {
            chtGraph->print(writer);
        } catch (const UserError&) {
            throw UserError(failed);
        }
        return;
    }
    // The widget's own size is used when it is visible and wider than 200 pixels. Otherwise the
    // image is 1200 by 700.
    const QSize size = chtGraph->isVisible() && chtGraph->width() > 200 ? chtGraph->size() : QSize(1200, 700);
    if (!chtGraph->render(size).save(fileName, "PNG"))
        throw UserError(failed);
}

void TfrmGraphView::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc closes the window. Every other key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TfrmOnTaskBar::keyPressEvent(event);
}

// --- TfrmGraphTvrMove.

TfrmGraphTvrMove::TfrmGraphTvrMove(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmGraphView(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmGraphTvrMove"));
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    lblName = new QLabel(panel);
    lblName->setObjectName(QStringLiteral("lblName"));
    row->addWidget(lblName, 1);
    btnPeriod = new QToolButton(panel);
    btnPeriod->setObjectName(QStringLiteral("btnPeriod"));
    btnPeriod->setPopupMode(QToolButton::MenuButtonPopup);
    pmnPeriod = new QMenu(btnPeriod);
    mnitSelectPeriod = pmnPeriod->addAction(QStringLiteral("Выбрать период..."));
    QFont defaultItem = mnitSelectPeriod->font();
    defaultItem.setBold(true);
    mnitSelectPeriod->setFont(defaultItem);
    pmnPeriod->addSeparator();
    mnitYear = pmnPeriod->addAction(QString());
    mnitQuarter = pmnPeriod->addAction(QString());
    mnitMonth = pmnPeriod->addAction(QString());
    mnitDay = pmnPeriod->addAction(QString());
    btnPeriod->setMenu(pmnPeriod);
    row->addWidget(btnPeriod);
    cmbGrouping = new QComboBox(panel);
    cmbGrouping->setObjectName(QStringLiteral("cmbGrouping"));
    cmbGrouping->addItem(reports::ChartGroupingText(reports::ChartGrouping::ByDays));
    cmbGrouping->addItem(reports::ChartGroupingText(reports::ChartGrouping::ByMonths));
    // The combo index must equal the enum value, as grouping() and setGrouping rely on it. It is
    // set before the currentIndexChanged connection below, so the constructor does not trigger a
    // build.
    cmbGrouping->setCurrentIndex(int(reports::ChartGrouping::ByMonths));
    row->addWidget(cmbGrouping);
    // Index 1 puts the panel between the toolbar row and the chart.
    mainLayout()->insertWidget(1, panel);

    actPeriod = new QAction(QStringLiteral("Период анализа реализации"), this);
    actPeriod->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    actPeriod->setShortcutContext(Qt::WindowShortcut);
    actGrouping = new QAction(QStringLiteral("Группировка..."), this);
    actGrouping->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    actGrouping->setShortcutContext(Qt::WindowShortcut);
    // Adding the actions to the window makes their Ctrl+D and Ctrl+G shortcuts work anywhere in
    // it. The same actions also fill the chart's context menu.
    addAction(actPeriod);
    addAction(actGrouping);
    chtGraph->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chtGraph, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(actPeriod);
        menu.addAction(actGrouping);
        menu.exec(chtGraph->mapToGlobal(at));
    });

    // Captions are refreshed each time the menu opens, so their dates follow the current day.
    connect(pmnPeriod, &QMenu::aboutToShow, this, &TfrmGraphTvrMove::UpdatePresetCaptions);
    // With MenuButtonPopup, a click on the button opens the period dialog, and its arrow opens the
    // presets.
    connect(btnPeriod, &QToolButton::clicked, this, [this] { run([this] { SelectPeriod(); }); });
    connect(mnitSelectPeriod, &QAction::triggered, this, [this] { run([this] { SelectPeriod(); }); });
    connect(actPeriod, &QAction::triggered, this, [this] {
        UpdatePresetCaptions();
        pmnPeriod->popup(btnPeriod->mapToGlobal(QPoint(0, btnPeriod->height())));
    });
    // Each preset computes its period from Clock::now when it is chosen. The year, quarter and
    // month presets end one day after the current moment. The day preset runs from today's
    // midnight to the next midnight.
    const auto preset = [this](QAction* item, auto period) {
        connect(item, &QAction::triggered, this, [this, period] {
            run([this, period] {
                const auto [start, end] = period(Clock::now());
                SetPeriod(start, end);
            });
        });
    };
    preset(mnitYear, [](const QDateTime& now) {
        return std::pair{QDateTime(now.date().addYears(-1), QTime(0, 0)), now.addDays(1)};
    });
    preset(mnitQuarter, [](const QDateTime& now) {
        return std::pair{QDateTime(now.date().addDays(-92), QTime(0, 0)), now.addDays(1)};
    });
    preset(mnitMonth, [](const QDateTime& now) {
        return std::pair{QDateTime(now.date().addMonths(-1), QTime(0, 0)), now.addDays(1)};
    });
    preset(mnitDay, [](const QDateTime& now) {
        return std::pair{QDateTime(now.date(), QTime(0, 0)), QDateTime(now.date().addDays(1), QTime(0, 0))};
    });
    connect(actGrouping, &QAction::triggered, this, [this] {
        cmbGrouping->setFocus();
        cmbGrouping->showPopup();
    });
    // After a choice in the box, focus returns to the chart.
    connect(cmbGrouping, &QComboBox::activated, this, [this] { chtGraph->setFocus(); });
    // A grouping change rebuilds the chart, and any error from the build is shown as a message.
    connect(cmbGrouping, &QComboBox::currentIndexChanged, this, [this] { run([this] { Build(); }); });
    UpdatePresetCaptions();
}

// Errors from a step are shown as a message over this window instead of leaving the slot.
template <class F>
void TfrmGraphTvrMove::run(F&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

reports::ChartGrouping TfrmGraphTvrMove::grouping() const
{
    // Index 0 means by days, and any other index means by months.
    return cmbGrouping->currentIndex() == 0 ? reports::ChartGrouping::ByDays : reports::ChartGrouping::ByMonths;
}

void TfrmGraphTvrMove::setGrouping(reports::ChartGrouping grouping)
{
    // QComboBox emits currentIndexChanged only when the index actually changes, so only a real
    // change rebuilds the chart.
    cmbGrouping->setCurrentIndex(int(grouping));
}

void TfrmGraphTvrMove::UpdatePresetCaptions()
{
    const QDate today = Clock::today();
    mnitYear->setText(QStringLiteral("Год c ") + DateText(today.addDays(-365)));
    mnitQuarter->setText(QStringLiteral("Квартал c ") + DateText(today.addDays(-92)));
    mnitMonth->setText(QStringLiteral("Месяц c ") + DateText(today.addDays(-31)));
    mnitDay->setText(QStringLiteral("День ") + DateText(today));
}

void TfrmGraphTvrMove::SelectPeriod()
{
    // The dialog starts from the current period. Cancelling it leaves the period and the chart
    // unchanged.
    QDate start = StartDate.date();
    QDate end = EndDate.date();
    if (!TfrmSelectPeriod::Execute(this, QStringLiteral("Период просмотра записей"), start, end))
        return;
    // The chosen dates cover whole days, from 00:00 on the first to 23:59:59 on the last.
    SetPeriod(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(23, 59, 59)));
}

void TfrmGraphTvrMove::SetPeriod(const QDateTime& start, const QDateTime& end)
{
    StartDate = start;
    EndDate = end;
    Build();
}

void TfrmGraphTvrMove::Build()
{
    // A goods key of 0 leaves the window and the chart as they are.
    if (GoodsKey == 0)
        return;
    // The name is read again on every build and feeds the window title, the label and the chart
    // title.
    const QString name = m_dm.ReadFieldText(QStringLiteral("TVR"), QStringLiteral("LNAM"), GoodsKey);
    const QString caption = reports::SalesChartCaption(name);
    setWindowTitle(caption);
    lblName->setText(QStringLiteral("Товар: ") + name);
    btnPeriod->setText(DateText(StartDate.date()) + QLatin1Char('-') + DateText(EndDate.date()));
    chtGraph->setTitle(reports::SalesChartTitle(caption, StartDate, EndDate, grouping()));
    chtGraph->setFootTitle(m_dm.StoreCaption);
    // The old bars are cleared first. Then one bar per ChartBar is added in order, with x counting
    // up from 0, the bar's date as its label and one fixed colour.
    chtGraph->clear();
    const QList<reports::ChartBar> bars
        = reports::ChartBars(reports::ReadDailySales(m_dm, GoodsKey, StartDate, EndDate), StartDate, EndDate, grouping());
    int x = 0;
    for (const reports::ChartBar& bar : bars)
        chtGraph->addPoint({x++, bar.quantity, DateText(bar.label), QColor(70, 110, 180)});
}

void TfrmGraphTvrMove::ShowChart()
{
    // Building before showing lets a read error escape before the window appears. ShowSalesChart
    // then deletes the window.
    Build();
    setWindowModality(Qt::ApplicationModal);
    // From here on the window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    showMaximized();
    chtGraph->setFocus();
}

void ShowSalesChart(TdtmdlDataStoreProto& dm, QWidget* owner, int goodsKey, const QDateTime& start, const QDateTime& end)
{
    auto* window = new TfrmGraphTvrMove(dm, owner);
    window->GoodsKey = goodsKey;
    window->StartDate = start;
    window->EndDate = end;
    // If ShowChart throws, the window is deleted and the error goes on to the caller. Otherwise
    // the window frees itself when it closes.
    try {
        window->ShowChart();
    } catch (...) {
        delete window;
        throw;
    }
}
