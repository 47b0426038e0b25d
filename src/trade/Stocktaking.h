#pragma once

#include "core/Money.h"
#include "core/DocKind.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// Stocktaking documents (OPER.TYP 15): the lines taken from the stock cards,
// the money totals of the differences and the completion that books them.
// A stocktaking line holds the book quantity in KOL2, the counted quantity
// in KOL and the stock price in PROD; lines of kind 15 move no stock.
namespace trade {

// The fixed partners of the difference documents: "Инвентаризация" for the
// surplus income, "Акт списания" for the shortage write-off.
inline constexpr int StocktakingIncomePartner = 2;
inline constexpr int WriteOffPartner = 5;
// The number of both difference documents.
QString StocktakingDocumentNumber();

// A counted quantity is never below zero (the shortage it would make could
// never be booked): UserError "Фактическое количество не может быть
// отрицательным!" otherwise.
void CheckCountedQuantity(Money counted);

// The counted quantity over the book quantity, or 0; and the other way round.
Money SurplusOf(Money counted, Money book);
Money ShortageOf(Money counted, Money book);

// Sums over the lines of PROD × surplus and PROD × shortage, each product
// rounded to four decimals.
struct StocktakingTotals {
    Money surplus;
    Money shortage;
};
StocktakingTotals ReadStocktakingTotals(fb::Transaction& tr, int documentKey);

// Writes one line per goods item that is not hidden ("?"), of the group when
// one is given, by name: the book quantity and price from its stock card
// (empty without a card), the counted quantity equal to the book quantity
// when countedFromBook, else 0. All lines in one transaction of its own, or
// none. The progress is told every few hundred lines and at the end (done,
// total). Returns the number of lines; 0 writes nothing.
int FillStocktakingLines(TdtmdlDataStoreProto& dm, int documentKey, std::optional<int> group, bool countedFromBook,
                         const std::function<void(int, int)>& progress = {});

// Books the differences of a stocktaking and closes it, as one unit of work
// on the given transaction (the editor's, which holds the header row): an
// incoming document of partner 2 with one line per surplus and an outgoing
// document of partner 5 with one line per shortage (each only when its total
// is above 0), both numbered "переучет", dated with the stocktaking date and
// commented "по документу "Переучет" №… от dd.mm.yyyy"; then the header's
// SUCH and SPROD take the totals and INT1 becomes 1. Committed retaining at
// the end; any error rolls everything of it back and comes as it is (a
// shortage beyond the stock of goods that may not go negative: E_NOQUANT).
struct StocktakingCompletion {
    StocktakingTotals totals;
    int incomeKey = 0; // 0: no surplus document
    int issueKey = 0; // 0: no shortage document
};
StocktakingCompletion CompleteStocktaking(fb::Transaction& tr, int documentKey);

} // namespace trade
