#pragma once

#include "Doc/Browsers/DocBrowserOper.h"

// The journal page "Переучет": stocktakings (OPER.TYP 15) of the shared
// period, newest first, with their money totals of surpluses and
// shortages, their state and comment.
class TfrmDocBrowserInventory : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    TfrmDocBrowserInventory(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserInventory() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserInventory"); }
    QString caption() const override { return QStringLiteral("Переучет"); }

    void BuildQuery() override;
    // "Излишки на сумму:" and "Недостача на сумму:" over the rows listed.
    void ShowTotals() override;

    // The state shown for INT1: "В работе" or "Завершен".
    static QString StateText(int state);

protected:
    void CalcFields(Query& query) override;
};
