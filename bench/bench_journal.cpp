// Document journal on the shared realistic store (bench/BenchStore.h; 250,000
// incoming documents over ten years): for periods of one month, one year,
// five and ten years, the time to the journal's first screen against the
// engine's own cost of the same statement's first screen of rows, in
// alternating pairs; then when the totals line follows and whether it equals
// the sum of every row; and the peak memory of each period's journal, each
// measured in a process of its own. Goal: first screen under 100 ms for any
// period, memory independent of the period.
#include "Doc/Browsers/DocBrowserOper.h"
#include "BenchStore.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>

#include <cstdio>

namespace {

using namespace bench;

const StoreShape Shape = StoreShape::fromEnvironment();
constexpr int ScreenRows = 40;

// The journal as the program's journals are built: incoming documents of the
// period, newest first, with the partner's name, the comment and the totals line.
class BenchJournal : public TfrmDocBrowserOper {
public:
    explicit BenchJournal(TdtmdlDataStoreProto& dm) : TfrmDocBrowserOper(dm)
    {
        setEditorClassName(QStringLiteral("TfrmDocOperDetailIncome"));
        AddCommentField();
        SetGridColumns(dbgrdBrowse,
                       {{QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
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

QDateTime periodStart(int months)
{
    return QDateTime(Shape.today.addMonths(-months), QTime(0, 0));
}

QDateTime periodEnd()
{
    return QDateTime(Shape.today, QTime(23, 59, 59, 999));
}

BenchJournal* newJournal(TdtmdlDataStoreProto& dm, int months)
{
    auto* journal = new BenchJournal(dm);
    journal->resize(1000, 700);
    journal->show();
    journal->setPeriod(periodStart(months), periodEnd());
    return journal;
}

// The journal's first screen: from creating the page to its rows on screen
// (the totals follow in the background and are not waited for).
double journalFirstScreen(TdtmdlDataStoreProto& dm, int months)
{
    QElapsedTimer timer;
    timer.start();
    BenchJournal* journal = newJournal(dm, months);
    journal->Attach(nullptr);
    journal->repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete journal; // cancels the totals run under way
    return elapsed;
}

// The engine's cost of the same statement: open it and read a screen of rows.
double bareFirstScreen(TdtmdlDataStoreProto& dm, Query& shape)
{
    QElapsedTimer timer;
    timer.start();
    Query* q = dm.NewQuery(nullptr);
    q->sql = shape.sql;
    for (const QString& name : shape.paramNames())
        q->setParam(name, shape.param(name));
    q->open();
    q->fetchMore(ScreenRows);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    dm.FreeQuery(q);
    return elapsed;
}

// When the totals line follows the first screen, and whether it is exact.
void totalsOf(TdtmdlDataStoreProto& dm, int months)
{
    BenchJournal* journal = newJournal(dm, months);
    QElapsedTimer timer;
    timer.start();
    journal->Attach(nullptr);
    QApplication::processEvents();
    journal->WaitForTotals();
    const qint64 totals = timer.elapsed();
    Query& q = *journal->qryBrowse;
    q.fetchAll();
    Money walk;
    const int sprod = q.field(QStringLiteral("SPROD")).index();
    for (int row = 0; row < q.rowCount(); ++row)
        walk += Money::fromDouble(q.rowValue(row, sprod).toDouble());
    std::printf("  totals line after %lld ms over %d documents: %s\n", totals, q.rowCount(),
                walk == journal->TotalSPROD ? "equal to the sum of the rows" : "DIFFERS FROM THE SUM OF THE ROWS");
    delete journal;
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

// Opens the journal over a period reaching `months` back, waits for its
// totals and pages through its first screens, in this process; prints the
// peak memory.
int measureMemory(const QString& file, int months)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    const long before = imagePeakKiB();
    BenchJournal* journal = newJournal(dm, months);
    journal->Refresh(0);
    QApplication::processEvents();
    journal->WaitForTotals();
    for (int page = 0; page < 20; ++page) {
        journal->qryBrowse->moveTo(journal->qryBrowse->recNo() + 30);
        QApplication::processEvents();
    }
    std::printf("%3d months: %d rows read after 20 pages; peak memory %ld KiB (%ld KiB before the journal)\n", months,
                journal->qryBrowse->rowCount(), imagePeakKiB(), before);
    delete journal;
    dm.dbMain.detach();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--memory"))
        return measureMemory(args[2], args[3].toInt());

    const QString file = realisticStore();
    const QList<int> periods = {1, 12, 60, 120};
    {
        TdtmdlDataStoreProto dm;
        dm.dbMain.attach(storeParams(file));
        for (int months : periods) {
            BenchJournal probe(dm);
            probe.setPeriod(periodStart(months), periodEnd());
            probe.BuildQuery();
            const QByteArray title = QStringLiteral("journal of %1 months, first screen").arg(months).toUtf8();
            pairedRuns(
                title.constData(), "journal page (rows on screen)", [&] { return journalFirstScreen(dm, months); },
                "statement alone, first 40 rows", [&] { return bareFirstScreen(dm, *probe.qryBrowse); });
            totalsOf(dm, months);
        }
        dm.dbMain.detach();
    }
    // Peak memory in processes of their own.
    for (int months : periods) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), file, QString::number(months)});
        child.waitForFinished(-1);
    }
    return 0;
}
