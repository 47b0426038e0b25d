/*
 * Prepares, binds, runs and reads a single SQL statement on a Transaction through the Firebird
 * object interface. prepare rewrites named parameters as positional ones, prepares the text,
 * widens CHAR inputs to VARCHAR and records both sides' metadata as ColumnInfo with buffer
 * offsets. setParam stores QVariants by position; execute encodes them into the input buffer,
 * writing blobs first, then either opens a cursor for selects or runs the statement and reads a
 * singleton row at once. fetch decodes each row from the output buffer into m_row, which value()
 * reads by name through an upper-cased index. An open cursor is registered with the transaction,
 * and every engine call goes through guarded, which turns failures into fb::Error and traces them.
 */
#include "db/fb/Statement.h"

#include "core/Cp1251.h"
#include "db/fb/Database.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"
#include "db/fb/NamedParams.h"
#include "db/fb/Trace.h"
#include "db/fb/Transaction.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <cstring>

using namespace Firebird;

namespace fb {

namespace {

// Runs f with a throwing status wrapper and turns a Firebird failure into fb::Error.
template <typename F>
auto guarded(const Database& db, const QString& sql, F&& f)
{
    // Each call takes a fresh status object and disposes of it on both paths; on failure the Error
    // is built from the failed status before the status is disposed.
    ThrowStatusWrapper st(Master()->getStatus());
    try {
        // The void and value-returning forms are split at compile time, so one helper serves both
        // calls that return nothing and calls such as fetch, which return the engine's result.
        if constexpr (std::is_void_v<decltype(f(st))>) {
            f(st);
            st.dispose();
        } else {
            auto r = f(st);
            st.dispose();
            return r;
        }
    } catch (const FbException& e) {
        Error err = Error::fromStatus(e.getStatus());
        st.dispose();
        // A failure is traced with the statement text and a zero duration before it is rethrown as
        // fb::Error.
        Trace({TraceEvent::Kind::Error, db.databaseName(), sql, 0, err.text()});
        throw err;
    }
}

// Maps the engine's statement-type code; unknown kinds become Other, which execute runs like any
// other non-select statement.
StatementType toStatementType(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select:
        return StatementType::Select;
    case isc_info_sql_stmt_insert:
        return StatementType::Insert;
    case isc_info_sql_stmt_update:
        return StatementType::Update;
    case isc_info_sql_stmt_delete:
        return StatementType::Delete;
    case isc_info_sql_stmt_ddl:
        return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure:
        return StatementType::ExecProcedure;
    case isc_info_sql_stmt_select_for_upd:
        return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_commit:
        return StatementType::Commit;
    case isc_info_sql_stmt_rollback:
        return StatementType::Rollback;
    case isc_info_sql_stmt_start_trans:
        return StatementType::StartTransaction;
    default:
        return StatementType::Other;
    }
}

// The character set number that this code treats as raw octets: text columns in it are read and
// written as bytes.
constexpr unsigned kOctets = 1;

ValueKind kindOf(unsigned type, int subType, int scale, unsigned charset)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return charset == kOctets ? ValueKind::Binary : ValueKind::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Integer types with a negative scale hold NUMERIC or DECIMAL values and are handed out as
        // doubles.
        return scale < 0 ? ValueKind::Float : ValueKind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ValueKind::Float;
    case SQL_TIMESTAMP:
        return ValueKind::Timestamp;
    case SQL_TYPE_DATE:
        return ValueKind::Date;
    case SQL_TYPE_TIME:
        return ValueKind::Time;
    case SQL_BLOB:
        // Blob subtype 1 is text; every other subtype is read as bytes.
        return subType == 1 ? ValueKind::TextBlob : ValueKind::BinaryBlob;
    case SQL_BOOLEAN:
        return ValueKind::Boolean;
    default:
        return ValueKind::Other;
    }
}

std::vector<ColumnInfo> describe(ThrowStatusWrapper& st, IMessageMetadata* meta)
{
    std::vector<ColumnInfo> cols;
    const unsigned n = meta->getCount(&st);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(meta->getAlias(&st, i));
        c.field = QString::fromUtf8(meta->getField(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        // The low bit of the type code is the nullability flag, which isNullable reports
        // separately, so it is cleared to compare the type with the SQL_ constants.
        c.sqlType = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.charset = meta->getCharSet(&st, i);
        c.nullable = meta->isNullable(&st, i);
        // The offsets locate each value and its null indicator inside the message buffer that
        // prepare sizes from getMessageLength.
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        c.kind = kindOf(c.sqlType, c.subType, c.scale, c.charset);
        // A column without an alias takes its field name, so value() can find it.
        if (c.name.isEmpty())
            c.name = c.field;
        cols.push_back(c);
    }
    return cols;
}

double scaled(qint64 v, int scale)
{
    // A scale of -2 divides by 100: a stored 12345 becomes 123.45.
    return double(v) / std::pow(10.0, -scale);
}

QDateTime decodeTimestamp(const ISC_TIMESTAMP& ts)
{
    unsigned y, m, d, hh, mm, ss, frac;
    Util()->decodeDate(ts.timestamp_date, &y, &m, &d);
    Util()->decodeTime(ts.timestamp_time, &hh, &mm, &ss, &frac);
    // The engine's time fraction is in ten-thousandths of a second, so dividing by 10 gives
    // milliseconds; writeParams multiplies by 10 on the way back.
    return QDateTime(QDate(int(y), int(m), int(d)), QTime(int(hh), int(mm), int(ss), int(frac / 10)));
}

QDateTime toDateTime(const QVariant& v, bool* ok)
{
    *ok = true;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        // The word NOW, in any case, becomes this process's current local time.
        if (s.compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0)
            return QDateTime::currentDateTime();
        // The formats are tried in order and the first that parses wins; a string that matches
        // none leaves *ok false.
        for (const char* f : {"dd.MM.yyyy", "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss",
                              "yyyy-MM-dd hh:mm:ss"}) {
            QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
            if (dt.isValid())
                return dt;
        }
        break;
    }
    default:
        break;
    }
    *ok = false;
    return {};
}

double toDouble(const QVariant& v, bool* ok)
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        // A decimal comma is accepted by turning it into a point: "12,5" reads as 12.5.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble(ok);
    }
    if (v.typeId() == QMetaType::Bool) {
        *ok = true;
        // A boolean counts as 1 or 0.
        return v.toBool() ? 1 : 0;
    }
    return v.toDouble(ok);
}

// The value of an integer parameter (SMALLINT, INTEGER, BIGINT, and the
// NUMERIC and DECIMAL kept in them, scale < 0), rounded to the scale. *ok
// false: no number (text, not a number, an infinity). Returns false when it
// is a number the type cannot hold: it must not wrap around into another.
bool integerParam(const QVariant& v, int sqlType, int scale, bool* ok, qint64* result)
{
    // The negative bound is -limit-1, the two's-complement minimum; for SMALLINT the range is
    // -32768 to 32767.
    const qint64 limit = sqlType == SQL_SHORT ? qint64(std::numeric_limits<qint16>::max())
        : sqlType == SQL_LONG                 ? qint64(std::numeric_limits<qint32>::max())
                                              : std::numeric_limits<qint64>::max();
    const int typeId = v.typeId();
    // Whole-number types with no scale are taken exactly, without a trip through double that would
    // lose precision above 2^53.
    if (scale >= 0 && (typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt)) {
        *ok = true;
        const qint64 n = v.toLongLong();
        *result = n;
        return n <= limit && n >= -limit - 1;
    }
    if (scale >= 0 && typeId == QMetaType::ULongLong) {
        *ok = true;
        const quint64 n = v.toULongLong();
        *result = qint64(n);
        // An unsigned 64-bit value is compared unsigned, so a value above the signed maximum is
        // refused instead of turning negative.
        return n <= quint64(limit);
    }
    const double d = toDouble(v, ok);
    if (!*ok || !std::isfinite(d)) {
        *ok = false;
        return false;
    }
    // The value is scaled to the stored integer before rounding: 12.34 with scale -2 becomes 1234.
    const double rounded = std::round(scale < 0 ? d * std::pow(10.0, -scale) : d);
    // 2^63 is exactly a double; the largest 64-bit value is not.
    if (!(rounded >= -double(limit) - 1 && rounded < double(limit) + 1 && rounded < 9223372036854775808.0))
        return false;
    *result = qint64(rounded);
    return true;
}

QString paramLabel(const QStringList& names, size_t i)
{
    // Error messages name a parameter by its name when it has one, otherwise by its 1-based
    // position.
    return i < size_t(names.size()) && !names[qsizetype(i)].isEmpty() ? names[qsizetype(i)] : QString::number(i + 1);
}

} // namespace

// The statement keeps a pointer to its transaction and uses the transaction's attachment and
// handle on every call, so the transaction must outlive it.
Statement::Statement(Transaction& transaction) : m_tr(&transaction) { }

Statement::~Statement()
{
    unprepare();
}

void Statement::unprepare()
{
    // The cursor is closed before the statement it came from is released.
    closeCursor();
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        m_stmt->release();
        m_stmt = nullptr;
    }
    // All per-statement state is cleared, so a prepare that fails leaves no stale parameters or
    // columns behind.
    m_params.clear();
    m_paramPositionNames.clear();
    m_paramNames.clear();
    m_paramValues.clear();
    m_columns.clear();
    m_columnIndex.clear();
    m_row.clear();
    m_type = StatementType::Unknown;
}

QString Statement::plan(bool detailed) const
{
    // An unprepared statement has no plan: the result is an empty string, not an error.
    if (!m_stmt)
        return QString();
    QString text;
    guarded(m_tr->database(), m_sql, [&](ThrowStatusWrapper& st) {
        const char* p = m_stmt->getPlan(&st, detailed);
        text = p ? QString::fromUtf8(p).trimmed() : QString();
    });
    return text;
}

void Statement::prepare(const QString& sql, bool parseParams)
{
    // Preparing again on the same object first drops the previous statement, cursor and buffers.
    unprepare();
    m_sql = sql;
    // With parseParams false the text goes to the engine unchanged, and no parameter gets a name.
    PositionalSql ps = parseParams ? RewriteNamedParams(sql) : PositionalSql{sql, {}};
    Database& db = m_tr->database();
    IAttachment* att = db.handle();
    ITransaction* tra = m_tr->handle();
    const QByteArray text = ps.sql.toUtf8();
    QElapsedTimer timer;
    timer.start();
    guarded(db, sql, [&](ThrowStatusWrapper& st) {
        // The statement is prepared in the database's dialect, with its metadata fetched at
        // prepare time for the type and metadata calls below.
        m_stmt = att->prepare(&st, tra, unsigned(text.size()), text.constData(), unsigned(db.dialect()),
                              IStatement::PREPARE_PREFETCH_METADATA);
        m_type = toStatementType(m_stmt->getType(&st));

        IMessageMetadata* in = m_stmt->getInputMetadata(&st);
        const unsigned inCount = in->getCount(&st);
        // A builder is needed only when there are inputs; otherwise the engine's metadata is used
        // as it is. Either way it is owned by m_inMeta and released in unprepare.
        if (inCount > 0) {
            // Text parameters travel as VARCHAR, so that a short value needs no padding.
            IMetadataBuilder* b = in->getBuilder(&st);
            for (unsigned i = 0; i < inCount; ++i) {
                if ((in->getType(&st, i) & ~1u) == SQL_TEXT)
                    b->setType(&st, i, SQL_VARYING);
            }
            // The rebuilt metadata replaces the engine's, and the input buffer follows its lengths
            // and offsets.
            m_inMeta = b->getMetadata(&st);
            b->release();
            in->release();
        } else {
            m_inMeta = in;
        }
        m_params = describe(st, m_inMeta);
        // The buffers are zeroed at the full message length, so every offset from describe falls
        // inside them.
        m_inBuf.assign(m_inMeta->getMessageLength(&st), 0);

        m_outMeta = m_stmt->getOutputMetadata(&st);
        m_columns = describe(st, m_outMeta);
        m_outBuf.assign(m_outMeta->getMessageLength(&st), 0);
    });
    m_paramPositionNames = ps.names;
    // Names are padded to the parameter count, so every parameter the engine reports has a name
    // slot, even when the text had fewer markers.
    while (m_paramPositionNames.size() < qsizetype(m_params.size()))
        m_paramPositionNames.append(QString());
    for (const QString& n : std::as_const(m_paramPositionNames)) {
        // m_paramNames keeps each distinct name once, in first-seen order, for hasParam.
        if (!n.isEmpty() && !m_paramNames.contains(n))
            m_paramNames.append(n);
    }
    m_paramValues.assign(m_params.size(), QVariant());
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const QString key = m_columns[size_t(i)].name.toUpper();
        // When two columns share a name, the first one wins: value("ID") reads column 0 of SELECT
        // a.id, b.id.
        if (!m_columnIndex.contains(key))
            m_columnIndex.insert(key, i);
    }
    m_row.assign(m_columns.size(), QVariant());
    // The prepare time goes to the trace in microseconds.
    Trace({TraceEvent::Kind::Prepare, db.databaseName(), sql, timer.nsecsElapsed() / 1000, QString()});
}

bool Statement::hasParam(const QString& name) const
{
    // The lookup upper-cases the name, to match how RewriteNamedParams stored it.
    return m_paramNames.contains(name.toUpper());
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    const QString key = name.toUpper();
    bool found = false;
    // Every position with that name is set, so a name used twice in the text binds both markers
    // with one call.
    for (qsizetype i = 0; i < m_paramPositionNames.size(); ++i) {
        if (m_paramPositionNames[i] == key) {
            m_paramValues[size_t(i)] = value;
            found = true;
        }
    }
    // An unknown name is an error; it is not ignored.
    if (!found)
        throw Error(QStringLiteral("Параметр %1 не найден в запросе.").arg(name));
}

void Statement::setParam(int index, const QVariant& value)
{
    // Positions are zero-based here, while the message shows them 1-based.
    if (index < 0 || index >= int(m_paramValues.size()))
        throw Error(QStringLiteral("Параметр %1 не найден в запросе.").arg(index + 1));
    m_paramValues[size_t(index)] = value;
}

QVariant Statement::param(const QString& name) const
{
    const qsizetype i = m_paramPositionNames.indexOf(name.toUpper());
    // Returns the value at the first position with that name; an unknown name gives an invalid
    // QVariant.
    return i < 0 ? QVariant() : m_paramValues[size_t(i)];
}

void Statement::clearParams()
{
    // The values go back to null, so the next execute sends NULL for each parameter that is not
    // set again; the prepared statement itself stays.
    std::fill(m_paramValues.begin(), m_paramValues.end(), QVariant());
}

int Statement::columnIndex(const QString& name) const
{
    // Returns -1 when the statement has no column of that name.
    return m_columnIndex.value(name.toUpper(), -1);
}

QVariant Statement::value(const QString& name) const
{
    const int i = columnIndex(name);
    // Unlike columnIndex, value treats an unknown column as an error.
    if (i < 0)
        throw Error(QStringLiteral("Поле %1 не найдено.").arg(name));
    // Reads the row last decoded by readRow; before the first fetch every value is null.
    return m_row[size_t(i)];
}

void Statement::writeBlob(unsigned char* id, const QByteArray& bytes)
{
    Database& db = m_tr->database();
    IAttachment* att = db.handle();
    ITransaction* tra = m_tr->handle();
    guarded(db, m_sql, [&](ThrowStatusWrapper& st) {
        // The engine creates a new blob and writes its id through id, which points into the input
        // buffer, so the parameter then refers to that blob.
        IBlob* blob = att->createBlob(&st, tra, reinterpret_cast<ISC_QUAD*>(id), 0, nullptr);
        try {
            // The data goes in segments of at most 32768 bytes: 70000 bytes become 32768, 32768
            // and 4464.
            constexpr int chunk = 32768;
            for (int pos = 0; pos < bytes.size(); pos += chunk) {
                const int len = qMin(chunk, int(bytes.size()) - pos);
                blob->putSegment(&st, unsigned(len), bytes.constData() + pos);
            }
            // close finishes the blob; on any failure the blob is released instead, and the error
            // passes on to guarded.
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
    });
}

void Statement::writeParams()
{
    IUtil* util = Util();
    for (size_t i = 0; i < m_params.size(); ++i) {
        const ColumnInfo& p = m_params[i];
        const QVariant& v = m_paramValues[i];
        unsigned char* data = m_inBuf.data() + p.offset;
        // The null indicator is a short at its own offset: -1 for NULL, 0 for a value.
        short* null = reinterpret_cast<short*>(m_inBuf.data() + p.nullOffset);
        // Both a null and an invalid QVariant send NULL.
        if (v.isNull() || !v.isValid()) {
            *null = -1;
            continue;
        }
        *null = 0;
        bool ok = true;
        switch (p.sqlType) {
        case SQL_VARYING: {
            const QByteArray bytes
                = (p.charset == kOctets && v.typeId() == QMetaType::QByteArray) ? v.toByteArray() : v.toString().toUtf8();
            // The limit is the declared length in bytes, so a UTF-8 text with fewer characters
            // than that can still be too long.
            if (unsigned(bytes.size()) > p.length)
                throw Error(QStringLiteral("Слишком длинное значение параметра %1.").arg(paramLabel(m_paramPositionNames, i)));
            const quint16 len = quint16(bytes.size());
            // A VARCHAR value is a 2-byte length followed by the bytes, with no padding.
            std::memcpy(data, &len, 2);
            std::memcpy(data + 2, bytes.constData(), size_t(len));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 n = 0;
            // A value that is a number but out of range is refused here. A value that is no number
            // at all leaves ok false and is reported below as a wrong value.
            if (!integerParam(v, p.sqlType, p.scale, &ok, &n) && ok)
                throw Error(QStringLiteral("Значение параметра %1 не помещается в его тип: \"%2\".")
                                .arg(paramLabel(m_paramPositionNames, i), v.toString()));
            // Narrowing happens only after the range check has passed.
            if (p.sqlType == SQL_SHORT) {
                const qint16 x = qint16(n);
                std::memcpy(data, &x, 2);
            } else if (p.sqlType == SQL_LONG) {
                const qint32 x = qint32(n);
                std::memcpy(data, &x, 4);
            } else {
                std::memcpy(data, &n, 8);
            }
            break;
        }
        case SQL_FLOAT: {
            const double d = toDouble(v, &ok);
            ok = ok && std::isfinite(d);
            // A finite double beyond the range of float is refused instead of being turned into an
            // infinity.
            if (ok && std::abs(d) > double(std::numeric_limits<float>::max()))
                throw Error(QStringLiteral("Значение параметра %1 не помещается в его тип: \"%2\".")
                                .arg(paramLabel(m_paramPositionNames, i), v.toString()));
            const float f = float(d);
            std::memcpy(data, &f, 4);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            // Not a number and the infinities are no values a column keeps.
            const double d = toDouble(v, &ok);
            ok = ok && std::isfinite(d);
            // The bytes are written even when the value is not finite, but ok false then makes the
            // check after the switch throw.
            std::memcpy(data, &d, 8);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = toDateTime(v, &ok);
            if (ok) {
                ISC_TIMESTAMP ts;
                ts.timestamp_date
                    = util->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
                ts.timestamp_time = util->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                     unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
                std::memcpy(data, &ts, sizeof ts);
            }
            break;
        }
        case SQL_TYPE_DATE: {
            const QDateTime dt = toDateTime(v, &ok);
            if (ok) {
                const ISC_DATE d
                    = util->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
                std::memcpy(data, &d, sizeof d);
            }
            break;
        }
        case SQL_TYPE_TIME: {
            // A QTime is taken directly; anything else goes through toDateTime and only its time
            // part is used, so a plain date gives midnight.
            const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : toDateTime(v, &ok).time();
            if (ok) {
                const ISC_TIME x
                    = util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec() * 10));
                std::memcpy(data, &x, sizeof x);
            }
            break;
        }
        case SQL_BOOLEAN: {
            // Any QVariant goes through toBool, so no value is refused for a boolean parameter.
            const char b = v.toBool() ? 1 : 0;
            std::memcpy(data, &b, 1);
            break;
        }
        case SQL_BLOB: {
            QByteArray bytes;
            if (v.typeId() == QMetaType::QByteArray)
                bytes = v.toByteArray();
            else if (p.subType == 1)
                bytes = v.toString().toUtf8();
            else
                bytes = ToCp1251(v.toString()); // binary blobs hold text in code page 1251
            // The blob is created and written in the transaction before the statement runs; the
            // buffer then carries only its id.
            writeBlob(data, bytes);
            break;
        }
        default:
            // Any other type stops with an error that names the parameter.
            throw Error(QStringLiteral("Неподдерживаемый тип параметра %1.").arg(paramLabel(m_paramPositionNames, i)));
        }
        // One check covers every conversion above that left ok false.
        if (!ok)
            throw Error(QStringLiteral("Неправильное значение параметра %1: \"%2\".")
                            .arg(paramLabel(m_paramPositionNames, i), v.toString()));
    }
}

QVariant Statement::readBlob(const unsigned char* id, bool text) const
{
    Database& db = m_tr->database();
    IAttachment* att = db.handle();
    ITransaction* tra = m_tr->handle();
    QByteArray bytes;
    guarded(db, m_sql, [&](ThrowStatusWrapper& st) {
        ISC_QUAD quad;
        std::memcpy(&quad, id, sizeof quad);
        // The 8-byte id is copied from the output buffer into a quad, which is then used to open
        // the blob.
        IBlob* blob = att->openBlob(&st, tra, &quad, 0, nullptr);
        try {
            char buf[32768];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(&st, sizeof buf, buf, &got);
                // RESULT_SEGMENT means the buffer held only part of a segment. Both it and OK
                // carry data, and any other result ends the loop.
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                    bytes.append(buf, int(got));
                else
                    break;
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
    });
    // Text blobs are decoded as UTF-8; any other blob comes back as its raw bytes in a QByteArray.
    if (text)
        return QString::fromUtf8(bytes);
    return bytes;
}

void Statement::readRow()
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo& c = m_columns[i];
        const unsigned char* data = m_outBuf.data() + c.offset;
        // Any nonzero indicator means NULL.
        const short null = *reinterpret_cast<const short*>(m_outBuf.data() + c.nullOffset);
        if (null) {
            m_row[i] = QVariant();
            continue;
        }
        switch (c.sqlType) {
        case SQL_VARYING: {
            quint16 len;
            std::memcpy(&len, data, 2);
            const char* s = reinterpret_cast<const char*>(data + 2);
            // Octets columns come back as QByteArray, and every other text as a QString decoded
            // from UTF-8.
            m_row[i] = c.kind == ValueKind::Binary ? QVariant(QByteArray(s, len)) : QVariant(QString::fromUtf8(s, len));
            break;
        }
        case SQL_TEXT: {
            const char* s = reinterpret_cast<const char*>(data);
            if (c.kind == ValueKind::Binary) {
                m_row[i] = QByteArray(s, int(c.length));
            } else {
                int len = int(c.length);
                // CHAR values arrive padded with spaces to the column length. The padding is cut
                // off, so "AB" in CHAR(5) reads as "AB"; octets keep every byte.
                while (len > 0 && s[len - 1] == ' ')
                    --len;
                m_row[i] = QString::fromUtf8(s, len);
            }
            break;
        }
        case SQL_SHORT: {
            qint16 x;
            std::memcpy(&x, data, 2);
            // Integers come out as qint64 whatever their width, and scaled ones as double.
            m_row[i] = c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(qint64(x));
            break;
        }
        case SQL_LONG: {
            qint32 x;
            std::memcpy(&x, data, 4);
            m_row[i] = c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(qint64(x));
            break;
        }
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, data, 8);
            m_row[i] = c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(x);
            break;
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, data, 4);
            m_row[i] = double(f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, data, 8);
            m_row[i] = d;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            m_row[i] = decodeTimestamp(ts);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            unsigned y, m, dd;
            Util()->decodeDate(d, &y, &m, &dd);
            m_row[i] = QDate(int(y), int(m), int(dd));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, data, sizeof t);
            unsigned hh, mm, ss, frac;
            Util()->decodeTime(t, &hh, &mm, &ss, &frac);
            m_row[i] = QTime(int(hh), int(mm), int(ss), int(frac / 10));
            break;
        }
        case SQL_BLOB:
            // A blob is read in full for every row in which it is not null.
            m_row[i] = readBlob(data, c.subType == 1);
            break;
        case SQL_BOOLEAN:
            // Any nonzero byte is true.
            m_row[i] = bool(*data);
            break;
        default:
            // A type with no decoding here reads as null.
            m_row[i] = QVariant();
            break;
        }
    }
}

void Statement::execute()
{
    if (!m_stmt)
        throw Error(QStringLiteral("Запрос не подготовлен."));
    // A cursor still open from an earlier run is closed first, so executing again starts the
    // result over.
    closeCursor();
    // COMMIT and ROLLBACK are not sent to the engine; endTransaction carries them out on the
    // Transaction object.
    if (m_type == StatementType::Commit || m_type == StatementType::Rollback) {
        endTransaction();
        return;
    }
    if (m_type == StatementType::StartTransaction)
        throw Error(QStringLiteral("Оператор SET TRANSACTION здесь не выполняется: транзакцию начинает программа. "
                                   "Уберите этот оператор из текста."));
    // Parameters are encoded before the timer starts, so by this point any blob parameters have
    // already been written to the database.
    writeParams();
    Database& db = m_tr->database();
    ITransaction* tra = m_tr->handle();
    QElapsedTimer timer;
    timer.start();
    m_rowsAffected = 0;
    // SELECT ... FOR UPDATE also yields its rows through a cursor.
    const bool select = m_type == StatementType::Select || m_type == StatementType::SelectForUpdate;
    guarded(db, m_sql, [&](ThrowStatusWrapper& st) {
        if (select) {
            m_cursor = m_stmt->openCursor(&st, tra, m_inMeta, m_inBuf.data(), m_outMeta, 0);
        } else if (!m_columns.empty()) {
            // A non-select statement with output columns, such as a procedure call that returns
            // values, fills the output buffer in this one call.
            m_stmt->execute(&st, tra, m_inMeta, m_inBuf.data(), m_outMeta, m_outBuf.data());
        } else {
            m_stmt->execute(&st, tra, m_inMeta, m_inBuf.data(), nullptr, nullptr);
        }
        // Selects and DDL are not asked for affected records, so rowsAffected stays 0 for them.
        if (!select && m_type != StatementType::Ddl)
            m_rowsAffected = qint64(m_stmt->getAffectedRecords(&st));
    });
    if (select) {
        // The open cursor is registered with the transaction; closeCursor unregisters it.
        m_tr->registerCursor(this);
    } else if (!m_columns.empty()) {
        readRow();
        // The singleton row is already in m_row, and the next fetch returns true once without
        // calling the engine.
        m_pendingSingleton = true;
    }
    Trace({TraceEvent::Kind::Execute, db.databaseName(), m_sql, timer.nsecsElapsed() / 1000, QString()});
}

// Sent to the engine, COMMIT or ROLLBACK would end the transaction behind its
// object's back (which would then end it a second time): the object ends it.
void Statement::endTransaction()
{
    // The engine has parsed the statement, so its words are COMMIT or ROLLBACK,
    // WORK, RETAIN and SNAPSHOT, apart from comments.
    QString words;
    // Literals and comments are each replaced by a space, so a RETAIN inside a comment does not
    // count.
    for (qsizetype i = 0; i < m_sql.size();) {
        const qsizetype next = SkipLiteralOrComment(m_sql, i);
        if (next != i) {
            words += QLatin1Char(' ');
            i = next;
        } else {
            words += m_sql[i++];
        }
    }
    const bool retain = words.split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts)
                            .contains(QStringLiteral("RETAIN"), Qt::CaseInsensitive);
    if (m_type == StatementType::Commit) {
        if (retain)
            m_tr->commitRetaining();
        else
            m_tr->commit();
    } else if (retain) {
        m_tr->rollbackRetaining();
    } else {
        m_tr->rollback();
    }
}

bool Statement::fetch()
{
    // The row that execute read for a singleton is handed out first, and only once.
    if (m_pendingSingleton) {
        m_pendingSingleton = false;
        return true;
    }
    // Without a cursor, as for a statement with no rows or after the end of the data, there is no
    // row.
    if (!m_cursor)
        return false;
    Database& db = m_tr->database();
    const int r = guarded(db, m_sql, [&](ThrowStatusWrapper& st) { return m_cursor->fetchNext(&st, m_outBuf.data()); });
    // Any other result is the end of the data: the cursor is closed, and further fetches return
    // false.
    if (r == IStatus::RESULT_OK) {
        readRow();
        return true;
    }
    closeCursor();
    return false;
}

void Statement::closeCursor()
{
    // The flag is cleared first, so a pending singleton row cannot be fetched once the statement
    // is closed or run again.
    m_pendingSingleton = false;
    if (!m_cursor)
        return;
    // The member is cleared and the transaction told before the close, so even when close throws
    // the statement no longer points at the cursor.
    IResultSet* cursor = m_cursor;
    m_cursor = nullptr;
    m_tr->unregisterCursor(this);
    ThrowStatusWrapper st(Master()->getStatus());
    try {
        // A successful close frees the cursor itself; release is needed only when close fails.
        cursor->close(&st);
    } catch (const FbException&) {
        // The transaction may already be gone; the cursor is freed either way.
        cursor->release();
    }
    // The status is disposed on both paths.
    st.dispose();
}

} // namespace fb
