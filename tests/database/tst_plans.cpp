// The engine's plans of the stock procedures' statements: a goods' cards are
// found through the index on KARTS.TVR, never by walking the cards' primary
// key from the first card (which costs more the newer the goods is).

#include "support/NewStore.h"

#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The statements of a procedure's stored source that find a goods' cards: each
// SELECT from KARTS up to its INTO, each UPDATE of KARTS up to its RETURNING
// or its end.
QStringList cardStatements(fb::Transaction& tr, const QString& procedure)
{
    fb::Statement source(tr);
    source.prepare(QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NAME"));
    source.setParam(QStringLiteral("NAME"), procedure);
    source.execute();
    if (!source.fetch())
        return {};
    const QString text = source.value(0).toString();
    source.closeCursor();
    QStringList statements;
    // From a SELECT to its INTO, crossing no other SELECT, THEN or ";".
    static const QRegularExpression select(QStringLiteral("\\bSELECT\\b(?:(?!\\bSELECT\\b|\\bTHEN\\b|;).)*?\\bFROM KARTS\\b"
                                                          "(?:(?!\\bSELECT\\b|\\bTHEN\\b|;).)*?(?=\\bINTO\\b)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = select.globalMatch(text); it.hasNext();)
        statements.append(it.next().captured(0).simplified());
    static const QRegularExpression update(QStringLiteral("\\bUPDATE KARTS\\b.*?(?=\\bRETURNING\\b|;)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = update.globalMatch(text); it.hasNext();)
        statements.append(it.next().captured(0).simplified());
    return statements;
}

TEST(StockPlans, TheCardsOfAGoodsAreFoundThroughItsIndex)
{
    NewStore store;
    // Enough goods and cards for the engine to weigh its indexes.
    store.exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (:I, 'Товар ' || :I, 'шт'); "
                "INSERT INTO KARTS (PRKEY, TVR, KOL, PROD) VALUES (:I, :I, 1, 1); I = I + 1; END END",
                "SET STATISTICS INDEX KARTS_PK1", "SET STATISTICS INDEX KARTS_TVR_UNQ", "SET STATISTICS INDEX KARTS_TVRIDX"});
    fb::Database db;
    db.attach(store.params());
    fb::Transaction tr(db);
    int checked = 0;
    for (const char* procedure : {"CHANGE_KART", "CHANGE_KART_MINUS", "UCH_CARD", "INS_TVR_SPIS"}) {
        const QStringList statements = cardStatements(tr, QString::fromLatin1(procedure));
        EXPECT_FALSE(statements.isEmpty()) << procedure;
        for (const QString& sql : statements) {
            fb::Statement st(tr);
            st.prepare(sql);
            const QString plan = st.plan();
            EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("INDEX \\(KARTS_TVR(_UNQ|IDX)\\)"))))
                << procedure << ": " << sql.toStdString() << "\n"
                << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("KARTS_PK1"))) << procedure << ": " << sql.toStdString() << "\n"
                                                                     << plan.toStdString();
            ++checked;
        }
    }
    // CHANGE_KART and CHANGE_KART_MINUS change the card (found, or found again
    // after making it); UCH_CARD reads the total; INS_TVR_SPIS total and price.
    EXPECT_EQ(checked, 7);
    tr.commit();
    db.detach();
}

} // namespace
