// A long seeded stream of random line inserts, updates and deletes of
// incoming goods, outgoing goods and production, checked against a plain
// model of the stock: every operation passes or is refused with E_NOQUANT
// exactly when the model says so, and in the end every card equals the sum
// of its goods' signed lines.
//
// Quantities are multiples of 0.25 and production needs work out to such
// multiples too, so the database's floating-point arithmetic is exact and
// the model can count in quarters.

#include "support/NewStore.h"
#include "core/DocKind.h"

#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// Number of random operations; the loop also stops at the first mismatch. The closing checks scale
// with it: more than Operations / 50 refusals, fewer than Operations / 2, and more than Operations
// / 10 of each kind of line.
constexpr int Operations = 10000;
// The shared transaction is committed after operations 299, 599, 899 and so on (op % 300 == 299),
// and the rest once after the loop.
constexpr int CommitEvery = 300;

// The model's view of one TVR row: minus lets its stock go below zero, service makes move() leave
// its stock untouched, and a nonzero batch marks an article whose recipe is written off when it is
// produced.
struct Goods {
    bool minus = false;
    bool service = false;
    int batch = 0; // articles: batch size 1, 2 or 4
    // Each pair is a goods index of a plain material and its quantity per batch; the same material
    // may appear in two pairs.
    std::vector<std::pair<int, int>> recipe; // material, quantity per batch
};

// One DETAIL row as the model keeps it: kind is a DocKind value, doc the OPER key (1 to 4 income,
// 5 issue, 6 production) and quarters the quantity times four.
struct Line {
    int kind = 0;
    int doc = 0;
    int goods = 0;
    qint64 quarters = 0;
};

// The stock as the rules should keep it, in quarters.
class Model {
public:
    // The stock vector is indexed by goods number, so index 0 is unused; every goods starts at
    // zero.
    explicit Model(std::vector<Goods> goods) : m_goods(std::move(goods)), m_stock(m_goods.size(), 0) { }

    const std::vector<Goods>& goods() const { return m_goods; }
    qint64 stock(int g) const { return m_stock[size_t(g)]; }

    // Material needed by a production line of the article, in quarters.
    qint64 need(int article, int material, qint64 quarters) const
    {
        // Sums every recipe entry for the material, so a material listed twice counts twice.
        // Example: batch 4, 3 per batch, 8 quarters produced (2 articles) gives 8 * 3 / 4 = 6
        // quarters, that is 1.5. Production quarters are multiples of 4 and batches divide 4, so
        // the integer division is exact.
        qint64 total = 0;
        for (const auto& [m, perBatch] : m_goods[size_t(article)].recipe)
            if (m == material)
                total += quarters * perBatch / m_goods[size_t(article)].batch;
        return total;
    }

    // What each change does to a copy of the stock; false when a rule refuses.
    bool insert(std::vector<qint64>& s, const Line& l) const
    {
        if (l.kind == DocKind::Income)
            return move(s, l.goods, l.quarters);
        if (l.kind == DocKind::Issue)
            return move(s, l.goods, -l.quarters);
        return move(s, l.goods, l.quarters) && writeOff(s, l, -1);
    }
    // The mirror of insert(): income is taken back, an issue is given back, and a production line
    // takes its article away and returns its materials.
    bool remove(std::vector<qint64>& s, const Line& l) const
    {
        if (l.kind == DocKind::Income)
            return move(s, l.goods, -l.quarters);
        if (l.kind == DocKind::Issue)
            return move(s, l.goods, l.quarters);
        return move(s, l.goods, -l.quarters) && writeOff(s, l, +1);
    }
    // A change of goods is a delete followed by an insert. With the same goods only the difference
    // moves: an issue raised from 3 to 5 quarters needs 2 more in stock. For production the old
    // materials are given back before the new ones are taken, so the line can reuse what it
    // already holds.
    bool update(std::vector<qint64>& s, const Line& from, const Line& to) const
    {
        if (from.goods != to.goods)
            return remove(s, from) && insert(s, to);
        const qint64 difference = to.quarters - from.quarters;
        if (to.kind == DocKind::Income)
            return move(s, to.goods, difference);
        if (to.kind == DocKind::Issue)
            return move(s, to.goods, -difference);
        return move(s, to.goods, difference) && writeOff(s, from, +1) && writeOff(s, to, -1);
    }

    // The caller computes the expected outcome on copy() and only passes the result back here when
    // the database accepted the change.
    void set(std::vector<qint64> s) { m_stock = std::move(s); }
    std::vector<qint64> copy() const { return m_stock; }

private:
    // Services always pass without moving, minus goods always pass, and other goods are refused
    // when the result would be negative. Example: stock 4, delta -5 returns false and leaves s
    // alone.
    bool move(std::vector<qint64>& s, int g, qint64 delta) const
    {
        const Goods& goods = m_goods[size_t(g)];
        if (goods.service)
            return true;
        if (!goods.minus && s[size_t(g)] + delta < 0)
            return false;
        s[size_t(g)] += delta;
        return true;
    }
    // Takes (sign -1) or gives back (+1) the materials of a production line.
    bool writeOff(std::vector<qint64>& s, const Line& l, int sign) const
    {
        const Goods& article = m_goods[size_t(l.goods)];
        if (article.batch == 0)
            return true;
        for (const auto& [material, perBatch] : article.recipe) {
            if (!move(s, material, sign * l.quarters * perBatch / article.batch))
                return false;
        }
        return true;
    }

    std::vector<Goods> m_goods;
    std::vector<qint64> m_stock;
};

// Renders quarters as text with two decimals (5 gives "1.25", -6 gives "-1.50"), so model values
// and database values are compared in one format.
QString quantity(qint64 quarters)
{
    return QString::number(double(quarters) / 4.0, 'f', 2);
}

TEST(RulesProperty, RandomLinesKeepEveryCardEqualToItsLines)
{
    // A fixed seed makes every run replay the same stream of operations.
    std::mt19937 random(20240513);
    // Both bounds are inclusive; each call draws from the one shared engine.
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };

    // Goods 1..28 are plain goods and materials (some may go negative, some
    // are services); 29..36 are articles with recipes of plain goods.
    constexpr int PlainCount = 28;
    // goods has 37 entries: index 0 unused, 1 to 28 plain, 29 to 36 articles.
    constexpr int ArticleCount = 8;
    std::vector<Goods> goods(1 + PlainCount + ArticleCount);
    for (int g = 1; g <= PlainCount; ++g) {
        // Goods 7, 14, 21 and 28 may go negative; 9, 18 and 27 are services; no goods in range is
        // both.
        goods[size_t(g)].minus = g % 7 == 0;
        goods[size_t(g)].service = g % 9 == 0;
    }
    // Each article gets a batch of 1, 2 or 4 and one to three recipe lines of plain goods, each
    // with 1 to 3 per batch.
    for (int a = PlainCount + 1; a <= PlainCount + ArticleCount; ++a) {
        const int batches[] = {1, 2, 4};
        goods[size_t(a)].batch = batches[pick(0, 2)];
        const int lines = pick(1, 3);
        for (int i = 0; i < lines; ++i)
            goods[size_t(a)].recipe.emplace_back(pick(1, PlainCount), pick(1, 3));
    }
    // The model gets its own copy of the goods table.
    Model model(goods);

    NewStore store;
    QStringList setup;
    // One TVR row per goods: articles get TYP 1 and their batch in KOL, plain goods get 0 and
    // NULL. The name is numbered with three digits, so goods 5 is named with 005.
    for (int g = 1; g < int(goods.size()); ++g) {
        const Goods& x = goods[size_t(g)];
        setup << QStringLiteral("INSERT INTO TVR (PRKEY, LNAM, TYP, KOL, MINUS, USLUG) VALUES (%1, 'Товар %2', %3, %4,"
                                " %5, %6)")
                     .arg(g)
                     .arg(g, 3, 10, QLatin1Char('0'))
                     .arg(x.batch ? 1 : 0)
                     .arg(x.batch ? QString::number(x.batch) : QStringLiteral("NULL"))
                     .arg(x.minus ? 1 : 0)
                     .arg(x.service ? 1 : 0);
        // Recipe rows take keys g * 10 upwards; with at most three lines they never reach the next
        // goods' range.
        int recipeKey = g * 10;
        for (const auto& [material, perBatch] : x.recipe)
            setup << QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (%1, %2, %3, %4)")
                         .arg(recipeKey++)
                         .arg(material)
                         .arg(perBatch)
                         .arg(g);
    }
    // Income documents 1-4 on different days, issue 5, production 6 with its write-off 7.
    for (int d = 1; d <= 4; ++d)
        setup << QStringLiteral("INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (%1, 1, '2024-03-0%1', 101)").arg(d);
    // Document 6 (kind 7) points to its write-off document 7 (kind 8) through INT1. The generator
    // is moved above the keys the test assigns itself, which run from 1 to at most Operations.
    setup << "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (5, 2, '2024-03-05', 102)"
          << "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (7, 8, '2024-03-06', 0)"
          << "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1) VALUES (6, 7, '2024-03-06', 0, 7)"
          << "SET GENERATOR DETAIL_PRKEY_GEN TO 1000000";
    store.exec(setup);

    // All three prepared statements share one transaction, committed in batches inside the loop.
    fb::Database db;
    db.attach(store.params());
    fb::Transaction tr(db);
    fb::Statement insert(tr), update(tr), remove(tr);
    insert.prepare("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (:PRKEY, :LKOP, :TVR, :KOL, :PROD)");
    update.prepare("UPDATE DETAIL SET TVR = :TVR, KOL = :KOL WHERE PRKEY = :PRKEY");
    remove.prepare("DELETE FROM DETAIL WHERE PRKEY = :PRKEY");

    // Only lines the database accepted, by key; an update or delete picks one of them uniformly.
    std::map<int, Line> lines;
    int nextKey = 1;
    int refused = 0;
    int mismatches = 0;
    // Counts only operations whose outcome matched the model, refusals included.
    std::map<int, int> done; // operations by kind of line, for the record

    // Production picks an article four times in five (pick(0, 4) > 0); otherwise it picks any
    // goods, and a plain one writes nothing off.
    auto randomGoods = [&](int kind) {
        return kind == DocKind::Produced && pick(0, 4) > 0 ? pick(PlainCount + 1, PlainCount + ArticleCount)
                                                           : pick(1, PlainCount + ArticleCount);
    };
    // Production 4 to 20 quarters (1 to 5 whole articles); income 1 to 80 quarters (0.25 to 20);
    // issue 1 to 60.
    auto randomQuarters = [&](int kind) {
        if (kind == DocKind::Produced)
            return qint64(4 * pick(1, 5)); // whole articles: needs stay multiples of 0.25
        return qint64(pick(1, kind == DocKind::Income ? 80 : 60));
    };

    // A mismatch ends the run, since the model would no longer describe the database.
    for (int op = 0; op < Operations && mismatches == 0; ++op) {
        const int choice = pick(0, 99);
        std::vector<qint64> after = model.copy();
        bool expected = false;
        QString description;
        fb::Statement* statement = nullptr;
        Line before, changed;
        int key = 0;

        // choice 0 to 39 inserts, and so does any choice while no lines exist; 40 to 79 updates;
        // 80 to 99 deletes. For kinds, k 0 to 3 is income, 4 to 7 issue, 8 and 9 production.
        if (choice < 40 || lines.empty()) {
            const int k = pick(0, 9);
            changed.kind = k < 4 ? DocKind::Income : k < 8 ? DocKind::Issue : DocKind::Produced;
            changed.doc = changed.kind == DocKind::Income ? pick(1, 4) : changed.kind == DocKind::Issue ? 5 : 6;
            changed.goods = randomGoods(changed.kind);
            changed.quarters = randomQuarters(changed.kind);
            // Each key is used once, even when the insert is refused.
            key = nextKey++;
            expected = model.insert(after, changed);
            insert.setParam("PRKEY", key);
            insert.setParam("LKOP", changed.doc);
            insert.setParam("TVR", changed.goods);
            insert.setParam("KOL", double(changed.quarters) / 4);
            // The sale price is random; the model ignores prices.
            insert.setParam("PROD", pick(1, 100));
            statement = &insert;
            description = "insert";
        } else {
            auto it = lines.begin();
            std::advance(it, pick(0, int(lines.size()) - 1));
            key = it->first;
            before = changed = it->second;
            // choice 40 to 64 changes only the quantity, 65 to 79 the goods; a production line
            // always gets a new quantity too.
            if (choice < 80) {
                if (choice < 65 || before.kind == DocKind::Produced)
                    changed.quarters = randomQuarters(before.kind);
                if (choice >= 65)
                    changed.goods = randomGoods(before.kind);
                expected = model.update(after, before, changed);
                update.setParam("PRKEY", key);
                update.setParam("TVR", changed.goods);
                update.setParam("KOL", double(changed.quarters) / 4);
                statement = &update;
                description = "update";
            } else {
                expected = model.remove(after, before);
                remove.setParam("PRKEY", key);
                statement = &remove;
                description = "delete";
            }
        }

        // E_NOQUANT counts as a refusal; any other error is a mismatch and skips the bookkeeping
        // below.
        bool passed = true;
        try {
            statement->execute();
        } catch (const fb::Error& e) {
            passed = false;
            if (e.exceptionName() != QLatin1String("E_NOQUANT")) {
                ADD_FAILURE() << "operation " << op << " (" << description.toStdString() << " of line " << key
                              << ") failed otherwise: " << e.text().toStdString();
                ++mismatches;
                continue;
            }
        }
        if (passed != expected) {
            ADD_FAILURE() << "operation " << op << ": " << description.toStdString() << " of line " << key << " (kind "
                          << changed.kind << ", goods " << before.goods << " -> " << changed.goods << ", quantity "
                          << quantity(before.quarters).toStdString() << " -> " << quantity(changed.quarters).toStdString() << ") "
                          << (passed ? "passed but should be refused" : "was refused but should pass");
            ++mismatches;
            continue;
        }
        ++done[changed.kind];
        if (!passed) {
            ++refused;
        } else {
            // Only accepted operations reach the model and the line map, which keeps both in step
            // with DETAIL.
            model.set(after);
            if (description == QLatin1String("delete"))
                lines.erase(key);
            else
                lines[key] = changed;
        }
        if (op % CommitEvery == CommitEvery - 1)
            tr.commit();
    }
    // Commits what is left and detaches, so the checks below read through the store's own
    // connection.
    tr.commit();
    db.detach();
    // Once a mismatch has happened the final state no longer follows the model, so the remaining
    // checks are skipped.
    ASSERT_EQ(mismatches, 0);

    // Both outcomes were exercised, for every kind of line.
    EXPECT_GT(refused, Operations / 50);
    EXPECT_LT(refused, Operations / 2);
    for (int kind : {DocKind::Income, DocKind::Issue, DocKind::Produced})
        EXPECT_GT(done[kind], Operations / 10) << "kind " << kind;

    // Every card equals its model stock and the sum of its goods' signed lines.
    const auto [cards, sums, writeOffs] = [&] {
        const auto r = store.rows(
            QStringList{"SELECT TVR, COUNT(*), SUM(KOL) FROM KARTS GROUP BY TVR",
                        "SELECT D.TVR, SUM(IIF(O.TYP IN (1, 7), D.KOL, -D.KOL)) FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP"
                        " WHERE O.TYP IN (1, 2, 7, 8) GROUP BY D.TVR",
                        "SELECT W.INT1, W.TVR, SUM(W.KOL) FROM DETAIL W WHERE W.LKOP = 7 GROUP BY W.INT1, W.TVR"});
        return std::make_tuple(r[0], r[1], r[2]);
    }();
    std::map<int, QStringList> cardOf, sumOf;
    for (const QStringList& c : cards)
        cardOf[c[0].toInt()] = c;
    for (const QStringList& s : sums)
        sumOf[s[0].toInt()] = s;
    // Goods without a card must have no lines. Otherwise there must be exactly one card holding
    // the model's stock; times four, the values are whole quarters, so the qint64 cast loses
    // nothing.
    for (int g = 1; g < int(goods.size()); ++g) {
        const QString expected = quantity(model.stock(g));
        if (!cardOf.count(g)) {
            EXPECT_FALSE(sumOf.count(g)) << "goods " << g << " has lines but no card";
            continue;
        }
        EXPECT_EQ(cardOf[g][1], "1") << "goods " << g << " has one card";
        EXPECT_EQ(quantity(qint64(cardOf[g][2].toDouble() * 4)), expected) << "card of goods " << g;
        // Service lines stay in DETAIL but move no stock, so their expected sum is zero, as it is
        // for goods with no lines.
        const double lineSum = goods[size_t(g)].service || !sumOf.count(g) ? 0.0 : sumOf[g][1].toDouble();
        EXPECT_EQ(quantity(qint64(lineSum * 4)), expected) << "lines of goods " << g;
    }

    // Each production line has exactly its materials written off, and nothing else is.
    std::map<std::pair<int, int>, qint64> expectedWriteOff;
    for (const auto& [key, l] : lines) {
        if (l.kind != DocKind::Produced)
            continue;
        for (const auto& [material, perBatch] : goods[size_t(l.goods)].recipe)
            expectedWriteOff[{key, material}] = model.need(l.goods, material, l.quarters);
    }
    std::map<std::pair<int, int>, qint64> actualWriteOff;
    // INT1 of a write-off row is compared with the key of the production line it belongs to.
    for (const QStringList& w : writeOffs)
        actualWriteOff[{w[0].toInt(), w[1].toInt()}] = qint64(w[2].toDouble() * 4);
    // Map equality also fails on extra rows, such as write-offs left behind by deleted or changed
    // production lines.
    EXPECT_EQ(actualWriteOff, expectedWriteOff);
}

} // namespace
