/*
 * Draws a percentage gauge and a looping file-copy animation, and builds two fixed-size message
 * windows from them. TBGauge repaints after every setter and works out its percentage from the
 * minimum, maximum and progress it holds. TfrmProgressMsg stacks the animation over the gauge and
 * hands both to callers to drive. TfrmNoProgressMsg shows an icon beside a wrapped label, and
 * showStep gets each new text onto the screen while the caller's work goes on.
 */
#include "widgets/ProgressMsg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TBGauge::TBGauge(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(8);
}

void TBGauge::setMinValue(int value)
{
    m_min = value;
    update();
}

void TBGauge::setMaxValue(int value)
{
    m_max = value;
    update();
}

void TBGauge::setProgress(int value)
{
    m_progress = value;
    update();
}

void TBGauge::setRange(int minimum, int maximum, int progress)
{
    m_min = minimum;
    m_max = maximum;
    m_progress = progress;
    update();
}

void TBGauge::setForeColor(const QColor& color)
{
    m_fore = color;
    update();
}

void TBGauge::setBackColor(const QColor& color)
{
    m_back = color;
    update();
}

void TBGauge::setShowText(bool on)
{
    m_showText = on;
    update();
}

void TBGauge::setBorder(bool on)
{
    m_border = on;
    update();
}

int TBGauge::PercentDone(qint64 minimum, qint64 maximum, qint64 progress)
{
    // An empty range reads as 0 instead of dividing by zero.
    if (maximum == minimum)
        return 0;
    // The product is taken in 64 bits, so the ×100 cannot overflow int inputs, and the division
    // truncates: 0..200 at 150 gives 75, and at 199 gives 99. Progress outside the range gives a
    // value below 0 or above 100.
    return int((progress - minimum) * 100 / (maximum - minimum));
}

int TBGauge::percentDone() const
{
    return PercentDone(m_min, m_max, m_progress);
}

QString TBGauge::text() const
{
    return QStringLiteral("%1%").arg(percentDone());
}

void TBGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect area = rect();
    if (m_border) {
        p.setPen(palette().color(QPalette::Dark));
        // The outline is drawn one pixel in so that its right and bottom edges fall inside the
        // widget; the area then shrinks by one so the fill leaves the frame alone.
        p.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    p.fillRect(area, m_back);
    // Clamped so that out-of-range progress never draws the bar past either end of the area.
    const int percent = qBound(0, percentDone(), 100);
    QRect done = area;
    // For example, an area 98 px wide at 75% gives a bar of 7350 / 100 = 73 px.
    done.setWidth(area.width() * percent / 100);
    p.fillRect(done, m_fore);
    if (!m_showText)
        return;
    // The text in the foreground colour over the background, and in the
    // background colour over the bar.
    const QString label = text();
    // The label is drawn twice: once over the whole area in the bar colour, then again clipped to
    // the bar in the background colour.
    p.setClipRect(area);
    p.setPen(m_fore);
    p.drawText(area, Qt::AlignCenter, label);
    p.setClipRect(done);
    p.setPen(m_back);
    p.drawText(area, Qt::AlignCenter, label);
}

TFileCopyAnimation::TFileCopyAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twenty-four frames at 60 ms make one flight of about 1.44 s before the sheet starts
        // over.
        m_frame = (m_frame + 1) % 24;
        update();
    });
}

void TFileCopyAnimation::start()
{
    m_timer->start();
}

void TFileCopyAnimation::stop()
{
    m_timer->stop();
}

bool TFileCopyAnimation::isRunning() const
{
    return m_timer->isActive();
}

void TFileCopyAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    const int w = width();
    const int folderW = 44;
    // Capped at 30 px and at 8 px below the widget's height.
    const int folderH = qMin(30, h - 8);
    const int top = (h - folderH) / 2;
    const QColor folder(230, 190, 80);
    const QRect left(12, top, folderW, folderH);
    const QRect right(w - folderW - 12, top, folderW, folderH);
    for (const QRect& r : {left, right}) {
        p.setPen(folder.darker(140));
        p.setBrush(folder);
        p.drawRect(r);
        // The tab on each folder: a third of its width, 5 px high, sitting on its top edge.
        p.drawRect(QRect(r.left(), r.top() - 5, r.width() / 3, 5));
    }
    // A sheet on its arc from the left folder to the right one.
    const double t = m_frame / 23.0;
    const double x0 = left.center().x();
    const double x1 = right.center().x();
    const double x = x0 + (x1 - x0) * t;
    // 4t(1 − t) is 0 at both ends and 1 at t = 0.5. The sheet starts and ends a quarter of the
    // folder height below the folders' top, and at mid-flight rises h / 3 higher, about 25.7 px
    // for a height of 77.
    const double y = top - 4 * (h / 3.0) * t * (1 - t) + folderH / 4.0;
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x - 8, y - 10, 16, 20));
}

TfrmProgressMsg::TfrmProgressMsg(QWidget* owner) : TfrmFormUseWndParent(owner)
{
    setObjectName(QStringLiteral("frmProgressMsg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_animation = new TFileCopyAnimation(this);
    m_animation->setObjectName(QStringLiteral("anmCopy"));
    layout->addWidget(m_animation, 1);
    m_gauge = new TBGauge(this);
    m_gauge->setObjectName(QStringLiteral("gauge"));
    m_gauge->setFixedHeight(20);
    layout->addWidget(m_gauge);
    setFixedSize(461, 77);
}

TfrmProgressMsg::~TfrmProgressMsg() = default;

TfrmNoProgressMsg::TfrmNoProgressMsg(QWidget* owner) : TfrmFormUseWndParent(owner)
{
    setObjectName(QStringLiteral("frmNoProgressMsg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    layout->addWidget(icon);
    pnlMessage = new QLabel(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setAlignment(Qt::AlignCenter);
    pnlMessage->setWordWrap(true);
    layout->addWidget(pnlMessage, 1);
    setFixedSize(352, 82);
}

TfrmNoProgressMsg::~TfrmNoProgressMsg() = default;

void TfrmNoProgressMsg::setText(const QString& text)
{
    pnlMessage->setText(text);
}

QString TfrmNoProgressMsg::text() const
{
    return pnlMessage->text();
}

void TfrmNoProgressMsg::showStep(const QString& text)
{
    setText(text);
    // repaint() paints at once instead of waiting for the event loop.
    repaint();
    // Lets pending paints and timers run while the caller keeps control; keys and clicks stay
    // queued, so the user cannot act in the middle of a step.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
