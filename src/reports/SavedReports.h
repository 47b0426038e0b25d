#pragma once

#include "core/Money.h"
#include "core/DocKind.h"
#include "trade/StockCards.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// Saved reports: OPER rows whose TYP is the report kind, DAT1 the first day
// of the period, DAT2 its last day at 23:59:59 and ETC the whole report grid
// in the grid's text format. A new report of a kind starts where the latest
// saved one ended and reads its opening figures from the latest one before it.
namespace reports {

// The services price list's supplier: its documents move no goods.
inline constexpr int ServicesSupplier = -3;

namespace ReportMsg {
inline const QString Missing = QStringLiteral("Документ не существует!");
inline const QString Cancelled = QStringLiteral("Построение отчёта отменено.");
} // namespace ReportMsg

struct ReportPeriod {
    QDate start;
    QDate end;
};

// The moments a period covers: from the first day's midnight to the last
// day's 23:59:59 (document dates carry a time of day).
QDateTime PeriodStartMoment(const QDate& start);
QDateTime PeriodEndMoment(const QDate& end);

// The period a new report of the kind proposes: the month of today, or, after
// a saved report, from the day after its end to the end of that day's month.
ReportPeriod ProposeReportPeriod(TdtmdlDataStoreProto& dm, int kind, const QDate& today);

// One saved report row.
struct SavedReport {
    int key = 0;
    int kind = 0;
    QDate start;
    QDate end;
    QString grid; // ETC
    // SPROD, SUCH and SUM1: written only by the reports that keep totals.
    std::optional<Money> income;
    std::optional<Money> issue;
    std::optional<Money> balance;
    // SUM2: the cash at the end of a cash report's period.
    std::optional<Money> cash;
};

// A new key for a report row (the OPER generator).
int NewReportKey(TdtmdlDataStoreProto& dm);
// The saved report of the kind with the key; TradeError (DocumentMissing,
// "Документ не существует!") when there is none.
SavedReport ReadSavedReport(TdtmdlDataStoreProto& dm, int kind, int key);
// Writes the report row, a new one or over the saved one of the same key, in
// a transaction of its own.
void SaveReport(TdtmdlDataStoreProto& dm, const SavedReport& report);
// Deletes the report row of the kind (nothing when it is gone already).
void DeleteReport(TdtmdlDataStoreProto& dm, int kind, int key);

// The latest saved report of the kind that ended before the day: its grid,
// period, SUM1 and SUM2. None when there is no such report.
std::optional<SavedReport> PreviousReport(fb::Transaction& tr, int kind, const QDate& before);

// The editor of a document a report lists (by the document's kind): none for
// a kind no editor shows; TradeError (DocumentMissing, "Документ не
// существует!") when the document is gone.
std::optional<trade::CardDocument> ReportedDocument(TdtmdlDataStoreProto& dm, int documentKey);

// Building a report is a series of statements. Between them the builder
// reports its step; a step callback may stop the building by throwing
// ReportCancelled (the user pressed "Отмена").
class ReportCancelled : public std::runtime_error {
public:
    ReportCancelled() : std::runtime_error("report cancelled") { }
};
using StepCallback = std::function<void(int done, int total)>;

} // namespace reports
