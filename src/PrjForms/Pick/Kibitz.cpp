/*
 * Implements the picking panel base. The constructor builds a framed vertical layout of the
 * search-edit panel and the client panel. PlacePanel sizes the panel, orders the two panels for an
 * upward or downward opening and moves it over the cell; ShowPanel then focuses the edit. The
 * event filter on the edit and on widgets passed to watchKeys turns Enter and Esc into ClosePanel.
 * Losing the activation, a close event and a failure while opening also end in ClosePanel, which
 * is guarded by m_closing so that it hides the panel, runs AcceptPanel or CancelPanel once and
 * schedules deletion. The paint and resize handlers draw the frame and keep the size grip in the
 * corner away from the edit.
 */
#include "Pick/Kibitz.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/fb/FbError.h"
#include "widgets/ErrorMessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Width of the frame the panel draws around its client area.
constexpr int kFrameWidth = 2;

// The edit keeps only a line on the side that faces the list; PlacePanel swaps the two styles when
// the list lies above the edit.
const QString kEditLineBelow = QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid palette(mid); }");
const QString kEditLineAbove = QStringLiteral("QLineEdit { border: none; border-top: 1px solid palette(mid); }");

// A key that types a character (not a move, not a shortcut).
bool IsTypedText(const QKeyEvent& key)
{
    // Keys with Ctrl, Alt or Meta are shortcuts, so they are never forwarded to the search edit as
    // typing.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    // isPrint rejects control characters such as the text of Backspace or Tab, so those keys keep
    // their normal meaning in the list.
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TfrmKibitz::TfrmKibitz(TdtmdlDataStoreProto& dm, QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint), m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmKibitz"));
    m_layout = new QVBoxLayout(this);
    // The margins equal kFrameWidth, so the child panels never paint over the frame that
    // paintEvent draws.
    m_layout->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    m_layout->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    edtFilter = new QLineEdit(pnlTop);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setStyleSheet(kEditLineBelow);
    topLayout->addWidget(edtFilter); // the layout keeps the edit over the panel's whole width
    m_layout->addWidget(pnlTop);

    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    // Stretch 1 gives the client panel all the height left over by the fixed-height top panel.
    m_layout->addWidget(pnlClient, 1);

    // The borderless window keeps a way to change its height.
    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("grip"));

    // The filter on the edit lets eventFilter take Enter and Esc before the edit sees them, and
    // offers every other key to FilterKey.
    edtFilter->installEventFilter(this);
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { FilterChanged(); });
    // The width of 200 only lasts until PlacePanel fixes the width to the cell's width.
    resize(200, DefaultHeight);
}

TfrmKibitz::~TfrmKibitz() = default;

int TfrmKibitz::border() const
{
    // The window system's frame (none for the borderless window, and unknown
    // before the window exists) and the frame the panel draws itself.
    QMargins system;
    // windowHandle is null until the native window exists, and then the system margins stay zero.
    if (const QWindow* window = windowHandle())
        system = window->frameMargins();
    // The average of the left and right frames plus the drawn frame: a borderless window with 0
    // and 0 gives 0 + 2 = 2.
    return (system.left() + system.right()) / 2 + kFrameWidth;
}

void TfrmKibitz::OpenPanel(int width, int height, const QString& text, int top, int left)
{
    try {
        PlacePanel(width, height, text, top, left);
        ShowPanel();
    } catch (const fb::Error& e) {
        // The list could not be read: the server's message, and the caller
        // hears that nothing was picked.
        ShowErrorMessage(parentWidget(), e);
        // The cancel path runs the caller's cancelled callback and schedules the panel's deletion,
        // so the caller still hears how the panel ended.
        ClosePanel(false);
    } catch (const UserError& e) {
        Messages().error(parentWidget(), QString(), e.message());
        ClosePanel(false);
    }
}

void TfrmKibitz::PlacePanel(int width, int height, const QString& text, int top, int left)
{
    // The object name becomes the dynamic class name of whichever derived panel is being placed.
    setObjectName(className());
    edtFilter->setText(text);
    // Equal minimum and maximum widths fix the width, so the size grip can only change the height;
    // the height keeps its current value.
    setMinimumWidth(width);
    setMaximumWidth(width);
    resize(width, this->height());
    // The edit and the top panel take the cell's height, so that the edit covers the cell exactly.
    edtFilter->setFixedHeight(height);
    pnlTop->setFixedHeight(height);

    const int frame = border();
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, the bottom is set one pixel past the panel's bottom, which makes the
    // panel open downwards.
    const int screenBottom = screen ? screen->geometry().y() + screen->geometry().height() : top + this->height() + 1;

    // The panel opens upwards when, placed from the cell's top, its bottom would reach the
    // screen's bottom. With top 900, a panel height of 260 and a bottom of 1080, 1160 is not below
    // 1080, so it opens upwards; with a cell height of 24 it moves to y = 900 + 24 + 2 - 260 =
    // 666, which puts the edit at its bottom over the cell.
    m_upwards = !(top + this->height() < screenBottom);
    // Both panels are taken out and put back in the new order; the client panel's stretch of 1 has
    // to be given again.
    m_layout->removeWidget(pnlTop);
    m_layout->removeWidget(pnlClient);
    if (m_upwards) {
        m_layout->addWidget(pnlClient, 1);
        m_layout->addWidget(pnlTop);
        edtFilter->setStyleSheet(kEditLineAbove);
        move(left, top + height + frame - this->height());
    } else {
        m_layout->addWidget(pnlTop);
        m_layout->addWidget(pnlClient, 1);
        edtFilter->setStyleSheet(kEditLineBelow);
        // Downwards, the window's top is one frame above the cell, so the edit inside the frame
        // starts exactly at the cell's top.
        move(left, top - frame);
    }
    // Applies the layout at once, so the children have their sizes before the panel shows.
    m_layout->activate();
}

void TfrmKibitz::ShowPanel()
{
    show();
    raise();
    activateWindow();
    edtFilter->setFocus();
    // Puts the cursor after the prefilled text without selecting it, so typing appends to the text
    // instead of replacing it.
    edtFilter->end(false);
}

void TfrmKibitz::FilterChanged()
{
    m_filterText = edtFilter->text();
}

void TfrmKibitz::AcceptPanel()
{
    // Each callback is optional; an empty function is skipped.
    if (OnPicked)
        OnPicked(*this);
}

void TfrmKibitz::CancelPanel()
{
    if (OnCancelled)
        OnCancelled(*this);
}

void TfrmKibitz::NotFound()
{
    // An empty filter text or a missing callback goes straight to cancelling; a callback that
    // returns true ends the path without the cancelled callback.
    if (!m_filterText.isEmpty() && OnNotFound && OnNotFound(*this, m_filterText))
        return;
    CancelPanel();
}

void TfrmKibitz::ClosePanel(bool accept)
{
    // Later calls return at once, whether they come from the activation change caused by hide(),
    // from closeEvent or from a second key.
    if (m_closing)
        return;
    m_closing = true; // from here on, losing the activation closes nothing
    m_accepted = accept;
    // The panel is hidden before the callback runs; filterText and isAccepted can still be read
    // inside the callback.
    hide();
    try {
        if (m_accepted)
            AcceptPanel();
        else
            CancelPanel();
    } catch (...) {
        // The caller's handler failed; the panel closes all the same.
    }
    // Deletion waits for the event loop, so the callback and the callers further up the stack can
    // still use the panel.
    deleteLater();
}

bool TfrmKibitz::FilterKey(QKeyEvent*)
{
    // The base panel uses no keys, so the edit handles all of them.
    return false;
}

void TfrmKibitz::watchKeys(QWidget* widget)
{
    // Registered widgets get the same Enter and Esc closing and the same forwarding of typed
    // characters to the search edit.
    widget->installEventFilter(this);
}

bool TfrmKibitz::eventFilter(QObject* watched, QEvent* event)
{
    // Once closing has begun, keys pass on untouched.
    if (event->type() == QEvent::KeyPress && !m_closing) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ClosePanel(true);
            return true;
        case Qt::Key_Escape:
            ClosePanel(false);
            return true;
        default:
            // Keys in the edit itself go to FilterKey; a false result lets the edit process them.
            if (watched == edtFilter)
                return FilterKey(key);
            if (IsTypedText(*key)) {
                // Typing in the list goes on in the search edit.
                edtFilter->setFocus();
                // The same event is sent on to the edit, and returning true keeps the list from
                // handling it as well.
                QCoreApplication::sendEvent(edtFilter, key);
                return true;
            }
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmKibitz::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || m_closing)
        return;
    // m_wasActive ensures that a deactivation before the panel was ever active does not close it.
    if (isActiveWindow()) {
        m_wasActive = true;
    } else if (m_wasActive && isVisible()) {
        // Another window became active: the user clicked elsewhere.
        ClosePanel(false);
    }
}

void TfrmKibitz::closeEvent(QCloseEvent* event)
{
    // A close from the window system counts as a cancel; the close event is accepted in both
    // cases.
    if (!m_closing)
        ClosePanel(false);
    event->accept();
}

void TfrmKibitz::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = kFrameWidth;
    option.midLineWidth = 0;
    option.frameShape = QFrame::Panel;
    option.state |= QStyle::State_Raised;
    // The style draws a raised panel frame of kFrameWidth around the whole window, inside the
    // margins that the layout leaves free.
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
}

void TfrmKibitz::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grip sits in the corner away from the search edit.
    const QSize size = m_grip->sizeHint();
    // An upward panel has its edit at the bottom, so the grip goes to the top-right corner;
    // otherwise it goes to the bottom-right corner. With height 260 and a 16-pixel grip, y = 260 -
    // 16 - 2 = 242.
    const int y = m_upwards ? kFrameWidth : height() - size.height() - kFrameWidth;
    m_grip->setGeometry(width() - size.width() - kFrameWidth, y, size.width(), size.height());
    // Raising keeps the grip above the client panel's children.
    m_grip->raise();
}
