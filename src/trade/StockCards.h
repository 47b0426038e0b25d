#pragma once

#include "core/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Query;
class TdtmdlDataStoreProto;

// The stock cards of the store (KARTS) and the document lines that moved
// them: the rests list, a card's history, the goods card with its day-merged
// issues, purchase lots and average purchase prices, the stock correction.
namespace trade {

// Which cards the rests list shows, in the order of the page's list.
enum class RestKind { All = 0, Zero = 1, NonZero = 2, Negative = 3 };
QString RestKindText(RestKind kind); // "Все", "Нулевые", "Ненулевые", "Отрицательные"

struct RestsFilter {
    RestKind kind = RestKind::NonZero;
    int group = -1; // a goods group's key; -1: all goods
    QString name; // part of the name (any case); empty: no filter
    bool byCode = false; // a goods whose name does not match is shown when its code holds the text
};

// The rests statement: stock cards joined with their goods, ordered by name.
// The name filter goes to the server (the cards are never read whole).
QStringList RestsStatement(const RestsFilter& filter);
// Its parameters (LGROUP, MASK) put on the query.
void SetRestsParams(Query& q, const RestsFilter& filter);

struct RestRow {
    int cardKey = 0;
    int goodsKey = 0;
    QString name;
    QString unit;
    QString code;
    Money quantity;
    Money price;
};
QList<RestRow> ReadRests(TdtmdlDataStoreProto& dm, const RestsFilter& filter);
// The printed rests: every card that holds something, whatever the page's
// filters, by goods name and unit.
QList<RestRow> ReadPrintedRests(TdtmdlDataStoreProto& dm);

// The newest incoming line's UCH of the goods entered within the two years up
// to `now`, one look-up per goods through an index (the page asks only for
// the rows it shows); none without such a line.
class LastPurchasePrices {
public:
    LastPurchasePrices(TdtmdlDataStoreProto& dm, const QDateTime& now);
    ~LastPurchasePrices();
    std::optional<Money> price(int goodsKey);

private:
    TdtmdlDataStoreProto& m_dm;
    QDateTime m_now;
    std::unique_ptr<Query> m_query;
    QHash<int, std::optional<Money>> m_known;
};

// Document kinds that appear in cards.
inline constexpr int OperIncome = 1;
inline constexpr int OperIssue = 2;
inline constexpr int OperProduced = 7;
inline constexpr int OperWrittenOff = 8;
inline constexpr int ServicesSupplier = -3;

// One document line of a card.
struct CardLine {
    int lineKey = 0; // DETAIL.PRKEY
    int documentKey = 0; // OPER.PRKEY
    int kind = 0; // OPER.TYP
    int partnerKey = 0; // OPER.LPART
    QString number; // OPER.NUM
    QDateTime date; // OPER.DAT1
    QString partnerName; // PARTS.LNAM of LPART
    Money quantity; // DETAIL.KOL
    std::optional<Money> purchasePrice; // UCH (goods card: incoming lines only)
    std::optional<Money> salePrice; // PROD (goods card: incoming lines only)
    Money stock; // the stock after the line
    Money income() const { return kind == OperIncome || kind == OperProduced ? quantity : Money(); }
    Money issue() const { return kind == OperIssue || kind == OperWrittenOff ? quantity : Money(); }
};
// "Производство изделий" (7), "Расход материалов на производство" (8), else the partner's name.
QString CardPartnerText(int kind, const QString& partnerName);

// A card's history as the rests page shows it: the lines in the order they
// were entered, the stock running from 0. Requests, supplier orders and
// stocktakings are left out.
QList<CardLine> StockCardHistory(TdtmdlDataStoreProto& dm, int goodsKey);
// Its statement and parameters, for a query that reads the lines itself.
QStringList StockCardStatement();
void SetStockCardParams(Query& q, int goodsKey);
// The running stock of a history read in its order: each line's stock after it.
class RunningStock {
public:
    void reset()
    {
        m_stock = Money();
        m_after.clear();
    }
    // The stock after the line; a line met again gets the value it got first.
    Money after(int lineKey, int kind, Money quantity);

private:
    Money m_stock;
    QHash<int, Money> m_after;
};

// The goods card: newest first; the issues of one day (DAT1 compared whole)
// are one row, the day's newest line carrying the day's total; the stock
// runs backwards from the current one, so the newest row shows it.
QList<CardLine> GoodsCardLines(TdtmdlDataStoreProto& dm, int goodsKey);
// Merges and computes the stock of lines read newest first (GoodsCardLines' steps).
QList<CardLine> MergeIssuesByDay(QList<CardLine> newestFirst);
void StockBackwards(QList<CardLine>& newestFirst, Money currentStock);

// The editor that shows the document of a card line, and the journal page
// whose command must be allowed for the user to open it.
struct CardDocument {
    QString editorClass;
    QString journalClass;
    int key = 0;
};
// None for a kind no editor shows, and for a write-off without its
// production document ("Неизвестный документ!").
std::optional<CardDocument> CardLineDocument(TdtmdlDataStoreProto& dm, int kind, int partnerKey, int documentKey);

// A card's quantity laid out on the latest lots that brought the goods in,
// newest first; lots of the same price (exact) are one, in the order they
// were started.
struct PurchaseLot {
    Money price;
    Money quantity;
};
// Only incoming lines, at their UCH.
QList<PurchaseLot> PurchaseLots(Query& q, int goodsKey, Money quantity);
// Incoming lines at UCH and production lines at PROD.
QList<PurchaseLot> CostLots(Query& q, int goodsKey, Money quantity);
// The layout itself over lines given newest first.
QList<PurchaseLot> LayOutLots(const QList<PurchaseLot>& newestFirst, Money quantity);
// Σ price × quantity / the card's quantity over CostLots; the card's own
// price when that comes out 0.
Money AveragePurchasePrice(Query& q, int goodsKey, Money quantity, Money cardPrice);

// Adds delta to the card's quantity and writes a HISTORY row of the change
// (TYP 0, LDOC empty so no document's deletion takes it, NUM the card's goods
// key, SUCH the quantity before, SPROD after, SUM1 the delta), in one
// transaction. False when there is no such card.
bool CorrectStock(TdtmdlDataStoreProto& dm, int cardKey, Money delta, int userKey, const QDateTime& at);

} // namespace trade
