#pragma once

#include <QComboBox>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The type-ahead partner box: an editable list of partner names. Typing
// narrows the list to the names that contain the typed text (letter case
// aside) and keeps the text and the caret; Enter and leaving the box report
// the text through OnLeave. The list is not dropped down by itself when the
// box is entered: an open list takes the keys, and the typing belongs to the
// edit (the arrow button and Alt+Down open it).
class TPartnerBox : public QComboBox {
    Q_OBJECT
public:
    using Partner = std::pair<QString, int>;   // name, PARTS.PRKEY

    explicit TPartnerBox(QWidget* parent = nullptr);

    // Fills the list with every partner.
    void setPartners(const QList<Partner>& partners);
    const QList<Partner>& partners() const { return m_partners; }
    // Names listed now, in order.
    QStringList listedNames() const;

    // Partners whose name equals the text (letter case aside).
    QList<Partner> exactMatches(const QString& text) const;
    // Shows the text without filtering.
    void showText(const QString& text);

    // The index remembered when the box was entered; -1 after typing.
    int rememberedIndex() const { return m_remembered; }
    // Enter was pressed in the box: the next leave is the same one.
    bool enterPressed() const { return m_enterPressed; }
    void resetEnterPressed() { m_enterPressed = false; }

    // The box was left (Enter, or the focus went elsewhere) with the text.
    std::function<void(const QString& text)> OnLeave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void filter(const QString& text);
    void fill(const QList<Partner>& partners);

    QList<Partner> m_partners;
    int m_remembered = -1;
    bool m_enterPressed = false;
    bool m_filling = false;
};
