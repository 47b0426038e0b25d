#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TdtmdlDataStoreProto;

namespace sheets {
struct Sheet;
}

// Goods created in bulk from a spreadsheet's rows: a name and a unit from two
// columns the user names. Nothing looks for goods of the same name: running
// an import twice makes every item twice.
namespace trade {

// The columns as numbers from 1; unit 0: no unit column.
struct ImportColumns {
    int name = 0;
    int unit = 0;
};
// From the user's designations (a number, or one or two Latin letters in any
// case); none when the name's is unusable or the unit's is given and unusable.
std::optional<ImportColumns> ImportColumnsOf(const QString& name, const QString& unit);

// Told the rows read so far and how many there are (the Calc route: the
// sheet's rows, though the reading may stop sooner). It may stop the import
// between two rows by throwing (OperationCancelled): the error passes on and
// the import's one transaction is rolled back, so no item of it stays.
using ImportProgress = std::function<void(int done, int maximum)>;

// What an import made and what it left out, and why; rows holding nothing
// in the columns read are not counted.
struct GoodsImportTally {
    int made = 0;
    int noName = 0; // a unit without a name (the Calc route)
    int noUnit = 0; // a name without a unit, where a unit column is given (the Calc route)
    int refused = 0; // rows the database refused
};
// What the user is told: no goods found, naming the sheet and the columns
// (as the user typed them); or how many goods were made and why other rows
// were not taken. Empty when every row holding anything made an item.
QString GoodsImportText(const GoodsImportTally& tally, const QString& sheet, const QString& nameColumn,
                        const QString& unitColumn);

// Both routes count their rows in tally, when given.
// The "Excel" route over the sheet's tab-separated lines: every line makes an
// item (headings and empty names too), the name unquoted, the name cut to
// 255 characters and the unit to 8; a line the database refuses skipped. One
// transaction, committed at the end: an import stopped half-way leaves no
// item, and can simply be run again. Returns the items made.
int ImportGoodsLines(TdtmdlDataStoreProto& dm, const QStringList& lines, ImportColumns columns,
                     const ImportProgress& progress = {}, GoodsImportTally* tally = nullptr);

// The "Calc" route over the cells: a row whose name and unit are both not
// empty (trimmed) makes an item, without a unit column a row with a name; the reading stops 49 rows after the last
// item (50 when none was made). One transaction, committed at the end; a row
// the database refuses is skipped.
int ImportGoodsCells(TdtmdlDataStoreProto& dm, const sheets::Sheet& sheet, ImportColumns columns,
                     const ImportProgress& progress = {}, GoodsImportTally* tally = nullptr);

} // namespace trade
