#pragma once

#include "widgets/WindowBases.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QTimer;

// A horizontal gauge: a bar in the foreground colour over the background
// colour, with the percentage done ("%d%%") in the middle.
class TBGauge : public QWidget {
    Q_OBJECT
public:
    explicit TBGauge(QWidget* parent = nullptr);

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    int progress() const { return m_progress; }
    void setMinValue(int value);
    void setMaxValue(int value);
    void setProgress(int value);
    void setRange(int minimum, int maximum, int progress);

    QColor foreColor() const { return m_fore; }
    QColor backColor() const { return m_back; }
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    bool showText() const { return m_showText; }
    void setShowText(bool on);
    bool hasBorder() const { return m_border; }
    void setBorder(bool on);

    // (progress − minimum) × 100 ÷ (maximum − minimum), the fraction cut off;
    // 0 when maximum equals minimum.
    int percentDone() const;
    // The text in the middle: "<percent>%".
    QString text() const;

    static int PercentDone(qint64 minimum, qint64 maximum, qint64 progress);

    QSize sizeHint() const override { return QSize(100, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_progress = 0;
    QColor m_fore = Qt::black;
    QColor m_back = Qt::white;
    bool m_showText = true;
    bool m_border = true;
};

// The file-copy animation of the progress window: sheets flying from one
// folder to another while it runs.
class TFileCopyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TFileCopyAnimation(QWidget* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
};

// The progress window of long operations (461 × 77, dialog border): the
// animation filling it and a gauge of 20 px along its bottom. Callers set the
// caption, centre it on the owner, show it, start the animation and move the
// gauge.
class TfrmProgressMsg : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    explicit TfrmProgressMsg(QWidget* owner = nullptr);
    ~TfrmProgressMsg() override;

    QString className() const override { return QStringLiteral("TfrmProgressMsg"); }

    TFileCopyAnimation* animation() const { return m_animation; }
    TBGauge* gauge() const { return m_gauge; }

private:
    TFileCopyAnimation* m_animation;
    TBGauge* m_gauge;
};

// A small message window for long steps without a measure (352 × 82, bold
// Arial 13 px): an icon on the left and the text panel pnlMessage. Callers set
// the caption and the text and repaint it between the steps.
class TfrmNoProgressMsg : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    explicit TfrmNoProgressMsg(QWidget* owner = nullptr);
    ~TfrmNoProgressMsg() override;

    QString className() const override { return QStringLiteral("TfrmNoProgressMsg"); }

    void setText(const QString& text);
    QString text() const;
    // Sets the text and paints the window at once.
    void showStep(const QString& text);

    QLabel* pnlMessage = nullptr;
};
