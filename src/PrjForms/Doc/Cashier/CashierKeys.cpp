/*
 * Routes the cashier window's keys and scanner bursts. install puts one event filter on the
 * filter, the code and entry fields and the search list. eventFilter then turns Enter into a step
 * along filter or list → quantity → percent → price → the add button, and passes the arrow and
 * page keys in the filter on to the search grid. It also tells the window when an entry field
 * loses focus. scanArrived is fed by the window's scan detector: it parses the burst, looks it up
 * in the search list's look-up query and adds the goods, then puts back the texts, focus and
 * cursor the cashier had.
 */
#include "Doc/Cashier/CashierKeys.h"

#include "Doc/Cashier/CashierSeekList.h"
#include "Doc/Cashier/CashierSteps.h"
#include "Doc/Cashier/IssueOperCashier.h"
#include "core/ScanCodes.h"
#include "trade/Receipts.h"
#include "trade/TradeError.h"
#include "widgets/DBGrid.h"
#include "widgets/SharedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

using namespace cashier;

// The window is also the QObject parent, so this object is deleted with it and the reference never
// outlives the window.
TCashierKeys::TCashierKeys(TfrmIssueOperCashier& window) : QObject(&window), m_window(window) { }

void TCashierKeys::install()
{
    TfrmIssueOperCashier& w = m_window;
    // Every pointer is dereferenced here, so install must run only after the window's widgets are
    // built.
    for (QWidget* watched : {static_cast<QWidget*>(w.edtFilter), static_cast<QWidget*>(w.edtBarcode),
                             static_cast<QWidget*>(w.edtUch), static_cast<QWidget*>(w.edtKol), static_cast<QWidget*>(w.edtPerc),
                             static_cast<QWidget*>(w.edtProd), static_cast<QWidget*>(w.dbgrdSeek)})
        watched->installEventFilter(this);
}

void TCashierKeys::moveTo(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

// With bar codes off or an empty filter it returns false at once, and Enter goes on as an ordinary
// move to the quantity field.
bool TCashierKeys::filterHeldCode()
{
    TfrmIssueOperCashier& w = m_window;
    const QString text = w.edtFilter->text().trimmed();
    if (!w.m_useBarcodes || text.isEmpty())
        return false;
    const scancode::Scan scan = scancode::ParseScan(text, w.m_weightLayout);
    // A scanned code: a code read wrong is refused, a known one is added at once.
    if (scan.refused()) {
        w.AddScanned(text);
        return true;
    }
    bool known = false;
    // A failing look-up is shown by Guarded and leaves known false, so the filter text is treated
    // as a name filter rather than a code.
    Guarded(&w, [&] { known = trade::FindCatalogGoods(w.m_seekList->lookup(), scan).has_value(); });
    if (known) {
        w.AddScanned(text);
        return true;
    }
    return false;
}

bool TCashierKeys::eventFilter(QObject* watched, QEvent* event)
{
    TfrmIssueOperCashier& w = m_window;
    // Returning false lets the field lose focus as usual. Only the four entry fields notify the
    // window; the filter and the code field do not.
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit && (edit == w.edtKol || edit == w.edtUch || edit == w.edtPerc || edit == w.edtProd))
            w.fieldLeft(edit);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == w.edtFilter) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        // A refresh still waiting for the typing delay is run first, so the grid moves through
        // rows that match the current filter and not the previous one.
        case Qt::Key_PageDown:
            // The search list moves under the filter.
            if (w.m_seekList->refreshWaiting())
                Guarded(&w, [&w] { w.RefreshSeekList(); });
            // The same key event is forwarded so the grid moves its current row. Returning true
            // keeps the line edit from handling the key as well.
            QCoreApplication::sendEvent(w.dbgrdSeek, event);
            return true;
        default:
            break;
        }
        if (enter) {
            if (filterHeldCode())
                return true;
            // A pending refresh is run now, so the quantity typed next belongs to goods that match
            // what is in the filter.
            if (w.m_seekList->refreshWaiting())
                Guarded(&w, [&w] { w.RefreshSeekList(); });
            moveTo(w.edtKol);
            return true;
        }
    } else if (watched == w.edtBarcode && enter) {
        const QString code = w.edtBarcode->text().trimmed();
        // The trimmed code is written back, so the field shows exactly the text that was looked
        // up.
        w.edtBarcode->setText(code);
        w.AddScanned(code);
        return true;
    } else if (watched == w.dbgrdSeek && enter) {
        moveTo(w.edtKol);
        return true;
    } else if (watched == w.edtKol && enter) {
        moveTo(w.edtPerc);
        return true;
    } else if ((watched == w.edtPerc || watched == w.edtUch) && enter) {
        moveTo(w.edtProd);
        return true;
    } else if (watched == w.edtProd && enter) {
        w.btnAdd->setFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TScanDetector::Outcome TCashierKeys::scanArrived(const TScanDetector::Scan& typed)
{
    using Outcome = TScanDetector::Outcome;
    TfrmIssueOperCashier& w = m_window;
    // NotACode lets the detector treat the burst as ordinary typing. This happens when bar codes
    // are off or no receipt is open (m_receiptKey is 0).
    if (!w.m_useBarcodes || w.m_receiptKey == 0)
        return Outcome::NotACode;
    const scancode::Scan scan = scancode::ParseScan(typed.code, w.m_weightLayout);
    // A refused code is reported and marked Taken, so its characters do not land in whatever field
    // had focus.
    if (scan.refused()) {
        ShowWarning(&w, scan.error);
        return Outcome::Taken;
    }
    if (!trade::FindCatalogGoods(w.m_seekList->lookup(), scan)) {
        // A burst that is no code of a scanner goes to the field; a code is said to be unknown.
        if (!typed.marked && !TScanDetector::LooksLikeScannedCode(scan.code))
            return Outcome::NotACode;
        ShowWarning(&w, scancode::UnknownCodeText(scan.code));
        return Outcome::Taken;
    }
    // What the cashier was typing stays: the search text, the entry fields, the focus.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QList<std::pair<QLineEdit*, QString>> texts;
    for (QLineEdit* edit : {w.edtFilter, w.edtBarcode, w.edtKol, w.edtUch, w.edtPerc, w.edtProd})
        texts.append({edit, edit->text()});
    // -1 means there is no cursor to restore: nothing has focus, or the focused widget is not a
    // line edit.
    const int cursor
        = focus && qobject_cast<QLineEdit*>(focus.data()) ? qobject_cast<QLineEdit*>(focus.data())->cursorPosition() : -1;
    try {
        w.addScanned(scan.code);
    } catch (const trade::TradeError& e) {
        // Every failure still falls through to the restore below and returns Taken, so the burst
        // is never typed into a field.
        if (e.reason() == trade::TradeError::Reason::GoodsNotFound)
            ShowWarning(&w, scancode::NotInStockText(scan.code));
        else
            ShowErrorMessage(&w, e);
    } catch (const std::exception& e) {
        ShowErrorMessage(&w, e);
    }
    {
        // The search list follows the search text now; no refresh is left
        // waiting to put the goods' defaults over the entry fields later.
        const QSignalBlocker block(w.edtFilter);
        w.edtFilter->setText(texts.first().second);
        w.edtBarcode->setText(texts[1].second);
        w.m_seekList->dropWaitingRefresh();
    }
    Guarded(&w, [&w] { w.RefreshSeekList(); });
    // All six texts go back after the refresh, since the row change it signals may have filled the
    // entry fields.
    for (const auto& [edit, text] : texts)
        edit->setText(text);
    // focus is a QPointer, so a widget deleted during the add is skipped instead of being touched.
    if (focus) {
        focus->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(focus.data()); edit && cursor >= 0)
            edit->setCursorPosition(cursor);
    }
    return Outcome::Taken;
}
