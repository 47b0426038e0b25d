#pragma once

#include <QComboBox>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The type-ahead partner box: an editable list of partner names. Typing
// narrows the list to the names that contain the typed text (letter case
// aside) and keeps the text and the caret; Enter and leaving the box report
// the text through OnLeave. While the user types, the narrowed names are shown
// under the box in a list that leaves the keys with the edit: Up and Down
// choose a name, Enter takes it, Esc closes the list. The box's own drop-down
// list takes the keys and opens only on request (the arrow button, Alt+Down).
class QListWidget;

class TPartnerBox : public QComboBox {
    Q_OBJECT
public:
    using Partner = std::pair<QString, int>; // name, PARTS.PRKEY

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

    // The narrowed list shown while typing, and its names.
    bool typedListShown() const;
    QStringList typedListNames() const;

    // The box was left (Enter, or the focus went elsewhere) with the text.
    std::function<void(const QString& text)> OnLeave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void filter(const QString& text);
    void fill(const QList<Partner>& partners);
    void showTypedList(const QString& text);
    void hideTypedList();

    QList<Partner> m_partners;
    QListWidget* m_typedList = nullptr;
    int m_remembered = -1;
    bool m_enterPressed = false;
    bool m_filling = false;
};
