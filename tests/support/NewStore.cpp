/*
 * Builds a store database for tests. On first use a template is created once per process: the file
 * is made, forced writes are switched off, and the SQL_NEWDB script is run on it. Every NewStore
 * then copies that template into its own temporary folder and, unless built with ScriptOnly,
 * writes the program's options into PARTS row 0 and the rounding codes into OPTIONS. The query
 * helpers each open their own connection, use one transaction and detach, and they return values
 * as text via NewStoreValueText.
 */
#include "support/NewStore.h"
#include "support/ExecStatements.h"

#include "core/ValueList.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QVariant>

#include <firebird/Interface.h>

#include <memory>
#include <stdexcept>

namespace {

fb::ConnectParams storeParams(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    // Dialect 1 is used both to create the template and for every later connection to a copy.
    p.dialect = 1;
    return p;
}

// Test stores live in temporary folders and are thrown away: writing without
// waiting for the disk at every commit only saves time.
void writeAsynchronously(const QString& path)
{
    using namespace Firebird;
    ThrowStatusWrapper st(fb::Master()->getStatus());
    IXpbBuilder* dpb = nullptr;
    IProvider* provider = fb::Master()->getDispatcher();
    try {
        dpb = fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        // A separate attachment with force_write 0 changes the database's stored write mode; it
        // then holds for the copies made from this file.
        dpb->insertInt(&st, isc_dpb_force_write, 0);
        IAttachment* a = provider->attachDatabase(&st, path.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        a->detach(&st);
    } catch (const FbException& e) {
        // The status is turned into fb::Error first; then the builder, provider and status are
        // released on this path just as on the normal one.
        const fb::Error error = fb::Error::fromStatus(e.getStatus());
        if (dpb)
            dpb->dispose();
        provider->release();
        st.dispose();
        throw error;
    }
    dpb->dispose();
    provider->release();
    st.dispose();
}

// The database built by the creation script, made on first use.
const QString& scriptedTemplate()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    // The path is set only after every step succeeds. If a step throws, the next call starts again
    // with a fresh folder. The static folder keeps the template alive for the whole test process.
    if (path.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            throw std::runtime_error("no temporary folder");
        const QString file = dir->filePath(QStringLiteral("template.fdb"));
        fb::Database db;
        db.create(storeParams(file));
        db.detach();
        writeAsynchronously(file);
        db.attach(storeParams(file));
        ScriptRunner(db).run(ScriptResource(QStringLiteral("SQL_NEWDB")));
        db.detach();
        path = file;
    }
    return path;
}

} // namespace

QString NewStoreValueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        // Shortest exact form: 2.35 gives "2.35" and 12.0 gives "12".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

NewStore::NewStore(ScriptOnly)
{
    copyTemplate();
}

NewStore::NewStore(int priceKind, const QStringList& rounding)
{
    copyTemplate();

    QString options;
    WriteListValue(options, QStringLiteral("StoreCapt"), QStringLiteral("Тестовый склад"));
    WriteListValue(options, QStringLiteral("DBVersion"), QStringLiteral("4.45"));
    WriteListValue(options, QStringLiteral("DBRevision"), QString::number(DatabaseRevision));
    // A production store keeps purchase prices ("Store_Price" = "1") and also gets
    // "Production_Storehouse" = "-1".
    if (priceKind == -1) {
        WriteListValue(options, QStringLiteral("Store_Price"), QStringLiteral("1"));
        WriteListValue(options, QStringLiteral("Production_Storehouse"), QStringLiteral("-1"));
    } else {
        WriteListValue(options, QStringLiteral("Store_Price"), QString::number(priceKind));
    }

    fb::Database db;
    db.attach(params());
    fb::Transaction tr(db);
    fb::Statement etc(tr);
    // The options list goes into the ETC field of PARTS row 0. It is written in the same
    // transaction as the rounding codes, so both are committed together.
    etc.prepare(QStringLiteral("UPDATE PARTS SET ETC=:ETC WHERE PRKEY=:PRKEY"));
    etc.setParam(QStringLiteral("ETC"), options);
    etc.setParam(QStringLiteral("PRKEY"), 0);
    etc.execute();
    fb::Statement opt(tr);
    opt.prepare(QStringLiteral("UPDATE OPTIONS O SET O.VAL=:VAL WHERE PRKEY=:PRKEY"));
    // The rounding codes go to OPTIONS rows 1, 2, … in list order, so the default list sets rows 1
    // to 4.
    for (int i = 0; i < rounding.size(); ++i) {
        opt.setParam(QStringLiteral("VAL"), rounding[i]);
        opt.setParam(QStringLiteral("PRKEY"), i + 1);
        opt.execute();
    }
    tr.commit();
    db.detach();
}

NewStore::~NewStore() = default;

void NewStore::copyTemplate()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("store.fdb"));
    if (!QFile::copy(scriptedTemplate(), m_path))
        throw std::runtime_error("cannot copy the new store");
    // The copy is left readable and writable for its owner.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

fb::ConnectParams NewStore::params() const
{
    return storeParams(m_path);
}

void NewStore::fillForPlans() const
{
    // Each of the 1,000 documents gets five lines, via LKOP = 1 + MOD(I, 1000). Since 7 and 1000
    // share no factor, TVR = 1 + MOD(7·I, 1000) also gives each good five lines; for example, I =
    // 1 gives LKOP 2, TVR 8, and I = 1000 gives LKOP 1, TVR 1. The SET STATISTICS statements
    // recompute the index selectivities after the inserts.
    exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
          "WHILE (I <= 1000) DO BEGIN "
          "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (:I, 'Товар ' || :I, 'шт'); "
          "INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (:I, 1, '01.03.2024'); I = I + 1; END "
          "I = 1; WHILE (I <= 5000) DO BEGIN "
          "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (:I, 1 + MOD(:I, 1000), 1 + MOD(:I * 7, 1000), 1); "
          "I = I + 1; END END",
          "SET STATISTICS INDEX DETAIL_PK1", "SET STATISTICS INDEX DETAIL_TVR", "SET STATISTICS INDEX DETAIL_LKOPTVR",
          "SET STATISTICS INDEX OPER_PK1", "SET STATISTICS INDEX OPER_TYPIDX", "SET STATISTICS INDEX TVR_PK1"});
}

void NewStore::exec(const QStringList& statements) const
{
    ExecStatements(params(), statements);
}

QString NewStore::scalar(const QString& sql) const
{
    const QList<QStringList> all = rows(sql);
    // Both no rows and a first row with no columns give an empty text.
    return all.isEmpty() || all.first().isEmpty() ? QString() : all.first().first();
}

QList<QStringList> NewStore::rows(const QString& sql) const
{
    return rows(QStringList{sql}).value(0);
}

QList<QList<QStringList>> NewStore::rows(const QStringList& queries) const
{
    fb::Database db;
    db.attach(params());
    fb::Transaction tr(db);
    QList<QList<QStringList>> results;
    for (const QString& sql : queries) {
        fb::Statement st(tr);
        // Each statement's cursor is read to the end and closed before the next query is prepared
        // in the same transaction.
        st.prepare(sql, false);
        st.execute();
        QList<QStringList> result;
        while (st.fetch()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row.append(NewStoreValueText(st.value(i)));
            result.append(row);
        }
        st.closeCursor();
        results.append(result);
    }
    tr.commit();
    db.detach();
    return results;
}

fb::Error NewStore::failure(const QString& sql) const
{
    try {
        exec(sql);
    } catch (const fb::Error& e) {
        return e;
    }
    // Only fb::Error counts as the expected failure; other exceptions from exec pass through
    // unchanged.
    throw std::logic_error(("statement passed: " + sql).toStdString());
}

QList<QStringList> NewStore::snapshot() const
{
    static const QStringList tables = {
        QStringLiteral("OPER"),   QStringLiteral("DETAIL"),  QStringLiteral("KARTS"),   QStringLiteral("TVR"),
        QStringLiteral("PARTS"),  QStringLiteral("HISTORY"), QStringLiteral("USERS"),   QStringLiteral("CALC_DETAIL"),
        QStringLiteral("IMPTVR"), QStringLiteral("REASONS"), QStringLiteral("OPTIONS"), QStringLiteral("PRINTFORMS"),
        QStringLiteral("GROUPS"), QStringLiteral("PRICES"),
    };
    QStringList queries;
    for (const QString& table : tables)
        queries.append(QStringLiteral("SELECT * FROM %1 ORDER BY PRKEY").arg(table));
    const QList<QList<QStringList>> parts = rows(queries);
    QList<QStringList> all;
    for (int i = 0; i < tables.size(); ++i) {
        for (QStringList row : parts[i]) {
            // Each row starts with its table name, so ["TVR", "1", …] cannot be confused with a
            // row of another table that has the same values.
            row.prepend(tables[i]);
            all.append(row);
        }
    }
    return all;
}
