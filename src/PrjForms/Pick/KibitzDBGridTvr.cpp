/*
 * Goods-picking panels over the TVR table. Each variant supplies its own SELECT lines, and the
 * Calc variant also binds a parameter. OpenList installs that statement and adds a calculated
 * column that joins the name and the unit. It also reads the barcode options and empties the
 * upper-case name cache, then hands over to the base OpenList. FilterRows narrows the rows already
 * fetched by substring, without running the statement again. KeyForText turns a scanned code into
 * the key of a listed goods, OffersGoods tests one key against the list's own statement, and
 * CreateGoodsPicker builds a variant from its class name.
 */
#include "Pick/KibitzDBGrid.h"

#include "Pick/KibitzGrid.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "trade/TradeError.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>

namespace {

// Name of the calculated column holding "name, unit"; GridColumns and AfterOpenList refer to it by
// this name.
const QString kNameField = QStringLiteral("CalcTvrName");

QString GoodsName(const QString& name, const QString& unit)
{
    // For example, name "Milk" with unit "l" gives "Milk, l", and an empty unit leaves the name
    // alone. The unit arrives trimmed, so a unit made only of spaces counts as empty.
    return unit.isEmpty() ? name : name + QStringLiteral(", ") + unit;
}

} // namespace

TfrmKibitzDBGridTvr::TfrmKibitzDBGridTvr(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmKibitzDBGrid(dm, owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dbgrdSelect->horizontalHeader()->hide();
}

QStringList TfrmKibitzDBGridTvr::SelectSQL() const
{
    // Goods whose name begins with '?' are left out; rows are sorted by name, then by unit.
    return {QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.MINUS FROM TVR T"), QStringLiteral("WHERE (NOT T.LNAM LIKE '?%')"),
            QStringLiteral("ORDER BY T.LNAM, T.EI")};
}

void TfrmKibitzDBGridTvr::OpenList()
{
    // OffersGoods reuses qrySelect with a narrowed statement, so the list statement is set again
    // on every open.
    qrySelect->close();
    qrySelect->sql = SelectSQL();
    // Virtual: the Calc variant binds ITYP here.
    SetSelectParams();
    // The calculated field is added only once, so reopening the list does not add a second copy.
    if (!qrySelect->findField(kNameField))
        qrySelect->addCalculatedField(kNameField, fb::ValueKind::Text);
    // Recomputed for each row the query reads, from LNAM and the trimmed EI.
    qrySelect->onCalcFields = [](Query& q) {
        q.field(kNameField)
            .setValue(GoodsName(q.field(QStringLiteral("LNAM")).asString(), q.field(QStringLiteral("EI")).asString().trimmed()));
    };
    const StoreOptions options(dataModule());
    // The options are read on every open, so a changed setting takes effect the next time the list
    // opens; KeyForText uses both values.
    m_useBarcodes = options.Use_Barcodes();
    m_weightLayout = options.Barcode_WeightLayout();
    // The cache belongs to one fetch. It is emptied here so that FilterRows rebuilds it from row 0
    // for the new result.
    m_upperNames.clear();
    TfrmKibitzDBGrid::OpenList();
}

// Returns true when the goods key passes the list's own WHERE clause (including variant parameters
// such as ITYP), and false when the key is filtered out or does not exist.
bool TfrmKibitzDBGridTvr::OffersGoods(int goods)
{
    // The list's own statement, narrowed to the one goods (every statement
    // reads TVR as T and has its WHERE).
    QStringList sql;
    // ORDER BY is dropped so the appended AND comes straight after the WHERE lines. This works
    // because every variant's SelectSQL ends with its ORDER BY line.
    for (const QString& line : SelectSQL()) {
        if (!line.trimmed().startsWith(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
            sql << line;
    }
    sql << QStringLiteral("AND T.PRKEY=:SCANNED_GOODS");
    qrySelect->close();
    qrySelect->sql = sql;
    // Rebinds variant parameters such as ITYP before the goods key is added.
    SetSelectParams();
    qrySelect->setParam(QStringLiteral("SCANNED_GOODS"), goods);
    qrySelect->transaction().startIfNeeded();
    qrySelect->open();
    const bool found = !qrySelect->eof();
    // qrySelect is left closed, so OpenList has to run again before the list's rows are read.
    qrySelect->close();
    return found;
}

// When from is given, only those row numbers are tested, so typing more letters narrows the
// previous result. Otherwise every fetched row is tested. The rows output is cleared first.
void TfrmKibitzDBGridTvr::FilterRows(const QString& filter, const std::vector<int>* from, std::vector<int>& rows)
{
    // Names in upper case once per row read: typing then compares plain text.
    const int name = qrySelect->field(QStringLiteral("LNAM")).index();
    m_upperNames.reserve(size_t(qrySelect->rowCount()));
    // Only rows fetched since the last call are upper-cased. For example, with 100 cached names
    // and rowCount 150, rows 100 to 149 are added.
    for (int row = int(m_upperNames.size()); row < qrySelect->rowCount(); ++row)
        m_upperNames.push_back(qrySelect->rowValue(row, name).toString().toUpper());
    // Matching compares upper case on both sides, anywhere in the name. An empty filter keeps
    // every row, because every string contains the empty one.
    const QString upper = filter.toUpper();
    rows.clear();
    const auto keep = [&](int row) {
        if (m_upperNames[size_t(row)].contains(upper))
            rows.push_back(row);
    };
    // Each number in *from must be below the fetched row count, since it indexes the cache
    // directly.
    if (from) {
        for (int row : *from)
            keep(row);
    } else {
        for (int row = 0; row < int(m_upperNames.size()); ++row)
            keep(row);
    }
}

QList<TGridColumn> TfrmKibitzDBGridTvr::GridColumns() const
{
    return {TGridColumn(kNameField)};
}

void TfrmKibitzDBGridTvr::AfterOpenList()
{
    // A minWidth above 0 makes stretchColumns give this column a share of the free width, and 10
    // is its floor.
    if (Field* name = qrySelect->findField(kNameField))
        name->minWidth = 10;
    dbgrdSelect->stretchColumns();
}

// Returns 0 when barcodes are off, the text is blank, or no single listed goods matches. A refused
// scan throws TradeError. On success, m_scanQuantity is also set.
int TfrmKibitzDBGridTvr::KeyForText(const QString& text)
{
    const QString code = text.trimmed();
    if (!m_useBarcodes || code.isEmpty())
        return 0;
    // An EAN code with a wrong check digit is refused; a scale's weight code
    // stands for its goods with the weight.
    const scancode::Scan scan = scancode::ParseScan(code, m_weightLayout);
    if (scan.refused())
        throw trade::TradeError(trade::TradeError::Reason::BadScan, scan.error);
    // True for scale weight codes and for valid EAN codes; only these keep a quantity below.
    const bool ean = scan.kind == scancode::Scan::Kind::Weight || scancode::IsValidEan(scan.code);
    TPrivateQuery query(dataModule());
    QList<int> found;
    // Appends to found without clearing it. It is called again only while found is still empty.
    const auto lookUp = [&](const QString& value) {
        query->close();
        query->sql = QStringList{QStringLiteral("SELECT T.PRKEY FROM TVR T WHERE T.BARCODE=:BARCODE")};
        query->setParam(QStringLiteral("BARCODE"), value);
        query->open();
        for (; !query->eof(); query->next()) {
            // Only goods this panel offers.
            const int key = int(query->field(0).asInteger());
            // rowOfKey >= 0 keeps only keys the panel currently lists.
            if (rowOfKey(key) >= 0)
                found.append(key);
        }
        query->close();
    };
    // The whole code is tried first. Only when that finds nothing and the scan is a weight code
    // are its goods codes tried, in order, until one matches.
    lookUp(code);
    Money quantity = Money::fromInt(1);
    if (found.isEmpty() && scan.kind == scancode::Scan::Kind::Weight) {
        for (const QString& goodsCode : scan.goodsCodes) {
            lookUp(goodsCode);
            if (!found.isEmpty())
                break;
        }
        // The weight becomes the quantity. If no goods code matched, found stays empty and 0 is
        // returned below anyway.
        quantity = scan.quantity;
    }
    query.free();
    // Zero matches, or several listed goods sharing one barcode, both give 0.
    if (found.size() != 1)
        return 0;
    // An EAN code stores 1 (or the weight for a scale code); any other code resets m_scanQuantity
    // to a default Money.
    m_scanQuantity = ean ? quantity : Money();
    return found.first();
}

QStringList TfrmKibitzDBGridTvrIncome::SelectSQL() const
{
    // Services (USLUG=1) are excluded, while a NULL USLUG counts as goods.
    return {QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.MINUS FROM TVR T"),
            QStringLiteral("WHERE (T.USLUG<>1 OR T.USLUG IS NULL)"), QStringLiteral("AND (NOT T.LNAM LIKE '?%')"),
            QStringLiteral("ORDER BY T.LNAM, T.EI")};
}

QStringList TfrmKibitzDBGridTvrRest::SelectSQL() const
{
    // Joins the stock cards, keeping non-service goods that have a positive KOL, or any KOL when
    // MINUS=1. K.TVR is aliased as PRKEY so the shared code finds the key under the same name.
    return {QStringLiteral("SELECT K.KOL,K.TVR PRKEY,T.LNAM,T.EI,T.MINUS"),
            QStringLiteral("FROM KARTS K, TVR T"),
            QStringLiteral("WHERE T.PRKEY=K.TVR"),
            QStringLiteral("and (T.USLUG=0 or (T.USLUG is null))"),
            QStringLiteral("and (T.MINUS=1 or ((T.MINUS=0 or (T.minus is null)) and (K.KOL>0)))"),
            QStringLiteral("ORDER BY T.LNAM")};
}

QList<TGridColumn> TfrmKibitzDBGridTvrRest::GridColumns() const
{
    // A second, right-aligned column shows the quantity in stock.
    return {TGridColumn(kNameField), TGridColumn(QStringLiteral("KOL"), Qt::AlignRight)};
}

void TfrmKibitzDBGridTvrRest::AfterOpenList()
{
    if (Field* kol = qrySelect->findField(QStringLiteral("KOL")))
        kol->displayFormat = StoreOptions(dataModule()).DisplayFormat(RoundingRow::Quantity);
    // The quantity column is sized to its contents before the base stretch, so the name column
    // takes the remaining width.
    dbgrdSelect->resizeColumnToContents(1);
    TfrmKibitzDBGridTvr::AfterOpenList();
}

QStringList TfrmKibitzDBGridTvrUsluga::SelectSQL() const
{
    // Only services (USLUG=1).
    return {QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.MINUS FROM TVR T"), QStringLiteral("WHERE T.USLUG=1"),
            QStringLiteral("AND (NOT T.LNAM LIKE '?%')"), QStringLiteral("ORDER BY T.LNAM, T.EI")};
}

QStringList TfrmKibitzDBGridTvrCalc::SelectSQL() const
{
    // The goods type comes from :ITYP, which SetSelectParams binds.
    return {QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.MINUS FROM TVR T"), QStringLiteral("WHERE T.TYP=:ITYP"),
            QStringLiteral("AND (NOT T.LNAM LIKE '?%')"), QStringLiteral("ORDER BY T.LNAM, T.EI")};
}

void TfrmKibitzDBGridTvrCalc::SetSelectParams()
{
    qrySelect->setParam(QStringLiteral("ITYP"), 1);
}

// The class name must match exactly, letter case included; any other name gives nullptr.
TfrmKibitzDBGrid* CreateGoodsPicker(const QString& className, TdtmdlDataStoreProto& dm, QWidget* owner)
{
    if (className == QLatin1String("TfrmKibitzDBGridTvr"))
        return new TfrmKibitzDBGridTvr(dm, owner);
    if (className == QLatin1String("TfrmKibitzDBGridTvrIncome"))
        return new TfrmKibitzDBGridTvrIncome(dm, owner);
    if (className == QLatin1String("TfrmKibitzDBGridTvrRest"))
        return new TfrmKibitzDBGridTvrRest(dm, owner);
    if (className == QLatin1String("TfrmKibitzDBGridTvrUsluga"))
        return new TfrmKibitzDBGridTvrUsluga(dm, owner);
    if (className == QLatin1String("TfrmKibitzDBGridTvrCalc"))
        return new TfrmKibitzDBGridTvrCalc(dm, owner);
    return nullptr;
}
