#pragma once

#include "Doc/Editor/DocOperDetail.h"

// The viewer of a sent order ("Заказ №", OPER.TYP 13): the supplier, the date
// and the ordered goods with their quantities. A sent order is not changed
// or printed from here, only viewed and deleted.
class TfrmDocDemand : public TfrmDocOperDetail {
    Q_OBJECT
public:
    TfrmDocDemand(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocDemand() override;

    QString className() const override { return QStringLiteral("TfrmDocDemand"); }

    void InitEditor() override;
    void ApplyMode() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 1; }

protected:
    // The lines grid's layout is kept before the window closes.
    void closeEvent(QCloseEvent* event) override;
};
