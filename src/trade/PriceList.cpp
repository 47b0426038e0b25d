/*
 * Builds and edits the store's price list in PRICES, which holds one entry per goods with a sale
 * price (PROD), a supplier price (UCH), a markup percent, a stock quantity, a supplier link and an
 * inclusion sign. RecalculatePriceList reads the store's rules and optionally opens the supplier
 * price lists read-only. It collects the latest purchase price of each goods, loads the current
 * entries, and then runs every goods card through RecalculatedEntry, inserting new entries and
 * updating changed ones in one transaction. The single-entry edits below each write in a query of
 * their own. RecalculatedEntry moves the Included and Excluded signs with stock; the two Always
 * signs are changed only by the user.
 */
#include "trade/PriceList.h"

#include "core/Rounding.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "trade/Statements.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace trade {

namespace {

Money MoneyOf(const QVariant& v)
{
    // A NULL column reads as zero; any other value goes through double.
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

Money Rounded(double value, int decimals)
{
    return Money::fromDouble(RoundHalfAway(decimals, value));
}

// The update statement is prepared once and reused for every changed row, so each call rebinds
// every parameter, KOL and SIGN among them.
void UpdateEntry(fb::Statement& st, const PriceEntry& e)
{
    st.setParam(QStringLiteral("IPROD"), e.prod.toDouble());
    st.setParam(QStringLiteral("IKOL"), e.quantity.toDouble());
    st.setParam(QStringLiteral("IUCH"), e.uch.toDouble());
    st.setParam(QStringLiteral("IPERC"), e.perc.toDouble());
    st.setParam(QStringLiteral("ISUPP"), e.supplier);
    st.setParam(QStringLiteral("ISUPNM"), e.supplierName);
    st.setParam(QStringLiteral("IGONELINK"), e.gone);
    st.setParam(QStringLiteral("ISIGN"), e.sign);
    st.setParam(QStringLiteral("IPRKEY"), e.key);
    st.execute();
}

// Compares every written column but not the key or the goods, so an entry whose recalculation
// changes nothing is not rewritten.
bool SameEntry(const PriceEntry& a, const PriceEntry& b)
{
    return a.prod == b.prod && a.quantity == b.quantity && a.uch == b.uch && a.perc == b.perc && a.gone == b.gone
        && a.sign == b.sign && a.supplier == b.supplier && a.supplierName == b.supplierName;
}

// Reads the query's current row by column name, so the SELECT must return all ten PRICES columns.
PriceEntry EntryOf(Query& q)
{
    PriceEntry e;
    e.key = int(q.field(QStringLiteral("PRKEY")).asInteger());
    e.goods = int(q.field(QStringLiteral("LTVR")).asInteger());
    e.prod = q.field(QStringLiteral("PROD")).asMoney();
    e.quantity = q.field(QStringLiteral("KOL")).asMoney();
    e.uch = q.field(QStringLiteral("UCH")).asMoney();
    e.perc = q.field(QStringLiteral("PERC")).asMoney();
    e.supplier = q.field(QStringLiteral("SUPP")).asString();
    e.supplierName = q.field(QStringLiteral("SUPNM")).asString();
    e.gone = int(q.field(QStringLiteral("GONELINK")).asInteger());
    e.sign = int(q.field(QStringLiteral("SIGN")).asInteger());
    return e;
}

// Writes the sale price, percent and supplier fields of an entry in a
// transaction of its own.
void WriteEntryPrices(TdtmdlDataStoreProto& dm, const PriceEntry& e)
{
    TPrivateQuery q(dm);
    // UCH and GONELINK are written as well; KOL and SIGN are not, so the stored quantity and sign
    // stay as they are.
    Execute(*q,
            {QStringLiteral("UPDATE PRICES SET PROD=:IPROD,UCH=:IUCH,PERC=:IPERC,SUPP=:ISUPP,SUPNM=:ISUPNM,"
                            "GONELINK=:IGONELINK WHERE PRKEY=:IPRKEY")},
            {{QStringLiteral("IPROD"), e.prod.toDouble()},
             {QStringLiteral("IUCH"), e.uch.toDouble()},
             {QStringLiteral("IPERC"), e.perc.toDouble()},
             {QStringLiteral("ISUPP"), e.supplier},
             {QStringLiteral("ISUPNM"), e.supplierName},
             {QStringLiteral("IGONELINK"), e.gone},
             {QStringLiteral("IPRKEY"), e.key}});
    q.free();
}

} // namespace

PriceRules ReadPriceRules(TdtmdlDataStoreProto& dm)
{
    const StoreOptions options = StoreOptions::Snapshot(dm);
    PriceRules rules;
    // Store_Price 0 marks a store kept in sale prices, and any other value one kept in purchase
    // prices.
    rules.salePrices = options.Store_Price() == 0;
    rules.fixedSalePrice = options.FixPriceList() == 1;
    // The store's rounding of sale prices and percents (code 0: four decimals).
    rules.priceDecimals = options.Decimals(RoundingRow::SalePrice);
    rules.percentDecimals = options.Decimals(RoundingRow::Percent);
    return rules;
}

Money MarkupPercent(Money sale, Money supplier, const PriceRules& rules)
{
    // A zero supplier price gives a zero percent instead of a division by zero. With a sale price
    // of 120 and a supplier price of 100, the result is (1.2 − 1) × 100 = 20, rounded to
    // percentDecimals.
    if (supplier.isZero())
        return {};
    return Rounded((sale.toDouble() / supplier.toDouble() - 1.0) * 100.0, rules.percentDecimals);
}

Money PriceWithMarkup(Money supplier, Money percent, const PriceRules& rules)
{
    // A supplier price of 100 with a percent of 20 gives 100 × 120 / 100 = 120, rounded to
    // priceDecimals.
    return Rounded(supplier.toDouble() * (100.0 + percent.toDouble()) / 100.0, rules.priceDecimals);
}

PriceEntry RecalculatedEntry(const std::optional<PriceEntry>& old, int goods, Money cardQuantity, Money cardPrice,
                             Money latestPurchase, const PriceRules& rules, const LinkedPriceLookup& linkedPrice)
{
    // Negative stock is clamped to 0 and counts as out of stock.
    const Money quantity = std::max(cardQuantity, Money());
    const bool inStock = quantity > Money();
    // A store kept in sale prices sells at the card's price and buys at the
    // latest purchase; one kept in purchase prices buys at the card's price.
    const Money stockPrice = rules.salePrices ? cardPrice : Money();
    const Money supplierPrice = rules.salePrices ? latestPurchase : cardPrice;

    // For a new entry in a sale-price store with a card price of 120 and a latest purchase of 100,
    // the result is PROD 120, UCH 100, PERC 20 and Included. In a purchase-price store with a card
    // price of 100, PROD and UCH are both 100 and PERC is 0. Out of stock, everything stays 0 and
    // the sign is Excluded.
    if (!old) {
        PriceEntry e;
        e.goods = goods;
        e.quantity = quantity;
        if (inStock) {
            // A purchase-price store starts at the supplier price, as every later
            // recalculation of a fixed percent of 0 sets it.
            e.prod = rules.salePrices ? stockPrice : supplierPrice;
            e.uch = supplierPrice;
            e.sign = Included;
            e.perc = rules.salePrices ? MarkupPercent(e.prod, e.uch, rules) : Money();
        } else {
            e.sign = Excluded;
        }
        return e;
    }

    // An existing entry keeps its key, supplier link, sign and percent; GONELINK is cleared and
    // then set again below when it still applies.
    PriceEntry e = *old;
    e.goods = goods;
    e.quantity = quantity;
    e.gone = 0;
    bool linked = false;
    // Only goods out of stock look up a linked supplier price. A price that is found becomes UCH;
    // no price for an entry that has a supplier name marks it gone. The recalculation's lookup
    // yields no price when no supplier lists are open, so every such linked entry is then marked
    // gone.
    if (!inStock && linkedPrice) {
        if (const std::optional<Money> price = linkedPrice(e.supplier, e.supplierName)) {
            linked = true;
            e.uch = *price;
        } else if (!e.supplierName.isEmpty()) {
            e.gone = 1;
        }
    } else if (!inStock && !e.supplierName.isEmpty()) {
        e.gone = 1;
    }
    if (!linked)
        e.uch = supplierPrice;
    if (inStock && rules.salePrices)
        e.prod = stockPrice;
    // With a fixed sale price or an AlwaysIncluded sign, PROD stays and only the percent follows.
    // Otherwise PROD is rebuilt from UCH and the kept percent, and the percent is derived again so
    // that the two agree after rounding. With UCH 100 and PERC 20, PROD becomes 120 and PERC stays
    // 20; with UCH 0, both become 0.
    if (e.sign == AlwaysIncluded || rules.fixedSalePrice) {
        e.perc = MarkupPercent(e.prod, e.uch, rules);
    } else {
        e.prod = PriceWithMarkup(e.uch, e.perc, rules);
        e.perc = MarkupPercent(e.prod, e.uch, rules);
    }
    // Stock turns Excluded into Included; no stock and no link turns Included into Excluded; a
    // found linked price turns Excluded into Included. The two Always signs are never changed
    // here.
    if (inStock) {
        if (e.sign == Excluded)
            e.sign = Included;
    } else if (!linked && e.sign == Included) {
        e.sign = Excluded;
    } else if (linked && e.sign == Excluded) {
        e.sign = Included;
    }
    // An out-of-stock entry without a linked price loses its supplier price. Which of percent and
    // sale price are also cleared depends on the sign, and for Excluded on whether the sale price
    // is fixed.
    if (!inStock && !linked) {
        e.uch = Money();
        if (e.sign == AlwaysIncluded || e.sign == AlwaysExcluded)
            e.perc = Money();
        if (e.sign == AlwaysExcluded)
            e.prod = Money();
        if (e.sign == Excluded) {
            if (rules.fixedSalePrice)
                e.perc = Money();
            else
                e.prod = Money();
        }
    }
    return e;
}

// ------------------------------------------------------------ supplier price lists

SupplierPriceLists::SupplierPriceLists(TdtmdlDataStoreProto& dm, const QString& folder)
{
    const QString path = DatabasePath(folder);
    // A missing file is refused before any attach is attempted.
    if (!QFileInfo(path).isFile())
        throw UserError(PriceListMsg::DatabaseMissing.arg(QDir::toNativeSeparators(path)));
    m_db = std::make_unique<fb::Database>();
    try {
        // Attaches with the store's own connection parameters; a failure is turned into a
        // UserError carrying the native path and the server's text.
        m_db->attach(dm.connectParams(dm.storeConnectionString(path)));
    } catch (const fb::Error& e) {
        throw UserError(PriceListMsg::DatabaseUnreadable.arg(QDir::toNativeSeparators(path), e.text()));
    }
    fb::TransactionParams tp;
    // A read-only transaction and one prepared statement are held for the object's whole life;
    // LinkedPrice reuses the statement on every call.
    tp.readOnly = true;
    m_tr = std::make_unique<fb::Transaction>(*m_db, tp);
    m_price = std::make_unique<fb::Statement>(*m_tr);
    try {
        m_price->prepare(QStringLiteral("SELECT FIRST 1 P.CENA1 FROM PRICES P, PARTS S\n"
                                        "WHERE P.LNAM=:ILNAM and S.LNAM=:ISUPPNAM and\n"
                                        "S.PRKEY=P.LSUPP"));
    } catch (const fb::Error&) {
        // The tables of the price lists are not there: another database.
        m_price.reset();
        // The statement and the transaction are released before the detach, in the same order the
        // destructor uses.
        m_tr.reset();
        m_db->detach();
        throw UserError(PriceListMsg::DatabaseForeign.arg(QDir::toNativeSeparators(path)));
    }
}

SupplierPriceLists::~SupplierPriceLists()
{
    // Statement, then transaction, then connection: each depends on the one released after it.
    // Errors from the detach are swallowed, since a destructor must not throw.
    m_price.reset();
    m_tr.reset();
    if (m_db && m_db->isConnected()) {
        try {
            m_db->detach();
        } catch (const fb::Error&) {
            // Only read from: nothing to lose.
        }
    }
}

QString SupplierPriceLists::DatabasePath(const QString& folder)
{
    // The file is looked up at a fixed relative path under the given folder.
    return QDir(folder).filePath(QStringLiteral("Databases/Tarifo.fdb"));
}

bool SupplierPriceLists::Available(const QString& folder)
{
    // A blank folder or a missing file gives false without attaching anything.
    return !folder.trimmed().isEmpty() && QFileInfo(DatabasePath(folder)).isFile();
}

std::optional<Money> SupplierPriceLists::LinkedPrice(const QString& supplier, const QString& goodsName)
{
    // An empty goods name gives no price without running the query; otherwise the first row
    // matching the goods name and the supplier's name is used.
    if (goodsName.isEmpty())
        return std::nullopt;
    m_price->setParam(QStringLiteral("ILNAM"), goodsName);
    m_price->setParam(QStringLiteral("ISUPPNAM"), supplier);
    m_price->execute();
    std::optional<Money> price;
    if (m_price->fetch())
        price = MoneyOf(m_price->value(0));
    m_price->closeCursor();
    return price;
}

// ------------------------------------------------------------ recalculation

QString PriceListCaption(const QDateTime& now)
{
    // The timestamp uses the format "dd.MM.yyyy  hh:mm", with two spaces between date and time.
    return QStringLiteral("Прайс-лист ( сформирован ") + now.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) + QStringLiteral(" )");
}

PriceListRecalculation RecalculatePriceList(TdtmdlDataStoreProto& dm, const QString& priceListsFolder, const QDateTime& now)
{
    PriceListRecalculation result;
    result.caption = PriceListCaption(now);
    // The caption is written by a destructor, so it is stored on every exit, including when an
    // exception leaves. Any error from writing it is swallowed there. Being declared before the
    // query, it is destroyed, and so writes, after the query.
    struct Caption {
        TdtmdlDataStoreProto& dm;
        QString text;
        ~Caption()
        {
            try {
                WriteStoreOption(dm, OptionName::CaptionString, text);
            } catch (...) {
                // The price list itself is what matters; the caption follows next time.
            }
        }
    } caption{dm, result.caption};

    const PriceRules rules = ReadPriceRules(dm);
    // The supplier lists are opened first: when they cannot be read nothing is written.
    std::unique_ptr<SupplierPriceLists> lists;
    // The supplier lists are opened before any transaction starts, so a UserError from the
    // constructor leaves PRICES untouched.
    if (!priceListsFolder.trimmed().isEmpty())
        lists = std::make_unique<SupplierPriceLists>(dm, priceListsFolder);
    const LinkedPriceLookup lookup = [&lists](const QString& supplier, const QString& name) -> std::optional<Money> {
        return lists ? lists->LinkedPrice(supplier, name) : std::nullopt;
    };

    TPrivateQuery q(dm);
    q->transaction().start();
    fb::Transaction& tr = q->transaction();
    QHash<int, Money> latest;
    {
        fb::Statement st(tr);
        // Takes income documents (TYP 1) of the last 730 days, ordered by goods and then by the
        // DETAIL key descending. The first row kept for each goods is the one with the highest
        // DETAIL key. "O.PRKEY+0" is an expression, so the join does not use an index on O.PRKEY.
        st.prepare(QStringLiteral("SELECT D.TVR,D.UCH\nFROM OPER O, DETAIL D\nWHERE O.DAT1 BETWEEN :SDAT AND :EDAT\n"
                                  "AND O.TYP=:INCOME\nAND O.PRKEY+0=D.LKOP\nORDER BY D.TVR, D.PRKEY DESC"));
        st.setParam(QStringLiteral("SDAT"), now.addDays(-730));
        st.setParam(QStringLiteral("EDAT"), now);
        st.setParam(QStringLiteral("INCOME"), 1);
        st.execute();
        while (st.fetch()) {
            const int goods = st.value(0).toInt();
            if (!latest.contains(goods))
                latest.insert(goods, MoneyOf(st.value(1)));
        }
    }
    QHash<int, PriceEntry> entries;
    // Entries are keyed by goods; should two rows share a goods, the later one read replaces the
    // earlier.
    Select(*q, {QStringLiteral("SELECT PRKEY,LTVR,PROD,KOL,UCH,PERC,SUPP,SUPNM,GONELINK,SIGN FROM PRICES")});
    for (; !q->eof(); q->next()) {
        const PriceEntry e = EntryOf(*q);
        entries.insert(e.goods, e);
    }
    q->close();

    fb::Statement insert(tr);
    // The key comes from the PRICES_PRKEY_GEN generator and is returned by RETURNING. A new entry
    // starts with no supplier link and with GONELINK 0.
    insert.prepare(QStringLiteral("INSERT INTO PRICES (PRKEY,LTVR,PROD,KOL,PERC,UCH,SUPP,SUPNM,GONELINK,SIGN)\n"
                                  "VALUES (GEN_ID(PRICES_PRKEY_GEN,1),:ILTVR,:IPROD,:IKOL,:IPERC,:IUCH,'','',0,:ISIGN)\n"
                                  "RETURNING PRKEY"));
    fb::Statement update(tr);
    update.prepare(QStringLiteral("UPDATE PRICES SET PROD=:IPROD,KOL=:IKOL,UCH=:IUCH,PERC=:IPERC,SUPP=:ISUPP,"
                                  "SUPNM=:ISUPNM,GONELINK=:IGONELINK,SIGN=:ISIGN\nWHERE PRKEY=:IPRKEY"));
    fb::Statement cards(tr);
    // Services (USLUG 1) are skipped, while a NULL USLUG counts as goods. Entries whose goods have
    // no card are not touched.
    cards.prepare(QStringLiteral("SELECT T.PRKEY, T.LNAM, K.PROD, K.KOL\nFROM KARTS K, TVR T\n"
                                 "WHERE K.TVR=T.PRKEY AND (T.USLUG<>1 OR T.USLUG IS NULL)\nORDER BY T.LNAM, T.EI"));
    cards.execute();
    while (cards.fetch()) {
        const int goods = cards.value(0).toInt();
        const auto found = entries.constFind(goods);
        const std::optional<PriceEntry> old = found == entries.cend() ? std::nullopt : std::optional<PriceEntry>(*found);
        PriceEntry e
            = RecalculatedEntry(old, goods, MoneyOf(cards.value(3)), MoneyOf(cards.value(2)), latest.value(goods), rules, lookup);
        if (!old) {
            insert.setParam(QStringLiteral("ILTVR"), goods);
            insert.setParam(QStringLiteral("IPROD"), e.prod.toDouble());
            insert.setParam(QStringLiteral("IKOL"), e.quantity.toDouble());
            insert.setParam(QStringLiteral("IPERC"), e.perc.toDouble());
            insert.setParam(QStringLiteral("IUCH"), e.uch.toDouble());
            insert.setParam(QStringLiteral("ISIGN"), e.sign);
            insert.execute();
            e.key = insert.value(0).toInt();
            ++result.inserted;
        } else if (!SameEntry(e, *old)) {
            UpdateEntry(update, e);
            ++result.updated;
        }
        // The map is updated with each result, so a goods met on a second card is recalculated
        // from the first card's result.
        entries.insert(goods, e);
    }
    cards.closeCursor();
    q.free();
    return result;
}

QList<PriceListRow> ReadPriceList(TdtmdlDataStoreProto& dm)
{
    TPrivateQuery q(dm);
    // The inner join with TVR leaves out entries whose goods row is gone; rows come back in the
    // same name and unit order as the recalculation uses.
    Select(*q,
           {QStringLiteral("SELECT P.PRKEY,P.LTVR,P.PROD,P.KOL,P.UCH,P.PERC,P.SUPP,P.SUPNM,P.GONELINK,P.SIGN, "
                           "T.LNAM, T.EI"),
            QStringLiteral("FROM PRICES P, TVR T"), QStringLiteral("WHERE P.LTVR=T.PRKEY"),
            QStringLiteral("ORDER BY T.LNAM, T.EI")});
    QList<PriceListRow> rows;
    for (; !q->eof(); q->next()) {
        PriceListRow row;
        row.entry = EntryOf(*q);
        row.name = q->field(QStringLiteral("LNAM")).asString();
        const QString unit = q->field(QStringLiteral("EI")).asString().trimmed();
        // A non-blank unit is appended after a comma: the name "Nails" with the unit "kg" becomes
        // "Nails, kg".
        if (!unit.isEmpty())
            row.name += QStringLiteral(", ") + unit;
        rows.append(row);
    }
    q.free();
    return rows;
}

PriceEntry SetEntryPrice(TdtmdlDataStoreProto& dm, const PriceEntry& entry, Money prod, const PriceRules& rules)
{
    // The price as the store keeps it, and the percent of that price.
    PriceEntry e = entry;
    // The typed price is rounded to priceDecimals; with UCH 0, MarkupPercent makes the percent 0.
    e.prod = Rounded(prod.toDouble(), rules.priceDecimals);
    e.perc = MarkupPercent(e.prod, e.uch, rules);
    WriteEntryPrices(dm, e);
    return e;
}

PriceEntry SetEntryPercent(TdtmdlDataStoreProto& dm, const PriceEntry& entry, Money percent, const PriceRules& rules)
{
    // The price of the percent, rounded as the store keeps it; then the
    // percent of that price, so that the two agree (as a recalculation
    // leaves them). With no supplier price the percent stays as typed.
    PriceEntry e = entry;
    // With UCH 3, a typed percent of 10 and priceDecimals 0, PROD becomes round(3.3) = 3 and the
    // percent is derived again as 0.
    e.perc = Rounded(percent.toDouble(), rules.percentDecimals);
    e.prod = PriceWithMarkup(e.uch, e.perc, rules);
    if (!e.uch.isZero())
        e.perc = MarkupPercent(e.prod, e.uch, rules);
    WriteEntryPrices(dm, e);
    return e;
}

int ToggledInclusion(int sign)
{
    // Either included sign becomes AlwaysExcluded, and anything else becomes AlwaysIncluded.
    return sign == AlwaysIncluded || sign == Included ? AlwaysExcluded : AlwaysIncluded;
}

int AlwaysSign(int sign, bool pressed)
{
    // Pressing turns Included and Excluded into their Always forms, and releasing turns the Always
    // forms back; any other value passes through unchanged.
    if (pressed)
        return sign == Included ? AlwaysIncluded : sign == Excluded ? AlwaysExcluded : sign;
    return sign == AlwaysIncluded ? Included : sign == AlwaysExcluded ? Excluded : sign;
}

void WriteEntrySign(TdtmdlDataStoreProto& dm, int key, int sign)
{
    TPrivateQuery q(dm);
    // Only SIGN is written; the prices stay as stored.
    Execute(*q, {QStringLiteral("UPDATE PRICES SET SIGN=:SIGN WHERE PRKEY=:IPRKEY")},
            {{QStringLiteral("SIGN"), sign}, {QStringLiteral("IPRKEY"), key}});
    q.free();
}

PriceEntry LinkEntry(TdtmdlDataStoreProto& dm, const PriceEntry& entry, const QString& supplier, const QString& goodsName,
                     Money offerPrice)
{
    PriceEntry e = entry;
    e.supplier = supplier;
    e.supplierName = goodsName;
    e.gone = 0;
    // Only an entry with no stock takes the offer price as its supplier price; an entry in stock
    // keeps its UCH until the next recalculation.
    if (e.quantity.isZero())
        e.uch = offerPrice;
    WriteEntryPrices(dm, e);
    return e;
}

PriceEntry UnlinkEntry(TdtmdlDataStoreProto& dm, const PriceEntry& entry, const PriceRules& rules, const QDate& today)
{
    PriceEntry e = entry;
    e.supplier.clear();
    e.supplierName.clear();
    e.gone = 0;
    {
        TPrivateQuery q(dm);
        // The supplier price falls back to the newest income line (highest DETAIL key) for the
        // goods within 730 days up to the end of today, or to 0 when there is none.
        Select(*q,
               {QStringLiteral("SELECT D.UCH"), QStringLiteral("FROM OPER O, DETAIL D"),
                QStringLiteral("WHERE O.DAT1 BETWEEN :SDAT AND :EDAT"),
                QStringLiteral("AND O.TYP=:INCOME AND O.PRKEY=D.LKOP AND D.TVR=:ITVR"), QStringLiteral("ORDER BY D.PRKEY DESC")},
               {{QStringLiteral("SDAT"), QDateTime(today.addDays(-730), QTime(0, 0))},
                {QStringLiteral("EDAT"), QDateTime(today, QTime(23, 59, 59))},
                {QStringLiteral("INCOME"), 1},
                {QStringLiteral("ITVR"), e.goods}});
        e.uch = q->isEmpty() ? Money() : q->field(0).asMoney();
        q.free();
    }
    // The sale price and the stock show 0 until the next recalculation; the
    // percent stays as shown.
    (void)rules;
    e.prod = Money();
    // The quantity is zeroed only in the returned entry: WriteEntryPrices does not write KOL, so
    // the stored stock stays as it was.
    e.quantity = Money();
    WriteEntryPrices(dm, e);
    return e;
}

} // namespace trade
