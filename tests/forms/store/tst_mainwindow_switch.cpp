// The "Переход" menu over the program folder's real master list, and switching
// stores through the running copies: two copies answer in one test process.
#include "tst_mainwindow_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>

namespace {

class StoreSwitch : public MainWindowTest {
protected:
    QStringList itemNames(TfrmMain& w) const
    {
        QStringList names;
        for (QAction* a : w.mnPass->actions())
            names << a->objectName();
        return names;
    }
    QStringList itemTexts(TfrmMain& w) const
    {
        QStringList texts;
        for (QAction* a : w.mnPass->actions())
            texts << a->text();
        return texts;
    }
};

// Whether "Переход" is on screen: the tool bar lays its buttons out from their
// actions when it is shown.
static bool shownPassButton(TfrmMain& w)
{
    w.show();
    QCoreApplication::processEvents();
    return w.btnPass->isVisibleTo(&w);
}

TEST_F(StoreSwitch, NoStoreShowsTheButtonWithAnEmptyMenu)
{
    TfrmMain& w = open();
    EXPECT_EQ(w.storeList(), QStringList());
    EXPECT_TRUE(shownPassButton(w));
    EXPECT_TRUE(w.mnPass->actions().isEmpty());
    EXPECT_EQ(w.btnPass->menu(), w.mnPass);
}

TEST_F(StoreSwitch, ExactlyOneStoreHidesTheButton)
{
    registerStore("/data/one.fdb", "Единственный склад");
    TfrmMain& w = open();
    EXPECT_EQ(w.storeList(), QStringList({"Единственный склад"}));
    EXPECT_FALSE(shownPassButton(w));
    EXPECT_TRUE(w.mnPass->actions().isEmpty());
}

TEST_F(StoreSwitch, StoresAreListedInTheMasterListsOrder)
{
    struct Registered {
        const char* path;
        const char* caption;
    };
    const Registered stores[] = {
        {"/data/b/Pantrix2.fdb", "Склад Б"},     {"/data/a/Pantrix1.fdb", "Склад А"}, {"/data/blank/Pantrix3.fdb", "   "},
        {"/data/c/Pantrix4.fdb", "  Склад В  "}, {"/data/empty/Pantrix5.fdb", ""},
    };
    for (const auto& s : stores)
        registerStore(s.path, s.caption);
    TfrmMain& w = open();
    // "ORDER BY D.DBCAPTION,D.DBPATH": blank captions first (the server compares
    // them without their trailing blanks, so their paths decide), listed under
    // their paths.
    const QStringList expected = {"/data/blank/Pantrix3.fdb", "/data/empty/Pantrix5.fdb", "Склад В", "Склад А", "Склад Б"};
    EXPECT_EQ(w.storeList(), expected);
    EXPECT_EQ(itemTexts(w), expected);
    EXPECT_EQ(itemNames(w), QStringList({"mnitPass0", "mnitPass1", "mnitPass2", "mnitPass3", "mnitPass4"}));
    EXPECT_TRUE(shownPassButton(w));
}

TEST_F(StoreSwitch, LongCaptionsAreCutTo128Characters)
{
    const QString longCaption = QString(140, QChar(u'Я'));
    registerStore("/data/long.fdb", longCaption);
    registerStore("/data/short.fdb", "Склад");
    TfrmMain& w = open();
    ASSERT_EQ(w.storeList().size(), 2);
    EXPECT_EQ(w.storeList().at(1), longCaption.left(128));
}

// Another copy of the program in this process: answers with its store and
// counts the requests to come forward.
struct OtherCopy {
    OtherCopy(const QString& folder, const QString& caption, const QString& file = QString()) : copy(folder)
    {
        copy.storeCaption = caption;
        copy.storeFile = file;
        copy.raise = [this] { ++raised; };
        EXPECT_TRUE(copy.listen());
    }
    TRunningCopy copy;
    int raised = 0;
};

TEST_F(StoreSwitch, RunningCopiesTellTheStoreTheyShow)
{
    OtherCopy other(copies.path(), "Склад Б");
    TfrmMain& w = open();
    ASSERT_NE(w.runningCopy(), nullptr);
    EXPECT_TRUE(w.runningCopy()->isListening());
    QList<TProgramWindow> found = FindProgramWindows(copies.path());
    ASSERT_EQ(found.size(), 2);
    QStringList captions;
    for (const auto& f : found)
        captions << f.storeCaption;
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Магазин", "Склад Б"}));

    // A socket left behind by a copy that ended is not a copy and goes away.
    const QString stale = QDir(copies.path()).filePath("Pantrix.999999.1");
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(FindProgramWindows(copies.path()).size(), 2);
    EXPECT_FALSE(QFile::exists(stale));
}

TEST_F(StoreSwitch, ChoosingAStoreRaisesTheCopyShowingItOrStartsANewOne)
{
    registerStore("/data/a.fdb", "Склад А");
    registerStore("/data/b.fdb", "Склад Б");
    registerStore("/data/b2.fdb", "Склад Б"); // the same caption, another store
    registerStore(dm->dbMain.databaseName(), "Магазин");
    OtherCopy other(copies.path(), "Склад Б", "/data/b.fdb");

    TfrmMain& w = open();
    QList<QStringList> launched;
    w.setCopyLauncher([&](const QStringList& arguments) {
        launched << arguments;
        return true;
    });
    ASSERT_EQ(w.storeList(), QStringList({"Магазин", "Склад А", "Склад Б", "Склад Б"}));

    struct Case {
        int item;
        int otherRaised; // after the choice
        QList<QStringList> launched;
    };
    const Case cases[] = {
        {2, 1, {}}, // another copy shows "Склад Б" (b.fdb): it comes forward
        {0, 1, {}}, // this copy shows "Магазин": this window comes forward
        {1, 1, {{"B2"}}}, // nobody shows "Склад А": a new copy with its number
        {3, 1, {{"B4"}}}, // nobody shows b2.fdb, whatever its caption: a new copy
    };
    for (const auto& c : cases) {
        launched.clear();
        QAction* item = w.mnPass->findChild<QAction*>(QStringLiteral("mnitPass%1").arg(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(other.raised, c.otherRaised) << c.item;
        EXPECT_EQ(launched, c.launched) << c.item;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StoreSwitch, AFailedStartIsReported)
{
    registerStore("/data/a.fdb", "Склад А");
    registerStore("/data/b.fdb", "Склад Б");
    TfrmMain& w = open();
    w.setCopyLauncher([](const QStringList&) { return false; });
    w.mnPass->actions().at(1)->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().kind, MessageService::Kind::Error);
    EXPECT_TRUE(messages.shown.first().text.startsWith("Не удается запустить программу: "));
}

TEST_F(StoreSwitch, TheListCanComeFromTheMasterModule)
{
    window = std::make_unique<TfrmMain>(*dm, [] {
        StoreListEntry blank;
        blank.caption = " ";
        blank.path = "/srv/stores/Pantrix7.fdb";
        StoreListEntry named;
        named.caption = "Главный склад";
        named.path = "/srv/stores/Pantrix1.fdb";
        return QList<StoreListEntry>{blank, named};
    });
    EXPECT_EQ(window->storeList(), QStringList({"/srv/stores/Pantrix7.fdb", "Главный склад"}));
}

} // namespace
