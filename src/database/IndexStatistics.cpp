/*
 * Runs one server-side block that walks every active index not flagged as system and issues SET
 * STATISTICS for each by a dynamic statement, all in its own transaction, which is committed at
 * the end.
 */
#include "database/IndexStatistics.h"

#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

void RecomputeIndexStatistics(fb::Database& db)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    // The false argument keeps parameter parsing off, as ExecSql does, so :NAME stays a variable
    // of the block instead of becoming a client parameter.
    st.prepare(QStringLiteral("EXECUTE BLOCK AS\n"
                              "DECLARE VARIABLE NAME VARCHAR(63);\n"
                              "BEGIN\n"
                              "  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES\n"
                              "    WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0\n"
                              "    INTO :NAME\n"
                              "  DO\n"
                              "    EXECUTE STATEMENT 'SET STATISTICS INDEX ' || :NAME;\n"
                              "END"),
               false);
    st.execute();
    tr.commit();
}
