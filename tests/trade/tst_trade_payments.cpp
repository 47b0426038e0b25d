// Payments, prepayments and their cancelling, written by the trade
// operations on a real store without any window.
#include "TradeStore.h"

#include "trade/Documents.h"
#include "trade/Numbering.h"
#include "trade/Payments.h"

#include "db/Query.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

namespace {

using trade::TradeError;
using Reason = trade::TradeError::Reason;

// Supplier payment kinds shared by the tests below; every payment or prepayment row they expect to
// be written carries TYP 11.
const trade::PaymentKinds kSupplier{11, 11, 1};

// Adds nothing to TradeStoreTest: the tests use its `store` for raw SQL and its `dm` module for
// the trade operations.
class TradePayments : public TradeStoreTest { };

// One way of applying a prepayment. The amounts are kept as text so they compare directly with the
// store's rows, which come back as strings. The applied amount is the smaller of the prepayment
// and what the document still owes: 100 against 60 owed gives 60, and 50 against 60 gives 50. With
// 45 already paid on a 60 document, 100 gives 15.
struct PrepaymentCase {
    const char* name;
    const char* prepayment; // SUM1 of the prepayment
    const char* documentPaid; // SUM1 of the document before (empty: NULL)
    const char* applied; // the payment row's SUM1
    const char* documentSum1; // the document's SUM1 after
    const char* left; // what is left of the prepayment ("" when deleted)
};

class ApplyPrepaymentCases : public TradePayments, public ::testing::WithParamInterface<PrepaymentCase> { };

// Applies prepayment 2 to income 1. It then checks the three rows involved: the document's totals,
// the new payment row and what remains of the prepayment.
TEST_P(ApplyPrepaymentCases, WritesDocumentPaymentAndRest)
{
    const PrepaymentCase c = GetParam();
    addIncome(1, "7", "60", QString::fromLatin1(c.documentPaid));
    addPrepayment(2, "2024-02-20", 101, QString::fromLatin1(c.prepayment));
    // The journal's view of document 1: its sum, what it believes is paid, and the text that
    // becomes the payment's PURP1.
    trade::PaidDocument document{1, Money::fromInt(60), Money::parse(QString::fromLatin1(c.documentPaid)), "Молокозавод, №7"};
    const trade::PrepaymentUse use = trade::ApplyPrepayment(*dm, kSupplier, document, 2);
    // The payment takes the prepayment's date, 20.02.2024, not the current date.
    EXPECT_EQ(use.date, QDate(2024, 2, 20));
    EXPECT_EQ(use.amount, Money::parse(QString::fromLatin1(c.applied)));
    // SUM1 on the document becomes the whole paid amount, for example 45 + 15 = 60. DAT3 takes the
    // prepayment's date.
    EXPECT_EQ(store.rows("SELECT SUM1, DAT3 FROM OPER WHERE PRKEY=1"),
              (QList<QStringList>{{c.documentSum1, "2024-02-20T00:00:00"}}));
    // The new row points at the document through LINK1 with LREASON 1. It is written with an empty
    // NUM.
    EXPECT_EQ(store.rows("SELECT TYP, SUM1, LREASON, DAT1, LINK1, PURP1, NUM FROM OPER WHERE LINK1=1"),
              (QList<QStringList>{{"11", c.applied, "1", "2024-02-20T00:00:00", "1", "Молокозавод, №7", ""}}));
    // The prepayment row is reduced by the applied amount (100 − 60 = 40), or deleted when used
    // up, in which case scalar yields "".
    EXPECT_EQ(store.scalar("SELECT SUM1 FROM OPER WHERE PRKEY=2"), QString::fromLatin1(c.left));
}

// The third argument names each instance after its case, so a failure names the case that broke.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyPrepaymentCases,
                         ::testing::Values(PrepaymentCase{"PartOfTheRest", "100", "", "60", "60", "40"},
                                           PrepaymentCase{"UsedUp", "50", "", "50", "50", ""},
                                           PrepaymentCase{"TheRestOfAPartPayment", "100", "45", "15", "60", "85"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each refusal is checked by expectRefusal against both the reason and the message shown to the
// user.
TEST_F(TradePayments, PrepaymentRefusalsLeaveTheStoreAsItWas)
{
    // Income of 60 with 20 already paid, so 40 is still owed.
    addIncome(1, "7", "60", "20");
    addPrepayment(2, "2024-02-20", 101, "100");
    // Builds a deferred call. `paid` is what the caller believes is paid, and `key` is the
    // document to be paid.
    const auto apply = [&](Money paid, int prepayment, int key = 1) {
        // Captures by value so each returned callable keeps its own arguments when expectRefusal
        // runs it later.
        return [=, this] { trade::ApplyPrepayment(*dm, kSupplier, {key, Money::fromInt(60), paid, "x"}, prepayment); };
    };
    // Paid 60 of 60: nothing is left to apply.
    expectRefusal(apply(Money::fromInt(60), 2), Reason::AlreadyPaid, PaymentMsg::AlreadyPaid);
    // Paid 70 of 60 is already more than the sum.
    expectRefusal(apply(Money::fromInt(70), 2), Reason::AlreadyOverpaid, PaymentMsg::AlreadyOverpaid);
    // No row with key 3 exists.
    expectRefusal(apply(Money::fromInt(20), 3), Reason::PrepaymentMissing, PaymentMsg::PrepaymentMissing);
    expectRefusal(apply(Money::fromInt(20), 2, 99), Reason::DocumentMissing, PaymentMsg::DocumentMissing);
    // Paid in full by another workstation since the journal read 20.
    store.exec("UPDATE OPER SET SUM1=60 WHERE PRKEY=1");
    // The caller still passes 20, yet the refusal follows the 60 now in the store. The check reads
    // the document again rather than trusting the passed figure.
    expectRefusal(apply(Money::fromInt(20), 2), Reason::AlreadyPaid, PaymentMsg::AlreadyPaid);
}

TEST_F(TradePayments, OnePrepaymentPerPartner)
{
    // Before anything is recorded, partner 101 has no prepayment.
    EXPECT_FALSE(trade::HasPrepayment(*dm, kSupplier, 101));
    trade::RecordPrepayment(*dm, kSupplier, 101, "Предоплата", QDate(2024, 3, 2), Money::parse("250.5"));
    EXPECT_TRUE(trade::HasPrepayment(*dm, kSupplier, 101));
    // A prepayment row has LREASON 0, no LINK1 and no NUM. LPART names the partner, where a
    // payment row would instead point at a document.
    EXPECT_EQ(store.rows("SELECT TYP, SUM1, LREASON, DAT1, LPART, PURP1, NUM, LINK1 FROM OPER WHERE LPART=101"),
              (QList<QStringList>{{"11", "250.5", "0", "2024-03-02T00:00:00", "101", "Предоплата", QString(), QString()}}));
    // Open prepayments are looked up by kind and partner, so partner 102 has none.
    EXPECT_EQ(trade::OpenPrepayments(*dm, 11, 101).size(), 1);
    EXPECT_TRUE(trade::OpenPrepayments(*dm, 11, 102).isEmpty());
    // A second prepayment for the same partner is refused, whatever its date or amount.
    expectRefusal([&] { trade::RecordPrepayment(*dm, kSupplier, 101, "x", QDate(2024, 3, 3), Money::fromInt(1)); },
                  Reason::PrepaymentExists, PaymentMsg::PrepaymentExists);
}

TEST_F(TradePayments, SupplierPaymentIsNumberedAndChecksWhatIsOwedNow)
{
    addIncome(1, "7", "60");
    // An existing TYP 11 row numbered 41, so the next payment is numbered 42.
    store.exec("INSERT INTO OPER (PRKEY,TYP,NUM,SUM1,DAT1) VALUES (3,11,'41',5,'2024-01-01')");
    const trade::PaymentRule rule = trade::SupplierPaymentRule(*dm);
    // Asserted because the NUM of 42 expected below depends on the rule being numbered.
    ASSERT_TRUE(rule.numbered);
    // Owed is the document's 60 less nothing paid. The partner name comes from the document's
    // partner.
    const trade::PaymentDue due = trade::ReadPaymentDue(*dm, 1, rule);
    EXPECT_EQ(due.owed, Money::fromInt(60));
    EXPECT_EQ(due.partnerName, "Молокозавод");

    trade::RecordPayment(*dm, 1, rule, QDate(2024, 3, 5), Money::fromInt(25));
    EXPECT_EQ(store.rows("SELECT SUM1, DAT3 FROM OPER WHERE PRKEY=1"), (QList<QStringList>{{"25", "2024-03-05T00:00:00"}}));
    // PURP1 is built from the partner's name, the document's number and the document's date.
    EXPECT_EQ(store.rows("SELECT TYP, SUM1, LREASON, DAT1, NUM, PURP1 FROM OPER WHERE LINK1=1"),
              (QList<QStringList>{{"11", "25", "1", "2024-03-05T00:00:00", "42", "Молокозавод, №7 от 01.03.2024"}}));

    // Another workstation paid 30 meanwhile: 35 is more than the 5 still owed.
    store.exec("UPDATE OPER SET SUM1=55 WHERE PRKEY=1");
    // 35 exceeds the 5 owed now, so RecordPayment must read the document again rather than use the
    // earlier PaymentDue.
    expectRefusal([&] { trade::RecordPayment(*dm, 1, rule, QDate(2024, 3, 6), Money::fromInt(35)); }, Reason::Overpayment,
                  PaymentMsg::Overpayment);
    // A key with no document is refused while reading what is due.
    expectRefusal([&] { trade::ReadPaymentDue(*dm, 99, rule); }, Reason::DocumentMissing, PaymentMsg::DocumentMissing);
    // A sale payment rule does not pay an incoming document of another kind.
    trade::PaymentRule sale = trade::SalePaymentRule();
    // Document 1 is an income, so a rule for documentKind 2 does not find it and answers
    // DocumentMissing.
    sale.documentKind = 2;
    expectRefusal([&] { trade::RecordPayment(*dm, 1, sale, QDate(2024, 3, 6), Money::fromInt(1)); }, Reason::DocumentMissing,
                  PaymentMsg::DocumentMissing);
}

TEST_F(TradePayments, CancellingTheLastPaymentRespectsSavedReports)
{
    addIncome(1, "7", "60");
    trade::RecordPayment(*dm, 1, trade::SupplierPaymentRule(*dm), QDate(2024, 3, 5), Money::fromInt(25));
    // The only payment is the 25 just recorded.
    const std::optional<trade::PaymentRow> last = trade::FindLastPayment(*dm, kSupplier, 1, 101);
    ASSERT_TRUE(last.has_value());
    EXPECT_FALSE(last->prepayment);
    EXPECT_EQ(last->sum, Money::fromInt(25));

    // Payments dated inside a saved report of kind 101 are protected. The guard carries one
    // message for prepayments and one for payments.
    const QList<trade::PaymentReportGuard> guards{{101, PaymentMsg::CashReportPrepayment, PaymentMsg::CashReportPayment}};
    // A TYP 101 report covering 1–31 March holds the payment's date of 5 March.
    store.exec("INSERT INTO OPER (PRKEY,TYP,DAT1,DAT2) VALUES (50,101,'2024-03-01','2024-03-31')");
    // The payment message is used because `last` is not a prepayment.
    expectRefusal([&] { trade::DeletePayment(*dm, *last, guards); }, Reason::ReportCovers, PaymentMsg::CashReportPayment);

    store.exec("DELETE FROM OPER WHERE PRKEY=50");
    // Once the report is gone, the deletion goes through.
    trade::DeletePayment(*dm, *last, guards);
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE LINK1=1"), "0");
    // The document's SUM1 falls back to 0 because its only payment was removed.
    EXPECT_EQ(store.scalar("SELECT SUM1 FROM OPER WHERE PRKEY=1"), "0");
    EXPECT_FALSE(trade::FindLastPayment(*dm, kSupplier, 1, 101).has_value());
    // Deleting the same row again finds nothing to delete.
    expectRefusal([&] { trade::DeletePayment(*dm, *last, guards); }, Reason::PaymentMissing, PaymentMsg::PaymentMissing);
}

// Documents the module's connection has read one by one outside any index
// (the engine's own count).
qint64 DocumentsReadWhole(TdtmdlDataStoreProto& dm)
{
    // A fresh transaction on each call, because Firebird keeps the MON$ tables' contents fixed for
    // the life of a transaction. A reused transaction would show stale counts.
    fb::Transaction tr(dm.dbMain);
    fb::Statement st(tr);
    // MON$RECORD_SEQ_READS counts rows read by natural scan. CURRENT_CONNECTION limits the sum to
    // dm's own attachment. COALESCE turns "no statistics yet" into 0.
    st.prepare(QStringLiteral("SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0) FROM MON$TABLE_STATS T\n"
                              "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID\n"
                              "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = T.MON$STAT_ID\n"
                              "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = 'OPER'"));
    st.execute();
    // −1 marks a missing row, which can never equal a real count.
    const qint64 reads = st.fetch() ? st.value(0).toLongLong() : -1;
    st.closeCursor();
    tr.commit();
    return reads;
}

// Whether a document is paid is found through the payments' index on the
// paid document, by the deletion's own check and by the triggers: a deletion
// costs the same in a store of a million documents as in a new one.
TEST_F(TradePayments, DeletionsFindTheDocumentsPaymentsWithoutReadingEveryDocument)
{
    // Incomes 1 to 4, each for 60.
    for (int key = 1; key <= 4; ++key)
        addIncome(key, QString::number(key), "60");
    const trade::PaymentRule rule = trade::SupplierPaymentRule(*dm);
    // Document 1 gets two payments (25, then 10), document 2 gets one of 10, and documents 3 and 4
    // stay unpaid.
    trade::RecordPayment(*dm, 1, rule, QDate(2024, 3, 5), Money::fromInt(25));
    trade::RecordPayment(*dm, 1, rule, QDate(2024, 3, 6), Money::fromInt(10));
    trade::RecordPayment(*dm, 2, rule, QDate(2024, 3, 6), Money::fromInt(10));
    // The newest payment of document 1 is the 10 from 6 March.
    const std::optional<trade::PaymentRow> last = trade::FindLastPayment(*dm, kSupplier, 1, 101);
    ASSERT_TRUE(last.has_value());
    const struct {
        const char* name;
        std::function<void()> deletion;
    } cases[] = {
        {"a paid document, refused",
         [&] {
             fb::Transaction tr(dm->dbMain);
             // Document 2 has a payment, so deleting it is refused. The transaction is never
             // committed.
             EXPECT_THROW(trade::DeleteGoodsDocument(tr, 2), TradeError);
         }},
        {"a document without payments",
         [&] {
             fb::Transaction tr(dm->dbMain);
             EXPECT_TRUE(trade::DeleteGoodsDocument(tr, 3));
             tr.commit();
         }},
        {"the last of two payments", [&] { trade::DeletePayment(*dm, *last, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An equal count before and after means neither the deletion's check nor the triggers
        // scanned OPER whole.
        const qint64 before = DocumentsReadWhole(*dm);
        c.deletion();
        EXPECT_EQ(DocumentsReadWhole(*dm), before);
    }
    // Document 3 is gone, document 1 shows 25 with the earlier date, and document 2 is unchanged.
    EXPECT_EQ(store.rows("SELECT PRKEY, SUM1, DAT3 FROM OPER WHERE PRKEY IN (1, 2, 3) ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "25", "2024-03-05T00:00:00"}, {"2", "10", "2024-03-06T00:00:00"}}));
}

struct NumberCase {
    // The newest row is key 6, inserted after key 5's '100'.
    const char* last; // NUM of the newest money-out row; nullptr: none
    const char* next;
};

class NextNumberCases : public TradeStoreTest, public ::testing::WithParamInterface<NumberCase> { };

// A newest number that is not a whole number is passed over: starting again
// at 1 would give numbers that were given this year already.
TEST_P(NextNumberCases, FollowTheNewestWholeNumberOfTheKind)
{
    // An older payment numbered 100, used when the newest number is not a whole number.
    store.exec("INSERT INTO OPER (PRKEY,TYP,NUM) VALUES (5,11,'100')");
    if (GetParam().last)
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM) VALUES (6,11,'%1')").arg(GetParam().last));
    // A row of another kind numbered 500 must not count for payments.
    store.exec("INSERT INTO OPER (PRKEY,TYP,NUM) VALUES (7,1,'500')");
    TPrivateQuery q(*dm);
    // For example " 9 " gives 10, since surrounding spaces are tolerated. "A7", "" and "б/н" pass
    // over to 100, giving 101.
    EXPECT_EQ(trade::NextPaymentNumber(*q), QString::fromUtf8(GetParam().next));
    // Releases the private query taken at construction.
    q.free();
}

// With no name generator, the instances are named by their index.
INSTANTIATE_TEST_SUITE_P(Cases, NextNumberCases,
                         ::testing::Values(NumberCase{nullptr, "101"}, NumberCase{"41", "42"}, NumberCase{" 9 ", "10"},
                                           NumberCase{"A7", "101"}, NumberCase{"", "101"}, NumberCase{"б/н", "101"}));

} // namespace
