// The upgrade chain: the oldest store brought through every step ends with the
// schema of a new store; stamps after each step; an interrupted upgrade goes on
// from the last good step; which steps a store runs.

#include "tst_upgrade_support.h"

#include "core/ScriptedMessages.h"

#include <gtest/gtest.h>

using namespace upgradetest;

namespace {

// Returns the chain's versions whose number is above number, in chain order. versionsAbove(0)
// gives every step, since each step's number is greater than 0, and it is what an unstamped store
// runs.
QStringList versionsAbove(qint64 number)
{
    QStringList versions;
    for (const UpgradeStep& step : ProgramUpgradeChain().steps()) {
        if (step.number > number)
            versions.append(step.version);
    }
    return versions;
}

} // namespace

TEST(UpgradeChain, ProgramStepsInTheirOrder)
{
    const QStringList expected = {"2.04", "2.05", "2.07", "2.09", "2.11", "2.13", "3.00", "3.03", "3.04", "3.08", "3.09", "3.10",
                                  "3.11", "3.12", "3.14", "3.15", "3.16", "3.17", "4.00", "4.01", "4.03", "4.04", "4.05", "4.07",
                                  "4.08", "4.10", "4.21", "4.23", "4.24", "4.25", "4.32", "4.33", "4.37", "4.40", "4.45"};
    QStringList versions;
    qint64 last = 0;
    for (const UpgradeStep& step : ProgramUpgradeChain().steps()) {
        versions.append(step.version);
        // A step's number must equal VersionNumber of its version text and must grow strictly from
        // step to step. Choosing the steps above a store's stamp relies on both.
        EXPECT_EQ(step.number, VersionNumber(step.version)) << step.version.toStdString();
        EXPECT_GT(step.number, last) << step.version.toStdString();
        last = step.number;
    }
    EXPECT_EQ(versions, expected);
}

TEST(UpgradeChain, EveryStepScriptIsCarriedByTheProgram)
{
    for (const UpgradeStep& step : ProgramUpgradeChain().steps()) {
        // These two steps are left out of the script check.
        if (step.version == QLatin1String("3.08") || step.version == QLatin1String("3.11"))
            continue;
        // The resource name is UPDATE_TO_ followed by the version without its dot, for example
        // 4.45 gives UPDATE_TO_445.
        const QString name = QStringLiteral("UPDATE_TO_") + QString(step.version).remove(QLatin1Char('.'));
        QString text;
        // ScriptResource throws for a name it does not carry, which fails the test with that name.
        ASSERT_NO_THROW(text = ScriptResource(name)) << name.toStdString();
        // Each script starts with the label of its version.
        const QStringList lines = ScriptRunner::splitLines(text);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].trimmed(), "Comment()") << name.toStdString();
        EXPECT_EQ(lines[1].trimmed(), "Update to " + step.version) << name.toStdString();
    }
}

TEST(UpgradeChain, OldestStoreThroughEveryStepHasTheSchemaOfANewStore)
{
    // An empty version gives the oldest store, which has no stamp, so every step of the chain runs
    // on it.
    OldStore store{QString()};
    const QStringList ran = upgrade(store.params());
    EXPECT_EQ(ran, versionsAbove(0));
    EXPECT_EQ(storeVersion(store.params()), "4.45");
    // After the whole chain, the upgraded store must match a freshly made store in every schema
    // aspect.
    expectSameSchema(readSchema(store.params()), newStoreSchema());
}

TEST(UpgradeChain, AStepRunAgainOnAStoreItAlreadyChangedLeavesTheSchemaAsItIs)
{
    OldStore store{QString()};
    upgrade(store.params());
    // Every step once more, from the beginning, on the finished store.
    setStoreOption(store.params(), "DBVersion", "2.00");
    EXPECT_EQ(upgrade(store.params()), versionsAbove(0));
    expectSameSchema(readSchema(store.params()), newStoreSchema());
}

TEST(UpgradeChain, EachStepIsStampedAsSoonAsItSucceeded)
{
    // A store at 4.10 with the chain cut at 4.40 runs the eight steps from 4.21 through 4.40.
    OldStore store("4.10");
    UpgradeChain chain = chainUpTo(VersionNumber("4.40"));
    // The target, 4.45, is above the last step run. After 4.40 the stamp is raised to 4.45 even
    // though no 4.45 step ran, which is what finalStamp shows.
    chain.setTargetVersion("4.45");
    QList<QStringList> seen; // step, stamp before it, stamp after it
    fb::Database db;
    db.attach(store.params());
    // Both callbacks read the stamp through the connection the steps use. Each record therefore
    // shows that the stamp moves to a step's version right after that step, not once at the end.
    chain.stepStarted = [&](const QString& version) { seen.append({version, ReadStoreVersion(db)}); };
    chain.stepDone = [&](const QString&) { seen.last().append(ReadStoreVersion(db)); };
    UpgradeContext context{db, templatesFolder()};
    chain.RunUpgradeSteps(context, VersionNumber("4.10"));
    const QString finalStamp = ReadStoreVersion(db);
    db.detach();

    const QList<QStringList> expected = {
        {"4.21", "4.10", "4.21"}, {"4.23", "4.21", "4.23"}, {"4.24", "4.23", "4.24"}, {"4.25", "4.24", "4.25"},
        {"4.32", "4.25", "4.32"}, {"4.33", "4.32", "4.33"}, {"4.37", "4.33", "4.37"}, {"4.40", "4.37", "4.40"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(finalStamp, "4.45");
}

TEST(UpgradeChain, StoppedByAFailingStepItGoesOnFromTheLastGoodStep)
{
    OldStore store("3.15");
    // A chain whose step 4.01 does part of its work and then fails.
    UpgradeChain broken;
    for (const UpgradeStep& step : ProgramUpgradeChain().steps()) {
        if (step.version == QLatin1String("4.01")) {
            // Runs the real 4.01 script and then throws. The store is left with 4.01's changes but
            // without its stamp, as after a crash inside the step.
            broken.RegisterUpgradeStep(step.version, step.number, [](UpgradeContext& context) {
                RunUpdateResource(context.db, QStringLiteral("UPDATE_TO_401"));
                throw std::runtime_error("disk full");
            });
        } else {
            broken.RegisterUpgradeStep(step.version, step.number, step.action);
        }
    }
    QStringList ran;
    broken.stepDone = [&](const QString& version) { ran.append(version); };
    fb::Database db;
    db.attach(store.params());
    UpgradeContext context{db, templatesFolder()};
    // The chain starts from the store's own stamp, 3.15. The exception passes out of
    // RunUpgradeSteps unchanged.
    EXPECT_THROW(broken.RunUpgradeSteps(context, VersionNumber(ReadStoreVersion(db))), std::runtime_error);
    // stepDone fires only for steps that returned: 3.16, 3.17 and 4.00, and never for the throwing
    // 4.01.
    EXPECT_EQ(ran, (QStringList{"3.16", "3.17", "4.00"}));
    EXPECT_EQ(ReadStoreVersion(db), "4.00");
    db.detach();

    // Run again with the program's chain: from 4.00 on, to the end.
    EXPECT_EQ(upgrade(store.params()), versionsAbove(VersionNumber("4.00")));
    EXPECT_EQ(storeVersion(store.params()), "4.45");
    expectSameSchema(readSchema(store.params()), newStoreSchema());
}

TEST(UpgradeChain, AScriptThatFailedPartWayRunsAgainOnceTheStoreIsMended)
{
    // Rounding code 9 in option row 3 makes step 4.23 fail after it has added its PRICES columns,
    // while it handles the price row inserted here.
    OldStore store("4.21");
    // A price whose update cannot be stored while the rounding code of the
    // sale prices is broken: step 4.23 adds its columns, then fails on it.
    exec(store.params(),
         {"INSERT INTO PRICES (PRKEY, LTVR, PROD) VALUES (1, 5, 12.5)", "UPDATE OPTIONS SET VAL = '9' WHERE PRKEY = 3"});
    try {
        upgrade(store.params());
        ADD_FAILURE() << "step 4.23 passed";
    } catch (const ScriptError& e) {
        EXPECT_TRUE(e.cause().contains("rounding code 9")) << e.text().toStdString();
    }
    // The stamp stays at 4.21, yet the columns added before the failure remain. Rerunning 4.23
    // must therefore cope with columns that already exist.
    EXPECT_EQ(storeVersion(store.params()), "4.21");
    // The columns came before the failure and stay.
    EXPECT_EQ(scalar(store.params(),
                     "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PRICES'"
                     " AND RDB$FIELD_NAME IN ('GONELINK', 'SIGN')"),
              "2");
    // SIGN is still null for the existing price because the failing update was not kept.
    EXPECT_EQ(rows(store.params(), "SELECT SIGN FROM PRICES"), (QList<QStringList>{{QString()}}));

    exec(store.params(), {"UPDATE OPTIONS SET VAL = '1' WHERE PRKEY = 3"});
    // With the option set back to 1, the program's chain reruns 4.23 and then every later step.
    EXPECT_EQ(upgrade(store.params()), versionsAbove(VersionNumber("4.21")));
    EXPECT_EQ(storeVersion(store.params()), "4.45");
    // The rerun gives the price SIGN 2 and leaves its PROD of 12.5 as it was.
    EXPECT_EQ(rows(store.params(), "SELECT PRKEY, SIGN, PROD FROM PRICES"), (QList<QStringList>{{"1", "2", "12.5"}}));
    exec(store.params(), {"DELETE FROM PRICES"});
    expectSameSchema(readSchema(store.params()), newStoreSchema());
}

TEST(UpgradeChain, WhichStepsAStoreRuns)
{
    // Each case gives a stamp, the steps expected to run from it, and the stamp expected after the
    // upgrade.
    struct Case {
        QString stamp;
        QStringList steps;
        QString stampAfter;
    };
    // A stamp between two steps, such as 4.44, runs the next step. A stamp at or above the last
    // step runs nothing and keeps its value, so 4.50 stays 4.50.
    const QList<Case> cases = {
        {"4.37", {"4.40", "4.45"}, "4.45"},
        {"4.40", {"4.45"}, "4.45"},
        {"4.44", {"4.45"}, "4.45"},
        {"4.45", {}, "4.45"},
        {"4.50", {}, "4.50"}, // a newer store keeps its stamp
        {"3.09", versionsAbove(VersionNumber("3.09")), "4.45"},
    };
    for (const Case& c : cases) {
        // OldStore builds stores up to 4.40. Higher stamps are written over a 4.40 store; for
        // example, 4.44 is a 4.40 store stamped 4.44.
        const QString built = VersionNumber(c.stamp) > VersionNumber("4.40") ? QStringLiteral("4.40") : c.stamp;
        OldStore store(built);
        setStoreOption(store.params(), "DBVersion", c.stamp);
        EXPECT_EQ(upgrade(store.params()), c.steps) << c.stamp.toStdString();
        EXPECT_EQ(storeVersion(store.params()), c.stampAfter) << c.stamp.toStdString();
    }
}

TEST(UpgradeChain, AStoreWithoutStampStartsFromTheGivenNumber)
{
    OldStore store("4.33");
    setStoreOption(store.params(), "DBVersion", QString());
    fb::Database db;
    db.attach(store.params());
    EXPECT_EQ(UpgradeStore(db, templatesFolder(), VersionNumber("4.33")), (QStringList{"4.37", "4.40", "4.45"}));
    EXPECT_EQ(ReadStoreVersion(db), "4.45");
    db.detach();
}

// The stamps rewrite only DBVersion. The caption that OldStore writes and the Store_Price option
// set here keep their values.
TEST(UpgradeChain, OtherNamedOptionsAreKeptByTheStamps)
{
    OldStore store("4.37");
    setStoreOption(store.params(), "Store_Price", "1");
    upgrade(store.params());
    fb::Database db;
    db.attach(store.params());
    EXPECT_EQ(ReadStoreOption(db, "StoreCapt"), "Старый склад");
    EXPECT_EQ(ReadStoreOption(db, "Store_Price"), "1");
    EXPECT_EQ(ReadStoreOption(db, "DBVersion"), "4.45");
    db.detach();
}
