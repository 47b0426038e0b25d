/*
 * Creates a dialect 1 database file in a temporary folder and fills it from the small schema; exec
 * and scalar each open a connection of their own. DamageIndexPages rewrites the file directly, so
 * it needs no connection to the database while it runs.
 */
#include "support/TestStore.h"
#include "support/ExecStatements.h"

#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QFile>

#include <stdexcept>

QStringList TestStore::schema()
{
    return {
        "CREATE GENERATOR TVR_PRKEY_GEN",
        "SET GENERATOR TVR_PRKEY_GEN TO 100",
        "CREATE GENERATOR DETAIL_PRKEY_GEN",
        "CREATE EXCEPTION E_NOQUANT 'Заявленного количества товара нет на складе!'",
        "CREATE TABLE TVR (PRKEY INTEGER NOT NULL PRIMARY KEY, NAM VARCHAR(100), CODE CHAR(10),"
        " PRICE NUMERIC(15,4), RATE NUMERIC(9,3), DAT1 DATE, NOTE BLOB SUB_TYPE 1, ETC BLOB SUB_TYPE 0)",
        "CREATE TABLE DETAIL (PRKEY INTEGER NOT NULL PRIMARY KEY, OPER INTEGER, TVR INTEGER,"
        " KOL NUMERIC(15,4), PRICE NUMERIC(15,4))",
        "CREATE TRIGGER DETAIL_BIU FOR DETAIL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
        "BEGIN\n  IF (NEW.KOL < 0) THEN EXCEPTION E_NOQUANT;\nEND",
    };
}

TestStore::TestStore()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("store.fdb"));
    // The creating connection is detached before exec opens its own.
    fb::Database db;
    db.create(params());
    db.detach();
    exec(schema());
}

TestStore::~TestStore() = default;

fb::ConnectParams TestStore::params() const
{
    fb::ConnectParams p;
    p.database = m_path;
    p.dialect = 1;
    return p;
}

void TestStore::exec(const QStringList& statements) const
{
    ExecStatements(params(), statements);
}

QString TestStore::scalar(const QString& sql) const
{
    fb::Database db;
    db.attach(params());
    fb::Transaction tr(db);
    fb::Statement st(tr);
    // Only the first row is read; the cursor is closed and the transaction committed before
    // detaching.
    st.prepare(sql, false);
    st.execute();
    QString result;
    if (st.fetch())
        result = st.value(0).toString();
    st.closeCursor();
    tr.commit();
    db.detach();
    return result;
}

// Reads the whole file and checks pages from 1 on; page 0 is never touched. With 81920 bytes,
// pages 1 to 9 are checked.
int DamageIndexPages(const QString& databasePath, int relation)
{
    QFile f(databasePath);
    // A file that cannot be opened for writing damages nothing and gives 0.
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    const QByteArray data = f.readAll();
    const int pageSize = 8192;
    const char indexPage = 7;
    int damaged = 0;
    for (qint64 page = 1; page < data.size() / pageSize; ++page) {
        const char* p = data.constData() + page * pageSize;
        // Two bytes, low byte first.
        const int owner = uchar(p[28]) | (uchar(p[29]) << 8); // the b-tree page's relation
        if (p[0] != indexPage || owner != relation)
            continue;
        // Only the page's first 40 bytes are kept; the rest of the page is filled with 0xAB.
        f.seek(page * pageSize + 40);
        f.write(QByteArray(pageSize - 40, char(0xAB)));
        ++damaged;
    }
    return damaged;
}
