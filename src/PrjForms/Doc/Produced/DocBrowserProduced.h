#pragma once

#include "Doc/Browsers/DocBrowserOper.h"
#include "core/DocKind.h"

// The production journal ("Произведено"): production documents (OPER.TYP 7)
// of the period with their sale and material sums and comments. Documents
// open in TfrmDocProduced.
class TfrmDocBrowserProduced : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    TfrmDocBrowserProduced(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserProduced() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserProduced"); }

    void Attach(std::unique_ptr<TPaneInfo> info) override;
    void BuildQuery() override;
    void ShowTotals() override;
    // Columns by the store's price kind.
    virtual void ShapeColumns();

    // "Store_Price" of the store, read when the page attaches.
    int StorePrice = 0;
};
