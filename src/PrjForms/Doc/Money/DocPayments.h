#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>

class QWidget;
class TdtmdlDataStoreProto;

// Money rows that the goods journals write for their documents: payments
// linked to a document, partner prepayments, and the cancelling of the
// latest of them. Every operation runs in a private query of its own and
// reports through the message service.

// PURP1 holds at most this many characters.
inline constexpr int PaymentPurposeLength = 100;

// The purpose of a payment for a document: the partner's name, then ", №" and
// the number when the trimmed number is not empty, then " от " and the
// document date ("dd.mm.yyyy"); cut to what PURP1 holds.
QString PaymentPurpose(const QString& partnerName, const QString& number, const QDate& documentDate);

// A date "dd/mm/yyyy" where "/" is the system's date separator (the short
// date format's), "." with the Russian locale.
QString SystemDateText(const QDate& date);

// The kinds of money rows of one goods journal.
struct TDocPaymentKinds {
    int payKind = 11;      // OPER.TYP of a payment linked to a document
    int prepayKind = 11;   // OPER.TYP of a partner prepayment
    int payReason = 1;     // LREASON of a payment
};

// The document a prepayment is applied to.
struct TPaidDocument {
    int key = 0;
    Money amount;      // amount to pay
    Money paid;        // SUM1 so far
    QString purpose;   // PURP1 of the new payment row
};

// Applies a prepayment to a document: warns and stops when the document is
// paid in full or overpaid, or when the prepayment is gone; otherwise, in one
// transaction, raises the document's SUM1 by the part applied and sets its
// DAT3 to the prepayment's date, adds the linked payment row (no number) and
// shrinks the prepayment or deletes it when used up; then reports "Была взята
// предоплата от …". A database error rolls everything back and is shown.
// True when the prepayment was applied.
bool ApplyPrepaymentToDocument(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds,
                               const TPaidDocument& document, int prepaymentKey);

// Enters a partner's prepayment: refuses a second one for the partner, asks
// the date and the amount ("Предоплата", today, 0) and records the row (no
// number, no document). True when a row was recorded.
bool EnterPrepayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int partnerKey,
                     const QString& purpose);

// A saved report whose period must not lose a payment: the report's OPER.TYP
// and the warnings for a prepayment and for a payment found inside it.
struct TPaymentReportGuard {
    int reportKind = 0;
    QString prepaymentText;
    QString paymentText;
};

// Cancels the latest payment of a document or prepayment of its partner,
// whichever is newer: "Оплаты не найдено." when there is none; refuses one that
// a saved report covers; asks, and deletes the row on OK (the database then
// lowers the paid document's SUM1). True when a row was deleted.
bool CancelLastPayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int documentKey,
                       int partnerKey, const QList<TPaymentReportGuard>& guards);

// Shows a database or program error in the error box: a trigger's own
// message for the database's exceptions, the full text otherwise.
void ShowPaymentError(QWidget* owner, const std::exception& error);

namespace PaymentMsg {
inline const QString AlreadyOverpaid = QStringLiteral("Документ уже переплачен!");
inline const QString AlreadyPaid = QStringLiteral("Документ уже полностью оплачен!");
inline const QString PrepaymentMissing = QStringLiteral("Предоплаты не найдено.");
inline const QString PrepaymentTaken = QStringLiteral("Была взята предоплата от ");
inline const QString PrepaymentSum = QStringLiteral(" на сумму ");
inline const QString PrepaymentExists = QStringLiteral(
    "Для этого партнера предоплата уже введена!\rПредоплата может быть только одна для одного партнера.");
inline const QString PrepaymentCaption = QStringLiteral("Предоплата");
inline const QString PaymentMissing = QStringLiteral("Оплаты не найдено.");
inline const QString CancelCaption = QStringLiteral("Отмена проплаты");
inline const QString LastPrepayment = QStringLiteral("Последняя предоплата была:\r    ");
inline const QString LastPayment = QStringLiteral("Последняя проплата была:\r    ");
inline const QString OnSum = QStringLiteral("\r    на сумму ");
inline const QString CancelPrepayment = QStringLiteral("\r\rОтменить эту предоплату?");
inline const QString CancelPayment = QStringLiteral("\r\rОтменить эту проплату?");
inline const QString CashReportPrepayment = QStringLiteral("Предоплата включена в отчет по кассе!\rУдалите отчет по кассе.");
inline const QString CashReportPayment = QStringLiteral("Оплата включена в отчет по кассе!\rУдалите отчет по кассе.");
inline const QString SuppliersReportPayment =
    QStringLiteral("Оплата включена в отчет по поставщикам!\rУдалите отчет по поставщикам.");
inline const QString WrongData = QStringLiteral("Указаны неправильные данные!");
inline const QString WrongDataCaption = QStringLiteral("Повторите ввод");
inline const QString Overpayment = QStringLiteral("Вы пытаетесь заплатить сумму больше указанной в документе!");
inline const QString OverpaymentCaption = QStringLiteral("Переплата");
inline const QString DocumentMissing = QStringLiteral("Документ не найден!");
inline const QString ErrorCaption = QStringLiteral("Ошибка");
} // namespace PaymentMsg
