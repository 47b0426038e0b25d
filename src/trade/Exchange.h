#pragma once

#include "core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Query;
class TdtmdlDataStoreProto;
class TDingerDataIntermediate;

// Documents passed between stores as exchange files: the file names, the
// identifiers kept in PARTS, the document grids written into the files and
// read back from them, and the import of a received document into a document
// of this store. No widgets and no transport: the folder, FTP and USB
// transports move the files named here.
namespace trade {

// Kinds of exchanged document: an outgoing waybill that arrives as an
// incoming document, and an order that arrives as a buyer's request.
enum class ExchangeKind { Waybill = 1, Order = 2 };

// Whole file names of the program's own form:
// own identifier "_" export identifier "_" kind "_" yyyyMMddhhmmsszzz ".dgr".
// Identifiers are Latin letters and digits, 1 to 50 of them. Nothing else is
// ever listed, fetched or deleted, so a name from outside can never become a
// path (no separators, no "..", no other extension).
struct ExchangeFileName {
    QString sender; // field 1: the sender's own identifier
    QString receiver; // field 2: the sender's export identifier for the receiver
    int kind = 0; // 1 or 2
    QString stamp; // 17 digits
    // Field 2 "_" field 1: what the receiver stores as the sender's import identifier.
    QString exchangeKey() const { return receiver + QLatin1Char('_') + sender; }
};
QString MakeExchangeFileName(const QString& ownId, const QString& exportId, ExchangeKind kind, const QDateTime& at);
std::optional<ExchangeFileName> ParseExchangeFileName(const QString& name);
bool IsExchangeFileName(const QString& name);
// Letters and digits of the Latin alphabet only, 1 to 50 of them.
bool IsExchangeIdentifier(const QString& id);

// The list entry of a received file.
struct TNameImportFile {
    QString FileName;
    int PartnerKey = 0; // the recognised sender; 0 when not recognised
    QString ExchangeKey;
};

// The text of a list entry: the kind, the sender (or "НЕ ОПОЗНАНА!!!") and
// the moment the file was put into the buffer.
QString ExchangeListCaption(ExchangeKind kind, const ExchangeFileName& name, const QString& senderName);

// --- Identifiers (PARTS.BUFFERID, PARTS.EBUFFERID), each write committed at once.

// This store's own identifier; made ("s" + 0..9999999) and stored when empty.
QString OwnExchangeId(TdtmdlDataStoreProto& dm);
// The partner's export identifier; empty for key 0 or when none is stored.
QString ExportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey);
// Stores "p" + key as the partner's export identifier and returns it.
QString MakeExportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey);
void SetImportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey, const QString& id);
void SetExportExchangeId(TdtmdlDataStoreProto& dm, int partnerKey, const QString& id);
// The partner whose import identifier equals the key (first row), or 0.
int ExchangeSender(TdtmdlDataStoreProto& dm, const QString& exchangeKey);
// Checks a typed own identifier: empty text when it may be stored, otherwise
// the message to show. A blank text passes (a new one is made at next use).
QString CheckOwnExchangeId(TdtmdlDataStoreProto& dm, const QString& text);
// Stores the own identifier trimmed (after CheckOwnExchangeId).
void SetOwnExchangeId(TdtmdlDataStoreProto& dm, const QString& text);
// Clears both identifiers of a partner.
void ForgetExchangePartner(TdtmdlDataStoreProto& dm, int partnerKey);

// --- Document grids.

struct ExchangeLine {
    QString name;
    QString unit;
    QString code;
    Money quantity;
    Money price; // sale price (kind 1)
    Money sum; // line sale amount (kind 1)
    QString quantityFormat; // kind 2: the number format of the ordering cell
};
struct ExchangeDocument {
    ExchangeKind kind = ExchangeKind::Waybill;
    QString number;
    QDate date;
    QString senderName; // "От кого:" (kind 1)
    QString receiverName; // "Кому:"
    bool withCodes = false; // the "Код товара" column
    QList<ExchangeLine> lines;
    Money total; // kind 1: the document's total as it shows it (SPROD in kopecks)
};

// An outgoing document as it is sent: number, date, the owner's and the
// buyer's names, lines in the order of their keys, the document's total.
ExchangeDocument ReadWaybillForExchange(TdtmdlDataStoreProto& dm, int documentKey, bool withCodes);

// Order lines (kind 2) for goods of this store: name, unit and code read from
// TVR by key, with the quantity and its number format.
struct OrderedGoods {
    int goods = 0;
    Money quantity;
    QString quantityFormat;
};
QList<ExchangeLine> ExchangeLinesOfGoods(TdtmdlDataStoreProto& dm, const QList<OrderedGoods>& goods);

// Lays the document out in the grid with its row and column tags.
void BuildExchangeGrid(TDingerDataIntermediate& grid, const ExchangeDocument& document);

// The file's bytes: the grid's whole data area as text, code page 1251, with a line break.
QByteArray ExchangeFileText(const TDingerDataIntermediate& grid);
// Files above this size are refused before reading.
inline constexpr qint64 MaxExchangeFileSize = 8LL * 1024 * 1024;
// Loads the bytes of a file into an empty grid through the grid's own command
// list (nothing else can run). Throws UserError.
void LoadExchangeText(TDingerDataIntermediate& grid, const QByteArray& bytes);
// Reads the file (refusing one above MaxExchangeFileSize) and loads it. Throws UserError.
void LoadExchangeFile(TDingerDataIntermediate& grid, const QString& path);

// --- Reading a received document.

struct ReceivedLine {
    QString name; // at most 255 characters
    QString unit; // at most 8
    Money price; // the sender's sale price
    Money quantity;
    int goods = 0; // the goods in this store (set by the import)
    Money purchasePrice; // the sender's sale price, 0 when missing or unreadable
    QString code; // at most 100, empty without the code column
};
struct ReceivedDocument {
    QString number; // at most 20
    QDate date;
    int partner = 0;
    QList<ReceivedLine> lines;
};
// Reads the header and the detail rows of a loaded grid. Throws UserError
// when the header row or the name, unit or quantity column is missing, a
// value cannot be read or a quantity is negative (the line is named).
ReceivedDocument ReadReceivedDocument(const TDingerDataIntermediate& grid);

// --- Import into a document of this store, in one transaction.

// A document of this store that already holds a received one: same kind as
// the receiving document, same partner, number and date.
struct EarlierReceipt {
    int documentKey = 0;
    QDate recorded; // the day it was first written down (its history); invalid when unknown
};
// The earliest such document other than documentKey (the receiving one);
// document.partner must be set.
std::optional<EarlierReceipt> FindEarlierReceipt(TdtmdlDataStoreProto& dm, const ReceivedDocument& document, int documentKey);
// The question asked before the same document is imported again.
QString EarlierReceiptQuestion(const ReceivedDocument& document, const EarlierReceipt& earlier);

// The goods with that exact name and unit (an empty unit also matches a
// missing one), or new ordinary goods with that name, unit and code. Runs in
// the caller's transaction.
int FindOrCreateGoods(Query& q, const QString& name, const QString& unit, const QString& code);

// The prices of an imported line as the receiving document stores them.
struct ReceivedLinePrices {
    Money uch;
    std::optional<Money> perc;
    Money prod;
    Money kol2; // requests: delivered quantity
    std::optional<int> int1; // requests: line open
};
// q: the import's own query (its transaction); partner: the document's partner.
using ReceivedLinePricing = std::function<ReceivedLinePrices(Query& q, const ReceivedLine& line, int partner)>;

struct ImportRequest {
    int documentKey = 0; // the OPER row the lines go to
    ExchangeKind kind = ExchangeKind::Waybill;
    int assignPartner = 0; // > 0: the unrecognised sender becomes this partner
    QString exchangeKey; // the file's exchange key (stored when assigning)
    ReceivedLinePricing pricing; // default: UCH = PROD = the purchase price
    // Writes NUM, DAT1 and LPART of the document; an editor that holds the
    // header in its own dataset sets them there instead.
    bool writeHeader = true;
};

// Finds or makes the goods, stores the sender's identifier when assigning,
// writes the header (NUM, DAT1, LPART) and inserts the lines: all in one
// transaction, so a refusal leaves nothing of the file in the store. Returns
// the document with goods keys and partner set.
ReceivedDocument ImportExchangeDocument(TdtmdlDataStoreProto& dm, ReceivedDocument document, const ImportRequest& request);

// The incoming document's line prices: purchase-price store: PROD = UCH;
// otherwise with the import percent on: PERC and PROD = UCH × (100 + PERC) ÷ 100;
// otherwise PROD = the goods' stock price.
ReceivedLinePricing IncomePricing(TdtmdlDataStoreProto& dm);
// The request's line prices, as the request editor prices a picked line:
// KOL2 0, the line open; UCH from the price list (a purchase-price store also
// takes its PROD and PERC) or else the stock price; PERC the buyer's last sale
// percent when "Store_IssueAutoProd" is on; PROD from UCH and PERC by the
// store's rule for outgoing lines.
ReceivedLinePricing RequestPricing(TdtmdlDataStoreProto& dm);

} // namespace trade
