// The SQL console on a real store: the caret panel, scripts run from the editor
// with their effect, rollback and messages, RunScript with and without running
// at once, and loading and saving script files.
#include "SqlConsole/SQLExec.h"
#include "SqlConsole/SqlTraceHub.h"

#include "core/ScriptedMessages.h"
#include "database/ScriptRunner.h"
#include "db/fb/Database.h"
#include "platform/ProgramRoot.h"
#include "support/KeyInput.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// The console with its file dialogs answered by the test: each dialog takes
// the next prepared name ("" cancels) and records the folder it starts in.
class ScriptedConsole : public TfrmSQLExec {
public:
    using TfrmSQLExec::TfrmSQLExec;

    QStringList openAnswers;
    QStringList saveAnswers;
    // There is one entry per dialog asked for, so the length of each list also counts how often
    // that dialog ran; the save-and-load test expects two of each.
    QStringList openFolders;
    QStringList saveFolders;

protected:
    // The folder is recorded before the answer is taken, so a cancelled dialog still leaves an
    // entry.
    QString chooseOpenFile() override
    {
        openFolders << dialogFolder();
        // takeFirst consumes the answer, so the next dialog gets the next prepared name; an empty
        // queue gives a null QString, which the console treats as a cancel.
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString chooseSaveFile() override
    {
        saveFolders << dialogFolder();
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
};

// Moves the caret to a zero-based line and column by setting the editor's cursor directly, without
// any key, mouse or focus event, so the window gets no event that would bring its caret panel up
// to date.
void setCaret(QPlainTextEdit* editor, int line, int column)
{
    QTextCursor c(editor->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    editor->setTextCursor(c);
}

class SqlExecTest : public ::testing::Test {
protected:
    // The program root is set to a fresh temporary folder before any console is made, because the
    // first save dialog starts in ProgramRoot() and the include test writes its file there.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SetProgramRoot(root.path());
        // Every console in these tests is built on this attached database.
        db.attach(store.params());
    }

    // Consoles are built on db, so they are deleted before it is detached; the program root is
    // then cleared so no later test sees this temporary folder.
    void TearDown() override
    {
        closeConsoles();
        db.detach();
        SetProgramRoot(QString());
    }

    // A console is made lazily, at most once per test while it lives, and with no parent, so it is
    // a top-level widget that openConsoles finds. Because window is a QPointer, a console that
    // deleted itself on close leaves it null.
    ScriptedConsole* console()
    {
        if (!window)
            window = new ScriptedConsole(db);
        return window;
    }

    // Every console window still open, whoever made it.
    static QList<TfrmSQLExec*> openConsoles()
    {
        QList<TfrmSQLExec*> result;
        // topLevelWidgets also lists hidden windows, so a console that was never shown, or that
        // RunScript made, is found as well.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* c = qobject_cast<TfrmSQLExec*>(w))
                result << c;
        }
        return result;
    }

    // Deleting directly frees each window at once instead of waiting for a deferred delete, and
    // the QPointer window becomes null.
    static void closeConsoles()
    {
        for (TfrmSQLExec* c : openConsoles())
            delete c;
    }

    // The count comes back as text, so an empty table compares equal to "0".
    QString count(const QString& table) const { return store.scalar("SELECT COUNT(*) FROM " + table); }
    // Probes keys 1 to 9 one query at a time and joins the ones present, in ascending order, with
    // commas. Rows 1, 2 and 3 give "1,2,3", and no rows give "". Keys above 9 are never seen, and
    // the tests use only 1 to 5.
    QString keys(const QString& table) const
    {
        QStringList result;
        for (int k = 1; k <= 9; ++k) {
            // An empty scalar means that no row has this key.
            if (!store.scalar(QStringLiteral("SELECT PRKEY FROM %1 WHERE PRKEY=%2").arg(table).arg(k)).isEmpty())
                result << QString::number(k);
        }
        return result.join(',');
    }

    // Members are built in this order and destroyed in reverse. root exists before SetUp uses it,
    // and messages exists before install is built from it and outlives it.
    QTemporaryDir root;
    TestStore store;
    fb::Database db;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
    // A QPointer, so it turns null when the console deletes itself on close or is deleted in
    // TearDown.
    QPointer<ScriptedConsole> window;
};

TEST_F(SqlExecTest, WindowHasEditorProgressStatusAndCommands)
{
    ScriptedConsole* w = console();
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    // The window title is the path of the attached store.
    EXPECT_EQ(w->windowTitle(), store.path());
    EXPECT_EQ(w->editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(w->editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w->editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w->progressBar()->value(), 0);
    ASSERT_NE(w->statusPanel(0), nullptr);
    ASSERT_NE(w->statusPanel(1), nullptr);
    EXPECT_EQ(w->statusPanel(0)->parentWidget(), w->statusBar());
    EXPECT_EQ(w->statusPanel(1)->parentWidget(), w->statusBar());
    EXPECT_EQ(w->loadButton()->text(), "&Load");
    EXPECT_EQ(w->executeButton()->text(), "&Execute");

    QStringList menu;
    // Separators are written as "-", so the expected list shows the menu's layout as well as its
    // entries.
    for (QAction* a : w->contextMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu, QStringList({"&Load", "&Save", "-", "&Execute"}));
    // With CustomContextMenu the editor shows no built-in menu; it emits
    // customContextMenuRequested instead.
    EXPECT_EQ(w->editor()->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(SqlExecTest, ClosingFreesTheWindow)
{
    QPointer<ScriptedConsole> w = console();
    w->show();
    EXPECT_TRUE(w->close());
    // WA_DeleteOnClose makes close() schedule a deferred delete, and this call processes it
    // without running an event loop, so the QPointer can be checked straight away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// Keys typed into an empty editor and the caret panel afterwards.
struct TypedCase {
    // keysAfter holds Qt key codes that are clicked one by one after the text is typed.
    const char* name;
    QString typed;
    QList<int> keysAfter;
    QString expected;
};

class SqlExecCaret : public SqlExecTest, public ::testing::WithParamInterface<TypedCase> { };

TEST_P(SqlExecCaret, PanelFollowsTheKeys)
{
    ScriptedConsole* w = console();
    w->show();
    EXPECT_EQ(w->statusPanel(0)->text(), "Line 0 / 1");
    TypeText(w->editor(), GetParam().typed);
    for (int key : GetParam().keysAfter)
        QTest::keyClick(w->editor(), Qt::Key(key));
    EXPECT_EQ(w->statusPanel(0)->text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Typing, SqlExecCaret,
                         ::testing::Values(TypedCase{"Nothing", "", {}, "Line 0 / 1"},
                                           TypedCase{"TwoLetters", "ab", {}, "Line 0 / 3"},
                                           TypedCase{"StartOfTheThirdLine", "ab\ncd\n", {}, "Line 2 / 1"},
                                           TypedCase{"CyrillicLetters", "Выбор", {}, "Line 0 / 6"},
                                           TypedCase{"UpIntoTheFirstLine", "абв\nExecSQL()", {Qt::Key_Up}, "Line 0 / 4"},
                                           TypedCase{"HomeOfTheSecondLine", "абв\nExecSQL()", {Qt::Key_Home}, "Line 1 / 1"}),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// The caret is put at the start of the third line behind the window's back;
// each of these events brings the panel up to date.
struct TriggerCase {
    const char* name;
    // Sends exactly one event, or one click, to the editor.
    std::function<void(QPlainTextEdit*)> send;
};

class SqlExecCaretEvents : public SqlExecTest, public ::testing::WithParamInterface<TriggerCase> { };

TEST_P(SqlExecCaretEvents, PanelIsUpdated)
{
    ScriptedConsole* w = console();
    w->show();
    // setPlainText and setCaret send none of the events under test, so the assertion below can
    // check that the panel still shows the old position.
    w->editor()->setPlainText("ExecSQL()\nSELECT 1 FROM RDB$DATABASE\n^\n");
    setCaret(w->editor(), 2, 0);
    ASSERT_EQ(w->statusPanel(0)->text(), "Line 0 / 1");
    GetParam().send(w->editor());
    EXPECT_EQ(w->statusPanel(0)->text(), "Line 2 / 1");
}

INSTANTIATE_TEST_SUITE_P(Events, SqlExecCaretEvents,
                         ::testing::Values(TriggerCase{"KeyRelease",
                                                       [](QPlainTextEdit* e) {
                                                           // A Shift release moves nothing, so only the
                                                           // handling of the release itself can refresh the
                                                           // panel.
                                                           QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
                                                           QApplication::sendEvent(e, &release);
                                                       }},
                                           TriggerCase{"FocusIn",
                                                       [](QPlainTextEdit* e) {
                                                           // The focus-in is sent straight to the editor; the
                                                           // test does not depend on the window being active.
                                                           QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
                                                           QApplication::sendEvent(e, &in);
                                                       }},
                                           TriggerCase{"ClickAtTheLineStart",
                                                       [](QPlainTextEdit* e) {
                                                           setCaret(e, 0, 0);
                                                           QTextCursor third(e->document()->findBlockByNumber(2));
                                                           const QRect r = e->cursorRect(third);
                                                           QTest::mouseClick(e->viewport(), Qt::LeftButton, {},
                                                                             QPoint(r.left(), r.center().y()));
                                                       }},
                                           TriggerCase{"KeyPressMovingTheCaret",
                                                       [](QPlainTextEdit* e) {
                                                           setCaret(e, 1, 0);
                                                           // The press alone: the panel must show where the key took the caret.
                                                           QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                                                           QApplication::sendEvent(e, &press);
                                                       }}),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(SqlExecTest, ExecuteOnAnEmptyEditorDoesNothing)
{
    QStringList events;
    // The lambda captures events by reference, so the listener is unsubscribed before the list is
    // checked and before it goes out of scope.
    const int listener = SqlTraceHub::subscribe([&](const fb::TraceEvent& e) { events << fb::TraceKindName(e.kind); });
    ScriptedConsole* w = console();
    w->show();
    // A nonzero range and value are preset so that any reset of the bar would show up, either as a
    // valueChanged signal or as a changed maximum.
    w->progressBar()->setRange(0, 10);
    w->progressBar()->setValue(3);
    QSignalSpy progress(w->progressBar(), &QProgressBar::valueChanged);

    // Both the button and the action are tried, and neither may trace a statement, show a message
    // or touch the bar.
    QTest::mouseClick(w->executeButton(), Qt::LeftButton);
    w->executeAction()->trigger();
    SqlTraceHub::unsubscribe(listener);

    EXPECT_TRUE(events.isEmpty()) << events.join(',').toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(w->progressBar()->maximum(), 10);
    EXPECT_TRUE(w->editor()->toPlainText().isEmpty());
}

// Each block is a command line, its body lines and a closing "^". Blank and whitespace-only lines
// between blocks are skipped. ExecSQLParams supplies the value that the statement binds to :NAM.
// There are 17 lines, so the last index is 16.
const QStringList kInsertScript{
    "Comment()",
    "Three goods and a line of a document",
    "^",
    "",
    "ExecSQL()",
    "INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'Гвозди')",
    "^",
    "ExecSQLParams(Шурупы,)",
    "INSERT INTO TVR (PRKEY, NAM) VALUES (2, :NAM)",
    "^",
    "   ",
    "ExecSQL()",
    "INSERT INTO TVR (PRKEY, NAM) VALUES (3, 'Болты')",
    "^",
    "ExecSQL()",
    "INSERT INTO DETAIL (PRKEY, TVR, KOL) VALUES (1, 3, 5)",
    "^",
};

TEST_F(SqlExecTest, ExecuteRunsTheScriptAndCommitsIt)
{
    ScriptedConsole* w = console();
    w->show();
    w->editor()->setPlainText(kInsertScript.join('\n') + '\n');
    QList<int> values;
    // The window is the connection's context, so the connection ends with the window.
    QObject::connect(w->progressBar(), &QProgressBar::valueChanged, w, [&](int v) { values << v; });

    QTest::mouseClick(w->executeButton(), Qt::LeftButton);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(keys("TVR"), "1,2,3");
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY=2"), "Шурупы");
    EXPECT_EQ(store.scalar("SELECT KOL FROM DETAIL WHERE PRKEY=1"), "5");
    // Over the line indexes up to the last one, then back to 0.
    const int last = int(kInsertScript.size()) - 1;
    EXPECT_EQ(w->progressBar()->maximum(), last);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), last);
    EXPECT_EQ(values.last(), 0);
    EXPECT_EQ(w->progressBar()->value(), 0);
    // A successful run from the editor neither closes the window nor changes its text.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->editor()->toPlainText(), kInsertScript.join('\n') + '\n');
}

TEST_F(SqlExecTest, ScriptVariablesLastFromOneRunToTheNext)
{
    ScriptedConsole* w = console();
    // executeCommand is called on a window that was never shown; the first run only sets the
    // variable.
    w->editor()->setPlainText("SetVar(NAME,Клей)");
    w->executeCommand();
    // The second run expects &NAME& to be replaced by the value set in the previous run, so the
    // stored name is the one SetVar gave.
    w->editor()->setPlainText("ExecSQL$()\nINSERT INTO TVR (PRKEY, NAM) VALUES (4, '&NAME&')\n^");
    w->executeCommand();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY=4"), "Клей");
}

// A script that fails, where, why, and what of it stays in the database.
struct FailureCase {
    const char* name;
    QStringList script;
    // The zero-based script line that is reported. In the cases below, this is the "^" closing the
    // failed statement, or the line of an unknown command.
    int line;
    QString cause; // the start of the failed statement's message
    QString causeAlso; // further text in it
    // The TVR keys left after the rollback, in keys() format.
    QString keptKeys; // TVR keys left in the database
};

class SqlExecFailure : public SqlExecTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(SqlExecFailure, RollsBackAndShowsTheLineThenTheMessage)
{
    const FailureCase& c = GetParam();
    ScriptedConsole* w = console();
    const QString script = c.script.join('\n');
    w->editor()->setPlainText(script);

    QTest::mouseClick(w->executeButton(), Qt::LeftButton);

    // Exactly two errors are shown: first the script line, then the failed statement's message.
    ASSERT_EQ(messages.shown.size(), 2) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_EQ(messages.shown[0].text, QString("Exception at line %1").arg(c.line));
    EXPECT_EQ(messages.shown[1].kind, MessageService::Kind::Error);
    EXPECT_TRUE(messages.shown[1].text.startsWith(c.cause)) << messages.shown[1].text.toStdString();
    EXPECT_TRUE(messages.shown[1].text.contains(c.causeAlso)) << messages.shown[1].text.toStdString();
    EXPECT_EQ(keys("TVR"), c.keptKeys);
    // No DETAIL row survives in any case: the detail inserts either fail or come after the last
    // commit and are rolled back.
    EXPECT_EQ(count("DETAIL"), "0");
    // The window stays, shown, with its script.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->editor()->toPlainText(), script);
}

// Trace of the line numbers. In TriggerException the failing insert closes with "^" at index 5. In
// CommittedWorkStays, row 1 was committed at index 3, so only the later rows, whose block closes
// at 13, are rolled back, leaving "1". In UnknownCommand the command is at index 4. In
// BadStatement the commit at index 0 precedes the insert, so nothing is kept.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SqlExecFailure,
    ::testing::Values(FailureCase{"TriggerException",
                                  {"ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'a')", "^", "ExecSQL()",
                                   "INSERT INTO DETAIL (PRKEY, TVR, KOL) VALUES (1, 1, -5)", "^"},
                                  5,
                                  "exception",
                                  "Заявленного количества товара нет на складе!",
                                  ""},
                      FailureCase{"CommittedWorkStays",
                                  {"ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'a')", "^", "TransactionCommit()", "",
                                   "ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (2, 'b')", "^", "ExecSQL()",
                                   "INSERT INTO DETAIL (PRKEY, TVR, KOL) VALUES (1, 2, 1)", "^", "ExecSQL()",
                                   "INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'again')", "^"},
                                  13,
                                  "violation of PRIMARY or UNIQUE KEY constraint",
                                  "TVR",
                                  "1"},
                      FailureCase{"UnknownCommand",
                                  {"ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (3, 'c')", "^", "", "Frobnicate()"},
                                  4,
                                  "Command \"Frobnicate\" not found!",
                                  "",
                                  ""},
                      FailureCase{"BadStatement",
                                  {"TransactionCommit()", "ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (4, 'd')", "^",
                                   "ExecSQL()", "SELECT NOSUCH FROM TVR", "^"},
                                  6,
                                  "Dynamic SQL Error",
                                  "NOSUCH",
                                  ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SqlExecTest, FailureInAnIncludedFileShowsBothPlaces)
{
    // The file is written into the program root, which is where IncludeFile(bad.uql) is expected
    // to find it.
    QFile bad(QDir(root.path()).filePath("bad.uql"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("ExecSQL()\nINSERT INTO TVR (PRKEY, NAM) VALUES (5, 'e')\n^\nFrobnicate()\n");
    bad.close();
    ScriptedConsole* w = console();
    w->editor()->setPlainText("\nIncludeFile(bad.uql)");

    w->executeAction()->trigger();

    // The order is the place inside the included file, then the including line in the editor, then
    // the cause. The insert made by the file is rolled back too.
    EXPECT_EQ(
        messages.texts(),
        QStringList({"Exception in file \"bad.uql\" at line 3", "Exception at line 1", "Command \"Frobnicate\" not found!"}));
    EXPECT_EQ(keys("TVR"), "");
}

TEST_F(SqlExecTest, RunScriptWithoutExecutingOnlyShowsTheWindow)
{
    const QString script = kInsertScript.join('\n');
    // With false, the window is returned shown with the script, and nothing is executed: the panel
    // is still at its start and TVR stays empty.
    TfrmSQLExec* w = TfrmSQLExec::RunScript(db, script, false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->editor()->toPlainText(), script);
    EXPECT_EQ(w->windowTitle(), store.path());
    EXPECT_EQ(w->statusPanel(0)->text(), "Line 0 / 1");
    EXPECT_EQ(count("TVR"), "0");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SqlExecTest, RunScriptExecutingAtOnceLeavesNoWindowWhenItSucceeds)
{
    // On success, nothing is returned and no console is left among the top-level widgets; an empty
    // script behaves the same way.
    EXPECT_EQ(TfrmSQLExec::RunScript(db, kInsertScript.join('\n'), true), nullptr);
    EXPECT_EQ(keys("TVR"), "1,2,3");
    EXPECT_TRUE(openConsoles().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());

    EXPECT_EQ(TfrmSQLExec::RunScript(db, QString(), true), nullptr);
    EXPECT_TRUE(openConsoles().isEmpty());
}

TEST_F(SqlExecTest, RunScriptExecutingAtOncePassesTheErrorOnAndKeepsTheWindow)
{
    const QString script = "ExecSQL()\nINSERT INTO TVR (PRKEY, NAM) VALUES (1, 'a')\n^\nFrobnicate()";
    try {
        // With true, a failure is thrown to the caller as a ScriptError that carries the
        // zero-based line and the cause.
        TfrmSQLExec::RunScript(db, script, true);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.cause(), "Command \"Frobnicate\" not found!");
    }
    // The window's own message only; the cause is the caller's to show.
    EXPECT_EQ(messages.texts(), QStringList({"Exception at line 3"}));
    // The failed run leaves its window open and shown, with the script, while the insert before
    // the failing line is rolled back.
    const QList<TfrmSQLExec*> open = openConsoles();
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open[0]->isVisible());
    EXPECT_EQ(open[0]->editor()->toPlainText(), script);
    EXPECT_EQ(keys("TVR"), "");
}

TEST_F(SqlExecTest, DialogFilterInTheFileDialogsSyntax)
{
    // FileFilter holds description and pattern pairs separated by "|". DialogFilter turns each
    // pair into "description (patterns)", with ";" between patterns becoming a space, and joins
    // the pairs with ";;". For example, "UQL&SQL Files|*.UQL;*.SQL" becomes "UQL&SQL Files (*.UQL
    // *.SQL)".
    EXPECT_EQ(TfrmSQLExec::FileFilter(), "UQL&SQL Files|*.UQL;*.SQL|UQL Files|*.UQL|All Files|*.*");
    EXPECT_EQ(TfrmSQLExec::DialogFilter(TfrmSQLExec::FileFilter()),
              "UQL&SQL Files (*.UQL *.SQL);;UQL Files (*.UQL);;All Files (*.*)");
    EXPECT_EQ(TfrmSQLExec::DefaultExtension(), "uql");
}

TEST_F(SqlExecTest, SaveAndLoadThroughTheChosenFiles)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString first = QDir(files.path()).absoluteFilePath("first");
    const QString second = QDir(files.path()).absoluteFilePath("second");
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    ScriptedConsole* w = console();
    const QString text = "ExecSQL()\nINSERT INTO TVR (PRKEY, NAM) VALUES (1, 'Гвозди')\n^\n";
    w->editor()->setPlainText(text);

    // Saved without an extension: the default one is added.
    w->saveAnswers << first + "/script";
    w->saveAction()->trigger();
    const QString saved = first + "/script.uql";
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << saved.toStdString();
    // The saved file is read back as UTF-8 and must match the editor's text exactly, including the
    // trailing newline.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    file.close();

    // A cancelled dialog changes nothing.
    w->editor()->setPlainText("другой текст");
    // No open answer is queued, so the dialog is cancelled.
    QTest::mouseClick(w->loadButton(), Qt::LeftButton);
    EXPECT_EQ(w->editor()->toPlainText(), "другой текст");

    // An upper-case extension loads the same way.
    const QString copy = second + "/copy.UQL";
    ASSERT_TRUE(QFile::copy(saved, copy));
    w->openAnswers << copy;
    QTest::mouseClick(w->loadButton(), Qt::LeftButton);
    EXPECT_EQ(w->editor()->toPlainText(), text);

    // A null answer cancels the save, and a cancel shows no message.
    w->saveAnswers << QString();
    w->saveAction()->trigger();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();

    // The dialogs start in the program's folder, then where the last file was chosen.
    EXPECT_EQ(w->saveFolders, QStringList({ProgramRoot(), second}));
    EXPECT_EQ(w->openFolders, QStringList({first, first}));
}

TEST_F(SqlExecTest, LoadReadsScriptsWrittenInCodePage1251)
{
    QTemporaryDir files;
    QFile file(files.filePath("old.SQL"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Comment()\r\n\xc2\xe5\xf0\xf1\xe8\xff 4.05\r\n^\r\n"); // "Версия 4.05" in code page 1251
    file.close();
    ScriptedConsole* w = console();
    w->openAnswers << file.fileName();
    w->loadAction()->trigger();
    // The CR LF line endings of the file come out as plain line breaks in the editor.
    EXPECT_EQ(w->editor()->toPlainText(), "Comment()\nВерсия 4.05\n^\n");
}

// Only a script is loaded: a device or a file larger than any script is
// refused with its reason, and the editor keeps its text.
TEST_F(SqlExecTest, LoadRefusesDevicesAndHugeFiles)
{
    QTemporaryDir files;
    const QString huge = files.filePath("huge.uql");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxScriptFileSize + 1));
    }
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {"/dev/zero", "Файл \"/dev/zero\" не прочитан: это не обычный файл. Укажите файл сценария."},
        {huge, "Файл \"" + huge + "\" не прочитан: он больше 4 МБ, сценарий не бывает таким большим. Укажите файл сценария."},
    };
    ScriptedConsole* w = console();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared for each case, so the size check counts only the messages from this case.
        messages.shown.clear();
        w->editor()->setPlainText("текст редактора");
        w->openAnswers << c.path;
        w->loadAction()->trigger();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(w->editor()->toPlainText(), "текст редактора");
    }
}

// Files that cannot be read or written, and the file system's message.
struct FileFailureCase {
    const char* name;
    bool save;
    QString relative; // below a temporary folder
    // A folder is made at the target path, so the open or the save meets a directory instead of a
    // file.
    bool isFolder; // made a folder beforehand
    QString message;
};

class SqlExecFileFailure : public SqlExecTest, public ::testing::WithParamInterface<FileFailureCase> { };

TEST_P(SqlExecFileFailure, MessageShownAndTheEditorKeepsItsText)
{
    const FileFailureCase& c = GetParam();
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString path = files.filePath(c.relative);
    if (c.isFolder) {
        ASSERT_TRUE(QDir().mkpath(path));
    }
    ScriptedConsole* w = console();
    w->editor()->setPlainText("текст редактора");
    if (c.save) {
        w->saveAnswers << path;
        w->saveAction()->trigger();
    } else {
        w->openAnswers << path;
        w->loadAction()->trigger();
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_EQ(messages.shown[0].text, c.message);
    // A failed load or save must not replace or clear the editor's text.
    EXPECT_EQ(w->editor()->toPlainText(), "текст редактора");
}

// The expected text is the file system's message alone: strerror(ENOENT) for a missing file or
// folder, and the file layer's own text when a directory is in the way. The console adds nothing
// before showing it.
INSTANTIATE_TEST_SUITE_P(
    Files, SqlExecFileFailure,
    ::testing::Values(FileFailureCase{"MissingFile", false, "missing.uql", false, QString::fromLocal8Bit(std::strerror(ENOENT))},
                      FileFailureCase{"FolderInsteadOfAFile", false, "folder.uql", true, "file to open is a directory"},
                      FileFailureCase{"MissingFolder", true, "no/such/folder/script.uql", false,
                                      QString::fromLocal8Bit(std::strerror(ENOENT))},
                      FileFailureCase{"FolderInTheWay", true, "folder.uql", true, "Filename refers to a directory"}),
    [](const ::testing::TestParamInfo<FileFailureCase>& info) { return std::string(info.param.name); });

} // namespace
