/*
 * Builds the borderless about box and the clickable address labels it uses. The constructor fills
 * its labels from the data store and from static helpers of the main window, and places them with
 * one helper at fixed pixel positions inside a 640 × 400 box. It then gives the two link labels
 * the injected opener, if one was passed. THoverLinkLabel underlines itself while the mouse is
 * over it and opens its address on a left release inside itself. It uses its open callback when
 * set, or QDesktopServices otherwise. paintEvent paints the gradient, the box shelves and the
 * border behind the child widgets.
 */
#include "Shell/AboutNew.h"

#include "Shell/MainProto.h"
#include "db/DataStoreProto.h"

#include <QDesktopServices>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

THoverLinkLabel::THoverLinkLabel(const QString& text, const QUrl& url, QWidget* parent) : QLabel(text, parent), m_url(url)
{
    // Link look: the text colour is changed through the palette's WindowText role, so the label's
    // font and other roles stay as inherited.
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 160));
    setPalette(p);
}

// font() returns a copy, so the underline only shows once the changed copy is set back on the
// label.
void THoverLinkLabel::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void THoverLinkLabel::enterEvent(QEnterEvent* event)
{
    setUnderline(true);
    QLabel::enterEvent(event);
}

void THoverLinkLabel::leaveEvent(QEvent* event)
{
    setUnderline(false);
    QLabel::leaveEvent(event);
}

void THoverLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the label, so pressing on it and dragging off before releasing
    // opens nothing. For example, a release at (-3, 5) fails contains().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (open)
            open(m_url);
        else
            QDesktopServices::openUrl(m_url);
    }
    // The event goes on to QLabel whether or not the address was opened.
    QLabel::mouseReleaseEvent(event);
}

TfrmAboutNew::TfrmAboutNew(TdtmdlDataStoreProto& dm, QWidget* owner, std::function<void(const QUrl&)> openUrl)
    : QDialog(owner ? owner->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAboutNew"));
    setFixedSize(640, 400);

    // Every text line is Arial at a pixel size, in a 560-wide column at x 40 with height pixelSize
    // + 12. For example, the 40 px name spans y 40–92, clear of the version at y 104.
    const auto place = [this](QLabel* label, int y, int pixelSize, bool bold) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        label->setFont(f);
        label->setGeometry(40, y, 560, pixelSize + 12);
        return label;
    };

    lblProgramName = place(new QLabel(dm.ProgramName, this), 40, 40, true);
    lblProgramName->setObjectName(QStringLiteral("lblProgramName"));
    lblVersion = place(new QLabel(dm.ProgramName + QLatin1Char(' ') + dm.ProgramVersion(), this), 104, 18, true);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblBuild = place(new QLabel(TfrmMainProto::BuildLabelText(), this), 134, 14, false);
    lblBuild->setObjectName(QStringLiteral("lblBuild"));
    lblMode = place(new QLabel(WorkingModeText(dm), this), 180, 14, false);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    lblSupport = place(new QLabel(QStringLiteral("По всем вопросам обращайтесь в службу поддержки"), this), 250, 14, false);
    lblSupport->setObjectName(QStringLiteral("lblSupport"));

    const QUrl mail = TfrmMainProto::SupportMail();
    // The label shows only the URL's path part, while the click opens the whole URL.
    lblMail = new THoverLinkLabel(mail.path(), mail, this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    place(lblMail, 276, 14, false);
    // adjustSize shrinks the 560-wide row to the text, so the hover underline and the click test
    // in mouseReleaseEvent cover just the words.
    lblMail->adjustSize();
    const QUrl web = TfrmMainProto::MakerSite();
    lblWeb = new THoverLinkLabel(web.toString(), web, this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    place(lblWeb, 300, 14, false);
    lblWeb->adjustSize();
    // An empty openUrl leaves open empty, so the labels fall back to QDesktopServices.
    if (openUrl) {
        lblMail->open = openUrl;
        lblWeb->open = openUrl;
    }

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // x = 640 − 40 − 90 = 510 puts the button's right edge at 600, the text column's right margin;
    // y = 400 − 30 − 28 = 342 leaves 30 px below it.
    btnOK->setGeometry(640 - 40 - 90, 400 - 30 - 28, 90, 28);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmAboutNew::~TfrmAboutNew() = default;

QString TfrmAboutNew::WorkingModeText(const TdtmdlDataStoreProto& dm)
{
    // Standalone is tested first, so a store reporting both standalone and local server gets the
    // single-user text; neither gives the client text.
    if (dm.IsStandalone())
        return QStringLiteral("Программа работает в однопользовательском режиме.");
    if (dm.IsLocalServer())
        return QStringLiteral("Программа работает в режиме Мастера.");
    return QStringLiteral("Программа работает в режиме Клиента.");
}

void TfrmAboutNew::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(235, 242, 250));
    sky.setColorAt(1, QColor(190, 210, 232));
    p.fillRect(rect(), sky);
    // Shelves of boxes along the right edge.
    const QColor box(214, 170, 96);
    // Four shelves at y 90, 160, 230 and 300; even shelves hold 3 boxes, odd ones 4 (3 + shelf %
    // 2), the fourth ending at x 614, inside the line's end at 620.
    for (int shelf = 0; shelf < 4; ++shelf) {
        const int y = 90 + shelf * 70;
        p.setPen(QColor(120, 120, 130));
        p.drawLine(476, y + 46, 620, y + 46);
        for (int i = 0; i < 3 + shelf % 2; ++i) {
            // Odd boxes start 6 px lower and are 6 px shorter, so every box bottom lands on the
            // shelf line at y + 46 (y + 14 + 32, or y + 20 + 26).
            const QRect r(482 + i * 34, y + 14 + (i % 2) * 6, 30, 32 - (i % 2) * 6);
            p.setPen(box.darker(150));
            p.setBrush(box);
            p.drawRect(r);
            p.drawLine(r.left(), r.top() + 8, r.right(), r.top() + 8);
        }
    }
    p.setPen(QColor(110, 130, 160));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel on the right and bottom so the 1-pixel border stays
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
