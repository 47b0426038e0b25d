/*
 * StockPrice and StockQuantity return goods 1 and 2's card PROD and KOL (10.5 is 105000 units),
 * and a default Money for goods 5, which has no stock card.
 */
#include "PickTestStore.h"

#include "PrjForms/Pick/Karts.h"

namespace {

class KartsTest : public PickStoreTest { };

TEST_F(KartsTest, StockPriceAndQuantityOfTheStockCardOrZero)
{
    struct Case {
        int goods;
        Money price;
        Money quantity;
    };
    for (const Case& c : {Case{1, Money::fromUnits(105000), Money::fromInt(-3)},
                          Case{2, Money::fromUnits(72500), Money::fromInt(5)}, Case{5, Money(), Money()}}) {
        EXPECT_EQ(TfrmKarts::StockPrice(*dm, c.goods), c.price) << c.goods;
        EXPECT_EQ(TfrmKarts::StockQuantity(*dm, c.goods), c.quantity) << c.goods;
    }
}

} // namespace
