/*
 * Limits the receipt editor's buyer list to the cash buyer and prints the receipt forms, passing
 * the current user's name as the cashier.
 */
#include "Doc/Cashier/DocOperDetailCheque.h"

#include "Doc/Editor/PartnerBox.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "trade/Receipts.h"

void TfrmDocOperDetailCheque::LoadPartners()
{
    TPrivateQuery q(dataModule());
    // Only partner -2 of the editor's partner kind is listed, names starting with "?" are left
    // out, and the list is sorted by name.
    q->sql = {QStringLiteral("SELECT V.PRKEY, V.LNAM FROM PARTS V"), QStringLiteral("WHERE V.TYP=:TYP"),
              QStringLiteral("AND (NOT V.LNAM LIKE '?%') AND (V.PRKEY IN (-2))"), QStringLiteral("ORDER BY V.LNAM")};
    q->setParam(QStringLiteral("TYP"), PartnerKind());
    q->open();
    QList<TPartnerBox::Partner> partners;
    for (; !q->eof(); q->next())
        partners.append({q->field(1).asString(), int(q->field(0).asInteger())});
    q.free();
    cmbPartner->setPartners(partners);
}

void TfrmDocOperDetailCheque::PrintStandard()
{
    QString params;
    // The current user's name is read from USERS_LIST and given to the forms as the "Кассир"
    // value, the same value the cashier window passes.
    WriteListValue(params, QStringLiteral("Кассир"),
                   dataModule().ReadFieldText(QStringLiteral("USERS_LIST"), QStringLiteral("LNAM"), dataModule().CurrentUserKey));
    PrintStandardForms(
        dataModule(), this, className(), TDocInfoOper{documentKey(), params},
        {QStringLiteral("TqrepCashier_ru"), QStringLiteral("TqrepCashier_ua"), QStringLiteral("TqrepCashier_ru_76")});
}
