/*
 * Small widget utilities: an override-cursor guard used by WithCursor, menu hiding and popup
 * placement, tab hiding, fully fetching a query, and button rows for dialog layouts.
 */
#include "widgets/WidgetHelpers.h"

#include "db/Query.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

TCursorGuard::TCursorGuard(const QCursor& cursor)
{
    QApplication::setOverrideCursor(cursor);
}

TCursorGuard::~TCursorGuard()
{
    release();
}

void TCursorGuard::release()
{
    // m_active makes the restore happen once, so an explicit release followed by the destructor
    // pops only one override cursor off Qt's stack.
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_active = false;
}

void HideMenuTree(QAction* item)
{
    if (!item)
        return;
    // Sub-menu items are hidden first, recursing through sub-menus of any depth.
    if (QMenu* sub = item->menu()) {
        for (QAction* child : sub->actions())
            HideMenuTree(child);
    }
    item->setEnabled(false);
    item->setVisible(false);
}

QPoint PopupUnderPosition(const QWidget* button)
{
    return button->mapToGlobal(QPoint(0, button->height()));
}

void PopupUnder(QMenu* menu, QWidget* button)
{
    if (menu && button)
        menu->popup(PopupUnderPosition(button));
}

void HideAllTabs(QTabWidget* pages)
{
    if (pages)
        pages->tabBar()->hide();
}

void OpenQueryFully(Query& query)
{
    WithCursor(Qt::BusyCursor, [&] {
        query.open();
        // Moving to the last row makes every row be fetched; first then returns the cursor to the
        // start.
        query.last();
        query.first();
    });
}

void AddButtonRow(QWidget* dialog, QBoxLayout* layout, std::initializer_list<RowButton> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const RowButton& b : buttons) {
        *b.button = new QPushButton(b.caption, dialog);
        (*b.button)->setObjectName(b.objectName);
        row->addWidget(*b.button);
    }
    layout->addLayout(row);
}

void AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    AddButtonRow(
        dialog, layout,
        {{&ok, QStringLiteral("OK"), QStringLiteral("btnOk")}, {&cancel, QStringLiteral("Отмена"), QStringLiteral("btnCancel")}});
}
