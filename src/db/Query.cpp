/*
 * Implements a client-side dataset over fb statements. A main SELECT's rows are fetched on demand
 * into m_rows, calculated fields are filled by onCalcFields, and an edit buffer is written back
 * through separate insert, modify, delete and refresh statements. Rows are fetched forwards from
 * the main statement, or, after openAtEnd, backwards from a reverse statement and put in front,
 * with the current, edited and pending-deletion positions shifted to match. Editing goes from
 * Browse to Edit or Insert and ends in post or cancel. post writes at once, or, with cached
 * updates, marks rows and queues deletions under a sequence number that applyUpdates replays in
 * order. Statements are prepared lazily, cached by their text and all dropped when the connection
 * detaches.
 */
#include "db/Query.h"

#include "core/DateFormat.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"

#include <QDateTime>
#include <QSignalBlocker>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Brings a value into the representation the rows use for the field's kind,
// so that a value set by a window compares and writes like one read from the server.
QVariant coerce(const QVariant& v, fb::ValueKind kind)
{
    // A null or invalid value becomes a null QVariant, whatever the kind.
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (kind) {
    case fb::ValueKind::Integer:
        // Doubles are rounded to the nearest integer, with halves going away from zero: 2.5 gives
        // 3.
        if (v.typeId() == QMetaType::Double)
            return qint64(std::llround(v.toDouble()));
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            // Text such as " 42 " becomes 42. Text that does not parse is returned unchanged.
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : v;
        }
        return v.canConvert<qint64>() ? QVariant(v.toLongLong()) : v;
    case fb::ValueKind::Float:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            // Text is read as a money amount. Text that does not parse stays text.
            const Money m = Money::parse(v.toString(), &ok);
            return ok ? QVariant(m.toDouble()) : v;
        }
        return v.canConvert<double>() ? QVariant(v.toDouble()) : v;
    case fb::ValueKind::Timestamp:
        // A date becomes midnight of that day, so it compares equal to a timestamp read from the
        // server.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            const QDate d = ParseDateText(v.toString());
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : v;
        }
        return v;
    case fb::ValueKind::Text:
    case fb::ValueKind::TextBlob:
        // Values of any other type are turned into their string form.
        return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    default:
        return v;
    }
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // A null matches only another null.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const bool an = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int;
    const bool bn = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int;
    // Any two numbers are compared as Money, so integer 1 and double 1.0 match.
    if (an && bn)
        return Money::fromDouble(a.toDouble()) == Money::fromDouble(b.toDouble());
    // When either side is text, both are compared as text, so integer 5 and "5" match.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

} // namespace

const char* QueryStateName(Query::State state)
{
    switch (state) {
    case Query::State::Inactive:
        return "Inactive";
    case Query::State::Browse:
        return "Browse";
    case Query::State::Edit:
        return "Edit";
    case Query::State::Insert:
        return "Insert";
    }
    return "";
}

// This query owns its transaction through m_ownTr; the other constructor borrows one that must
// outlive the query.
Query::Query(fb::Database& db, QObject* parent)
    : QObject(parent), m_ownTr(std::make_unique<fb::Transaction>(db)), m_tr(m_ownTr.get())
{
    watchDetach();
}

Query::Query(fb::Transaction& transaction, QObject* parent) : QObject(parent), m_tr(&transaction)
{
    watchDetach();
}

void Query::watchDetach()
{
    // When the connection closes, the query closes and forgets its statements.
    m_detachListener = m_tr->database().addDetachListener([this] {
        // The statements belong to the closed connection. Once they are reset, the next use
        // prepares them again through ensurePrepared and the other caches.
        close();
        m_main.reset();
        m_mainText.clear();
        m_reverse.reset();
        m_reverseText.clear();
        m_ins.reset();
        m_mod.reset();
        m_del.reset();
        m_ref.reset();
    });
}

Query::~Query()
{
    // The listener is removed first, so it cannot fire on a query being destroyed.
    m_tr->database().removeDetachListener(m_detachListener);
    // Statements go before the transaction they use.
    m_main.reset();
    m_reverse.reset();
    m_ins.reset();
    m_mod.reset();
    m_del.reset();
    m_ref.reset();
}

fb::Database& Query::database() const
{
    return m_tr->database();
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // Names are stored in upper case, so "dbpath" and "DBPATH" set the same parameter.
    m_params.insert(name.toUpper(), value);
}

QVariant Query::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

QStringList Query::paramNames()
{
    ensurePrepared();
    return m_main->paramNames();
}

void Query::prepare()
{
    ensurePrepared();
}

void Query::unprepare()
{
    close();
    // Only the main and reverse statements are dropped. The update statements and the fields stay
    // until they are prepared or rebuilt again.
    m_main.reset();
    m_mainText.clear();
    m_reverse.reset();
    m_reverseText.clear();
}

void Query::ensurePrepared()
{
    const QString text = sql.join(QLatin1Char('\n'));
    // The cached statement is reused only while its text is identical and it is still prepared; a
    // detach resets it.
    if (m_main && m_mainText == text && m_main->isPrepared())
        return;
    // Blank text is refused before anything reaches the server.
    if (text.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("Текст запроса пуст."));
    auto stmt = std::make_unique<fb::Statement>(*m_tr);
    stmt->prepare(text, parseParams);
    m_main = std::move(stmt);
    m_mainText = text;
    buildFields();
}

void Query::buildFields()
{
    // Settings that windows gave to fields survive a new statement text.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    // Fields are matched by their upper-case name. A field whose name has left the statement loses
    // its settings.
    auto carry = [&](Field& f) {
        for (auto& o : old) {
            if (o && o->fieldName() == f.fieldName()) {
                f.displayFormat = o->displayFormat;
                f.displayLabel = o->displayLabel;
                f.minWidth = o->minWidth;
                f.readOnly = o->readOnly;
                f.required = o->required;
                f.onGetText = o->onGetText;
                f.onValidate = o->onValidate;
                f.onChange = o->onChange;
                return;
            }
        }
    };
    // Database fields take indexes 0 to m_dbFieldCount-1 and calculated fields follow. With 3
    // columns and 2 calculated fields, each row holds 5 values, and the calculated ones are at 3
    // and 4.
    m_dbFieldCount = m_main->columnCount();
    for (int i = 0; i < m_dbFieldCount; ++i) {
        const fb::ColumnInfo& c = m_main->column(i);
        auto f = std::make_unique<Field>(this, i, c.name.toUpper(), c.kind, false);
        carry(*f);
        m_fields.push_back(std::move(f));
    }
    for (const auto& def : m_calcDefs) {
        auto f = std::make_unique<Field>(this, int(m_fields.size()), def->fieldName(), def->kind(), true);
        carry(*f);
        // The definition's settings are used only where carried settings left a value empty.
        if (f->displayFormat.isEmpty())
            f->displayFormat = def->displayFormat;
        if (f->displayLabel.isEmpty())
            f->displayLabel = def->displayLabel;
        if (f->minWidth <= 0)
            f->minWidth = def->minWidth;
        if (!f->onGetText)
            f->onGetText = def->onGetText;
        m_fields.push_back(std::move(f));
    }
}

Field& Query::addCalculatedField(const QString& name, fb::ValueKind kind)
{
    // Rows already read are sized to the old field count, so a field cannot be added while the
    // query is open.
    if (isOpen())
        throw std::logic_error("calculated fields are added before the query opens");
    m_calcDefs.push_back(std::make_unique<Field>(this, -1, name.toUpper(), kind, true));
    // Once prepared, the live field is returned, and its settings survive the next rebuild by
    // name. Before that, the definition is returned, and its settings become defaults in
    // buildFields.
    if (m_main) {
        auto f = std::make_unique<Field>(this, int(m_fields.size()), name.toUpper(), kind, true);
        m_fields.push_back(std::move(f));
        return *m_fields.back();
    }
    return *m_calcDefs.back();
}

Field* Query::findField(const QString& name)
{
    const QString key = name.toUpper();
    for (auto& f : m_fields) {
        if (f->fieldName() == key)
            return f.get();
    }
    return nullptr;
}

Field& Query::field(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw fb::Error(QStringLiteral("Поле %1 не найдено.").arg(name));
}

void Query::bindMain()
{
    // Every parameter the statement names is bound from m_params; a name never set is bound as a
    // null QVariant.
    for (const QString& name : m_main->paramNames())
        m_main->setParam(name, m_params.value(name));
}

void Query::calcRow(Row& row)
{
    // Skipped when there is no handler or no calculated field.
    if (!onCalcFields || int(m_fields.size()) == m_dbFieldCount)
        return;
    // Calculated values are worked out with the row as the current one.
    Row* saved = nullptr;
    // The outer target is saved and restored, even on an exception, so a calculation started from
    // inside textAt gives back the row textAt set.
    std::swap(saved, m_calcTarget);
    m_calcTarget = &row;
    m_calculating = true;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_calculating = false;
        m_calcTarget = saved;
        throw;
    }
    m_calculating = false;
    m_calcTarget = saved;
}

void Query::open()
{
    if (isOpen())
        close();
    ensurePrepared();
    // A SELECT passes, and so does any other statement that returns columns. An INSERT without
    // RETURNING has none and is refused.
    if (m_main->type() != fb::StatementType::Select && m_main->type() != fb::StatementType::SelectForUpdate
        && m_main->columnCount() == 0)
        throw fb::Error(QStringLiteral("Запрос не возвращает строк."));
    bindMain();
    m_main->execute();
    m_rows.clear();
    m_deleted.clear();
    m_allFetched = false;
    m_atEnd = false;
    m_startFetched = true;
    m_state = State::Browse;
    m_current = -1;
    // Only the first row is read here; next, moveTo and locate read the rest on demand.
    fetchMore(1);
    m_bof = true;
    m_eof = m_rows.empty();
    m_current = m_rows.empty() ? -1 : 0;
    emit opened();
    emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Query::close()
{
    // Closing an inactive query does nothing, so callers can close before every reuse.
    if (m_state == State::Inactive)
        return;
    if (m_main)
        m_main->closeCursor();
    if (m_reverse)
        m_reverse->closeCursor();
    m_atEnd = false;
    m_startFetched = true;
    m_heldBefore.clear();
    m_rows.clear();
    m_deleted.clear();
    m_buffer = Row();
    m_editRow = -1;
    m_current = -1;
    m_allFetched = true;
    m_eof = m_bof = true;
    m_state = State::Inactive;
    emit closed();
    emit stateChanged();
}

qint64 Query::execSql()
{
    // The main statement is shared, so an open cursor is closed first.
    if (isOpen())
        close();
    ensurePrepared();
    bindMain();
    m_main->execute();
    // A SELECT run here leaves the query closed. Only other statements that return values fill one
    // row.
    if (m_main->columnCount() > 0 && m_main->type() != fb::StatementType::Select) {
        // Output values (EXECUTE PROCEDURE, RETURNING) are readable as one row.
        m_rows.clear();
        m_allFetched = false;
        m_state = State::Browse;
        fetchMore(1);
        // The query is marked fully fetched after one row, so nothing more is read from the
        // statement.
        m_allFetched = true;
        m_current = m_rows.empty() ? -1 : 0;
        m_eof = m_rows.empty();
        m_bof = true;
        emit opened();
        emit stateChanged();
    }
    return m_main->rowsAffected();
}

void Query::refresh(const QString& keyField)
{
    QVariant key;
    if (isOpen() && m_current >= 0) {
        // When the key field is missing or the query is empty, the key stays null and the query
        // stays on the first row that open gives.
        if (Field* f = findField(keyField))
            key = f->value();
    }
    close();
    open();
    // When the old key is no longer found, the query goes to the first row.
    if (!key.isNull() && !locate(keyField, key))
        first();
}

int Query::fetchMore(int n)
{
    // Returns 0 when everything is read, nothing is prepared or the query is closed.
    if (m_allFetched || !m_main || m_state == State::Inactive)
        return 0;
    // Used for the signal: with 10 rows loaded and 5 fetched, rowsFetched(10, 14) is emitted.
    const int first = int(m_rows.size());
    int got = 0;
    while (got < n) {
        if (!m_main->fetch()) {
            m_allFetched = true;
            break;
        }
        Row r;
        r.values.reserve(m_fields.size());
        const auto& values = m_main->row();
        r.values.assign(values.begin(), values.end());
        // Values are sized to the field count so that calcRow has slots for the calculated fields.
        r.values.resize(m_fields.size());
        calcRow(r);
        m_rows.push_back(std::move(r));
        ++got;
    }
    if (got > 0)
        emit rowsFetched(first, first + got - 1);
    return got;
}

void Query::fetchAll()
{
    // After openAtEnd the forward side is already marked fully fetched, so only the backward
    // reading runs.
    while (canFetchBefore())
        fetchBefore(1000);
    while (!m_allFetched)
        fetchMore(1000);
}

bool Query::openAtEnd(int rows)
{
    // Without reverse SQL the call returns false and leaves the query as it was.
    if (reverseSql.isEmpty())
        return false;
    if (isOpen())
        close();
    // The fields are those of the statement itself.
    ensurePrepared();
    const QString text = reverseSql.join(QLatin1Char('\n'));
    if (!m_reverse || m_reverseText != text || !m_reverse->isPrepared()) {
        auto stmt = std::make_unique<fb::Statement>(*m_tr);
        stmt->prepare(text, parseParams);
        // Rows of the reverse statement fill the main statement's field slots by position, so the
        // column counts must match.
        if (stmt->columnCount() != m_dbFieldCount)
            throw fb::Error(QStringLiteral("Обратный запрос возвращает другие столбцы."));
        m_reverse = std::move(stmt);
        m_reverseText = text;
    }
    for (const QString& name : m_reverse->paramNames())
        m_reverse->setParam(name, m_params.value(name));
    m_reverse->execute();
    m_rows.clear();
    m_deleted.clear();
    // Nothing follows the last row, but rows before it remain to be read.
    m_allFetched = true;
    m_atEnd = true;
    m_startFetched = false;
    m_heldBefore.clear();
    m_state = State::Browse;
    m_current = -1;
    // The view hears of the rows when the query has opened.
    {
        const QSignalBlocker quiet(this);
        // At least one row is asked for, even when rows is 0 or negative.
        fetchBefore(std::max(rows, 1));
    }
    m_current = m_rows.empty() ? -1 : int(m_rows.size()) - 1;
    // bof is set only on the first row when nothing remains before it.
    m_bof = m_rows.empty() || (m_current == 0 && !canFetchBefore());
    m_eof = m_rows.empty();
    emit opened();
    emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
    return true;
}

int Query::fetchBefore(int n)
{
    if (!canFetchBefore() || m_state == State::Inactive)
        return 0;
    std::vector<int> ties;
    for (const QString& name : std::as_const(reverseTies))
        if (Field* f = findField(name); f && !f->isCalculated())
            ties.push_back(f->index());
    // With no tie fields, every row forms its own group.
    const auto sameTie = [&](const Row& a, const Row& b) {
        for (int i : ties)
            if (!sameValue(a.values[size_t(i)], b.values[size_t(i)]))
                return false;
        return !ties.empty();
    };
    // Rows come last first; the rows of one tie keep the order they come in.
    std::vector<Row> block; // in the list's order, ties reversed
    std::vector<Row> tie;
    // When the reverse statement gives C, B1, B2, A, and B1 and B2 share their tie values, the
    // block becomes A, B1, B2, C.
    const auto closeTie = [&] {
        block.insert(block.begin(), std::make_move_iterator(tie.begin()), std::make_move_iterator(tie.end()));
        tie.clear();
    };
    int got = 0;
    for (;;) {
        Row r;
        // The row read past the limit in the last call comes first; at most one row is ever held.
        if (!m_heldBefore.empty()) {
            r = std::move(m_heldBefore.front());
            m_heldBefore.clear();
        } else if (m_reverse->fetch()) {
            r.values.reserve(m_fields.size());
            const auto& values = m_reverse->row();
            r.values.assign(values.begin(), values.end());
            r.values.resize(m_fields.size());
            calcRow(r);
        } else {
            m_startFetched = true;
            break;
        }
        if (!tie.empty() && !sameTie(tie.front(), r)) {
            closeTie();
            // The limit is checked only between groups, so a group is never split. With n = 2 and
            // a first group of 3, all 3 are returned and the next row is held.
            if (got >= n) {
                m_heldBefore.push_back(std::move(r));
                break;
            }
        }
        tie.push_back(std::move(r));
        ++got;
    }
    closeTie();
    for (auto it = block.rbegin(); it != block.rend(); ++it)
        m_rows.push_front(std::move(*it));
    if (got > 0) {
        // The same rows stay current and pending under their new numbers.
        if (m_current >= 0)
            m_current += got;
        if (m_editRow >= 0)
            m_editRow += got;
        for (PendingDelete& d : m_deleted)
            d.position += got;
        emit rowsPrepended(got);
    }
    return got;
}

bool Query::isEmpty()
{
    // One row is fetched when none is loaded, so a result not yet read is not taken for empty.
    if (m_rows.empty())
        fetchMore(1);
    return m_rows.empty();
}

void Query::requireBrowse(const char* action)
{
    if (m_state == State::Inactive)
        throw std::logic_error(std::string("query is not open: ") + action);
    // A pending edit is posted before moving; if post throws, the move does not happen.
    if (isEditing())
        post();
}

void Query::setCurrent(int row)
{
    // Staying on the same row emits no signal and does not call afterScroll.
    if (row == m_current)
        return;
    m_current = row;
    emit currentChanged(row);
    if (afterScroll)
        afterScroll(*this);
}

bool Query::moveTo(int row)
{
    requireBrowse("moveTo");
    if (row < 0)
        return false;
    // Fetches only as many rows as needed: with 5 loaded, moveTo(9) asks for 5 more.
    if (row >= int(m_rows.size()) && !m_allFetched)
        fetchMore(row - int(m_rows.size()) + 1);
    if (row >= int(m_rows.size()))
        return false;
    m_bof = row == 0;
    m_eof = false;
    setCurrent(row);
    return true;
}

void Query::first()
{
    requireBrowse("first");
    if (canFetchBefore()) {
        // The first row comes sooner from the statement's start than from
        // reading backwards to it.
        open();
        return;
    }
    // On an empty query both flags are set and the current row stays -1.
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(0);
    m_bof = true;
}

void Query::next()
{
    requireBrowse("next");
    if (m_current + 1 >= int(m_rows.size()))
        fetchMore(1);
    if (m_current + 1 < int(m_rows.size())) {
        moveTo(m_current + 1);
        m_bof = false;
    } else {
        // At the end the current row does not change; only eof is set.
        m_eof = true;
    }
}

void Query::prior()
{
    requireBrowse("prior");
    // On row 0 after openAtEnd, up to 256 earlier rows are read, or more when a group runs over.
    // fetchBefore shifts m_current, so the next test sees a row before it.
    if (m_current == 0)
        fetchBefore(256);
    if (m_current > 0) {
        moveTo(m_current - 1);
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    requireBrowse("last");
    fetchAll();
    if (!m_rows.empty())
        moveTo(int(m_rows.size()) - 1);
    m_eof = true;
}

bool Query::locate(const QString& fieldName, const QVariant& value)
{
    requireBrowse("locate");
    const Field& f = field(fieldName);
    // The value is coerced to the field's kind, so "42" finds an integer 42.
    const QVariant wanted = coerce(value, f.kind());
    for (int i = 0;; ++i) {
        // Loaded rows are scanned first, then more are read 256 at a time. The result is false
        // only when the statement has no more rows.
        if (i >= int(m_rows.size()) && fetchMore(256) == 0)
            return false;
        if (sameValue(m_rows[size_t(i)].values[size_t(f.index())], wanted)) {
            moveTo(i);
            return true;
        }
    }
}

QVariant Query::currentValue(int index) const
{
    // The calculation target comes first, then the edit buffer, then the current row. A position
    // out of range gives null.
    if (m_calcTarget)
        return m_calcTarget->values[size_t(index)];
    if (isEditing())
        return m_buffer.values[size_t(index)];
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return QVariant();
    return m_rows[size_t(m_current)].values[size_t(index)];
}

QVariant Query::currentOldValue(int index) const
{
    // A row being inserted has no old values.
    if (m_state == State::Insert)
        return QVariant();
    const int row = isEditing() ? m_editRow : m_current;
    if (row < 0 || row >= int(m_rows.size()))
        return QVariant();
    const Row& r = m_rows[size_t(row)];
    // Only rows changed under cached updates keep old values; for any other row the current values
    // serve as old.
    return r.old.empty() ? r.values[size_t(index)] : r.old[size_t(index)];
}

QVariant Query::rowValue(int row, int index) const
{
    if (row < 0 || row >= int(m_rows.size()) || index < 0 || index >= int(m_fields.size()))
        return QVariant();
    // The row being edited is read from the buffer, so grids show what was typed.
    if (isEditing() && row == m_editRow)
        return m_buffer.values[size_t(index)];
    return m_rows[size_t(row)].values[size_t(index)];
}

template <typename F>
QString Query::textAt(int row, F&& text)
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    // The row is made the one fields read, as while calculating, then given back.
    Row* target = (isEditing() && row == m_editRow) ? &m_buffer : &m_rows[size_t(row)];
    Row* saved = std::exchange(m_calcTarget, target);
    QString result;
    try {
        result = text();
    } catch (...) {
        m_calcTarget = saved;
        throw;
    }
    m_calcTarget = saved;
    return result;
}

QString Query::displayTextAt(int row, int index)
{
    // Field::displayText runs while m_calcTarget points at the requested row, so the text is that
    // row's, not the current row's.
    return textAt(row, [&] { return m_fields[size_t(index)]->displayText(); });
}

QString Query::editTextAt(int row, int index)
{
    return textAt(row, [&] { return m_fields[size_t(index)]->editText(); });
}

void Query::setCurrentValue(int index, const QVariant& value)
{
    Field& f = *m_fields[size_t(index)];
    if (m_calcTarget) {
        // While calculating, only calculated fields may be set, and no validation or change
        // handler runs.
        if (!f.isCalculated())
            throw std::logic_error("only calculated fields are set while calculating");
        m_calcTarget->values[size_t(index)] = coerce(value, f.kind());
        return;
    }
    if (!isEditing())
        throw UserError(QStringLiteral("Набор данных не находится в режиме редактирования."));
    const QVariant v = coerce(value, f.kind());
    // onValidate can throw to refuse a value; the buffer is then unchanged.
    if (f.onValidate)
        f.onValidate(f, v);
    m_buffer.values[size_t(index)] = v;
    if (f.onChange)
        f.onChange(f);
    // A change to a database field recalculates the row; setting a calculated field does not.
    if (!f.isCalculated())
        calcRow(m_buffer);
    emit rowChanged(m_editRow);
}

void Query::edit()
{
    if (m_state == State::Inactive)
        throw std::logic_error("query is not open: edit");
    if (isEditing())
        return;
    // edit on an empty query starts an insert instead.
    if (isEmpty()) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // The buffer is a copy; the row in m_rows keeps its stored values until post.
    m_buffer = m_rows[size_t(m_current)];
    m_editRow = m_current;
    m_state = State::Edit;
    emit stateChanged();
}

void Query::insert()
{
    requireBrowse("insert");
    // The new row goes before the current row, or at 0 when there is none.
    beginInsert(m_current < 0 ? 0 : m_current);
}

void Query::append()
{
    requireBrowse("append");
    // All rows are read first, so the new row lands after the real last row.
    fetchAll();
    beginInsert(int(m_rows.size()));
}

void Query::beginInsert(int position)
{
    // The new row stands in the rows at once, so that grids show it while it is edited.
    m_buffer = Row();
    m_buffer.values.resize(m_fields.size());
    m_editRow = position;
    // Holds an empty placeholder; post overwrites it and cancel removes it.
    m_rows.insert(m_rows.begin() + position, m_buffer);
    m_state = State::Insert;
    m_current = position;
    emit rowInserted(position);
    emit stateChanged();
    // onNewRecord can fill defaults into the buffer before the first calculation.
    if (onNewRecord)
        onNewRecord(*this);
    calcRow(m_buffer);
    emit currentChanged(m_current);
}

bool Query::hasUpdateSql(const QStringList& lines) const
{
    // SQL counts as present only when it has text that is not blank.
    return !lines.join(QString()).trimmed().isEmpty();
}

fb::Statement& Query::updateStatement(const QStringList& lines, std::unique_ptr<fb::Statement>& cache, QString& cachedText)
{
    const QString text = lines.join(QLatin1Char('\n'));
    // Prepared again when the text changes or after a detach has reset the cache.
    if (!cache || cachedText != text || !cache->isPrepared()) {
        auto stmt = std::make_unique<fb::Statement>(*m_tr);
        stmt->prepare(text);
        cache = std::move(stmt);
        cachedText = text;
    }
    return *cache;
}

qint64 Query::runUpdate(const QStringList& lines, std::unique_ptr<fb::Statement>& cache, QString& cachedText, const Row& row)
{
    if (!hasUpdateSql(lines))
        throw UserError(QStringLiteral("Изменение этих данных не предусмотрено."));
    fb::Statement& stmt = updateStatement(lines, cache, cachedText);
    for (const QString& name : stmt.paramNames()) {
        QVariant v;
        const Field* f = findField(name);
        // NAME binds the field's current value. OLD_NAME binds field NAME's old value, or its
        // current value when the row keeps none. Any other name comes from m_params, and a field
        // actually named OLD_X wins over this rule. For example, "UPDATE T SET CAPTION=:CAPTION
        // WHERE PRKEY=:OLD_PRKEY" binds the new caption and the key from before the edit.
        if (!f && name.startsWith(QLatin1String("OLD_"))) {
            if (const Field* of = findField(name.mid(4))) {
                const size_t i = size_t(of->index());
                v = row.old.empty() ? row.values[i] : row.old[i];
            } else {
                v = m_params.value(name);
            }
        } else if (f) {
            v = row.values[size_t(f->index())];
        } else {
            v = m_params.value(name);
        }
        stmt.setParam(name, v);
    }
    stmt.execute();
    // post and applyUpdates read 0 rows affected as a stale row.
    return stmt.rowsAffected();
}

bool Query::takeReturnedValues(fb::Statement& stmt, Row& row)
{
    // Applies only to statements with output columns, such as RETURNING. Columns are matched to
    // database fields by name.
    if (stmt.columnCount() == 0 || !stmt.fetch())
        return false;
    for (int c = 0; c < stmt.columnCount(); ++c) {
        if (Field* f = findField(stmt.column(c).name); f && !f->isCalculated())
            row.values[size_t(f->index())] = stmt.value(c);
    }
    calcRow(row);
    return true;
}

void Query::refreshRow(Row& row)
{
    // Without refresh SQL the row keeps what was written.
    if (!hasUpdateSql(refreshSql))
        return;
    fb::Statement& stmt = updateStatement(refreshSql, m_ref, m_refText);
    for (const QString& name : stmt.paramNames()) {
        const Field* f = findField(name);
        // Here OLD_NAME binds the row's current value of NAME, not its old value.
        if (!f && name.startsWith(QLatin1String("OLD_")))
            f = findField(name.mid(4));
        stmt.setParam(name, f ? row.values[size_t(f->index())] : m_params.value(name));
    }
    stmt.execute();
    // When no row comes back, the values are left as they were.
    if (stmt.fetch()) {
        for (int c = 0; c < stmt.columnCount(); ++c) {
            if (Field* f = findField(stmt.column(c).name); f && !f->isCalculated())
                row.values[size_t(f->index())] = stmt.value(c);
        }
    }
    stmt.closeCursor();
    calcRow(row);
}

void Query::post()
{
    if (!isEditing())
        return;
    for (const auto& f : m_fields) {
        // Only nulls count as missing, and calculated fields are exempt. The check runs before
        // beforePost.
        if (f->required && !f->isCalculated() && m_buffer.values[size_t(f->index())].isNull())
            throw UserError(QStringLiteral("Поле '%1' должно иметь значение.")
                                .arg(f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel));
    }
    if (beforePost)
        beforePost(*this);
    Row& target = m_rows[size_t(m_editRow)];
    if (m_cachedUpdates) {
        Row next = m_buffer;
        // A new row takes the Inserted status and a fresh sequence number. An unchanged row keeps
        // its stored values as old. A row that is already Inserted or Modified keeps its status,
        // old values and sequence number, carried in the buffer copied at edit.
        if (m_state == State::Insert) {
            next.status = RowStatus::Inserted;
            next.old.clear();
            next.seq = ++m_seq;
        } else if (target.status == RowStatus::Unmodified) {
            next.status = RowStatus::Modified;
            next.old = target.values;
            next.seq = ++m_seq;
        }
        target = std::move(next);
    } else {
        // The row is written first; a refusal leaves the query editing with the user's values.
        Row written = m_buffer;
        bool returned = false;
        if (m_state == State::Insert) {
            written.old.clear();
            runUpdate(insertSql, m_ins, m_insText, written);
            returned = takeReturnedValues(*m_ins, written);
        } else {
            // The old values are the row as stored, so OLD_ parameters see the values from before
            // the edit.
            written.old = target.values;
            // When no row matches and staleRowText is set, the stored row is reloaded and shown,
            // and the query stays in Edit with the typed values. When staleRowText is empty, no
            // matched row passes silently.
            if (runUpdate(modifySql, m_mod, m_modText, written) == 0 && !staleRowText.isEmpty()) {
                refreshRow(target);
                emit rowChanged(m_editRow);
                throw UserError(staleRowText);
            }
        }
        written.old.clear();
        written.status = RowStatus::Unmodified;
        // The row is refreshed only when the insert returned no values, so values set by the
        // server show up.
        if (!returned)
            refreshRow(written);
        target = std::move(written);
    }
    const int row = m_editRow;
    m_state = State::Browse;
    m_buffer = Row();
    m_editRow = -1;
    m_current = row;
    emit rowChanged(row);
    emit stateChanged();
    if (afterPost)
        afterPost(*this);
}

void Query::cancel()
{
    if (!isEditing())
        return;
    const int row = m_editRow;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_buffer = Row();
    m_editRow = -1;
    if (inserting) {
        m_rows.erase(m_rows.begin() + row);
        emit rowRemoved(row);
        // Cancelling an insert at 3 that leaves 3 rows makes row 2 current; an empty query gives
        // -1.
        m_current = std::min(row, int(m_rows.size()) - 1);
        emit currentChanged(m_current);
    } else {
        emit rowChanged(row);
    }
    emit stateChanged();
}

void Query::deleteRow()
{
    if (m_state == State::Inactive)
        throw std::logic_error("query is not open: delete");
    if (isEditing())
        cancel();
    // An edit is cancelled first. With nothing to delete, a UserError is raised.
    if (isEmpty() || m_current < 0)
        throw UserError(QStringLiteral("Нет записей для удаления."));
    if (beforeDelete)
        beforeDelete(*this);
    const int row = m_current;
    Row& r = m_rows[size_t(row)];
    if (m_cachedUpdates) {
        // A cached deletion of a row inserted and never applied just drops it. Any other row is
        // queued with its sequence number and position for cancelUpdates.
        if (r.status != RowStatus::Inserted)
            m_deleted.push_back({r, ++m_seq, row});
    } else {
        // Without caching the server deletes the row first; if that throws, the row stays in
        // m_rows.
        runUpdate(deleteSql, m_del, m_delText, r);
    }
    m_rows.erase(m_rows.begin() + row);
    emit rowRemoved(row);
    // Deleting the last loaded row fetches the next one, so a following row can become current.
    if (row >= int(m_rows.size()))
        fetchMore(1);
    m_current = std::min(row, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    emit currentChanged(m_current);
    if (afterScroll)
        afterScroll(*this);
}

void Query::setCachedUpdates(bool on)
{
    // Caching cannot be switched off while changes are pending.
    if (!on && updatesPending())
        throw std::logic_error("cached updates are pending");
    m_cachedUpdates = on;
}

bool Query::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.status != RowStatus::Unmodified; });
}

void Query::applyUpdates()
{
    if (isEditing())
        post();
    // Sorting by sequence number replays the changes in the order they were made: insert 1, delete
    // 2, modify 3 are applied in that order.
    struct Op {
        quint64 seq;
        int row; // index into m_rows, or -1 for a deletion
        size_t deleted; // index into m_deleted
    };
    std::vector<Op> ops;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].status != RowStatus::Unmodified)
            ops.push_back({m_rows[size_t(i)].seq, i, 0});
    }
    for (size_t d = 0; d < m_deleted.size(); ++d)
        ops.push_back({m_deleted[d].seq, -1, d});
    std::sort(ops.begin(), ops.end(), [](const Op& a, const Op& b) { return a.seq < b.seq; });
    for (const Op& op : ops) {
        if (op.row < 0) {
            runUpdate(deleteSql, m_del, m_delText, m_deleted[op.deleted].row);
            continue;
        }
        Row& r = m_rows[size_t(op.row)];
        if (r.status == RowStatus::Inserted) {
            runUpdate(insertSql, m_ins, m_insText, r);
            // An insert that returned values needs no refresh.
            if (takeReturnedValues(*m_ins, r)) {
                emit rowChanged(op.row);
                continue;
            }
        } else if (runUpdate(modifySql, m_mod, m_modText, r) == 0 && !staleRowText.isEmpty()) {
            // The stored row becomes the new "before"; the row keeps what was typed.
            Row stored = r;
            refreshRow(stored);
            r.old = stored.values;
            // This stops the remaining changes. Statuses are not cleared here; only commitUpdates
            // clears them.
            throw UserError(staleRowText);
        }
        refreshRow(r);
        emit rowChanged(op.row);
    }
}

std::vector<Query::PendingChange> Query::pendingChanges() const
{
    std::vector<std::pair<quint64, PendingChange>> ordered;
    for (const Row& r : m_rows) {
        if (r.status == RowStatus::Inserted)
            ordered.push_back({r.seq, {r.values, {}}});
        else if (r.status == RowStatus::Modified)
            ordered.push_back({r.seq, {r.values, r.old}});
    }
    for (const PendingDelete& d : m_deleted)
        ordered.push_back({d.seq, {{}, d.row.old.empty() ? d.row.values : d.row.old}});
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PendingChange> changes;
    changes.reserve(ordered.size());
    for (auto& [seq, change] : ordered)
        changes.push_back(std::move(change));
    return changes;
}

// Only the local markers are reset; nothing is written to the server.
void Query::commitUpdates()
{
    for (Row& r : m_rows) {
        r.status = RowStatus::Unmodified;
        r.old.clear();
    }
    m_deleted.clear();
}

void Query::cancelUpdates()
{
    if (isEditing())
        cancel();
    // Walking backwards means erasing inserted rows does not shift indexes still to be visited.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        Row& r = m_rows[size_t(i)];
        if (r.status == RowStatus::Inserted) {
            m_rows.erase(m_rows.begin() + i);
            emit rowRemoved(i);
        } else if (r.status == RowStatus::Modified) {
            r.values = r.old;
            r.old.clear();
            r.status = RowStatus::Unmodified;
            emit rowChanged(i);
        }
    }
    // Deleted rows go back where they stood, the latest deletion first.
    for (auto it = m_deleted.rbegin(); it != m_deleted.rend(); ++it) {
        it->row.status = RowStatus::Unmodified;
        it->row.old.clear();
        // The position is clamped to the row count. With rows A B C, deleting B records 1, and
        // then deleting C also records 1. Putting C back first gives A C, and then B gives A B C.
        const int at = std::min(it->position, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(it->row));
        emit rowInserted(at);
    }
    m_deleted.clear();
    // The current row is clamped into the rows that remain, or -1 when none do.
    m_current = m_rows.empty() ? -1 : std::min(std::max(m_current, 0), int(m_rows.size()) - 1);
    emit currentChanged(m_current);
}
