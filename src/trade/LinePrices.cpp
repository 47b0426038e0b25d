/*
 * Maps the store price kind to a pricing rule and converts between a line's release price and its
 * percent under that rule; both conversions give 0 for PriceRule::None.
 */
#include "trade/LinePrices.h"

namespace trade {

PriceRule IssuePriceRule(int storePrice)
{
    switch (storePrice) {
    case 0:
        return PriceRule::Discount;
    case 1:
        return PriceRule::MarkUp;
    default:
        return PriceRule::None;
    }
}

Money PriceFromPercent(PriceRule rule, Money stockPrice, Money percent)
{
    const Money hundred = Money::fromInt(100);
    switch (rule) {
    case PriceRule::MarkUp:
        // Example: stock price 200 with percent 15 gives 200 × 115 ÷ 100 = 230; a discount of 15
        // gives 170.
        return stockPrice * (hundred + percent) / hundred;
    case PriceRule::Discount:
        return stockPrice * (hundred - percent) / hundred;
    case PriceRule::None:
        break;
    }
    return Money();
}

Money PercentFromPrice(PriceRule rule, Money stockPrice, Money price)
{
    // A zero stock price returns 0 instead of dividing by it; otherwise a price of 230 over 200
    // gives a mark-up of 15.
    if (stockPrice.isZero())
        return Money();
    const Money hundred = Money::fromInt(100);
    switch (rule) {
    case PriceRule::MarkUp:
        return (price - stockPrice) * hundred / stockPrice;
    case PriceRule::Discount:
        return (stockPrice - price) * hundred / stockPrice;
    case PriceRule::None:
        break;
    }
    return Money();
}

} // namespace trade
