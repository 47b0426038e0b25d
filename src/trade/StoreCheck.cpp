#include "trade/StoreCheck.h"

#include "core/DateFormat.h"
#include "core/Money.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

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

// The statements that read the document lines, each reading DETAIL once in
// its stored order and sorting the sums afterwards ("+ 0" keeps the engine
// off the indexes of the lines' goods and documents: walking DETAIL by an
// index reads a page for nearly every line). The goods' moves need the kind
// of each line's document: the documents of the four kinds are read once and
// hashed, instead of looking up each line's document by its key. The
// documents' sums need no document at all: those of other kinds are passed
// over where the sums meet the documents. The engine groups by sorting, so
// the groups come in the order of their key without a second sort by it
// (`Cursor` stops the check should they ever not).
const QString MovedSql
    = QStringLiteral("SELECT D.TVR + 0, SUM(CASE WHEN O.TYP IN (1, 7) THEN COALESCE(D.KOL, 0) ELSE -COALESCE(D.KOL, 0) END) "
                     "FROM DETAIL D JOIN OPER O ON O.PRKEY + 0 = D.LKOP + 0 "
                     "WHERE O.TYP IN (1, 2, 7, 8) AND D.TVR IS NOT NULL AND D.TVR + 0 <> 0 GROUP BY 1");
const QString DocumentLinesSql
    = QStringLiteral("SELECT D.LKOP + 0, SUM(ROUND(D.KOL*D.UCH, 4)), SUM(ROUND(D.KOL*D.PROD, 4)), COUNT(*) "
                     "FROM DETAIL D WHERE D.LKOP IS NOT NULL GROUP BY 1");
const QString CardsSql
    = QStringLiteral("SELECT TVR, SUM(COALESCE(KOL, 0)) FROM KARTS WHERE TVR IS NOT NULL GROUP BY TVR ORDER BY TVR");
const QString GoodsSql = QStringLiteral("SELECT PRKEY, COALESCE(USLUG, 0) FROM TVR ORDER BY PRKEY");
const QString PaymentsSql = QStringLiteral("SELECT LINK1, PRKEY, SUM1, DAT1 FROM OPER "
                                           "WHERE LINK1 IS NOT NULL AND LINK1 <> 0 ORDER BY LINK1, PRKEY");
// A goods' name and a document's number and date are read only where a
// difference names them: the engine's turning every one into text would cost
// more than the rest of the row.
const QString DocumentsSql = QStringLiteral("SELECT PRKEY, TYP, SUM1, DAT3, SUCH, SPROD, LPART FROM OPER "
                                            "WHERE TYP IN (1, 2) ORDER BY PRKEY");
// The payments are a small part of OPER: read in its stored order, each
// looks up the document it pays.
const QString PaymentLinksSql = QStringLiteral("SELECT P.PRKEY, P.LINK1, P.NUM, P.DAT1, D.PRKEY FROM OPER P "
                                               "LEFT JOIN OPER D ON D.PRKEY = P.LINK1 "
                                               "WHERE P.LINK1 IS NOT NULL AND P.LINK1 <> 0 "
                                               "AND (D.PRKEY IS NULL OR (D.LINK1 IS NOT NULL AND D.LINK1 <> 0)) "
                                               "PLAN SORT (JOIN (P NATURAL, D INDEX (OPER_PK1))) ORDER BY P.PRKEY");
// The lines of the write-offs and of the productions, found through the
// kinds' index and the lines' index by document. Left to itself the engine
// reads every line of the store and looks up its document: the indexes'
// statistics are those of the day the store was created, when both tables
// were empty.
const QString WriteOffLinesSql
    = QStringLiteral("SELECT D.PRKEY, D.INT1, D.TVR, D.KOL, O.NUM, O.DAT1 FROM OPER O JOIN DETAIL D ON D.LKOP = O.PRKEY "
                     "WHERE O.TYP = 8 PLAN JOIN (O INDEX (OPER_TYPIDX), D INDEX (DETAIL_LKOPTVR))");
const QString ProductionLinesSql
    = QStringLiteral("SELECT D.PRKEY, D.TVR, D.KOL, O.NUM, O.DAT1 FROM OPER O JOIN DETAIL D ON D.LKOP = O.PRKEY "
                     "WHERE O.TYP = 7 PLAN SORT (JOIN (O INDEX (OPER_TYPIDX), D INDEX (DETAIL_LKOPTVR))) "
                     "ORDER BY O.PRKEY, D.PRKEY");

// The rows of a statement without parameters, one at a time, the first
// column read as the key the rows are sorted by.
class Cursor {
public:
    Cursor(fb::Transaction& tr, const QString& sql) : m_st(tr)
    {
        m_st.prepare(sql, false);
        m_st.execute();
        next();
    }
    ~Cursor()
    {
        try {
            m_st.closeCursor();
        } catch (...) {
            // The statement goes with its transaction anyway.
        }
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool atEnd() const { return m_end; }
    int key() const { return m_key; }
    QVariant value(int index) const { return m_st.value(index); }
    const Row& row() const { return m_st.row(); }
    void next()
    {
        m_end = !m_st.fetch();
        if (m_end)
            return;
        const int key = m_st.value(0).toInt();
        // The rows are compared with the other statements' by key as they
        // come: rows out of order would be told as differences that are none.
        if (key < m_key)
            throw fb::Error(QStringLiteral("Проверка базы прервана: сервер базы данных вернул строки не по порядку."));
        m_key = key;
    }
    // Moves to the first row whose key is not below key; whether it is key.
    bool seek(int key)
    {
        while (!m_end && m_key < key)
            next();
        return !m_end && m_key == key;
    }

private:
    fb::Statement m_st;
    bool m_end = true;
    int m_key = std::numeric_limits<int>::min();
};

// The store check's progress in thousandths: each part of the work an
// interval of them, each told by how far its keys have gone towards the
// highest key the part expects (the key generator's value).
class Progress {
public:
    static constexpr int Total = 1000;
    // Where the goods' cards end, and where the documents and the payments'
    // links end; the write-offs take the rest.
    static constexpr int CardsDone = 400;
    static constexpr int LinksDone = 950;

    explicit Progress(const StoreCheckProgress& report) : m_report(report) { }

    void at(int done)
    {
        if (m_report && done != m_last) {
            m_last = done;
            m_report(done, Total);
        }
    }
    // Within [from, to): the key of highest.
    void key(int from, int to, qint64 key, qint64 highest)
    {
        if (++m_calls % 256 != 0)
            return;
        const qint64 share = highest > 0 ? std::clamp<qint64>(key * (to - from) / highest, 0, to - from - 1) : 0;
        at(from + int(share));
    }

private:
    const StoreCheckProgress& m_report;
    int m_last = -1;
    int m_calls = 0;
};

// A read-only snapshot: every sum of one part of the check from one moment.
fb::TransactionParams snapshot()
{
    fb::TransactionParams params;
    params.isolation = fb::TransactionParams::Isolation::Concurrency;
    params.readOnly = true;
    return params;
}

int generatorValue(fb::Transaction& tr, const QString& generator)
{
    const QList<Row> rows = readAll(tr, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
    return rows.isEmpty() ? 0 : rows.first()[0].toInt();
}

// One row read by its key (the parameter PRKEY) through a statement kept
// prepared; nothing when no row has the key.
class RowByKey {
public:
    RowByKey(fb::Transaction& tr, const QString& sql) : m_st(tr) { m_st.prepare(sql); }
    std::optional<Row> operator()(int key)
    {
        m_st.setParam(QStringLiteral("PRKEY"), key);
        m_st.execute();
        std::optional<Row> row;
        if (m_st.fetch())
            row = m_st.row();
        m_st.closeCursor();
        return row;
    }

private:
    fb::Statement m_st;
};

// The names of goods, read one at a time where a difference names them.
class GoodsNames {
public:
    explicit GoodsNames(fb::Transaction& tr) : m_read(tr, QStringLiteral("SELECT LNAM FROM TVR WHERE PRKEY = :PRKEY")) { }
    QString operator()(int key)
    {
        const auto known = m_names.constFind(key);
        if (known != m_names.cend())
            return *known;
        const std::optional<Row> row = m_read(key);
        const QString name = row ? (*row)[0].toString().trimmed() : QString();
        if (m_names.size() >= 10000) // kept for the names that repeat, not for every goods of a store
            m_names.clear();
        m_names.insert(key, name);
        return name;
    }

private:
    RowByKey m_read;
    QHash<int, QString> m_names;
};

// "№ 12 от 03.04.2024" of a document, read by its key where a difference
// names it.
class DocumentNames {
public:
    explicit DocumentNames(fb::Transaction& tr)
        : m_read(tr, QStringLiteral("SELECT NUM, DAT1 FROM OPER WHERE PRKEY = :PRKEY")) { }
    QString operator()(int key)
    {
        const std::optional<Row> row = m_read(key);
        return row ? documentName(*row, 0, 1) : QString();
    }

private:
    RowByKey m_read;
};

struct Check {
    fb::Transaction& tr;
    const StoreCheckSink& found;
    Progress progress;
    StoreCheckCounts counts;

    void difference(StoreDifference::Kind kind, int key, const QString& text)
    {
        ++counts.differenceCount;
        if (found)
            found({kind, key, text});
    }
};

void checkCards(Check& c)
{
    const int highest = std::max(1, generatorValue(c.tr, QStringLiteral("TVR_PRKEY_GEN")));
    // Income (1) and production (7) add, issue (2) and write-off (8) take
    // away; the goods moved, the cards and the goods, each sorted by goods.
    c.progress.at(0);
    Cursor moved(c.tr, MovedSql);
    c.progress.at(300);
    Cursor cards(c.tr, CardsSql);
    Cursor goods(c.tr, GoodsSql);
    GoodsNames names(c.tr);
    while (!moved.atEnd() || !cards.atEnd()) {
        const int key = moved.atEnd() ? cards.key() : cards.atEnd() ? moved.key() : std::min(moved.key(), cards.key());
        c.progress.key(300, Progress::CardsDone, key, highest);
        ++c.counts.goods;
        const bool hasMoved = !moved.atEnd() && moved.key() == key;
        const bool hasCard = !cards.atEnd() && cards.key() == key;
        const Money movedSum = hasMoved ? money(moved.value(1)) : Money();
        const Money card = hasCard ? money(cards.value(1)) : Money();
        if (hasMoved)
            moved.next();
        if (hasCard)
            cards.next();
        if (!goods.seek(key)) {
            if (hasCard && card != Money())
                c.difference(StoreDifference::Kind::Card, key,
                             QStringLiteral("Карточка товара с кодом %1, которого нет в справочнике: остаток %2")
                                 .arg(key)
                                 .arg(amount(card)));
            continue;
        }
        const Money expected = goods.value(1).toInt() != 0 ? Money() : movedSum;
        const auto subject = [&] { return QStringLiteral("Товар \"%1\" (код %2)").arg(names(key)).arg(key); };
        if (!hasCard)
            c.difference(StoreDifference::Kind::Card, key,
                         subject() + QStringLiteral(": нет карточки, по строкам документов остаток %1").arg(amount(expected)));
        else if (card != expected)
            c.difference(StoreDifference::Kind::Card, key,
                         subject()
                             + QStringLiteral(": на карточке %1, по строкам документов %2").arg(amount(card), amount(expected)));
    }
    c.progress.at(Progress::CardsDone);
}

// A header sum kept to the cent against the lines' exact sum.
bool sumDiffers(Money stored, Money lines)
{
    const Money gap = stored > lines ? stored - lines : lines - stored;
    return gap > Money::fromUnits(Money::Scale / 200);
}

void checkDocuments(Check& c)
{
    const int highest = std::max(1, generatorValue(c.tr, QStringLiteral("OPER_PRKEY_GEN")));
    // The sums of the lines of incoming and outgoing documents, each product
    // rounded as the editors round it; the payments by the document they pay,
    // in the order entered; the documents. Each sorted by document.
    Cursor lines(c.tr, DocumentLinesSql);
    c.progress.at(700);
    Cursor payments(c.tr, PaymentsSql);
    Cursor documents(c.tr, DocumentsSql);
    DocumentNames names(c.tr);
    for (; !documents.atEnd(); documents.next()) {
        const int key = documents.key();
        c.progress.key(700, 900, key, highest);
        ++c.counts.documents;
        const Row& r = documents.row();
        const int kind = r[1].toInt();
        // The payments: their sum and the date of the last one (highest key).
        Money paid;
        int lastKey = 0;
        QVariant lastDate;
        for (payments.seek(key); !payments.atEnd() && payments.key() == key; payments.next()) {
            paid += money(payments.value(2));
            lastKey = payments.value(1).toInt();
            lastDate = payments.value(3);
        }
        Money purchase;
        Money sale;
        int lineCount = 0;
        if (lines.seek(key)) {
            purchase = money(lines.value(1));
            sale = money(lines.value(2));
            lineCount = lines.value(3).toInt();
        }
        const Money stored = money(r[2]);
        // A cash receipt without any payment is still open: its date of
        // payment is the day it was started.
        if (kind == 2 && r[6].toInt() == -2 && lastKey == 0 && stored == Money()) {
            ++c.counts.openReceiptCount;
            if (c.found)
                c.found({StoreDifference::Kind::OpenReceipt, key,
                         QStringLiteral("Чек %1 (код %2): не оплачен, строк %3 на сумму %4")
                             .arg(names(key))
                             .arg(key)
                             .arg(lineCount)
                             .arg(amount(sale))});
            continue;
        }
        // Named only when a difference is told.
        const auto subject = [&] {
            return (kind == 1 ? QStringLiteral("Приход ") : QStringLiteral("Расход ")) + names(key)
                + QStringLiteral(" (код %1)").arg(key);
        };
        if (stored != paid)
            c.difference(StoreDifference::Kind::Payment, key,
                         subject() + QStringLiteral(": оплачено %1, по документам оплаты %2").arg(amount(stored), amount(paid)));
        // Dates are compared by day, and only where there are two.
        const bool datesDiffer = r[3].isNull() != lastDate.isNull()
            || (!lastDate.isNull() && r[3].toDateTime().date() != lastDate.toDateTime().date());
        if (datesDiffer)
            c.difference(
                StoreDifference::Kind::Payment, key,
                subject() + QStringLiteral(": дата оплаты %1, по документам оплаты %2").arg(dateText(r[3]), dateText(lastDate)));
        if (sumDiffers(money(r[4]), purchase))
            c.difference(
                StoreDifference::Kind::Totals, key,
                subject()
                    + QStringLiteral(": сумма в закупочных ценах %1, по строкам %2").arg(amount(money(r[4])), amount(purchase)));
        if (sumDiffers(money(r[5]), sale))
            c.difference(
                StoreDifference::Kind::Totals, key,
                subject() + QStringLiteral(": сумма в продажных ценах %1, по строкам %2").arg(amount(money(r[5])), amount(sale)));
    }
    c.progress.at(900);
}

// A payment (a row with LINK1) must pay a document that exists and is no
// payment itself: the rules keep nothing for it otherwise, and the paid sum
// it stands for belongs to nobody.
void checkPaymentLinks(Check& c)
{
    for (Cursor r(c.tr, PaymentLinksSql); !r.atEnd(); r.next()) {
        const int key = r.key();
        const QString subject = QStringLiteral("Оплата ") + documentName(r.row(), 2, 3) + QStringLiteral(" (код %1)").arg(key);
        const QString text = r.value(4).isNull() ? QStringLiteral(": оплаченного документа (код %1) нет")
                                                 : QStringLiteral(": оплачивает другую оплату (код %1)");
        c.difference(StoreDifference::Kind::Payment, key, subject + text.arg(r.value(1).toInt()));
    }
    c.progress.at(Progress::LinksDone);
}

// Production keeps as many rows as the store has production lines and
// costing cards, a small part of it.
void checkWriteOffs(Check& c)
{
    GoodsNames names(c.tr);
    const Money step = quantityStep(c.tr);
    // Costing cards: article -> (material, quantity per batch).
    QMultiHash<int, std::pair<int, Money>> recipes;
    for (const Row& r : readAll(c.tr, QStringLiteral("SELECT LKOP, TVR, KOL FROM CALC_DETAIL ORDER BY PRKEY")))
        recipes.insert(r[0].toInt(), {r[1].toInt(), money(r[2])});
    QHash<int, Money> batch;
    for (const Row& r : readAll(c.tr, QStringLiteral("SELECT PRKEY, KOL FROM TVR WHERE KOL IS NOT NULL AND KOL <> 0")))
        batch.insert(r[0].toInt(), money(r[1]));

    // Write-off lines by the production line they belong to (INT1), material by material.
    struct Written {
        Money quantity;
        int lines = 0;
    };
    QHash<int, QMap<int, Written>> written;
    QMap<int, Row> writeOffLines; // key -> TVR, document number, date
    for (const Row& r : readAll(c.tr, WriteOffLinesSql)) {
        Written& w = written[r[1].toInt()][r[2].toInt()];
        w.quantity += money(r[3]);
        ++w.lines;
        writeOffLines.insert(r[0].toInt(), r);
    }

    QSet<int> productionLines;
    for (const Row& r : readAll(c.tr, ProductionLinesSql)) {
        const int line = r[0].toInt();
        const int article = r[1].toInt();
        productionLines.insert(line);
        ++c.counts.productionLines;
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
            c.difference(StoreDifference::Kind::WriteOff, line,
                         QStringLiteral("Производство %1, строка %2 (\"%3\"): списано материала \"%4\" %5, по калькуляции %6")
                             .arg(documentName(r, 3, 4))
                             .arg(line)
                             .arg(names(article), names(material), amount(w.quantity), amount(expected)));
        }
    }
    for (auto it = writeOffLines.cbegin(); it != writeOffLines.cend(); ++it) {
        const Row& r = it.value();
        if (productionLines.contains(r[1].toInt()))
            continue;
        c.difference(StoreDifference::Kind::WriteOff, it.key(),
                     QStringLiteral("Списание %1, строка %2 (\"%3\"): не относится ни к одной строке производства")
                         .arg(documentName(r, 4, 5))
                         .arg(it.key())
                         .arg(names(r[2].toInt())));
    }
}

// The documents' half of the check (their sums, their payments and the
// payments' links), run on a connection of its own while the calling thread
// checks the goods. What it finds waits in a short queue for the calling
// thread, which alone hands it on, in the order of a check run in one piece.
class DocumentsHalf {
public:
    explicit DocumentsHalf(const fb::ConnectParams& params) : m_thread([this, params] { run(params); }) { }
    ~DocumentsHalf() { stop(); }
    DocumentsHalf(const DocumentsHalf&) = delete;
    DocumentsHalf& operator=(const DocumentsHalf&) = delete;

    // Thousandths of the whole check done by this half (from the cards' end
    // to the links').
    int done() const { return m_done.load(); }

    // Waits a moment for what the half found; hands it to found. True once
    // the half has ended and everything is handed over; rethrows its error.
    bool handOver(const StoreCheckSink& found)
    {
        std::deque<StoreDifference> taken;
        bool finished = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_finished || !m_found.empty(); });
            taken.swap(m_found);
            finished = m_finished;
        }
        m_changed.notify_all();
        for (const StoreDifference& d : taken)
            if (found)
                found(d);
        if (finished && m_error)
            std::rethrow_exception(m_error);
        return finished;
    }
    const StoreCheckCounts& counts() const { return m_counts; }

private:
    // Thrown inside the half when the calling thread gives up on it.
    struct Stopped { };
    static constexpr size_t QueueLimit = 1000;

    void run(const fb::ConnectParams& params)
    {
        fb::Database db;
        try {
            db.attach(params);
            {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    throw Stopped();
                m_db = &db;
            }
            fb::Transaction tr(db, snapshot());
            const StoreCheckProgress progress = [this](int done, int) {
                if (m_stop)
                    throw Stopped();
                m_done = std::max(0, done - Progress::CardsDone);
            };
            const StoreCheckSink sink = [this](const StoreDifference& d) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_found.size() < QueueLimit; });
                if (m_stop)
                    throw Stopped();
                m_found.push_back(d);
                m_changed.notify_all();
            };
            Check c{tr, sink, Progress(progress), {}};
            checkDocuments(c);
            checkPaymentLinks(c);
            tr.rollback();
            m_counts = c.counts;
        } catch (const Stopped&) {
            // Given up by the calling thread, which has its own error to tell.
        } catch (...) {
            m_error = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        m_db = nullptr;
        m_finished = true;
        m_changed.notify_all();
        // The connection closes as the half ends, after the calling thread can no
        // longer cancel on it.
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            if (m_db)
                m_db->cancelOperation();
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<StoreDifference> m_found;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_done{0};
    bool m_finished = false;
    fb::Database* m_db = nullptr;
    std::exception_ptr m_error;
    StoreCheckCounts m_counts;
    std::thread m_thread; // last: starts once everything above is made
};

StoreCheckCounts runInParallel(fb::Transaction& tr, const StoreCheckSink& found, const StoreCheckProgress& progress)
{
    DocumentsHalf documents(tr.database().params());
    // The goods' half reports its own thousandths (up to the cards' end, then
    // the write-offs' from the links' end); until then the documents' half
    // adds its own.
    int goodsDone = 0;
    const auto report = [&] {
        if (progress)
            progress(goodsDone >= Progress::LinksDone ? goodsDone
                                                      : std::min(goodsDone, int(Progress::CardsDone)) + documents.done(),
                     Progress::Total);
    };
    const StoreCheckProgress goodsProgress = [&](int done, int) {
        goodsDone = done;
        report();
    };
    if (progress)
        progress(0, Progress::Total);
    Check c{tr, found, Progress(goodsProgress), {}};
    checkCards(c);
    while (!documents.handOver(found))
        report(); // also where a cancel of the caller's stops the check
    const StoreCheckCounts& other = documents.counts();
    c.counts.documents += other.documents;
    c.counts.differenceCount += other.differenceCount;
    c.counts.openReceiptCount += other.openReceiptCount;
    checkWriteOffs(c);
    c.progress.at(Progress::Total);
    return c.counts;
}

} // namespace

StoreCheckCounts RunStoreCheck(fb::Transaction& tr, const StoreCheckSink& found, const StoreCheckProgress& progress,
                               StoreCheckReading reading)
{
    if (reading == StoreCheckReading::TwoConnections)
        return runInParallel(tr, found, progress);
    Check c{tr, found, Progress(progress), {}};
    checkCards(c);
    checkDocuments(c);
    checkPaymentLinks(c);
    checkWriteOffs(c);
    c.progress.at(Progress::Total);
    return c.counts;
}

namespace {

StoreCheckResult collect(fb::Transaction& tr, const StoreCheckProgress& progress, int listLimit, StoreCheckReading reading)
{
    StoreCheckResult result;
    const StoreCheckCounts counts = RunStoreCheck(
        tr,
        [&](const StoreDifference& d) {
            QList<StoreDifference>& list
                = d.kind == StoreDifference::Kind::OpenReceipt ? result.openReceipts : result.differences;
            if (list.size() < listLimit)
                list.append(d);
        },
        progress, reading);
    static_cast<StoreCheckCounts&>(result) = counts;
    return result;
}

} // namespace

StoreCheckResult CheckStore(fb::Database& db, const StoreCheckProgress& progress, int listLimit)
{
    fb::Transaction tr(db, snapshot());
    StoreCheckResult result = collect(tr, progress, listLimit, StoreCheckReading::TwoConnections);
    tr.rollback();
    return result;
}

StoreCheckResult CheckStore(fb::Transaction& tr, const StoreCheckProgress& progress, int listLimit)
{
    return collect(tr, progress, listLimit, StoreCheckReading::OneSnapshot);
}

QStringList StoreCheckLineStatements()
{
    return {MovedSql, DocumentLinesSql};
}

QStringList StoreCheckStatements()
{
    return {MovedSql,     DocumentLinesSql, CardsSql,         GoodsSql,          PaymentsSql,
            DocumentsSql, PaymentLinksSql,  WriteOffLinesSql, ProductionLinesSql};
}

} // namespace trade
