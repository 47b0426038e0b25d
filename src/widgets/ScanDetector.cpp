#include "widgets/ScanDetector.h"

#include "core/ScanCodes.h"
#include "widgets/ErrorMessage.h"
#include "widgets/KeyQueue.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The longest burst held back: no code is longer.
constexpr int MaxBurst = 128;
// Real time a held burst waits for its next key beyond the longest pause
// between two keys of a scan, before its keys go to the field.
constexpr int ReleaseSlackMs = 50;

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

// A dialog whose focused widget takes typed text: a scan there is its own.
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
    connect(m_releaseTimer, &QTimer::timeout, this, [this] {
        // One more turn of the event loop first: keys the window system has
        // ready (a busy moment delays them all) come before the burst is
        // given up.
        const int generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                releaseHeld();
        });
    });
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
    m_releaseTimer->stop();
}

void TScanDetector::releaseHeld()
{
    const QList<HeldKey> held = m_held;
    clearBurst();
    for (const HeldKey& key : held)
        deliver(key);
}

void TScanDetector::feedDeferred()
{
    while (!m_deferred.isEmpty() && !m_handling) {
        const HeldKey key = m_deferred.takeFirst();
        if (!key.window)
            continue;
        QWidget* top = WidgetOf(key.window);
        if (!top || !keyArrived(key.window, top, key.event.get()))
            deliver(key);
    }
}

bool TScanDetector::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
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
    if (m_handling) {
        // The window is dealing with a scan: a dialog it opened types for
        // itself, the window's own keys wait until it is done. A box without
        // a field (a warning on the scan) is answered by hand only: a scan
        // arriving meanwhile is the window's next one (see burstEnded).
        if (isDialog(top))
            return TakesText(top) ? false : keyArrived(window, top, key);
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
        if (!m_held.isEmpty()
            && (time < m_lastTime || time - m_lastTime > quint64(m_settings.maxGapMs) || m_typed.size() >= MaxBurst))
            releaseHeld(); // too slow for a scanner: typed by hand
        if (m_held.isEmpty())
            m_firstTime = time;
        hold();
        ++m_generation;
        m_typed += key->text();
        m_lastTime = time;
        m_releaseTimer->start(m_settings.maxGapMs + ReleaseSlackMs);
        return true;
    }
    if (IsEnter(key) && !m_held.isEmpty() && key->timestamp() != 0 && !(key->modifiers() & CommandModifiers)
        && !key->isAutoRepeat())
        return burstEnded(window, top, key);
    // Any other key: what was held goes first, then this key as it is.
    releaseHeld();
    return false;
}

bool TScanDetector::burstEnded(QWindow* window, QWidget* top, QKeyEvent* enter)
{
    const quint64 time = enter->timestamp();
    if (time < m_lastTime || time - m_lastTime > quint64(m_settings.maxGapMs) || m_typed.size() < m_settings.minLength) {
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

    if (isDialog(top) && m_handling && !TakesText(top)) {
        // A box the last scan opened: the scanner's next code does not answer
        // it. Its keys wait with the window's own and become its next scan
        // once the box is closed.
        QWindow* own = m_window->windowHandle();
        for (const HeldKey& key : m_held)
            m_deferred.append({own, key.event});
        m_deferred.append({own, std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(enter->clone()))});
        clearBurst();
        m_swallowReleases.append(enter->key());
        return true;
    }
    if (isDialog(top)) {
        // A dialog asks for something of its own: it gets the code, as typed, and Enter.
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
    // Keys held in a box that closed meanwhile go to whatever has the focus now.
    releaseHeld();
    if (outcome == Outcome::Taken) {
        ++m_scans;
        m_lastCode = scan.code;
        m_lastScanEnd = time;
        m_swallowReleases.append(enter->key());
    } else {
        for (const HeldKey& key : scanKeys)
            deliver(key);
        deliver({window, std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(enter->clone()))});
    }
    feedDeferred();
    return true;
}
