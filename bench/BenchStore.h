// Stores for the timing programs: a new store made by the creation script in
// a given file, filled afterwards by the program's own statements.
#pragma once

#include "database/ScriptRunner.h"
#include "db/fb/Database.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bench {

// Before the application object: the embedded engine is pinned, and windows
// are drawn off screen unless a platform was asked for.
inline void PrepareProcess()
{
    fb::PrepareEnvironment();
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

inline fb::ConnectParams storeParams(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.dialect = 1;
    return p;
}

// Runs one statement in a transaction of its own and commits it.
inline void exec(fb::Database& db, const QString& sql, bool parseParams = true)
{
    fb::Transaction tr(db);
    {
        fb::Statement st(tr);
        st.prepare(sql, parseParams);
        st.execute();
    }
    tr.commit();
}

// Creates the store file with the creation script and leaves db attached to it.
// rounding: the rounding codes of quantity, purchase price, mark-up and sale
// price (OPTIONS rows 1 to 4); empty keeps the script's defaults.
inline void createStore(fb::Database& db, const QString& file, const QStringList& rounding = {})
{
    db.create(storeParams(file));
    db.detach();
    db.attach(storeParams(file));
    ScriptRunner(db).run(ScriptResource(QStringLiteral("SQL_NEWDB")));
    for (int i = 0; i < rounding.size(); ++i)
        exec(db, QStringLiteral("UPDATE OPTIONS SET VAL='%1' WHERE PRKEY=%2").arg(rounding[i]).arg(i + 1));
}

} // namespace bench
