// Seeded damage to scripts of the command language, run on a small store and
// through the parser alone: every run ends normally or with the language's
// own error, in bounded time and memory.
#include "core/UserError.h"
#include "core/CommandList.h"
#include "core/DelimitedString.h"
#include "database/ScriptRunner.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <sys/resource.h>

namespace {

const QStringList Seeds = {
    "ExecSQL() Comment()  ExecSQL()\nINSERT INTO TVR (PRKEY, NAM) VALUES (1, 'one')\n^\nthis is no SQL\n^\n"
    "INSERT INTO TVR (PRKEY, NAM) VALUES (2, 'two')\n^",
    "ExecSQLParams(y z,x\\41\\,7,)\nUPDATE OR INSERT INTO TVR (CODE, NAM, PRKEY)\nVALUES (:C, :N, :K) MATCHING (PRKEY)\n^",
    "SetVar(V,x\\41\\y\\44\\z\\92\\)\nSetVar(Empty,)\nExecSql$()\n"
    "INSERT INTO TVR (PRKEY, NAM, CODE) VALUES (1, '&V&', '[&Empty&]')\n^",
    "ExecSQL()\nINSERT INTO TVR (PRKEY) VALUES (5)\n^\nSetBlobFieldValue(TVR,NOTE,5)\nfirst\n  second  \n\n^\n"
    "TransactionCommit()",
    "SaveTableGenIdCode(0,TVR)\nExecSql$()\nINSERT INTO TVR (PRKEY) VALUES ($0)\n^\n"
    "SetVar(T,tvr) SetVar(F,note)\nSetBlobFieldValue$(&T&,&F&,$0)\n&T& $0\n^",
};

// Replaces, deletes or inserts characters, favouring the language's own.
QString Damage(QString text, QRandomGenerator& random)
{
    static const QString special = QStringLiteral("()\\,^&$:'\"\n 0123456789ЖЯ");
    const int edits = 1 + int(random.bounded(6));
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
        const int at = int(random.bounded(text.size()));
        const QChar c = random.bounded(4) == 0 ? QChar(char16_t(random.bounded(0x20, 0x500)))
                                               : special[int(random.bounded(special.size()))];
        switch (random.bounded(4)) {
        case 0:
            text[at] = c;
            break;
        case 1:
            text.remove(at, int(random.bounded(8)));
            break;
        case 2:
            text.insert(at, QString(int(random.bounded(1, 4)), c));
            break;
        default:
            text.insert(at, text.mid(int(random.bounded(text.size())), int(random.bounded(40))));
            break;
        }
    }
    return text;
}

long MaxResidentKb()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ScriptFuzz, DamagedScriptsEndWithTheLanguagesErrors)
{
    TestStore store;
    fb::Database db;
    db.attach(store.params());
    QRandomGenerator random(20261213);
    QElapsedTimer clock;
    clock.start();
    int runs = 0, failed = 0;
    // A fixed least number of runs however slow the machine, then as many as the time allows.
    for (; runs < 400 && (runs < 60 || clock.elapsed() < 4000); ++runs) {
        const QString script = Damage(Seeds[runs % Seeds.size()], random);
        {
            // Each script starts from an empty table, so that its own keys are free.
            fb::Transaction tr(db);
            fb::Statement st(tr);
            st.prepare(QStringLiteral("DELETE FROM TVR"));
            st.execute();
            tr.commit();
        }
        try {
            ScriptRunner runner(db);
            runner.run(script);
        } catch (const ScriptError&) {
            ++failed;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not the language's error: " << e.what() << "\n" << script.toStdString();
        }
    }
    db.detach();
    std::printf("Прогонов: %d, с ошибкой языка: %d\n", runs, failed);
    EXPECT_LT(MaxResidentKb(), 1024L * 1024);
}

TEST(ScriptFuzz, DamagedCommandLinesAndArgumentsNeverCrash)
{
    TCommandList list;
    QStringList calls;
    for (const char* name : {"A", "Bee", "ExecSQLParams"}) {
        list.add(QString::fromLatin1(name), [&](const QString& args) {
            const int n = TCommandList::argumentCount(args);
            for (int i = 1; i <= qMin(n, 50); ++i)
                calls << TCommandList::argument(args, i);
            const TDelimitedString values(args);
            for (int i = 1; i <= qMin(values.count(), 50); ++i)
                calls << values.item(i);
        });
    }
    const QStringList seeds = {"A(x) Bee(1,2,3)", "ExecSQLParams(y z,x\\41\\,7,)", "Bee(\\92\\\\44\\) A()"};
    QRandomGenerator random(20261214);
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    // A fixed least number of runs however slow the machine, then as many as the time allows.
    for (; runs < 5000 && (runs < 600 || clock.elapsed() < 2000); ++runs) {
        const QString line = Damage(seeds[runs % seeds.size()], random);
        try {
            list.runLine(line);
        } catch (const UserError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        ScriptRunner::splitLines(line);
        DecodeScriptText(line.toUtf8());
        calls.clear();
    }
}

} // namespace
