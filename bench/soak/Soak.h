// A shop day on one server: the parts shared by the driver and the
// workstation processes it starts (their arguments, the journal records).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace soak {

// The store the day works on: goods 1..GoodsCount, the first ones the most
// wanted; the goods of StocktakingGroup are counted by the storekeeper.
inline constexpr int GoodsCount = 60;
inline constexpr int HotGoods = 6;
inline constexpr int StocktakingGroup = 2;
inline constexpr int StocktakingGroupGoods = 12; // goods 1..12
inline constexpr int FirstSupplier = 101;
inline constexpr int Suppliers = 4;
inline constexpr int FirstBuyer = 201;
inline constexpr int Buyers = 4;
inline constexpr int ExpenseReason = 10;
inline constexpr int UserKey = 1;

// The goods' code: EAN-13 "4601234" + five digits of the key + check digit.
QString GoodsCode(int goods);
// The goods' sale price and the price it comes in at.
double SalePrice(int goods);
double IncomePrice(int goods);

// Arguments as "name=value" words.
class Args {
public:
    Args() = default;
    explicit Args(const QStringList& words);
    QString text(const QString& name, const QString& fallback = QString()) const;
    int number(const QString& name, int fallback = 0) const;
    double real(const QString& name, double fallback = 0) const;
    void set(const QString& name, const QString& value) { values_[name] = value; }
    QStringList words() const;

private:
    QMap<QString, QString> values_;
};

// A file written record by record with one write(2) each, in append mode: a
// record whose write returned is in the file even when the process is killed
// right after it. Fields are separated by tabs.
class RecordFile {
public:
    explicit RecordFile(const QString& path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    void write(const QStringList& fields);

private:
    int fd_ = -1;
};

// The whole records of a file (a last line without its newline is left out).
QList<QStringList> ReadRecords(const QString& path);

// The journal's record kinds (first field).
//   cashier:     O key number              a receipt started
//                L key lines sale          goods added: the receipt's count and sum afterwards
//                R key number lines sale received change    paid
//                X key                     an unpaid receipt discarded
//                A key number lines sale   found paid when the workstation came back
//   clerk:       D key kind number partner a goods document's header
//                DL document line          a line written
//                DS document lines such sprod   the header's sums
//   clerk and accountant:  P document amount   a payment of a document
//   accountant:  E key amount              an expense
//   storekeeper: S key lines               a stocktaking with its lines
//                SC key incomeKey issueKey completed (0: no such document)
// The statistics file of a workstation:
//   T kind milliseconds    one operation that committed
//   C kind text            a conflict met (the text the user reads)
//   F kind text            a refusal (the operation's text)
//   N                      the connection was lost and made again
//   Q kind                 an operation whose commit was in doubt, settled by looking

// Runs one workstation in this process (the driver starts it as
// "bench_soak client role=... ..."); returns the exit status.
int RunWorkstation(const Args& args);

} // namespace soak
