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
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_active = false;
}

void HideMenuTree(QAction* item)
{
    if (!item)
        return;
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
        query.last();
        query.first();
    });
}

void AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
