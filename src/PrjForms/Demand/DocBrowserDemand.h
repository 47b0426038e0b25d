#pragma once

#include "Doc/Browsers/DocBrowserOper.h"

// The journal page "Отправленные заказы": orders sent to suppliers (OPER.TYP
// 13) of the shared period, newest first, with the supplier filter. Sent
// orders are made only by the ordering pane, so there is no "Новый".
class TfrmDocBrowserDemand : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    TfrmDocBrowserDemand(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserDemand() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserDemand"); }
    QString caption() const override { return QStringLiteral("Отправленные заказы"); }

    void BuildQuery() override;
    void NewDocument() override { }
};
