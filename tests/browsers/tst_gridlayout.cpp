/*
 * Tests how a journal grid's column widths and order are saved to the user settings text and read
 * back. Each entry is keyed by window class and grid name. Each test opens a journal through the
 * JournalTest fixture, changes the header, and then makes the grid lose focus, which is what
 * triggers the save. The helpers report columns in visual order by mapping each shown position to
 * its logical column, so a moved section appears where the user sees it. Unreadable entries and
 * the lookup of a column by field name are checked as well.
 */
#include "JournalTestSupport.h"

#include "core/UserError.h"
#include "core/ValueList.h"
#include "widgets/GridLayout.h"

#include <QFocusEvent>
#include <QHeaderView>

namespace {

// Leaving the grid: the focus goes elsewhere.
void leaveGrid(TDBGrid* grid)
{
    // The FocusOut is sent straight to the grid, so no real focus change or window activation is
    // needed for the save to run.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(grid, &out);
}

struct ColumnState {
    QString field;
    int width;
};

// Columns in the order shown, with their widths.
QList<ColumnState> shownColumns(TDBGrid* grid)
{
    QList<ColumnState> result;
    // Walks visual positions rather than logical ones, so after moveSection the list follows the
    // header as shown.
    for (int visual = 0; visual < grid->gridColumnCount(); ++visual) {
        const int logical = grid->logicalColumn(visual);
        result.append({grid->columnFieldName(logical), grid->columnWidth(logical)});
    }
    return result;
}

QStringList shownFields(TDBGrid* grid)
{
    QStringList fields;
    for (const auto& c : shownColumns(grid))
        fields << c.field;
    return fields;
}

int widthOf(TDBGrid* grid, const QString& field)
{
    for (const auto& c : shownColumns(grid))
        if (c.field == field)
            return c.width;
    // -1 stands for a field that has no shown column, a value no real width takes.
    return -1;
}

} // namespace

using GridLayout = JournalTest;

TEST_F(GridLayout, LeavingTheGridSavesWidthAndPositionUnderTheWindowAndGridNames)
{
    TestJournal& journal = open(QStringLiteral("TfrmDocBrowserIncome"));
    TDBGrid* grid = journal.dbgrdBrowse;
    // Logical column 0 is DAT1, the first column in the constructor's list; its width goes from 80
    // to 123.
    grid->setColumnWidth(0, 123); // DAT1
    // GridColumnIndex returns the visual position (2 for LNAM); moving it to 0 shifts DAT1 to 1
    // and NUM to 2.
    grid->horizontalHeader()->moveSection(GridColumnIndex(grid, QStringLiteral("LNAM")), 0);
    leaveGrid(grid);

    const QString settings = dm->userSettingsText();
    struct Entry {
        const char* name;
        const char* value;
    };
    // Only some entries are checked. Moving a section from 2 to 0 shifts visual positions 0 and 1
    // only, so Comment keeps index 5 and LNAM keeps its design width of 150.
    const Entry expected[] = {
        {"TfrmDocBrowserIncome|TDBGridDAT1Width", "123"}, {"TfrmDocBrowserIncome|TDBGridDAT1Index", "1"},
        {"TfrmDocBrowserIncome|TDBGridLNAMWidth", "150"}, {"TfrmDocBrowserIncome|TDBGridLNAMIndex", "0"},
        {"TfrmDocBrowserIncome|TDBGridNUMIndex", "2"},    {"TfrmDocBrowserIncome|TDBGridCommentIndex", "5"},
    };
    for (const Entry& e : expected)
        EXPECT_EQ(ReadListValue(settings, QString::fromUtf8(e.name)), QString::fromUtf8(e.value)) << e.name;
}

TEST_F(GridLayout, ReopeningRestoresTheLayoutForTheSameUserOnly)
{
    // The design order: the constructor's columns with withSuch on.
    const QStringList design = {"DAT1", "NUM", "LNAM", "SUCH", "SPROD", "Comment"};
    {
        TestJournal& journal = open();
        TDBGrid* grid = journal.dbgrdBrowse;
        EXPECT_EQ(shownFields(grid), design);
        // SPROD moves from 4 to 1, giving DAT1 SPROD NUM LNAM SUCH Comment; then DAT1 moves from 0
        // to 5, giving the moved order below.
        grid->horizontalHeader()->moveSection(GridColumnIndex(grid, QStringLiteral("SPROD")), 1);
        grid->setColumnWidth(grid->logicalColumn(1), 211);
        grid->horizontalHeader()->moveSection(GridColumnIndex(grid, QStringLiteral("DAT1")), 5);
        leaveGrid(grid);
    }
    // Kept so the same saved layout can be offered later to a page of another window class.
    const QString firstUser = dm->userSettingsText();
    const QStringList moved = {"SPROD", "NUM", "LNAM", "SUCH", "Comment", "DAT1"};

    // open deletes the previous page before building this one, so the layout can only come from
    // the saved settings.
    TestJournal& again = open();
    EXPECT_EQ(shownFields(again.dbgrdBrowse), moved);
    EXPECT_EQ(widthOf(again.dbgrdBrowse, QStringLiteral("SPROD")), 211);

    // Another user's settings know nothing of it.
    dm->setUserSettingsText(QString());
    TestJournal& other = open();
    EXPECT_EQ(shownFields(other.dbgrdBrowse), design);
    // 90 is SPROD's width as the constructor sets it.
    EXPECT_EQ(widthOf(other.dbgrdBrowse, QStringLiteral("SPROD")), 90);

    // Another window class neither.
    dm->setUserSettingsText(firstUser);
    TestJournal& otherWindow = open(QStringLiteral("TfrmDocBrowserOther"));
    EXPECT_EQ(shownFields(otherWindow.dbgrdBrowse), design);
}

TEST_F(GridLayout, UnreadableEntriesAreSkipped)
{
    QString settings;
    const QString prefix = QStringLiteral("TfrmDocBrowserTest|TDBGrid");
    // Each bad entry is dropped on its own: a width that is not a number, an index that is not a
    // number, and an index out of range. NUMWidth 77 and SPRODIndex 0 are valid and do apply.
    WriteListValue(settings, prefix + "DAT1Width", "широко");
    WriteListValue(settings, prefix + "DAT1Index", "x");
    WriteListValue(settings, prefix + "NUMWidth", "77");
    WriteListValue(settings, prefix + "LNAMIndex", "99");
    WriteListValue(settings, prefix + "SPRODIndex", "0");
    dm->setUserSettingsText(settings);

    TestJournal& journal = open();
    TDBGrid* grid = journal.dbgrdBrowse;
    // SPROD goes to 0 and the rest keep their design order; LNAM's 99 and DAT1's "x" are ignored.
    EXPECT_EQ(shownFields(grid), (QStringList{"SPROD", "DAT1", "NUM", "LNAM", "SUCH", "Comment"}));
    EXPECT_EQ(widthOf(grid, QStringLiteral("DAT1")), 80);
    EXPECT_EQ(widthOf(grid, QStringLiteral("NUM")), 77);
    // Bad entries are skipped silently, without any message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(GridLayout, ColumnIndexFollowsTheShownOrderAndRefusesAFieldWithoutColumn)
{
    TestJournal& journal = open();
    TDBGrid* grid = journal.dbgrdBrowse;
    // LNAM is third in the design order, so its visual position is 2.
    EXPECT_EQ(GridColumnIndex(grid, QStringLiteral("LNAM")), 2);
    // moveSection takes visual indices: LNAM moves from 2 to 0, and DAT1 is pushed to 1.
    grid->horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(GridColumnIndex(grid, QStringLiteral("LNAM")), 0);
    EXPECT_EQ(GridColumnIndex(grid, QStringLiteral("DAT1")), 1);
    try {
        // SUM1 is in the statement but has no grid column, so the lookup throws a UserError
        // instead of returning a position.
        GridColumnIndex(grid, QStringLiteral("SUM1"));
        FAIL() << "no column shows SUM1";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу найти колонку!"));
    }
}
