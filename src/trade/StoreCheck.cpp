#include "trade/StoreCheck.h"

#include "core/DateFormat.h"
#include "core/Money.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QVariant>

namespace trade {

namespace {

using Row = std::vector<QVariant>;

// Every row of a statement without parameters.
QList<Row> readAll(fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(tr);
    st.prepare(sql, false);
    st.execute();
    QList<Row> rows;
    while (st.fetch())
        rows.append(st.row());
    st.closeCursor();
    return rows;
}

Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

QString amount(Money m)
{
    return m.toPlainText();
}

QString dateText(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("нет") : DateText(v.toDateTime());
}

QString documentName(const Row& r, int number, int date)
{
    const QString num = r[size_t(number)].toString().trimmed();
    return QStringLiteral("№ %1 от %2").arg(num.isEmpty() ? QStringLiteral("б/н") : num, dateText(r[size_t(date)]));
}

// The quantity step of the store's rounding of quantities (OPTIONS row 1).
Money quantityStep(fb::Transaction& tr)
{
    const QList<Row> rows = readAll(tr, QStringLiteral("SELECT VAL FROM OPTIONS WHERE PRKEY=1"));
    const int code = rows.isEmpty() ? 0 : rows.first()[0].toString().trimmed().toInt();
    switch (code) {
    case 1:
        return Money::fromUnits(100);
    case 2:
        return Money::fromUnits(10);
    default:
        return Money::fromUnits(1);
    }
}

struct Goods {
    QString name;
    bool service = false;
};

void checkCards(fb::Transaction& tr, const QHash<int, Goods>& goods, StoreCheckResult& result)
{
    // Income (1) and production (7) add, issue (2) and write-off (8) take away.
    QHash<int, Money> moved;
    for (const Row& r : readAll(
             tr,
             QStringLiteral("SELECT D.TVR, SUM(CASE WHEN O.TYP IN (1, 7) THEN COALESCE(D.KOL, 0) ELSE -COALESCE(D.KOL, 0) END) "
                            "FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP "
                            "WHERE O.TYP IN (1, 2, 7, 8) AND D.TVR IS NOT NULL AND D.TVR <> 0 GROUP BY D.TVR")))
        moved.insert(r[0].toInt(), money(r[1]));
    QHash<int, Money> cards;
    for (const Row& r : readAll(tr,
                                QStringLiteral("SELECT TVR, SUM(COALESCE(KOL, 0)) FROM KARTS "
                                               "WHERE TVR IS NOT NULL GROUP BY TVR")))
        cards.insert(r[0].toInt(), money(r[1]));

    QList<int> keys = moved.keys();
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        if (!moved.contains(it.key()))
            keys.append(it.key());
    std::sort(keys.begin(), keys.end());
    for (const int key : keys) {
        ++result.goods;
        const auto g = goods.constFind(key);
        const Money expected = (g != goods.cend() && g->service) ? Money() : moved.value(key);
        const auto card = cards.constFind(key);
        if (g == goods.cend()) {
            if (card != cards.cend() && *card != Money())
                result.differences.append({StoreDifference::Kind::Card, key,
                                           QStringLiteral("Карточка товара с кодом %1, которого нет в справочнике: остаток %2")
                                               .arg(key)
                                               .arg(amount(*card))});
            continue;
        }
        const QString subject = QStringLiteral("Товар \"%1\" (код %2)").arg(g->name).arg(key);
        if (card == cards.cend()) {
            if (moved.contains(key))
                result.differences.append(
                    {StoreDifference::Kind::Card, key,
                     subject + QStringLiteral(": нет карточки, по строкам документов остаток %1").arg(amount(expected))});
        } else if (*card != expected) {
            result.differences.append(
                {StoreDifference::Kind::Card, key,
                 subject + QStringLiteral(": на карточке %1, по строкам документов %2").arg(amount(*card), amount(expected))});
        }
    }
}

// The sums of the lines of incoming and outgoing documents, each product
// rounded as the editors round it.
struct Lines {
    Money purchase;
    Money sale;
    int count = 0;
};

QHash<int, Lines> documentLines(fb::Transaction& tr)
{
    QHash<int, Lines> lines;
    for (const Row& r :
         readAll(tr,
                 QStringLiteral("SELECT D.LKOP, SUM(ROUND(D.KOL*D.UCH, 4)), SUM(ROUND(D.KOL*D.PROD, 4)), COUNT(*) "
                                "FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP WHERE O.TYP IN (1, 2) GROUP BY D.LKOP")))
        lines.insert(r[0].toInt(), {money(r[1]), money(r[2]), r[3].toInt()});
    return lines;
}

// A header sum kept to the cent against the lines' exact sum.
bool sumDiffers(Money stored, Money lines)
{
    const Money gap = stored > lines ? stored - lines : lines - stored;
    return gap > Money::fromUnits(Money::Scale / 200);
}

void checkDocuments(fb::Transaction& tr, StoreCheckResult& result)
{
    // The payments of each document: their sum and the date of the last one (highest key).
    struct Paid {
        Money sum;
        int lastKey = 0;
        QVariant lastDate;
    };
    QHash<int, Paid> paid;
    for (const Row& r : readAll(tr,
                                QStringLiteral("SELECT LINK1, PRKEY, SUM1, DAT1 FROM OPER "
                                               "WHERE LINK1 IS NOT NULL AND LINK1 <> 0"))) {
        Paid& p = paid[r[0].toInt()];
        p.sum += money(r[2]);
        if (r[1].toInt() > p.lastKey) {
            p.lastKey = r[1].toInt();
            p.lastDate = r[3];
        }
    }
    const QHash<int, Lines> lines = documentLines(tr);
    for (const Row& r : readAll(tr,
                                QStringLiteral("SELECT PRKEY, TYP, NUM, DAT1, SUM1, DAT3, SUCH, SPROD, LPART FROM OPER "
                                               "WHERE TYP IN (1, 2) ORDER BY PRKEY"))) {
        ++result.documents;
        const int key = r[0].toInt();
        const int kind = r[1].toInt();
        const Paid p = paid.value(key);
        const Lines l = lines.value(key);
        const Money stored = money(r[4]);
        // A cash receipt without any payment is still open: its date of
        // payment is the day it was started.
        if (kind == 2 && r[8].toInt() == -2 && p.lastKey == 0 && stored == Money()) {
            result.openReceipts.append({StoreDifference::Kind::OpenReceipt, key,
                                        QStringLiteral("Чек %1 (код %2): не оплачен, строк %3 на сумму %4")
                                            .arg(documentName(r, 2, 3))
                                            .arg(key)
                                            .arg(l.count)
                                            .arg(amount(l.sale))});
            continue;
        }
        const QString subject = (kind == 1 ? QStringLiteral("Приход ") : QStringLiteral("Расход ")) + documentName(r, 2, 3)
            + QStringLiteral(" (код %1)").arg(key);
        if (stored != p.sum)
            result.differences.append(
                {StoreDifference::Kind::Payment, key,
                 subject + QStringLiteral(": оплачено %1, по документам оплаты %2").arg(amount(stored), amount(p.sum))});
        const QDate storedDate = r[5].isNull() ? QDate() : r[5].toDateTime().date();
        const QDate lastDate = p.lastDate.isNull() ? QDate() : p.lastDate.toDateTime().date();
        if (storedDate != lastDate)
            result.differences.append(
                {StoreDifference::Kind::Payment, key,
                 subject
                     + QStringLiteral(": дата оплаты %1, по документам оплаты %2").arg(dateText(r[5]), dateText(p.lastDate))});
        if (sumDiffers(money(r[6]), l.purchase))
            result.differences.append({StoreDifference::Kind::Totals, key,
                                       subject
                                           + QStringLiteral(": сумма в закупочных ценах %1, по строкам %2")
                                                 .arg(amount(money(r[6])), amount(l.purchase))});
        if (sumDiffers(money(r[7]), l.sale))
            result.differences.append(
                {StoreDifference::Kind::Totals, key,
                 subject
                     + QStringLiteral(": сумма в продажных ценах %1, по строкам %2").arg(amount(money(r[7])), amount(l.sale))});
    }
}

// A payment (a row with LINK1) must pay a document that exists and is no
// payment itself: the rules keep nothing for it otherwise, and the paid sum
// it stands for belongs to nobody.
void checkPaymentLinks(fb::Transaction& tr, StoreCheckResult& result)
{
    for (const Row& r : readAll(tr,
                                QStringLiteral("SELECT P.PRKEY, P.LINK1, P.NUM, P.DAT1, D.PRKEY FROM OPER P "
                                               "LEFT JOIN OPER D ON D.PRKEY = P.LINK1 "
                                               "WHERE P.LINK1 IS NOT NULL AND P.LINK1 <> 0 "
                                               "AND (D.PRKEY IS NULL OR (D.LINK1 IS NOT NULL AND D.LINK1 <> 0)) "
                                               "ORDER BY P.PRKEY"))) {
        const int key = r[0].toInt();
        const QString subject = QStringLiteral("Оплата ") + documentName(r, 2, 3) + QStringLiteral(" (код %1)").arg(key);
        const QString text = r[4].isNull() ? QStringLiteral(": оплаченного документа (код %1) нет")
                                           : QStringLiteral(": оплачивает другую оплату (код %1)");
        result.differences.append({StoreDifference::Kind::Payment, key, subject + text.arg(r[1].toInt())});
    }
}

void checkWriteOffs(fb::Transaction& tr, const QHash<int, Goods>& goods, StoreCheckResult& result)
{
    const Money step = quantityStep(tr);
    // Costing cards: article -> (material, quantity per batch).
    QMultiHash<int, std::pair<int, Money>> recipes;
    for (const Row& r : readAll(tr, QStringLiteral("SELECT LKOP, TVR, KOL FROM CALC_DETAIL ORDER BY PRKEY")))
        recipes.insert(r[0].toInt(), {r[1].toInt(), money(r[2])});
    QHash<int, Money> batch;
    for (const Row& r : readAll(tr, QStringLiteral("SELECT PRKEY, KOL FROM TVR WHERE KOL IS NOT NULL AND KOL <> 0")))
        batch.insert(r[0].toInt(), money(r[1]));

    // Write-off lines by the production line they belong to (INT1), material by material.
    struct Written {
        Money quantity;
        int lines = 0;
    };
    QHash<int, QMap<int, Written>> written;
    QHash<int, Row> writeOffLines; // key -> TVR, document number, date
    for (const Row& r : readAll(
             tr,
             QStringLiteral("SELECT D.PRKEY, D.INT1, D.TVR, D.KOL, O.NUM, O.DAT1 FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP "
                            "WHERE O.TYP = 8"))) {
        Written& w = written[r[1].toInt()][r[2].toInt()];
        w.quantity += money(r[3]);
        ++w.lines;
        writeOffLines.insert(r[0].toInt(), r);
    }

    QSet<int> productionLines;
    for (const Row& r :
         readAll(tr,
                 QStringLiteral("SELECT D.PRKEY, D.TVR, D.KOL, O.NUM, O.DAT1 FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP "
                                "WHERE O.TYP = 7 ORDER BY O.PRKEY, D.PRKEY"))) {
        const int line = r[0].toInt();
        const int article = r[1].toInt();
        productionLines.insert(line);
        ++result.productionLines;
        const auto size = batch.constFind(article);
        if (size == batch.cend())
            continue; // no batch size: nothing is written off
        const QMap<int, Written> done = written.value(line);
        QMap<int, Money> need;
        for (auto it = recipes.constFind(article); it != recipes.cend() && it.key() == article; ++it)
            need[it->first] += money(r[2]) * it->second / *size;
        QList<int> materials = need.keys();
        for (auto it = done.cbegin(); it != done.cend(); ++it)
            if (!need.contains(it.key()))
                materials.append(it.key());
        std::sort(materials.begin(), materials.end());
        materials.erase(std::unique(materials.begin(), materials.end()), materials.end());
        for (const int material : materials) {
            const Written w = done.value(material);
            const Money expected = need.value(material);
            // Each write-off line is rounded on its own.
            Money slack = step;
            for (int i = 1; i < w.lines; ++i)
                slack += step;
            const Money gap = w.quantity > expected ? w.quantity - expected : expected - w.quantity;
            if (gap < slack)
                continue;
            result.differences.append(
                {StoreDifference::Kind::WriteOff, line,
                 QStringLiteral("Производство %1, строка %2 (\"%3\"): списано материала \"%4\" %5, по калькуляции %6")
                     .arg(documentName(r, 3, 4))
                     .arg(line)
                     .arg(goods.value(article).name, goods.value(material).name, amount(w.quantity), amount(expected))});
        }
    }
    for (auto it = writeOffLines.cbegin(); it != writeOffLines.cend(); ++it) {
        const Row& r = it.value();
        if (productionLines.contains(r[1].toInt()))
            continue;
        result.differences.append({StoreDifference::Kind::WriteOff, it.key(),
                                   QStringLiteral("Списание %1, строка %2 (\"%3\"): не относится ни к одной строке производства")
                                       .arg(documentName(r, 4, 5))
                                       .arg(it.key())
                                       .arg(goods.value(r[2].toInt()).name)});
    }
}

} // namespace

StoreCheckResult CheckStore(fb::Database& db, const StoreCheckProgress& progress)
{
    fb::TransactionParams params;
    params.isolation = fb::TransactionParams::Isolation::Concurrency; // one snapshot for every sum
    params.readOnly = true;
    fb::Transaction tr(db, params);
    StoreCheckResult result = CheckStore(tr, progress);
    tr.rollback();
    return result;
}

StoreCheckResult CheckStore(fb::Transaction& tr, const StoreCheckProgress& progress)
{
    StoreCheckResult result;
    const int steps = 4;
    auto report = [&](int done) {
        if (progress)
            progress(done, steps);
    };
    report(0);
    QHash<int, Goods> goods;
    for (const Row& r : readAll(tr, QStringLiteral("SELECT PRKEY, LNAM, COALESCE(USLUG, 0) FROM TVR")))
        goods.insert(r[0].toInt(), {r[1].toString().trimmed(), r[2].toInt() != 0});
    report(1);
    checkCards(tr, goods, result);
    report(2);
    checkDocuments(tr, result);
    checkPaymentLinks(tr, result);
    report(3);
    checkWriteOffs(tr, goods, result);
    report(4);
    return result;
}

} // namespace trade
