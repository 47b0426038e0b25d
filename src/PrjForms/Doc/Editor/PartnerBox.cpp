#include "Doc/Editor/PartnerBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TPartnerBox::TPartnerBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { filter(text); });
}

void TPartnerBox::setPartners(const QList<Partner>& partners)
{
    m_partners = partners;
    const QString text = currentText();
    fill(m_partners);
    showText(text);
}

void TPartnerBox::fill(const QList<Partner>& partners)
{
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
    setCurrentIndex(-1);
    setEditText(text);
    m_filling = false;
}

void TPartnerBox::filter(const QString& text)
{
    if (m_filling)
        return;
    const int caret = lineEdit()->cursorPosition();
    QList<Partner> listed;
    for (const Partner& p : m_partners) {
        if (p.first.contains(text, Qt::CaseInsensitive))
            listed.append(p);
    }
    fill(listed);
    // The typed text and the caret stay as they were.
    showText(text);
    lineEdit()->setCursorPosition(caret);
    m_remembered = -1;
}

bool TPartnerBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            hidePopup();
            m_enterPressed = true;
            if (OnLeave)
                OnLeave(currentText());
            // Enter moves on to the next control.
            if (QWidget* next = nextInFocusChain(); next && window())
                focusNextChild();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TPartnerBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_remembered = currentIndex();
    m_enterPressed = false;
}

void TPartnerBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (m_enterPressed) {
        // Enter reported the text already.
        m_enterPressed = false;
        return;
    }
    if (OnLeave)
        OnLeave(currentText());
}
