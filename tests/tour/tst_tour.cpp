// A tour of the program as a person sees it: the real main window on a
// production store with data, at 1366 × 768, opens every page of its menus
// and buttons, the document behind each journal (and its printed form in the
// preview), and every window and dialog its commands open. Each window must
// show its main content (its grid, its form) with a size, be the active
// window while it is the last one opened, and keep each grid's column layout
// under a name of its own. Every window is saved as a picture under the
// build's test output (test-output/screens/tour-*.png) to be looked at.
#include "forms/store/tst_mainwindow_support.h"

#include "Doc/Browsers/DBGridBrowser.h"
#include "print/forms/SelectPrintType.h"
#include "support/Screens.h"
#include "support/ProgramForms.h"
#include "widgets/DBGrid.h"
#include "widgets/RadioGroupSelect.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QHash>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

QString NameOf(QWidget& w)
{
    if (auto* run = qobject_cast<TfrmRun*>(&w))
        return run->className();
    if (auto* dialog = qobject_cast<TfrmFormUseWndParent*>(&w))
        return dialog->className();
    return QString::fromLatin1(w.metaObject()->className());
}

// Windows a person sees: shown top-level windows, menus and tool tips aside.
QList<QWidget*> ShownWindows()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
            shown << w;
    }
    return shown;
}

// The main content of a window: its biggest visible grid, list or text
// area; failing those its biggest visible child.
QWidget* MainContent(QWidget& window)
{
    QWidget* best = nullptr;
    int bestArea = -1;
    const auto consider = [&](QWidget* w) {
        if (!w->isVisible() || w->window() != &window)
            return;
        const int area = w->width() * w->height();
        if (area > bestArea) {
            best = w;
            bestArea = area;
        }
    };
    for (QAbstractScrollArea* view : window.findChildren<QAbstractScrollArea*>())
        consider(view);
    if (!best) {
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            consider(child);
    }
    return best;
}

class Tour : public MainWindowTest {
protected:
    Tour() : MainWindowTest(-1) { }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterProgramFormsOnce();
        setOptions({{"Use_Cashier", "-1"}});
        store.exec({
            QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (7,'Бакалея')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,BARCODE) "
                           "VALUES (101,'Молоко пастеризованное 2,5%','л',0,0,0,0,0,'4600101')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,BARCODE) "
                           "VALUES (102,'Мука пшеничная высший сорт','кг',0,0,7,0,0,'4600102')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) "
                           "VALUES (103,'Батон нарезной','шт',1,30,0,0,0)"),
            QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (1,103,102,0.4,20)"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,1,'ООО Молокозавод')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (202,2,'ИП Покупатель')"),
            QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 300"),
            QStringLiteral(
                "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (1001,1,'1','2026-03-10',201,900,1150)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1001,1001,101,20,35,20,42)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1002,1001,102,10,20,25,25)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (1002,2,'1','2026-03-12',202,70,84)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1003,1002,101,2,35,20,42)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (1003,9,'1','2026-03-13',202)"),
            QStringLiteral(
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (1004,1003,101,3,0,35,20,42,1)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (1004,15,'1','2026-03-14',0,0)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,PERC,PROD) VALUES (1005,1004,101,17,18,0,42)"),
            QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 2000"),
            QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 2000"),
        });
    }

    void TearDown() override
    {
        for (QWidget* w : ShownWindows()) {
            if (w != window.get())
                w->close();
        }
        QApplication::processEvents();
        MainWindowTest::TearDown();
    }

    // Checks a window as a person sees it and saves its picture.
    void inspect(QWidget& w, const QString& name)
    {
        const std::string label = name.toStdString();
        ++visited;
        EXPECT_TRUE(w.isVisible()) << label;
        EXPECT_GT(w.width(), 0) << label;
        EXPECT_GT(w.height(), 0) << label;
        // The window opened last is the one that takes the clicks and keys.
        EXPECT_EQ(QApplication::activeWindow(), &w)
            << label << ": the active window is "
            << (QApplication::activeWindow() ? NameOf(*QApplication::activeWindow()).toStdString() : "none");
        if (QWidget* modal = QApplication::activeModalWidget()) {
            EXPECT_EQ(modal, &w) << label << ": a modal window above it: " << NameOf(*modal).toStdString();
        }
        QWidget* content = MainContent(w);
        EXPECT_NE(content, nullptr) << label << ": nothing shown";
        if (content) {
            EXPECT_GT(content->width(), 0) << label << ": " << content->objectName().toStdString();
            EXPECT_GT(content->height(), 0) << label << ": " << content->objectName().toStdString();
        }
        inspectGrids(w, label);
        SaveScreenAsShown(w, QStringLiteral("tour-") + name);
    }

    // Every grid of a window keeps its layout under its own name, and a grid
    // shown with columns shows at least one of them.
    static void inspectGrids(QWidget& w, const std::string& label)
    {
        QHash<QString, QString> layouts; // layout name: the grid's object name
        for (TDBGrid* grid : w.findChildren<TDBGrid*>()) {
            EXPECT_FALSE(layouts.contains(grid->layoutName()))
                << label << ": " << layouts.value(grid->layoutName()).toStdString() << " and " << grid->objectName().toStdString()
                << " keep their layout as " << grid->layoutName().toStdString();
            layouts.insert(grid->layoutName(), grid->objectName());
            if (!grid->isVisible() || grid->gridColumnCount() == 0)
                continue;
            int shownColumns = 0;
            for (int c = 0; c < grid->gridColumnCount(); ++c) {
                if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
                    ++shownColumns;
            }
            EXPECT_GT(shownColumns, 0) << label << ": " << grid->objectName().toStdString() << " shows no column";
        }
    }

    // Runs the step and visits each window it opens, the newest first,
    // while it is on top: inspects it, lets `inside` work in it, closes it.
    // Modal windows are visited from inside their own loop.
    void visit(const QString& name, const std::function<void()>& step,
               const std::function<void(QWidget&, const QString&)>& inside = {})
    {
        const QList<QWidget*> before = ShownWindows();
        bool busy = false;
        QPointer<QWidget> candidate;
        int settled = 0;
        QElapsedTimer idle;
        idle.start();
        const auto newest = [&]() -> QWidget* {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !before.contains(modal))
                return modal;
            QWidget* found = nullptr;
            for (QWidget* w : ShownWindows()) {
                if (!before.contains(w))
                    found = w;
            }
            if (QWidget* active = QApplication::activeWindow(); active && !before.contains(active) && active->isVisible())
                return active;
            return found;
        };
        QTimer poll;
        poll.setInterval(25);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (busy)
                return;
            QWidget* top = newest();
            if (!top) {
                candidate = nullptr;
                settled = 0;
                return;
            }
            // A window is looked at once it has been shown for a moment.
            if (top != candidate.data()) {
                candidate = top;
                settled = 0;
                return;
            }
            if (++settled < 3)
                return;
            busy = true;
            QPointer<QWidget> guard(top);
            const QString windowName = name + QLatin1Char('-') + NameOf(*top);
            inspect(*top, windowName);
            if (inside && guard)
                inside(*guard, windowName);
            for (int attempt = 0; attempt < 2 && guard && guard->isVisible(); ++attempt) {
                // A window that asks before it closes is answered "Да" the second time.
                if (attempt == 1)
                    messages.answer(MessageService::Yes);
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
                QApplication::processEvents();
            }
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << windowName.toStdString() << " does not close";
                guard->hide();
            }
            candidate = nullptr;
            settled = 0;
            idle.restart();
            busy = false;
        });
        poll.start();
        step();
        // Windows the step left open (not modal): visited until none is new for a while.
        idle.restart();
        QElapsedTimer total;
        total.start();
        while ((newest() || idle.elapsed() < 300) && total.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (newest())
                idle.restart();
        }
        poll.stop();
        EXPECT_EQ(newest(), nullptr) << name.toStdString() << ": a window stays open";
    }

    // In an editor: its printed form in the preview, through the print-mode dialog.
    void printFromEditor(QWidget& editor, const QString& name)
    {
        for (QAction* action : editor.findChildren<QAction*>()) {
            if (action->text() != QStringLiteral("Печать") || !action->isEnabled() || !action->isVisible())
                continue;
            visit(
                name + QStringLiteral("-print"), [action] { action->trigger(); },
                [this](QWidget& w, const QString& dialogName) {
                    // The kind of forms first (standard or template), when asked.
                    if (auto* kinds = qobject_cast<TfrmRadioGroupSelect*>(&w)) {
                        kinds->okButton()->click();
                        return;
                    }
                    auto* dialog = qobject_cast<TfrmSelectPrintType*>(&w);
                    if (!dialog)
                        return;
                    dialog->noPreviewBox()->setChecked(false);
                    visit(
                        dialogName, [dialog] { dialog->printButton()->click(); },
                        [this](QWidget& shown, const QString&) {
                            if (qobject_cast<QPrintPreviewDialog*>(&shown))
                                ++previews;
                        });
                });
            return;
        }
    }

    int visited = 0;
    int previews = 0;
};

TEST_F(Tour, EveryPageEditorAndDialogIsSeenAndUsable)
{
    TfrmMain& w = open();
    w.resize(1366, 768);
    showActive(w);
    inspect(w, QStringLiteral("main"));

    QStringList pages;
    for (const TfrmMain::Command& c : TfrmMain::Commands()) {
        QAction* item = w.item(c.item);
        auto* button = item ? nullptr : w.findChild<QToolButton*>(c.item);
        if (item && (!item->isVisible() || !item->isEnabled()))
            continue;
        if (!item && (!button || !button->isVisible() || !button->isEnabled()))
            continue;
        const std::function<void()> run = [item, button] {
            if (item)
                item->trigger();
            else
                button->click();
        };
        const QString className = c.className;
        // Back in the main window after the windows of the last command.
        w.activateWindow();
        QApplication::processEvents();
        // A page may ask something as it opens; a window not built yet opens as a page.
        const QPointer<TfrmPane> before = w.currentPane();
        visit(className, run);
        TfrmPane* page = w.currentPane();
        if (c.window && (!page || page == before.data()))
            continue;
        ASSERT_NE(page, nullptr) << c.item.toStdString();
        pages << page->className();
        const std::string label = className.toStdString();
        EXPECT_TRUE(page->isVisible()) << label;
        EXPECT_TRUE(page->pnlPane->isVisible()) << label;
        QWidget* content = nullptr;
        int area = -1;
        for (QWidget* child : page->pnlPane->findChildren<QWidget*>()) {
            if (child->isVisible() && child->width() * child->height() > area) {
                content = child;
                area = child->width() * child->height();
            }
        }
        EXPECT_NE(content, nullptr) << label << ": the page shows nothing";
        EXPECT_GT(area, 0) << label;
        EXPECT_GE(page->height(), 400) << label << ": the page does not fill the working area";
        EXPECT_EQ(QApplication::activeWindow(), &w) << label;
        inspectGrids(w, label);
        SaveScreenAsShown(w, QStringLiteral("tour-page-") + className);

        // A journal: its document (a new one when it lists none) in its editor, printed.
        if (auto* journal = qobject_cast<TfrmDBGridBrowser*>(page)) {
            const bool listed = journal->currentKey() != 0;
            visit(
                className + (listed ? QStringLiteral("-open") : QStringLiteral("-new")),
                [journal, listed] {
                    if (listed)
                        journal->OpenDocument();
                    else
                        journal->NewDocument();
                },
                [this, listed](QWidget& editor, const QString& editorName) {
                    if (listed && qobject_cast<TfrmOnTaskBar*>(&editor))
                        printFromEditor(editor, editorName);
                });
        }
    }
    EXPECT_GE(pages.size(), 25) << pages.join(' ').toStdString();

    // The service and help windows.
    for (QAction* item : {w.item(QStringLiteral("mnitStoreCheck")), w.item(QStringLiteral("mnitSQLExec")),
                          w.item(QStringLiteral("mnitSQLMonitor")), w.mnitAbout}) {
        ASSERT_NE(item, nullptr);
        visit(item->objectName(), [item] { item->trigger(); });
    }
    EXPECT_GE(previews, 3);
    EXPECT_GE(visited, 25);
    EXPECT_TRUE(w.isVisible());
}

} // namespace
