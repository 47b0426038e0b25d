/*
 * An editable partner combo box that narrows its items to the names containing the typed text and
 * shows them in a separate list under the box that takes no focus. Each edit typed into the line
 * edit calls filter, which refills the combo from m_partners and restores the text and the caret;
 * m_filling keeps filter from acting on the box's own changes. An event filter on the line edit
 * steers the narrowed list with Up, Down, Esc and Enter. Enter, or losing the focus, reports the
 * current text through OnLeave once, and m_enterPressed suppresses the second report.
 */
#include "Doc/Editor/PartnerBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

TPartnerBox::TPartnerBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // With no inserting and no completer, typed text never becomes an item, and only filter
    // narrows the list.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    // The filter sits on the line edit so that arrow and Enter keys are seen before the combo
    // handles them.
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { filter(text); });

    // The narrowed list shown under the box while typing: a window that
    // never takes the focus, so the keys stay with the edit.
    m_typedList = new QListWidget(this);
    m_typedList->setObjectName(QStringLiteral("lstTyped"));
    // A tool-tip window is a top-level popup placed in screen coordinates, which is why
    // showTypedList positions it with mapToGlobal.
    m_typedList->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_typedList->setAttribute(Qt::WA_ShowWithoutActivating);
    m_typedList->setFocusPolicy(Qt::NoFocus);
    m_typedList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click copies the name into the edit without filtering and closes the list.
    connect(m_typedList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        showText(item->text());
        hideTypedList();
    });
}

bool TPartnerBox::typedListShown() const
{
    return m_typedList->isVisible();
}

QStringList TPartnerBox::typedListNames() const
{
    QStringList names;
    for (int i = 0; i < m_typedList->count(); ++i)
        names << m_typedList->item(i)->text();
    return names;
}

void TPartnerBox::showTypedList(const QString& text)
{
    // The list is hidden when nothing is typed, when no item matched, or when the edit does not
    // have the focus.
    if (text.isEmpty() || count() == 0 || !lineEdit()->hasFocus()) {
        hideTypedList();
        return;
    }
    m_typedList->clear();
    // The rows mirror the combo's items, which filter has just narrowed. No row is current until
    // Up or Down is pressed.
    for (int i = 0; i < count(); ++i)
        m_typedList->addItem(itemText(i));
    m_typedList->setCurrentRow(-1);
    // The list shows at most maxVisibleItems rows. For example, 30 matches with 20 visible, a row
    // height of 18 and a frame of 1 give 20*18+2 = 362 pixels, placed one pixel below the box and
    // as wide as it.
    const int rows = qMin(count(), maxVisibleItems());
    const int rowHeight = qMax(m_typedList->sizeHintForRow(0), fontMetrics().height());
    m_typedList->setGeometry(
        QRect(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), QSize(width(), rows * rowHeight + 2 * m_typedList->frameWidth())));
    m_typedList->show();
}

void TPartnerBox::hideTypedList()
{
    m_typedList->hide();
}

void TPartnerBox::setPartners(const QList<Partner>& partners)
{
    m_partners = partners;
    // The current text is saved so that showText can put it back after the items are replaced.
    const QString text = currentText();
    fill(m_partners);
    showText(text);
}

void TPartnerBox::fill(const QList<Partner>& partners)
{
    // The flag makes filter return at once while the items change.
    m_filling = true;
    clear();
    for (const Partner& p : partners)
        addItem(p.first, p.second);
    m_filling = false;
}

QStringList TPartnerBox::listedNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names << itemText(i);
    return names;
}

QList<TPartnerBox::Partner> TPartnerBox::exactMatches(const QString& text) const
{
    QList<Partner> found;
    for (const Partner& p : m_partners) {
        if (p.first.compare(text, Qt::CaseInsensitive) == 0)
            found.append(p);
    }
    return found;
}

void TPartnerBox::showText(const QString& text)
{
    m_filling = true;
    // The index is set to -1 first so the edit shows the given text rather than an item's.
    setCurrentIndex(-1);
    setEditText(text);
    m_filling = false;
}

void TPartnerBox::filter(const QString& text)
{
    if (m_filling)
        return;
    // The caret is read before the refill, and the refill resets the text.
    const int caret = lineEdit()->cursorPosition();
    QList<Partner> listed;
    for (const Partner& p : m_partners) {
        // Matching is by substring, letter case aside: typing "ab" keeps both "ABC" and "Cab Co".
        if (p.first.contains(text, Qt::CaseInsensitive))
            listed.append(p);
    }
    fill(listed);
    // The typed text and the caret stay as they were.
    showText(text);
    lineEdit()->setCursorPosition(caret);
    // Typing forgets the index remembered on entry.
    m_remembered = -1;
    showTypedList(text);
}

bool TPartnerBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With Alt held, the keys go on to the combo instead; Alt+Down closes the narrowed list
        // below.
        if (typedListShown() && !(key->modifiers() & Qt::AltModifier)) {
            // Up and Down walk the narrowed list; Esc closes it.
            const int rows = m_typedList->count();
            switch (key->key()) {
            case Qt::Key_Down:
                // The row is clamped: Down from no row (-1) picks row 0 and stays on the last row
                // at the end, and Up from -1 also goes to row 0.
                m_typedList->setCurrentRow(qMin(m_typedList->currentRow() + 1, rows - 1));
                return true;
            case Qt::Key_Up:
                m_typedList->setCurrentRow(qMax(m_typedList->currentRow() - 1, 0));
                return true;
            case Qt::Key_Escape:
                hideTypedList();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // After taking the highlighted name, if there is one, Enter falls through to the
                // handling below.
                if (QListWidgetItem* item = m_typedList->currentItem())
                    showText(item->text());
                break;
            default:
                break;
            }
        }
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))
            hideTypedList();
        // Enter is handled whether or not the list was shown. It closes both lists, reports the
        // text and sets m_enterPressed so the focus-out that follows does not report again.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            hideTypedList();
            hidePopup();
            m_enterPressed = true;
            if (OnLeave)
                OnLeave(currentText());
            // Enter moves on to the next control.
            if (QWidget* next = nextInFocusChain(); next && window())
                focusNextChild();
            // The event is consumed, so the combo never sees Enter.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TPartnerBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Focus changes caused by a popup are not treated as entering the box, so the remembered index
    // and the Enter flag stay.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_remembered = currentIndex();
    m_enterPressed = false;
}

void TPartnerBox::focusOutEvent(QFocusEvent* event)
{
    // The narrowed list is hidden on any loss of focus, popup focus included.
    hideTypedList();
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // The flag is cleared here, so only the one leave that follows Enter is silent.
    if (m_enterPressed) {
        // Enter reported the text already.
        m_enterPressed = false;
        return;
    }
    if (OnLeave)
        OnLeave(currentText());
}
