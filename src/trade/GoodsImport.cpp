/*
 * Adds goods to TVR from tab-separated text lines or from the cells of a sheet, each import
 * starting a transaction on a private query of its own, and words the account of what was read.
 * ImportColumnsOf turns the typed column designations into 1-based numbers that both readers take.
 * Each line or row goes through InsertGoods, which counts a refused insert instead of stopping the
 * import. The tally of made, nameless, unitless and refused rows is filled after reading and feeds
 * GoodsImportText.
 */
#include "trade/GoodsImport.h"

#include "core/TextHelpers.h"
#include "db/DataStoreProto.h"
#include "db/fb/FbError.h"
#include "sheets/ImportRows.h"
#include "sheets/ReadRoutes.h"
#include "trade/Statements.h"

#include <algorithm>

namespace trade {

namespace {

// The key comes from TVR_PRKEY_GEN, one step per insert; name and unit are bound as parameters.
const QStringList kInsert{QStringLiteral("INSERT INTO TVR (PRKEY, LNAM, EI)"),
                          QStringLiteral("VALUES (GEN_ID(TVR_PRKEY_GEN,1), :LNAM, :EI)")};

// Anything that is not a positive number, or that makes ColumnToNumber throw, gives 0, meaning no
// column.
int ColumnOf(const QString& designation)
{
    try {
        bool ok = false;
        const int column = ColumnToNumber(designation).toInt(&ok);
        return ok && column > 0 ? column : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// False when the database refused the item.
bool InsertGoods(Query& q, const QString& name, const QString& unit)
{
    try {
        // Name and unit are cut to 255 and 8 characters. Only fb::Error is caught, so any other
        // exception ends the import.
        Execute(q, kInsert, {{QStringLiteral("LNAM"), name.left(255)}, {QStringLiteral("EI"), unit.left(8)}});
        return true;
    } catch (const fb::Error&) {
        return false;
    }
}

} // namespace

std::optional<ImportColumns> ImportColumnsOf(const QString& name, const QString& unit)
{
    ImportColumns columns{ColumnOf(name), 0};
    if (columns.name == 0)
        return std::nullopt;
    // A blank unit designation means no unit column; a given one that cannot be read refuses the
    // whole pair rather than dropping the unit.
    if (!unit.trimmed().isEmpty()) {
        columns.unit = ColumnOf(unit);
        if (columns.unit == 0)
            return std::nullopt;
    }
    return columns;
}

QString GoodsImportText(const GoodsImportTally& tally, const QString& sheet, const QString& nameColumn, const QString& unitColumn)
{
    QStringList looked{sheets::LookedColumn(QStringLiteral("наименование"), nameColumn)};
    if (!unitColumn.trimmed().isEmpty())
        looked << sheets::LookedColumn(QStringLiteral("единица измерения"), unitColumn);
    return sheets::ReadingAccount(QStringLiteral("Добавлено товаров"), tally.made, sheet, looked,
                                  {{QStringLiteral("без наименования"), tally.noName},
                                   {QStringLiteral("без единицы измерения"), tally.noUnit},
                                   {QStringLiteral("не принятые базой данных"), tally.refused}});
}

int ImportGoodsLines(TdtmdlDataStoreProto& dm, const QStringList& lines, ImportColumns columns, const ImportProgress& progress,
                     GoodsImportTally* tally)
{
    GoodsImportTally count;
    TPrivateQuery q(dm);
    q->transaction().start();
    int made = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Text lines are not checked for empty fields: every line is offered to the database, so
        // only made and refused are counted here.
        const QString name = sheets::UnquoteField(sheets::TabLineField(lines[i], columns.name));
        const QString unit = columns.unit > 0 ? sheets::UnquoteField(sheets::TabLineField(lines[i], columns.unit)) : QString();
        // A refused statement undoes only itself: the lines before it stay in the transaction.
        if (InsertGoods(*q, name, unit))
            ++made;
        else
            ++count.refused;
        // Progress is lines done out of all lines, e.g. 3 of 10 after the third line.
        if (progress)
            progress(i + 1, int(lines.size()));
    }
    q.free();
    count.made = made;
    if (tally)
        *tally = count;
    return made;
}

int ImportGoodsCells(TdtmdlDataStoreProto& dm, const sheets::Sheet& sheet, ImportColumns columns, const ImportProgress& progress,
                     GoodsImportTally* tally)
{
    GoodsImportTally count;
    TPrivateQuery q(dm);
    q->transaction().start();
    int made = 0;
    sheets::ReadRowsUntilGap(
        [&](int row) {
            // Columns are 1-based, while CellText takes a 0-based column index.
            const QString name = sheets::CellText(sheet, row, columns.name - 1).trimmed();
            const QString unit = columns.unit > 0 ? sheets::CellText(sheet, row, columns.unit - 1).trimmed() : QString();
            // Without a unit column a name alone makes an item; with one both are needed.
            bool taken = false;
            // A row with neither name nor unit counts nowhere; one with a unit but no name counts
            // as nameless.
            if (name.isEmpty())
                count.noName += unit.isEmpty() ? 0 : 1;
            else if (columns.unit != 0 && unit.isEmpty())
                ++count.noUnit;
            else if (InsertGoods(*q, name, unit)) {
                ++made;
                taken = true;
            } else
                ++count.refused;
            if (progress)
                progress(row + 1, std::max(sheet.rowCount(), row + 1));
            // The result tells the reader whether this row made an item; the gap rule with its
            // limit of 50 decides when reading stops.
            return taken;
        },
        sheets::GapRule::RowsSinceLine, 50);
    q.free();
    count.made = made;
    if (tally)
        *tally = count;
    return made;
}

} // namespace trade
