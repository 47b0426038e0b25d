#pragma once

#include <QDialog>
#include <QFont>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPushButton;
class QRadioButton;
class TDingerData;
class TdtmdlDataStoreProto;
class TfrmDinger;

// How a grid is printed: the report's font and the page orientation.
struct TDingerPrintSettings {
    QFont font = QFont(QStringLiteral("Times New Roman"), 10);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// The page painter of a grid rectangle: A4, margins 10 mm, one band per grid
// row as high as the row on screen; columns keep their screen proportions and
// fill the printable width. Texts are black, backgrounds are not printed, a
// left-aligned text runs on over the following empty cells of its row.
class TDingerPagePainter {
public:
    TDingerPagePainter(const TDingerData& grid, int col1, int row1, int col2, int row2, const TDingerPrintSettings& settings);

    // The page layout the painter wants of its device.
    QPageLayout pageLayout() const;
    // Paints every page on the device (set up with pageLayout()); false when
    // the device takes no painting (no printer, a printer that refuses).
    [[nodiscard]] bool paint(QPagedPaintDevice& device) const;
    // Paints one row into the band rectangle, in device units; scale is device
    // units per screen pixel.
    void paintRow(QPainter& painter, int row, const QRect& band, qreal scale) const;

private:
    // The x of each column's left edge, then the right edge of the last.
    std::vector<int> columnEdges(int left, int width) const;
    // The row's height in device units: its grid height, or more to hold the
    // lines of its word-wrapped cells.
    int rowHeight(const QPainter& painter, int row, int width, qreal scale) const;

    const TDingerData& m_grid;
    int m_col1, m_row1, m_col2, m_row2;
    TDingerPrintSettings m_settings;
    qint64 m_totalWidth = 0;
};

// Writes the rectangle as a PDF file; UserError when the file cannot be written.
void SaveDingerPdf(const TDingerData& grid, int col1, int row1, int col2, int row2, const TDingerPrintSettings& settings,
                   const QString& fileName);
// Prints the rectangle on a printer that is set up already (a PDF printer
// too); false when the printer takes nothing.
[[nodiscard]] bool PrintDinger(const TDingerData& grid, int col1, int row1, int col2, int row2,
                               const TDingerPrintSettings& settings, QPrinter& printer);

// The print settings dialog: font, orientation, and the buttons "Просмотр",
// "Печать", "Сохранить в PDF" and "Отмена". The buttons other than "Отмена"
// call their handlers and leave the dialog open.
class TfrmDingerReportSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDingerReportSettings(QWidget* owner = nullptr);

    TDingerPrintSettings settings() const;
    void setSettings(const TDingerPrintSettings& settings);

    std::function<void(const TDingerPrintSettings&)> onPreview;
    std::function<void(const TDingerPrintSettings&)> onPrint;
    std::function<void(const TDingerPrintSettings&)> onSavePdf;

    QPushButton* fontButton() const { return m_fontButton; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* cancelButton() const { return m_cancel; }
    QRadioButton* portraitButton() const { return m_portrait; }
    QRadioButton* landscapeButton() const { return m_landscape; }

    // Tests drive the dialog through a runner in place of exec().
    using Runner = std::function<void(TfrmDingerReportSettings&)>;
    static void SetRunner(Runner runner);
    void run();

private:
    void showFont();

    QFont m_font;
    QLabel* m_fontName;
    QLabel* m_fontSize;
    QPushButton* m_fontButton;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QPushButton* m_preview;
    QPushButton* m_print;
    QPushButton* m_pdf;
    QPushButton* m_cancel;
};

// Prints or previews a rectangle of a grid through the settings dialog. The
// font and orientation are remembered per report form in the store options
// "<form class>.DingerFontName", ".DingerFontSize" and ".DingerFontPageOrientation".
void PrintGrid(TdtmdlDataStoreProto& dm, const QString& formClassName, QWidget* owner, TfrmDinger& grid, int col1, int row1,
               int col2, int row2);

// Asks for a file name and writes the rectangle as PDF; false when cancelled.
// Tests answer the file dialog through SetPdfFileNameAsker.
bool SaveGridAsPdf(QWidget* owner, const TDingerData& grid, int col1, int row1, int col2, int row2,
                   const TDingerPrintSettings& settings);
void SetPdfFileNameAsker(std::function<QString(QWidget* owner)> asker);
// Asks for the name of a PDF file to write (".pdf" added when missing);
// empty when cancelled. Every "Сохранить в PDF" asks through here.
QString AskPdfFileName(QWidget* owner);
