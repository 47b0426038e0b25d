/*
 * Checks a journal's period menu and period dialog, with the test clock set to 15.03.2026 (the Day
 * item starts the period then). Menu captions are rebuilt from the clock each time the menu is
 * about to drop down. Each item sets the host's shared period, ending at 23:59:59.999 of its last
 * day, and rebuilds the journal once. Documents on the bounding days count whatever their time. A
 * period chosen in one journal is the period of the next one opened. The dialog shows the current
 * dates, takes typed ones, moves on with Enter and reports a text that is no date.
 */
#include "JournalTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A full date and time, midnight unless given.
QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms));
}

} // namespace

using Period = JournalTest;

TEST_F(Period, MenuCaptionsFollowTodayEachTimeTheMenuDropsDown)
{
    TestJournal& journal = open();
    struct Case {
        QDate today;
        // Each item starts on the first of the month one year, three months or one month before
        // today's month, as the cases show; the second case crosses into the previous year.
        const char *year, *quarter, *month, *day;
    };
    const Case cases[] = {
        {{2026, 3, 15}, "Год c 01.03.2025", "Квартал c 01.12.2025", "Месяц c 01.02.2026", "Сегодня 15.03.2026"},
        {{2026, 1, 5}, "Год c 01.01.2025", "Квартал c 01.10.2025", "Месяц c 01.12.2025", "Сегодня 05.01.2026"},
        {{2024, 2, 29}, "Год c 01.02.2023", "Квартал c 01.11.2023", "Месяц c 01.01.2024", "Сегодня 29.02.2024"},
    };
    for (const Case& c : cases) {
        Clock::setFixed(QDateTime(c.today, QTime(9, 0)));
        // Emitting the signal makes the menu refresh its captions without really opening it.
        emit journal.pmnPeriod->aboutToShow();
        EXPECT_EQ(journal.mnitYear->text(), QString::fromUtf8(c.year));
        EXPECT_EQ(journal.mnitQuarter->text(), QString::fromUtf8(c.quarter));
        EXPECT_EQ(journal.mnitMonth->text(), QString::fromUtf8(c.month));
        EXPECT_EQ(journal.mnitDay->text(), QString::fromUtf8(c.day));
    }
    EXPECT_EQ(journal.mnitSelectPeriod->text(), QStringLiteral("Выбрать период..."));
    EXPECT_EQ(journal.pmnPeriod->defaultAction(), journal.mnitSelectPeriod);
    EXPECT_EQ(journal.mnitPeriod->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
}

TEST_F(Period, EachChoiceSetsTheSharedPeriodToTheEndOfItsLastDay)
{
    TestJournal& journal = open();
    // The start-up period runs from the first of the previous month to today + 10, which is
    // 25.03.2026.
    EXPECT_EQ(journal.tlbtnPeriod->text(), QStringLiteral("01.02.2026-25.03.2026"));
    struct Case {
        QAction* item;
        QDateTime start, end;
        const char* caption;
    };
    const Case cases[] = {
        {journal.mnitYear, at(2025, 3, 1), at(2026, 3, 25, 23, 59, 59, 999), "01.03.2025-25.03.2026"},
        {journal.mnitQuarter, at(2025, 12, 1), at(2026, 3, 25, 23, 59, 59, 999), "01.12.2025-25.03.2026"},
        {journal.mnitMonth, at(2026, 2, 1), at(2026, 3, 25, 23, 59, 59, 999), "01.02.2026-25.03.2026"},
        {journal.mnitDay, at(2026, 3, 15), at(2026, 3, 16, 23, 59, 59, 999), "15.03.2026-16.03.2026"},
    };
    for (const Case& c : cases) {
        const int builds = journal.builds;
        // builds counts the journal's rebuilds, so every item must refresh exactly once.
        c.item->trigger();
        EXPECT_EQ(host->PeriodStart, c.start) << c.caption;
        EXPECT_EQ(host->PeriodEnd, c.end) << c.caption;
        EXPECT_EQ(journal.builds, builds + 1) << "refreshed";
        EXPECT_EQ(journal.tlbtnPeriod->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(Period, DocumentsOfTheFirstAndLastDayAreListedWhateverTheirTime)
{
    addPartner(101, "Альфа");
    addDoc(1, at(2026, 2, 28, 23, 59, 59), 101); // before the quarter
    addDoc(2, at(2025, 12, 1, 0, 0), 101);
    addDoc(3, at(2026, 3, 25, 0, 0), 101);
    addDoc(4, at(2026, 3, 25, 23, 59, 59), 101);
    addDoc(5, at(2026, 3, 26, 0, 0), 101);
    addDoc(6, at(2025, 11, 30, 23, 59, 59), 101);
    addDoc(7, at(2026, 3, 15, 8, 0), 101);
    addDoc(8, at(2026, 3, 16, 23, 59), 101);
    addDoc(9, at(2026, 3, 14, 23, 59), 101);

    TestJournal& journal = open();
    // The period the main window starts with ends at midnight of today + 10.
    EXPECT_EQ(listedKeys(journal), (QList<int>{3, 8, 7, 9, 1}));

    journal.mnitQuarter->trigger();
    // The quarter runs from 01.12.2025 to the end of 25.03: documents 2 and 4 join, while 5
    // (26.03) and 6 (30.11) stay out.
    EXPECT_EQ(listedKeys(journal), (QList<int>{4, 3, 8, 7, 9, 1, 2}));
    // "Сегодня": today and tomorrow.
    journal.mnitDay->trigger();
    // The day item covers 15.03 00:00 to the end of 16.03: document 9 at 14.03 23:59 falls
    // outside.
    EXPECT_EQ(listedKeys(journal), (QList<int>{8, 7}));
}

TEST_F(Period, APeriodChosenInOneJournalIsThePeriodOfTheNextOne)
{
    addPartner(101, "Альфа");
    addDoc(1, at(2025, 6, 1, 10, 0), 101);
    addDoc(2, at(2026, 3, 1, 10, 0), 101);
    TestJournal& income = open(QStringLiteral("TfrmDocBrowserIncome"));
    EXPECT_EQ(listedKeys(income), (QList<int>{2}));
    income.mnitYear->trigger();
    // The year from 01.03.2025 adds document 1, dated 01.06.2025.
    EXPECT_EQ(listedKeys(income), (QList<int>{2, 1}));

    TestJournal& issue = open(QStringLiteral("TfrmDocBrowserIssue"));
    // The issue journal opens on the period the income journal left in the host, not on the
    // start-up one.
    EXPECT_EQ(issue.periodStart(), at(2025, 3, 1));
    EXPECT_EQ(issue.tlbtnPeriod->text(), QStringLiteral("01.03.2025-25.03.2026"));
    EXPECT_EQ(listedKeys(issue), (QList<int>{2, 1}));
}

TEST_F(Period, TheDialogOffersTheCurrentPeriodAndTakesTheDatesTyped)
{
    addPartner(101, "Альфа");
    addDoc(1, at(2026, 1, 1, 0, 0), 101);
    addDoc(2, at(2026, 1, 31, 22, 0), 101);
    addDoc(3, at(2026, 2, 1, 0, 0), 101);
    TestJournal& journal = open();

    QString caption, shownStart, shownEnd;
    // The runner replaces the dialog's modal run, so the lambda reads and fills the dialog in
    // place of a user.
    SelectPeriodModal::SetRunner([&](TfrmSelectPeriod& dialog) {
        caption = dialog.windowTitle();
        shownStart = dialog.edtStart->text();
        shownEnd = dialog.edtEnd->text();
        dialog.edtStart->setText(QStringLiteral("01.01.2026"));
        dialog.edtEnd->setText(QStringLiteral("31.01.2026"));
        dialog.btnOk->click();
    });
    journal.mnitSelectPeriod->trigger();
    EXPECT_EQ(caption, QStringLiteral("Период просмотра записей"));
    EXPECT_EQ(shownStart, QStringLiteral("01.02.2026"));
    EXPECT_EQ(shownEnd, QStringLiteral("25.03.2026"));
    EXPECT_EQ(host->PeriodStart, at(2026, 1, 1));
    EXPECT_EQ(host->PeriodEnd, at(2026, 1, 31, 23, 59, 59, 999));
    // The typed end becomes 31.01 23:59:59.999: document 2 at 22:00 is listed and document 3 on
    // 01.02 is not.
    EXPECT_EQ(listedKeys(journal), (QList<int>{2, 1}));

    // Cancel changes nothing.
    const int builds = journal.builds;
    // Cancel leaves both the host's period and the journal's build count as they were.
    SelectPeriodModal::SetRunner([](TfrmSelectPeriod& dialog) {
        dialog.edtStart->setText(QStringLiteral("01.01.2020"));
        dialog.btnCancel->click();
    });
    journal.mnitSelectPeriod->trigger();
    EXPECT_EQ(host->PeriodStart, at(2026, 1, 1));
    EXPECT_EQ(journal.builds, builds);
}

TEST_F(Period, EnterInADateMovesToTheNextField)
{
    TestJournal& journal = open();
    SelectPeriodModal::SetRunner([&](TfrmSelectPeriod& dialog) {
        dialog.activateWindow();
        dialog.edtStart->setFocus();
        QTest::keyClick(dialog.edtStart, Qt::Key_Return);
        // Enter in the start date moves the focus to the end date; Enter there moves it to OK.
        EXPECT_EQ(dialog.focusWidget(), dialog.edtEnd);
        QTest::keyClick(dialog.edtEnd, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), dialog.btnOk);
        EXPECT_EQ(dialog.result(), 0) << "Enter in a date does not close the dialog";
        dialog.btnCancel->click();
    });
    journal.mnitSelectPeriod->trigger();
}

TEST_F(Period, ADateThatIsNoDateIsReportedAndTheDialogStaysWithTheText)
{
    TestJournal& journal = open();
    bool stillOpen = false;
    QString kept;
    SelectPeriodModal::SetRunner([&](TfrmSelectPeriod& dialog) {
        // 31 February is no date: OK must keep the dialog open with the text as typed, report it
        // in one message and leave the period at its start-up value.
        dialog.edtEnd->setText(QStringLiteral("31.02.2026"));
        dialog.btnOk->click();
        stillOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        kept = dialog.edtEnd->text();
        dialog.btnCancel->click();
    });
    journal.mnitSelectPeriod->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, QStringLiteral("31.02.2026"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'31.02.2026' не является датой."));
    EXPECT_EQ(host->PeriodStart, at(2026, 2, 1));
}
