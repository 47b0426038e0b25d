#include "Doc/Money/DocPayments.h"

#include "Doc/Money/OperPay.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "widgets/SharedDialogs.h"

#include <QLocale>

#include <algorithm>

namespace {

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

// Runs the work on a private query; its transaction commits when the work is
// done and rolls back when it fails. The query is freed in both cases.
template <class Work>
void InPrivateQuery(TdtmdlDataStoreProto& dm, Work&& work)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    work(*q);
    q.free();
}

// Thrown inside a private query when the row to work on is not there.
class RowMissing : public std::exception {
public:
    const char* what() const noexcept override { return "row missing"; }
};

// Thrown inside a private query when the document turned out to be paid in
// full (or overpaid) by another workstation since the journal read it.
class AlreadyPaidMeanwhile : public std::exception {
public:
    explicit AlreadyPaidMeanwhile(bool over) : overpaid(over) {}
    const char* what() const noexcept override { return "paid meanwhile"; }
    bool overpaid;
};

} // namespace

QString PaymentPurpose(const QString& partnerName, const QString& number, const QDate& documentDate)
{
    QString purpose = partnerName;
    if (!number.trimmed().isEmpty())
        purpose += QStringLiteral(", №") + number;
    purpose += QStringLiteral(" от ") + DateText(documentDate);
    return purpose.left(PaymentPurposeLength);
}

QString SystemDateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    QString separator = QStringLiteral("/");
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar ch : format) {
        if (!ch.isLetter()) {
            separator = ch;
            break;
        }
    }
    return date.toString(QStringLiteral("dd")) + separator + date.toString(QStringLiteral("MM")) + separator
         + date.toString(QStringLiteral("yyyy"));
}

void ShowPaymentError(QWidget* owner, const std::exception& error)
{
    if (auto* fbError = dynamic_cast<const fb::Error*>(&error))
        Messages().error(owner, QString(), fbError->userMessage());
    else if (auto* userError = dynamic_cast<const UserError*>(&error))
        Messages().error(owner, QString(), userError->message());
    else
        Messages().error(owner, QString(), QString::fromUtf8(error.what()));
}

bool ApplyPrepaymentToDocument(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds,
                               const TPaidDocument& document, int prepaymentKey)
{
    if (document.amount < document.paid) {
        ShowWarning(owner, PaymentMsg::AlreadyOverpaid);
        return false;
    }
    if (document.amount == document.paid) {
        ShowWarning(owner, PaymentMsg::AlreadyPaid);
        return false;
    }
    QDate date;
    Money applied;
    try {
        InPrivateQuery(dm, [&](Query& q) {
            q.sql = QStringList{QStringLiteral("SELECT O.PRKEY,O.DAT1,O.SUM1 FROM OPER O WHERE O.PRKEY=:PRKEY")};
            q.setParam(QStringLiteral("PRKEY"), prepaymentKey);
            q.open();
            if (q.isEmpty())
                throw RowMissing();
            date = q.field(QStringLiteral("DAT1")).asDate();
            const Money prepayment = q.field(QStringLiteral("SUM1")).asMoney();
            q.close();

            // The journal's SUM1 may be stale: another workstation may have paid
            // since the last refresh. Take the document's payment as it stands
            // now, so that no payment is overwritten.
            q.clearParams();
            q.sql = QStringList{QStringLiteral("SELECT O.SUM1 FROM OPER O WHERE O.PRKEY=:PRKEY")};
            q.setParam(QStringLiteral("PRKEY"), document.key);
            q.open();
            if (q.isEmpty())
                throw UserError(PaymentMsg::DocumentMissing);
            const Money paid = q.field(QStringLiteral("SUM1")).asMoney();
            q.close();
            if (document.amount <= paid)
                throw AlreadyPaidMeanwhile(document.amount < paid);
            applied = std::min(document.amount - paid, prepayment);

            q.clearParams();
            q.sql = QStringList{QStringLiteral("UPDATE OPER"), QStringLiteral("SET DAT3=:DAT3, SUM1=:SUM1"),
                                QStringLiteral("WHERE PRKEY=:IPRKEY")};
            q.setParam(QStringLiteral("DAT3"), date);
            q.setParam(QStringLiteral("SUM1"), (paid + applied).toDouble());
            q.setParam(QStringLiteral("IPRKEY"), document.key);
            q.execSql();

            q.clearParams();
            q.sql = QStringList{QStringLiteral("INSERT INTO OPER(PRKEY,TYP,SUM1,PURP1,LREASON,DAT1,NUM,LINK1)"),
                                QStringLiteral("VALUES(:PRKEY,:TYP,:SUM1,:PURP1,:REASON,:DAT1,:NUM,:LINK1)")};
            q.setParam(QStringLiteral("PRKEY"), dm.NextKey(QStringLiteral("OPER")));
            q.setParam(QStringLiteral("TYP"), kinds.payKind);
            q.setParam(QStringLiteral("SUM1"), applied.toDouble());
            q.setParam(QStringLiteral("PURP1"), document.purpose.left(PaymentPurposeLength));
            q.setParam(QStringLiteral("REASON"), kinds.payReason);
            q.setParam(QStringLiteral("DAT1"), date);
            q.setParam(QStringLiteral("NUM"), QString());
            q.setParam(QStringLiteral("LINK1"), document.key);
            q.execSql();

            q.clearParams();
            if (applied != prepayment) {
                q.sql = QStringList{QStringLiteral("UPDATE OPER O"), QStringLiteral("SET O.SUM1=:SUM1"),
                                    QStringLiteral("WHERE O.PRKEY=:PRKEY")};
                q.setParam(QStringLiteral("SUM1"), (prepayment - applied).toDouble());
            } else {
                q.sql = QStringList{QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY")};
            }
            q.setParam(QStringLiteral("PRKEY"), prepaymentKey);
            q.execSql();
        });
    } catch (const RowMissing&) {
        ShowWarning(owner, PaymentMsg::PrepaymentMissing);
        return false;
    } catch (const AlreadyPaidMeanwhile& e) {
        ShowWarning(owner, e.overpaid ? PaymentMsg::AlreadyOverpaid : PaymentMsg::AlreadyPaid);
        return false;
    } catch (const std::exception& e) {
        ShowPaymentError(owner, e);
        return false;
    }
    ShowWarning(owner, PaymentMsg::PrepaymentTaken + SystemDateText(date) + PaymentMsg::PrepaymentSum
                           + MoneyText(applied));
    return true;
}

bool EnterPrepayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int partnerKey,
                     const QString& purpose)
{
    try {
        int count = 0;
        InPrivateQuery(dm, [&](Query& q) {
            q.sql = QStringList{QStringLiteral("SELECT COUNT(O.PRKEY)"), QStringLiteral("FROM OPER O"),
                                QStringLiteral("WHERE O.LPART=:LPART AND TYP=:TYP")};
            q.setParam(QStringLiteral("LPART"), partnerKey);
            q.setParam(QStringLiteral("TYP"), kinds.prepayKind);
            q.open();
            count = int(q.field(0).asInteger());
        });
        if (count > 0) {
            ShowWarning(owner, PaymentMsg::PrepaymentExists);
            return false;
        }
        QDate date = Clock::today();
        Money amount;
        if (!TfrmOperPay::AskPaymentSum(owner, PaymentMsg::PrepaymentCaption, date, amount))
            return false;
        InPrivateQuery(dm, [&](Query& q) {
            q.sql = QStringList{QStringLiteral("INSERT INTO OPER(PRKEY,TYP,SUM1,PURP1,LREASON,DAT1,NUM,LINK1,LPART)"),
                                QStringLiteral("VALUES(:PRKEY,:TYP,:SUM1,:PURP1,:REASON,:DAT1,:NUM,:LINK1,:LPART)")};
            q.setParam(QStringLiteral("PRKEY"), dm.NextKey(QStringLiteral("OPER")));
            q.setParam(QStringLiteral("TYP"), kinds.prepayKind);
            q.setParam(QStringLiteral("SUM1"), amount.toDouble());
            q.setParam(QStringLiteral("PURP1"), purpose.left(PaymentPurposeLength));
            q.setParam(QStringLiteral("REASON"), 0);
            q.setParam(QStringLiteral("DAT1"), date);
            q.setParam(QStringLiteral("NUM"), QVariant());
            q.setParam(QStringLiteral("LINK1"), QVariant());
            q.setParam(QStringLiteral("LPART"), partnerKey);
            q.execSql();
        });
    } catch (const std::exception& e) {
        ShowPaymentError(owner, e);
        return false;
    }
    return true;
}

bool CancelLastPayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int documentKey,
                       int partnerKey, const QList<TPaymentReportGuard>& guards)
{
    try {
        int key = 0;
        bool prepayment = false;
        QDate date;
        Money sum;
        InPrivateQuery(dm, [&](Query& q) {
            q.sql = QStringList{QStringLiteral("SELECT FIRST 1 O.PRKEY,O.LPART,O.SUM1,O.DAT1"),
                                QStringLiteral("FROM OPER O"),
                                QStringLiteral("WHERE (O.LINK1=:LINK1 and O.TYP=:PAY)or(O.LPART=:LPART and O.TYP=:PREPAY)"),
                                QStringLiteral("ORDER BY O.DAT1 DESC,O.PRKEY DESC")};
            q.setParam(QStringLiteral("LINK1"), documentKey);
            q.setParam(QStringLiteral("LPART"), partnerKey);
            q.setParam(QStringLiteral("PAY"), kinds.payKind);
            q.setParam(QStringLiteral("PREPAY"), kinds.prepayKind);
            q.open();
            if (q.isEmpty())
                return;
            key = int(q.field(QStringLiteral("PRKEY")).asInteger());
            prepayment = q.field(QStringLiteral("LPART")).asInteger() != 0;
            date = q.field(QStringLiteral("DAT1")).asDate();
            sum = q.field(QStringLiteral("SUM1")).asMoney();
        });
        if (key == 0) {
            ShowWarning(owner, PaymentMsg::PaymentMissing);
            return false;
        }
        for (const TPaymentReportGuard& guard : guards) {
            bool covered = false;
            InPrivateQuery(dm, [&](Query& q) {
                q.sql = QStringList{QStringLiteral("SELECT O.PRKEY FROM OPER O"),
                                    QStringLiteral("WHERE O.TYP=:TYP and :IDAT BETWEEN O.DAT1 and O.DAT2")};
                q.setParam(QStringLiteral("TYP"), guard.reportKind);
                q.setParam(QStringLiteral("IDAT"), date);
                q.open();
                covered = !q.isEmpty();
            });
            if (covered) {
                ShowWarning(owner, prepayment ? guard.prepaymentText : guard.paymentText);
                return false;
            }
        }
        const QString question = (prepayment ? PaymentMsg::LastPrepayment : PaymentMsg::LastPayment)
                               + SystemDateText(date) + PaymentMsg::OnSum + MoneyText(sum)
                               + (prepayment ? PaymentMsg::CancelPrepayment : PaymentMsg::CancelPayment);
        if (Messages().question(owner, PaymentMsg::CancelCaption, question, MessageService::Ok | MessageService::Cancel,
                                MessageService::Ok)
            != MessageService::Ok)
            return false;
        InPrivateQuery(dm, [&](Query& q) {
            q.sql = QStringList{QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY")};
            q.setParam(QStringLiteral("PRKEY"), key);
            q.execSql();
        });
    } catch (const std::exception& e) {
        ShowPaymentError(owner, e);
        return false;
    }
    return true;
}
