// A workstation killed (SIGKILL) at random moments while it enters lines the
// way the editor's lines frame writes them: after every kill the store passes
// the engine's validation and the store check, and every line whose commit
// returned is there.
#include "core/Money.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Services.h"
#include "db/fb/Transaction.h"
#include "support/NewStore.h"
#include "trade/DocumentLines.h"
#include "trade/Documents.h"
#include "trade/StoreCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <random>
#include <signal.h>

namespace {

const char* const StoreVariable = "PANTRIX_KILLED_WRITER_STORE";

// The writer, run as a process of its own by the test below: enters lines
// into the incoming document 1 and now and then changes the quantity of an
// earlier line, committing each; prints "LINE <key>" once a commit returned.
TEST(KilledWriter, Writer)
{
    const QString path = qEnvironmentVariable(StoreVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "started by KilledWriter.StoreStaysSoundWhereverItDies";
    TdtmdlDataStoreProto dm;
    fb::ConnectParams params;
    params.database = path;
    dm.dbMain.attach(params);
    Query* q = dm.NewQuery();
    trade::SetDocumentLineStatements(*q);
    q->setParam(QStringLiteral("PRKEY"), 1);
    q->open();
    for (int i = 0;; ++i) {
        if (i % 4 == 3) {
            q->moveTo(i / 2);
            q->edit();
            Field& kol = q->field(QStringLiteral("KOL"));
            kol.setMoney(kol.asMoney() + Money::fromInt(1));
        } else {
            q->append();
            q->field(QStringLiteral("LKOP")).setValue(1);
            q->field(QStringLiteral("TVR")).setValue(11 + i % 3);
            q->field(QStringLiteral("KOL")).setValue(1 + (i % 7) * 0.25);
            q->field(QStringLiteral("UCH")).setValue(10);
            q->field(QStringLiteral("PROD")).setValue(12);
        }
        // As the editors write a line: the header's sums with it, one commit.
        fb::TransactionGuard work(q->transaction(), fb::TransactionGuard::Mode::Retaining);
        q->post();
        q->applyUpdates();
        trade::WriteLineTotals(q->transaction(), 1);
        work.commit();
        q->commitUpdates();
        std::printf("LINE %lld\n", static_cast<long long>(q->field(QStringLiteral("PRKEY")).asInteger()));
        std::fflush(stdout);
    }
}

TEST(KilledWriter, StoreStaysSoundWhereverItDies)
{
    NewStore store;
    store.exec({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (11,'Мука','кг',0,0,0,0)",
                "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (12,'Сахар','кг',0,0,0,0)",
                "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (13,'Соль','кг',0,0,0,0)",
                "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM) VALUES (1,1,'2024-03-01',2,'1')",
                "SET GENERATOR DETAIL_PRKEY_GEN TO 100"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(StoreVariable), store.path());

    const int runs = 30;
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delay(0, 250); // ms after the first committed line
    int corrupt = 0, lost = 0, breaks = 0, committed = 0;
    QSet<qint64> returned;
    for (int run = 0; run < runs; ++run) {
        QProcess writer;
        writer.setProcessEnvironment(environment);
        writer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KilledWriter.Writer"});
        ASSERT_TRUE(writer.waitForStarted(10000));
        // The kill lands while lines are being written.
        QByteArray output;
        while (!output.contains("LINE ") && writer.waitForReadyRead(20000))
            output += writer.readAllStandardOutput();
        ASSERT_TRUE(output.contains("LINE ")) << writer.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(delay(random)));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished(10000);
        output += writer.readAllStandardOutput();
        // Only whole lines: a key printed in part had its commit return all the same.
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("LINE ") && output.contains(line + '\n'))
                returned.insert(line.mid(5).toLongLong());

        if (!fb::Validate({}, store.path()).isEmpty())
            ++corrupt;
        fb::Database db;
        db.attach(store.params());
        if (!trade::CheckStore(db).differences.isEmpty())
            ++breaks;
        db.detach();
        QSet<qint64> stored;
        for (const QStringList& row : store.rows("SELECT PRKEY FROM DETAIL WHERE LKOP=1"))
            stored.insert(row[0].toLongLong());
        lost = int((returned - stored).size());
    }
    committed = int(returned.size());
    std::printf("Убийств: %d, записанных строк: %d, испорченных баз: %d, потерянных строк: %d, нарушений: %d\n", runs, committed,
                corrupt, lost, breaks);
    EXPECT_GT(committed, runs);
    EXPECT_EQ(corrupt, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(breaks, 0);
}

} // namespace
