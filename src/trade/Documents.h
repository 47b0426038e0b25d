#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TdtmdlDataStoreProto;

// Writes on documents and catalogs that are a business step of their own,
// outside the datasets that a grid edits.
namespace trade {

// One HISTORY row: the user closed the document of the kind at the moment.
// Nothing is written without a user or a document.
void RecordHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at);

// Tries the deletion of a document header in a transaction that is rolled
// back whatever happens, so that the database's own refusals show before
// anything is touched: a document with payments is refused (DocumentPaid,
// "За документ уже внесены деньги!…"); other database errors come as they are.
void ProbeDocumentDeletion(TdtmdlDataStoreProto& dm, int documentKey);

// Sets the goods' code (TVR.BARCODE).
void SetGoodsBarcode(TdtmdlDataStoreProto& dm, int goodsKey, const QString& code);

// The partners of a kind that a document may name: not hidden ("?"), not the
// supplier of services (-3); by name. Names are cut to 255 characters.
struct PartnerName {
    QString name;
    int key = 0;
};
QList<PartnerName> DocumentPartners(TdtmdlDataStoreProto& dm, int partnerKind);

// Price tags: a scratch document (kind 14) with one line per goods at its
// stock price, written in one transaction; every print has its own, so that
// two workstations printing at once keep their own tags. Returns its key.
int CreatePriceTagDocument(TdtmdlDataStoreProto& dm, const QList<int>& goodsKeys);
// Deletes a scratch document and its lines (nothing when it is gone).
void DeletePriceTagDocument(TdtmdlDataStoreProto& dm, int documentKey);

} // namespace trade
