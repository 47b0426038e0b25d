/*
 * Tests the journal of incoming documents: totals, refresh, reactivation, opening in the
 * registered editor, display of cells, server errors, and the background totals run. The list is
 * read in parts as the grid needs rows. The totals cover the whole statement and come from a
 * separate connection after the list is shown, so WaitForTotals and totalsPending let a test wait
 * for them. rowWalk reads every row and adds up a column, so each total can be compared with the
 * rows themselves. manyDocuments builds one server-side loop that inserts many documents in a
 * single statement.
 */
#include "JournalTestSupport.h"

#include "db/QueryTableModel.h"

#include <QAction>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTest>

namespace {

// Noon by default, so a document dated on a period's last day still falls inside it.
QDateTime at(int y, int m, int d, int hh = 12, int mm = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

struct Opened {
    QWidget* owner = nullptr;
    int mode = -1;
    int key = -1;
};

// Sums of a column as the rows shown give them one by one.
Money rowWalk(Query& q, const QString& column)
{
    // Forces every row to be read; before this, only the part the grid needed is there.
    q.fetchAll();
    Money sum;
    const int index = q.field(column).index();
    for (int row = 0; row < q.rowCount(); ++row) {
        const QVariant v = q.rowValue(row, index);
        // NULL cells add nothing, just as they add nothing to the totals.
        if (!v.isNull())
            sum += Money::fromDouble(v.toDouble());
    }
    return sum;
}

// Documents 1000 + i of the period, one per half hour back from today, spread over
// three partners; every seventh without SPROD.
QString manyDocuments(int count)
{
    // Example for I=7: key 1007, 7/48 of a day (3.5 hours) before noon of today, partner
    // 101+1=102, SUCH 7*1.25+0.01=8.76, SPROD NULL since 7 mod 7 is 0, and SUM1 2.
    return QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                          "WHILE (I < %1) DO BEGIN "
                          "INSERT INTO OPER(PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,SUM1) VALUES(1000+:I,1,'N'||:I,"
                          "CAST('15.03.2026 12:00' AS DATE)-:I/48.0,101+MOD(:I,3),:I*1.25+0.01,"
                          "CASE WHEN MOD(:I,7)=0 THEN NULL ELSE :I*0.5+0.33 END,MOD(:I,5)); "
                          "I = I + 1; END END")
        .arg(count);
}

} // namespace

using Journal = JournalTest;

TEST_F(Journal, TotalsCoverEveryRowListedAndEqualTheRowWalk)
{
    addPartner(101, "Альфа");
    addPartner(102, "Бета");
    addPartner(103, "Гамма");
    store.exec(manyDocuments(1500));

    TestJournal& journal = open();
    Query& q = *journal.qryBrowse;
    // The grid has read only a first part of the list.
    EXPECT_LT(q.rowCount(), 1500);
    EXPECT_TRUE(journal.HasSPROD && journal.HasSUCH && journal.HasSUM1);
    const Money sprod = journal.TotalSPROD, such = journal.TotalSUCH, sum1 = journal.TotalSUM1;
    // ShowTotals runs once, after the totals arrive, and puts the SPROD total into panel 1.
    EXPECT_EQ(journal.shows, 1);
    EXPECT_EQ(journal.totalPanels[1]->text(), sprod.toPlainText());

    EXPECT_EQ(sprod, rowWalk(q, QStringLiteral("SPROD")));
    EXPECT_EQ(such, rowWalk(q, QStringLiteral("SUCH")));
    EXPECT_EQ(sum1, rowWalk(q, QStringLiteral("SUM1")));
    // rowWalk has read the rest, so now the list holds every row.
    EXPECT_EQ(q.rowCount(), 1500);
    EXPECT_FALSE(sprod.isZero());
}

TEST_F(Journal, AColumnTheQueryLacksHasNoTotalAndNullsAddNothing)
{
    addPartner(101, "Альфа");
    // SPROD adds up to 0+7.25+0.2=7.45, since document 1's NULL adds nothing; SUM1 is
    // NULL+1+NULL=1; SUCH would be 10.6, but that column is left out.
    addDoc(1, at(2026, 3, 1), 101, "10.5", "", "");
    addDoc(2, at(2026, 3, 2), 101, "", "7.25", "1");
    addDoc(3, at(2026, 3, 3), 101, "0.1", "0.2", "");
    TestJournal& journal = open(QStringLiteral("TfrmDocBrowserTest"), /*withSuch=*/false);
    // With SUCH missing from the statement there is no total for it, and TotalSUCH stays zero.
    EXPECT_FALSE(journal.HasSUCH);
    EXPECT_TRUE(journal.TotalSUCH.isZero());
    EXPECT_EQ(journal.TotalSPROD, Money::parse(QStringLiteral("7.45")));
    EXPECT_EQ(journal.TotalSUM1, Money::fromInt(1));

    // An empty list: all totals zero.
    store.exec(QStringLiteral("DELETE FROM OPER"));
    // RefreshJournal rebuilds and reopens the list; the totals must be awaited again because they
    // come separately.
    journal.RefreshJournal(0);
    EXPECT_TRUE(journal.WaitForTotals());
    EXPECT_TRUE(journal.TotalSPROD.isZero());
    EXPECT_TRUE(journal.TotalSUM1.isZero());
}

TEST_F(Journal, RefreshKeepsTheCurrentDocumentAndShowsWhatOthersSaved)
{
    addPartner(101, "Альфа");
    addPartner(102, "Бета");
    addPartner(103, "Гамма");
    store.exec(manyDocuments(1500));
    TestJournal& journal = open();
    Query& q = *journal.qryBrowse;
    // Row 700 lies beyond the first read; the refresh has to come back to it.
    ASSERT_TRUE(q.moveTo(700));
    const int key = journal.currentKey();

    // Another workstation saves a newer document: the list shows it and stays on the row.
    addDoc(5000, at(2026, 3, 15, 13), 101);
    // The refresh is addressed by editor class and reaches the journals whose editor is
    // TfrmTestEditor.
    RefreshJournalOf(QStringLiteral("TfrmTestEditor"));
    EXPECT_EQ(journal.currentKey(), key);
    // A newer document now heads the list, so the same document has moved from row 700 to 701.
    EXPECT_EQ(q.recNo(), 701);
    // Finding the row again reads only as far as needed, not the whole list.
    EXPECT_LT(q.rowCount(), 1500) << "the list is not read to its end";
    EXPECT_EQ(q.rowValue(0, q.field(QStringLiteral("PRKEY")).index()).toInt(), 5000);

    // An editor of another kind leaves the journal alone.
    const int builds = journal.builds;
    // No journal here uses TfrmOtherEditor, so no query is built.
    RefreshJournalOf(QStringLiteral("TfrmOtherEditor"));
    EXPECT_EQ(journal.builds, builds);

    // A document that is gone: the list starts at its first row.
    store.exec(QStringLiteral("DELETE FROM OPER WHERE PRKEY=%1").arg(key));
    // With the current key gone, the list falls back to its first row, which holds the newest
    // document, 5000.
    journal.RefreshJournal(0);
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(journal.currentKey(), 5000);
}

TEST_F(Journal, ComingBackToTheWindowShowsWhatOthersSaved)
{
    addPartner(101, "Альфа");
    addDoc(1, at(2026, 3, 10, 9), 101);
    addDoc(2, at(2026, 3, 11, 9), 101);
    TestJournal& journal = open();
    ASSERT_TRUE(journal.qryBrowse->locate(QStringLiteral("PRKEY"), 1));
    const int builds = journal.builds;

    // Activating the window without having left it reads nothing again.
    QEvent activate(QEvent::WindowActivate);
    // Only a deactivation followed by an activation triggers a reread, counted through builds in
    // BuildQuery.
    QApplication::sendEvent(host.get(), &activate);
    EXPECT_EQ(journal.builds, builds);

    // Another workstation saves while the user is elsewhere.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(host.get(), &deactivate);
    addDoc(3, at(2026, 3, 12, 9), 101);
    QApplication::sendEvent(host.get(), &activate);
    // Document 3 is the newest and comes first, while the current row stays on document 1.
    EXPECT_EQ(listedKeys(journal), (QList<int>{3, 2, 1}));
    EXPECT_EQ(journal.currentKey(), 1);
}

TEST_F(Journal, EnterAndDoubleClickOpenTheCurrentDocumentInTheRegisteredEditor)
{
    QList<Opened> opened;
    // Records each call the journal makes with the owner window and the TDocInfo's mode and key.
    RegisterDocEditor(QStringLiteral("TfrmTestEditor"), [&](QWidget* owner, std::unique_ptr<TDocInfo> info) {
        opened.append({owner, info->mode, info->key});
    });
    addPartner(101, "Альфа");
    addDoc(1, at(2026, 3, 1), 101);
    addDoc(2, at(2026, 3, 2), 101);
    TestJournal& journal = open();
    // Row 1 is document 1, since the list runs newest first.
    ASSERT_TRUE(journal.qryBrowse->moveTo(1));

    QTest::keyClick(journal.dbgrdBrowse, Qt::Key_Return);
    // Row 0 is document 2; the double click makes it current before it is opened.
    const QModelIndex cell = journal.dbgrdBrowse->model()->index(0, 1);
    doubleClick(journal.dbgrdBrowse, cell);
    // actNew opens with mode New and key 0; actOpen then opens the current row, which is now
    // document 2.
    journal.actNew->trigger();
    journal.actOpen->trigger();

    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0].mode, TDocInfo::Existing);
    EXPECT_EQ(opened[0].key, 1);
    EXPECT_EQ(opened[0].owner, host.get());
    EXPECT_EQ(opened[1].mode, TDocInfo::Existing);
    EXPECT_EQ(opened[1].key, 2);
    EXPECT_EQ(opened[2].mode, TDocInfo::New);
    EXPECT_EQ(opened[2].key, 0);
    EXPECT_EQ(opened[3].key, 2);

    // An empty list: "Открыть" does nothing, "Новый" still works.
    store.exec(QStringLiteral("DELETE FROM OPER"));
    journal.RefreshJournal(0);
    // With no current row, Open calls no editor and shows no message.
    journal.actOpen->trigger();
    journal.actNew->trigger();
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened[4].mode, TDocInfo::New);
    EXPECT_TRUE(messages.shown.isEmpty());
    // Unregistered so no later test calls a callback that holds this test's locals.
    RegisterDocEditor(QStringLiteral("TfrmTestEditor"), nullptr);
}

TEST_F(Journal, DatesShowTheDayOnlyAndTheCommentComesFromTheValueList)
{
    addPartner(101, "Альфа");
    addDoc(1, at(2026, 3, 2, 17, 45), 101, "10", "12", "0", QStringLiteral("срочно"));
    TestJournal& journal = open();
    QueryTableModel* model = journal.dbgrdBrowse->queryModel();
    // DAT1 is stored with 17:45, but the cell shows only the day.
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("02.03.2026"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("Альфа"));
    // Column 5 is Comment, which the statement does not select; it is read from ETC, the value
    // list that addDoc writes as COMMENT=text ended by \x01.
    EXPECT_EQ(model->data(model->index(0, 5)).toString(), QStringLiteral("срочно"));
    // Several entries may precede COMMENT; CommentOf returns only the COMMENT value.
    EXPECT_EQ(TfrmDocBrowserOper::CommentOf(QStringLiteral("A=1\x01"
                                                           "COMMENT=к оплате\x01")),
              QStringLiteral("к оплате"));
}

TEST_F(Journal, ADatabaseRefusalIsShownWithTheServersMessage)
{
    // Opened first so a page is current, as in the program; the broken page then replaces it.
    open();
    // A statement the server refuses: the page stays and says why.
    struct Broken : TestJournal {
        using TestJournal::TestJournal;
        // NOSUCH is not a column of OPER, so the server refuses the statement when the page
        // attaches.
        void BuildQuery() override { qryBrowse->sql << QStringLiteral("SELECT NOSUCH FROM OPER"); }
    };
    auto* broken = new Broken(*dm, host.get(), QStringLiteral("TfrmDocBrowserBroken"));
    broken->setPaneHost(host.get());
    delete host->current.data();
    host->current = broken;
    broken->Attach(nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    // The message carries the server's text, which names the column it refused.
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("NOSUCH"))) << messages.shown[0].text.toStdString();
}

// The totals come from a connection of their own after the list is shown.
TEST_F(Journal, TotalsArriveAfterTheListAndEqualTheRowsForEveryFilter)
{
    addPartner(101, "Альфа");
    addPartner(102, "Бета");
    addPartner(103, "Гамма");
    // 3000 rows make each totals run long enough that it may still be pending when the list opens.
    store.exec(manyDocuments(3000));
    TestJournal& journal = open();
    const struct {
        int partner;
        QDateTime from, to;
    } cases[] = {
        {TfrmDocBrowserOper::AllPartners, at(2026, 2, 1), at(2026, 3, 25)},
        {101, at(2026, 2, 1), at(2026, 3, 25)},
        {103, at(2026, 3, 1), at(2026, 3, 10)},
        {102, at(2025, 1, 1), at(2025, 2, 1)}, // nothing listed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partner);
        host->PeriodStart = c.from;
        host->PeriodEnd = c.to;
        journal.shows = 0;
        // Rebuilds the list with the new partner and the host's period, and starts a new totals
        // run.
        journal.SetPartnerFilter(c.partner, QString());
        // The list is there before the totals.
        EXPECT_TRUE(journal.qryBrowse->isOpen());
        // If the totals are already in, ShowTotals has run once; otherwise it has not run yet.
        EXPECT_EQ(journal.shows, journal.totalsPending() ? 0 : 1);
        EXPECT_TRUE(journal.WaitForTotals());
        EXPECT_EQ(journal.shows, 1);
        // Panel 1 is the one ShowTotals fills with the SPROD total.
        EXPECT_TRUE(journal.totalPanels[1]->isVisibleTo(&journal));
        EXPECT_EQ(journal.totalPanels[1]->text(), journal.TotalSPROD.toPlainText());
        Query& q = *journal.qryBrowse;
        EXPECT_EQ(journal.TotalSPROD, rowWalk(q, QStringLiteral("SPROD")));
        EXPECT_EQ(journal.TotalSUCH, rowWalk(q, QStringLiteral("SUCH")));
        EXPECT_EQ(journal.TotalSUM1, rowWalk(q, QStringLiteral("SUM1")));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Journal, AnotherFilterWhileTotalsAreComingShowsOnlyTheLatest)
{
    addPartner(101, "Альфа");
    addPartner(102, "Бета");
    addPartner(103, "Гамма");
    // 20000 rows over a period since 2020 make each totals run slow enough that the next filter
    // starts before it ends.
    store.exec(manyDocuments(20000));
    host->PeriodStart = at(2020, 1, 1);
    TestJournal& journal = open();
    journal.shows = 0;
    int shown = 0;
    QObject::connect(&journal, &TfrmDocBrowser::totalsShown, &journal, [&] { ++shown; });
    // Four filters in a row; each one starts a new totals run, and the earlier runs are dropped.
    for (int partner : {101, 102, TfrmDocBrowserOper::AllPartners, 103})
        journal.SetPartnerFilter(partner, QString());
    EXPECT_TRUE(journal.WaitForTotals());
    // A while for anything of the runs dropped that might still come.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Only the run for partner 103 reaches the page, so the signal and ShowTotals each count one.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(journal.shows, 1);
    EXPECT_EQ(journal.TotalSPROD, rowWalk(*journal.qryBrowse, QStringLiteral("SPROD")));
    EXPECT_EQ(journal.TotalSUM1, rowWalk(*journal.qryBrowse, QStringLiteral("SUM1")));
}

TEST_F(Journal, ClosingThePageWhileTotalsAreComingEndsTheirConnection)
{
    addPartner(101, "Альфа");
    store.exec(manyDocuments(20000));
    host->PeriodStart = at(2020, 1, 1);
    // Counts user connections to the database, so a totals connection left open would raise the
    // number.
    const QString attachments = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG=0");
    const QString before = store.scalar(attachments);
    for (int round = 0; round < 3; ++round) {
        TestJournal& journal = open();
        // Starts a long totals run so that the page is deleted while the run is still pending.
        journal.RefreshJournal(0);
        EXPECT_TRUE(journal.totalsPending());
        delete host->current.data();
        // Lets the work queued by the deletion finish before the connections are counted.
        QCoreApplication::processEvents();
        // The count is back to its value from before any page was opened.
        EXPECT_EQ(store.scalar(attachments), before);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}
