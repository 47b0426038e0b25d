#pragma once

#include "core/Money.h"

// How a goods line's release price (PROD) and its percent (PERC) follow each
// other from the line's stock or purchase price (UCH).
namespace trade {

enum class PriceRule {
    None, // no recalculation
    MarkUp, // PROD = UCH × (100 + PERC) ÷ 100
    Discount, // PROD = UCH × (100 − PERC) ÷ 100
};

// The rule of outgoing lines by the store price kind: a discount off the sale
// price in a sale-price store (0), a mark-up on the purchase price in a
// purchase-price store (1), none otherwise.
PriceRule IssuePriceRule(int storePrice);

// PROD from UCH and PERC.
Money PriceFromPercent(PriceRule rule, Money stockPrice, Money percent);
// PERC from UCH and PROD; 0 when UCH is 0.
Money PercentFromPrice(PriceRule rule, Money stockPrice, Money price);

} // namespace trade
