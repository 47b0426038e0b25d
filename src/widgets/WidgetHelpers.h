#pragma once

#include <QCursor>
#include <QString>

#include <initializer_list>
#include <utility>

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class Query;

// Sets the screen cursor (the hourglass, Qt::WaitCursor, unless told
// otherwise, or the database-wait cursor, Qt::BusyCursor) and restores the
// previous one when it goes, also when the work in between fails, or earlier
// when released (before a message box is shown).
class TCursorGuard {
public:
    explicit TCursorGuard(const QCursor& cursor = Qt::WaitCursor);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

    // Restores the previous cursor now; later calls and the end of the scope do nothing.
    void release();

private:
    bool m_active = true;
};

// Runs the operation with the screen cursor set; the previous cursor comes
// back also when the operation throws.
template <class Operation>
decltype(auto) WithCursor(const QCursor& cursor, Operation&& operation)
{
    TCursorGuard guard(cursor);
    return std::forward<Operation>(operation)();
}

// Disables and hides a menu item and every item below it.
void HideMenuTree(QAction* item);
// Shows a pop-up menu at the bottom-left corner of a button (without waiting for it).
void PopupUnder(QMenu* menu, QWidget* button);
// Where PopupUnder puts the menu: the button's bottom-left corner on the screen.
QPoint PopupUnderPosition(const QWidget* button);
// A row of push buttons at the right end of the layout, made in order as
// children of the dialog with the captions and object names given.
struct RowButton {
    QPushButton** button;
    QString caption;
    QString objectName;
};
void AddButtonRow(QWidget* dialog, QBoxLayout* layout, std::initializer_list<RowButton> buttons);
// The dialogs' closing row: "OK" (btnOk) and "Отмена" (btnCancel).
void AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);
// Hides the tabs of a page control; its pages are then switched by code.
void HideAllTabs(QTabWidget* pages);
// Opens the query and fetches every row (moving to the last row and back to
// the first), under the database-wait cursor.
void OpenQueryFully(Query& query);
