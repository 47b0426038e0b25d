#pragma once

#include "widgets/WindowBases.h"

#include <QList>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// A choice among a few texts: a borderless window with a radio group whose
// caption is the question ("Выберите набор печатных форм", ...), "OK" and
// "Отмена". Enter (on a radio button too) or "OK" accepts, Esc or "Отмена"
// cancels. Width: the widest of the caption and the items plus 50 px; height:
// the items' count × the text height, plus the button panel, plus 50 px.
class TfrmRadioGroupSelect : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmRadioGroupSelect(QWidget* owner, const QString& caption, const QStringList& items, int index);
    ~TfrmRadioGroupSelect() override;

    QString className() const override { return QStringLiteral("TfrmRadioGroupSelect"); }

    // Shows the window modally; true and the chosen index when accepted.
    static bool Select(QWidget* owner, const QString& caption, const QStringList& items, int& index);

    // The item checked now, -1 for none.
    int chosenIndex() const;

    QGroupBox* group() const { return m_group; }
    QList<QRadioButton*> radioButtons() const { return m_radios; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    // Without a border of its own the window draws a thin frame.
    void paintEvent(QPaintEvent* event) override;

private:
    QGroupBox* m_group;
    QButtonGroup* m_buttons;
    QList<QRadioButton*> m_radios;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
