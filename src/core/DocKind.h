#pragma once

// The kinds of rows the store keeps in OPER, its TYP column: goods documents,
// money documents and saved reports. The numbers are stored in every store
// and exchanged with other stores, so they never change.
namespace DocKind {
enum : int {
    Income = 1, // incoming goods (from a supplier)
    Issue = 2, // outgoing goods; a cash receipt is one too
    GoodsReport = 3, // saved report: goods movement
    TurnoverSheet = 4, // saved report: turnover sheet
    SuppliersReport = 5, // saved report: suppliers
    BuyersReport = 6, // saved report: buyers
    Produced = 7, // production: the goods made
    WrittenOff = 8, // production: the materials written off
    Request = 9, // a buyer's request (order from a buyer)
    PaymentIn = 10, // money received for an outgoing document
    PrepaymentIn = -10, // money received ahead of any document
    PaymentOut = 11, // money paid for an incoming document
    ServicesReport = 12, // saved report: services
    SentOrder = 13, // an order sent to a supplier
    PriceTags = 14, // scratch document of a price-tag print run
    Stocktaking = 15, // stocktaking
    CashReport = 101, // saved report: cash
    ActivityAnalysis = 103, // saved report: analysis of the shop's activity
};
} // namespace DocKind
