// Help of the main window: topics and popup texts of the help folder by
// context number, the what's-this mode, the help context test, the help menu,
// the first-start page with its settings switch, the about box and the mouse
// wheel as arrow keys in lists.
#include "tst_mainwindow_support.h"

#include "Shell/AboutNew.h"
#include "Shell/FirstStart.h"
#include "Shell/Help.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

using Help = MainWindowTest;

TEST_F(Help, PopupTextsComeFromTheContextListOfTheHelpFolder)
{
    const QString folder = HelpFolder();
    // HelpFolder must resolve to the root's "help" subfolder; cleanPath on both sides makes the
    // comparison ignore doubled separators and a trailing slash.
    EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(root.file("help")));
    struct Case {
        int context;
        QString text;
    };
    // An unknown context (4242) and context 0 both give an empty string, with no fallback text,
    // unlike topics, which fall back to index.html.
    const Case cases[] = {
        {5070, "Деньги: оплаты поставщикам, оплаты продаж, предоплаты и прочие расходы."},
        {1023, "Название открытого раздела."},
        {5000,
         "Приход: журнал приходных накладных. На производственном складе и при учёте услуг кнопка открывает "
         "меню с пунктами «Произведено» и «Прейскурант цен на услуги»."},
        {1021, "Выход из программы. Перед выходом обновляются резервные копии склада."},
        {4242, ""},
        {0, ""},
    };
    // The context number is streamed into the failure message so a mismatch names its case.
    for (const auto& c : cases)
        EXPECT_EQ(ContextPopupText(folder, c.context), c.text) << c.context;
}

TEST_F(Help, PopupTextsKeepParagraphsAndIgnoreOtherTopics)
{
    // Builds a throwaway Context.txt in which a ".topic N" line starts a topic whose text runs
    // until the next such line.
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath("Context.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The asserts fix the parsing. Lines of one paragraph join with a single space. A blank line
    // between paragraphs becomes one newline. Trailing blank lines are dropped. Topic 70 must not
    // be taken for topic 7 although "7" is its prefix.
    file.write(".topic 7\nПервая строка\nвторая строка\n\nНовый абзац\n\n.topic 70\nЧужая тема\n");
    file.close();
    EXPECT_EQ(ContextPopupText(dir.path(), 7), QString("Первая строка вторая строка\nНовый абзац"));
    EXPECT_EQ(ContextPopupText(dir.path(), 70), QString("Чужая тема"));
    // A folder that does not exist yields an empty string rather than an error.
    EXPECT_EQ(ContextPopupText(QDir(dir.path()).filePath("нет"), 7), QString());
}

TEST_F(Help, TopicsOpenByContextNumber)
{
    const QString folder = HelpFolder();
    struct Case {
        int context;
        const char* topic;
    };
    // Context numbers map to paths inside the folder, and a part after '#' names an anchor; an
    // unknown number such as 987654 gives index.html, the same as 0.
    const Case cases[] = {
        {0, "index.html"},      {1, "start.html"}, {12, "options.html"}, {23, "options.html#ftp"}, {1022, "startup/whatsnew.htm"},
        {987654, "index.html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpTopicPath(folder, c.context), QDir(folder).filePath(c.topic)) << c.context;
        // Only the part before '#' names a file, so the existence check strips the anchor:
        // "options.html#ftp" checks options.html.
        const QString file = QString(c.topic).section('#', 0, 0);
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(file))) << c.topic;
    }
}

TEST_F(Help, PopupShowsTheTextOfItsContext)
{
    // ShowContextPopup returns false and creates no popup for a context without text. For one with
    // text it returns true and leaves a visible popup, reachable through ContextPopup until
    // CloseContextPopup sets it back to null.
    EXPECT_FALSE(ShowContextPopup(4242, QPoint(10, 10)));
    EXPECT_EQ(ContextPopup(), nullptr);
    ASSERT_TRUE(ShowContextPopup(5069, QPoint(10, 10)));
    ASSERT_NE(ContextPopup(), nullptr);
    EXPECT_EQ(ContextPopup()->text(), QString("Заявка: заявки покупателей и прайс-лист."));
    EXPECT_TRUE(ContextPopup()->isVisible());
    CloseContextPopup();
    EXPECT_EQ(ContextPopup(), nullptr);
}

TEST_F(Help, WhatsThisModeShowsThePopupOfTheControlClicked)
{
    // The income button is off for this user: its popup still comes.
    logOnAs(20, {"Приход"});
    TfrmMain& w = open();
    showActive(w);
    // The button is disabled here, which shows that what's-this clicks still reach disabled
    // controls.
    ASSERT_FALSE(w.btnIncome->isEnabled());
    // Shift+F1 enters the mode, and the hook sets the what's-this override cursor.
    QTest::keyClick(&w, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(TAppEventHook::instance().inWhatsThisMode());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);

    const QPoint at = w.btnIncome->rect().center();
    // Pressing and releasing on the button ends the mode, removes the override cursor and shows
    // the button's popup for context 5000, and the button's own action does not run.
    QTest::mousePress(w.btnIncome, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.btnIncome, Qt::LeftButton, {}, at);
    EXPECT_FALSE(TAppEventHook::instance().inWhatsThisMode());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_NE(ContextPopup(), nullptr);
    EXPECT_EQ(ContextPopup()->text(), ContextPopupText(HelpFolder(), 5000));
    EXPECT_EQ(currentClass(), QString()); // the click opened nothing
    CloseContextPopup();

    // A key other than F1 or Shift ends the mode without a popup.
    w.mnitWhatsThis->trigger();
    ASSERT_TRUE(TAppEventHook::instance().inWhatsThisMode());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(TAppEventHook::instance().inWhatsThisMode());
    EXPECT_EQ(ContextPopup(), nullptr);
}

TEST_F(Help, ContextsOfInnerControlsFallBackToTheirSurroundings)
{
    TfrmMain& w = open();
    // The expected numbers show the lookup. A control with its own number returns it, lblBuild
    // takes 1022 from its splash panel, and the main menu toolbar, with no number around it, gives
    // 0.
    EXPECT_EQ(TAppEventHook::ContextFor(w.btnHelp), 1020);
    EXPECT_EQ(TAppEventHook::ContextFor(w.lblBuild), 1022); // on the splash panel
    EXPECT_EQ(TAppEventHook::ContextFor(w.pnlBrowser), 1023);
    EXPECT_EQ(TAppEventHook::ContextFor(w.tlbarMainMenu), 0);
}

TEST_F(Help, HelpContextTestListsTheControlsOfTheActiveWindow)
{
    TfrmMain& w = open();
    showActive(w);
    // Ctrl+Alt+W must show exactly one information message listing the controls.
    QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().kind, MessageService::Kind::Information);
    // Lines of the message are separated by carriage returns only.
    const QStringList lines = messages.shown.first().text.split('\r');
    // Each line: two blanks per level below the window, the name, two blanks, the number.
    QStringList found;
    for (const QString& line : lines) {
        const QString name = line.trimmed().section("  ", 0, 0);
        found << name;
        // The leading blanks must be a positive even count, so every listed control sits at least
        // one level below the window.
        const int indent = int(line.size() - line.trimmed().size());
        EXPECT_EQ(indent % 2, 0) << line.toStdString();
        EXPECT_GT(indent, 0) << line.toStdString();
    }
    // Each button and panel must appear with its context number. Only trimmed text is compared, so
    // order and depth do not matter.
    for (const char* expected :
         {"btnIncome  5000", "btnIssue  5001", "btnReports  5002", "btnService  5003", "btnZakaz  5068", "btnZayavka  5069",
          "btnPayIssue  5070", "btnHelp  1020", "btnExit  1021", "pnlSplash  1022", "pnlBrowser  1023"}) {
        bool present = false;
        for (const QString& line : lines)
            present = present || line.trimmed() == QLatin1String(expected);
        EXPECT_TRUE(present) << expected;
    }
    // Closes any popup left behind so it does not carry into later tests.
    CloseContextPopup();
}

TEST_F(Help, HelpMenuOpensTopicsAndTheWebPages)
{
    TfrmMain& w = open();
    QList<QUrl> opened;
    // The URL opener is replaced by a recorder, so web items are captured and no URL is opened.
    w.setUrlOpener([&](const QUrl& url) { opened << url; });
    // Start opens a help viewer on start.html. Contents then reuses that viewer, so only one
    // TfrmHelpViewer child exists afterwards.
    w.mnitHelpStart->trigger();
    ASSERT_NE(TfrmHelpViewer::current(), nullptr);
    EXPECT_EQ(TfrmHelpViewer::current()->topic(), QDir(HelpFolder()).filePath("start.html"));
    EXPECT_TRUE(TfrmHelpViewer::current()->browser()->toPlainText().contains("С чего начать"));
    w.mnitHelpContents->trigger();
    EXPECT_EQ(TfrmHelpViewer::current()->topic(), QDir(HelpFolder()).filePath("index.html"));
    EXPECT_EQ(w.findChildren<TfrmHelpViewer*>().size(), 1); // the same window

    // Internet and Site each pass one URL to the opener in trigger order: the product page first,
    // then the maker site.
    w.mnitHelpInternet->trigger();
    w.mnitHelpSite->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], TfrmMainProto::ProductPage());
    EXPECT_EQ(opened[1], TfrmMainProto::MakerSite());
    EXPECT_EQ(opened[0].host(), QString("www.example.org"));
    // The viewer is deleted by hand so that current() does not reach the next test.
    delete TfrmHelpViewer::current();
}

TEST_F(Help, FirstStartPageWritesItsChoiceAtOnce)
{
    struct Case {
        const char* stored; // "Startup"/"NoStartupDialog" before the start
        bool shown;
    };
    const Case cases[] = {{"0", true}, {"1", false}};
    for (const auto& c : cases) {
        // For each stored NoStartupDialog value the main window is reopened. With "0" the
        // first-start pane is shown; with "1" there is no pane and the remaining checks are
        // skipped.
        reopen({{"Startup", "NoStartupDialog", c.stored}});
        TfrmMain& w = open();
        w.show();
        auto* page = dynamic_cast<TfrmFirstStart*>(w.currentPane());
        ASSERT_EQ(page != nullptr, c.shown) << c.stored;
        if (!page)
            continue;
        // While the page is up, the caption and the browser panel text stay empty and the title is
        // the plain program title.
        EXPECT_EQ(page->caption(), QString());
        EXPECT_EQ(w.pnlBrowser->text(), QString());
        EXPECT_EQ(w.windowTitle(), QString("Pantrix: Магазин"));
        EXPECT_EQ(page->chkShowOnStart->text(), QString("Показывать эту страничку при старте"));
        EXPECT_TRUE(page->chkShowOnStart->isChecked());
        EXPECT_TRUE(page->brwsWhatsNew->toPlainText().contains("Показывать эту страничку при старте"));

        // Each click writes the inverse of the checkbox state at once: unchecked stores 1 and
        // checked stores 0. Re-reading the file after every click shows that nothing has to be
        // closed or flushed first.
        page->chkShowOnStart->click();
        EXPECT_EQ(SettingsFile(root.settingsPath()).readInteger("Startup", "NoStartupDialog", -1), 1);
        page->chkShowOnStart->click();
        EXPECT_EQ(SettingsFile(root.settingsPath()).readInteger("Startup", "NoStartupDialog", -1), 0);
        page->chkShowOnStart->click();
        EXPECT_EQ(SettingsFile(root.settingsPath()).readInteger("Startup", "NoStartupDialog", -1), 1);
    }
}

TEST_F(Help, AboutBoxNamesTheWorkingMode)
{
    struct Case {
        const char* standalone;
        const char* master;
        QString text;
    };
    // The two Status flags pick the mode line: standalone, master, or neither, which means client.
    const Case cases[] = {
        {"1", "0", "Программа работает в однопользовательском режиме."},
        {"0", "1", "Программа работает в режиме Мастера."},
        {"0", "0", "Программа работает в режиме Клиента."},
    };
    for (const auto& c : cases) {
        reopen({{"Status", "bStandalone", c.standalone}, {"Status", "bIsMaster", c.master}});
        QList<QUrl> opened;
        // The about box takes a URL recorder as its third argument, in the same way as the main
        // window.
        TfrmAboutNew about(*dm, nullptr, [&](const QUrl& url) { opened << url; });
        EXPECT_EQ(about.lblMode->text(), c.text);
        EXPECT_EQ(about.size(), QSize(640, 400));
        EXPECT_EQ(about.lblVersion->text(), QString("Pantrix 4.45"));
        EXPECT_EQ(about.lblSupport->text(), QString("По всем вопросам обращайтесь в службу поддержки"));
        about.open();
        // Clicking the mail label and then the web label opens the support mail URL and then the
        // maker site, in that order.
        QTest::mouseClick(about.lblMail, Qt::LeftButton);
        QTest::mouseClick(about.lblWeb, Qt::LeftButton);
        EXPECT_EQ(opened, QList<QUrl>({TfrmMainProto::SupportMail(), TfrmMainProto::MakerSite()}));
        // Escape closes the opened dialog with the Rejected result.
        QTest::keyClick(&about, Qt::Key_Escape);
        EXPECT_EQ(about.result(), int(QDialog::Rejected));
    }
}

TEST_F(Help, MouseWheelMovesTheCurrentRowOfAList)
{
    // The hook instance is created before any wheel event because the list is a plain QListWidget
    // with no wheel handling of its own.
    TAppEventHook::instance();
    QListWidget list;
    for (int i = 0; i < 10; ++i)
        list.addItem(QStringLiteral("Строка %1").arg(i));
    list.setCurrentRow(3);
    showActive(list);
    list.setFocus();
    // Sends a vertical angle delta straight to the viewport, where wheel events arrive.
    const auto wheel = [&](int delta) {
        const QPointF at = list.viewport()->rect().center();
        QWheelEvent event(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &event);
    };
    struct Case {
        int delta;
        int row;
    };
    // Trace from row 3. The first -120 is one step down to 4, the second goes to 5, and +120 goes
    // back up to 4. Then -240 is two steps, to 6. The first +60 leaves row 6, while the second
    // brings the sum to 120 and moves up to 5, so partial deltas add up. Finally 0 changes
    // nothing.
    const Case cases[] = {{-120, 4}, {-120, 5}, {120, 4}, {-240, 6}, {60, 6}, {60, 5}, {0, 5}};
    for (const auto& c : cases) {
        wheel(c.delta);
        EXPECT_EQ(list.currentRow(), c.row) << c.delta;
    }
}

} // namespace
