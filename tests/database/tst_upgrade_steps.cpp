// The steps that run program code: payments from paid sales (3.08), the
// rounding-option copy (3.10, 3.11) and the print templates (3.12, 4.37).

#include "tst_upgrade_support.h"

#include "core/ScriptedMessages.h"
#include "core/UserError.h"

#include <gtest/gtest.h>

using namespace upgradetest;

namespace {

// PURP1 text that step 3.08 gives to each payment it creates, compared word for word below.
const QString AutomaticPurpose = QStringLiteral("Автоматическое обновление программы");

// The program's chain with an extra step put in at its number.
UpgradeChain chainWith(qint64 upTo, const QString& version, UpgradeAction action)
{
    // Copies the program's steps up to upTo and puts the extra step before the first step with a
    // higher number. Given 3.105, the test below expects it between 3.10 and 3.11. If no copied
    // step has a higher number, the extra step is never added.
    UpgradeChain chain;
    bool added = false;
    for (const UpgradeStep& step : ProgramUpgradeChain().steps()) {
        // Steps come in increasing order, so the first step above upTo ends the copy.
        if (step.number > upTo)
            break;
        if (!added && step.number > VersionNumber(version)) {
            chain.RegisterUpgradeStep(version, VersionNumber(version), action);
            added = true;
        }
        chain.RegisterUpgradeStep(step.version, step.number, step.action);
    }
    return chain;
}

// The columns of an index of the store, in their order.
QStringList indexColumns(const fb::ConnectParams& params, const QString& index)
{
    // Column names in RDB$INDEX_SEGMENTS are padded, hence the TRIM. Ordering by position keeps
    // the order of a composite index, such as LNAM before EI.
    QStringList columns;
    for (const QStringList& row : rows(params,
                                       QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS"
                                                      " WHERE RDB$INDEX_NAME = '%1' ORDER BY RDB$FIELD_POSITION")
                                           .arg(index)))
        columns << row.value(0);
    return columns;
}

} // namespace

// ---------------------------------------------------------------- 3.08

TEST(UpgradeSalePayments, EveryPaidSaleWithoutPaymentGetsOne)
{
    // Sale 1 is paid and has a payment date. Sales 2 and 3 have a zero or null amount. Row 4 is
    // kind 1, not a sale. Sale 5 is already paid by row 6. Sale 7 is paid but has no payment date.
    // Only sales 1 and 7 should get a payment.
    OldStore store("3.04");
    exec(
        store.params(),
        {
            // key, kind, paid amount, number, date, payment date
            "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (1, 2, 150.5, '7', '2024-03-01', '2024-03-05 10:30:00')",
            "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (2, 2, 0, '8', '2024-03-01', NULL)",
            "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (3, 2, NULL, '9', '2024-03-01', NULL)",
            "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (4, 1, 80, '10', '2024-03-02', '2024-03-02')",
            "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (5, 2, 40, '11', '2024-03-03', '2024-03-04')",
            // sale 5 is paid by a payment of its own already
            "INSERT INTO OPER (PRKEY, TYP, SUM1, PURP1, LREASON, DAT1, NUM, LINK1) VALUES (6, 10, 40, 'Оплата', 2, '2024-03-04', '', 5)",
            "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (7, 2, 12.25, '12', '2024-03-06', NULL)",
            "SET GENERATOR OPER_PRKEY_GEN TO 7",
        });
    // While the guard lives, messages go to the scripted service instead of the user. An empty
    // list proves the step raised none.
    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    // The payments take keys 8 and 9 from the generator set to 7. For sale 7 the date check uses
    // IS NOT DISTINCT FROM, so its null payment date matches its payment's null date.
    EXPECT_EQ(upgrade(store.params(), chainUpTo(VersionNumber("3.08"))), (QStringList{"3.08"}));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(storeVersion(store.params()), "3.08");

    // key, kind, amount, purpose, reason, dated at the sale's payment date, number, paid sale
    EXPECT_EQ(rows(store.params(),
                   "SELECT P.PRKEY, P.TYP, P.SUM1, P.PURP1, P.LREASON,"
                   " IIF(P.DAT1 IS NOT DISTINCT FROM S.DAT3, 'payment date', 'other'), P.NUM, P.LINK1"
                   " FROM OPER P JOIN OPER S ON S.PRKEY = P.LINK1 WHERE P.PRKEY > 7 ORDER BY P.PRKEY"),
              (QList<QStringList>{{"8", "10", "150.5", AutomaticPurpose, "2", "payment date", "", "1"},
                                  {"9", "10", "12.25", AutomaticPurpose, "2", "payment date", "", "7"}}));
    // The sales themselves are unchanged.
    EXPECT_EQ(rows(store.params(), "SELECT PRKEY, SUM1 FROM OPER WHERE TYP = 2 ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "150.5"}, {"2", "0"}, {"3", QString()}, {"5", "40"}, {"7", "12.25"}}));

    // Run again, nothing more is added.
    setStoreOption(store.params(), "DBVersion", "3.04");
    // From a 3.04 stamp, 3.08 runs again but adds nothing. Every paid sale now has a linked
    // payment, so kind 10 stays at 3 rows: 6, 8 and 9.
    upgrade(store.params(), chainUpTo(VersionNumber("3.08")));
    EXPECT_EQ(scalar(store.params(), "SELECT COUNT(*) FROM OPER WHERE TYP = 10"), "3");
}

TEST(UpgradeSalePayments, AFailureNamesTheSaleKeepsNothingAndTheStepCountsAsDone)
{
    // A paid amount stored before amounts were rounded, too large for the
    // rounding of the payment that would carry it.
    OldStore store("2.09");
    // Sale 2's amount of 3000000000 cannot be carried by the rounded payment. Sale 1 alone would
    // have gone through.
    exec(store.params(),
         {
             "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (1, 2, 100, '1', '2024-03-01', '2024-03-01')",
             "INSERT INTO OPER (PRKEY, TYP, SUM1, NUM, DAT1, DAT3) VALUES (2, 2, 3000000000, '2', '2024-03-01', '2024-03-01')",
             "SET GENERATOR OPER_PRKEY_GEN TO 2",
         });
    // Bringing the store to 3.04 before the messages are captured means only the messages of 3.08
    // and later are counted.
    upgrade(store.params(), chainUpTo(VersionNumber("3.04")));

    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    // Step 3.08 reports as done even though it failed, and 3.09 runs after it.
    EXPECT_EQ(upgrade(store.params(), chainUpTo(VersionNumber("3.09"))), (QStringList{"3.08", "3.09"}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Information);
    // A single information message whose text is the failing sale's number, "2". No payment is
    // kept, not even sale 1's, so kind 10 has no rows.
    EXPECT_EQ(messages.shown[0].text, "2");
    EXPECT_EQ(scalar(store.params(), "SELECT COUNT(*) FROM OPER WHERE TYP = 10"), "0");
    EXPECT_EQ(storeVersion(store.params()), "3.09");
}

// ---------------------------------------------------------------- 3.10, 3.11

TEST(UpgradeRoundingOptions, RowsAreFilledFromTheNamedOptions)
{
    // options are the named options to write before the upgrade. rows are the expected VAL of
    // option rows 1 to 4, in key order.
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> options;
        QStringList rows;
    };
    // Rows 1 to 4 take ColumnFmt_Kol, _Uch, _Prod and _Percent, with defaults 1, 3, 1 and 1. In
    // "some set" only row 2 takes the option's 1. A value that is not a number, including an empty
    // one, falls back to the default.
    const QList<Case> cases = {
        {"none set: the defaults", {}, {"1", "3", "1", "1"}},
        {"all set",
         {{"ColumnFmt_Kol", "0"}, {"ColumnFmt_Uch", "2"}, {"ColumnFmt_Prod", "3"}, {"ColumnFmt_Percent", "0"}},
         {"0", "2", "3", "0"}},
        {"some set", {{"ColumnFmt_Uch", "1"}}, {"1", "1", "1", "1"}},
        {"not numbers: the defaults", {{"ColumnFmt_Kol", "x"}, {"ColumnFmt_Percent", ""}}, {"1", "3", "1", "1"}},
    };
    for (const Case& c : cases) {
        OldStore store("3.09");
        for (const auto& [name, value] : c.options)
            setStoreOption(store.params(), name, value);
        EXPECT_EQ(upgrade(store.params(), chainUpTo(VersionNumber("3.11"))), (QStringList{"3.10", "3.11"})) << c.name;
        QStringList values;
        for (const QStringList& r : rows(store.params(), "SELECT VAL FROM OPTIONS ORDER BY PRKEY"))
            values.append(r[0]);
        EXPECT_EQ(values, c.rows) << c.name;
        // Exactly four rows, keyed 1 to 4, whatever options were set.
        EXPECT_EQ(scalar(store.params(), "SELECT LIST(PRKEY) FROM OPTIONS"), "1,2,3,4") << c.name;
    }
}

TEST(UpgradeRoundingOptions, TheCopyOf311DoesNothingOnceRowOneIsSet)
{
    OldStore store("3.09");
    setStoreOption(store.params(), "ColumnFmt_Kol", "0");
    // Between 3.10 and 3.11 the named option changes: 3.11 must not copy it.
    const UpgradeChain chain = chainWith(VersionNumber("3.11"), "3.105", [](UpgradeContext& context) {
        WriteStoreOption(context.db, QStringLiteral("ColumnFmt_Kol"), QStringLiteral("2"));
    });
    EXPECT_EQ(upgrade(store.params(), chain), (QStringList{"3.10", "3.105", "3.11"}));
    EXPECT_EQ(scalar(store.params(), "SELECT VAL FROM OPTIONS WHERE PRKEY = 1"), "0");
}

TEST(UpgradeRoundingOptions, TheCopyOf311FillsRowsLeftEmpty)
{
    OldStore store("3.10");
    // All four rows are emptied. 3.11 then refills each of them: defaults for rows 1, 2 and 4, and
    // ColumnFmt_Prod's 2 for row 3, which gives "1,3,2,1".
    exec(store.params(), {"UPDATE OPTIONS SET VAL = ''"});
    setStoreOption(store.params(), "ColumnFmt_Prod", "2");
    EXPECT_EQ(upgrade(store.params(), chainUpTo(VersionNumber("3.11"))), (QStringList{"3.11"}));
    EXPECT_EQ(scalar(store.params(), "SELECT LIST(VAL, ',') FROM (SELECT VAL FROM OPTIONS ORDER BY PRKEY)"), "1,3,2,1");
}

TEST(UpgradeRoundingOptions, StockMovesAreRoundedByTheCopiedCodes)
{
    OldStore store("3.09");
    setStoreOption(store.params(), "ColumnFmt_Kol", "0");
    upgrade(store.params(), chainUpTo(VersionNumber("3.11")));
    exec(store.params(), {"INSERT INTO TVR (PRKEY, LNAM, KOL, UCH, PROD) VALUES (1, 'Мука', 2.34567, 1.23456, 9.87654)"});
    // With code 0 in row 1 and defaults elsewhere, the stored goods come out as KOL 2.34567 to
    // 2.3457, UCH 1.23456 to 1.2346 and PROD 9.87654 to 9.88.
    EXPECT_EQ(rows(store.params(), "SELECT KOL, UCH, PROD FROM TVR"), (QList<QStringList>{{"2.3457", "1.2346", "9.88"}}));
}

// ---------------------------------------------------------------- 3.12, 4.37

TEST(UpgradeTemplates, AStoreFromBelow312GetsTheProgramsTemplatesAt437)
{
    OldStore store("3.11");
    // Through 4.33 no step has filled PRINTFORMS yet. The rows come only from step 4.37.
    upgrade(store.params(), chainUpTo(VersionNumber("4.33")));
    EXPECT_EQ(scalar(store.params(), "SELECT COUNT(*) FROM PRINTFORMS"), "0");
    EXPECT_EQ(upgrade(store.params(), chainUpTo(VersionNumber("4.37"))), (QStringList{"4.37"}));
    QList<QStringList> expected;
    for (const StoreTemplate& t : NewStoreTemplates())
        expected.append({QString::number(t.key), QString::number(t.kind), t.name, t.extension});
    EXPECT_EQ(rows(store.params(), "SELECT PRKEY, LTYP, NAME, EXT FROM PRINTFORMS ORDER BY PRKEY"), expected);
}

TEST(UpgradeTemplates, TemplatesAStoreHasAreKeptAndMarkedAsDocFiles)
{
    OldStore store("4.33");
    // The store's own templates at keys 10 and 1001 have no extension before the step.
    exec(store.params(),
         {"INSERT INTO PRINTFORMS (PRKEY, LTYP, NAME, DATA) VALUES (10, 1, 'Моя накладная', 'abc')",
          "INSERT INTO PRINTFORMS (PRKEY, LTYP, NAME, DATA) VALUES (1001, 2, 'Своя', 'def')"});
    upgrade(store.params(), chainUpTo(VersionNumber("4.37")));
    const QList<QStringList> all = rows(store.params(), "SELECT PRKEY, NAME, EXT FROM PRINTFORMS ORDER BY PRKEY");
    // 13 rows: the store's 2 plus 11 of the program's 12 templates. Only 11 are added because the
    // store's own row at key 10 is kept in place of the program's template with that key.
    ASSERT_EQ(all.size(), 13);
    EXPECT_EQ(all.first(), (QStringList{"10", "Моя накладная", "doc"}));
    EXPECT_EQ(all.last(), (QStringList{"1001", "Своя", "doc"}));
    // The templates the store did not have, in their own formats.
    EXPECT_EQ(all[1], (QStringList{"20", NewStoreTemplates()[1].name, NewStoreTemplates()[1].extension}));
}

TEST(UpgradeTemplates, AMissingTemplateFileStopsTheStepAndItRunsAgainOnceTheFileIsThere)
{
    // An empty folder stands in for the template files, so step 4.37 finds none of them.
    QTemporaryDir folder;
    OldStore store("4.33");
    fb::Database db;
    db.attach(store.params());
    UpgradeChain chain = chainUpTo(VersionNumber("4.37"));
    UpgradeContext context{db, folder.path()};
    // The missing file raises UserError. The stamp stays 4.33 and no template row is kept, so the
    // step can run again.
    EXPECT_THROW(chain.RunUpgradeSteps(context, VersionNumber("4.33")), UserError);
    EXPECT_EQ(ReadStoreVersion(db), "4.33");
    EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"0"}}));

    // The same context and chain, now pointed at the real templates folder, run 4.37 and insert
    // all 12 templates.
    context.templatesFolder = templatesFolder();
    EXPECT_EQ(chain.RunUpgradeSteps(context, VersionNumber("4.33")), (QStringList{"4.37"}));
    EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"12"}}));
    db.detach();
}

// ---------------------------------------------------------------- data moved by scripts

TEST(UpgradeScripts, DataTheScriptsMove)
{
    OldStore store("4.07");
    // A service goods item with a null MINUS, which the later steps turn into 0.
    exec(store.params(), {"INSERT INTO TVR (PRKEY, LNAM, USLUG, MINUS) VALUES (1, 'Услуга', 1, NULL)"});
    // Stopping at 4.21 lets the price and the parts be inserted at that version, before the steps
    // that move their data run.
    upgrade(store.params(), chainUpTo(VersionNumber("4.21")));
    exec(store.params(),
         {
             "INSERT INTO PRICES (PRKEY, LTVR, PROD) VALUES (1, 1, 5)",
             "INSERT INTO PARTS (PRKEY, TYP, LNAM, BUFFERID) VALUES (101, 2, 'Покупатель А', 'B-1')",
             "INSERT INTO PARTS (PRKEY, TYP, LNAM, BUFFERID) VALUES (102, 1, 'Поставщик Б', 'S-1')",
             "INSERT INTO PARTS (PRKEY, TYP, LNAM, BUFFERID) VALUES (103, 2, 'Покупатель В', NULL)",
             "UPDATE PARTS SET BUFFERID = 'OWN' WHERE PRKEY = 0",
         });
    upgrade(store.params());
    // After the rest of the chain, the price has SIGN 2. Buyer parts, TYP 2, have their BUFFERID
    // moved into EBUFFERID. The supplier and row 0 keep theirs, and buyer 103 with no BUFFERID has
    // neither.
    EXPECT_EQ(rows(store.params(), "SELECT PRKEY, USLUG, MINUS FROM TVR"), (QList<QStringList>{{"1", "1", "0"}}));
    EXPECT_EQ(rows(store.params(), "SELECT PRKEY, SIGN FROM PRICES"), (QList<QStringList>{{"1", "2"}}));
    EXPECT_EQ(rows(store.params(),
                   "SELECT PRKEY, BUFFERID, EBUFFERID FROM PARTS WHERE PRKEY >= 0 AND"
                   " (BUFFERID IS NOT NULL OR EBUFFERID IS NOT NULL OR PRKEY > 100) ORDER BY PRKEY"),
              (QList<QStringList>{
                  {"0", "OWN", QString()}, {"101", QString(), "B-1"}, {"102", "S-1", QString()}, {"103", QString(), QString()}}));
}

TEST(UpgradeScripts, AddressesKeepTheirTextAndTakeUpTo100Characters)
{
    OldStore store("4.37");
    exec(store.params(), {"INSERT INTO PARTS (PRKEY, TYP, LNAM, ADDRESS) VALUES (101, 1, 'А', 'ул. Садовая, 1')"});
    // Before the upgrade an address of 61 characters is refused by the engine.
    EXPECT_THROW(
        exec(store.params(), {QStringLiteral("UPDATE PARTS SET ADDRESS = '%1' WHERE PRKEY = 101").arg(QString(61, 'a'))}),
        fb::Error);
    upgrade(store.params());
    // After the upgrade the address text is unchanged, and 100 characters fit, counted by
    // CHAR_LENGTH in characters rather than bytes.
    EXPECT_EQ(scalar(store.params(), "SELECT ADDRESS FROM PARTS WHERE PRKEY = 101"), "ул. Садовая, 1");
    exec(store.params(), {QStringLiteral("UPDATE PARTS SET ADDRESS = '%1' WHERE PRKEY = 101").arg(QString(100, QChar(0x0416)))});
    EXPECT_EQ(scalar(store.params(), "SELECT CHAR_LENGTH(ADDRESS) FROM PARTS WHERE PRKEY = 101"), "100");
}

TEST(UpgradeTemplates, AnOlderTextColumnOfTemplatesBecomesBytesKeepingEveryByte)
{
    // Older programs made the column DATA a text blob and stored the document's bytes in it.
    OldStore store("3.11");
    // PRINTFORMS is created the way older programs made it, with DATA as a text blob, on a store
    // whose chain has not yet reached the templates steps.
    exec(store.params(),
         {"CREATE TABLE PRINTFORMS (PRKEY INTEGER NOT NULL, LTYP INTEGER, NAME VARCHAR(100),"
          " DATA BLOB SUB_TYPE 1 SEGMENT SIZE 80, CONSTRAINT PRINTFORMS_PK PRIMARY KEY (PRKEY))"});
    const QByteArray legacy = QByteArray::fromHex("d0cf11e0a1b11ae1000098ffb3410d0a00");
    {
        fb::Database db;
        db.attach(store.params());
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(
            "INSERT INTO PRINTFORMS (PRKEY, LTYP, NAME, DATA) VALUES (10, 1, 'Накладная', CAST(:DATA AS BLOB SUB_TYPE 0))");
        // The bytes are bound as a parameter and cast to a binary blob in the statement, so they
        // go in as they are.
        st.setParam("DATA", legacy);
        st.execute();
        tr.commit();
        db.detach();
    }
    upgrade(store.params());

    // After the upgrade DATA is a binary blob, sub type 0, and still the fourth column, at
    // position 3.
    EXPECT_EQ(rows(store.params(),
                   "SELECT F.RDB$FIELD_SUB_TYPE, RF.RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS RF"
                   " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                   " WHERE RF.RDB$RELATION_NAME = 'PRINTFORMS' AND RF.RDB$FIELD_NAME = 'DATA'"),
              (QList<QStringList>{{"0", "3"}}));
    // The rows helper gives blob contents as lowercase hex, so the expected bytes go through toHex
    // as well. The kept row gets extension doc.
    EXPECT_EQ(rows(store.params(), "SELECT NAME, EXT, DATA FROM PRINTFORMS WHERE PRKEY = 10"),
              (QList<QStringList>{{"Накладная", "doc", QString::fromLatin1(legacy.toHex())}}));
    // A program template added beside the kept row holds its file's bytes exactly.
    const StoreTemplate& other = NewStoreTemplates()[1];
    QFile file(QDir(templatesFolder()).filePath(other.fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(scalar(store.params(), QStringLiteral("SELECT DATA FROM PRINTFORMS WHERE PRKEY = %1").arg(other.key)),
              QString::fromLatin1(file.readAll().toHex()));
    // Apart from the template it kept, the store is as a new one.
    Schema schema = readSchema(store.params());
    Schema expected = newStoreSchema();
    // The templates aspect is dropped on both sides because the store's own row at key 10 differs
    // from a new store's templates.
    schema.aspects.remove("templates");
    expected.aspects.remove("templates");
    expectSameSchema(schema, expected);
}

// ---------------------------------------------------------------- 4.45

TEST(UpgradeCards, SeveralCardsOfOneGoodsBecomeOneAndASecondCardIsRefused)
{
    OldStore store("4.40");
    // Card keys are PRKEY, goods is TVR, quantity is KOL and price is PROD.
    exec(store.params(),
         {
             // Two cards: the first keeps the sum and takes the newest price.
             "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (1, 1, 5, 2)",
             "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (2, 1, 3, 4)",
             // One card stays as it is.
             "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (3, 2, 7, 1)",
             // Three cards, one without a quantity.
             "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (4, 3, NULL, 5)",
             "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (5, 3, 2, 6)",
             "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (6, 3, 1, 9)",
         });
    EXPECT_EQ(upgrade(store.params()), QStringList{"4.45"});
    // Cards of one goods merge into the lowest key, summing KOL and taking PROD from the highest
    // key. Goods 1 gives 5+3=8 at price 4. Goods 3 counts the null as 0 and gives 0+2+1=3 at price
    // 9.
    EXPECT_EQ(rows(store.params(), "SELECT PRKEY, TVR, KOL, PROD FROM KARTS ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "1", "8", "4"}, {"3", "2", "7", "1"}, {"4", "3", "3", "9"}}));
    // After the merge a goods item may have only one card, so a second card for goods 2 is
    // refused.
    EXPECT_THROW(exec(store.params(), {"INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (7, 2, 1, 1)"}), fb::Error);
}

TEST(UpgradeGoodsIndexes, TheNamesAreIndexedAndTheCardsMoveAsBefore)
{
    OldStore store("4.40");
    // Before the upgrade, receipt 1 puts 5 units at price 2 on goods 1's card.
    exec(store.params(),
         {
             "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (1, 'Сахар', 'кг')",
             "INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (1, 1, '2024-03-01')",
             "INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (2, 2, '2024-03-02')",
             "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (1, 1, 1, 5, 2)",
         });
    EXPECT_EQ(upgrade(store.params()), QStringList{"4.45"});
    // Step 4.45 indexes the goods by name and unit, in that order, the details by goods, and the
    // goods by barcode.
    EXPECT_EQ(indexColumns(store.params(), "TVR_LNAM_EI"), (QStringList{"LNAM", "EI"}));
    EXPECT_EQ(indexColumns(store.params(), "DETAIL_TVR"), (QStringList{"TVR"}));
    EXPECT_EQ(indexColumns(store.params(), "TVR_BARCODE"), (QStringList{"BARCODE"}));
    exec(store.params(),
         {"INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (2, 1, 1, 3, 4)",
          "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (3, 2, 1, 6)"});
    // The card still follows the details as before: 5 + 3 received at price 4, minus 6 sold, gives
    // 2 units at the latest receipt's price of 4.
    EXPECT_EQ(rows(store.params(), "SELECT TVR, KOL, PROD FROM KARTS"), (QList<QStringList>{{"1", "2", "4"}}));
    // Selling 3 more would take the card below zero, and the engine refuses it.
    EXPECT_THROW(exec(store.params(), {"INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (4, 2, 1, 3)"}), fb::Error);
}

TEST(UpgradeLastStep, AStoreOfTheCurrentVersionFromAnEarlierLastStepRunsItOnce)
{
    // A store stamped 4.45 before the step made the goods' indexes and the
    // one card per goods: no revision.
    OldStore store("4.40");
    // A store stamped 4.45 but built at 4.40 carries revision 0 and lacks the last step's indexes
    // and card merge.
    setStoreOption(store.params(), "DBVersion", "4.45");
    fb::Database db;
    db.attach(store.params());
    // CompleteCurrentSchema returns true when it did work. It brings the store to
    // DatabaseRevision, so a second call has nothing left and returns false.
    EXPECT_TRUE(CompleteCurrentSchema(db, templatesFolder()));
    EXPECT_EQ(ReadStoreRevision(db), DatabaseRevision);
    EXPECT_FALSE(CompleteCurrentSchema(db, templatesFolder()));
    db.detach();
    expectSameSchema(readSchema(store.params()), newStoreSchema());
    EXPECT_EQ(storeVersion(store.params()), "4.45");

    // Below the current version it is the upgrade's work, which stamps the
    // revision with the version.
    OldStore older("4.40");
    db.attach(older.params());
    // Below the current version the call does nothing and returns false: revision stays 0 and
    // DETAIL_TVR is still missing.
    EXPECT_FALSE(CompleteCurrentSchema(db, templatesFolder()));
    EXPECT_EQ(ReadStoreRevision(db), 0);
    db.detach();
    EXPECT_EQ(scalar(older.params(), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'DETAIL_TVR'"), "0");
    // The upgrade itself runs 4.45 and stamps the revision with the version, which leaves nothing
    // for CompleteCurrentSchema.
    upgrade(older.params());
    db.attach(older.params());
    EXPECT_EQ(ReadStoreRevision(db), DatabaseRevision);
    EXPECT_FALSE(CompleteCurrentSchema(db, templatesFolder()));
    db.detach();

    // A new store is made at the current revision.
    CreatedStore created;
    db.attach(created.params());
    EXPECT_EQ(ReadStoreRevision(db), DatabaseRevision);
    EXPECT_FALSE(CompleteCurrentSchema(db, templatesFolder()));
    db.detach();
}

TEST(UpgradeLastStep, AStoreOfRevisionFiveGetsThePaymentsIndexAndItsIndexFiguresAnew)
{
    // As the last step left a store before payments were indexed by the
    // document they pay.
    CreatedStore store;
    // Dropping OPER_LINK1 and writing revision 5 leave the store as an earlier last step left it.
    // The twenty operations have distinct dates, one day apart.
    QStringList statements{"DROP INDEX OPER_LINK1"};
    for (int i = 1; i <= 20; ++i)
        statements
            << QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1) VALUES (%1, 1, CAST('2024-01-01' AS TIMESTAMP) + %1)").arg(i);
    exec(store.params(), statements);
    setStoreOption(store.params(), "DBRevision", "5");
    const QString figure = "SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'OPER_DAT1_DESC'";
    // The rows were inserted after the index was made, and its stored figure is still 0.
    ASSERT_EQ(scalar(store.params(), figure), "0");
    fb::Database db;
    db.attach(store.params());
    EXPECT_TRUE(CompleteCurrentSchema(db, templatesFolder()));
    EXPECT_EQ(ReadStoreRevision(db), DatabaseRevision);
    EXPECT_FALSE(CompleteCurrentSchema(db, templatesFolder()));
    db.detach();
    EXPECT_EQ(indexColumns(store.params(), "OPER_LINK1"), (QStringList{"LINK1"}));
    // The engine's figures of the indexes are those of the rows: 20 dates.
    EXPECT_NEAR(scalar(store.params(), figure).toDouble(), 1.0 / 20, 1e-6);
    exec(store.params(), {"DELETE FROM OPER"});
    expectSameSchema(readSchema(store.params()), newStoreSchema());
}
