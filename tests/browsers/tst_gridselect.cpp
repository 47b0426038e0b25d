/*
 * Tests the selection dialogs over a supplier list: a plain grid-select dialog and a variant with
 * a filter edit. GridSelectModal::SetRunner replaces the modal loop with a callback that receives
 * the dialog once it is shown. Each test presses keys or clicks inside that callback and checks
 * the results after ShowSelect returns. The fixture adds three suppliers above key 100, and
 * newDialog builds the supplier query the way callers do, optionally with a MASK parameter for the
 * filter. Closed dialogs are deleted later, so tests flush deferred deletes before checking a
 * QPointer.
 */
#include "JournalTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Lets the dialogs that closed go (they are deleted later).
void processDeletes()
{
    // Closed dialogs wait for DeferredDelete events; until those are sent, a QPointer to the
    // dialog stays set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList names(Query& q)
{
    // Reads every row first, since rowCount counts only the rows read so far.
    q.fetchAll();
    QStringList result;
    const int index = q.field(QStringLiteral("LNAM")).index();
    for (int row = 0; row < q.rowCount(); ++row)
        result << q.rowValue(row, index).toString();
    return result;
}

} // namespace

class GridSelect : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        // Three kind-1 partners above 100; two names start with "Аль", which the filter tests rely
        // on.
        addPartner(101, "Альфа");
        addPartner(102, "Бета");
        addPartner(104, "Альтаир");
    }

    // A dialog over the suppliers, as callers set it up.
    template <class Dialog>
    Dialog* newDialog(bool withMask = false)
    {
        auto* dialog = new Dialog(*dm, host.get());
        // Only kind-1 partners above key 100, ordered by key, so row 1 is Бета (102) and row 0 is
        // Альфа.
        dialog->qrySelect->sql << QStringLiteral("SELECT V.PRKEY, V.LNAM FROM PARTS V")
                               << QStringLiteral("WHERE V.TYP=1 and V.PRKEY>100");
        if (withMask)
            dialog->qrySelect->sql << QStringLiteral("and (V.LNAM COLLATE PXW_CYRL) CONTAINING :MASK");
        dialog->qrySelect->sql << QStringLiteral("ORDER BY V.PRKEY");
        if (withMask)
            dialog->qrySelect->setParam(QStringLiteral("MASK"), QString());
        SetGridColumns(dialog->dbgrdSelect, {{QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Название"), 150}});
        // Opened here so the grid has rows once the runner sees the dialog.
        dialog->qrySelect->open();
        return dialog;
    }
};

TEST_F(GridSelect, AChoiceCallsBothCallbacksInOrderThenClosesWhenAsked)
{
    struct Case {
        const char* how;
        bool closeAfterChoice;
    };
    // Enter and the button run with CloseAfterChoice on, the double click with it off, so both
    // settings are covered; the last case expects the dialog to stay visible after the choice.
    const Case cases[] = {{"enter", true}, {"button", true}, {"double click", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QPointer<TfrmDBGridSelect> dialog = newDialog<TfrmDBGridSelect>();
        dialog->CloseAfterChoice = c.closeAfterChoice;
        dialog->actOpen->setText(QStringLiteral("Выбрать"));
        QStringList calls;
        bool openAfterChoice = false;
        // Runs in place of the modal loop and receives the dialog already shown.
        GridSelectModal::SetRunner([&](TfrmDBGridSelect& d) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Выберите"));
            // Row 1 is Бета, the second supplier by key.
            ASSERT_TRUE(d.qrySelect->moveTo(1));
            const QString how = QString::fromUtf8(c.how);
            if (how == "enter") {
                QTest::keyClick(d.dbgrdSelect, Qt::Key_Return);
            } else if (how == "button") {
                ASSERT_EQ(d.btnOpen->text(), QStringLiteral("Выбрать"));
                QTest::mouseClick(d.btnOpen, Qt::LeftButton);
            } else {
                const QModelIndex cell = d.dbgrdSelect->model()->index(1, 0);
                doubleClick(d.dbgrdSelect, cell);
            }
            // Read inside the runner, because only here can one see whether the choice itself
            // closed the dialog.
            openAfterChoice = d.isVisible();
        });
        // The first callback takes no arguments and must run before the second one, which reads
        // the chosen row from the dialog.
        dialog->ShowSelect([&] { calls << QStringLiteral("first"); },
                           [&](TfrmDBGridSelect& d) { calls << d.qrySelect->field(QStringLiteral("LNAM")).asString(); });
        EXPECT_EQ(calls, (QStringList{"first", "Бета"}));
        EXPECT_EQ(openAfterChoice, !c.closeAfterChoice);
        processDeletes();
        // Even with CloseAfterChoice off, the dialog is destroyed once ShowSelect has returned and
        // the deferred deletes have run.
        EXPECT_TRUE(dialog.isNull()) << "closing destroys the dialog";
    }
}

TEST_F(GridSelect, EscAndCloseLeaveWithoutAChoice)
{
    // Esc sent to the dialog, then the close button; neither path may call a callback.
    for (bool byEsc : {true, false}) {
        QPointer<TfrmDBGridSelect> dialog = newDialog<TfrmDBGridSelect>();
        GridSelectModal::SetRunner([&](TfrmDBGridSelect& d) {
            if (byEsc)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.btnClose, Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        });
        int calls = 0;
        dialog->ShowSelect([&] { ++calls; }, [&](TfrmDBGridSelect&) { ++calls; });
        EXPECT_EQ(calls, 0);
        processDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(GridSelect, LeavingTheFilterReopensTheListWithTheMask)
{
    // Not held in a QPointer, since it is never checked after closing.
    auto* dialog = newDialog<TfrmDBGridSelectFilter>(true);
    EXPECT_EQ(dialog->edtFilter->text(), QString());
    EXPECT_EQ(dialog->lblFilter->text(), QStringLiteral("Фильтр:"));
    QStringList listed;
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& d) {
        auto& f = static_cast<TfrmDBGridSelectFilter&>(d);
        // Setting the text does not requery by itself; the list is reopened when the edit loses
        // focus.
        f.edtFilter->setText(QStringLiteral("аль"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.edtFilter, &out);
        listed = names(*f.qrySelect);
    });
    dialog->ShowSelect({}, {});
    // "аль" matches Альфа and Альтаир whatever the case of the letters, and the rows keep key
    // order (101, then 104).
    EXPECT_EQ(listed, (QStringList{"Альфа", "Альтаир"}));
}

TEST_F(GridSelect, TheFilterFirstIsAskedBeforeTheDialogShows)
{
    QPointer<TfrmDBGridSelectFilter> dialog = newDialog<TfrmDBGridSelectFilter>(true);
    // FilterFirst asks for the filter text in an input box before the dialog is shown; messages
    // answers that box with "бет".
    dialog->FilterFirst = true;
    dialog->setWindowTitle(QStringLiteral("Выберите партнера"));
    messages.answerInput(true, QStringLiteral("бет"));
    QStringList listed;
    QString edit;
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& d) {
        auto& f = static_cast<TfrmDBGridSelectFilter&>(d);
        edit = f.edtFilter->text();
        listed = names(*f.qrySelect);
    });
    dialog->ShowSelect({}, {});
    ASSERT_EQ(messages.shown.size(), 1);
    // The input box uses the dialog's title as its caption and the filter label as its text.
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Выберите партнера"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Фильтр:"));
    EXPECT_EQ(edit, QStringLiteral("бет"));
    // The answer is copied into the edit and applied to the list before the runner sees the
    // dialog.
    EXPECT_EQ(listed, (QStringList{"Бета"}));

    // Cancel: nothing is shown.
    QPointer<TfrmDBGridSelectFilter> cancelled = newDialog<TfrmDBGridSelectFilter>(true);
    cancelled->FilterFirst = true;
    // A cancelled input means the runner never runs, and the dialog is deleted just the same.
    messages.answerInput(false);
    bool shown = false;
    GridSelectModal::SetRunner([&](TfrmDBGridSelect&) { shown = true; });
    cancelled->ShowSelect({}, {});
    EXPECT_FALSE(shown);
    processDeletes();
    EXPECT_TRUE(cancelled.isNull());
}
