/*
 * Gives each concrete dialog its SQL, grid columns and, where it differs, its node text, row
 * reading and quantity rule. The stock dialogs share the KARTS/TVR join and filters, while the
 * catalog dialogs read TVR alone and alias T.PRKEY as TVR so that CurrentRow and QueryRow find
 * that field. List statements carry :MASK, which OpenList binds to the filter. Tree statements add
 * GPRKEY/GLNAM and sort by group, so that TfrmGoodsSelTree::OpenList can group consecutive rows.
 */
#include "Pick/GoodsSelDialogs.h"

#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"
#include "widgets/SharedDialogs.h"

#include <QLabel>

namespace {

// MINUS is selected so the issue rule gets GoodsRow.minus, and BARCODE so ExactCodeRow can match
// codes.
const QString kStockSelect = QStringLiteral("SELECT K.PRKEY,K.KOL,K.TVR, T.LNAM,T.EI,T.BARCODE,T.MINUS");
const QString kStockFrom = QStringLiteral("FROM KARTS K, TVR T");
// Services are excluded; a null USLUG counts as goods.
const QString kStockGoods = QStringLiteral("WHERE T.PRKEY=K.TVR and (T.USLUG=0 or (T.USLUG is null))");
// Example: MINUS 1 with stock -3 is listed; MINUS 0 or null is listed with stock 2 but not with
// stock 0.
const QString kStockAvailable = QStringLiteral("and (T.MINUS=1 or ((T.MINUS=0 or (T.minus is null)) and (K.KOL>0)))");

TGridColumn NameColumn()
{
    return TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Наименование"));
}

TGridColumn UnitColumn()
{
    return TGridColumn(QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("Ед.изм."), 70);
}

} // namespace

// Goods in stock by name.

QStringList TfrmOperDetailCtgStoreBaseExpGoodsSel::SelectSQL() const
{
    return {kStockSelect,
            kStockFrom,
            kStockGoods,
            kStockAvailable,
            QStringLiteral("and T.LNAM COLLATE PXW_CYRL CONTAINING :MASK"),
            QStringLiteral("ORDER BY T.LNAM")};
}

QList<TGridColumn> TfrmOperDetailCtgStoreBaseExpGoodsSel::GridColumns() const
{
    // KOL is right-aligned and gets the quantity display format when the list opens.
    return {NameColumn(), UnitColumn(), TGridColumn(QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Кол-во"), 90)};
}

// Goods in stock by code.

QStringList TfrmOperDetailCtgStoreBaseExpGoodsSelByCode::SelectSQL() const
{
    return {kStockSelect,
            kStockFrom,
            kStockGoods,
            kStockAvailable,
            QStringLiteral("and (T.BARCODE COLLATE PXW_CYRL CONTAINING :MASK)"),
            QStringLiteral("ORDER BY T.LNAM")};
}

// Services with a stock card.

QStringList TfrmOperDetailCtgStoreBaseExpGoodsSelUTM::SelectSQL() const
{
    // No stock condition: every service with a stock card is listed, and with no MINUS field,
    // minus stays 0.
    return {QStringLiteral("SELECT K.PRKEY,K.KOL,K.TVR, T.LNAM,T.EI,T.BARCODE,T.USLUG"),
            kStockFrom,
            QStringLiteral("WHERE T.PRKEY=K.TVR"),
            QStringLiteral("and  T.USLUG=1"),
            QStringLiteral("and T.LNAM COLLATE PXW_CYRL CONTAINING :MASK"),
            QStringLiteral("ORDER BY T.LNAM")};
}

QList<TGridColumn> TfrmOperDetailCtgStoreBaseExpGoodsSelUTM::GridColumns() const
{
    return {NameColumn(), UnitColumn()};
}

bool TfrmOperDetailCtgStoreBaseExpGoodsSelUTM::TakeQuantity(const GoodsRow&, Money& quantity)
{
    // Starts at 1; Cancel keeps 1 and still takes the row. The limit and the automatic flag play
    // no part here.
    quantity = Money::fromInt(1);
    Money asked = quantity;
    if (InputNumber(this, quantityCaption(), quantityPrompt(), asked))
        quantity = asked;
    return true;
}

// Goods in stock in a tree of groups.

QStringList TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup::SelectSQL() const
{
    // The inner join lists only goods whose group is in GROUPS; goods without LGROUP need a group
    // row with PRKEY 0.
    return {kStockSelect + QStringLiteral(", G.PRKEY GPRKEY,G.LNAM GLNAM"),
            QStringLiteral("FROM KARTS K, TVR T, GROUPS G"),
            kStockGoods,
            kStockAvailable,
            QStringLiteral("and G.PRKEY=COALESCE(T.LGROUP,0)"),
            QStringLiteral("ORDER BY G.LNAM,G.PRKEY,T.LNAM,T.PRKEY")};
}

QString TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup::NodeText(Query& query) const
{
    // Example: the name, four blanks, then the stock formatted by the quantity display format.
    return query.field(QStringLiteral("LNAM")).asString() + QStringLiteral("    ")
        + FormatFloat(quantityFormat(), query.field(QStringLiteral("KOL")).asMoney().toDouble());
}

TfrmGoodsSel::GoodsRow TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup::QueryRow(Query& query) const
{
    GoodsRow row;
    row.tvr = int(query.field(QStringLiteral("TVR")).asInteger());
    row.kol = query.field(QStringLiteral("KOL")).asMoney();
    row.minus = int(query.field(QStringLiteral("MINUS")).asInteger());
    return row;
}

// The catalog by code.

QStringList TfrmOperDetailCtgStoreBaseComeGoodsSelByCode::SelectSQL() const
{
    // Reads the whole catalog, services included, with no stock or KOL.
    return {QStringLiteral("SELECT T.PRKEY TVR, T.LNAM,T.EI,T.BARCODE"), QStringLiteral("FROM TVR T"), QStringLiteral("WHERE"),
            QStringLiteral("(T.BARCODE COLLATE PXW_CYRL CONTAINING :MASK)"), QStringLiteral("ORDER BY T.LNAM")};
}

QList<TGridColumn> TfrmOperDetailCtgStoreBaseComeGoodsSelByCode::GridColumns() const
{
    return {NameColumn(), UnitColumn(), TGridColumn(QStringLiteral("BARCODE"), Qt::AlignLeft, QStringLiteral("Код товара"), 120)};
}

// The catalog in a tree of groups.

TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup::TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup(TdtmdlDataStoreProto& dm,
                                                                                                 QWidget* owner)
    : TGoodsSelDialog(dm, owner)
{
    // The hint drops the Ctrl+F part, since the tree has no filter.
    lblHint->setText(QStringLiteral("<Enter>- выбрать <Esc>- Отказаться"));
}

QStringList TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup::SelectSQL() const
{
    // No KOL or MINUS: the base QueryRow reads TVR only, which is enough for the income rule.
    return {QStringLiteral("SELECT T.PRKEY TVR, T.LNAM,T.EI,T.BARCODE, G.PRKEY GPRKEY,G.LNAM GLNAM"),
            QStringLiteral("FROM TVR T, GROUPS G"), QStringLiteral("WHERE"), QStringLiteral("  G.PRKEY=COALESCE(T.LGROUP,0)"),
            QStringLiteral("ORDER BY G.LNAM,G.PRKEY, T.LNAM,T.PRKEY")};
}
