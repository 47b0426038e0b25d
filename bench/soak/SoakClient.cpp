// One workstation of the shop day: a cashier, the clerk, the accountant or the
// storekeeper, working through the program's own operations (src/trade) and
// the editors' header and line statements, as the windows call them. What a
// user meets is met the same way: a conflict with another workstation is the
// operation's error, the entry is kept and tried again; a lost connection is
// made again and the work goes on; an operation whose commit was cut off is
// settled by looking at the store, as a user looks at the document again.
// Every operation that committed is written into the journal.
#include "Soak.h"
#include "core/DocKind.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/ScanCodes.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/DocumentHeaders.h"
#include "trade/DocumentLines.h"
#include "trade/Documents.h"
#include "trade/MoneyDocuments.h"
#include "trade/Numbering.h"
#include "trade/Payments.h"
#include "trade/Receipts.h"
#include "trade/Stocktaking.h"
#include "trade/TradeError.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace soak {
namespace {

enum class Outcome { Done, Refused, Failed };

class Workstation {
public:
    explicit Workstation(const Args& args)
        : args_(args), journal_(args.text(QStringLiteral("journal"))), stats_(args.text(QStringLiteral("stats"))),
          random_(std::uint32_t(args.number(QStringLiteral("seed"), 1)))
    {
        params_.database = args.text(QStringLiteral("db"));
        params_.password = args.text(QStringLiteral("password"));
        started_.start();
    }
    virtual ~Workstation()
    {
        dropState();
        dm_.reset();
    }

    virtual void work() = 0;

    bool connect()
    {
        // While the server is away the workstation keeps trying, as a user
        // who starts the program again would.
        for (int attempt = 0; attempt < 1200; ++attempt) {
            try {
                auto dm = std::make_unique<TdtmdlDataStoreProto>();
                dm->dbMain.attach(params_);
                dm->CurrentUserKey = UserKey;
                dm_ = std::move(dm);
                return true;
            } catch (const std::exception&) {
                QThread::msleep(100);
            }
        }
        return false;
    }

protected:
    TdtmdlDataStoreProto& dm() { return *dm_; }

    // What the workstation holds on the connection (queries, a document's
    // transaction) is let go before the connection is made again.
    std::function<void()> dropState = [] {};

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    void pause(int fromMs, int toMs) { QThread::msleep(unsigned(pick(fromMs, toMs))); }
    // The goods a customer brings: the wanted ones often.
    int pickGoods() { return pick(0, 9) < 4 ? pick(1, HotGoods) : pick(1, GoodsCount); }

    // Seconds since the start, and waiting until a moment of the day.
    void waitUntil(double seconds)
    {
        const qint64 at = qint64(seconds * 1000);
        const qint64 now = started_.elapsed();
        if (at > now)
            QThread::msleep(unsigned(at - now));
    }

    void record(const QStringList& fields) { journal_.write(fields); }

    // Runs one operation as a user does: a conflict with another workstation
    // (the operation's error) is tried again after a moment, with what was
    // entered kept; a lost connection is made again and, when the operation
    // may have committed before it was cut off, inDoubt looks at the store and
    // says whether it is there. A refusal of the operation (no stock, a code
    // not found) is given back to the caller.
    Outcome run(const QString& kind, const std::function<void()>& op, const std::function<bool()>& inDoubt = {},
                QString* refusal = nullptr)
    {
        for (int attempt = 0;; ++attempt) {
            QElapsedTimer timer;
            timer.start();
            try {
                op();
                stats_.write({QStringLiteral("T"), kind, QString::number(timer.nsecsElapsed() / 1e6, 'f', 3)});
                return Outcome::Done;
            } catch (const trade::TradeError& e) {
                if (e.reason() == trade::TradeError::Reason::DocumentBusy) {
                    conflict(kind, e.message(), attempt);
                    continue;
                }
                stats_.write({QStringLiteral("F"), kind, e.message().left(80)});
                if (refusal)
                    *refusal = e.message();
                return Outcome::Refused;
            } catch (const UserError& e) {
                stats_.write({QStringLiteral("F"), kind, e.message().left(80)});
                if (refusal)
                    *refusal = e.message();
                return Outcome::Refused;
            } catch (const fb::Error& e) {
                if (e.isLockConflict()) {
                    conflict(kind, e.userMessage().section(QLatin1Char('\r'), 0, 0), attempt);
                    continue;
                }
                if (connectionAlive()) {
                    const QString text = e.exceptionName().isEmpty() ? e.text() : e.exceptionName();
                    stats_.write({QStringLiteral("F"), kind, text.left(120)});
                    if (refusal)
                        *refusal = text;
                    return Outcome::Refused;
                }
                stats_.write({QStringLiteral("N")});
                dropState();
                dm_.reset();
                if (!connect()) {
                    std::fprintf(stderr, "%s: the server did not come back\n", qPrintable(args_.text(QStringLiteral("name"))));
                    return Outcome::Failed;
                }
                if (inDoubt && inDoubt()) {
                    stats_.write({QStringLiteral("Q"), kind});
                    return Outcome::Done;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s failed: %s\n", qPrintable(args_.text(QStringLiteral("name"))), qPrintable(kind),
                             e.what());
                stats_.write({QStringLiteral("F"), kind, QString::fromUtf8(e.what()).left(120)});
                if (refusal)
                    *refusal = QString::fromUtf8(e.what());
                return Outcome::Refused;
            }
        }
    }

    // One value read in a transaction of its own ("" when no row).
    QString readValue(const QString& sql)
    {
        fb::Transaction tr(dm().dbMain);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        const QString value = st.fetch() ? st.value(0).toString() : QString();
        st.closeCursor();
        tr.commit();
        return value;
    }
    QList<int> readKeys(const QString& sql)
    {
        QList<int> keys;
        fb::Transaction tr(dm().dbMain);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch())
            keys << st.value(0).toInt();
        st.closeCursor();
        tr.commit();
        return keys;
    }
    // A look at the store after the connection came back; a failure of the
    // look itself counts as "not there" (the operation is tried again).
    template <class F>
    bool look(F f)
    {
        try {
            return f();
        } catch (const std::exception&) {
            return false;
        }
    }

    static QString money(Money m) { return m.toPlainText(); }
    static Money readMoney(const QString& text) { return Money::fromDouble(text.toDouble()); }

    Args args_;

private:
    void conflict(const QString& kind, const QString& text, int attempt)
    {
        stats_.write({QStringLiteral("C"), kind, text.section(QLatin1Char('\r'), 0, 0).left(90)});
        // The user reads the message, closes it and tries again, waiting
        // longer each time the other workstation is still at it.
        const int wait = 5 << std::min(attempt, 6);
        pause(wait, 2 * wait);
    }

    bool connectionAlive()
    {
        if (!dm_)
            return false;
        try {
            readValue(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    fb::ConnectParams params_;
    std::unique_ptr<TdtmdlDataStoreProto> dm_;
    RecordFile journal_;
    RecordFile stats_;
    std::mt19937 random_;
    QElapsedTimer started_;
};

// ---------------------------------------------------------------- cashier

class Cashier : public Workstation {
public:
    using Workstation::Workstation;

    void work() override
    {
        const int quota = args_.number(QStringLiteral("count"));
        const int pauseMs = args_.number(QStringLiteral("pause"), 10);
        // Coming back after the workstation died: its receipts so far, and
        // the one it left open, which is finished or thrown away first.
        int paid = 0;
        int open = 0;
        QString openNumber;
        for (const QStringList& r : ReadRecords(args_.text(QStringLiteral("journal")))) {
            if (r[0] == QLatin1String("O")) {
                open = r[1].toInt();
                openNumber = r[2];
            } else if (r[0] == QLatin1String("R") || r[0] == QLatin1String("A") || r[0] == QLatin1String("X")) {
                if (r[0] != QLatin1String("X"))
                    ++paid;
                open = 0;
            }
        }
        storePrice_ = StoreOptions(dm()).Store_Price();
        if (open != 0)
            settleOpenReceipt(open, openNumber, paid);

        while (paid < quota) {
            int key = 0;
            QString number;
            if (run(QStringLiteral("receipt.start"),
                    [&] {
                        const trade::NewReceipt receipt = trade::StartReceipt(dm(), true, Clock::now());
                        key = receipt.key;
                        number = receipt.number;
                        record({QStringLiteral("O"), QString::number(key), number});
                    })
                != Outcome::Done)
                return;
            trade::ReceiptTotals totals;
            const int lines = pick(1, 5);
            for (int i = 0; i < lines; ++i) {
                const int goods = pickGoods();
                const Money quantity = Money::fromInt(pick(1, 3));
                const Money price = Money::fromDouble(SalePrice(goods));
                const scancode::Scan scan = scancode::ParseScan(GoodsCode(goods));
                const Outcome added = run(
                    QStringLiteral("receipt.line"),
                    [&] {
                        const trade::ScannedGoods found = trade::FindScannedGoods(dm(), scan);
                        const trade::AddedGoods done
                            = trade::AddReceiptGoods(dm(), key, {found.goods, quantity, price, Money(), price}, storePrice_);
                        totals = done.totals;
                        record({QStringLiteral("L"), QString::number(key), QString::number(totals.lines), money(totals.sale)});
                    },
                    [&] { return look([&] { return resync(key, totals); }); });
                if (added == Outcome::Failed)
                    return;
                pause(0, pauseMs);
            }
            if (totals.lines == 0) {
                // Nothing could be sold: the receipt goes as the window throws it away.
                if (run(QStringLiteral("receipt.discard"),
                        [&] {
                            trade::DiscardReceipt(dm(), key);
                            record({QStringLiteral("X"), QString::number(key)});
                        })
                    == Outcome::Failed)
                    return;
                continue;
            }
            // The customer pays with a round sum; the change is given back.
            const qint64 step = totals.sale > Money::fromInt(500) ? 1000 : totals.sale > Money::fromInt(100) ? 500 : 100;
            const Money received = Money::fromInt((qint64(std::ceil(totals.sale.toDouble())) / step + 1) * step);
            const Outcome payment = run(
                QStringLiteral("receipt.pay"),
                [&] {
                    const Money total = trade::PayReceipt(dm(), key, UserKey, Clock::now());
                    record({QStringLiteral("R"), QString::number(key), number, QString::number(totals.lines), money(total),
                            money(received), money(received - total)});
                },
                [&] {
                    return look([&] {
                        if (!trade::ReceiptPaid(dm(), key))
                            return false;
                        const trade::ReceiptTotals stored = trade::ReadReceiptTotals(dm(), key);
                        record({QStringLiteral("R"), QString::number(key), number, QString::number(stored.lines),
                                money(stored.sale), money(received), money(received - stored.sale)});
                        return true;
                    });
                });
            if (payment == Outcome::Failed)
                return;
            if (payment == Outcome::Refused) {
                run(QStringLiteral("receipt.discard"), [&] {
                    if (trade::DiscardReceipt(dm(), key))
                        record({QStringLiteral("X"), QString::number(key)});
                });
                continue;
            }
            ++paid;
            pause(0, pauseMs);
        }
    }

private:
    // A line whose commit was cut off: the window shows the receipt as the
    // store holds it.
    bool resync(int key, trade::ReceiptTotals& totals)
    {
        const trade::ReceiptTotals stored = trade::ReadReceiptTotals(dm(), key);
        if (stored.lines == totals.lines)
            return false;
        totals = stored;
        record({QStringLiteral("L"), QString::number(key), QString::number(totals.lines), money(totals.sale)});
        return true;
    }

    void settleOpenReceipt(int key, const QString& number, int& paid)
    {
        run(QStringLiteral("receipt.resume"), [&] {
            if (trade::ReceiptPaid(dm(), key)) {
                const trade::ReceiptTotals stored = trade::ReadReceiptTotals(dm(), key);
                record({QStringLiteral("A"), QString::number(key), number, QString::number(stored.lines), money(stored.sale)});
                ++paid;
            } else {
                trade::DiscardReceipt(dm(), key);
                record({QStringLiteral("X"), QString::number(key)});
            }
        });
    }

    int storePrice_ = 0;
};

// ---------------------------------------------------------------- a goods document being edited

// A document open in its editor: the header query in the editor's
// transaction, which holds the header row, and the lines frame's query.
class OpenDocument {
public:
    OpenDocument(TdtmdlDataStoreProto& dm, int key, int kind)
        : key_(key), kind_(kind), tract_(dm.dbMain), header_(tract_), lines_(dm.dbMain)
    {
        trade::SetDocumentHeaderStatements(header_);
        header_.setParam(QStringLiteral("PRKEY"), key);
        header_.setParam(QStringLiteral("TYP"), kind);
        trade::SetDocumentLineStatements(lines_);
        lines_.setParam(QStringLiteral("PRKEY"), key);
    }

    // The key of a new document, taken once the transaction is started (for
    // a numbered one, under the numbering lock the caller took in it).
    void setKey(int key)
    {
        key_ = key;
        header_.setParam(QStringLiteral("PRKEY"), key);
        lines_.setParam(QStringLiteral("PRKEY"), key);
    }
    // "Новый документ": the header written and committed (then held, see hold).
    void create(const QString& number, int partner)
    {
        tract_.startIfNeeded();
        header_.open();
        header_.append();
        header_.field(QStringLiteral("PRKEY")).setValue(key_);
        header_.field(QStringLiteral("TYP")).setValue(kind_);
        header_.field(QStringLiteral("DAT1")).setValue(Clock::today());
        header_.field(QStringLiteral("NUM")).setValue(number);
        if (partner != 0)
            header_.field(QStringLiteral("LPART")).setValue(partner);
        PostAndCommit(header_);
    }
    // Opening a document that is there.
    void load(const QString& holder)
    {
        tract_.startIfNeeded();
        header_.open();
        hold(holder);
    }
    // The editor holds the document while it is changed.
    void hold(const QString& holder) { trade::LockDocument(tract_, key_, holder); }
    // "Сохранить" while the editor stays open: the document is held again
    // and its header read again, with what others wrote in between (a payment).
    trade::LineTotals saveAndHold(const QString& holder)
    {
        const trade::LineTotals totals = save();
        hold(holder);
        header_.close();
        tract_.startIfNeeded();
        header_.open();
        return totals;
    }
    Query& lines()
    {
        if (!lines_.isOpen())
            lines_.open();
        return lines_;
    }
    // "Сохранить": the header takes the sums of the lines and commits; the
    // document is let go.
    trade::LineTotals save()
    {
        const trade::LineTotals totals = trade::ReadLineTotals(tract_, key_);
        EnsureDatasetEditing(header_);
        header_.field(QStringLiteral("SUCH")).setMoney(totals.purchase);
        header_.field(QStringLiteral("SPROD")).setMoney(totals.sale);
        PostAndCommit(header_);
        tract_.commit();
        return totals;
    }
    fb::Transaction& transaction() { return tract_; }
    int key() const { return key_; }

private:
    int key_;
    int kind_;
    fb::Transaction tract_;
    Query header_;
    Query lines_;
};

// ---------------------------------------------------------------- clerk

class Clerk : public Workstation {
public:
    explicit Clerk(const Args& args) : Workstation(args)
    {
        dropState = [this] { doc_.reset(); };
    }

    void work() override
    {
        const int count = args_.number(QStringLiteral("count"));
        const double day = args_.real(QStringLiteral("day"), 30);
        const int firstLines = args_.number(QStringLiteral("lines"), 0);
        if (firstLines > 0) {
            typingPauses_ = false;
            // The opening income: every goods item comes in.
            QList<std::pair<int, Money>> all;
            for (int g = 1; g <= GoodsCount; ++g)
                all.append({g, Money::fromInt(firstLines)});
            document(1, 4, all); // "С другого склада"
            return;
        }
        for (int i = 0; i < count; ++i) {
            waitUntil(day * (i + 0.5) / count);
            const bool income = i % 2 == 0;
            QList<std::pair<int, Money>> goods;
            const int n = pick(2, 8);
            for (int j = 0; j < n; ++j)
                goods.append({pickGoods(), Money::fromInt(income ? pick(20, 60) : pick(1, 6))});
            const int partner = income ? FirstSupplier + pick(0, Suppliers - 1) : FirstBuyer + pick(0, Buyers - 1);
            if (!document(income ? 1 : 2, partner, goods))
                return;
        }
    }

private:
    // Makes one goods document as the editor does: the header, the lines one
    // by one, the sums; an outgoing one is then paid, in part or in full.
    bool document(int kind, int partner, const QList<std::pair<int, Money>>& goods)
    {
        const QString holder = QStringLiteral("Кладовщик");
        int key = 0;
        QString number;
        const Outcome created = run(
            QStringLiteral("document.header"),
            [&] {
                key = 0;
                doc_.reset();
                auto doc = std::make_unique<OpenDocument>(dm(), 0, kind);
                // As the editor numbers a new outgoing document: its key and
                // number under the numbering lock, which the header's first
                // commit ends, so keys and numbers rise together.
                if (kind == DocKind::Issue)
                    trade::LockNumbering(doc->transaction());
                key = dm().NextKey(QStringLiteral("OPER"));
                doc->setKey(key);
                {
                    TPrivateQuery reader(dm());
                    number = trade::NextNumberAfterNumbered(*reader, kind, key);
                    reader.free();
                }
                doc_ = std::move(doc);
                doc_->create(number, partner);
                record({QStringLiteral("D"), QString::number(key), QString::number(kind), number, QString::number(partner)});
                doc_->hold(holder);
            },
            [&] {
                return look([&] {
                    if (key == 0 || readValue(QStringLiteral("SELECT PRKEY FROM OPER WHERE PRKEY=%1").arg(key)).isEmpty())
                        return false;
                    record({QStringLiteral("D"), QString::number(key), QString::number(kind), number, QString::number(partner)});
                    return true;
                });
            });
        if (created != Outcome::Done)
            return created != Outcome::Failed;
        QSet<int> written;
        const int pauseMs = args_.number(QStringLiteral("pause"), 10);
        const auto reopen = [&] {
            if (!doc_) {
                auto doc = std::make_unique<OpenDocument>(dm(), key, kind);
                doc->load(holder);
                doc_ = std::move(doc);
            }
        };
        for (int i = 0; i < goods.size(); ++i) {
            const auto& [item, quantity] = goods[i];
            if (i == goods.size() / 2 && kind == 1 && goods.size() > 1) {
                // "Сохранить" half-way: the accountant sees the document owed
                // while the clerk still holds it and types the rest.
                if (run(QStringLiteral("document.save"),
                        [&] {
                            reopen();
                            const trade::LineTotals part = doc_->saveAndHold(holder);
                            record({QStringLiteral("DS"), QString::number(key), QString::number(part.lines), money(part.purchase),
                                    money(part.sale)});
                        })
                    == Outcome::Failed)
                    return false;
            }
            if (typingPauses_)
                pause(pauseMs * 5, pauseMs * 30); // the next goods is looked up and typed
            // The line is typed once; a conflict keeps it in the editor and it is written again.
            bool typed = false;
            const Outcome line = run(
                QString::fromLatin1(kind == 1 ? "income.line" : "outgoing.line"),
                [&] {
                    reopen();
                    Query& q = doc_->lines();
                    if (!typed || !q.isEditing()) {
                        q.append();
                        q.field(QStringLiteral("LKOP")).setValue(key);
                        q.field(QStringLiteral("TVR")).setValue(item);
                        q.field(QStringLiteral("KOL")).setMoney(quantity);
                        q.field(QStringLiteral("UCH")).setValue(kind == 1 ? IncomePrice(item) : SalePrice(item));
                        q.field(QStringLiteral("PERC")).setValue(0);
                        q.field(QStringLiteral("PROD")).setValue(SalePrice(item));
                        typed = true;
                    }
                    PostAndCommit(q);
                    const int lineKey = int(q.field(QStringLiteral("PRKEY")).asInteger());
                    written.insert(lineKey);
                    record({QStringLiteral("DL"), QString::number(key), QString::number(lineKey)});
                },
                [&] { return look([&] { return adoptLines(key, written); }); });
            if (line == Outcome::Failed)
                return false;
            if (line == Outcome::Refused && doc_ && doc_->lines().isEditing())
                doc_->lines().cancel(); // no stock for it: the line is not written
        }
        trade::LineTotals totals;
        if (run(QStringLiteral("document.save"),
                [&] {
                    reopen();
                    totals = doc_->save();
                    record({QStringLiteral("DS"), QString::number(key), QString::number(totals.lines), money(totals.purchase),
                            money(totals.sale)});
                    doc_.reset();
                })
            == Outcome::Failed)
            return false;
        doc_.reset();
        if (kind == 2 && totals.sale > Money()) {
            const Money amount = pick(0, 1) == 0 ? totals.sale : Money::fromInt(qint64(totals.sale.toDouble() / 2));
            if (amount > Money() && !pay(key, trade::SalePaymentRule(), amount))
                return false;
        }
        return true;
    }

    // Lines of the document the store has and the journal has not: their
    // commit was cut off after it happened.
    bool adoptLines(int key, QSet<int>& written)
    {
        bool adopted = false;
        for (int line : readKeys(QStringLiteral("SELECT PRKEY FROM DETAIL WHERE LKOP=%1").arg(key))) {
            if (!written.contains(line)) {
                written.insert(line);
                record({QStringLiteral("DL"), QString::number(key), QString::number(line)});
                adopted = true;
            }
        }
        return adopted;
    }

public:
    // Pays a document; a payment cut off is found by the document's paid sum.
    bool pay(int key, const trade::PaymentRule& rule, Money amount)
    {
        Money before;
        const Outcome paid = run(
            QString::fromLatin1(rule.paymentKind == 10 ? "payment.sale" : "payment.supplier"),
            [&] {
                before = readMoney(readValue(QStringLiteral("SELECT SUM1 FROM OPER WHERE PRKEY=%1").arg(key)));
                trade::RecordPayment(dm(), key, rule, Clock::today(), amount);
                record({QStringLiteral("P"), QString::number(key), money(amount)});
            },
            [&] {
                return look([&] {
                    const Money now = readMoney(readValue(QStringLiteral("SELECT SUM1 FROM OPER WHERE PRKEY=%1").arg(key)));
                    if (now != before + amount)
                        return false;
                    record({QStringLiteral("P"), QString::number(key), money(amount)});
                    return true;
                });
            });
        return paid != Outcome::Failed;
    }

private:
    std::unique_ptr<OpenDocument> doc_;
    bool typingPauses_ = true;
};

// ---------------------------------------------------------------- accountant

class Accountant : public Workstation {
public:
    using Workstation::Workstation;

    void work() override
    {
        const int count = args_.number(QStringLiteral("count"));
        const double day = args_.real(QStringLiteral("day"), 30);
        for (int i = 0; i < count; ++i) {
            waitUntil(day * (i + 0.8) / count);
            if (i % 3 != 2) {
                if (!paySupplier())
                    return;
            } else if (!expense()) {
                return;
            }
        }
    }

private:
    bool paySupplier()
    {
        // The journal of incoming documents: one of the latest still owed.
        QList<int> owed;
        if (run(QStringLiteral("payment.look"),
                [&] {
                    owed = readKeys(QStringLiteral("SELECT FIRST 5 PRKEY FROM OPER WHERE TYP=1 and LPART>=%1 and "
                                                   "SUCH-COALESCE(SUM1,0)>0.005 ORDER BY PRKEY DESC")
                                        .arg(FirstSupplier));
                })
            == Outcome::Failed)
            return false;
        if (owed.isEmpty())
            return true;
        const int key = owed[pick(0, 1) == 0 ? 0 : pick(0, int(owed.size()) - 1)];
        trade::PaymentRule rule;
        trade::PaymentDue due;
        if (run(QStringLiteral("payment.due"),
                [&] {
                    rule = trade::SupplierPaymentRule(dm());
                    due = trade::ReadPaymentDue(dm(), key, rule);
                })
            != Outcome::Done)
            return true;
        if (due.owed <= Money())
            return true;
        const Money amount = pick(0, 2) == 0 ? due.owed : Money::fromDouble(std::floor(due.owed.toDouble() / 3) + 1);
        Money before;
        return run(
                   QStringLiteral("payment.supplier"),
                   [&] {
                       before = readMoney(readValue(QStringLiteral("SELECT SUM1 FROM OPER WHERE PRKEY=%1").arg(key)));
                       trade::RecordPayment(dm(), key, rule, Clock::today(), std::min(amount, due.owed));
                       record({QStringLiteral("P"), QString::number(key), money(std::min(amount, due.owed))});
                   },
                   [&] {
                       return look([&] {
                           const Money now
                               = readMoney(readValue(QStringLiteral("SELECT SUM1 FROM OPER WHERE PRKEY=%1").arg(key)));
                           if (now != before + std::min(amount, due.owed))
                               return false;
                           record({QStringLiteral("P"), QString::number(key), money(std::min(amount, due.owed))});
                           return true;
                       });
                   })
            != Outcome::Failed;
    }

    bool expense()
    {
        trade::MoneyDocument doc;
        doc.kind = 11;
        doc.date = Clock::today();
        doc.amount = Money::fromInt(pick(50, 900));
        doc.reason = ExpenseReason;
        doc.purpose = QStringLiteral("Хозяйственные расходы");
        return run(
                   QStringLiteral("expense"),
                   [&] {
                       if (doc.key == 0) {
                           doc.key = dm().NextKey(QStringLiteral("OPER"));
                           doc.number = trade::ProposedMoneyOutNumber(dm());
                       }
                       trade::SaveMoneyDocument(dm(), doc, true);
                       record({QStringLiteral("E"), QString::number(doc.key), money(*doc.amount)});
                   },
                   [&] {
                       return look([&] {
                           if (doc.key == 0
                               || readValue(QStringLiteral("SELECT PRKEY FROM OPER WHERE PRKEY=%1").arg(doc.key)).isEmpty())
                               return false;
                           record({QStringLiteral("E"), QString::number(doc.key), money(*doc.amount)});
                           return true;
                       });
                   })
            != Outcome::Failed;
    }
};

// ---------------------------------------------------------------- storekeeper

class Storekeeper : public Workstation {
public:
    explicit Storekeeper(const Args& args) : Workstation(args)
    {
        dropState = [this] { doc_.reset(); };
    }

    void work() override
    {
        const int count = std::max(1, args_.number(QStringLiteral("count")));
        const double day = args_.real(QStringLiteral("day"), 30);
        for (int i = 0; i < count; ++i) {
            waitUntil(day * (i + 0.3) / count);
            if (!stocktaking())
                return;
        }
    }

private:
    bool stocktaking()
    {
        const QString holder = QStringLiteral("Кладовщик склада");
        const int kind = DocKind::Stocktaking;
        int key = 0;
        if (run(QStringLiteral("document.key"), [&] { key = dm().NextKey(QStringLiteral("OPER")); }) != Outcome::Done)
            return false;
        const auto reopen = [&] {
            if (!doc_) {
                auto doc = std::make_unique<OpenDocument>(dm(), key, kind);
                doc->load(holder);
                doc_ = std::move(doc);
            }
        };
        const Outcome created = run(
            QStringLiteral("stocktaking.header"),
            [&] {
                doc_ = std::make_unique<OpenDocument>(dm(), key, kind);
                doc_->create(QStringLiteral("И-%1").arg(key), 0);
                record({QStringLiteral("S"), QString::number(key), QStringLiteral("0")});
                doc_->hold(holder);
            },
            [&] {
                return look([&] {
                    if (readValue(QStringLiteral("SELECT PRKEY FROM OPER WHERE PRKEY=%1").arg(key)).isEmpty())
                        return false;
                    record({QStringLiteral("S"), QString::number(key), QStringLiteral("0")});
                    return true;
                });
            });
        if (created != Outcome::Done)
            return created != Outcome::Failed;
        int lines = 0;
        if (run(
                QStringLiteral("stocktaking.fill"),
                [&] {
                    lines = trade::FillStocktakingLines(dm(), key, StocktakingGroup, true);
                    record({QStringLiteral("S"), QString::number(key), QString::number(lines)});
                },
                [&] {
                    return look([&] {
                        lines = readValue(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)).toInt();
                        if (lines == 0)
                            return false;
                        record({QStringLiteral("S"), QString::number(key), QString::number(lines)});
                        return true;
                    });
                })
            == Outcome::Failed)
            return false;
        // What was counted: a few goods differ from the book, most by a little.
        for (int i = 0; i < std::min(lines, 4); ++i) {
            const int row = pick(0, lines - 1);
            const int delta = pick(-2, 2);
            if (run(QStringLiteral("stocktaking.count"),
                    [&] {
                        reopen();
                        Query& q = doc_->lines();
                        if (!q.moveTo(row))
                            return;
                        q.edit();
                        const Money book = q.field(QStringLiteral("KOL2")).asMoney();
                        const Money counted = std::max(Money(), book + Money::fromInt(delta));
                        trade::CheckCountedQuantity(counted);
                        q.field(QStringLiteral("KOL")).setMoney(counted);
                        PostAndCommit(q);
                    })
                == Outcome::Failed)
                return false;
        }
        trade::StocktakingCompletion done;
        const Outcome completed = run(
            QStringLiteral("stocktaking.complete"),
            [&] {
                reopen();
                done = trade::CompleteStocktaking(doc_->transaction(), key);
                doc_->transaction().commit();
                record({QStringLiteral("SC"), QString::number(key), QString::number(done.incomeKey),
                        QString::number(done.issueKey)});
                doc_.reset();
            },
            [&] {
                return look([&] {
                    if (readValue(QStringLiteral("SELECT INT1 FROM OPER WHERE PRKEY=%1").arg(key)) != QLatin1String("1"))
                        return false;
                    // Only the storekeeper writes documents of these partners.
                    int income = 0, issue = 0;
                    for (int k : readKeys(QStringLiteral("SELECT PRKEY FROM OPER WHERE LPART=%1 and PRKEY>%2")
                                              .arg(trade::StocktakingIncomePartner)
                                              .arg(key)))
                        income = k;
                    for (int k : readKeys(QStringLiteral("SELECT PRKEY FROM OPER WHERE LPART=%1 and PRKEY>%2")
                                              .arg(trade::WriteOffPartner)
                                              .arg(key)))
                        issue = k;
                    record({QStringLiteral("SC"), QString::number(key), QString::number(income), QString::number(issue)});
                    return true;
                });
            });
        doc_.reset();
        return completed != Outcome::Failed;
    }

    std::unique_ptr<OpenDocument> doc_;
};

} // namespace

int RunWorkstation(const Args& args)
{
    const QString role = args.text(QStringLiteral("role"));
    std::unique_ptr<Workstation> w;
    if (role == QLatin1String("cashier"))
        w = std::make_unique<Cashier>(args);
    else if (role == QLatin1String("clerk"))
        w = std::make_unique<Clerk>(args);
    else if (role == QLatin1String("accountant"))
        w = std::make_unique<Accountant>(args);
    else if (role == QLatin1String("storekeeper"))
        w = std::make_unique<Storekeeper>(args);
    else {
        std::fprintf(stderr, "unknown role %s\n", qPrintable(role));
        return 2;
    }
    if (!w->connect()) {
        std::fprintf(stderr, "%s: no connection to the store\n", qPrintable(args.text(QStringLiteral("name"))));
        return 1;
    }
    try {
        w->work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.text(QStringLiteral("name"))), e.what());
        return 1;
    }
    return 0;
}

} // namespace soak
