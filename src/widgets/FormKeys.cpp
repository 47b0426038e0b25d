#include "widgets/FormKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

namespace {

// A control that takes Enter for itself.
bool KeepsEnter(const QWidget* widget)
{
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget);
}

// A cell editor, or a control a grid shows over its cells: the grid walks its
// own cells and its editors take their own Enter, Tab and Escape.
bool InsideItemView(const QWidget* widget)
{
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

} // namespace

TFormKeys::TFormKeys(QWidget* form, QPushButton* ok, QPushButton* cancel)
    : QObject(form), m_form(form), m_ok(ok), m_cancel(cancel)
{
    setObjectName(QStringLiteral("formKeys"));
    if (ok)
        ok->setDefault(true);
    // Keys reach the application's filters first, before the controls'
    // own handling.
    qApp->installEventFilter(this);
}

TFormKeys::~TFormKeys()
{
    qApp->removeEventFilter(this);
}

QList<QWidget*> TFormKeys::stops() const
{
    QList<QWidget*> fields;
    if (!m_form)
        return fields;
    // The fields in the order of the focus chain, the buttons at the end.
    for (QWidget* w = m_form->nextInFocusChain(); w && w != m_form; w = w->nextInFocusChain()) {
        if (!m_form->isAncestorOf(w) || qobject_cast<QScrollArea*>(w) || w == m_ok || w == m_cancel
            || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isEnabled() || !w->isVisibleTo(m_form))
            continue;
        // Cell editors and the parts of a composite control are not stops of their own.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != m_form; p = p->parentWidget())
            inner = inner || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p);
        if (!inner && !fields.contains(w))
            fields << w;
    }
    for (QPushButton* button : {m_ok.data(), m_cancel.data()}) {
        if (button && button->isEnabled() && button->isVisibleTo(m_form))
            fields << button;
    }
    return fields;
}

void TFormKeys::moveFrom(QWidget* from, bool forward)
{
    const QList<QWidget*> list = stops();
    if (list.isEmpty())
        return;
    // The stop holding the control (a combo box's edit stands for its box).
    int at = -1;
    for (int i = 0; i < list.size() && at < 0; ++i) {
        if (list[i] == from || list[i]->isAncestorOf(from))
            at = i;
    }
    const int n = int(list.size());
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    list[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool TFormKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_form)
        return false;
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only where the key lands first: the control with the focus on the form.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->hasFocus() || !m_form->isAncestorOf(widget) || !m_form->isVisible())
        return false;
    if (InsideItemView(widget))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier || !m_cancel)
            return false;
        if (auto* box = qobject_cast<QComboBox*>(widget); box && box->view()->isVisible())
            return false;
        m_cancel->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier || KeepsEnter(widget))
            return false;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->click();
            return true;
        }
        moveFrom(widget, true);
        return true;
    case Qt::Key_Tab:
        if (mods != Qt::NoModifier || KeepsEnter(widget))
            return false;
        moveFrom(widget, true);
        return true;
    case Qt::Key_Backtab:
        if (KeepsEnter(widget))
            return false;
        moveFrom(widget, false);
        return true;
    default:
        return false;
    }
}
