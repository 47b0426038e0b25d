#include "db/MasterDatabase.h"

#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

namespace MasterDatabase {

void Create(const fb::ConnectParams& params)
{
    fb::ConnectParams p = params;
    p.dialect = 3;
    fb::Database db;
    fb::CreateParams cp;
    cp.dialect = 3;
    cp.defaultCharset = QStringLiteral("WIN1251");
    db.create(p, cp);
    fb::Transaction tr(db);
    const char* ddl[] = {
        "CREATE TABLE DATABASES (PRKEY INTEGER NOT NULL PRIMARY KEY, DBCAPTION VARCHAR(150), DBPATH VARCHAR(255))",
        "CREATE GENERATOR DATABASES_PRKEY_GEN",
    };
    for (const char* sql : ddl) {
        fb::Statement st(tr);
        st.prepare(QString::fromLatin1(sql), false);
        st.execute();
        tr.commitRetaining();
    }
    tr.commit();
    db.detach();
}

} // namespace MasterDatabase
