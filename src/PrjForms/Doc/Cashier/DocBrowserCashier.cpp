#include "Doc/Cashier/DocBrowserCashier.h"

#include "db/Query.h"
#include "widgets/DBGrid.h"

TfrmDocBrowserCashier::TfrmDocBrowserCashier(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocBrowserIssue(dm, owner)
{
    setObjectName(QStringLiteral("frmDocBrowserCashier"));
    setWindowTitle(caption());
    setEditorClassName(QStringLiteral("TfrmDocOperDetailCheque"));
    setPartnerBarVisible(false);
    SetGridColumns(dbgrdBrowse, JournalColumns());
}

TfrmDocBrowserCashier::~TfrmDocBrowserCashier() = default;

QList<TGridColumn> TfrmDocBrowserCashier::JournalColumns() const
{
    return {
        {QString(), Qt::AlignLeft, QString(), 32},
        {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
        {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
        {QStringLiteral("DAT3"), Qt::AlignLeft, QStringLiteral("Дата оплаты"), 100},
        {QStringLiteral("DisplayLNAM"), Qt::AlignLeft, QStringLiteral("Покупатель"), 306},
        {QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Закуп. прод."), 100},
        {QStringLiteral("DisplaySPROD"), Qt::AlignRight, QStringLiteral("Сумма отп."), 86},
    };
}

bool TfrmDocBrowserCashier::HiddenColumn(const QString& field) const
{
    return field == QLatin1String("DAT3") || field == QLatin1String("DisplayLNAM")
           || TfrmDocBrowserIssue::HiddenColumn(field);
}

void TfrmDocBrowserCashier::BuildQuery()
{
    QStringList& sql = qryBrowse->sql;
    sql << QStringLiteral("SELECT S.OOPRKEY PRKEY, S.OOTYP TYP, S.OONUM NUM, S.OODAT1 DAT1, S.OODAT2 DAT2, S.OODAT3 DAT3, "
                          "S.OOLPART LPART, S.OOSUCH SUCH, S.OOSPROD SPROD, S.OOETC ETC, S.OOSUM1 SUM1, S.OPLNAM LNAM")
        << QStringLiteral("FROM FRMISSUEBROWSER_SEL(:ITYP,:ISDAT,:IEDAT,:IPREPAYTYP) S")
        << QStringLiteral("WHERE S.OOPRKEY=S.OOPRKEY") << QStringLiteral(" and S.OOLPART=:EXCLUDELPART");
    if (PartnerFilter != AllPartners) {
        sql << QStringLiteral("and S.OOLPART=:LPART");
        qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }
    switch (paymentFilter()) {
    case PaymentFilter::Paid: sql << QStringLiteral("and S.OOSUM1>0"); break;
    case PaymentFilter::Unpaid: sql << QStringLiteral("and (S.OOSPROD>S.OOSUM1 or S.OOSUM1 is NULL)"); break;
    case PaymentFilter::All: break;
    }
    sql << QStringLiteral("ORDER BY S.OODAT1 DESC, S.OOPRKEY DESC");
    qryBrowse->setParam(QStringLiteral("ITYP"), IssueKind);
    qryBrowse->setParam(QStringLiteral("ISDAT"), periodStart());
    qryBrowse->setParam(QStringLiteral("IEDAT"), periodEnd());
    qryBrowse->setParam(QStringLiteral("IPREPAYTYP"), PrepaymentKind);
    qryBrowse->setParam(QStringLiteral("EXCLUDELPART"), CashBuyer);
}
