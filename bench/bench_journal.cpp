// Document journals on the shared realistic store (bench/BenchStore.h; 250,000
// incoming and 250,000 outgoing documents over ten years): for every journal
// window of the program and periods of one month, one year, five and ten
// years, in alternating pairs,
//  - the time to the journal's first screen against the engine's own cost of
//    the journal's statement alone (opened, its first 40 rows read);
//  - the time until the totals line shows against the journal's aggregate
//    statement alone;
// then for the incoming journal over ten years: Ctrl+End (the last rows read
// from the end) against the reversed statement alone, and the peak memory of
// the journal after its first screens and after Ctrl+End, each measured in a
// process of its own. Goals: first screen under 100 ms for any period, totals
// under 300 ms for a year, memory independent of the period.
#include "Demand/DocBrowserDemand.h"
#include "Doc/Cashier/DocBrowserCashier.h"
#include "Doc/Income/DocBrowserIncome.h"
#include "Doc/Inventory/DocBrowserInventory.h"
#include "Doc/Issue/DocBrowserIssue.h"
#include "Doc/Money/PayBrowser.h"
#include "Doc/Order/DocBrowserOrder.h"
#include "Doc/Produced/DocBrowserProduced.h"
#include "Doc/Usluga/DocBrowserUsluga.h"
#include "BenchStore.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>

#include <cstdio>
#include <functional>

namespace {

using namespace bench;

const StoreShape Shape = StoreShape::fromEnvironment();
constexpr int ScreenRows = 40;
constexpr int Pairs = 5;

struct JournalKind {
    const char* name;
    std::function<TfrmDocBrowserOper*(TdtmdlDataStoreProto&)> make;
};

const JournalKind Kinds[] = {
    {"incoming (TfrmDocBrowserIncome)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserIncome(dm); }},
    {"outgoing (TfrmDocBrowserIssue)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserIssue(dm); }},
    {"cash sales (TfrmDocBrowserCashier)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserCashier(dm); }},
    {"requests (TfrmDocBrowserOrder)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserOrder(dm); }},
    {"stocktakings (TfrmDocBrowserInventory)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserInventory(dm); }},
    {"production (TfrmDocBrowserProduced)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserProduced(dm); }},
    {"services (TfrmDocBrowserUsluga)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserUsluga(dm); }},
    {"sent orders (TfrmDocBrowserDemand)", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserDemand(dm); }},
    {"buyer payments (TfrmPayIssueBrowser)", [](TdtmdlDataStoreProto& dm) { return new TfrmPayIssueBrowser(dm); }},
};

QDateTime periodStart(int months)
{
    return QDateTime(Shape.today.addMonths(-months), QTime(0, 0));
}

QDateTime periodEnd()
{
    return QDateTime(Shape.today, QTime(23, 59, 59, 999));
}

TfrmDocBrowserOper* newJournal(TdtmdlDataStoreProto& dm, const JournalKind& kind, int months)
{
    TfrmDocBrowserOper* journal = kind.make(dm);
    journal->resize(1000, 700);
    journal->show();
    journal->setPeriod(periodStart(months), periodEnd());
    return journal;
}

// A statement with the journal's parameters, alone on the engine.
struct BareStatement {
    QString sql;
    QHash<QString, QVariant> params;
};

BareStatement journalStatement(Query& q, const QStringList& sql)
{
    BareStatement bare{sql.join(QLatin1Char('\n')), {}};
    for (const QString& name : q.paramNames())
        bare.params.insert(name, q.param(name));
    return bare;
}

// The engine's plan of the statement.
QString planOf(TdtmdlDataStoreProto& dm, const BareStatement& bare)
{
    fb::Transaction tr(dm.dbMain);
    fb::Statement st(tr);
    st.prepare(bare.sql);
    const QString plan = st.plan();
    tr.commit();
    return plan;
}

// Opens the statement and reads up to `rows` rows (all with -1).
double runBare(TdtmdlDataStoreProto& dm, const BareStatement& bare, int rows)
{
    QElapsedTimer timer;
    timer.start();
    fb::Transaction tr(dm.dbMain);
    fb::Statement st(tr);
    st.prepare(bare.sql);
    for (const QString& name : st.paramNames())
        st.setParam(name, bare.params.value(name));
    st.execute();
    for (int i = 0; (rows < 0 || i < rows) && st.fetch(); ++i) { }
    st.closeCursor();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    tr.commit();
    return elapsed;
}

// The journal's first screen: from creating the page to its rows on screen
// (the totals follow in the background and are not waited for).
double journalFirstScreen(TdtmdlDataStoreProto& dm, const JournalKind& kind, int months)
{
    QElapsedTimer timer;
    timer.start();
    TfrmDocBrowserOper* journal = newJournal(dm, kind, months);
    journal->Attach(nullptr);
    journal->repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete journal; // cancels the totals run under way
    return elapsed;
}

// From creating the page to its totals line shown.
double journalTotals(TdtmdlDataStoreProto& dm, const JournalKind& kind, int months)
{
    QElapsedTimer timer;
    timer.start();
    TfrmDocBrowserOper* journal = newJournal(dm, kind, months);
    journal->Attach(nullptr);
    QApplication::processEvents();
    journal->WaitForTotals();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete journal;
    return elapsed;
}

// Whether the totals line equals the sum of every row listed.
void checkTotals(TdtmdlDataStoreProto& dm, const JournalKind& kind, int months)
{
    TfrmDocBrowserOper* journal = newJournal(dm, kind, months);
    journal->Attach(nullptr);
    journal->WaitForTotals();
    Query& q = *journal->qryBrowse;
    q.fetchAll();
    bool equal = true;
    const struct {
        const char* name;
        Money total;
        bool present;
    } totals[] = {{"SPROD", journal->TotalSPROD, journal->HasSPROD},
                  {"SUCH", journal->TotalSUCH, journal->HasSUCH},
                  {"SUM1", journal->TotalSUM1, journal->HasSUM1}};
    for (const auto& t : totals) {
        if (!t.present)
            continue;
        Money walk;
        const int index = q.field(QString::fromLatin1(t.name)).index();
        for (int row = 0; row < q.rowCount(); ++row)
            walk += Money::fromDouble(q.rowValue(row, index).toDouble());
        equal = equal && walk == t.total;
    }
    std::printf("  %d documents listed; totals %s\n", q.rowCount(),
                equal ? "equal to the sums of the rows" : "DIFFER FROM THE SUMS OF THE ROWS");
    delete journal;
}

void measureKind(TdtmdlDataStoreProto& dm, const JournalKind& kind, const QList<int>& periods)
{
    for (int months : periods) {
        // The journal's own statements for the period.
        TfrmDocBrowserOper* probe = newJournal(dm, kind, months);
        probe->Refresh(0);
        probe->WaitForTotals();
        const BareStatement list = journalStatement(*probe->qryBrowse, probe->qryBrowse->sql);
        const QStringList columns = probe->TotalledColumns();
        BareStatement sums;
        if (!columns.isEmpty())
            sums = journalStatement(*probe->qryBrowse, probe->TotalsStatements(columns).constFirst());
        const int listed = probe->qryBrowse->rowCount();
        delete probe;

        // Statements of seconds are timed in fewer pairs.
        const int pairs = runBare(dm, list, ScreenRows) > 1000 ? 2 : Pairs;
        const QByteArray title = QStringLiteral("%1, %2 months: first screen").arg(QLatin1String(kind.name)).arg(months).toUtf8();
        pairedRuns(
            title.constData(), "journal page (rows on screen)", [&] { return journalFirstScreen(dm, kind, months); },
            "statement alone, first 40 rows", [&] { return runBare(dm, list, ScreenRows); }, pairs);
        if (!sums.sql.isEmpty()) {
            const QByteArray totalsTitle
                = QStringLiteral("%1, %2 months: totals").arg(QLatin1String(kind.name)).arg(months).toUtf8();
            pairedRuns(
                totalsTitle.constData(), "journal page until totals shown", [&] { return journalTotals(dm, kind, months); },
                "aggregate statement alone", [&] { return runBare(dm, sums, 1); }, pairs);
            std::printf("  plan of the totals: %s\n", qPrintable(planOf(dm, sums).simplified()));
        }
        if (months == 12 && listed > 0)
            checkTotals(dm, kind, months);
    }
}

// The peak resident size of this program image (VmHWM): unlike ru_maxrss it
// starts afresh at exec, so a child does not inherit its parent's peak.
long imagePeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// The incoming journal over a period reaching `months` back, in this process:
// its totals, 20 pages of rows, and with `end` Ctrl+End; prints the peak memory.
int measureMemory(const QString& file, int months, bool end)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    const long before = imagePeakKiB();
    TfrmDocBrowserOper* journal = newJournal(dm, Kinds[0], months);
    journal->Refresh(0);
    QApplication::processEvents();
    journal->WaitForTotals();
    Query& q = *journal->qryBrowse;
    if (end) {
        journal->dbgrdBrowse->setFocus();
        QElapsedTimer timer;
        timer.start();
        pressKey(journal->dbgrdBrowse, Qt::Key_End, Qt::ControlModifier);
        journal->repaint();
        QApplication::processEvents();
        const double elapsed = timer.nsecsElapsed() / 1e6;
        const bool onLast = q.recNo() == q.rowCount() - 1;
        std::printf("%3d months, Ctrl+End: %.1f ms, %d rows read, %s; peak memory %ld KiB (%ld KiB before the journal)\n", months,
                    elapsed, q.rowCount(), onLast ? "the last row current" : "NOT ON THE LAST ROW", imagePeakKiB(), before);
    } else {
        for (int page = 0; page < 20; ++page) {
            q.moveTo(q.recNo() + 30);
            QApplication::processEvents();
        }
        std::printf("%3d months: %d rows read after 20 pages; peak memory %ld KiB (%ld KiB before the journal)\n", months,
                    q.rowCount(), imagePeakKiB(), before);
    }
    delete journal;
    dm.dbMain.detach();
    return 0;
}

// Ctrl+End in the incoming journal against its reversed statement alone.
void measureEnd(TdtmdlDataStoreProto& dm, int months)
{
    TfrmDocBrowserOper* journal = newJournal(dm, Kinds[0], months);
    journal->Refresh(0);
    journal->WaitForTotals();
    journal->dbgrdBrowse->setFocus();
    const BareStatement reversed = journalStatement(*journal->qryBrowse, journal->qryBrowse->reverseSql);
    const QByteArray title = QStringLiteral("incoming, %1 months: Ctrl+End").arg(months).toUtf8();
    pairedRuns(
        title.constData(), "Ctrl+End, last row on screen",
        [&] {
            journal->qryBrowse->first();
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            pressKey(journal->dbgrdBrowse, Qt::Key_End, Qt::ControlModifier);
            journal->repaint();
            QApplication::processEvents();
            return timer.nsecsElapsed() / 1e6;
        },
        "reversed statement alone, 256 rows", [&] { return runBare(dm, reversed, 256); }, Pairs);
    delete journal;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QStringLiteral("--memory"))
        return measureMemory(args[2], args[3].toInt(), args[4] == QStringLiteral("end"));

    // "store=FILE" times another store of the same content (a restored
    // copy, a copy whose index figures were made anew) instead of the
    // shared one.
    QStringList wanted = args.mid(1);
    QString file;
    for (const QString& arg : std::as_const(wanted)) {
        if (arg.startsWith(QStringLiteral("store=")))
            file = arg.mid(6);
    }
    wanted.removeIf([](const QString& arg) { return arg.startsWith(QStringLiteral("store=")); });
    if (file.isEmpty())
        file = realisticStore();
    std::printf("store %s\n", qPrintable(file));
    const QList<int> periods = {1, 12, 60, 120};
    {
        TdtmdlDataStoreProto dm;
        dm.dbMain.attach(storeParams(file));
        // Arguments name the journals to time (the first word of their names,
        // "incoming", "outgoing" ...); none: every journal.
        for (const JournalKind& kind : Kinds) {
            const QString name = QString::fromLatin1(kind.name);
            if (wanted.isEmpty() || wanted.contains(name.section(QLatin1Char(' '), 0, 0)))
                measureKind(dm, kind, periods);
        }
        measureEnd(dm, 120);
        dm.dbMain.detach();
    }
    // Peak memory in processes of their own.
    const auto child = [&](int months, const char* what) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--memory"), file, QString::number(months), QString::fromLatin1(what)});
        process.waitForFinished(-1);
    };
    for (int months : periods)
        child(months, "pages");
    child(120, "end");
    return 0;
}
