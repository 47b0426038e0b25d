#pragma once

#include "core/Money.h"
#include "reports/SalesChart.h"
#include "widgets/WindowBases.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TdtmdlDataStoreProto;

// A bar chart drawn with QPainter: a title of one or more lines, one bar per
// point with its value above it and its label below, and a foot title that
// only paper shows.
class TBarChart : public QWidget {
    Q_OBJECT
public:
    struct Point {
        int x = 0;
        Money y;
        QString label;
        QColor color;
    };

    explicit TBarChart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setFootTitle(const QString& text) { m_foot = text; }
    QString footTitle() const { return m_foot; }
    void clear();
    void addPoint(const Point& point);
    const QList<Point>& points() const { return m_points; }

    // Draws the chart into the rectangle; on paper with the foot title.
    void paintChart(QPainter& painter, const QRect& area, bool paper) const;
    // The chart as a picture of the size, as the screen shows it.
    QImage render(const QSize& size) const;
    // The chart on every page of a paged device (a printer or a PDF writer), landscape.
    void print(QPagedPaintDevice& device) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_foot;
    QList<Point> m_points;
};

// The chart window: the chart under "Печать", "Сохранить" (a PNG picture or
// a PDF file, by the name chosen) and "Закрыть" (also Esc). It opens
// maximised, centred on the desktop.
class TfrmGraphView : public TfrmOnTaskBar {
    Q_OBJECT
public:
    explicit TfrmGraphView(QWidget* owner = nullptr);
    ~TfrmGraphView() override;

    QString className() const override { return QStringLiteral("TfrmGraphView"); }

    void PrintChart();
    void SaveChart();
    // Writes the chart: "*.pdf" as a PDF page, any other name as a PNG picture.
    void SaveChartAs(const QString& fileName) const;

    // Tests answer the file name question and the print dialog.
    static void SetFileNameAsker(std::function<QString(QWidget*)> asker);
    static void SetPrinterRunner(std::function<bool(QPrinter&)> runner);

    QToolBar* tlbarCommands = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSave = nullptr;
    QAction* actClose = nullptr;
    TBarChart* chtGraph = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QVBoxLayout* mainLayout() const { return m_layout; }

private:
    QVBoxLayout* m_layout = nullptr;
};

// "Отгрузка товара …": the quantities of one goods item shipped per day or
// per month. The caller sets the goods and the period and calls ShowChart.
class TfrmGraphTvrMove : public TfrmGraphView {
    Q_OBJECT
public:
    TfrmGraphTvrMove(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmGraphTvrMove"); }

    int GoodsKey = 0;
    QDateTime StartDate;
    QDateTime EndDate;

    // Builds the chart and shows the window (application-modal); errors are shown.
    void ShowChart();
    // Reads the sales and draws them for the goods, the period and the grouping.
    void Build();

    reports::ChartGrouping grouping() const;
    void setGrouping(reports::ChartGrouping grouping);
    // The period presets of the menu, captioned for today.
    void UpdatePresetCaptions();

    QLabel* lblName = nullptr;
    QToolButton* btnPeriod = nullptr;
    QMenu* pmnPeriod = nullptr;
    QAction* mnitSelectPeriod = nullptr;
    QAction* mnitYear = nullptr;
    QAction* mnitQuarter = nullptr;
    QAction* mnitMonth = nullptr;
    QAction* mnitDay = nullptr;
    QComboBox* cmbGrouping = nullptr;
    QAction* actPeriod = nullptr; // "Период анализа реализации", Ctrl+D
    QAction* actGrouping = nullptr; // "Группировка...", Ctrl+G

private:
    void SelectPeriod();
    void SetPeriod(const QDateTime& start, const QDateTime& end);
    template <class F>
    void run(F&& step);

    TdtmdlDataStoreProto& m_dm;
};

// Opens the chart of a goods item over a period.
void ShowSalesChart(TdtmdlDataStoreProto& dm, QWidget* owner, int goodsKey, const QDateTime& start, const QDateTime& end);
