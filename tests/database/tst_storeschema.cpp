// What makes a database a store of this program: the check every restored
// copy passes before it takes a store's place.
#include "tst_upgrade_support.h"

#include "database/StoreSchema.h"
#include "db/MasterDatabase.h"
#include "support/NewStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace upgradetest;

namespace {

QStringList problemsOf(const fb::ConnectParams& params)
{
    fb::Database db;
    db.attach(params);
    const QStringList problems = StoreSchema::StoreProblems(db);
    db.detach();
    return problems;
}

// Stores of every age are stores of this program: the older ones lack what
// the steps they have yet to run make, and are imported all the same.
TEST(StoreSchema, StoresOfEveryVersionPass)
{
    for (const QString version : {"", "2.04", "3.00", "3.12", "4.00", "4.25", "4.40"}) {
        SCOPED_TRACE(version.toStdString());
        const OldStore store(version);
        EXPECT_EQ(problemsOf(store.params()), QStringList{});
    }
    const CreatedStore created;
    EXPECT_EQ(problemsOf(created.params()), QStringList{});
    const NewStore store;
    EXPECT_EQ(problemsOf(store.params()), QStringList{});
    // The creation script's objects are all asked of a store of the program's version.
    const StoreSchema::Objects all = StoreSchema::ObjectsOfVersion(VersionNumber(DatabaseVersion), DatabaseRevision);
    EXPECT_TRUE(all.tables.contains("OPER") && all.tables.contains("PRICES"));
    EXPECT_TRUE(all.triggers.contains("DETAIL_BI_01") && all.procedures.contains("CHANGE_KART"));
    EXPECT_GE(all.triggers.size(), 30);
    // The oldest stores carry no version: what every store has is asked of them.
    const StoreSchema::Objects oldest = StoreSchema::ObjectsOfVersion(0, 0);
    EXPECT_TRUE(oldest.tables.contains("OPER") && !oldest.tables.contains("PRICES"));
}

struct DamageCase {
    const char* name;
    QStringList statements;
    QStringList problems;
    QString version; // written as the store's version when not empty
};
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreSchemaDamage : public ::testing::TestWithParam<DamageCase> { };

TEST_P(StoreSchemaDamage, WhatIsWrongIsNamed)
{
    const NewStore store;
    if (!GetParam().statements.isEmpty())
        store.exec(GetParam().statements);
    if (!GetParam().version.isEmpty()) {
        fb::Database db;
        db.attach(store.params());
        WriteStoreVersion(db, GetParam().version);
        db.detach();
    }
    EXPECT_EQ(problemsOf(store.params()), GetParam().problems);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreSchemaDamage,
    ::testing::Values(
        DamageCase{"InactiveIndex", {"ALTER INDEX TVR_BARCODE INACTIVE"}, {"не действуют индексы: TVR_BARCODE"}, ""},
        DamageCase{"MissingTrigger", {"DROP TRIGGER DETAIL_BD_02"}, {"нет триггеров: DETAIL_BD_02"}, ""},
        DamageCase{"MissingProcedure", {"DROP PROCEDURE FRMDEMAND_SEL_ALL"}, {"нет процедур: FRMDEMAND_SEL_ALL"}, ""},
        DamageCase{"MissingTable", {"DROP TABLE PRINTFORMS"}, {"нет таблиц: PRINTFORMS"}, ""},
        DamageCase{"NewerVersion", {}, {"версия базы данных 4.46 старше данной программы"}, "4.46"},
        DamageCase{"WrongVersion", {}, {"неверная версия базы данных: \"четыре\""}, "четыре"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(StoreSchema, TheMasterListIsNoStore)
{
    QTemporaryDir dir;
    fb::ConnectParams master;
    master.database = dir.filePath("fb_util.ssm");
    master.dialect = 3;
    MasterDatabase::Create(master);
    const QStringList problems = problemsOf(master);
    ASSERT_EQ(problems.size(), 3) << problems.join("|").toStdString();
    EXPECT_EQ(problems[0], "нет строки настроек склада");
    EXPECT_TRUE(problems[1].startsWith("нет таблиц: DETAIL, HISTORY, IMPTVR, KARTS, OPER, PARTS, TVR, USERS"))
        << problems[1].toStdString();
    EXPECT_TRUE(problems[2].startsWith("нет триггеров: ")) << problems[2].toStdString();
}

TEST(StoreSchema, ObjectsAreReadFromEveryFormOfCreate)
{
    const StoreSchema::Objects objects
        = StoreSchema::ObjectsCreatedBy("CREATE TABLE A (X INTEGER);\n"
                                        "create or alter trigger t_1 for A active before insert as begin end\n"
                                        "RECREATE PROCEDURE P$1 AS BEGIN END\n"
                                        "EXECUTE STATEMENT 'CREATE TABLE \"B\" (Y INTEGER)';\n"
                                        "CREATE INDEX I ON A (X); CREATE GENERATOR G;");
    EXPECT_EQ(objects.tables, (QSet<QString>{"A", "B"}));
    EXPECT_EQ(objects.triggers, QSet<QString>{"T_1"});
    EXPECT_EQ(objects.procedures, QSet<QString>{"P$1"});
}

} // namespace
