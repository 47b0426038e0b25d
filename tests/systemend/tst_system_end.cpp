// The program ended by the system (SIGTERM) whatever is on screen: with a
// message box, a question or an input dialog open over any window the main
// window opens, the run ends with exit code 0, the exit copies are made,
// nothing of the copies' work is left behind, and what the cashier typed
// stays for the next start. The signal is a real one, sent to this process,
// whose signals are blocked as the program blocks them.
#include "support/BuiltPrograms.h"
#include "support/ProgramForms.h"
#include "support/ExecStatements.h"

#include "Doc/Browsers/DBGridBrowser.h"
#include "Doc/Cashier/IssueOperCashier.h"
#include "Shell/Main.h"
#include "Shell/RunningCopies.h"
#include "Shell/Session.h"
#include "Shell/SystemEnd.h"
#include "core/Messages.h"
#include "db/fb/Statement.h"
#include "options/StoreOptions.h"
#include "db/fb/Transaction.h"
#include "platform/EndProblems.h"
#include "platform/ProgramRoot.h"
#include "platform/TerminationSignals.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WindowBases.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

bool RunAdmin(const QStringList& arguments)
{
    QProcess p;
    p.start(BuiltProgram("PANTRIX_TEST_ADMIN"), arguments);
    const bool finished = p.waitForFinished(120000);
    if (!finished)
        p.kill();
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every file below the folder with its time of change, and the names left
// by the copies' work ("~pantrix-…").
struct FolderState {
    QDateTime newest;
    QStringList leftovers;
};

FolderState StateOf(const QString& folder)
{
    FolderState state;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.fileName().startsWith(QLatin1String("~pantrix-")))
            state.leftovers << info.filePath();
        if (info.isFile() && (!state.newest.isValid() || info.lastModified() > state.newest))
            state.newest = info.lastModified();
    }
    return state;
}

// The kinds of boxes a window puts over itself.
enum class Box { Question, Warning, Error, Input };

void ShowBox(Box kind, QWidget* owner)
{
    MessageService& m = Messages();
    switch (kind) {
    case Box::Question:
        m.question(owner, QString(), QStringLiteral("Сохранить изменения?"), MessageService::Yes | MessageService::No,
                   MessageService::Yes);
        break;
    case Box::Warning:
        m.warning(owner, QStringLiteral("Не указана фирма!"));
        break;
    case Box::Error:
        m.error(owner, QString(), QStringLiteral("Ошибка записи"));
        break;
    case Box::Input: {
        QString value = QStringLiteral("1");
        m.inputText(owner, QStringLiteral("Количество"), QStringLiteral("Новое количество:"), value);
        break;
    }
    }
}

// The window opened last over the main window (the main window when none):
// the active one, else a shown window of the program's that is not the main one.
QWidget* NewestWindow(QWidget& main)
{
    QApplication::processEvents();
    if (QWidget* active = QApplication::activeWindow(); active && active != &main)
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &main && top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip
            && top->inherits("TfrmRun"))
            return top;
    }
    return &main;
}

class SystemEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (BuiltProgram("PANTRIX_TEST_ADMIN").isEmpty())
            GTEST_SKIP() << "pantrix-admin is not built";
        ASSERT_TRUE(RunAdmin({"install", "--root", root.path()}));
        ASSERT_TRUE(RunAdmin({"create-store", "--caption", "Магазин", "--kind", "sale", "--root", root.path()}));
        SetProgramRoot(root.path());
        SetRunningCopiesFolder(copies.path());
        SetSplashPause(0);
        SetMessageService(&messages);
        RegisterProgramFormsOnce();
        const QStringList stores = QDir(databases()).entryList({QStringLiteral("*.fdb")}, QDir::Files);
        ASSERT_EQ(stores.size(), 1);
        store.database = QDir(databases()).filePath(stores.first());
        // The cashier's window among the commands, and goods with a bar code to sell.
        {
            fb::Database db;
            db.attach(store);
            WriteStoreOptions(
                db,
                {{QStringLiteral("Use_Cashier"), QStringLiteral("-1")}, {QStringLiteral("Use_Barcodes"), QStringLiteral("-1")}});
        }
        ExecStatements(store,
                       {QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,BARCODE) "
                                       "VALUES (101,'Молоко','л',0,12,0,1,1,'4006381333931')"),
                        QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (1,101,0,12)")});
    }

    void TearDown() override
    {
        SetMessageService(nullptr);
        SetSystemEnding(false);
        SetRunningCopiesFolder(QString());
        SetProgramRoot(QString());
        SetSplashPause(2000);
    }

    QString databases() const { return QDir(root.path()).filePath(QStringLiteral("Databases")); }

    // Starts the program's session and main window, runs opened() once the
    // window is up, sends SIGTERM to this process once a modal box or dialog
    // shows (after the box was wanted), and runs until the end. Returns the
    // exit code; the class of the box the signal came over is in overBox.
    int runUntilTerminated(const std::function<void(TfrmMain&)>& opened)
    {
        TerminationSignals termination;
        TSystemEnd end(termination);
        std::unique_ptr<TfrmMain> window = TfrmMain::CreateWithSession({QStringLiteral("Pantrix")});
        if (!window) {
            ADD_FAILURE() << "the program did not start";
            return -1;
        }
        window->resize(1366, 768);
        bool sent = false;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sent)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal && waited.elapsed() < 30000)
                return;
            overBox = modal ? QString::fromLatin1(modal->metaObject()->className()) : QString();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxText = box->text();
            sent = true;
            ::kill(::getpid(), SIGTERM);
        });
        QTimer::singleShot(0, window.get(), [&, w = window.get()] {
            poll.start(20);
            opened(*w);
        });
        const int rc = end.run(*window);
        window.reset();
        return rc;
    }

    QTemporaryDir root;
    QTemporaryDir copies;
    ProgramMessageService messages;
    fb::ConnectParams store;
    QString overBox;
    QString boxText;
};

// Every command of the main window (and the new document of each journal):
// the window opens, a box shows over it, the system ends the program.
class SystemEndOverWindow : public SystemEndTest, public ::testing::WithParamInterface<int> { };

TEST_P(SystemEndOverWindow, EndsInOrderWithTheCopiesMade)
{
    const TfrmMain::Command command = TfrmMain::Commands().at(GetParam());
    const Box kind = Box(GetParam() % 4);
    QThread::msleep(1100); // file times count in seconds on some file systems
    const QDateTime started = QDateTime::currentDateTime();

    const int rc = runUntilTerminated([&](TfrmMain& w) {
        w.runItem(command.item);
        if (auto* journal = qobject_cast<TfrmDBGridBrowser*>(w.currentPane()))
            journal->NewDocument();
        // Unless opening it showed a box (or a progress window) already.
        if (!QApplication::activeModalWidget() && !SystemEnding())
            ShowBox(kind, NewestWindow(w));
    });
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(overBox.isEmpty()) << "no box was open";
    const FolderState after = StateOf(databases());
    EXPECT_TRUE(after.newest.isValid() && after.newest >= started.addSecs(-1)) << "the exit copies were not made";
    EXPECT_TRUE(after.leftovers.isEmpty()) << after.leftovers.join(' ').toStdString();
    EXPECT_TRUE(PendingEndProblems().isEmpty()) << PendingEndProblems().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, SystemEndOverWindow, ::testing::Range(0, int(TfrmMain::Commands().size())),
                         [](const auto& info) { return TfrmMain::Commands().at(info.param).item.toStdString(); });

// The cashier's receipt with a line stays at a system end (as after a kill),
// and the question about it at the next start is itself ended in order.
TEST_F(SystemEndTest, TheCashiersReceiptStaysForTheNextStart)
{
    int rc = runUntilTerminated([](TfrmMain& w) {
        w.runItem(QStringLiteral("mnitCashier"));
        auto* cashier = qobject_cast<TfrmIssueOperCashier*>(NewestWindow(w));
        ASSERT_NE(cashier, nullptr);
        QLineEdit* barcode = cashier->edtBarcode;
        if (!barcode->isEnabled())
            cashier->actScanner->trigger();
        ASSERT_TRUE(barcode->isEnabled());
        barcode->setFocus();
        QTest::keyClicks(barcode, QStringLiteral("4006381333931"));
        QTest::keyClick(barcode, Qt::Key_Return);
        ShowBox(Box::Question, cashier);
    });
    EXPECT_EQ(rc, 0);
    const auto receipts = [this] {
        QStringList rows;
        fb::Database db;
        db.attach(store);
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT O.PRKEY AS K, (SELECT COUNT(*) FROM DETAIL D WHERE D.LKOP=O.PRKEY) AS N FROM OPER O "
                                  "WHERE O.TYP=2 AND O.LPART=-2"));
        st.execute();
        while (st.fetch())
            rows << st.value(QStringLiteral("K")).toString() + QLatin1Char(':') + st.value(QStringLiteral("N")).toString();
        return rows;
    };
    EXPECT_EQ(boxText, QStringLiteral("Сохранить изменения?"));
    const QStringList kept = receipts();
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    EXPECT_TRUE(kept.first().endsWith(QLatin1String(":1"))) << kept.first().toStdString();

    // The next start asks about it; the system ends the program over that question.
    SetSystemEnding(false);
    rc = runUntilTerminated([](TfrmMain& w) { w.runItem(QStringLiteral("mnitCashier")); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(overBox, QStringLiteral("QMessageBox"));
    EXPECT_EQ(receipts(), kept);
    EXPECT_TRUE(StateOf(databases()).leftovers.isEmpty());
}

// What failed while the system ended the program is shown once at the next
// start, over the main window, and then forgotten.
TEST_F(SystemEndTest, WhatFailedAtTheEndIsShownAtTheNextStart)
{
    RecordEndProblem(QStringLiteral("Не удалось создать архив базы данных! (Reserv)"));
    ASSERT_EQ(PendingEndProblems().size(), 1);
    const int rc = runUntilTerminated([](TfrmMain&) {});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(overBox, QStringLiteral("QMessageBox"));
    EXPECT_TRUE(boxText.contains(QStringLiteral("Не удалось создать архив базы данных! (Reserv)"))) << boxText.toStdString();
    EXPECT_TRUE(PendingEndProblems().isEmpty());
}

} // namespace
