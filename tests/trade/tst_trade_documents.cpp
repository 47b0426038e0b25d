// Document writes, deletion probes, stock look-ups and price-tag scratch
// documents of the trade operations, on a real store without any window.
#include "TradeStore.h"

#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Documents.h"
#include "trade/Stock.h"

#include <functional>

namespace {

using Reason = trade::TradeError::Reason;

// Adds goods 1 (milk) and 2 (bread) to the two-supplier store. The tests below use these keys.
class TradeDocuments : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        store.exec({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (1,'Молоко','л',0,0,0,0)",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (2,'Хлеб','шт',0,0,0,0)"});
    }
};

TEST_F(TradeDocuments, DeletionProbeRefusesAPaidDocumentAndDeletesNothing)
{
    // Documents 1 and 2 of supplier 101 and a payment row 3 whose LINK1 points at document 1, so
    // only document 1 counts as paid.
    addIncome(1, "7", "60");
    addIncome(2, "8", "30");
    store.exec("INSERT INTO OPER (PRKEY,TYP,SUM1,LINK1,LREASON,DAT1) VALUES (3,11,10,1,1,'2024-03-02')");
    // expectRefusal also compares the whole store before and after, so the probe must refuse
    // before writing anything.
    expectRefusal([&] { trade::ProbeDocumentDeletion(*dm, 1); }, Reason::DocumentPaid,
                  QStringLiteral("За документ уже внесены деньги!\rСперва верните деньги, а потом удаляйте документ!"));
    const QList<QStringList> before = store.snapshot();
    // Document 2 has no payment, so the probe passes without throwing and still changes nothing.
    trade::ProbeDocumentDeletion(*dm, 2);
    EXPECT_EQ(store.snapshot(), before);
}

TEST_F(TradeDocuments, StockLookUpsReadTheCardOrZero)
{
    // Receipt 10 brings 8 at sale price 12 and issue 11 takes 3, so the card read below holds 5 at
    // 12. Goods 2 has no card and reads as zero.
    addIncome(10, "1", "0");
    store.exec({"INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1,10,1,8,10,20,12)",
                "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (11,2,'33','2024-03-04',0)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (2,11,1,3,10,20,12)"});
    EXPECT_EQ(trade::StockQuantity(*dm, 1), Money::fromInt(5));
    EXPECT_EQ(trade::StockPrice(*dm, 1), Money::fromInt(12));
    EXPECT_EQ(trade::StockQuantity(*dm, 2), Money());
    EXPECT_EQ(trade::StockPrice(*dm, 2), Money());
    // The issue found is document 11, with its number, its date and the 3 taken of goods 1. Goods
    // 2 was never issued, which gives an empty optional.
    const std::optional<trade::IssueLine> issue = trade::LastIssueLine(*dm, 1);
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(issue->number, "33");
    EXPECT_EQ(issue->date, QDate(2024, 3, 4));
    EXPECT_EQ(issue->quantity, Money::fromInt(3));
    EXPECT_FALSE(trade::LastIssueLine(*dm, 2).has_value());
}

TEST_F(TradeDocuments, ReceiptLayersOfTheCurrentStock)
{
    // Before any receipt, goods 1 has no layers.
    EXPECT_TRUE(trade::ReceiptLayers(*dm, 1).isEmpty());
    // Two receipts of milk: 4 at 8 on 10.01 and 10 at 9 on 10.02.
    store.exec({"INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (20,1,'1','2024-01-10',101)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (20,20,1,4,8,0,8)",
                "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (21,1,'2','2024-02-10',101)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (21,21,1,10,9,0,9)"});
    const auto layers = [&] {
        QList<QStringList> text;
        for (const trade::ReceiptLayer& l : trade::ReceiptLayers(*dm, 1))
            text << QStringList{l.price.toPlainText(), l.quantity.toPlainText()};
        return text;
    };
    struct Case {
        const char* stock;
        QList<QStringList> layers;
    };
    // Layers are taken from the newest receipt backwards until the stock is covered, and are
    // listed oldest first. A stock of 14 takes both whole. 12 takes 10 at 9 and the remaining 2 at
    // 8. 6 fits in the newest as 6 at 9. 20 exceeds both receipts: the newest gives its 10 and the
    // oldest layer takes the other 10, more than its 4.
    for (const Case& c : {Case{"14", {{"8", "4"}, {"9", "10"}}}, Case{"12", {{"8", "2"}, {"9", "10"}}}, Case{"6", {{"9", "6"}}},
                          Case{"20", {{"8", "10"}, {"9", "10"}}}}) {
        SCOPED_TRACE(c.stock);
        // Setting the card's KOL changes the stock directly without any document, so each case
        // varies only the amount to cover.
        store.exec(QStringLiteral("UPDATE KARTS SET KOL=%1 WHERE TVR=1").arg(c.stock));
        EXPECT_EQ(layers(), c.layers);
    }
}

TEST_F(TradeDocuments, PriceTagDocumentsAreWrittenWholeAndDeletedWhole)
{
    // Goods 1 has a card at 12.5; goods 2 has none.
    store.exec("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (900,1,5,12.5)");
    // Each call writes a separate TYP 14 document. Its lines carry the card price, or 0 where
    // there is no card.
    const int first = trade::CreatePriceTagDocument(*dm, {1, 2});
    const int second = trade::CreatePriceTagDocument(*dm, {2});
    EXPECT_NE(first, second);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT TYP FROM OPER WHERE PRKEY=%1").arg(first)), "14");
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TVR,PROD FROM DETAIL WHERE LKOP=%1 ORDER BY TVR").arg(first)),
              (QList<QStringList>{{"1", "12.5"}, {"2", "0"}}));
    // Deleting the first document removes its header and both its lines and leaves the second
    // document's single line.
    trade::DeletePriceTagDocument(*dm, first);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(first)), "0");
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(first)), "0");
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(second)), "1");
}

TEST_F(TradeDocuments, HistoryBarcodeAndPartnerList)
{
    addIncome(1, "7", "60");
    trade::RecordHistory(*dm, 1, 1, 1, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    trade::RecordHistory(*dm, 1, 1, 0, QDateTime(QDate(2024, 3, 5), QTime(9, 31))); // nobody logged on
    // Only the first call left a row: type 1, document 1, user 1 at 09:30. The call with user 0
    // wrote nothing.
    EXPECT_EQ(store.rows("SELECT TYP, LDOC, LUSER, DAT FROM HISTORY"),
              (QList<QStringList>{{"1", "1", "1", "2024-03-05T09:30:00"}}));

    trade::SetGoodsBarcode(*dm, 2, "4600001");
    EXPECT_EQ(store.scalar("SELECT BARCODE FROM TVR WHERE PRKEY=2"), "4600001");

    // A supplier whose name starts with '?' and a buyer are added. The supplier list leaves out
    // both and keeps the setup's suppliers.
    store.exec({"INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (103,1,'?Скрытый')",
                "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (104,2,'Покупатель')"});
    QStringList names;
    for (const trade::PartnerName& p : trade::DocumentPartners(*dm, 1))
        names << p.name;
    EXPECT_TRUE(names.contains("Молокозавод") && names.contains("Хлебзавод")) << names.join('|').toStdString();
    EXPECT_FALSE(names.contains("?Скрытый") || names.contains("Покупатель"));
    // The names must come back already sorted.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
}

// A production (20) of 5 loaves (3, made in batches of 5 from 3 milk and 0.5
// bread) with its write-off document (21) and a visit in its history; the
// materials came in with document 10 (milk 14, bread 2).
class TradeDocumentDeletion : public TradeDocuments {
protected:
    void SetUp() override
    {
        TradeDocuments::SetUp();
        // Receipt 10 brings milk 14 and bread 2 at 1. The loaf (goods 3, TYP 1) is made in batches
        // of 5 by the CALC_DETAIL recipe of 3 milk and 0.5 bread. Production 20 points through
        // INT1 at write-off 21.
        addIncome(10, "1", "0");
        store.exec({"INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (10,10,1,14,1,0,1)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (11,10,2,2,1,0,1)",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL,UCH,PROD,LGROUP,USLUG,MINUS) VALUES (3,'Батон','шт',1,5,2,10,0,0,0)",
                    "INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (1,3,1,3,1)",
                    "INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (2,3,2,0.5,1)",
                    "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (21,8,'П-1','2024-03-02',0)",
                    "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (20,7,'П-1','2024-03-02',0,21)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (20,20,3,5,10,0,10)",
                    "INSERT INTO HISTORY (PRKEY,TYP,LDOC,LUSER,DAT) VALUES (1,7,20,1,'2024-03-02 10:00')"});
    }

    // Stock of milk, bread and the loaf.
    QStringList cards() const
    {
        QStringList out;
        for (int goods : {1, 2, 3})
            out << trade::StockQuantity(*dm, goods).toPlainText();
        return out;
    }
    // What belongs to the production: headers, lines (its own and the
    // write-off's) and history rows.
    QStringList production() const
    {
        return {store.scalar("SELECT COUNT(*) FROM OPER WHERE PRKEY IN (20,21)"),
                store.scalar("SELECT COUNT(*) FROM DETAIL WHERE LKOP IN (20,21)"),
                store.scalar("SELECT COUNT(*) FROM HISTORY WHERE LDOC=20")};
    }
};

// Whatever stops the deletion half-way, the document stays whole: its
// lines, its header, its write-off document and the stock as they were.
TEST_F(TradeDocumentDeletion, AProductionGoesWholeOrStaysWhole)
{
    // Only the loaf line is inserted, yet three lines are expected and the cards show 14 − 3 = 11
    // milk and 2 − 0.5 = 1.5 bread. The write-off's two material lines for one batch of 5 come
    // with it.
    ASSERT_EQ(cards(), (QStringList{"11", "1.5", "5"}));
    ASSERT_EQ(production(), (QStringList{"2", "3", "1"}));
    // A second data module on the same store, acting as the other workstation.
    std::unique_ptr<TdtmdlDataStoreProto> other = openModule();
    std::unique_ptr<fb::Transaction> holder;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> tidy;
        const char* refusal; // a part of the text shown
    };
    const Case cases[] = {
        {"write-off header held by another workstation",
         [&] {
             // WITH LOCK holds the write-off header in holder's transaction until tidy resets it,
             // so the deletion meets it as a document in use.
             holder = std::make_unique<fb::Transaction>(other->dbMain);
             fb::Statement st(*holder);
             st.prepare("SELECT PRKEY FROM OPER WHERE PRKEY=21 WITH LOCK");
             st.execute();
             ASSERT_TRUE(st.fetch());
             st.closeCursor();
         },
         [&] { holder.reset(); }, "Документ сейчас изменяют на другом рабочем месте"},
        {"production header refused by the database",
         [&] {
             // A trigger refuses the deletion of header 20 with a user exception. The database's
             // error text carries the exception's name, which the case looks for.
             store.exec({"CREATE EXCEPTION E_TEST_REFUSED 'Удаление запрещено'",
                         "CREATE TRIGGER TEST_REFUSE FOR OPER ACTIVE BEFORE DELETE POSITION 10 AS\n"
                         "BEGIN\n  IF (OLD.PRKEY = 20) THEN EXCEPTION E_TEST_REFUSED;\nEND"});
         },
         [&] {
             store.exec({"DROP TRIGGER TEST_REFUSE", "DROP EXCEPTION E_TEST_REFUSED"});
         },
         "E_TEST_REFUSED"},
        {"paid", [&] { store.exec("INSERT INTO OPER (PRKEY,TYP,SUM1,LINK1,LREASON,DAT1) VALUES (30,11,10,20,1,'2024-03-03')"); },
         [&] { store.exec("DELETE FROM OPER WHERE PRKEY=30"); }, "За документ уже внесены деньги!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Taken after arrange, so the rows each case adds belong to the state the failed deletion
        // must leave.
        const QList<QStringList> before = store.snapshot();
        // DeleteGoodsDocument works inside the caller's transaction, so whatever it did before
        // failing is undone by the rollback below.
        fb::Transaction tr(dm->dbMain);
        try {
            trade::DeleteGoodsDocument(tr, 20);
            ADD_FAILURE() << "deleted";
        } catch (const trade::TradeError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refusal))) << e.text().toStdString();
        }
        // The rollback undoes any part of the deletion before the comparison. tidy then removes
        // what arrange added, and the production and cards must still be as at the start.
        tr.rollback();
        EXPECT_EQ(store.snapshot(), before);
        c.tidy();
        EXPECT_EQ(production(), (QStringList{"2", "3", "1"}));
        EXPECT_EQ(cards(), (QStringList{"11", "1.5", "5"}));
    }

    // Nothing in the way: all of it goes, the loaves leave the stock and the
    // materials come back.
    fb::Transaction tr(dm->dbMain);
    // Returns true once the document is found and deleted. Its headers, lines and history go, the
    // 5 loaves leave the stock and the materials return to 14 and 2.
    EXPECT_TRUE(trade::DeleteGoodsDocument(tr, 20));
    tr.commit();
    EXPECT_EQ(production(), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
    fb::Transaction again(dm->dbMain);
    // A second deletion finds no document and returns false rather than throwing.
    EXPECT_FALSE(trade::DeleteGoodsDocument(again, 20));
}

} // namespace
