/*
 * Message texts for payments and prepayments (PaymentMsg) and for the money document editor
 * (MoneyMsg), kept as inline constants so that every unit including the header shares one
 * instance. The payment operations raise them inside TradeError, and the windows show them in
 * their questions. Line breaks inside a text are written as "\r". The two namespaces keep
 * same-named texts apart, for example the two DocumentMissing messages.
 */
#pragma once

#include <QString>

// The texts of payments and prepayments, shared by the operations (their
// refusals) and the windows (their questions).
namespace PaymentMsg {
// ApplyPrepayment raises AlreadyOverpaid when the amount to pay is below SUM1, and AlreadyPaid
// when the two are equal, both on the journal's values and again on the locked ones.
inline const QString AlreadyOverpaid = QStringLiteral("Документ уже переплачен!");
inline const QString AlreadyPaid = QStringLiteral("Документ уже полностью оплачен!");
inline const QString PrepaymentMissing = QStringLiteral("Предоплаты не найдено.");
// These are fragments: the trailing and leading spaces are there so that values can be appended
// between them to form one message.
inline const QString PrepaymentTaken = QStringLiteral("Была взята предоплата от ");
inline const QString PrepaymentSum = QStringLiteral(" на сумму ");
// RecordPrepayment raises this when PrepaymentPresent counts any prepayment of the kind for the
// partner; the part after "\r" is a second line.
inline const QString PrepaymentExists
    = QStringLiteral("Для этого партнера предоплата уже введена!\rПредоплата может быть только одна для одного партнера.");
inline const QString PrepaymentCaption = QStringLiteral("Предоплата");
inline const QString PaymentMissing = QStringLiteral("Оплаты не найдено.");
inline const QString CancelCaption = QStringLiteral("Отмена проплаты");
// These form a cancel question in pieces: the opening text, then a value, then OnSum and a sum,
// then CancelPrepayment or CancelPayment. Each "\r    " starts an indented line, and "\r\r" leaves
// a blank line before the question.
inline const QString LastPrepayment = QStringLiteral("Последняя предоплата была:\r    ");
inline const QString LastPayment = QStringLiteral("Последняя проплата была:\r    ");
inline const QString OnSum = QStringLiteral("\r    на сумму ");
inline const QString CancelPrepayment = QStringLiteral("\r\rОтменить эту предоплату?");
inline const QString CancelPayment = QStringLiteral("\r\rОтменить эту проплату?");
// CheckReports picks a guard's prepayment text or payment text by PaymentRow::prepayment. The cash
// report pair is the one in every guard list.
inline const QString CashReportPrepayment = QStringLiteral("Предоплата включена в отчет по кассе!\rУдалите отчет по кассе.");
inline const QString CashReportPayment = QStringLiteral("Оплата включена в отчет по кассе!\rУдалите отчет по кассе.");
// PaymentReportGuards uses this one text for both the prepayment and the payment case of the
// suppliers report.
inline const QString SuppliersReportPayment
    = QStringLiteral("Оплата включена в отчет по поставщикам!\rУдалите отчет по поставщикам.");
inline const QString BuyersReportPrepayment
    = QStringLiteral("Предоплата включена в отчет по покупателям!\rУдалите отчет по покупателям.");
inline const QString BuyersReportPayment
    = QStringLiteral("Оплата включена в отчет по покупателям!\rУдалите отчет по покупателям.");
inline const QString WrongData = QStringLiteral("Указаны неправильные данные!");
inline const QString WrongDataCaption = QStringLiteral("Повторите ввод");
inline const QString Overpayment = QStringLiteral("Вы пытаетесь заплатить сумму больше указанной в документе!");
inline const QString OverpaymentCaption = QStringLiteral("Переплата");
inline const QString DocumentMissing = QStringLiteral("Документ не найден!");
inline const QString ErrorCaption = QStringLiteral("Ошибка");
} // namespace PaymentMsg

// The texts of the money document editor.
namespace MoneyMsg {
// DeletePayment raises ReportedNoDeletion when it is called with refuseReported and the row's ARC
// is 1.
inline const QString DocumentMissing = QStringLiteral("Документ не существует!");
inline const QString ReportedNoCorrection = QStringLiteral(
    "Документ включен в отчеты.\rЕго нельзя корректировать.\r\rИсключите документ из отчета для внесения изменений.");
inline const QString ReportedNoDeletion
    = QStringLiteral("Документ включен в отчеты.\rЕго нельзя удалить.\r\rИсключите документ из отчета для удаления.");
inline const QString SupplierPaymentByHand
    = QStringLiteral("Создание вручную документа Оплаты поставщику невозможно!\rДля этого выберите необходимую "
                     "накладную и оплатите ее через кнопку \"Заплатили\".");
inline const QString SaveCaption = QStringLiteral("Сохранение");
inline const QString ReasonMissing = QStringLiteral("Не указан тип платежа!");
inline const QString SumMissing = QStringLiteral("Не указана сумма!");
inline const QString DeleteCaption = QStringLiteral("Удаление");
inline const QString DeleteQuestion = QStringLiteral("Вы уверенны, что хотите удалить документ?");
inline const QString CloseCaption = QStringLiteral("Закрытие");
inline const QString CloseQuestion = QStringLiteral("Отменить изменения?");
inline const QString NewReasonQuestion = QStringLiteral("Создать новый тип?");
} // namespace MoneyMsg
