// Rounding in the database: ROUND_N2/N3/N4 take the whole part off with a
// CAST to INTEGER (nearest, halves away from zero) and round the scaled
// fraction the same way, in floating point; ROUND and the ROUND_* procedures
// pick the number of decimals from the rounding codes of OPTIONS rows 1 to 4;
// the rounding triggers apply them to every stored amount.

#include "support/NewStore.h"

#include "core/Money.h"
#include "db/fb/FbError.h"

#include <gtest/gtest.h>

namespace {

// One store is created on first use and kept for the whole run, for the tests that only call
// procedures.
NewStore& store()
{
    static NewStore s;
    return s;
}

// A value read from the database, as a 4-decimal amount ("NULL" for NULL).
QString amount(const QString& text)
{
    // Passes the database text through Money, so the expected strings can be written as short
    // decimals such as "2.35" or "-2".
    return text.isNull() ? QStringLiteral("NULL") : Money::fromDouble(text.toDouble()).toPlainText();
}

// procedure and value are pasted into an EXECUTE PROCEDURE statement, so value may be the literal
// NULL.
struct RoundCase {
    const char* procedure;
    const char* value;
    const char* expected; // "NULL" for NULL
};

// Lets gtest show a failing case as procedure(value).
void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.procedure << "(" << c.value << ")";
}

class RulesRoundingFixed : public ::testing::TestWithParam<RoundCase> { };

TEST_P(RulesRoundingFixed, RoundsHalvesAwayFromZero)
{
    const RoundCase& c = GetParam();
    const QString result = store().scalar(QStringLiteral("EXECUTE PROCEDURE %1(%2)").arg(c.procedure, c.value));
    EXPECT_EQ(amount(result), c.expected);
}

INSTANTIATE_TEST_SUITE_P(RulesRounding, RulesRoundingFixed,
                         ::testing::Values(RoundCase{"ROUND_N2", "2.345", "2.35"}, RoundCase{"ROUND_N2", "-2.345", "-2.35"},
                                           RoundCase{"ROUND_N2", "0.125", "0.13"}, RoundCase{"ROUND_N2", "-0.125", "-0.13"},
                                           RoundCase{"ROUND_N2", "2.5", "2.5"}, RoundCase{"ROUND_N2", "1.994", "1.99"},
                                           RoundCase{"ROUND_N2", "-1.996", "-2"}, RoundCase{"ROUND_N2", "7", "7"},
                                           RoundCase{"ROUND_N2", "0", "0"},
                                           // 1.005 is 1.00499999999999989... as a double: just below the half.
                                           RoundCase{"ROUND_N2", "1.005", "1"}, RoundCase{"ROUND_N2", "-1.005", "-1"},
                                           RoundCase{"ROUND_N2", "NULL", "NULL"}, RoundCase{"ROUND_N3", "0.0625", "0.063"},
                                           RoundCase{"ROUND_N3", "-0.0625", "-0.063"}, RoundCase{"ROUND_N3", "12.3456", "12.346"},
                                           RoundCase{"ROUND_N3", "-12.3454", "-12.345"}, RoundCase{"ROUND_N3", "NULL", "NULL"},
                                           RoundCase{"ROUND_N4", "0.03125", "0.0313"},
                                           RoundCase{"ROUND_N4", "-0.03125", "-0.0313"},
                                           RoundCase{"ROUND_N4", "1.234567", "1.2346"},
                                           RoundCase{"ROUND_N4", "-1.234549", "-1.2345"}, RoundCase{"ROUND_N4", "NULL", "NULL"}),
                         [](const ::testing::TestParamInfo<RoundCase>& info) { return "Case" + std::to_string(info.index); });

// 2147483648 is one above the largest 32-bit integer, and the other two values lie further out.
// Each statement must throw, and its error text must mention overflow.
TEST(RulesRounding, ValuesOutsideTheIntegerRangeOverflow)
{
    for (const char* sql : {"EXECUTE PROCEDURE ROUND_N2(2147483648)", "EXECUTE PROCEDURE ROUND_N3(-3000000000)",
                            "EXECUTE PROCEDURE ROUND_N4(1e12)"}) {
        try {
            store().scalar(sql);
            ADD_FAILURE() << sql << " passed";
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.text().contains("overflow")) << e.text().toStdString();
        }
    }
}

// ROUND(x, n) by the code of OPTIONS row n, and what the rounding triggers store.
struct CodeCase {
    const char* code;
    const char* positive;
    const char* negative;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << "code " << c.code;
}

class RulesRoundingByOption : public ::testing::TestWithParam<CodeCase> { };

TEST_P(RulesRoundingByOption, QuantitiesFollowOptionRowOne)
{
    const CodeCase& c = GetParam();
    // The list gives the rounding codes of OPTIONS rows 1 to 4.
    NewStore s(0, {c.code, "3", "1", "1"});
    // Both the procedure with row 1 and ROUND_KOL follow row 1: codes 0 and 3 keep 4 decimals, 1
    // keeps 2, 2 keeps 3.
    EXPECT_EQ(amount(s.scalar("EXECUTE PROCEDURE ROUND(2.34567, 1)")), c.positive);
    EXPECT_EQ(amount(s.scalar("EXECUTE PROCEDURE ROUND_KOL(-2.34567)")), c.negative);
    // A line on a kind 9 document moves no stock, so only the rounding triggers act on KOL and
    // KOL2.
    s.exec({"INSERT INTO OPER (PRKEY, TYP) VALUES (1, 9)",
            "INSERT INTO DETAIL (PRKEY, LKOP, KOL, KOL2) VALUES (1, 1, 2.34567, -2.34567)"});
    EXPECT_EQ(amount(s.scalar("SELECT KOL FROM DETAIL")), c.positive);
    EXPECT_EQ(amount(s.scalar("SELECT KOL2 FROM DETAIL")), c.negative);
}

// Cases are named after their code, Code0 to Code3.
INSTANTIATE_TEST_SUITE_P(RulesRounding, RulesRoundingByOption,
                         ::testing::Values(CodeCase{"0", "2.3457", "-2.3457"}, CodeCase{"1", "2.35", "-2.35"},
                                           CodeCase{"2", "2.346", "-2.346"}, CodeCase{"3", "2.3457", "-2.3457"}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string("Code") + info.param.code; });

// Under code 1, 2.345 and -2.345 round away from zero and 1.005 drops to 1, because its double
// lies just below the half. Under code 0 the value stays at 4 decimals.
TEST(RulesRounding, TheExampleQuantities)
{
    NewStore twoDecimals(0, {"1", "3", "1", "1"});
    NewStore asIs(0, {"0", "3", "1", "1"});
    twoDecimals.exec({"INSERT INTO OPER (PRKEY, TYP) VALUES (1, 9)", "INSERT INTO DETAIL (PRKEY, LKOP, KOL) VALUES (1, 1, 2.345)",
                      "INSERT INTO DETAIL (PRKEY, LKOP, KOL) VALUES (2, 1, -2.345)",
                      "INSERT INTO DETAIL (PRKEY, LKOP, KOL) VALUES (3, 1, 1.005)"});
    asIs.exec({"INSERT INTO OPER (PRKEY, TYP) VALUES (1, 9)", "INSERT INTO DETAIL (PRKEY, LKOP, KOL) VALUES (1, 1, 2.345)"});
    QStringList stored;
    for (const QStringList& r : twoDecimals.rows("SELECT KOL FROM DETAIL ORDER BY PRKEY"))
        stored.append(amount(r[0]));
    EXPECT_EQ(stored, (QStringList{"2.35", "-2.35", "1"}));
    EXPECT_EQ(amount(asIs.scalar("SELECT KOL FROM DETAIL")), "2.345");
}

TEST(RulesRounding, EachColumnFollowsItsOption)
{
    // OPTIONS rows: 1 quantities, 2 purchase prices, 3 sale prices, 4 percents.
    // Two settings so that every row shows a precision of its own once.
    struct Setting {
        QStringList codes;
        // The text expected for 1.234567 in columns ruled by rows 1, 2, 3 and 4.
        QString kol, uch, prod, perc; // 1.234567 stored under each
    };
    // Under codes 1, 2, 3, 0 quantities keep 2 decimals, purchase prices 3, and sale prices and
    // percents 4; the second setting shifts the codes so that each row shows a different
    // precision.
    const QList<Setting> settings = {
        {{"1", "2", "3", "0"}, "1.23", "1.235", "1.2346", "1.2346"},
        {{"3", "0", "1", "2"}, "1.2346", "1.2346", "1.23", "1.235"},
    };
    const QString v = "1.234567";
    for (const Setting& st : settings) {
        SCOPED_TRACE(st.codes.join(',').toStdString());
        NewStore s(0, st.codes);
        // Writes the same value into every rounded column of each table, along with OPER's and
        // HISTORY's amounts.
        s.exec({"INSERT INTO OPER (PRKEY, TYP, SUCH, SPROD, SUM1, SUM2, SUM3) VALUES (1, 9, 1.234567, 1.234567,"
                " 1.234567, 1.234567, 1.234567)",
                "INSERT INTO DETAIL (PRKEY, LKOP, KOL, UCH, PERC, PROD, KOL2) VALUES (1, 1, 1.234567, 1.234567,"
                " 1.234567, 1.234567, 1.234567)",
                "INSERT INTO TVR (PRKEY, LNAM, KOL, UCH, PROD) VALUES (1, 'Товар', 1.234567, 1.234567, 1.234567)",
                "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (1, 1, 1.234567, 1.234567)",
                "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, UCH, LKOP) VALUES (1, 1, 1.234567, 1.234567, 1)",
                "INSERT INTO PRICES (PRKEY, LTVR, KOL, PROD, UCH, PERC) VALUES (1, 1, 1.234567, 1.234567,"
                " 1.234567, 1.234567)",
                "INSERT INTO HISTORY (PRKEY, LDOC, SUCH, SPROD, SUM1) VALUES (1, 1, 1.234567, 1.234567, 1.234567)"});

        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            // Takes the first row of the result, normalised; value(0) yields an empty list when
            // there are no rows, so a missing row fails the comparison.
            auto all = [&](const QString& sql) {
                QStringList out;
                for (const QString& x : s.rows(sql).value(0))
                    out.append(amount(x));
                return out;
            };
            EXPECT_EQ(all("SELECT KOL, UCH, PERC, PROD, KOL2 FROM DETAIL"),
                      (QStringList{st.kol, st.uch, st.perc, st.prod, st.kol}));
            EXPECT_EQ(all("SELECT KOL, UCH, PROD FROM TVR"), (QStringList{st.kol, st.uch, st.prod}));
            EXPECT_EQ(all("SELECT KOL, PROD FROM KARTS"), (QStringList{st.kol, st.prod}));
            EXPECT_EQ(all("SELECT KOL, UCH FROM CALC_DETAIL"), (QStringList{st.kol, st.uch}));
            EXPECT_EQ(all("SELECT KOL, PROD, UCH, PERC FROM PRICES"), (QStringList{st.kol, st.prod, st.uch, st.perc}));
            // Document totals: always 2 decimals; the other amounts are kept as given.
            EXPECT_EQ(all("SELECT SUCH, SPROD, SUM1 FROM OPER"), (QStringList{"1.23", "1.23", "1.23"}));
            // Raw text is compared here, so these columns must come back exactly as written.
            EXPECT_EQ(s.rows("SELECT SUM2, SUM3 FROM OPER").value(0), (QStringList{v, v}));
            EXPECT_EQ(s.rows("SELECT SUCH, SPROD, SUM1 FROM HISTORY").value(0), (QStringList{v, v, v}));
        };
        check("insert");

        // Updates are rounded again.
        s.exec({"UPDATE OPTIONS SET VAL = '3'", "UPDATE DETAIL SET KOL = 9.87654, UCH = 9.87654", "UPDATE TVR SET PROD = 9.87654",
                "UPDATE KARTS SET KOL = 9.87654", "UPDATE CALC_DETAIL SET UCH = 9.87654", "UPDATE PRICES SET PERC = 9.87654",
                "UPDATE OPER SET SUM1 = 9.87654"});
        EXPECT_EQ(amount(s.scalar("SELECT KOL FROM DETAIL")), "9.8765");
        EXPECT_EQ(amount(s.scalar("SELECT UCH FROM DETAIL")), "9.8765");
        EXPECT_EQ(amount(s.scalar("SELECT PROD FROM TVR")), "9.8765");
        EXPECT_EQ(amount(s.scalar("SELECT KOL FROM KARTS")), "9.8765");
        EXPECT_EQ(amount(s.scalar("SELECT UCH FROM CALC_DETAIL")), "9.8765");
        EXPECT_EQ(amount(s.scalar("SELECT PERC FROM PRICES")), "9.8765");
        EXPECT_EQ(amount(s.scalar("SELECT SUM1 FROM OPER")), "9.88");
    }
}

TEST(RulesRounding, AnUnknownCodeIsRefusedRatherThanStoringNull)
{
    // Code 7, a negative code, an empty code and a non-number must each make a quantity insert
    // fail with a conversion error, leaving DETAIL empty.
    for (const QString& code : {QStringLiteral("7"), QStringLiteral("-1"), QStringLiteral(""), QStringLiteral("x")}) {
        SCOPED_TRACE(code.toStdString());
        NewStore s(0, {code, "3", "1", "1"});
        s.exec("INSERT INTO OPER (PRKEY, TYP) VALUES (1, 9)");
        const fb::Error e = s.failure("INSERT INTO DETAIL (PRKEY, LKOP, KOL) VALUES (1, 1, 2)");
        EXPECT_TRUE(e.text().contains("conversion error")) << e.text().toStdString();
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM DETAIL"), "0");
        // A NULL needs no rounding, and the other rows still work.
        EXPECT_NO_THROW(s.exec("INSERT INTO DETAIL (PRKEY, LKOP, KOL, PROD) VALUES (1, 1, NULL, 2.345)"));
        EXPECT_EQ(amount(s.scalar("SELECT PROD FROM DETAIL")), "2.35");
    }
    // Calling the procedure directly reports which code and which OPTIONS row are at fault.
    NewStore s(0, {"7", "3", "1", "1"});
    const fb::Error e = s.failure("EXECUTE PROCEDURE ROUND_KOL(2)");
    EXPECT_TRUE(e.text().contains("rounding code 7 in OPTIONS row 1")) << e.text().toStdString();
}

} // namespace
