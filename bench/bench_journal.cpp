// Document journal on a store of 500,000 incoming documents spread over ten
// years: the time to the first screen of a one-year period (totals included),
// compared with the bare statement and with totals summed row by row; and the
// peak memory of a one-month and of a five-year journal (each measured in a
// process of its own, with a one-year and a ten-year one beside them). Goal:
// first screen under 100 ms, memory independent of the period.
#include "Doc/Browsers/DocBrowserOper.h"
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
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

const QDate Today(2026, 3, 15);
const int Documents = 500000;
const int Years = 10;

using namespace bench;

void makeStore(const QString& file)
{
    fb::Database db;
    createStore(db, file);
    exec(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                            "WHILE (I <= 50) DO BEGIN "
                            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (100+:I,1,'Поставщик '||:I); "
                            "I = I + 1; END END"),
         false);
    // Newest first: document i lies i × (ten years / count) days before today.
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                        "WHILE (I < %1) DO BEGIN "
                        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,SUM1,ETC) VALUES "
                        "(1000+:I,1,:I,CAST('%2' AS DATE)-:I*%3,101+MOD(:I,50),MOD(:I,1000)*1.5,"
                        "MOD(:I,1000)*2.25,MOD(:I,3),'COMMENT=№'||:I||ASCII_CHAR(1)); "
                        "I = I + 1; END END")
             .arg(Documents)
             .arg(Today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 18:00"))
             .arg(365.25 * Years / Documents, 0, 'f', 10),
         false);
    db.detach();
}

// The journal as the program's journals are built: incoming documents of the
// shared period, newest first, with the partner's name, the comment and the
// totals line.
class BenchJournal : public TfrmDocBrowserOper {
public:
    explicit BenchJournal(TdtmdlDataStoreProto& dm) : TfrmDocBrowserOper(dm)
    {
        setEditorClassName(QStringLiteral("TfrmDocOperDetailIncome"));
        AddCommentField();
        SetGridColumns(dbgrdBrowse, {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
                                     {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 70},
                                     {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 150},
                                     {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Закуп. сумма "), 90},
                                     {QStringLiteral("SPROD"), Qt::AlignRight, QStringLiteral("Прод. сумма"), 90},
                                     {QStringLiteral("Comment"), Qt::AlignLeft, QStringLiteral("Комментарий"), 300}});
        setPartnerBarVisible(true);
        setTotalsBarVisible(true);
    }
    QString className() const override { return QStringLiteral("TfrmDocBrowserBench"); }
    void BuildQuery() override
    {
        qryBrowse->sql << QStringLiteral("SELECT O.PRKEY,O.LPART,O.NUM,O.DAT1,O.DAT3,O.SUCH,O.SPROD,O.SUM1,O.INT1,O.ETC")
                       << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
                       << QStringLiteral("FROM OPER O") << QStringLiteral("WHERE O.TYP=:ITYP")
                       << QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT") << QStringLiteral("ORDER BY DAT1 DESC");
        qryBrowse->setParam(QStringLiteral("ITYP"), 1);
        qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
        qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
    }
    void ShowTotals() override { totalPanels[1]->setText(TotalSPROD.toPlainText()); }
};

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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

void settle()
{
    QApplication::processEvents();
}

// Opens the journal over a period reaching `months` back and pages through
// its first screens, in this process; prints the peak memory.
int measureMemory(const QString& file, int months)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    const long before = imagePeakKiB();
    auto* journal = new BenchJournal(dm);
    journal->resize(1000, 700);
    journal->show();
    journal->setPeriod(QDateTime(Today.addMonths(-months), QTime(0, 0)), QDateTime(Today, QTime(23, 59, 59, 999)));
    QElapsedTimer timer;
    timer.start();
    journal->Refresh(0);
    settle();
    const qint64 ms = timer.elapsed();
    timer.restart();
    journal->WaitForTotals();
    const qint64 totals = timer.elapsed();
    for (int page = 0; page < 20; ++page) {
        journal->qryBrowse->moveTo(journal->qryBrowse->recNo() + 30);
        settle();
    }
    std::printf("%3d months: first screen with totals %lld ms (totals alone %lld ms), %d rows read after 20 "
                "pages; peak memory %ld KiB (VmHWM; %ld KiB before the journal; ru_maxrss %ld KiB)\n",
                months, ms, totals, journal->qryBrowse->rowCount(), imagePeakKiB(), before, peakKiB());
    delete journal;
    dm.dbMain.detach();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(Today, QTime(12, 0)));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--memory"))
        return measureMemory(args[2], args[3].toInt());

    // BENCH_JOURNAL_STORE names a store file to keep between runs (made when missing).
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("BENCH_JOURNAL_STORE");
    const QString file = kept.isEmpty() ? dir.filePath(QStringLiteral("bench.fdb")) : kept;
    QElapsedTimer timer;
    timer.start();
    if (!QFile::exists(file)) {
        makeStore(file);
        std::printf("store with %d documents over %d years made in %lld ms\n", Documents, Years, timer.elapsed());
    }

    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    const QDateTime start(Today.addYears(-1), QTime(0, 0));
    const QDateTime end(Today.addDays(10), QTime(23, 59, 59, 999));

    {
        // The bare statement: what the server needs for the first screen.
        BenchJournal probe(dm);
        probe.setPeriod(start, end);
        probe.BuildQuery();
        Query* q = dm.NewQuery(nullptr);
        q->sql = probe.qryBrowse->sql;
        for (const QString& name : probe.qryBrowse->paramNames())
            q->setParam(name, probe.qryBrowse->param(name));
        for (int round = 1; round <= 2; ++round) {
            timer.restart();
            q->open();
            q->fetchMore(40);
            std::printf("bare statement, first 40 rows: %lld ms\n", timer.elapsed());
            q->close();
        }
        dm.FreeQuery(q);
    }

    for (int round = 1; round <= 3; ++round) {
        auto* journal = new BenchJournal(dm);
        journal->resize(1000, 700);
        journal->show();
        journal->setPeriod(start, end);
        timer.restart();
        journal->Attach(nullptr);
        settle();
        const qint64 firstScreen = timer.elapsed();
        Query& q = *journal->qryBrowse;
        const int rowsRead = q.rowCount();

        timer.restart();
        journal->WaitForTotals();
        const qint64 totals = timer.elapsed();

        // The row walk the totals replace: every row read and summed.
        timer.restart();
        q.fetchAll();
        Money walk;
        for (int row = 0; row < q.rowCount(); ++row)
            walk += Money::fromDouble(q.rowValue(row, q.field(QStringLiteral("SPROD")).index()).toDouble());
        const qint64 walked = timer.elapsed();
        const int walkedRows = q.rowCount();

        // Keeping a row far down: read again as far as it was.
        q.moveTo(5000);
        const int key = journal->currentKey();
        timer.restart();
        journal->Refresh(0);
        const qint64 refreshFar = timer.elapsed();

        std::printf("round %d: first screen with totals %lld ms (%d rows read); totals statement %lld ms; "
                    "row walk over %d rows %lld ms (%s); refresh keeping row 5000 %lld ms (%s)\n",
                    round, firstScreen, rowsRead, totals, walkedRows, walked,
                    walk == journal->TotalSPROD ? "same sum" : "SUMS DIFFER", refreshFar,
                    journal->currentKey() == key ? "kept" : "LOST");
        delete journal;
    }
    dm.dbMain.detach();

    // Peak memory in processes of their own.
    for (int months : {1, 12, 60, 120}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory"), file, QString::number(months)});
        child.waitForFinished(-1);
    }
    return 0;
}
