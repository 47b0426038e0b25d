#include "widgets/ScanDetector.h"

#include "core/Messages.h"
#include "core/ScanCodes.h"
#include "widgets/ErrorMessage.h"
#include "widgets/KeyQueue.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The longest burst held back: no code is longer.
constexpr int MaxBurst = 128;
// Real time a held burst waits for its next key beyond the longest pause
// allowed, before its keys go to the field.
constexpr int ReleaseSlackMs = 50;
// How long the refusal of a code stays at a dialog's number field.
constexpr int RefusalShownMs = 6000;

const char* const NumberFieldProperty = "pantrixNumberField";

QWidget* WidgetOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window)
            return w;
    }
    return nullptr;
}

bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

constexpr Qt::KeyboardModifiers CommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// A character key as a scanner sends it: printable text, no command modifier,
// not repeated by a key held down, and a time from the window system.
bool IsScanCharacter(const QKeyEvent* key)
{
    if (key->timestamp() == 0 || key->isAutoRepeat() || (key->modifiers() & CommandModifiers))
        return false;
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint();
}

// A dialog whose focused widget takes typed text.
bool TakesText(const QWidget* dialog)
{
    const QWidget* focus = dialog->focusWidget();
    if (!focus)
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)
        || qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus);
}

} // namespace

TScanDetector::TScanDetector(QWidget* window, const ScannerSettings& settings)
    : QObject(window), m_window(window), m_settings(settings)
{
    setObjectName(QStringLiteral("scanDetector"));
    m_releaseTimer = new QTimer(this);
    m_releaseTimer->setSingleShot(true);
    connect(m_releaseTimer, &QTimer::timeout, this, [this] { releaseTimedOut(); });
    qApp->installEventFilter(this);
}

TScanDetector::~TScanDetector()
{
    qApp->removeEventFilter(this);
}

TScanDetector* TScanDetector::Of(const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (auto* detector = w->findChild<TScanDetector*>(QStringLiteral("scanDetector"), Qt::FindDirectChildrenOnly))
            return detector;
    }
    return nullptr;
}

TScanDetector* TScanDetector::Install(QWidget* window, SettingsFile* settings, std::function<Outcome(const Scan&)> onScan)
{
    const ScannerSettings scanner = WorkstationSettings(settings).Scanner();
    if (!scanner.enabled)
        return nullptr;
    auto* detector = new TScanDetector(window, scanner);
    detector->OnScan = std::move(onScan);
    return detector;
}

bool TScanDetector::LooksLikeScannedCode(const QString& code)
{
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return code.size() == 13 || code.size() == 8;
}

void TScanDetector::MarkNumberField(QWidget* field)
{
    field->setProperty(NumberFieldProperty, true);
}

bool TScanDetector::IsNumberField(const QWidget* field)
{
    if (!field)
        return false;
    if (field->property(NumberFieldProperty).toBool() || qobject_cast<const QAbstractSpinBox*>(field))
        return true;
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    return edit
        && (qobject_cast<const QIntValidator*>(edit->validator()) || qobject_cast<const QDoubleValidator*>(edit->validator()));
}

bool TScanDetector::owns(const QWidget* widget) const
{
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_window)
            return true;
    }
    return false;
}

bool TScanDetector::isDialog(const QWidget* top) const
{
    return top != m_window && (top->isModal() || QApplication::activeModalWidget() == top);
}

QWidget* TScanDetector::target() const
{
    if (TKeyQueue* queue = TKeyQueue::Of(m_window))
        return queue->target();
    QWidget* focus = QApplication::focusWidget();
    if (focus && owns(focus))
        return focus;
    return m_window ? m_window->focusWidget() : nullptr;
}

void TScanDetector::deliver(const HeldKey& key)
{
    ++m_replaying;
    if (key.window)
        QCoreApplication::sendEvent(key.window, key.event.get());
    --m_replaying;
}

void TScanDetector::clearBurst()
{
    ++m_generation;
    m_held.clear();
    m_typed.clear();
    m_firstTime = 0;
    m_lastTime = 0;
    m_shortPauses = 0;
    m_longPauses = 0;
    m_afterTyping = false;
    m_releaseTimer->stop();
}

void TScanDetector::releaseHeld()
{
    const QList<HeldKey> held = m_held;
    if (!held.isEmpty())
        m_lastTypedTime = m_lastTime;
    clearBurst();
    for (const HeldKey& key : held)
        deliver(key);
}

bool TScanDetector::scannerPace() const
{
    // Long pauses come singly in a scan, among many short ones.
    return m_longPauses <= 1 + m_shortPauses / 3;
}

bool TScanDetector::typingPace() const
{
    // Before Enter, a burst is given up only when it is plainly long pauses:
    // a busy computer may put two or three of them at the start of a code.
    return (m_longPauses >= 3 && m_shortPauses == 0) || (m_longPauses >= 4 && m_shortPauses < m_longPauses);
}

void TScanDetector::startReleaseTimer()
{
    // A single key right after typing is typing unless the next one follows
    // at a scanner's pace; any other burst may still get the rest of a code
    // after the longest pause of a scan.
    const bool typing = m_afterTyping && m_typed.size() == 1;
    m_releaseTimer->start((typing ? m_settings.maxGapMs : m_settings.maxPauseMs) + ReleaseSlackMs);
    m_timerStarted.start();
    m_waitedLate = false;
}

void TScanDetector::releaseTimedOut()
{
    // A timer that fires much later than asked for means the program was
    // busy: keys that came meanwhile wait unread in the window system's
    // queue. They are read before the burst is given up (once: a program
    // busy all the time must not hold typed keys for ever).
    if (!m_waitedLate && m_timerStarted.elapsed() > m_releaseTimer->interval() + m_settings.maxPauseMs) {
        m_waitedLate = true;
        m_releaseTimer->start();
        m_timerStarted.start();
        return;
    }
    // One more turn of the event loop first: keys the window system has
    // ready come before the burst is given up.
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            releaseHeld();
    });
}

void TScanDetector::feedDeferred()
{
    while (!m_deferred.isEmpty() && !m_handling) {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window) {
            // A dialog is still open: the kept keys wait for it to close.
            waitFor(modal);
            return;
        }
        const HeldKey key = m_deferred.takeFirst();
        if (!key.window)
            continue;
        QWidget* top = WidgetOf(key.window);
        if (!top || !keyArrived(key.window, top, key.event.get()))
            deliver(key);
    }
}

void TScanDetector::waitFor(QWidget* dialog)
{
    m_waitedDialog = dialog;
    connect(dialog, &QObject::destroyed, this, &TScanDetector::dialogGone, Qt::UniqueConnection);
}

void TScanDetector::dialogGone()
{
    m_waitedDialog = nullptr;
    QTimer::singleShot(0, this, [this] { feedDeferred(); });
}

void TScanDetector::keepForWindow(const QList<HeldKey>& keys, const QKeyEvent* enter)
{
    QWindow* own = m_window->windowHandle();
    for (const HeldKey& key : keys)
        m_deferred.append({own, key.event});
    if (enter) {
        m_deferred.append({own, std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(enter->clone()))});
        m_swallowReleases.append(enter->key()); // its release comes now, where it was pressed
    }
}

void TScanDetector::refuseInDialog(QWidget* dialog, const QString& code)
{
    ++m_refused;
    QWidget* field = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QToolTip::hideText(); // each refused code gets a tip of its own
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), MessageText(scancode::NotANumberText(code)), field,
                       QRect(), RefusalShownMs);
}

bool TScanDetector::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && m_waitedDialog && watched == m_waitedDialog) {
        // The dialog a kept scan waited for is closed: the window gets it now.
        dialogGone();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || m_replaying > 0 || !m_window || !m_settings.enabled)
        return false;
    QWidget* top = WidgetOf(window);
    if (!top || !owns(top))
        return false;
    // The window, its picking panels and its modal dialogs; other windows it
    // owns (a catalog, a history window) and pop-up lists type for themselves.
    if (top != m_window && top->windowType() != Qt::Tool && !isDialog(top))
        return false;
    // Keys the window's type-ahead kept waiting were seen when they came.
    if (TKeyQueue* queue = TKeyQueue::Of(m_window); queue && queue->delivering())
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A click moves the focus: what was typed goes where it was typed first.
        releaseHeld();
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_handling && !isDialog(top)) {
        // The window is dealing with a scan: its own keys wait until it is
        // done; a dialog it opened is watched as any dialog (burstEnded).
        m_deferred.append({window, std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone()))});
        return true;
    }
    return keyArrived(window, top, key);
}

bool TScanDetector::keyArrived(QWindow* window, QWidget* top, QKeyEvent* key)
{
    const auto hold = [&] { m_held.append({window, std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone()))}); };
    if (key->type() == QEvent::KeyRelease) {
        if (m_swallowReleases.removeOne(key->key()))
            return true; // the release of a key that was part of a scan
        if (m_held.isEmpty())
            return false;
        hold(); // after the presses held, in their order
        return true;
    }
    if (IsScanCharacter(key)) {
        const quint64 time = key->timestamp();
        if (!m_held.isEmpty()) {
            const bool longPause = time - m_lastTime > quint64(m_settings.maxGapMs);
            if (time < m_lastTime || time - m_lastTime > quint64(m_settings.maxPauseMs) || m_typed.size() >= MaxBurst) {
                releaseHeld(); // a pause no scan has: what came before was typed
            } else if (longPause && m_afterTyping && m_typed.size() == 1) {
                releaseHeld(); // the typist goes on
            } else {
                ++(longPause ? m_longPauses : m_shortPauses);
                if (typingPace())
                    releaseHeld(); // a typist's pace; this key may still begin a scan
            }
        }
        if (m_held.isEmpty()) {
            const bool afterTyping
                = m_lastTypedTime != 0 && time >= m_lastTypedTime && time - m_lastTypedTime <= quint64(m_settings.maxPauseMs);
            clearBurst();
            m_firstTime = time;
            m_afterTyping = afterTyping;
        }
        hold();
        ++m_generation;
        m_typed += key->text();
        m_lastTime = time;
        startReleaseTimer();
        return true;
    }
    if (IsEnter(key) && !m_held.isEmpty() && key->timestamp() != 0 && !(key->modifiers() & CommandModifiers)
        && !key->isAutoRepeat())
        return burstEnded(window, top, key);
    // Any other key: what was held goes first, then this key as it is.
    releaseHeld();
    if (key->timestamp() != 0)
        m_lastTypedTime = key->timestamp();
    return false;
}

bool TScanDetector::burstEnded(QWindow* window, QWidget* top, QKeyEvent* enter)
{
    const quint64 time = enter->timestamp();
    if (time < m_lastTime || time - m_lastTime > quint64(m_settings.maxPauseMs)) {
        releaseHeld();
        return false;
    }
    ++(time - m_lastTime > quint64(m_settings.maxGapMs) ? m_longPauses : m_shortPauses);
    if (!scannerPace() || m_typed.size() < m_settings.minLength) {
        releaseHeld();
        return false;
    }
    Scan scan;
    scan.typed = m_typed;
    scan.code = m_typed;
    int prefixKeys = 0;
    int suffixKeys = 0;
    if (!m_settings.prefix.isEmpty() && scan.code.startsWith(m_settings.prefix)) {
        scan.code.remove(0, m_settings.prefix.size());
        prefixKeys = int(m_settings.prefix.size());
        scan.marked = true;
    }
    if (!m_settings.suffix.isEmpty() && scan.code.endsWith(m_settings.suffix)) {
        scan.code.chop(m_settings.suffix.size());
        suffixKeys = int(m_settings.suffix.size());
        scan.marked = true;
    }
    scan.code = scan.code.trimmed();
    if (scan.code.isEmpty()) {
        releaseHeld();
        return false;
    }
    const bool repeated = scan.code == m_lastCode && m_lastScanEnd != 0 && m_firstTime >= m_lastScanEnd
        && m_firstTime - m_lastScanEnd <= quint64(m_settings.repeatBlankMs);
    if (repeated) {
        // The scanner read the same label twice.
        ++m_repeats;
        clearBurst();
        m_lastScanEnd = time;
        m_swallowReleases.append(enter->key());
        return true;
    }

    if (isDialog(top)) {
        const bool code = scan.marked || LooksLikeScannedCode(scan.code);
        if (!TakesText(top) || (code && IsNumberField(top->focusWidget()))) {
            // A code does not answer a box, nor is it a quantity or an amount:
            // it waits with the window's own keys and becomes its next scan
            // once the dialog is closed.
            if (TakesText(top))
                refuseInDialog(top, scan.code);
            keepForWindow(m_held, enter);
            clearBurst();
            if (!m_handling)
                waitFor(top);
            return true;
        }
        // The dialog asks for text of its own: it gets the code, as typed, and Enter.
        QList<HeldKey> held = m_held;
        clearBurst();
        int character = 0;
        const int codeEnd = int(scan.typed.size()) - suffixKeys;
        for (const HeldKey& key : held) {
            if (key.event->type() != QEvent::KeyPress)
                continue; // the presses alone: the releases of dropped keys would come unpaired
            const int index = character++;
            if (index >= prefixKeys && index < codeEnd)
                deliver(key);
        }
        m_lastCode = scan.code;
        m_lastScanEnd = time;
        Q_UNUSED(window);
        return false; // Enter goes on to the dialog
    }

    scan.target = target();
    // The scan's keys leave the burst: keys arriving while the window deals
    // with it start a burst of their own.
    const QList<HeldKey> scanKeys = m_held;
    clearBurst();
    Outcome outcome = Outcome::NotACode;
    m_handling = true;
    try {
        if (OnScan)
            outcome = OnScan(scan);
    } catch (const std::exception& e) {
        ShowErrorMessage(m_window, e);
        outcome = Outcome::Taken;
    }
    m_handling = false;
    // Keys held in a dialog that closed meanwhile are the beginning of what
    // comes next: they wait with the window's own.
    m_deferred << m_held;
    clearBurst();
    bool timed = true;
    for (HeldKey& key : m_deferred) {
        if (!key.window)
            key.window = m_window->windowHandle();
        timed = timed && key.event->timestamp() != 0;
    }
    if (timed) {
        std::stable_sort(m_deferred.begin(), m_deferred.end(),
                         [](const HeldKey& a, const HeldKey& b) { return a.event->timestamp() < b.event->timestamp(); });
    }
    if (outcome == Outcome::Taken) {
        ++m_scans;
        m_lastCode = scan.code;
        m_lastScanEnd = time;
        m_swallowReleases.append(enter->key());
    } else {
        for (const HeldKey& key : scanKeys)
            deliver(key);
        deliver({window, std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(enter->clone()))});
        m_lastTypedTime = time;
    }
    feedDeferred();
    return true;
}

NumberDialogsScope::NumberDialogsScope()
{
    qApp->installEventFilter(this);
}

NumberDialogsScope::~NumberDialogsScope()
{
    qApp->removeEventFilter(this);
}

bool NumberDialogsScope::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched)) {
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                TScanDetector::MarkNumberField(edit);
        }
    }
    return false;
}
