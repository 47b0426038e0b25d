// Result sets served to the journals and the ordering pane.

#include "support/NewStore.h"

#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The expected rows show every prepayment (type -10) whatever its date, then the period's sales
// (type 2), latest date first. Prepayment 3 and sale 15 belong to partner 999, which has no PARTS
// row, and neither is listed. Sale 13 falls before the period and document 16 is another type, so
// neither is listed either.
TEST(RulesBrowse, IssueJournalListsPrepaymentsThenTheDocumentsOfThePeriod)
{
    NewStore store;
    store.exec({
        "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (101, 2, 'Бета')",
        "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (102, 2, 'Альфа')",
        // prepayments, whatever their date; one of a partner that no longer exists
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, SUM1) VALUES (1, -10, '2023-12-01', 101, 50)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, SUM1) VALUES (2, -10, '2024-05-01', 102, 70)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, SUM1) VALUES (3, -10, '2024-03-05', 999, 10)",
        // sales
        "INSERT INTO OPER (PRKEY, TYP, NUM, DAT1, DAT2, DAT3, LPART, SUCH, SPROD, ETC, SUM1)"
        " VALUES (10, 2, '15', '2024-03-05', '2024-03-06', '2024-03-07', 101, 80, 100, 'COMMENT=срочно', 40)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (11, 2, '2024-03-05', 102)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (12, 2, '2024-03-10', 101)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (13, 2, '2024-02-29', 101)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (14, 2, '2024-03-31', 101)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (15, 2, '2024-03-15', 999)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (16, 1, '2024-03-15', 101)",
    });
    // The same procedure call serves both queries below; the second filters the procedure's output
    // with WHERE instead of passing another argument.
    const QString call = "FROM FRMISSUEBROWSER_SEL(2, '2024-03-01', '2024-03-31', -10)";
    // The first two rows are the prepayments 2 (of 2024-05-01) and 1 (of 2023-12-01), so neither's
    // date is tested against the period.
    EXPECT_EQ(
        store.rows("SELECT OOPRKEY, OPLNAM " + call),
        (QList<QStringList>{{"2", "Альфа"}, {"1", "Бета"}, {"14", "Бета"}, {"12", "Бета"}, {"11", "Альфа"}, {"10", "Бета"}}));
    // Each input column of document 10 comes back unchanged under its OO name. The DATE values
    // come back as "2024-03-05T00:00:00", and OPLNAM is the partner's name joined from PARTS.
    EXPECT_EQ(store.rows("SELECT OOPRKEY, OOTYP, OONUM, OODAT1, OODAT2, OODAT3, OOLPART, OOSUCH, OOSPROD, OOETC,"
                         " OOSUM1, OPLNAM "
                         + call + " WHERE OOPRKEY = 10"),
              (QList<QStringList>{{"10", "2", "15", "2024-03-05T00:00:00", "2024-03-06T00:00:00", "2024-03-07T00:00:00", "101",
                                   "80", "100", "COMMENT=срочно", "40", "Бета"}}));
}

// Builds a fresh store for each test, since gtest constructs the fixture anew per test. It holds
// suppliers 101 and 102, customers 103 and 104, five goods, recipes in CALC_DETAIL, receipts (type
// 1), issues (type 2), types 7 and 8, and requests (type 9).
class RulesDemand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In the requests, OPER INT1 and INT2 mark a document in work only as 1 and 0 (document
        // 20) or 1 and NULL (document 21). A DETAIL line with INT1 0 is closed.
        store.exec({
            "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (101, 1, 'Мельница')",
            "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (102, 1, 'Элеватор')",
            "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (103, 2, 'Бета')",
            "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (104, 2, 'Альфа')",
            "INSERT INTO GROUPS (PRKEY, LNAM) VALUES (10001, 'Бакалея')",
            "INSERT INTO TVR (PRKEY, LNAM, EI, BARCODE, LGROUP, ETC) VALUES (1, 'Мука', 'кг', '001', 10001,"
            " 'DEMAND_LIMIT=5')",
            "INSERT INTO TVR (PRKEY, LNAM, EI, TYP, KOL, PROD) VALUES (2, 'Хлеб', 'шт', 1, 5, 10)",
            "INSERT INTO TVR (PRKEY, LNAM, LGROUP) VALUES (3, 'Соль', 10001)",
            "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (4, 'Яйца', 'шт')",
            "INSERT INTO TVR (PRKEY, LNAM, TYP, KOL) VALUES (5, 'Торт', 1, 2)",
            "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (1, 1, 3, 2)", // bread: 3 flour per 5
            "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (2, 3, 1, 2)", //        1 salt per 5
            "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (3, 1, 1, 5)", // cake: 1 flour per 2
            "INSERT INTO OPER (PRKEY, TYP, DAT1, DAT2, LPART) VALUES (1, 1, '2024-02-01', '2024-02-01', 101)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (1, 1, 1, 20, 1, 1.5)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (2, 1, 4, 30, 0.1, 0.2)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (3, 1, 3, 10, 0.5, 0.7)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, DAT2, LPART) VALUES (2, 1, '2024-03-02', '2024-03-02', 102)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (4, 2, 1, 10, 2, 2.5)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (3, 2, '2024-03-05', 103)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (5, 3, 1, 4)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (6, 3, 4, 3)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (4, 2, '2024-01-15', 103)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (7, 4, 1, 1)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (6, 8, '2024-03-06', 0)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1) VALUES (5, 7, '2024-03-06', 0, 6)",
            "SET GENERATOR DETAIL_PRKEY_GEN TO 100",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (8, 5, 2, 5, 10)", // 3 flour, 1 salt
            // customer requests: in work, postponed, archived
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1, INT2) VALUES (20, 9, '2024-03-07', 103, 1, 0)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (20, 20, 1, 6, 1, 1)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (21, 20, 2, 10, NULL, 1)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (22, 20, 4, 7, NULL, 1)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (23, 20, 1, 50, 0, 0)", // closed line
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1, INT2) VALUES (21, 9, '2024-03-08', 104, 1, NULL)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (24, 21, 1, 2, NULL, 1)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (25, 21, 5, 4, 0, 1)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1, INT2) VALUES (22, 9, '2024-03-08', 104, 0, 0)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (26, 22, 1, 100, 0, 1)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1, INT2) VALUES (23, 9, '2024-03-09', 104, 1, 1)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, KOL2, INT1) VALUES (27, 23, 1, 200, 0, 1)",
        });
    }

    // Returns the ordering pane's eleven columns from the given procedure. The four leading
    // numbers are document types that appear in the fixture's OPER rows.
    QList<QStringList> demand(const QString& procedure, const QString& extra = QString()) const
    {
        // %2 goes straight after the period's end, so an extra argument must bring its own comma.
        // For example, ", 10001" gives "..., '2024-03-31', 10001)".
        return store.rows(QStringLiteral("SELECT OVTPRKEY, OVTLNAM, OVTEI, OVTBARCODE, OVTTYP, OVTETC, OKKOL, OUCH,"
                                         " OUCH2, OAVGSELL, OORDER FROM %1(1, 2, 8, 9, '2024-03-01', '2024-03-31'%2)")
                              .arg(procedure, extra));
    }

    // demand() is const and calls rows() on this member, so rows() has to be callable on a const
    // NewStore.
    NewStore store;
};

TEST_F(RulesDemand, RequestsForAGoodsByPartnerAndLineGoods)
{
    // The rows are sorted, as QStringLists compare item by item, so the test checks what the
    // procedure returns and not its order. The two equal 104 rows stay side by side.
    auto requests = [&](int tvr) {
        // The 9 is the request document type used by the fixture.
        auto r = store.rows(QStringLiteral("SELECT OLPART, OLNAM, OKOL FROM TFRMDEMAND_DOCSEL(9, %1)").arg(tvr));
        std::sort(r.begin(), r.end());
        return r;
    };
    // Flour: its own open rest, and what the open bread and cake need
    // (postponed, archived and closed requests do not count).
    EXPECT_EQ(requests(1),
              (QList<QStringList>{{"103", "Бета", "5"}, // flour 6 - 1
                                  {"103", "Бета", "6"}, // bread 10 × 3 / 5
                                  {"104", "Альфа", "2"}, // flour 2, nothing delivered yet
                                  {"104", "Альфа", "2"}})); // cake 4 × 1 / 2
    // Bread asked for itself counts once, however long its recipe.
    EXPECT_EQ(requests(2), (QList<QStringList>{{"103", "Бета", "10"}}));
    EXPECT_EQ(requests(3), (QList<QStringList>{{"103", "Бета", "2"}})); // salt: bread 10 × 1 / 5
    // Goods 6 has no TVR row, and the procedure returns no row for it rather than failing.
    EXPECT_TRUE(requests(6).isEmpty());
}

TEST_F(RulesDemand, OrderingPaneRows)
{
    // 22 is 30 received (20 + 10), less 4 and 1 issued, less 3 used for bread. The prices 2 and
    // 2.5 are those of receipt 2, dated 2024-03-02. 7 is 4 + 3, and 15 is 5 + 2 + 6 + 2. The
    // columns follow demand()'s SELECT list.
    const QStringList flour = {"1", "Мука", "кг", "001", "0", "DEMAND_LIMIT=5", "22", "2", "2.5", "7", "15"};
    // Flour: 30 received, 4 + 1 issued, 3 used for bread; the latest receipt's prices;
    // 4 issued and 3 written off in the period; requested 5 + 2 itself, 6 for bread, 2 for cake.
    // Bread: an article, never received; its own requests are not ordered.
    const QList<QStringList> rows = {
        flour,
        {"3", "Соль", "", "", "0", "", "9", "0.5", "0.7", "1", "2"},
        {"2", "Хлеб", "шт", "", "1", "", "5", "", "", "0", "0"},
        {"4", "Яйца", "шт", "", "0", "", "27", "0.1", "0.2", "3", "7"},
    }; // by name
    // The rows are ordered by name: Мука, Соль, Хлеб, Яйца.
    EXPECT_EQ(demand("FRMDEMAND_SEL"), rows);
    // FRMDEMAND_SEL_ANY must give exactly the rows of FRMDEMAND_SEL.
    EXPECT_EQ(demand("FRMDEMAND_SEL_ANY"), rows);
    // Flour and salt are the goods in group 10001.
    EXPECT_EQ(demand("FRMDEMAND_SEL_GROUP", ", 10001"), (QList<QStringList>{rows[0], rows[1]}));
    // Group 0 picks the goods with no LGROUP, which are bread and eggs.
    EXPECT_EQ(demand("FRMDEMAND_SEL_GROUP", ", 0"), (QList<QStringList>{rows[2], rows[3]}));
    // Received from a supplier in the period (by the receipt date DAT2).
    EXPECT_EQ(demand("FRMDEMAND_SEL_PART", ", 102"), (QList<QStringList>{rows[0]}));
    // Supplier 101's only receipt is dated 2024-02-01, before the period, so no goods qualify.
    EXPECT_TRUE(demand("FRMDEMAND_SEL_PART", ", 101").isEmpty());
    // Issued or written off in the period.
    EXPECT_EQ(demand("FRMDEMAND_SEL_ALL"), (QList<QStringList>{rows[0], rows[1], rows[3]}));
}

// The whole catalog, read in one grouped pass, lists what the goods-by-goods
// list (FRMDEMAND_SEL) lists: receipts of one day told apart by their line,
// an undated receipt behind the dated ones, lines without quantity or goods,
// a card without lines.
TEST_F(RulesDemand, TheWholeCatalogListsWhatTheGoodsByGoodsListLists)
{
    store.exec({
        "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (7, 'Перец', 'кг')",
        "INSERT INTO TVR (PRKEY, LNAM, EI, ETC) VALUES (8, 'Уксус', 'л', 'DEMAND_LIMIT=2')",
        "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (80, 8, 0, 3)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (31, 1, '2024-03-10', 101)",
        "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (30, 1, '2024-03-10', 102)",
        "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (40, 31, 4, 5, 0.3, 0.35)",
        "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (41, 30, 4, 5, 0.4, 0.45)",
        "INSERT INTO OPER (PRKEY, TYP, LPART) VALUES (32, 1, 101)",
        "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (42, 32, 3, 1, 9, 9.5)",
        "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (43, 32, 7, 2, 4, 4.5)",
        "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (44, 3, 1, NULL)",
        "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (45, 3, NULL, 2)",
    });
    const QList<QStringList> rows = demand("FRMDEMAND_SEL_ANY");
    EXPECT_EQ(rows, demand("FRMDEMAND_SEL"));
    // An ASSERT stops the test before the indexed reads below if the count differs.
    ASSERT_EQ(rows.size(), 6);
    // Pepper comes only in the undated receipt, so that receipt's prices and its 2 are used.
    EXPECT_EQ(rows[1], (QStringList{"7", "Перец", "кг", "", "0", "", "2", "4", "4.5", "0", "0"}));
    // Vinegar is listed for its card alone; its card holds 0, and with no receipt it has no
    // prices.
    EXPECT_EQ(rows[3], (QStringList{"8", "Уксус", "л", "", "0", "DEMAND_LIMIT=2", "0", "", "", "0", "0"}));
    EXPECT_EQ(rows[5], (QStringList{"4", "Яйца", "шт", "", "0", "", "37", "0.4", "0.45", "3", "7"}));
}

// The whole catalog reads DETAIL once in its stored order, never a goods'
// lines through the index on their goods.
TEST(DemandPlans, TheWholeCatalogReadsTheLinesOnce)
{
    NewStore store;
    // Fills the store through fillForPlans before the plan is read.
    store.fillForPlans();
    const QString source = store.scalar("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                        "WHERE RDB$PROCEDURE_NAME = 'FRMDEMAND_SEL_ANY'");
    // The statement of its FOR loop, up to its INTO.
    const qsizetype from = source.indexOf("FOR SELECT");
    // The search starts at the FOR SELECT, so an earlier INTO in the source cannot end the
    // statement.
    const qsizetype to = source.indexOf(" INTO ", from);
    // Both positions must have been found and be in order, or mid() below would cut nonsense.
    ASSERT_TRUE(from >= 0 && to > from);
    // Adding 4 skips "FOR ", so the text starts at SELECT and ends before " INTO ". For example,
    // FOR at 100 gives SELECT at 104.
    const QString sql = source.mid(from + 4, to - from - 4);
    fb::Database db;
    db.attach(store.params());
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(sql);
    const QString plan = st.plan();
    // "D NATURAL" in the plan means the lines, under alias D, are read in their stored order.
    EXPECT_TRUE(plan.contains("D NATURAL")) << plan.toStdString();
    // No index whose name begins with DETAIL_ may appear in the plan.
    EXPECT_FALSE(plan.contains("DETAIL_")) << plan.toStdString();
    // The prepared statement is released while its transaction is still open, before the commit
    // and detach.
    st.unprepare();
    tr.commit();
    db.detach();
}

} // namespace
