#include "trade/DocumentLines.h"

#include "db/Query.h"

#include <QStringList>

namespace trade {

// "+0" keeps the engine from walking the lines' primary key over every line
// of the store to give the order; it reads the document's (or the goods')
// lines through their own index and sorts those few instead.
const QString LinesInEntryOrder = QStringLiteral("ORDER BY D.PRKEY+0");

void SetDocumentLineStatements(Query& q)
{
    q.sql = QStringList{QStringLiteral("SELECT D.*,T.LNAM,T.EI,T.BARCODE"), QStringLiteral("FROM DETAIL D, TVR T"),
                        QStringLiteral("WHERE D.LKOP=:PRKEY"), QStringLiteral("  and T.PRKEY=D.TVR"), LinesInEntryOrder};
    // One statement per line: the key comes from the generator inside it, and
    // the stored line (rounded by the triggers) comes back as the read-back
    // below would read it.
    q.insertSql = QStringList{
        QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD,INT1,KOL2)"),
        QStringLiteral("VALUES(COALESCE(:PRKEY,GEN_ID(DETAIL_PRKEY_GEN,1)),:LKOP,:TVR,:KOL,:UCH,:PERC,:PROD,:INT1,:KOL2)"),
        QStringLiteral("RETURNING PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD,INT1,KOL2,"),
        QStringLiteral("  (SELECT T.LNAM FROM TVR T WHERE T.PRKEY=DETAIL.TVR) LNAM,"),
        QStringLiteral("  (SELECT T.EI FROM TVR T WHERE T.PRKEY=DETAIL.TVR) EI,"),
        QStringLiteral("  (SELECT T.BARCODE FROM TVR T WHERE T.PRKEY=DETAIL.TVR) BARCODE")};
    SetLineModifyStatement(q,
                           {QStringLiteral("PRKEY"), QStringLiteral("LKOP"), QStringLiteral("TVR"), QStringLiteral("KOL"),
                            QStringLiteral("UCH"), QStringLiteral("PERC"), QStringLiteral("PROD"), QStringLiteral("INT1"),
                            QStringLiteral("KOL2")});
    q.deleteSql = QStringList{QStringLiteral("DELETE FROM DETAIL WHERE PRKEY=:OLD_PRKEY")};
    q.refreshSql = QStringList{QStringLiteral("SELECT D.PRKEY,D.LKOP,D.TVR,D.KOL,D.UCH,D.PERC,D.PROD,D.INT1,D.KOL2,"),
                               QStringLiteral("  T.LNAM,T.EI,T.BARCODE"), QStringLiteral("FROM DETAIL D, TVR T"),
                               QStringLiteral("WHERE D.PRKEY=:PRKEY and T.PRKEY=D.TVR")};
}

void SetLineModifyStatement(Query& q, const QStringList& written, const QStringList& checked)
{
    QStringList sets;
    for (const QString& column : written)
        sets << column + QStringLiteral("=:") + column;
    // Only the line as it was read: a line another workstation changed
    // meanwhile is not overwritten. The key and the document are where the
    // line is found, not what it holds.
    QStringList conditions{QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
    for (const QStringList& columns : {checked, written}) {
        for (const QString& column : columns) {
            if (column == QLatin1String("PRKEY") || column == QLatin1String("LKOP"))
                continue;
            conditions << QStringLiteral("  and %1 IS NOT DISTINCT FROM :OLD_%1").arg(column);
        }
    }
    q.modifySql = QStringList{QStringLiteral("UPDATE DETAIL SET ") + sets.join(QLatin1Char(','))} + conditions;
    q.staleRowText = QStringLiteral("Эту строку уже изменили на другом рабочем месте.\r"
                                    "Строка прочитана заново, введенные значения оставлены:\r"
                                    "запишите их еще раз или отмените (Esc).");
}

} // namespace trade
