#pragma once

#include "core/Money.h"
#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"

#include <QDate>
#include <QList>
#include <QString>

class TDingerDataIntermediate;
class Query;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// The turnover sheet ("Оборотно-сальдовая ведомость", OPER.TYP 4): per goods
// item the stock at the start (carried from the previous saved sheet), the
// period's income and issue in quantity and money, the stock at the end and,
// in a sale-price store, the revaluation by the current card price.
namespace reports {

struct TurnoverGoods {
    int key = 0;
    QString name;
    QString unit;
    int group = 0;
    QString groupName;
    Money price; // the card's PROD; 0 without a card
    Money startQuantity, startSum;
    Money incomeQuantity, incomeSum;
    Money issueQuantity, issueSum;
};

struct TurnoverData {
    // Goods that were carried or moved, in group and name order; services never.
    QList<TurnoverGoods> goods;
};

// The figures of a period, read in the transaction: the movements summed per
// goods item by the engine, the cards' prices, the previous sheet's closing
// figures and the names of the goods concerned.
TurnoverData ReadTurnover(fb::Transaction& tr, const QDate& start, const QDate& end, const StepCallback& step = {});

// The statement summing the period's lines per goods item: the income kinds
// (incoming, produced) or the issue kinds (outgoing, written off).
QString TurnoverMovementSql(bool income);

// Lays the sheet out; figures a sale-price store restates at the card price.
void BuildTurnoverSheet(TDingerDataIntermediate& grid, const TurnoverData& data, const ReportTitle& title);

// The closing figures of a saved sheet's grid by goods key: quantity and sum.
struct CarriedStock {
    Money quantity;
    Money sum;
};
QHash<int, CarriedStock> TurnoverClosingFigures(const QString& gridText);

// The document kinds a cell of the sheet opens: the income kinds (incoming,
// produced) for its income columns, the issue kinds (outgoing, written off)
// for its issue columns; none for other cells. goodsKey is the row's goods.
QList<int> TurnoverCellKinds(const TDingerDataIntermediate& grid, int col, int row, int& goodsKey);

// A document the drill-down lists.
struct TurnoverDocument {
    int kind = 0;
    int key = 0; // a write-off's production document
    QString number;
    QDate date;
    QString partner;
};
// The documents of the kinds in the period that hold the goods item.
QList<TurnoverDocument> TurnoverDocuments(TdtmdlDataStoreProto& dm, int goodsKey, const QList<int>& kinds, const QDate& start,
                                          const QDate& end);
// Puts the drill-down statement with its parameters on a query (the kinds
// are the program's own numbers); the caller opens it.
void PrepareTurnoverDocuments(Query& q, int goodsKey, const QList<int>& kinds, const QDate& start, const QDate& end);

} // namespace reports
