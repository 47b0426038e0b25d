#pragma once

#include "core/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TdtmdlDataStoreProto;

namespace fb {
class Database;
class Statement;
class Transaction;
} // namespace fb

// The combined price list (table PRICES): one entry per goods item with a
// stock card, its sale price, the stock, the supplier price it rests on and
// the mark-up; rebuilt from the stock cards, the latest purchases and the
// supplier price lists of the sibling price-list program.
namespace trade {

// PRICES.SIGN.
enum PriceSign : int { AlwaysIncluded = 0, AlwaysExcluded = 1, Included = 2, Excluded = 3 };

namespace PriceListMsg {
inline const QString NoProgram
    = QStringLiteral("Связывание невозможно!\rНе найден путь к программе Tarifo.\rПуть должен быть прописан в опциях программы.\r"
                     "(смотрите под кнопкой Сервис - Настройка - Опции - закладка Прайс-лист)");
inline const QString ConnectFailed
    = QStringLiteral("Не удалось подключиться к базе данных.\rВозможно запущена программа Tarifo. Выйдите из нее и попробуйте "
                     "произвести связывание еще раз.");
inline const QString HeaderRow = QStringLiteral("Выберите строку с товаром и затем нажмите Связать");
// %1: the file.
inline const QString DatabaseMissing = QStringLiteral("Не найдена база прайс-листов поставщиков:\r%1");
inline const QString DatabaseForeign
    = QStringLiteral("Файл %1 не является базой прайс-листов поставщиков.\rПрайс-лист не изменен.");
inline const QString DatabaseUnreadable
    = QStringLiteral("Не удалось открыть базу прайс-листов поставщиков %1.\rПрайс-лист не изменен.\r%2");
} // namespace PriceListMsg

struct PriceEntry {
    int key = 0;
    int goods = 0;
    Money prod;
    Money quantity;
    Money uch;
    Money perc;
    QString supplier; // SUPP
    QString supplierName; // SUPNM: the goods' name in the supplier's list
    int gone = 0; // GONELINK
    int sign = Excluded;
    bool linked() const { return !supplierName.trimmed().isEmpty(); }
};

struct PriceRules {
    bool salePrices = true; // "Store_Price" 0
    bool fixedSalePrice = false; // "FixPriceList" 1: the sale price stays, else the percent
    int priceDecimals = 2;
    int percentDecimals = 2;
};
PriceRules ReadPriceRules(TdtmdlDataStoreProto& dm);

// (sale ÷ supplier − 1) × 100 in the percent decimals, halves away from zero; 0 when the supplier price is 0.
Money MarkupPercent(Money sale, Money supplier, const PriceRules& rules);
// supplier × (100 + percent) ÷ 100 in the price decimals.
Money PriceWithMarkup(Money supplier, Money percent, const PriceRules& rules);

// A supplier's current price of the goods it offers under a name; none when
// it no longer offers them (or there is no supplier price list).
using LinkedPriceLookup = std::function<std::optional<Money>(const QString& supplier, const QString& goodsName)>;

// The entry of a goods item after a recalculation, from its card's quantity
// and price and its latest purchase price; old: the entry it had.
PriceEntry RecalculatedEntry(const std::optional<PriceEntry>& old, int goods, Money cardQuantity, Money cardPrice,
                             Money latestPurchase, const PriceRules& rules, const LinkedPriceLookup& linkedPrice);

// The supplier price lists' database of the sibling program, opened for
// reading: "<folder>/Databases/Tarifo.fdb". Opening refuses a missing or
// foreign file (UserError naming it).
class SupplierPriceLists {
public:
    SupplierPriceLists(TdtmdlDataStoreProto& dm, const QString& folder);
    ~SupplierPriceLists();

    static QString DatabasePath(const QString& folder);
    // Whether the folder holds the price lists' database.
    static bool Available(const QString& folder);

    std::optional<Money> LinkedPrice(const QString& supplier, const QString& goodsName);
    fb::Database& database() { return *m_db; }

private:
    std::unique_ptr<fb::Database> m_db;
    std::unique_ptr<fb::Transaction> m_tr;
    std::unique_ptr<fb::Statement> m_price;
};

struct PriceListRecalculation {
    int inserted = 0;
    int updated = 0;
    QString caption; // "Прайс-лист ( сформирован dd.mm.yyyy  hh:mm )"
};

// Rebuilds the entries of every goods item with a stock card (services never)
// in one transaction: nothing is written when it fails. The caption with the
// moment is stored as "CaptionString" in every case. With a price lists'
// folder the database is opened first; when it cannot be read the price list
// stays as it was.
PriceListRecalculation RecalculatePriceList(TdtmdlDataStoreProto& dm, const QString& priceListsFolder, const QDateTime& now);
QString PriceListCaption(const QDateTime& now);

// The entries with their goods' names in name order.
struct PriceListRow {
    PriceEntry entry;
    QString name; // goods name, ", " and the unit when it has one
};
QList<PriceListRow> ReadPriceList(TdtmdlDataStoreProto& dm);

// A typed sale price or percent: rounded as the store keeps it, the other
// follows from the rounded value; both written, agreeing after rounding.
PriceEntry SetEntryPrice(TdtmdlDataStoreProto& dm, const PriceEntry& entry, Money prod, const PriceRules& rules);
PriceEntry SetEntryPercent(TdtmdlDataStoreProto& dm, const PriceEntry& entry, Money percent, const PriceRules& rules);
// "Исключить"/"Добавить": 0 or 2 → 1; 1 or 3 → 0.
int ToggledInclusion(int sign);
// "Всегда" pressed: 2 → 0, 3 → 1; released: 0 → 2, 1 → 3.
int AlwaysSign(int sign, bool pressed);
void WriteEntrySign(TdtmdlDataStoreProto& dm, int key, int sign);
// Linked to a supplier's offer: the goods in stock keep their supplier price.
PriceEntry LinkEntry(TdtmdlDataStoreProto& dm, const PriceEntry& entry, const QString& supplier, const QString& goodsName,
                     Money offerPrice);
// Unlinked: the supplier price of the latest purchase of two years, sale price and stock 0.
PriceEntry UnlinkEntry(TdtmdlDataStoreProto& dm, const PriceEntry& entry, const PriceRules& rules, const QDate& today);

} // namespace trade
