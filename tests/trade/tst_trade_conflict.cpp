// Trade operations against another workstation through a private Firebird
// server: a row that the other connection holds makes the operation fail at
// once, and nothing of it is left half-written.
#include "TradeStore.h"

#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/ServerSuite.h"
#include "trade/Documents.h"
#include "trade/Payments.h"

namespace {

// Payment kinds passed to the prepayment, last-payment, deletion and prepayment-recording calls
// below. The first two values match TYP 11 of the setup's payment row 2.
const trade::PaymentKinds kSupplier{11, 11, 1};

// Two connections reach one database through the private server. other plays the other workstation
// and holds rows in holder, while dm works as this one, so a lock taken on one side is met by the
// other.
class TradeConflict : public ServerSuite {
protected:
    void SetUp() override
    {
        ServerSuite::SetUp();
        // Without a server the suite is skipped and nothing is attached. TearDown then finds other
        // not connected and leaves it alone.
        if (IsSkipped())
            return;
        // Supplier 101, its incoming document 1 of 60 with nothing paid, and its payment row 2 of
        // 100 dated 20.02.2024. The generator is moved past these keys so that rows the operations
        // add cannot collide with them.
        store.exec({"INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Молокозавод')",
                    "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM,SUCH,SPROD) VALUES (1,1,'2024-03-01',101,'7',60,60)",
                    "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUM1,LREASON) VALUES (2,11,'2024-02-20',101,100,0)",
                    "SET GENERATOR OPER_PRKEY_GEN TO 1000"});
        fb::ConnectParams params = store.params();
        // Both connections use the server's connection string for the store's file rather than the
        // file itself, which is what lets their locks meet.
        params.database = server->connectionString(store.path());
        params.password = server->password();
        other.attach(params);
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        dm->dbMain.attach(params);
    }
    void TearDown() override
    {
        // The holding transaction and this workstation's module end before other detaches, since
        // holder runs on other.
        holder.reset();
        dm.reset();
        if (other.isConnected())
            other.detach();
    }
    // The other workstation changes the row and keeps its transaction open.
    void holdRow(const QString& update)
    {
        // The update is left uncommitted, so the row stays locked until holder rolls back or is
        // replaced by the next call.
        holder = std::make_unique<fb::Transaction>(other);
        fb::Statement st(*holder);
        st.prepare(update);
        st.execute();
    }
    // Runs the operation while the row is held: refused at once (a held
    // document with the Russian refusal, another row with the server's lock
    // conflict), and the store as it was.
    void expectConflict(const std::function<void()>& operation, bool documentBusy = false)
    {
        const QList<QStringList> before = state();
        try {
            operation();
            ADD_FAILURE() << "the held row did not stop the operation";
        } catch (const trade::TradeError& e) {
            // documentBusy picks the failure expected. When the held row is the operation's own
            // document, the refusal with the Russian text is expected. Any other row gives the
            // server's lock conflict as an fb::Error.
            EXPECT_TRUE(documentBusy) << e.message().toStdString();
            EXPECT_EQ(int(e.reason()), int(trade::TradeError::Reason::DocumentBusy));
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Документ сейчас изменяют на другом рабочем месте")));
        } catch (const fb::Error& e) {
            EXPECT_FALSE(documentBusy) << e.text().toStdString();
            EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
        }
        // The held update was never committed, so both state() reads see the row as it was
        // committed. The rollback also frees the row for the rest of the test.
        holder->rollback();
        EXPECT_EQ(state(), before);
    }
    // The documents, payments and partners as the other workstation reads them.
    QList<QStringList> state()
    {
        // A short transaction of its own, committed at once, so the read sees only committed data
        // and leaves nothing open on other.
        fb::Transaction tr(other);
        fb::Statement st(tr);
        st.prepare("SELECT 'O', PRKEY, TYP, SUM1, DAT3, LINK1, NUM, PURP1 FROM OPER UNION ALL "
                   "SELECT 'P', PRKEY, TYP, NULL, NULL, NULL, NULL, LNAM FROM PARTS ORDER BY 1, 2");
        st.execute();
        QList<QStringList> rows;
        while (st.fetch()) {
            QStringList row;
            for (int i = 0; i < 8; ++i)
                row << NewStoreValueText(st.value(i));
            rows << row;
        }
        st.closeCursor();
        tr.commit();
        return rows;
    }
    QString scalar(const QString& sql)
    {
        fb::Transaction tr(other);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        // An empty string when the query returns no row.
        const QString value = st.fetch() ? NewStoreValueText(st.value(0)) : QString();
        st.closeCursor();
        tr.commit();
        return value;
    }

    TempRoot root;
    NewStore store;
    fb::Database other;
    std::unique_ptr<fb::Transaction> holder;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
};

TEST_F(TradeConflict, PaymentOfADocumentHeldElsewhere)
{
    holdRow("UPDATE OPER SET NUM='7a' WHERE PRKEY=1");
    expectConflict([&] { trade::RecordPayment(*dm, 1, trade::SupplierPaymentRule(*dm), QDate(2024, 3, 5), Money::fromInt(10)); },
                   true);
    // Released: the payment goes through.
    trade::RecordPayment(*dm, 1, trade::SupplierPaymentRule(*dm), QDate(2024, 3, 5), Money::fromInt(10));
    // Once the row is free, a payment of 10 against the document's 60 leaves SUM1 at 10.
    EXPECT_EQ(scalar("SELECT SUM1 FROM OPER WHERE PRKEY=1"), "10");
}

TEST_F(TradeConflict, PrepaymentHeldElsewhereIsNotUsedTwice)
{
    // First the payment row 2 itself is held, which gives the server's lock conflict. Then the
    // document is held, which gives the DocumentBusy refusal.
    holdRow("UPDATE OPER SET SUM1=40 WHERE PRKEY=2");
    expectConflict([&] { trade::ApplyPrepayment(*dm, kSupplier, {1, Money::fromInt(60), Money(), "x"}, 2); });
    holdRow("UPDATE OPER SET NUM='7a' WHERE PRKEY=1");
    expectConflict([&] { trade::ApplyPrepayment(*dm, kSupplier, {1, Money::fromInt(60), Money(), "x"}, 2); }, true);
}

TEST_F(TradeConflict, CancellingAPaymentHeldElsewhere)
{
    trade::RecordPayment(*dm, 1, trade::SupplierPaymentRule(*dm), QDate(2024, 3, 5), Money::fromInt(10));
    // The payment just recorded for document 1 of supplier 101 is the one the deletions below try
    // to cancel.
    const std::optional<trade::PaymentRow> last = trade::FindLastPayment(*dm, kSupplier, 1, 101);
    ASSERT_TRUE(last.has_value());
    // Holding the payment row gives a lock conflict, not the document refusal.
    holdRow(QStringLiteral("UPDATE OPER SET PURP1='x' WHERE PRKEY=%1").arg(last->key));
    expectConflict([&] { trade::DeletePayment(*dm, *last, {}); });
    // The paid document held elsewhere: its SUM1 cannot be lowered now.
    holdRow("UPDATE OPER SET NUM='7a' WHERE PRKEY=1");
    expectConflict([&] { trade::DeletePayment(*dm, *last, {}); }, true);
}

TEST_F(TradeConflict, SecondPrepaymentOfAPartnerHeldElsewhere)
{
    // Holding partner 101's row stops the new prepayment with the server's lock conflict, so
    // recording it writes to or locks that row.
    holdRow("UPDATE PARTS SET LNAM='Молокозавод ООО' WHERE PRKEY=101");
    expectConflict([&] { trade::RecordPrepayment(*dm, kSupplier, 101, "x", QDate(2024, 3, 5), Money::fromInt(5)); });
}

} // namespace
