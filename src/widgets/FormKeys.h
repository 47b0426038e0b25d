#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

// The keys of a form of fields with an OK and a Cancel button (a dialog, or a
// page of fields inside a window):
// - Enter in a field moves to the next field, after the last one to OK;
//   Enter on a button presses it;
// - Escape presses Cancel;
// - Tab and Shift+Tab go round the fields and the buttons of the form and
//   never leave it.
// OK is the default button. Multi-line texts and grids keep their own Enter;
// cell editors and controls shown over a grid's cells keep all these keys.
class TFormKeys : public QObject {
    Q_OBJECT
public:
    TFormKeys(QWidget* form, QPushButton* ok, QPushButton* cancel);
    ~TFormKeys() override;

    // The controls Tab stops at, in order: the fields, then OK and Cancel.
    QList<QWidget*> stops() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveFrom(QWidget* from, bool forward);

    QPointer<QWidget> m_form;
    QPointer<QPushButton> m_ok;
    QPointer<QPushButton> m_cancel;
};
