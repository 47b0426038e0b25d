#pragma once

#include "core/DateFormat.h"
#include "trade/Payments.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;
class TdtmdlDataStoreProto;

// The window side of the money rows that the goods journals write for their
// documents: what the user is asked and told around the operations of
// trade/Payments, which do the writing.

using trade::PaymentPurpose;
using TDocPaymentKinds = trade::PaymentKinds;
using TPaidDocument = trade::PaidDocument;
using TPaymentReportGuard = trade::PaymentReportGuard;

// Applies a prepayment to a document (trade::ApplyPrepayment), then reports
// "Была взята предоплата от …"; a refusal or a database error is shown.
// True when the prepayment was applied.
bool ApplyPrepaymentToDocument(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds,
                               const TPaidDocument& document, int prepaymentKey);

// Enters a partner's prepayment: refuses a second one for the partner, asks
// the date and the amount ("Предоплата", today, 0) and records the row (no
// number, no document). True when a row was recorded.
bool EnterPrepayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int partnerKey,
                     const QString& purpose);

// Cancels the latest payment of a document or prepayment of its partner,
// whichever is newer: "Оплаты не найдено." when there is none; refuses one that
// a saved report covers; asks, and deletes the row on OK (the database then
// lowers the paid document's SUM1). True when a row was deleted.
bool CancelLastPayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int documentKey, int partnerKey,
                       const QList<TPaymentReportGuard>& guards);
