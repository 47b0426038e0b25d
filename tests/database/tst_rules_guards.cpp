// Guards against deleting (or demoting) rows that are still in use: each
// refuses with its own exception and message and leaves the store as it was;
// otherwise the row goes, with what belongs only to it.

#include "support/NewStore.h"

#include "db/fb/FbError.h"

#include <gtest/gtest.h>

namespace {

// One row of the parameterised table. The setup statements run in order on a fresh store, then the
// statement runs. The name serves as the test name and as its printed form.
struct GuardCase {
    const char* name;
    QStringList setup;
    const char* statement;
    const char* exception; // empty: the statement passes
    QList<std::pair<const char*, const char*>> checks; // query, first value afterwards
};

// GoogleTest finds this overload by argument lookup in the same namespace as GuardCase. It prints
// a failing parameter by its name only, so the QStringList and QList fields need no printers of
// their own.
void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.name;
}

// Maps each expected exception name to the text the server must report with it. The function-local
// static is built once, on the first call, and then shared by every case. Only names present in
// this map can be checked, because value() gives an empty QString for any other name.
const QMap<QString, QString>& messages()
{
    static const QMap<QString, QString> m = {
        {"E_PARTINUSE", "Фирма используется в документах!"},
        {"E_TVRINUSE", "Товар используется в документах!"},
        {"E_TVR_INCALCULATION", "Это наименование используется в справочнике калькуляции!"},
        {"E_USERINUSE", "Вы не можете удалить данного пользователя. Он используется в истории."},
        {"E_DELETE_LASTUSER", "Невозмoжно удалить последнего пользователя!"},
        {"E_DELETE_LASTADMIN", "Невозмoжно удалить последнего администратора!"},
        {"E_EDIT_LASTADMIN", "В базе данных должен быть хотя бы один администратор!"},
        {"E_REASONINUSE", "Нельзя удалить даный тип платежа! Он используется в документах!"},
        {"E_CANTDELETEREASON", "Этот тип платежа удалять нельзя!"},
        {"E_GROUP_NOT_EMPTY", "В группе содрежатся товары!"},
        {"E_DELETE_DEFAULT_GROUP", "Нельзя удалить группу по умолчанию!"},
    };
    return m;
}

// Carries no state of its own: each case builds its own store in the test body.
class RulesGuard : public ::testing::TestWithParam<GuardCase> { };

// Refusing cases must leave the store exactly as it was and report the named exception with its
// text. Passing cases just run the statement. Both then run their checks, which refusing rows
// leave empty.
TEST_P(RulesGuard, RefusesWhileInUse)
{
    const GuardCase& c = GetParam();
    // A new store per case keeps the rows of one case out of every other case.
    NewStore store;
    store.exec(c.setup);
    // An empty exception string converts to an empty QString, which selects the branch where the
    // statement has to pass.
    const QString exception = QString::fromUtf8(c.exception);
    if (!exception.isEmpty()) {
        // Taken after setup and compared after the refusal, so a guard that raises only after
        // changing rows still fails the case.
        const auto before = store.snapshot();
        // The error raised by the statement is what the following lines inspect.
        const fb::Error e = store.failure(c.statement);
        EXPECT_EQ(e.exceptionName(), exception) << e.text().toStdString();
        // The name, the raw exception message and the user-facing message are all held to the same
        // table text. For E_PARTINUSE, for example, that is the text listed for it in messages().
        EXPECT_EQ(e.exceptionMessage(), messages().value(exception));
        EXPECT_EQ(e.userMessage(), messages().value(exception));
        EXPECT_EQ(store.snapshot(), before);
    } else {
        store.exec(c.statement);
    }
    // Each check compares the first value of its query as text. LIST(PRKEY) therefore joins keys
    // with commas: "1,2" means reasons 1 and 2 remain.
    for (const auto& [query, value] : c.checks)
        EXPECT_EQ(store.scalar(query), value) << query;
}

// Shared setup fragments whose keys refer to one another. Document points at partner 101. Line
// puts goods 1 on document 1. Recipe lists goods 1 (KOL 3) in the recipe of Article, key 2. User
// is an ordinary user and Admin an administrator.
const QString Partner = "INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (101, 1, 'Поставщик')";
const QString Goods = "INSERT INTO TVR (PRKEY, LNAM) VALUES (1, 'Мука')";
const QString Article = "INSERT INTO TVR (PRKEY, LNAM, TYP, KOL) VALUES (2, 'Хлеб', 1, 5)";
const QString Recipe = "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (1, 1, 3, 2)";
const QString Document = "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (1, 9, '2024-03-01', 101)";
const QString Line = "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (1, 1, 1, 2)";
const QString User = "INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10001, 'Кассир', 0)";
const QString Admin = "INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10002, 'Директор', 1)";
const QString Reason = "INSERT INTO REASONS (PRKEY, TYP, REASON) VALUES (1001, 2, 'Аренда')";
const QString Group = "INSERT INTO GROUPS (PRKEY, LNAM) VALUES (10001, 'Бакалея')";

// The lambda turns each case's name into the test name, so the names must be unique and made only
// of letters, digits and underscores. Cases with an empty setup act on rows a new store already
// holds, as their expectations show: user 1, the only user and administrator; reasons 1 and 2; and
// default group 0. UnusedGoods shows that the stock card of goods 1 stays after the goods are
// deleted. ArticleTakesItsRecipe shows that deleting article 2 removes its recipe row 1 but keeps
// row 2, which belongs to article 3.
INSTANTIATE_TEST_SUITE_P(
    RulesGuards, RulesGuard,
    ::testing::Values(
        GuardCase{"PartnerWithADocument", {Partner, Document}, "DELETE FROM PARTS WHERE PRKEY = 101", "E_PARTINUSE", {}},
        GuardCase{"PartnerWithoutDocuments",
                  {Partner, Goods, "INSERT INTO IMPTVR (PRKEY, LNAM, TVR, LPART) VALUES (1, 'мука в/с', 1, 101)",
                   "INSERT INTO IMPTVR (PRKEY, LNAM, TVR, LPART) VALUES (2, 'мука 1 с', 1, 101)",
                   "INSERT INTO IMPTVR (PRKEY, LNAM, TVR, LPART) VALUES (3, 'мука', 1, 4)"},
                  "DELETE FROM PARTS WHERE PRKEY = 101",
                  "",
                  {{"SELECT COUNT(*) FROM PARTS WHERE PRKEY = 101", "0"}, {"SELECT LIST(PRKEY) FROM IMPTVR", "3"}}},
        GuardCase{"GoodsOnALine", {Partner, Goods, Document, Line}, "DELETE FROM TVR WHERE PRKEY = 1", "E_TVRINUSE", {}},
        GuardCase{"GoodsInARecipe", {Goods, Article, Recipe}, "DELETE FROM TVR WHERE PRKEY = 1", "E_TVR_INCALCULATION", {}},
        GuardCase{"GoodsOnALineAndInARecipe",
                  {Partner, Goods, Article, Recipe, Document, Line},
                  "DELETE FROM TVR WHERE PRKEY = 1",
                  "E_TVRINUSE",
                  {}},
        GuardCase{"UnusedGoods",
                  {Goods, "INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (1, 1, '2024-03-01')",
                   "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (1, 1, 1, 2, 3)",
                   "DELETE FROM DETAIL WHERE PRKEY = 1",
                   "INSERT INTO IMPTVR (PRKEY, LNAM, TVR, LPART) VALUES (1, 'мука в/с', 1, 101)",
                   "INSERT INTO IMPTVR (PRKEY, LNAM, TVR, LPART) VALUES (2, 'соль', 9, 101)"},
                  "DELETE FROM TVR WHERE PRKEY = 1",
                  "",
                  {{"SELECT COUNT(*) FROM TVR", "0"},
                   {"SELECT LIST(PRKEY) FROM IMPTVR", "2"},
                   {"SELECT COUNT(*) FROM KARTS WHERE TVR = 1", "1"}}}, // the card stays
        GuardCase{"ArticleTakesItsRecipe",
                  {Goods, Article, Recipe, "INSERT INTO TVR (PRKEY, LNAM, TYP, KOL) VALUES (3, 'Батон', 1, 1)",
                   "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (2, 1, 1, 3)"},
                  "DELETE FROM TVR WHERE PRKEY = 2",
                  "",
                  {{"SELECT LIST(PRKEY) FROM CALC_DETAIL", "2"}, {"SELECT COUNT(*) FROM TVR", "2"}}},
        GuardCase{"UserInTheHistory",
                  {User, "INSERT INTO HISTORY (PRKEY, LDOC, LUSER) VALUES (1, 1, 10001)"},
                  "DELETE FROM USERS WHERE PRKEY = 10001",
                  "E_USERINUSE",
                  {}},
        GuardCase{"TheOnlyUser", {}, "DELETE FROM USERS WHERE PRKEY = 1", "E_DELETE_LASTUSER", {}},
        GuardCase{"TheOnlyUserInTheHistory",
                  {"INSERT INTO HISTORY (PRKEY, LDOC, LUSER) VALUES (1, 1, 1)"},
                  "DELETE FROM USERS WHERE PRKEY = 1",
                  "E_USERINUSE",
                  {}},
        GuardCase{"TheOnlyAdministrator", {User}, "DELETE FROM USERS WHERE PRKEY = 1", "E_DELETE_LASTADMIN", {}},
        GuardCase{
            "AnOrdinaryUser", {User}, "DELETE FROM USERS WHERE PRKEY = 10001", "", {{"SELECT LIST(PRKEY) FROM USERS", "1"}}},
        GuardCase{"OneOfTwoAdministrators",
                  {Admin},
                  "DELETE FROM USERS WHERE PRKEY = 1",
                  "",
                  {{"SELECT LIST(PRKEY) FROM USERS", "10002"}}},
        GuardCase{"DemotingTheOnlyAdministrator", {User}, "UPDATE USERS SET ISADMIN = 0 WHERE PRKEY = 1", "E_EDIT_LASTADMIN", {}},
        GuardCase{"ClearingTheOnlyAdministrator", {}, "UPDATE USERS SET ISADMIN = NULL WHERE PRKEY = 1", "E_EDIT_LASTADMIN", {}},
        GuardCase{"RenamingTheOnlyAdministrator",
                  {},
                  "UPDATE USERS SET LNAM = 'Админ', ISADMIN = 1 WHERE PRKEY = 1",
                  "",
                  {{"SELECT LNAM FROM USERS", "Админ"}}},
        GuardCase{"DemotingOneOfTwoAdministrators",
                  {Admin},
                  "UPDATE USERS SET ISADMIN = 0 WHERE PRKEY = 1",
                  "",
                  {{"SELECT LIST(PRKEY) FROM USERS WHERE ISADMIN = 1", "10002"}}},
        GuardCase{"ReasonInUse",
                  {Reason, "INSERT INTO OPER (PRKEY, TYP, LREASON, SUM1) VALUES (1, 11, 1001, 5)"},
                  "DELETE FROM REASONS WHERE PRKEY = 1001",
                  "E_REASONINUSE",
                  {}},
        GuardCase{"BuiltInReason", {}, "DELETE FROM REASONS WHERE PRKEY = 1", "E_CANTDELETEREASON", {}},
        GuardCase{"BuiltInReasonInUse",
                  {"INSERT INTO OPER (PRKEY, TYP, LREASON, SUM1) VALUES (1, 10, 2, 5)"},
                  "DELETE FROM REASONS WHERE PRKEY = 2",
                  "E_REASONINUSE",
                  {}},
        GuardCase{
            "UnusedReason", {Reason}, "DELETE FROM REASONS WHERE PRKEY = 1001", "", {{"SELECT LIST(PRKEY) FROM REASONS", "1,2"}}},
        GuardCase{"GroupWithGoods",
                  {Group, "INSERT INTO TVR (PRKEY, LNAM, LGROUP) VALUES (1, 'Мука', 10001)"},
                  "DELETE FROM GROUPS WHERE PRKEY = 10001",
                  "E_GROUP_NOT_EMPTY",
                  {}},
        GuardCase{"DefaultGroup", {}, "DELETE FROM GROUPS WHERE PRKEY = 0", "E_DELETE_DEFAULT_GROUP", {}},
        GuardCase{"DefaultGroupWithGoods", {Goods}, "DELETE FROM GROUPS WHERE PRKEY = 0", "E_GROUP_NOT_EMPTY", {}},
        GuardCase{"EmptyGroup",
                  {Group, Goods},
                  "DELETE FROM GROUPS WHERE PRKEY = 10001",
                  "",
                  {{"SELECT LIST(PRKEY) FROM GROUPS", "0"}}}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

} // namespace
