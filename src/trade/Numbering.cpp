#include "trade/Numbering.h"

#include "db/Field.h"
#include "trade/Statements.h"

QString trade::NextDocumentNumber(Query& reader, int kind)
{
    Select(reader, {QStringLiteral("SELECT FIRST 1 O.PRKEY,O.NUM FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP"),
                    QStringLiteral("ORDER BY PRKEY DESCENDING")},
           {{QStringLiteral("TYP"), kind}});
    QString number = QStringLiteral("1");
    if (!reader.isEmpty()) {
        bool ok = false;
        const qint64 last = reader.field(QStringLiteral("NUM")).asString().trimmed().toLongLong(&ok);
        if (ok)
            number = QString::number(last + 1);
    }
    reader.close();
    return number;
}

QString trade::NextPaymentNumber(Query& reader)
{
    return NextDocumentNumber(reader, 11);
}
