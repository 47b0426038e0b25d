#pragma once

#include "Doc/Browsers/DocBrowserOper.h"
#include "core/DocKind.h"

// The journal page "Заявки покупателей": customer requests (OPER.TYP 9) of
// the shared period, newest first, with the buyer filter and the total of
// the requests' sums. Each row shows its state: "В работе", "Отложена"
// (INT1 0) or "В архиве" (INT2 1, which wins). Requests in work are on light
// blue, postponed ones on light red; archived ones keep the grid's colours.
class TfrmDocBrowserOrder : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    TfrmDocBrowserOrder(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserOrder() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserOrder"); }
    QString caption() const override { return QStringLiteral("Заявки покупателей"); }

    void BuildQuery() override;
    void ShowTotals() override;

    enum class State { InWork, Postponed, Archived };
    static State StateOf(int int1, int int2);
    static QString StateText(State state);
    // The state of a row of the list (fetched rows only).
    State RowState(int row) const;

protected:
    void CalcFields(Query& query) override;
};
