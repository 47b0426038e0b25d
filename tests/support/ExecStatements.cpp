/*
 * Runs each statement in a transaction of its own on one attachment, committing after each, so
 * earlier ones stay when a later one throws.
 */
#include "support/ExecStatements.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

void ExecStatements(const fb::ConnectParams& params, const QStringList& statements, bool parseParams)
{
    fb::Database db;
    db.attach(params);
    for (const QString& sql : statements) {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(sql, parseParams);
        st.execute();
        tr.commit();
    }
    db.detach();
}
