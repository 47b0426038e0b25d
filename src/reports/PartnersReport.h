#pragma once

#include "core/Money.h"
#include "core/DocKind.h"
#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class Query;
class TDingerDataIntermediate;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// The settlement reports with suppliers (OPER.TYP 5) and buyers (6): per
// partner the balance carried from the previous report of the kind, the
// goods received or shipped in the period, the payments and the balance at
// the end. The first report of a kind may carry opening balances typed by hand.
namespace reports {

struct PartnersReportKind {
    int reportKind;
    int partnerKind; // PARTS.TYP
    int documentKind; // the goods documents of the partners
    QString title;
    QString partnerHeading;
    QString movementHeading;
    QString catalogClass; // where "Добавить партнера" picks

    static const PartnersReportKind& Suppliers();
    static const PartnersReportKind& Buyers();
};

namespace PartnersReportMsg {
inline const QString NoPartnerRow = QStringLiteral("Перейдите к строке с партнером.");
inline const QString PartnerListed = QStringLiteral("Этот партнер уже есть в отчете.");
} // namespace PartnersReportMsg

struct PartnerFigures {
    int key = 0;
    QString name;
    Money start;
    Money movement;
    Money payment;
    Money end() const { return start + movement - payment; }
};

// Every partner of the kind in name order with the period's figures (those
// with all figures 0 included; the layout leaves them out).
QList<PartnerFigures> ReadPartnersReport(fb::Transaction& tr, const PartnersReportKind& kind, const QDate& start,
                                         const QDate& end, int storePrice, const StepCallback& step = {});

// Opening balances typed by hand into the first report of a kind, by partner
// key; none unless the grid is marked as the first report.
QHash<int, Money> ManualOpeningBalances(const TDingerDataIntermediate& grid);
bool IsFirstReport(const TDingerDataIntermediate& grid);

// Lays the report out: the partners with a figure other than 0, the totals,
// then the manual opening balances put back (a partner without figures gets
// a row of its own; the names come from the partners read); firstReport
// marks the grid as the first of its kind.
void BuildPartnersReport(TDingerDataIntermediate& grid, const PartnersReportKind& kind, const QList<PartnerFigures>& partners,
                         const ReportTitle& title, const QHash<int, Money>& manualStarts, bool firstReport);

// Whether no saved report of the kind other than the key exists.
bool NoOtherReport(TdtmdlDataStoreProto& dm, int reportKind, int key);

// The partner key of a grid row; 0 for rows without one.
int PartnerOfRow(const TDingerDataIntermediate& grid, int row);
// Sets a partner row's opening balance and recomputes its end and the totals.
void SetOpeningBalance(TDingerDataIntermediate& grid, int row, Money start);
// A row for the partner just above the totals, all figures 0; the totals follow.
int AddPartnerRow(TDingerDataIntermediate& grid, int partnerKey, const QString& name);
// The row of the partner; −1 when it has none.
int RowOfPartner(const TDingerDataIntermediate& grid, int partnerKey);
// The totals row's sums of the four figure columns.
void RecomputePartnerTotals(TDingerDataIntermediate& grid);

// What a figure cell lists: the movement or the payment column of a partner row.
enum class PartnerCell { None, Movement, Payment };
PartnerCell PartnerCellAt(const TDingerDataIntermediate& grid, int col, int row, int& partnerKey);
// Puts the documents of a partner's cell in the period on a query (newest
// first: PRKEY, DAT1, NUM, LNAM, SM); the caller opens it.
void PreparePartnerDocuments(Query& q, const PartnersReportKind& kind, PartnerCell cell, int partnerKey, const QDate& start,
                             const QDate& end, int storePrice);

} // namespace reports
