/*
 * Keeps goods documents in a Firebird database consistent while several workstations edit them:
 * history rows, a trial deletion inside a savepoint, row locks paired with a USER_SESSION context
 * variable naming the holder, and deletion of a document together with a production's write-off.
 * HeldDocument keeps one document in a caller's transaction. Its lock() locks the header and sets
 * the note. writeLineTotals rebuilds SUCH and SPROD from all lines, and followLineChange shifts
 * them by one line's old and new amounts once a full rebuild has been committed, which
 * transactionEnded records. Engine refusals are turned into TradeError reasons DocumentBusy,
 * DocumentPaid and ValueTooLarge. Small helpers set barcodes, list partners and create or delete
 * price-tag documents.
 */
#include "trade/Documents.h"
#include "core/DocKind.h"

#include "core/MessageTexts.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Statements.h"
#include "trade/Stock.h"
#include "trade/TradeError.h"

namespace trade {

namespace {

// The production (kind 7) names its write-off document (kind 8) in INT1.
constexpr int ProductionKind = 7;
constexpr int WriteOffKind = 8;

// The database refusal is recognised by the exception name E_DOCISPAYED, or by that name appearing
// in the message text.
bool IsDocumentPaidRefusal(const fb::Error& e)
{
    return e.exceptionName() == QLatin1String("E_DOCISPAYED") || e.text().contains(QLatin1String("E_DOCISPAYED"));
}

[[noreturn]] void ThrowDocumentPaid()
{
    throw TradeError(TradeError::Reason::DocumentPaid,
                     QStringLiteral("За документ уже внесены деньги!\rСперва верните деньги, а потом удаляйте документ!"),
                     TradeError::Presentation::Error, QStringLiteral("Ошибка!"));
}

// A zero user or document key writes nothing. Without values, only the kind, document, user and
// time are stored.
void InsertHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at,
                   const HistoryValues* values)
{
    if (userKey == 0 || documentKey == 0)
        return;
    TPrivateQuery q(dm);
    // The history row is written in the private query's own transaction, which it starts itself.
    q->transaction().start();
    const int key = NextKey(*q, QStringLiteral("HISTORY"));
    if (!values) {
        Execute(*q,
                {QStringLiteral("INSERT INTO HISTORY(PRKEY,TYP,LDOC,LUSER,DAT)"),
                 QStringLiteral("VALUES(:PRKEY,:TYP,:LDOC,:LUSER,:DAT)")},
                {{QStringLiteral("PRKEY"), key},
                 {QStringLiteral("TYP"), documentKind},
                 {QStringLiteral("LDOC"), documentKey},
                 {QStringLiteral("LUSER"), userKey},
                 {QStringLiteral("DAT"), at}});
    } else {
        Execute(*q,
                {QStringLiteral("INSERT INTO HISTORY(PRKEY,TYP,LDOC,LUSER,DAT,NUM,SUM1,DAT1)"),
                 QStringLiteral("VALUES(:PRKEY,:TYP,:LDOC,:LUSER,:DAT,:NUM,:SUM1,:DAT1)")},
                {{QStringLiteral("PRKEY"), key},
                 {QStringLiteral("TYP"), documentKind},
                 {QStringLiteral("LDOC"), documentKey},
                 {QStringLiteral("LUSER"), userKey},
                 {QStringLiteral("DAT"), at},
                 {QStringLiteral("NUM"), values->number.left(20)},
                 {QStringLiteral("SUM1"), values->sum},
                 {QStringLiteral("DAT1"), values->date.isValid() ? QVariant(values->date) : QVariant()}});
    }
    q.free();
}
} // namespace

void RecordHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at)
{
    InsertHistory(dm, documentKind, documentKey, userKey, at, nullptr);
}

void RecordHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at,
                   const HistoryValues& values)
{
    InsertHistory(dm, documentKind, documentKey, userKey, at, &values);
}

// Deletes the header inside a savepoint so that any trigger or constraint refusing the deletion
// shows up now, then takes the deletion back. A paid document becomes DocumentPaid, and any other
// engine error passes on unchanged.
void ProbeDocumentDeletion(fb::Transaction& tr, int documentKey)
{
    tr.startIfNeeded();
    const auto run = [&tr](const QString& sql, const QVariant& key = QVariant()) {
        fb::Statement st(tr);
        st.prepare(sql);
        if (key.isValid())
            st.setParam(QStringLiteral("PRKEY"), key);
        st.execute();
    };
    run(QStringLiteral("SAVEPOINT PROBE_DELETION"));
    try {
        run(QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY"), documentKey);
    } catch (const fb::Error& e) {
        // The savepoint is released on the failure path as well, before the error leaves.
        run(QStringLiteral("RELEASE SAVEPOINT PROBE_DELETION"));
        if (IsDocumentPaidRefusal(e))
            ThrowDocumentPaid();
        throw;
    }
    // Only a probe: the deletion is taken back.
    run(QStringLiteral("ROLLBACK TO SAVEPOINT PROBE_DELETION"));
    run(QStringLiteral("RELEASE SAVEPOINT PROBE_DELETION"));
}

// The probe runs in a transaction of its own, which is rolled back so nothing remains.
void ProbeDocumentDeletion(TdtmdlDataStoreProto& dm, int documentKey)
{
    fb::Transaction tr(dm.dbMain);
    ProbeDocumentDeletion(tr, documentKey);
    tr.rollback();
}

namespace {

// The note of who holds a document: a context variable of the holder's
// connection, which every connection may read through the monitoring tables
// and which ends with the connection. Its value names the holding transaction,
// so that a note left behind by a finished transaction is not believed.
QString LockNoteName(int documentKey)
{
    // There is one name per document key, so the notes of different documents never collide.
    return QStringLiteral("PANTRIX_DOC_%1").arg(documentKey);
}

void WriteLockNote(fb::Transaction& tr, int documentKey, const QVariant& value)
{
    fb::Statement st(tr);
    // Setting the variable to NULL removes it, which is what ForgetDocumentLock relies on.
    st.prepare(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', :NAME, :VAL) FROM RDB$DATABASE"));
    st.setParam(QStringLiteral("NAME"), LockNoteName(documentKey));
    st.setParam(QStringLiteral("VAL"), value);
    st.execute();
    // The row is fetched so that the function in the select list is actually evaluated.
    st.fetch();
    st.closeCursor();
}

// The user named by the holder's note, when the holding transaction is
// still running; empty otherwise (or when the monitoring tables cannot be read).
QString LockHolder(fb::Transaction& tr, int documentKey)
{
    // Any engine error during the lookup just leaves the holder unknown.
    try {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT V.MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES V\n"
                                  "WHERE V.MON$VARIABLE_NAME=:NAME AND V.MON$ATTACHMENT_ID<>CURRENT_CONNECTION"));
        st.setParam(QStringLiteral("NAME"), LockNoteName(documentKey));
        st.execute();
        QStringList notes;
        // All notes are collected and the cursor closed before the per-note statements run.
        while (st.fetch())
            notes << st.value(0).toString();
        st.closeCursor();
        for (const QString& note : notes) {
            // A note has the form "transaction:user": "1234:name" checks transaction 1234 and
            // returns "name". Notes without a colon are skipped.
            const qsizetype colon = note.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            fb::Statement live(tr);
            live.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS T WHERE T.MON$TRANSACTION_ID=:TX"));
            live.setParam(QStringLiteral("TX"), note.left(colon).toLongLong());
            live.execute();
            // A note counts only while the monitoring tables still list its transaction.
            const bool running = live.fetch() && live.value(0).toLongLong() > 0;
            live.closeCursor();
            if (running)
                return note.mid(colon + 1);
        }
    } catch (const fb::Error&) {
        // Who holds it is a courtesy: the refusal stands without it.
    }
    return QString();
}

} // namespace

bool IsRowBusy(const fb::Error& error)
{
    // Both a lock conflict and an update conflict mean another connection holds the row.
    return error.isLockConflict() || error.isUpdateConflict();
}

void ThrowDocumentBusy(fb::Transaction& tr, int documentKey)
{
    // The holder's name is added to the message only when its note can be confirmed.
    const QString user = LockHolder(tr, documentKey);
    QString text = QStringLiteral("Документ сейчас изменяют на другом рабочем месте");
    if (!user.isEmpty())
        text += QStringLiteral(" (пользователь \"%1\")").arg(user);
    text += QStringLiteral(".\rПопробуйте позже.");
    throw TradeError(TradeError::Reason::DocumentBusy, text);
}

// Locks the header row in tr and gives false when the document does not exist. The note is written
// only after the lock succeeds.
bool LockDocument(fb::Transaction& tr, int documentKey, const QString& userName)
{
    tr.startIfNeeded();
    try {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT O.PRKEY FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK"));
        st.setParam(QStringLiteral("PRKEY"), documentKey);
        st.execute();
        const bool found = st.fetch();
        st.closeCursor();
        if (!found)
            return false;
    } catch (const fb::Error& e) {
        if (IsRowBusy(e))
            ThrowDocumentBusy(tr, documentKey);
        throw;
    }
    fb::Statement id(tr);
    id.prepare(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
    id.execute();
    id.fetch();
    // The current transaction id is read as text to build the "id:user" note.
    const QString transaction = id.value(0).toString();
    id.closeCursor();
    WriteLockNote(tr, documentKey, transaction + QLatin1Char(':') + userName);
    return true;
}

void ForgetDocumentLock(fb::Transaction& tr, int documentKey)
{
    // A NULL value removes this connection's note for the document.
    WriteLockNote(tr, documentKey, QVariant());
}

namespace {

// Locks a header row in the transaction; false when there is no such row.
// Another workstation holding it refuses at once (DocumentBusy).
bool LockHeader(fb::Transaction& tr, int documentKey, int* kind = nullptr, int* writeOff = nullptr)
{
    // When the row is found, its kind and INT1 are handed back through the pointers that are not
    // null.
    try {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT O.TYP, O.INT1 FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK"));
        st.setParam(QStringLiteral("PRKEY"), documentKey);
        st.execute();
        const bool found = st.fetch();
        if (found && kind)
            *kind = st.value(0).toInt();
        if (found && writeOff)
            *writeOff = st.value(1).toInt();
        st.closeCursor();
        return found;
    } catch (const fb::Error& e) {
        if (IsRowBusy(e))
            ThrowDocumentBusy(tr, documentKey);
        throw;
    }
}

// Runs one statement with a single integer parameter and fetches nothing.
void ExecuteOn(fb::Transaction& tr, const QString& sql, const QString& name, int key)
{
    fb::Statement st(tr);
    st.prepare(sql);
    st.setParam(name, key);
    st.execute();
}

} // namespace

bool DeleteGoodsDocument(fb::Transaction& tr, int documentKey)
{
    fb::TransactionGuard work(tr, fb::TransactionGuard::Mode::Retaining);
    int kind = 0;
    int writeOff = 0;
    // A missing header gives false before anything is checked or deleted.
    if (!LockHeader(tr, documentKey, &kind, &writeOff))
        return false;
    // A paid document is refused before anything goes; the header's trigger
    // says the same should a payment slip in meanwhile.
    {
        fb::Statement paid(tr);
        // Any document whose LINK1 points at this one counts as a payment.
        paid.prepare(QStringLiteral("SELECT FIRST 1 O.PRKEY FROM OPER O WHERE O.LINK1=:PRKEY"));
        paid.setParam(QStringLiteral("PRKEY"), documentKey);
        paid.execute();
        const bool found = paid.fetch();
        paid.closeCursor();
        if (found)
            ThrowDocumentPaid();
    }
    // A write-off header that is missing leaves nothing to delete; a row of
    // another kind is not the production's to take.
    int writeOffKind = 0;
    // A production whose INT1 is zero or its own key has no write-off. Otherwise the write-off
    // header is locked too, and it is taken only if it exists and is of the write-off kind.
    const bool withWriteOff = kind == ProductionKind && writeOff != 0 && writeOff != documentKey
        && LockHeader(tr, writeOff, &writeOffKind) && writeOffKind == WriteOffKind;
    try {
        // The production lines take their write-off lines with them.
        ExecuteOn(tr, QStringLiteral("DELETE FROM DETAIL D WHERE D.LKOP=:LKOP"), QStringLiteral("LKOP"), documentKey);
        if (withWriteOff) {
            ExecuteOn(tr, QStringLiteral("DELETE FROM DETAIL D WHERE D.LKOP=:LKOP"), QStringLiteral("LKOP"), writeOff);
            ExecuteOn(tr, QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY"), QStringLiteral("PRKEY"), writeOff);
        }
        // The header goes last, after its lines and after the write-off.
        ExecuteOn(tr, QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY"), QStringLiteral("PRKEY"), documentKey);
    } catch (const fb::Error& e) {
        // A payment arriving after the check is refused by the engine and reported the same way.
        if (IsDocumentPaidRefusal(e))
            ThrowDocumentPaid();
        throw;
    }
    // Only this commit keeps the deletions, and it is reached only when every step succeeded.
    work.commit();
    return true;
}

namespace {

// The header keeps what its rounding procedure can: a larger document is
// refused before it is written, not by the engine's arithmetic overflow.
void CheckLineTotalsFit(const LineTotals& totals)
{
    // Both sums are checked, and the first one that FitsStore rejects is named in the
    // ValueTooLarge message.
    for (const Money sum : {totals.sale, totals.purchase}) {
        if (!FitsStore(sum))
            throw TradeError(TradeError::Reason::ValueTooLarge, Msg::DocumentSumTooLarge.arg(sum.toPlainText()),
                             TradeError::Presentation::Error);
    }
}

// The line totals, each product rounded as the lines grid shows it, summed
// by the engine.
const QString ReadTotalsSql = QStringLiteral("SELECT COUNT(*), SUM(ROUND(D.KOL*D.UCH, 4)), SUM(ROUND(D.KOL*D.PROD, 4))\n"
                                             "FROM DETAIL D WHERE D.LKOP=:LKOP");

// With no lines, SUM gives NULL, which reads as 0, while COUNT gives 0.
LineTotals ReadTotals(fb::Statement& st, int documentKey)
{
    st.setParam(QStringLiteral("LKOP"), documentKey);
    st.execute();
    LineTotals totals;
    if (st.fetch()) {
        totals.lines = st.value(0).toInt();
        totals.purchase = Money::fromDouble(st.value(1).toDouble());
        totals.sale = Money::fromDouble(st.value(2).toDouble());
    }
    st.closeCursor();
    return totals;
}

} // namespace

// Each product rounded as ReadTotalsSql rounds it, on the same stored
// doubles; a missing side counts as nothing.
const QString MoveLineTotalsSql = QStringLiteral(
    "UPDATE OPER O SET\n"
    "  O.SUCH = COALESCE(O.SUCH, 0) + COALESCE(ROUND(CAST(:KOL AS DOUBLE PRECISION) * CAST(:UCH AS DOUBLE PRECISION), 4), 0)\n"
    "    - COALESCE(ROUND(CAST(:OKOL AS DOUBLE PRECISION) * CAST(:OUCH AS DOUBLE PRECISION), 4), 0),\n"
    "  O.SPROD = COALESCE(O.SPROD, 0) + COALESCE(ROUND(CAST(:KOL AS DOUBLE PRECISION) * CAST(:PROD AS DOUBLE PRECISION), 4), 0)\n"
    "    - COALESCE(ROUND(CAST(:OKOL AS DOUBLE PRECISION) * CAST(:OPROD AS DOUBLE PRECISION), 4), 0)\n"
    "WHERE O.PRKEY = :PRKEY RETURNING O.SUCH, O.SPROD");

// Reads the sums without writing them and without locking the document.
LineTotals ReadLineTotals(fb::Transaction& tr, int documentKey)
{
    fb::Statement st(tr);
    st.prepare(ReadTotalsSql);
    return ReadTotals(st, documentKey);
}

// A temporary HeldDocument with no user name does a full rebuild, and takes no lock.
LineTotals WriteLineTotals(fb::Transaction& tr, int documentKey)
{
    return HeldDocument(tr, documentKey, QString()).writeLineTotals();
}

// Keeps a reference to tr, so the transaction must outlive this object. Statements are prepared on
// first use.
HeldDocument::HeldDocument(fb::Transaction& tr, int documentKey, const QString& userName)
    : m_tr(tr), m_key(documentKey), m_user(userName)
{
}

HeldDocument::~HeldDocument() = default;

bool HeldDocument::lock()
{
    // The lock statement is prepared once and reused on every later call.
    m_tr.startIfNeeded();
    if (!m_lock) {
        // The lock and its note in one statement: the note (who holds the
        // document, in which transaction, which changes with every commit)
        // is set with the row locked.
        m_lock = std::make_unique<fb::Statement>(m_tr);
        m_lock->prepare(QStringLiteral("SELECT O.PRKEY, RDB$SET_CONTEXT('USER_SESSION', :NAME, "
                                       "CURRENT_TRANSACTION || ':' || :USR) FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK"));
    }
    try {
        // The name and user are bound on each call, and CURRENT_TRANSACTION in the statement gives
        // each transaction a fresh note.
        m_lock->setParam(QStringLiteral("PRKEY"), m_key);
        m_lock->setParam(QStringLiteral("NAME"), LockNoteName(m_key));
        m_lock->setParam(QStringLiteral("USR"), m_user);
        m_lock->execute();
        const bool found = m_lock->fetch();
        m_lock->closeCursor();
        if (!found)
            return false;
    } catch (const fb::Error& e) {
        // The cursor is closed before the error is mapped, so the prepared statement can run again
        // on the next lock().
        m_lock->closeCursor();
        if (IsRowBusy(e))
            ThrowDocumentBusy(m_tr, m_key);
        throw;
    }
    return true;
}

LineTotals HeldDocument::writeLineTotals()
{
    // The read and write statements are prepared together on the first rebuild.
    if (!m_read) {
        m_read = std::make_unique<fb::Statement>(m_tr);
        m_read->prepare(ReadTotalsSql);
        m_write = std::make_unique<fb::Statement>(m_tr);
        m_write->prepare(QStringLiteral("UPDATE OPER SET SUCH=:SUCH, SPROD=:SPROD WHERE PRKEY=:PRKEY"));
    }
    const LineTotals totals = ReadTotals(*m_read, m_key);
    CheckLineTotalsFit(totals);
    m_write->setParam(QStringLiteral("SUCH"), totals.purchase.toDouble());
    m_write->setParam(QStringLiteral("SPROD"), totals.sale.toDouble());
    m_write->setParam(QStringLiteral("PRKEY"), m_key);
    m_write->execute();
    // Records that this transaction rebuilt the sums from every line. transactionEnded turns this
    // into following once it is committed.
    m_writtenFromAll = true;
    return totals;
}

LineTotals HeldDocument::followLineChange(const std::optional<LineAmounts>& before, const std::optional<LineAmounts>& after)
{
    // Until a committed full rebuild exists, every line change rebuilds from all lines.
    if (!m_followed)
        return writeLineTotals();
    if (!m_move) {
        m_move = std::make_unique<fb::Statement>(m_tr);
        m_move->prepare(MoveLineTotalsSql);
    }
    // A missing before means an inserted line and a missing after means a deleted one, and either
    // side counts as zeros. Changing quantity 2 to 5 at purchase price 3 moves SUCH by 5 × 3 − 2 ×
    // 3 = 9.
    const LineAmounts none;
    const LineAmounts& now = after ? *after : none;
    const LineAmounts& was = before ? *before : none;
    m_move->setParam(QStringLiteral("KOL"), now.quantity);
    m_move->setParam(QStringLiteral("UCH"), now.purchasePrice);
    m_move->setParam(QStringLiteral("PROD"), now.salePrice);
    m_move->setParam(QStringLiteral("OKOL"), was.quantity);
    m_move->setParam(QStringLiteral("OUCH"), was.purchasePrice);
    m_move->setParam(QStringLiteral("OPROD"), was.salePrice);
    m_move->setParam(QStringLiteral("PRKEY"), m_key);
    m_move->execute();
    LineTotals totals;
    // This path does not count lines, so lines is -1.
    totals.lines = -1;
    if (m_move->fetch()) {
        totals.purchase = Money::fromDouble(m_move->value(0).toDouble());
        totals.sale = Money::fromDouble(m_move->value(1).toDouble());
    }
    m_move->closeCursor();
    // Refused after the write: the caller's transaction takes it back.
    CheckLineTotalsFit(totals);
    return totals;
}

void HeldDocument::transactionEnded(bool committed)
{
    // A rollback takes back what the transaction wrote: the sums are as the
    // last commit left them, followed or not.
    if (committed && m_writtenFromAll)
        m_followed = true;
    m_writtenFromAll = false;
}

void SetGoodsBarcode(TdtmdlDataStoreProto& dm, int goodsKey, const QString& code)
{
    TPrivateQuery q(dm);
    // The barcode update runs in the private query's own started transaction.
    q->transaction().start();
    Execute(*q,
            {QStringLiteral("UPDATE TVR T"), QStringLiteral("SET T.BARCODE=:BARCODE"), QStringLiteral("WHERE T.PRKEY=:PRKEY")},
            {{QStringLiteral("BARCODE"), code}, {QStringLiteral("PRKEY"), goodsKey}});
    q.free();
}

QList<PartnerName> DocumentPartners(TdtmdlDataStoreProto& dm, int partnerKind)
{
    TPrivateQuery q(dm);
    // Partners of the kind are listed by name, leaving out names starting with '?' and the key -3.
    Select(*q,
           {QStringLiteral("SELECT V.PRKEY, V.LNAM FROM PARTS V"), QStringLiteral("WHERE V.TYP=:TYP"),
            QStringLiteral("AND (NOT V.LNAM LIKE '?%') AND (NOT V.PRKEY IN (-3))"), QStringLiteral("ORDER BY V.LNAM")},
           {{QStringLiteral("TYP"), partnerKind}});
    QList<PartnerName> partners;
    for (q->first(); !q->eof(); q->next())
        partners.append(
            {q->field(QStringLiteral("LNAM")).asString().left(255), int(q->field(QStringLiteral("PRKEY")).asInteger())});
    q.free();
    return partners;
}

int CreatePriceTagDocument(TdtmdlDataStoreProto& dm, const QList<int>& goodsKeys)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    QList<Money> prices;
    // Each goods item's price is read through StockPrice before the header is written.
    for (int goods : goodsKeys)
        prices << StockPrice(*q, goods);
    const int document = NextKey(*q, QStringLiteral("OPER"));
    // The price-tag header stores only its key and kind.
    Execute(*q, {QStringLiteral("INSERT INTO OPER (PRKEY,TYP) VALUES (:PRKEY,:TYP)")},
            {{QStringLiteral("PRKEY"), document}, {QStringLiteral("TYP"), DocKind::PriceTags}});
    for (qsizetype i = 0; i < goodsKeys.size(); ++i)
        Execute(*q,
                {QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,PROD) VALUES "
                                "(GEN_ID(DETAIL_BACK_PRKEY_GEN,-1),:LKOP,:TVR,:PROD)")},
                {{QStringLiteral("LKOP"), document},
                 {QStringLiteral("TVR"), goodsKeys[i]},
                 {QStringLiteral("PROD"), prices[i].toDouble()}});
    q.free();
    return document;
}

void DeletePriceTagDocument(TdtmdlDataStoreProto& dm, int documentKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // Lines are deleted before the header. The header is deleted only when its kind is price tags.
    Execute(*q, {QStringLiteral("DELETE FROM DETAIL D WHERE D.LKOP=:LKOP")}, {{QStringLiteral("LKOP"), documentKey}});
    Execute(*q, {QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY and O.TYP=:TYP")},
            {{QStringLiteral("PRKEY"), documentKey}, {QStringLiteral("TYP"), DocKind::PriceTags}});
    q.free();
}

} // namespace trade
