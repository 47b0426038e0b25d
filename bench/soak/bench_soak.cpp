// A shop day on one server with five workstations, as a soak test.
//
// The driver starts a private Firebird server on loopback, prepares a master
// with pantrix-admin, creates a store and fills its catalogs, brings the
// opening stock in through an incoming document, and then runs five
// workstation processes (this program again, "client role=..."): two
// cashiers, the clerk, the accountant and the storekeeper. During the day one
// cashier is killed (SIGKILL) in the middle of a receipt and started again,
// and the server is restarted once. At the end the store check (every card
// equal to its lines, every document to its lines and payments) and the
// engine's validation must find nothing, no number may be given twice in a
// year, and every operation a workstation reported committed (its journal)
// must be in the store, and nothing else.
//
//   bench_soak [scale=20] [receipts=N] [documents=N] [seed=N] [kill=0.35]
//              [restart=0.6] [day=SECONDS] [pause=MS] [keep=DIR]
//
// scale divides the full day (10,000 receipts, 500 documents); kill and
// restart are the parts of the day's receipts after which the faults come
// (0: none); keep names a folder that keeps the store and the journals.
// Exit status 0 when every check passed, 77 when the day cannot run here
// (no Firebird server, or no right to give files to its group).
#include "Soak.h"
#include "core/DocKind.h"

#include "db/fb/Database.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/Services.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/FbTestServer.h"
#include "trade/StoreCheck.h"
#include "trade/Stocktaking.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace soak;

// Result of one run of the admin tool. The status stays -1 unless the tool exits normally within
// the wait, so a crash, a timeout or a failed start all read as failure to callers that compare it
// with 0; output holds stdout and stderr merged.
struct AdminRun {
    int status = -1;
    QString output;
};

// The PANTRIX_TEST_ADMIN environment variable, when set and not empty, names the tool; otherwise
// the tool is looked for in ../tools beside this executable's folder.
QString adminProgram()
{
    const QString named = qEnvironmentVariable("PANTRIX_TEST_ADMIN");
    return named.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/pantrix-admin") : named;
}

// Runs the admin tool synchronously with its channels merged, so the caller can print everything
// it said when it fails.
AdminRun admin(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(adminProgram(), arguments);
    AdminRun run;
    // Only a normal exit within 120 s sets the status. A crash or a timeout leaves -1, which every
    // caller below treats as failure.
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    // Read after the wait, so the output is kept whether or not the tool succeeded.
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

// The exit status of a day that could not run here (ctest's SKIP_RETURN_CODE).
constexpr int SkippedStatus = 77;

// Whether this process may give the master's files to the server's group, as
// "install --master" does: as root, or as a member of the group (or when
// there is no such group).
bool mayShareWithServer()
{
    // With no "firebird" group in the system database the check passes, and so does an effective
    // root.
    const struct group* g = ::getgrnam("firebird");
    if (::geteuid() == 0 || !g)
        return true;
    // Looks at up to 256 supplementary groups. If getgroups fails it returns -1, the loop runs
    // zero times, and only the effective group below decides.
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == g->gr_gid)
            return true;
    // The effective group is tested on its own, since getgroups need not list it among the
    // supplementary groups.
    return ::getegid() == g->gr_gid;
}

// The peak resident memory of a process (VmHWM), in KiB; 0 when unreadable.
qint64 peakMemoryKiB(qint64 pid)
{
    // A line such as "VmHWM:   12345 kB" gives "   12345 kB" after mid(6). Trimming and splitting
    // on spaces then leave "12345" as the first word.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A non-positive pid (QProcess reports 0 when no process runs) returns 0 before the file is
    // opened.
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// ---------------------------------------------------------------- workstations

struct Station {
    // Used only in messages about the station.
    QString name;
    // The station's command words, kept so that each start can rebuild them with a shifted seed.
    Args args;
    // Replaced on every start, so a killed process's QProcess is released when the station is
    // started again.
    std::unique_ptr<QProcess> process = nullptr;
    // Number of launches so far; it shifts the seed of the next launch.
    int starts = 0;
    // What the driver has read of its journal so far.
    qint64 read = 0;
    // Receipts the journal has shown as paid (R or A records). It keeps counting across a restart,
    // because the read offset stays.
    int paid = 0;
    // Kind of the last complete journal record. The kill waits until it is "L".
    QString lastKind = QString();

    // The journal path comes from the station's own arguments, the same path the workstation
    // writes to.
    QString journal() const { return args.text(QStringLiteral("journal")); }

    void start()
    {
        // A fresh QProcess each time, which destroys the previous one if the station ran before.
        process = std::make_unique<QProcess>();
        // The workstation's stderr goes through to the driver's stderr, and its stdout is thrown
        // away.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        // No workstation outlives the driver.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QStringList words{QStringLiteral("client")};
        // A copy, so the stored arguments keep the base seed. With base seed S, the first run uses
        // S and the run after the kill uses S+1000.
        Args a = args;
        // A workstation started again draws other numbers.
        a.set(QStringLiteral("seed"), QString::number(args.number(QStringLiteral("seed")) + 1000 * starts));
        words << a.words();
        // The leading word "client" sends the child down the workstation path in main.
        process->start(QCoreApplication::applicationFilePath(), words);
        process->waitForStarted(10000);
        // Incremented after the launch, so the first launch adds 0 to the seed.
        ++starts;
    }
    // False before the first start, when there is no process yet.
    bool running() { return process && process->state() != QProcess::NotRunning; }
    // Reads what was added to the journal: receipts paid, the last record's kind.
    void follow()
    {
        QFile file(journal());
        // Nothing to do while the journal does not exist yet or has not grown past what was
        // already read.
        if (!file.open(QIODevice::ReadOnly) || file.size() <= read)
            return;
        file.seek(read);
        const QByteArray added = file.readAll();
        // Only whole lines are taken. A record still being written at the end stays unread,
        // because read advances only past the last newline.
        const qsizetype end = added.lastIndexOf('\n');
        if (end < 0)
            return;
        read += end + 1;
        // left(end) drops the final newline, so the split yields no empty trailing line.
        for (const QByteArray& line : added.left(end).split('\n')) {
            // The kind is the first tab-separated field. For a line with no tab, indexOf gives -1
            // and left(-1) returns the whole line.
            const QByteArray kind = line.left(line.indexOf('\t'));
            if (kind == "R" || kind == "A")
                ++paid;
            lastKind = QString::fromLatin1(kind);
        }
    }
};

// ---------------------------------------------------------------- the store

void exec(fb::Database& db, const QString& sql)
{
    // Each statement runs in its own transaction and is committed at once. The statement's scope
    // closes before the commit.
    fb::Transaction tr(db);
    {
        fb::Statement st(tr);
        st.prepare(sql, false);
        st.execute();
    }
    tr.commit();
}

// Catalogs: groups, goods with their codes, suppliers and buyers, the reason
// of expenses.
void fillCatalogs(fb::Database& db)
{
    // Group 1 takes every good outside the stocktaking group.
    exec(db, QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (1,'Бакалея')"));
    exec(db, QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (%1,'Молочные')").arg(StocktakingGroup));
    // Fifteen names chosen by g % 15, so good 15 gets names[0]. The key appended to each name ("%2
    // %1") keeps the goods' names distinct.
    static const char* const names[] = {"Молоко", "Кефир", "Сметана", "Творог", "Сыр", "Масло",  "Хлеб",    "Мука",
                                        "Сахар",  "Соль",  "Чай",     "Кофе",   "Рис", "Гречка", "Макароны"};
    // Goods get explicit keys 1..GoodsCount. The first StocktakingGroupGoods of them go into the
    // stocktaking group and the rest into group 1, each with its own code and sale price.
    for (int g = 1; g <= GoodsCount; ++g)
        exec(db,
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS,BARCODE,PROD) "
                            "VALUES (%1,'%2 %1','шт',0,%3,0,0,'%4',%5)")
                 .arg(g)
                 .arg(QString::fromUtf8(names[g % 15]))
                 .arg(g <= StocktakingGroupGoods ? StocktakingGroup : 1)
                 .arg(GoodsCode(g))
                 .arg(SalePrice(g)));
    // Moves the generator past the explicit keys, so keys drawn from it later come after
    // GoodsCount.
    exec(db, QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO %1").arg(GoodsCount));
    // Suppliers are PARTS of TYP 1 keyed from FirstSupplier, and buyers are TYP 2 keyed from
    // FirstBuyer; both are numbered from 1 in their names.
    for (int i = 0; i < Suppliers; ++i)
        exec(db,
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (%1,1,'Поставщик %2')").arg(FirstSupplier + i).arg(i + 1));
    for (int i = 0; i < Buyers; ++i)
        exec(db,
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (%1,2,'Покупатель %2')").arg(FirstBuyer + i).arg(i + 1));
    // Keys drawn from the partners' generator afterwards come after 1000.
    exec(db, QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 1000"));
    // A single expense reason with the fixed key ExpenseReason.
    exec(db,
         QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,CANDELETE) VALUES (%1,2,'Хозяйственные расходы',1)")
             .arg(ExpenseReason));
}

// ---------------------------------------------------------------- journals against the store

struct Expected {
    // From an R or A record: field 3 is the line count, field 4 the sum.
    struct Receipt {
        int lines = 0;
        Money sale;
    };
    // Kind and partner come from the D record, line keys from the DL records, and the sums from
    // the last DS record, if there was one.
    struct Document {
        int kind = 0;
        int partner = 0;
        QSet<int> lines;
        bool saved = false;
        int savedLines = 0;
        Money such, sprod;
    };
    // Keyed by store key. A later record for the same key replaces the earlier one.
    QHash<int, Receipt> receipts;
    // Receipts an X record reported as discarded. Such a receipt still found in the store is a
    // phantom.
    QSet<int> discarded;
    QHash<int, Document> documents;
    // Holds a receipt's own sum from its R/A record, plus every P record's amount for that key.
    QHash<int, Money> payments; // per paid document
    // A later E record for the same key replaces the earlier one.
    QHash<int, Money> expenses;
    QHash<int, int> stocktakings; // key → lines
    QSet<int> differenceDocuments; // made by completing a stocktaking
    // Counted only for the printed summary.
    std::map<QString, int> operations; // per journal record kind

    // Several journals are read into one Expected, so their records merge by store key. Fields are
    // read by position, and a missing field reads as 0 or an empty sum.
    void read(const QString& path)
    {
        for (const QStringList& r : ReadRecords(path)) {
            const QString& k = r[0];
            const int key = r.value(1).toInt();
            ++operations[k];
            if (k == QLatin1String("R") || k == QLatin1String("A")) {
                // A receipt's sum counts both as its sale and as a payment of itself. compare
                // expects the payment rows linked to the receipt to add up to it.
                receipts[key] = {r.value(3).toInt(), Money::parse(r.value(4))};
                payments[key] += Money::parse(r.value(4));
            } else if (k == QLatin1String("X")) {
                discarded.insert(key);
            } else if (k == QLatin1String("D")) {
                documents[key].kind = r.value(2).toInt();
                documents[key].partner = r.value(4).toInt();
            } else if (k == QLatin1String("DL")) {
                // A set, so a repeated DL record for the same line changes nothing.
                documents[key].lines.insert(r.value(2).toInt());
            } else if (k == QLatin1String("DS")) {
                // Each DS record overwrites the last one, so the final save is the one compared.
                Document& d = documents[key];
                d.saved = true;
                d.savedLines = r.value(2).toInt();
                d.such = Money::parse(r.value(3));
                d.sprod = Money::parse(r.value(4));
            } else if (k == QLatin1String("P")) {
                // Payments add up, so several P records against one document sum.
                payments[key] += Money::parse(r.value(2));
            } else if (k == QLatin1String("E")) {
                expenses[key] = Money::parse(r.value(2));
            } else if (k == QLatin1String("S")) {
                stocktakings[key] = r.value(2).toInt();
            } else if (k == QLatin1String("SC")) {
                // Fields 2 and 3 of SC each may name a document made by the completion; 0 means
                // none.
                for (int i : {2, 3})
                    if (r.value(i).toInt() != 0)
                        differenceDocuments.insert(r.value(i).toInt());
            }
        }
    }
};

// Lost counts what the journals report committed but the store lacks or holds differently. Phantom
// counts what the store holds that no journal reported.
struct Comparison {
    int lost = 0;
    int phantom = 0;
    int emptyReceipts = 0; // receipt headers without lines whose start was cut off
    int compared = 0;
    QStringList problems;

    // Every problem is counted, but the text is kept only for the first 20.
    void problem(bool isLost, const QString& text)
    {
        (isLost ? lost : phantom)++;
        if (problems.size() < 20)
            problems << (isLost ? QStringLiteral("lost: ") : QStringLiteral("phantom: ")) + text;
    }
};

// Numbers given twice within a year, for the kinds the program numbers
// itself: outgoing documents and receipts, money out, orders sent. Numbers
// without digits (a stocktaking's "переучет", "б/н") are no numbers.
QStringList repeatedNumbers(fb::Database& db)
{
    // Groups the numbered kinds by kind, year of DAT1 and number. SIMILAR TO '%[0-9]%' keeps only
    // numbers with at least one digit, and HAVING leaves the groups of two or more.
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT O.TYP, EXTRACT(YEAR FROM O.DAT1), O.NUM, COUNT(*) FROM OPER O"
                              " WHERE O.TYP IN (%1, %2, %3) AND O.NUM SIMILAR TO '%[0-9]%'"
                              " GROUP BY 1, 2, 3 HAVING COUNT(*) > 1 ORDER BY 1, 2, 3")
                   .arg(DocKind::Issue)
                   .arg(DocKind::PaymentOut)
                   .arg(DocKind::SentOrder));
    st.execute();
    QStringList repeated;
    // One line per repeated number, with its kind, year, number and how many rows share it.
    while (st.fetch())
        repeated << QStringLiteral("kind %1, %2: \"%3\" %4 times")
                        .arg(st.value(0).toInt())
                        .arg(st.value(1).toInt())
                        .arg(st.value(2).toString())
                        .arg(st.value(3).toInt());
    // The cursor is closed before the commit.
    st.closeCursor();
    tr.commit();
    return repeated;
}

// Loads every OPER row and counts the DETAIL lines of each, all in one transaction. Each row is
// then classified by TYP and LPART and checked against the journals. The journal keys are then
// looked up in the store, and finally payments are balanced per document.
Comparison compare(fb::Database& db, const Expected& e)
{
    Comparison c;
    fb::Transaction tr(db);
    // COALESCE in the query turns nulls into 0, so the comparisons below never meet a null.
    struct Row {
        int typ = 0, part = 0, link = 0;
        Money such, sprod, sum1;
        int lines = 0;
        QSet<int> lineKeys;
    };
    QHash<int, Row> oper;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT PRKEY,TYP,COALESCE(LPART,0),COALESCE(LINK1,0),COALESCE(SUCH,0),"
                                  "COALESCE(SPROD,0),COALESCE(SUM1,0) FROM OPER"));
        st.execute();
        while (st.fetch())
            oper[st.value(0).toInt()] = {st.value(1).toInt(),
                                         st.value(2).toInt(),
                                         st.value(3).toInt(),
                                         Money::fromDouble(st.value(4).toDouble()),
                                         Money::fromDouble(st.value(5).toDouble()),
                                         Money::fromDouble(st.value(6).toDouble()),
                                         0,
                                         {}};
        st.closeCursor();
    }
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT PRKEY,LKOP FROM DETAIL"));
        st.execute();
        while (st.fetch()) {
            const int doc = st.value(1).toInt();
            // A line whose LKOP names no OPER row is a phantom and is attached to nothing.
            if (!oper.contains(doc)) {
                c.problem(false, QStringLiteral("line %1 of no document %2").arg(st.value(0).toInt()).arg(doc));
                continue;
            }
            oper[doc].lines++;
            oper[doc].lineKeys.insert(st.value(0).toInt());
        }
        st.closeCursor();
    }
    tr.commit();

    QHash<int, Money> paid; // payment rows per document
    for (auto it = oper.cbegin(); it != oper.cend(); ++it) {
        const int key = it.key();
        const Row& r = it.value();
        // Counts every OPER row, payment rows included.
        ++c.compared;
        // Rows of kind 10 or 11 that carry a LINK1 are payments of the linked document. Their SUM1
        // is summed per document and balanced at the end.
        if ((r.typ == 10 || r.typ == 11) && r.link != 0) {
            paid[r.link] += r.sum1;
        } else if (r.typ == 11) {
            if (!e.expenses.contains(key))
                c.problem(false, QStringLiteral("expense %1").arg(key));
            else if (e.expenses[key] != r.sum1)
                c.problem(true,
                          QStringLiteral("expense %1 of %2, journal %3")
                              .arg(key)
                              .arg(r.sum1.toPlainText(), e.expenses[key].toPlainText()));
        } else if (r.typ == 2 && r.part == -2) {
            if (e.receipts.contains(key)) {
                const Expected::Receipt& x = e.receipts[key];
                if (x.lines != r.lines || x.sale != r.sprod)
                    c.problem(true,
                              QStringLiteral("receipt %1: %2 lines for %3, journal %4 for %5")
                                  .arg(key)
                                  .arg(r.lines)
                                  .arg(r.sprod.toPlainText())
                                  .arg(x.lines)
                                  .arg(x.sale.toPlainText()));
            } else if (e.discarded.contains(key)) {
                c.problem(false, QStringLiteral("receipt %1 discarded, still there").arg(key));
            } else if (r.lines == 0 && r.sum1 == Money()) {
                ++c.emptyReceipts;
            } else {
                c.problem(false, QStringLiteral("receipt %1 (%2 lines)").arg(key).arg(r.lines));
            }
        } else if (r.typ == 1 || r.typ == 2) {
            // The line sets are compared both ways. Journal lines absent from the store are lost;
            // store lines absent from the journal are phantom.
            if (e.documents.contains(key)) {
                const Expected::Document& x = e.documents[key];
                for (int line : x.lines - r.lineKeys)
                    c.problem(true, QStringLiteral("line %1 of document %2").arg(line).arg(key));
                for (int line : r.lineKeys - x.lines)
                    c.problem(false, QStringLiteral("line %1 of document %2").arg(line).arg(key));
                if (x.kind != r.typ || x.partner != r.part)
                    c.problem(true, QStringLiteral("document %1 of kind %2 partner %3").arg(key).arg(r.typ).arg(r.part));
                // Sums are compared only for documents the journal saw saved.
                if (x.saved && (x.such != r.such || x.sprod != r.sprod))
                    c.problem(true,
                              QStringLiteral("sums of document %1: %2/%3, journal %4/%5")
                                  .arg(key)
                                  .arg(r.such.toPlainText(), r.sprod.toPlainText(), x.such.toPlainText(), x.sprod.toPlainText()));
            } else if (!e.differenceDocuments.contains(key)) {
                c.problem(false, QStringLiteral("document %1 of kind %2").arg(key).arg(r.typ));
            }
        } else if (r.typ == DocKind::Stocktaking) {
            if (!e.stocktakings.contains(key))
                c.problem(false, QStringLiteral("stocktaking %1").arg(key));
            else if (e.stocktakings[key] != r.lines)
                c.problem(
                    true,
                    QStringLiteral("stocktaking %1 has %2 lines, journal %3").arg(key).arg(r.lines).arg(e.stocktakings[key]));
        } else {
            c.problem(false, QStringLiteral("row %1 of kind %2").arg(key).arg(r.typ));
        }
    }
    // Walks a QHash by key and counts every key missing from OPER as lost. differenceDocuments is
    // a QSet, so it gets its own loop below.
    const auto missing = [&](const auto& keys, const QString& what) {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (!oper.contains(it.key()))
                c.problem(true, what.arg(it.key()));
    };
    missing(e.receipts, QStringLiteral("receipt %1"));
    missing(e.documents, QStringLiteral("document %1"));
    missing(e.expenses, QStringLiteral("expense %1"));
    missing(e.stocktakings, QStringLiteral("stocktaking %1"));
    for (int key : e.differenceDocuments)
        if (!oper.contains(key))
            c.problem(true, QStringLiteral("difference document %1").arg(key));
    // The union of documents that have payment rows and documents the journals paid, so a gap on
    // either side is seen.
    QSet<int> docs;
    for (auto it = paid.cbegin(); it != paid.cend(); ++it)
        docs.insert(it.key());
    for (auto it = e.payments.cbegin(); it != e.payments.cend(); ++it)
        docs.insert(it.key());
    for (int doc : docs) {
        // value() gives a default Money for an absent side. Example: journal R 100.00 plus P 20.00
        // gives 120.00; stored payment rows of 100.00 then count as lost, and 130.00 as phantom.
        const Money stored = paid.value(doc), journal = e.payments.value(doc);
        if (stored < journal)
            c.problem(true,
                      QStringLiteral("payments of %1: %2, journal %3").arg(doc).arg(stored.toPlainText(), journal.toPlainText()));
        else if (stored > journal)
            c.problem(false,
                      QStringLiteral("payments of %1: %2, journal %3").arg(doc).arg(stored.toPlainText(), journal.toPlainText()));
    }
    return c;
}

// ---------------------------------------------------------------- figures

struct Figures {
    // Durations in ms from T records, per operation kind.
    std::map<QString, std::vector<double>> latency;
    // C records count conflicts per operation in conflicts and per text in conflictTexts. F
    // records count refusals per "operation: reason".
    std::map<QString, int> conflicts;
    std::map<QString, int> refusals;
    std::map<QString, int> conflictTexts;
    // N records count connections made again, and Q records count commits in doubt.
    int reconnects = 0;
    int inDoubt = 0;

    void read(const QString& path)
    {
        for (const QStringList& r : ReadRecords(path)) {
            if (r[0] == QLatin1String("T"))
                latency[r.value(1)].push_back(r.value(2).toDouble());
            else if (r[0] == QLatin1String("C")) {
                ++conflicts[r.value(1)];
                ++conflictTexts[r.value(2)];
            } else if (r[0] == QLatin1String("F"))
                ++refusals[r.value(1) + QStringLiteral(": ") + r.value(2)];
            else if (r[0] == QLatin1String("N"))
                ++reconnects;
            else if (r[0] == QLatin1String("Q"))
                ++inDoubt;
        }
    }
};

// Nearest-rank percentile; it sorts the caller's vector in place. For n=20: p=95 gives rank 19,
// which is v[18]; p=100 gives v[19], the maximum; p=0 gives rank 0, which is clamped to v[0]. An
// empty vector gives 0.
double percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p / 100 * double(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// Runs the whole day: server, master, store, catalogs, the opening stock, the five stations with
// the two faults, and then the checks and the report. Returns 0 on pass, 1 on failure, 77 on skip.
int drive(const Args& args)
{
    // Scale is at least 1, so the defaults never divide by zero. Scale 20 gives 500 receipts and
    // 25 documents.
    const int scale = std::max(1, args.number(QStringLiteral("scale"), 20));
    const int receipts = args.number(QStringLiteral("receipts"), 10000 / scale);
    const int documents = args.number(QStringLiteral("documents"), 500 / scale);
    const int seed = args.number(QStringLiteral("seed"), 20261214);
    const double killAt = args.real(QStringLiteral("kill"), 0.35);
    const double restartAt = args.real(QStringLiteral("restart"), 0.6);
    // The default day allows 0.09 s per receipt: 500 receipts give 45 s.
    const double day = args.real(QStringLiteral("day"), receipts * 0.09);
    const int pause = args.number(QStringLiteral("pause"), 10);
    std::printf("shop day: %d receipts, %d documents, seed %d, kill at %.2f, server restart at %.2f, day %.0f s\n", receipts,
                documents, seed, killAt, restartAt, day);

    // Both skip cases return 77 before anything is started.
    if (!FbTestServer::available() || !QFileInfo(adminProgram()).isExecutable()) {
        std::printf("skipped: no Firebird server installed or pantrix-admin not built\n");
        return SkippedStatus;
    }
    if (!mayShareWithServer()) {
        std::printf("skipped: a master's files go to the group firebird, which needs root or membership in it\n");
        return SkippedStatus;
    }
    QElapsedTimer total;
    total.start();
    FbTestServer server;
    // As root, the server is run as the firebird user.
    if (::geteuid() == 0)
        server.runAs(QStringLiteral("firebird"));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    // The temporary folder is removed when drive returns. A folder named by keep is used instead
    // and left in place.
    QTemporaryDir base;
    const QString keep = args.text(QStringLiteral("keep"));
    const QString folder = keep.isEmpty() ? base.path() : keep;
    QDir().mkpath(folder);
    // Mode 0755, so the server, running as another user, can pass through to the master beneath
    // it.
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                              | QFile::ReadOther | QFile::ExeOther);
    const QString master = QDir(folder).filePath(QStringLiteral("master"));
    const AdminRun installed
        = admin({QStringLiteral("install"), QStringLiteral("--master"), QStringLiteral("--server"), server.host(),
                 QStringLiteral("--password"), server.password(), QStringLiteral("--root"), master});
    if (installed.status != 0) {
        std::fprintf(stderr, "install --master:\n%s\n", qPrintable(installed.output));
        return 1;
    }
    const AdminRun created = admin({QStringLiteral("create-store"), QStringLiteral("--caption"), QStringLiteral("Магазин"),
                                    QStringLiteral("--kind"), QStringLiteral("sale"), QStringLiteral("--root"), master});
    // The store's path is the last line of create-store's output. It must exist as a file, or the
    // day stops.
    const QString store = created.output.trimmed().section(QLatin1Char('\n'), -1);
    if (created.status != 0 || !QFileInfo::exists(store)) {
        std::fprintf(stderr, "create-store:\n%s\n", qPrintable(created.output));
        return 1;
    }
    fb::ConnectParams params;
    params.database = server.connectionString(store);
    params.password = server.password();
    {
        // The catalogs go in on a connection that goes out of scope before any workstation starts.
        fb::Database db;
        db.attach(params);
        fillCatalogs(db);
    }
    const QString journals = QDir(folder).filePath(QStringLiteral("journals"));
    QDir().mkpath(journals);
    // Builds a station's arguments. The salt is added to the seed, so the five stations start from
    // seed+1..seed+5 and draw different numbers.
    const auto stationArgs = [&](const QString& name, const QString& role, int count, int salt) {
        Args a;
        a.set(QStringLiteral("name"), name);
        a.set(QStringLiteral("role"), role);
        a.set(QStringLiteral("db"), params.database);
        a.set(QStringLiteral("password"), params.password);
        a.set(QStringLiteral("journal"), QDir(journals).filePath(name + QStringLiteral(".journal")));
        a.set(QStringLiteral("stats"), QDir(journals).filePath(name + QStringLiteral(".stats")));
        a.set(QStringLiteral("seed"), QString::number(seed + salt));
        a.set(QStringLiteral("count"), QString::number(count));
        a.set(QStringLiteral("day"), QString::number(day));
        a.set(QStringLiteral("pause"), QString::number(pause));
        return a;
    };
    // The opening stock, through the incoming document's editor path.
    {
        // The clerk role with count 0, plus a lines argument of at least 200, or the receipt count
        // if larger (500 at scale 20).
        Station opening{QStringLiteral("opening"), stationArgs(QStringLiteral("opening"), QStringLiteral("clerk"), 0, 0)};
        opening.args.set(QStringLiteral("lines"), QString::number(std::max(200, receipts)));
        opening.start();
        // The opening stock gets up to five minutes before its exit code is looked at.
        opening.process->waitForFinished(300000);
        if (opening.process->exitCode() != 0) {
            std::fprintf(stderr, "the opening income failed\n");
            return 1;
        }
    }
    std::printf("store ready in %.1f s: %s\n", total.elapsed() / 1000.0, qPrintable(store));

    std::vector<Station> stations;
    // The receipts are split between the cashiers: 501 gives 250 and 251.
    stations.push_back(
        {QStringLiteral("cashier1"), stationArgs(QStringLiteral("cashier1"), QStringLiteral("cashier"), receipts / 2, 1)});
    stations.push_back({QStringLiteral("cashier2"),
                        stationArgs(QStringLiteral("cashier2"), QStringLiteral("cashier"), receipts - receipts / 2, 2)});
    stations.push_back({QStringLiteral("clerk"), stationArgs(QStringLiteral("clerk"), QStringLiteral("clerk"), documents, 3)});
    // The accountant gets three fifths of the documents, at least 3 (25 gives 15); the storekeeper
    // gets one per 25 documents, at least 1.
    stations.push_back(
        {QStringLiteral("accountant"),
         stationArgs(QStringLiteral("accountant"), QStringLiteral("accountant"), std::max(3, documents * 3 / 5), 4)});
    stations.push_back(
        {QStringLiteral("storekeeper"),
         stationArgs(QStringLiteral("storekeeper"), QStringLiteral("storekeeper"), std::max(1, documents / 25), 5)});
    QElapsedTimer dayTimer;
    dayTimer.start();
    for (Station& s : stations)
        s.start();

    // A fault whose fraction is 0 or less counts as done from the start, so the pass condition
    // below waits only for the faults asked for.
    bool killed = killAt <= 0, restarted = restartAt <= 0;
    qint64 peakKiB = 0;
    QSet<int> beforeRestart;
    int restartProblems = 0;
    // The day may last six times its planned length, but at least 600 s; a 45 s day gets 600 s.
    const qint64 limitMs = qint64(std::max(600.0, day * 6) * 1000);
    for (;;) {
        // Lets the QProcess objects take in their children's exits, so running() is current.
        QCoreApplication::processEvents();
        bool any = false;
        // paid is summed fresh on every pass from the stations' running totals.
        int paid = 0;
        for (Station& s : stations) {
            s.follow();
            paid += s.paid;
            any = any || s.running();
        }
        // The loop ends only when no station runs, including cashier1 after it is started again.
        if (!any)
            break;
        peakKiB = std::max(peakKiB, peakMemoryKiB(server.pid()));
        Station& victim = stations[0];
        // Fires once cashier1 has paid its share of receipts and its last record is "L". For a
        // count of 250 and kill 0.35, that is after 88 paid receipts.
        if (!killed && victim.paid >= killAt * victim.args.number(QStringLiteral("count"))
            && victim.lastKind == QLatin1String("L") && victim.running()) {
            // In the middle of a receipt: goods rung up, not paid.
            ::kill(pid_t(victim.process->processId()), SIGKILL);
            // After the death, follow picks up any last whole lines before the station is started
            // again from the same read offset.
            victim.process->waitForFinished(10000);
            victim.follow();
            std::printf("%.1f s: cashier1 killed in the middle of a receipt (%d paid so far), started again\n",
                        dayTimer.elapsed() / 1000.0, victim.paid);
            victim.start();
            killed = true;
        }
        // Fires when all cashiers together have paid restartAt of the receipts: 0.6 of 500 is 300.
        if (!restarted && paid >= restartAt * receipts) {
            // What the cashiers reported paid before the server went away.
            for (Station& s : stations)
                for (const QStringList& r : ReadRecords(s.journal()))
                    if (r[0] == QLatin1String("R") || r[0] == QLatin1String("A"))
                        beforeRestart.insert(r[1].toInt());
            QElapsedTimer down;
            down.start();
            if (!server.restart(&error)) {
                std::fprintf(stderr, "the server did not start again: %s\n", qPrintable(error));
                for (Station& s : stations)
                    if (s.running())
                        s.process->kill();
                return 1;
            }
            fb::Database db;
            db.attach(params);
            fb::Transaction tr(db);
            fb::Statement st(tr);
            // After the restart, a receipt counts as paid in the store when some kind 10 row links
            // to it.
            st.prepare(QStringLiteral("SELECT O.PRKEY FROM OPER O WHERE O.TYP=2 and O.LPART=-2 and "
                                      "EXISTS(SELECT 1 FROM OPER P WHERE P.LINK1=O.PRKEY and P.TYP=10)"));
            st.execute();
            QSet<int> there;
            while (st.fetch())
                there.insert(st.value(0).toInt());
            st.closeCursor();
            tr.commit();
            // Receipts reported paid before the restart but without such a row; any of them fails
            // the day.
            restartProblems = int((beforeRestart - there).size());
            std::printf("%.1f s: server restarted in %.1f s; of %d receipts paid before it %d are missing\n",
                        dayTimer.elapsed() / 1000.0, down.elapsed() / 1000.0, int(beforeRestart.size()), restartProblems);
            restarted = true;
        }
        // When the limit passes, the stations still running are killed and the day fails.
        if (dayTimer.elapsed() > limitMs) {
            std::fprintf(stderr, "the day did not end in %lld s\n", limitMs / 1000);
            for (Station& s : stations)
                if (s.running())
                    s.process->kill();
            return 1;
        }
        // Polls every 5 ms while the kill is still pending, so the short window between "L"
        // records is caught, and every 20 ms afterwards.
        QThread::msleep(killed ? 20 : 5);
    }
    const double wall = dayTimer.elapsed() / 1000.0;
    int failedStations = 0;
    // Process objects are replaced on each start, so cashier1 is judged only by its last run, not
    // by the one that was killed.
    for (Station& s : stations)
        if (s.process->exitStatus() != QProcess::NormalExit || s.process->exitCode() != 0) {
            std::fprintf(stderr, "%s ended with status %d\n", qPrintable(s.name), s.process->exitCode());
            ++failedStations;
        }
    peakKiB = std::max(peakKiB, peakMemoryKiB(server.pid()));

    // The checks.
    Expected expected;
    Figures figures;
    // The opening journal is read first; its incoming document and lines join the same Expected as
    // the stations' records.
    expected.read(QDir(journals).filePath(QStringLiteral("opening.journal")));
    for (const Station& s : stations) {
        expected.read(s.journal());
        figures.read(s.args.text(QStringLiteral("stats")));
    }
    fb::Database db;
    db.attach(params);
    // The store check, the comparison and the numbering check share one connection, which is
    // detached before the engine's validation runs through the services.
    const trade::StoreCheckResult check = trade::CheckStore(db);
    const Comparison comparison = compare(db, expected);
    const QStringList repeated = repeatedNumbers(db);
    db.detach();
    const QStringList validation = fb::Validate({server.host(), QStringLiteral("SYSDBA"), server.password()}, store);

    std::printf("\nday: %.1f s wall, %d workstations, %d restarted; server peak memory %.1f MiB\n", wall, int(stations.size()),
                killAt > 0 ? 1 : 0, peakKiB / 1024.0);
    std::printf("journal records:");
    for (const auto& [kind, n] : expected.operations)
        std::printf(" %s %d", qPrintable(kind), n);
    std::printf("\n%-22s %7s %9s %8s %8s %8s %8s\n", "operation", "count", "conflicts", "p50 ms", "p95 ms", "p99 ms", "max ms");
    // By non-const reference, because percentile sorts each vector in place.
    for (auto& [kind, v] : figures.latency) {
        const int n = int(v.size());
        const double p50 = percentile(v, 50), p95 = percentile(v, 95), p99 = percentile(v, 99), max = percentile(v, 100);
        std::printf("%-22s %7d %9d %8.1f %8.1f %8.1f %8.1f\n", qPrintable(kind), n, figures.conflicts[kind], p50, p95, p99, max);
    }
    int conflicts = 0;
    for (const auto& [kind, n] : figures.conflicts)
        conflicts += n;
    std::printf("conflicts met and tried again: %d\n", conflicts);
    for (const auto& [text, n] : figures.conflictTexts)
        std::printf("  %5d  %s\n", n, qPrintable(text));
    std::printf("refusals:\n");
    for (const auto& [text, n] : figures.refusals)
        std::printf("  %5d  %s\n", n, qPrintable(text));
    std::printf("connections made again: %d; commits in doubt settled by looking: %d\n", figures.reconnects, figures.inDoubt);
    std::printf("store check: %d differences (%d goods, %d documents)\n", int(check.differences.size()), check.goods,
                check.documents);
    for (int i = 0; i < std::min<int>(10, int(check.differences.size())); ++i)
        std::printf("  %s\n", qPrintable(check.differences[i].text));
    std::printf("numbers given twice in a year: %d\n", int(repeated.size()));
    for (int i = 0; i < std::min<int>(10, int(repeated.size())); ++i)
        std::printf("  %s\n", qPrintable(repeated[i]));
    std::printf("validation: %s\n", validation.isEmpty() ? "clean" : qPrintable(validation.join(QStringLiteral("; "))));
    std::printf("journals against the store: %d rows compared, %d lost, %d phantom, %d empty receipt headers "
                "left by a start cut off\n",
                comparison.compared, comparison.lost, comparison.phantom, comparison.emptyReceipts);
    for (const QString& p : comparison.problems)
        std::printf("  %s\n", qPrintable(p));
    std::printf("total %.1f s\n", total.elapsed() / 1000.0);
    // Besides a clean store, every station must have ended with 0, and both faults must have
    // happened. A day whose kill never found cashier1 after an "L" record fails.
    const bool passed = failedStations == 0 && check.differences.isEmpty() && repeated.isEmpty() && validation.isEmpty()
        && comparison.lost == 0 && comparison.phantom == 0 && restartProblems == 0 && killed && restarted;
    std::printf("%s\n", passed ? "PASSED" : "FAILED");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Line-buffered stdout, so each progress line appears as soon as it is printed, even when
    // stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fb::PrepareEnvironment();
    QCoreApplication app(argc, argv);
    QStringList words = app.arguments().mid(1);
    // The same executable is both driver and workstation. A first word "client" runs a workstation
    // with the remaining words.
    if (!words.isEmpty() && words.first() == QLatin1String("client"))
        return soak::RunWorkstation(soak::Args(words.mid(1)));
    return drive(soak::Args(words));
}
