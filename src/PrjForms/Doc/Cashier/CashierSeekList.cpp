/*
 * Keeps the cashier's search list: m_seek is the grid's query, and m_lookup and m_stock read in
 * the same read-only transaction on the main database. attach must come before setUp and refresh,
 * since they use the fields, the grid and the timer it creates. Typing in the filter calls
 * filterChanged, which refreshes at once or after the single-shot timer. refresh rebuilds the
 * statement and reopens it on the first row. rowChanged is emitted after each refresh and on each
 * scroll, and close ends the transaction.
 */
#include "Doc/Cashier/CashierSeekList.h"

#include "Doc/Cashier/CashierSteps.h"
#include "core/TypedText.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "widgets/DBGrid.h"
#include "widgets/GridLayout.h"

#include <QLineEdit>
#include <QTimer>

using namespace cashier;

namespace {

// The base statement joins KARTS rows to their TVR rows. refresh and showGoods append conditions
// starting with AND, then the ORDER BY.
const QStringList kSeekSelect = {QStringLiteral("SELECT K.*, T.LNAM,T.EI,T.BARCODE,T.MINUS,T.USLUG,T.TYP TTYP,T.PROD TPROD"),
                                 QStringLiteral("FROM KARTS K, TVR T"), QStringLiteral("WHERE T.PRKEY=K.TVR")};

} // namespace

TCashierSeekList::TCashierSeekList(TdtmdlDataStoreProto& dm, QWidget* owner) : QObject(owner), m_owner(owner)
{
    m_seek = new Query(dm.dbMain, this);
    // Look-ups of codes and stock read in the search list's transaction:
    // reading commits nothing.
    m_lookup = new Query(m_seek->transaction(), this);
    m_stock = new Query(m_seek->transaction(), this);
    // A read-only read-committed transaction: open all day long, it holds
    // back no garbage collection.
    fb::TransactionParams reading;
    reading.readOnly = true;
    m_seek->transaction().setParams(reading);
    // Every move of the current row, including the first after opening, emits rowChanged so the
    // window can follow the grid.
    m_seek->afterScroll = [this](Query&) { emit rowChanged(); };
}

TCashierSeekList::~TCashierSeekList()
{
    // The look-up queries work in the search list's transaction: they go first.
    delete m_lookup;
    // m_seek, also a child, is deleted afterwards by QObject's destructor.
    delete m_stock;
}

void TCashierSeekList::attach(QLineEdit* filter, QLineEdit* code, TDBGrid* grid)
{
    m_filter = filter;
    m_code = code;
    m_grid = grid;
    // Single-shot: each keystroke restarts the one timer, so only the pause after the last
    // keystroke triggers a refresh.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    // A delayed refresh has no caller to catch its errors, so it is guarded and its errors are
    // shown over the owner.
    connect(m_timer, &QTimer::timeout, this, [this] { Guarded(m_owner, [this] { refresh(); }); });
}

void TCashierSeekList::setUp(bool purchase, bool useBarcodes, int typingDelay, const QString& quantityFormat,
                             const QString& stockFormat)
{
    m_typingDelay = typingDelay;
    m_quantityFormat = quantityFormat;
    m_stockFormat = stockFormat;
    // The calculated name joins LNAM and EI through GoodsName, e.g. LNAM "Sugar" and EI "kg" give
    // "Sugar, kg".
    m_seek->addCalculatedField(kFullName, fb::ValueKind::Text);
    m_seek->onCalcFields = [](Query& q) {
        q.field(kFullName).setValue(
            GoodsName(q.field(QStringLiteral("LNAM")).asString(), q.field(QStringLiteral("EI")).asString()));
    };
    QList<TGridColumn> columns = {
        {kFullName, Qt::AlignLeft, QStringLiteral("Наименование"), 170},
        {kKol, Qt::AlignRight, QStringLiteral("Остаток"), 70},
        {kProd, Qt::AlignRight, purchase ? QStringLiteral("Закуп.цена") : QStringLiteral("Прод.цена"), 80},
    };
    if (useBarcodes)
        columns.append({QStringLiteral("BARCODE"), Qt::AlignLeft, QStringLiteral("Код товара"), 110});
    SetGridColumns(m_grid, columns);
}

void TCashierSeekList::refresh()
{
    // An explicit refresh supersedes one waiting for the typing delay.
    m_timer->stop();
    m_seek->close();
    QStringList sql = kSeekSelect;
    // Rows kept: services, goods allowed below zero, and other goods only with a positive KOL.
    sql << QStringLiteral("and (T.USLUG=1 or T.MINUS=1 or ((T.MINUS=0 or (T.minus is null)) and (K.KOL>0)))");
    m_seek->clearParams();
    if (m_barcodeMode) {
        const QString code = m_code->text().trimmed();
        // The query stays closed with an empty code. rowChanged still fires, so the window learns
        // there is no current row.
        if (code.isEmpty()) {
            // Nothing is listed in bar-code mode without a code.
            emit rowChanged();
            return;
        }
        // Text the store cannot hold (TypedTextRefusal) matches no goods: the list
        // is empty, and the engine never sees it.
        if (TypedTextRefusal(code, 100).isEmpty()) {
            sql << QStringLiteral("AND T.BARCODE=:BARCODE");
            m_seek->setParam(QStringLiteral("BARCODE"), code);
        } else {
            // AND 1=0 keeps the statement valid while returning no rows.
            sql << QStringLiteral("AND 1=0");
        }
    } else if (TypedTextRefusal(m_filter->text(), 255).isEmpty()) {
        // Upper-casing both sides makes the match case-insensitive, e.g. the filter "сах" finds
        // "Сахар".
        sql << QStringLiteral("AND UPPER(T.LNAM) COLLATE PXW_CYRL CONTAINING UPPER(:MASK)");
        m_seek->setParam(QStringLiteral("MASK"), m_filter->text());
    } else {
        sql << QStringLiteral("AND 1=0");
    }
    // Sorting on UPPER(LNAM) and then LNAM gives the names a case-insensitive order with a fixed
    // order among ties.
    sql << QStringLiteral("ORDER BY UPPER(T.LNAM),T.LNAM");
    m_seek->sql = sql;
    // close() commits the transaction, so it may need starting again before opening.
    m_seek->transaction().startIfNeeded();
    m_seek->open();
    // The fields exist only once the query is open, so the display formats are set after open.
    if (Field* f = m_seek->findField(kKol))
        f->displayFormat = m_quantityFormat;
    if (Field* f = m_seek->findField(kProd))
        f->displayFormat = m_stockFormat;
    m_seek->first();
    emit rowChanged();
}

bool TCashierSeekList::refreshWaiting() const
{
    return m_timer->isActive();
}

void TCashierSeekList::dropWaitingRefresh()
{
    m_timer->stop();
}

void TCashierSeekList::filterChanged()
{
    if (m_barcodeMode)
        return;
    // A delay under 50 ms refreshes on every keystroke with no timer.
    if (m_typingDelay < 50) {
        Guarded(m_owner, [this] { refresh(); });
        return;
    }
    m_timer->start(m_typingDelay);
}

void TCashierSeekList::showGoods(int goods)
{
    // Swaps the list's statement for one goods key. The filter text stays, so the next refresh
    // brings the filtered list back.
    m_seek->close();
    m_seek->sql = kSeekSelect;
    m_seek->sql << QStringLiteral("AND T.PRKEY=:TVR");
    m_seek->clearParams();
    m_seek->setParam(kTvr, goods);
    m_seek->transaction().startIfNeeded();
    m_seek->open();
}

bool TCashierSeekList::locate(int goods)
{
    // False when the list is closed, e.g. in bar-code mode with an empty code.
    return m_seek->isOpen() && m_seek->locate(kTvr, goods);
}

void TCashierSeekList::close()
{
    // The queries are closed before the commit, and the commit runs only on an active transaction,
    // so a second close does nothing more.
    m_lookup->close();
    m_stock->close();
    m_seek->close();
    if (m_seek->transaction().isActive())
        m_seek->transaction().commit();
}
