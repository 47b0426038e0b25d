#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TdtmdlDataStoreProto;

namespace sheets {
struct ImportedRow;
}

// Lines read from a partner's spreadsheet (a supplier's waybill, a buyer's
// request) and the catalog goods they stand for. Each imported name is
// paired with goods once per partner (table IMPTVR) and the pair is found
// again at the next import from that partner.
namespace trade {

struct ImportedLine {
    QString name; // up to 255 characters
    QString unit; // up to 8
    QString code; // goods code, up to 25
    Money price; // the waybill's purchase price, the request's price
    Money quantity;
    int goods = -1; // the catalog goods; -1: none chosen, the line is left out
    Money salePrice; // the waybill's recommended sale price; 0 when none
};

// Cuts the texts to what the store holds.
ImportedLine FittedLine(ImportedLine line);
// The rows read from a spreadsheet as lines without goods, texts cut.
QList<ImportedLine> ImportedLinesOf(const QList<sheets::ImportedRow>& rows);

// The goods paired with a name for the partner; -1 and an empty name when
// the name has no pair.
struct NamePair {
    int goods = -1;
    QString goodsName;
};
// The pairs of the names, in their order: one read of the partner's pairs.
QList<NamePair> PairedGoods(TdtmdlDataStoreProto& dm, const QStringList& names, int partner);

// Pairs the name with the goods for the partner (the pair made or changed).
void PairName(TdtmdlDataStoreProto& dm, const QString& name, const QString& unit, int goods, int partner);

// For each name the catalog goods of exactly that name, made (with the unit)
// when there is none, and the pair with the partner stored: all in one
// transaction. Returns the goods keys in the order of the names.
struct NewName {
    QString name;
    QString unit;
};
QList<int> GoodsForNames(TdtmdlDataStoreProto& dm, const QList<NewName>& names, int partner);

// Writes the goods codes read with the lines into the catalog (goods 0 or
// an empty code skipped), in one transaction.
void StoreImportedCodes(TdtmdlDataStoreProto& dm, const QList<QPair<int, QString>>& codes);

// The spreadsheet column settings of a supplier's waybills, kept in the
// supplier's value list (PARTS.ETC).
struct WaybillColumns {
    QString name; // "PN_TVRNAME"
    QString unit; // "PN_EI"
    QString quantity; // "PN_KOL"
    QString price; // "PN_UCH"
    QString salePrice; // "PN_PRODPRICE"
    QString code; // "PN_GOODSCODE"
};
WaybillColumns ReadWaybillColumns(TdtmdlDataStoreProto& dm, int supplier);
void WriteWaybillColumns(TdtmdlDataStoreProto& dm, int supplier, const WaybillColumns& columns);

// Called after each line written with the count so far; false stops (the
// lines are then not kept).
using LineProgress = std::function<bool(int done, int total)>;

// Appends the lines that have goods to the incoming document, in their order,
// in one transaction: KOL the quantity, UCH the purchase price; in a
// sale-price store PROD the recommended price when there is one, else the
// goods' stock-card price; PROD the purchase price when it is still 0.
// Returns the number of lines written, or -1 when progress said stop;
// nothing is written then, nor when a line does not fit the store or the
// engine refuses one (the error is thrown).
int AppendWaybillLines(TdtmdlDataStoreProto& dm, int document, const QList<ImportedLine>& lines, int storePrice,
                       const LineProgress& progress = {});

} // namespace trade
