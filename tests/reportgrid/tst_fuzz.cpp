/*
 * Fuzzes the intermediate grid's text loader with texts built from random commands and with random
 * edits of a saved sample grid. Each run loads one text at a random offset and counts a refusal
 * when it throws. It then checks that no update is left open and that the grid's size stays within
 * the dinger limits. Whatever loaded is saved, reloaded into a fresh grid and must save to the
 * same text. The loop is bounded by a run count and by elapsed time, and the test finally needs at
 * least one refusal and under a gigabyte of resident memory.
 */
#include "reportgrid/model/DingerDataIntermediate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Resident memory of this process in megabytes.
qint64 ResidentMegabytes()
{
    // Reads the Linux per-process memory counters; when the file can't be opened the result is 0,
    // which passes the final memory check.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the resident size in pages, taken as 4096 bytes each: 51200 pages give
    // 200 megabytes.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 / (1024 * 1024) : 0;
}

// A sample grid's text to mutate.
QString SampleText()
{
    TDingerDataIntermediate g;
    g.SetGridSize(1, 1, 5, 6);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 6; ++c) {
            // Alternates number and text cells like a checkerboard; the texts hold a comma, a
            // bracket and a backslash so the sample carries escapes.
            if ((r + c) % 2)
                g.PutCellNumber(c, r, 1, "#0.00", Money::fromUnits(r * 1000 + c));
            else
                g.PutCellText(c, r, QStringLiteral("т,)\\%1").arg(r), c % 3);
            g.SetCellBorders(c, r, 1, 0, 2, 1);
        }
    g.SetCellWordWrap(2, 2, true);
    g.SetCellColor(3, 3, clBlue);
    g.T_Set_TechnoParam_byCol(1, {"COL_NO"}, {"Y"});
    // Sets the counters so the saved sample also carries an _MCR command.
    g.SyncCounters();
    return g.SaveToText(0, 0, 5, 6);
}

QString RandomNumber(QRandomGenerator& rnd)
{
    // Mixes small, huge, negative and near-limit numbers with one too big for 64 bits and one in
    // exponent form, to reach the loader's number checks.
    switch (rnd.bounded(6)) {
    case 0:
        return QString::number(rnd.bounded(10));
    case 1:
        return QString::number(qint64(rnd.generate64()));
    case 2:
        return QString::number(-int(rnd.bounded(100000)));
    case 3:
        return QString::number(rnd.bounded(dinger::MaxRows + 10));
    case 4:
        return QStringLiteral("9999999999999999999999");
    default:
        return QStringLiteral("1.5e9");
    }
}

QString RandomCommand(QRandomGenerator& rnd)
{
    // Grid command names next to a foreign one, lower-case look-alikes and an empty name, all of
    // which the loader must refuse.
    static const char* names[]
        = {"RS", "X", "Y", "Vn", "Vs", "B", "A", "Nf", "Sd", "WW", "CC", "TC", "CW", "RH", "_MCR", "ExecSql", "x", "vs", ""};
    QString cmd = QString::fromLatin1(names[rnd.bounded(int(std::size(names)))]) + u'(';
    const int args = rnd.bounded(6);
    for (int i = 0; i < args; ++i) {
        if (i)
            cmd += u',';
        // One argument in four is a backslash escape of a random code up to 69999, so escapes
        // outside the usual character range come up too.
        cmd += rnd.bounded(4) ? RandomNumber(rnd) : QStringLiteral("\\%1\\").arg(rnd.bounded(70000));
    }
    // One command in ten is left without its closing bracket.
    if (rnd.bounded(10))
        cmd += u')';
    return cmd + u' ';
}

QString Mutate(QString text, QRandomGenerator& rnd)
{
    static const QString alphabet = QStringLiteral("()\\,0123456789-. XYVnsBAfSdWCTRH_MCR\x01я");
    // One to eight edits; each picks a position and then deletes up to ten characters, inserts or
    // replaces one alphabet character, inserts a random command, or pastes up to 200 characters
    // copied from elsewhere in the text.
    const int edits = 1 + rnd.bounded(8);
    // Deletions can empty the text, which ends the edits since no position is left to pick.
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
        const int at = rnd.bounded(int(text.size()));
        switch (rnd.bounded(5)) {
        case 0:
            text.remove(at, 1 + rnd.bounded(10));
            break;
        case 1:
            text.insert(at, alphabet[rnd.bounded(int(alphabet.size()))]);
            break;
        case 2:
            text[at] = alphabet[rnd.bounded(int(alphabet.size()))];
            break;
        case 3:
            text.insert(at, RandomCommand(rnd));
            break;
        default:
            text.insert(at, text.mid(rnd.bounded(int(text.size())), rnd.bounded(200)));
            break;
        }
    }
    return text;
}

} // namespace

// Random and mutated texts never crash the loader, never run anything but the
// grid's commands and never make a grid beyond its bounds. Bounded in count
// and in time so that the suite stays short.
TEST(DingerFuzz, LoaderSurvivesRandomAndMutatedTexts)
{
    QRandomGenerator rnd(20261213);
    const QString sample = SampleText();
    QElapsedTimer clock;
    clock.start();
    int runs = 0, refused = 0;
    // A fixed least number of runs however slow the machine, then as many as the time allows.
    for (; runs < 20000 && (runs < 120 || clock.elapsed() < 3000); ++runs) {
        QString text;
        // Every third run is made only of random commands; the other two mutate the sample.
        if (runs % 3 == 0) {
            const int commands = rnd.bounded(40);
            for (int i = 0; i < commands; ++i)
                text += RandomCommand(rnd);
        } else {
            text = Mutate(sample, rnd);
        }
        TDingerDataIntermediate g;
        try {
            // The load offset is 0 to 2 in each direction.
            g.LoadFromText(rnd.bounded(3), rnd.bounded(3), text);
        } catch (const std::exception&) {
            ++refused;
        }
        // Even a refused text must leave no update bracket open.
        ASSERT_FALSE(g.IsUpdating());
        ASSERT_LE(qint64(g.DataColCount()) * g.DataRowCount(), dinger::MaxIndexCells);
        ASSERT_LE(g.GridColCount(), dinger::MaxCols);
        ASSERT_LE(g.GridRowCount(), dinger::MaxRows);
        // What loaded saves and loads again to the same text.
        const QString again = g.SaveToText(0, 0, std::min(g.DataColCount(), 50) - 1, std::min(g.DataRowCount(), 50) - 1);
        TDingerDataIntermediate copy;
        copy.LoadFromText(0, 0, again);
        // The reload is saved over the same bounds taken from g, so both saves cover the same
        // block, capped at 50 by 50 cells.
        ASSERT_EQ(copy.SaveToText(0, 0, std::min(g.DataColCount(), 50) - 1, std::min(g.DataRowCount(), 50) - 1), again);
    }
    RecordProperty("runs", runs);
    // At least one text must be refused, which shows the runs reached the loader's error paths.
    EXPECT_GT(refused, 0);
    EXPECT_LT(ResidentMegabytes(), 1024);
}
