#pragma once

#include "core/Money.h"

#include <QHash>
#include <QList>
#include <QString>

class Query;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// Production and costing: the last price of a material, the cost of a
// recipe, and what a production line lacks when the database refuses it.
namespace trade {

// The latest price at which the material came in: its newest incoming line
// (documents by date, then by key), else its newest production line (the
// material is itself an article), else 0. The price is the line's PROD in a
// purchase-price store ("Store_Price" 1) and its UCH otherwise.
Money MaterialLastPrice(TdtmdlDataStoreProto& dm, int materialKey);
// The same in the query's transaction, for a store of the given price kind.
Money MaterialLastPrice(Query& q, int materialKey, int storePrice);
// The last prices of several materials, each material read once.
QHash<int, Money> MaterialLastPrices(TdtmdlDataStoreProto& dm, const QList<int>& materials);

// One recipe line of an article: the material and its quantity for a batch.
struct RecipeLine {
    int material = 0;
    Money quantity;
};

// A recipe's cost: the batch cost (the sum of quantity × last price, the
// running sum rounded after each addition) and the cost of one unit (the
// batch cost ÷ the batch size, 0 for a batch size of 0). The last prices are
// read afresh, once for each material however many lines it has, and are
// given back with the cost.
struct Costing {
    Money batchCost;
    Money unitCost;
    QHash<int, Money> lastPrices;
};
Costing CalculateCosting(TdtmdlDataStoreProto& dm, const QList<RecipeLine>& recipe, Money batchSize);

// A material of the article's recipe that a production line of that many
// units lacks: the stock there is (0 without a stock card) and the need
// (units × recipe quantity ÷ batch size, rounded to 4 decimals).
struct Shortage {
    QString name;
    QString unit;
    Money stock;
    Money need;
};
QList<Shortage> ProductionShortages(TdtmdlDataStoreProto& dm, int articleKey, Money units);

// Copies the recipe of the prototype article to the article in the given
// transaction (the costing catalog's, in which the new article is not
// committed yet): one line for each line of the prototype, in their order,
// with new keys. Returns the materials of the lines copied, in that order.
QList<int> CopyRecipe(fb::Transaction& tr, int prototypeKey, int articleKey);

// The price a new production line of the article starts with, by the option
// "Option.TypeProducedUchPrice": 0 the article's calculated unit cost
// (TVR.UCH), 1 its sale price (TVR.PROD), any other value the stock price.
Money ProducedLinePrice(TdtmdlDataStoreProto& dm, int articleKey, int typeProducedUchPrice);

// Every recipe at once: the articles (not hidden) by name, the materials of
// their recipes by name, each as name + "," + unit, and the quantity of each
// material in each article (a material twice in a recipe: the later line).
struct RecipeMatrix {
    struct Entry {
        int key = 0;
        QString text;
    };
    struct Quantity {
        int article = 0;
        int material = 0;
        Money quantity;
    };
    QList<Entry> articles;
    QList<Entry> materials;
    QList<Quantity> quantities;
};
RecipeMatrix ReadRecipeMatrix(TdtmdlDataStoreProto& dm);

// The warning for a refused production line: each short material on a line
// of its own, the quantities in the display format given.
QString ShortageText(const QList<Shortage>& shortages, const QString& quantityFormat);

} // namespace trade
