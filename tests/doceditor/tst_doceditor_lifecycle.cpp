/*
 * Drives the test-kind document editor through its life on a real store. A new document is written
 * to OPER as soon as the editor opens. Typed lines go to DETAIL at once and move stock, and
 * closing without saving removes the document and its lines again, leaving only a HISTORY row when
 * a current user is set. The cases also cover saving the header, correction mode (it keeps lines
 * but drops header edits made after them), deletion after a question, which returns stock and is
 * all or nothing, Esc closing only a viewer, and opening a key that does not exist.
 */
#include "support/DocEditorTestSupport.h"

#include <QStackedWidget>
#include <QToolButton>

namespace {

class EditorLifecycleTest : public DocEditorTest {
protected:
    // A new document with 4 of milk (101) and 6 of bread (102), saved and
    // closed; its key.
    int saveMilkAndBread()
    {
        // Each line is started through the goods picker, filtered by the typed prefix, before its
        // quantity is typed. Callers reopen the saved document by the key returned.
        auto* editor = open<TfrmDocTestKind>();
        const int key = editor->documentKey();
        enterLinesAndPick(*editor, QStringLiteral("TfrmKibitzDBGridTvr"), QStringLiteral("Мол"));
        typeIntoCell(*editor->frmDetailMain, QStringLiteral("KOL"), QStringLiteral("4"));
        enterLinesAndPick(*editor, QStringLiteral("TfrmKibitzDBGridTvr"), QStringLiteral("Хле"));
        typeIntoCell(*editor->frmDetailMain, QStringLiteral("KOL"), QStringLiteral("6"));
        editor->actSave->trigger();
        settle();
        return key;
    }
};

TEST_F(EditorLifecycleTest, NewDocumentExistsAtOnceWithTodayAndItsKind)
{
    auto* editor = open<TfrmDocTestKind>();
    const int key = editor->documentKey();
    // The key exists before anything is typed, because the OPER row is written when the editor
    // opens, with type 1 and today's midnight.
    ASSERT_GT(key, 0);
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP, DAT1 FROM OPER WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"1", "2026-03-15T00:00:00"}}));
    // The title shows an empty number between "№" and "от" until one is typed.
    EXPECT_EQ(editor->windowTitle(), "Тест №  от 15.03.2026");
    // A new document offers save and sort, but not delete, correct or print.
    EXPECT_FALSE(editor->actDelete->isVisible());
    EXPECT_FALSE(editor->actCorrect->isVisible());
    EXPECT_FALSE(editor->actPrint->isVisible());
    EXPECT_TRUE(editor->actSave->isVisible());
    EXPECT_TRUE(editor->actSort->isVisible());
    closeEditor(editor);
}

TEST_F(EditorLifecycleTest, NewDocumentClosedWithoutSavingLeavesNothingButHistory)
{
    auto* editor = open<TfrmDocTestKind>();
    const int key = editor->documentKey();
    enterLinesAndPick(*editor, QStringLiteral("TfrmKibitzDBGridTvr"), QStringLiteral("Мол"));
    typeIntoCell(*editor->frmDetailMain, QStringLiteral("KOL"), QStringLiteral("5"));
    // The line and the stock of goods 101 (5) are written before any save.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), "1");
    EXPECT_EQ(stock(101), "5");

    // Closing unsaved removes the header, the line and the stock. One HISTORY row of type 1, by
    // user 1 at the fixed clock time, remains.
    closeEditor(editor);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(key)), "0");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), "0");
    EXPECT_EQ(stock(101), "0");
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP, LUSER, DAT FROM HISTORY WHERE LDOC=%1").arg(key)),
              (QList<QStringList>{{"1", "1", "2026-03-15T10:30:00"}}));
}

TEST_F(EditorLifecycleTest, ClosingWithoutCurrentUserSkipsTheHistory)
{
    // With current user key 0, closing writes no HISTORY row and shows no message.
    dm->CurrentUserKey = 0;
    auto* editor = open<TfrmDocTestKind>();
    const int key = editor->documentKey();
    closeEditor(editor);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HISTORY WHERE LDOC=%1").arg(key)), "0");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(EditorLifecycleTest, SaveWritesHeaderAndCloses)
{
    auto* editor = open<TfrmDocTestKind>();
    const int key = editor->documentKey();
    // The title follows the number as it is typed, and the save writes it to NUM.
    editor->edtNum->setFocus();
    TypeText(editor->edtNum, QStringLiteral("П-17"));
    EXPECT_EQ(editor->windowTitle(), "Тест № П-17 от 15.03.2026");
    editor->actSave->trigger();
    settle();
    EXPECT_EQ(count(QStringLiteral("SELECT NUM FROM OPER WHERE PRKEY=%1").arg(key)), "П-17");
}

TEST_F(EditorLifecycleTest, EnteringTheLinesSavesTheHeader)
{
    auto* first = open<TfrmDocTestKind>();
    const int key = first->documentKey();
    // Saved empty and reopened by key, so that the correction path is the one tested.
    first->actSave->trigger();
    settle();

    auto* editor = open<TfrmDocTestKind>(key);
    editor->actCorrect->trigger();
    editor->edtNum->setFocus();
    TypeText(editor->edtNum, QStringLiteral("42"));
    // Focusing the lines grid saves the header before the line starts, so 42 reaches OPER even
    // though the editor is then closed without saving.
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    // The empty document starts a line at once; the picker is dismissed.
    if (QWidget* panel = doctest::FindTopLevel(QStringLiteral("TfrmKibitzDBGridTvr")))
        PressKey(panel->findChild<QLineEdit*>(QStringLiteral("edtFilter")), Qt::Key_Escape);
    closeEditor(editor);
    EXPECT_EQ(count(QStringLiteral("SELECT NUM FROM OPER WHERE PRKEY=%1").arg(key)), "42");
}

TEST_F(EditorLifecycleTest, CorrectionKeepsLinesButLosesLaterHeaderChanges)
{
    auto* first = open<TfrmDocTestKind>();
    const int key = first->documentKey();
    // The number 1 is the header value that must survive the later edits.
    TypeText(first->edtNum, QStringLiteral("1"));
    first->actSave->trigger();
    settle();

    auto* editor = open<TfrmDocTestKind>(key);
    // A reopened document is read-only until correction enables the header. During correction,
    // delete is hidden and save is shown.
    EXPECT_FALSE(editor->pnlDocHeader->isEnabled());
    editor->actCorrect->trigger();
    EXPECT_TRUE(editor->pnlDocHeader->isEnabled());
    EXPECT_FALSE(editor->actDelete->isVisible());
    EXPECT_TRUE(editor->actSave->isVisible());
    enterLinesAndPick(*editor, QStringLiteral("TfrmKibitzDBGridTvr"), QStringLiteral("Хле"));
    typeIntoCell(*editor->frmDetailMain, QStringLiteral("KOL"), QStringLiteral("3"));
    // Header changes made after the lines are not saved by closing.
    editor->edtNum->selectAll();
    // The number and the date are changed after the line. textEdited is emitted by hand because
    // QLineEdit::setText does not emit it.
    TypeText(editor->edtNum, QStringLiteral("99"));
    editor->edtDat1->setText(QStringLiteral("01.01.2026"));
    emit editor->edtDat1->textEdited(editor->edtDat1->text());
    closeEditor(editor);

    // Closing keeps the line and its stock, but the header keeps its saved number and date.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT NUM, DAT1 FROM OPER WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"1", "2026-03-15T00:00:00"}}));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TVR, KOL FROM DETAIL WHERE LKOP=%1").arg(key)),
              (QList<QStringList>{{"102", "3"}}));
    EXPECT_EQ(stock(102), "3");
}

TEST_F(EditorLifecycleTest, DeletingReturnsTheStockLineByLine)
{
    const int key = saveMilkAndBread();
    ASSERT_EQ(stock(101), "4");
    ASSERT_EQ(stock(102), "6");

    auto* viewer = open<TfrmDocTestKind>(key);
    EXPECT_EQ(viewer->frmDetailMain->lineCount(), 2);
    // The question is answered yes in advance. The guard turns null once the deleted viewer has
    // been destroyed.
    messages.answer(MessageService::Yes);
    QPointer<TfrmDoc> guard(viewer);
    viewer->actDelete->trigger();
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(messages.shown.first().text, "Вы уверенны, что хотите удалить документ?");
    EXPECT_EQ(messages.shown.first().caption, "Удаление");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(key)), "0");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), "0");
    EXPECT_EQ(stock(101), "0");
    EXPECT_EQ(stock(102), "0");
}

TEST_F(EditorLifecycleTest, DeletingIsAllOrNothingWhenTheDatabaseRefusesALine)
{
    const int key = saveMilkAndBread();
    // Bread has been issued since: its line can no longer be taken back.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM) VALUES (900,2,'Р1')"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (900,900,102,5)")});

    // Another document has issued 5 of the bread, so taking back 6 would overdraw it. The refusal
    // undoes the whole deletion: both lines stay, with milk at 4 and bread at 6 − 5 = 1.
    auto* viewer = open<TfrmDocTestKind>(key);
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    EXPECT_TRUE(messages.contains("Заявленного количества товара нет на складе!")) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), "2");
    EXPECT_EQ(stock(101), "4");
    EXPECT_EQ(stock(102), "1");
    // The viewer may already have closed after the refusal.
    if (viewer->isVisible())
        closeEditor(viewer);
}

TEST_F(EditorLifecycleTest, DeletingChecksEveryLineBeforeAnyGoes)
{
    const int key = saveMilkAndBread();

    auto* viewer = open<TfrmDocTestKind>(key);
    // The owner's check keeps the second line: nothing is deleted.
    QList<int> asked;
    // The check is asked once per line. It passes the first line and refuses the second, and both
    // must be asked before anything goes, so the header, the lines and the stock all stay.
    viewer->frmDetailMain->OnBeforeDeleteLine = [&](Query&, int line) {
        asked << line;
        return asked.size() < 2;
    };
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), "2");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(key)), "1");
    EXPECT_EQ(stock(101), "4");
    EXPECT_EQ(stock(102), "6");
    closeEditor(viewer);
}

TEST_F(EditorLifecycleTest, EscClosesOnlyInViewMode)
{
    auto* first = open<TfrmDocTestKind>();
    const int key = first->documentKey();
    first->actSave->trigger();
    settle();

    auto* editor = open<TfrmDocTestKind>(key);
    QPointer<TfrmDoc> guard(editor);
    // In correction mode Esc leaves the editor open and visible. In a viewer below, Esc closes and
    // destroys it.
    editor->actCorrect->trigger();
    PressKey(editor, Qt::Key_Escape);
    settle();
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(editor->isVisible());
    closeEditor(editor);

    auto* viewer = open<TfrmDocTestKind>(key);
    QPointer<TfrmDoc> viewGuard(viewer);
    PressKey(viewer, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(viewGuard.isNull());
}

TEST_F(EditorLifecycleTest, MissingDocumentIsReported)
{
    // OpenWithin on a key with no OPER row returns false, shows the message and destroys the
    // editor.
    auto* editor = new TfrmDocTestKind(*dm, nullptr);
    QPointer<TfrmDoc> guard(editor);
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::Existing;
    info->key = 12345;
    EXPECT_FALSE(editor->OpenWithin(std::move(info)));
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(messages.contains("Документ не существует!"));
}

} // namespace
