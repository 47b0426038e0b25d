#pragma once

#include "core/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class TdtmdlDataStoreProto;

namespace fb {
class Error;
class Transaction;
class Statement;
} // namespace fb

// Writes on documents and catalogs that are a business step of their own,
// outside the datasets that a grid edits.
namespace trade {

// One HISTORY row: the user closed the document of the kind at the moment.
// Nothing is written without a user or a document.
void RecordHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at);
// The same with what the document's header said at the moment.
struct HistoryValues {
    QString number; // NUM
    QDate date; // DAT1; invalid: NULL
    QVariant sum; // SUM1 as money; null: NULL
};
void RecordHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at,
                   const HistoryValues& values);

// Tries the deletion of a document header inside a savepoint that is rolled
// back whatever happens, so that the database's own refusals show before
// anything is touched: a document with payments is refused (DocumentPaid,
// "За документ уже внесены деньги!…"); other database errors come as they
// are. Runs in the given transaction (the editor's, which may hold the row)
// or in one of its own.
void ProbeDocumentDeletion(fb::Transaction& tr, int documentKey);
void ProbeDocumentDeletion(TdtmdlDataStoreProto& dm, int documentKey);

// Deletes a goods document whole, in one unit of work on the given
// transaction (the editor's, which may hold the header; started when
// needed): the header is locked (DocumentBusy while another workstation
// holds it), a document with payments is refused (DocumentPaid), its lines
// go (the triggers take their stock back), and for a production its
// write-off document (kind 8, named by INT1), locked first, goes with it;
// then the header, whose
// trigger removes its history. Committed with retaining when all of it went;
// any refusal rolls all of it back (retaining, so that the editor's datasets
// stay open) and is passed on: a line whose goods have left the stock since
// comes as the database's error. False, with nothing done, when there is no
// such document.
bool DeleteGoodsDocument(fb::Transaction& tr, int documentKey);

// Holding a document while it is changed. The header row is locked by the
// engine in the given transaction (the editor's header transaction) until
// that transaction ends, so that a correction, deletion, payment or
// cancelling by another workstation fails at once; a workstation that dies
// releases it with its connection. Locking again in the same transaction does
// nothing. Refuses (DocumentBusy) while another transaction holds the row,
// naming its user when the other workstation said who it is.
// False when there is no such document (nothing is held then).
bool LockDocument(fb::Transaction& tr, int documentKey, const QString& userName);
// Forgets the note of who holds the document (the lock itself ends with its
// transaction).
void ForgetDocumentLock(fb::Transaction& tr, int documentKey);
// The refusal for a conflict on a document's header row: DocumentBusy for a
// lock conflict; nothing for any other error.
[[noreturn]] void ThrowDocumentBusy(fb::Transaction& tr, int documentKey);
bool IsRowBusy(const fb::Error& error);

// The line totals of a document from its DETAIL rows as the database holds
// them, read in the given transaction: the sums of KOL × UCH and KOL × PROD,
// each product rounded to money as the lines grid shows it (summed by the
// engine, so that a long document costs one row).
struct LineTotals {
    Money purchase;
    Money sale;
    int lines = 0;
};
LineTotals ReadLineTotals(fb::Transaction& tr, int documentKey);
// Writes the line totals into the header (SUCH, SPROD) in the given
// transaction, so that they commit with the lines they follow. Refuses
// (TradeError ValueTooLarge) totals the header cannot keep; nothing is
// written then.
LineTotals WriteLineTotals(fb::Transaction& tr, int documentKey);

// The statement that moves a header's sums (SUCH, SPROD) by one line's
// change, the products rounded as the line totals round them: the line's
// values :KOL, :UCH, :PROD and its values before :OKOL, :OUCH, :OPROD (NULL
// for none), the document :PRKEY; it returns the new sums.
extern const QString MoveLineTotalsSql;

// LockDocument and WriteLineTotals for an editor that holds its document in
// a transaction of its own and writes every line there: the statements are
// prepared once, as the document is held again after every commit.
class HeldDocument {
public:
    HeldDocument(fb::Transaction& tr, int documentKey, const QString& userName);
    ~HeldDocument();
    HeldDocument(const HeldDocument&) = delete;
    HeldDocument& operator=(const HeldDocument&) = delete;

    int documentKey() const { return m_key; }
    const QString& userName() const { return m_user; }
    bool lock();
    // The header's sums from all its lines (read by the engine).
    LineTotals writeLineTotals();

    // One line's amounts as stored: KOL, UCH, PROD (doubles, as read).
    struct LineAmounts {
        QVariant quantity, purchasePrice, salePrice;
    };
    // The header's sums moved by one line's change alone (a new line has no
    // before, a deleted one no after): one UPDATE, the products rounded by
    // the engine as writeLineTotals sums them, whatever the document's
    // length. Only once the sums were written from all lines in a
    // transaction that committed (see transactionEnded); else, and for
    // several lines at once, writeLineTotals. The totals' line count is -1.
    LineTotals followLineChange(const std::optional<LineAmounts>& before, const std::optional<LineAmounts>& after);
    // Whether followLineChange can move the sums by a line's change.
    bool followsLines() const { return m_followed; }
    // The holder's transaction ended: committed, or rolled back (what it
    // wrote is gone, the sums written from all lines too).
    void transactionEnded(bool committed);

private:
    fb::Transaction& m_tr;
    int m_key;
    QString m_user;
    std::unique_ptr<fb::Statement> m_lock, m_read, m_write, m_move;
    bool m_followed = false; // the stored sums are those of the stored lines
    bool m_writtenFromAll = false; // writeLineTotals ran in this transaction
};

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
