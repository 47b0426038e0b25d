#pragma once

#include "Doc/Editor/DocOperDetailGoods.h"

// The services price list ("Прейскурант цен на услуги"): an incoming
// document (kind 1) of the supplier of services (-3) whose lines name
// services and their prices. Writing a line sets the service's stock price,
// so the latest written line of a service decides its price. Quantities stay
// 0; there is no partner to choose, no import and no standard printing.
class TfrmDocOperDetailUsluga : public TfrmDocOperDetailGoods {
    Q_OBJECT
public:
    static constexpr int ServicesPartner = -3;

    TfrmDocOperDetailUsluga(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOperDetailUsluga() override;

    QString className() const override { return QStringLiteral("TfrmDocOperDetailUsluga"); }

    void InitEditor() override;
    void InitNewHeader() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 1; }

    // The line sums go into the header while the lines are editable.
    virtual void ShowDocumentTotals(TfrmDetail& frame);
};
