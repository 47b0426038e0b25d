#pragma once

#include "Doc/Editor/DocOperDetailGoods.h"
#include "trade/ImportedGoods.h"

#include <functional>

class QGroupBox;
class QLineEdit;

// The incoming goods document ("Приход", OPER.TYP 1): a supplier, the date
// the goods entered the store, a comment, and lines that raise the stock.
// In a purchase-price store a line carries one price: UCH always equals PROD.
class TfrmDocOperDetailIncome : public TfrmDocOperDetailGoods {
    Q_OBJECT
public:
    TfrmDocOperDetailIncome(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOperDetailIncome() override;

    QString className() const override { return QStringLiteral("TfrmDocOperDetailIncome"); }

    void InitEditor() override;
    void InitNewHeader() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 1; }
    bool MayDeleteAllLines() override;
    void GoodsPicked(TfrmDetail_DETAIL& frame) override;

    virtual void ShowDocumentTotals(TfrmDetail& frame);
    // Before a line is deleted: false when its quantity is no longer in stock
    // and the user gave up.
    virtual bool CheckLineDeletion(Query& lines, int lineKey);
    virtual bool ChooseGoodsByName(QString& values);
    virtual bool ChooseGoodsByCode(QString& values);
    virtual bool ChooseGoodsFromGroup(QString& values);

    // The document's supplier; 0 when none is set.
    int partner() const;
    // Appends the lines read from a supplier's waybill that have goods, in
    // one transaction, and shows them; false when nothing was written.
    bool AppendImportedLines(const QList<trade::ImportedLine>& lines, const trade::LineProgress& progress = {});

    // Adds goods through one of the choosing operations ("Добавить" menu).
    void AddGoods(bool (TfrmDocOperDetailIncome::*choose)(QString&));

    QGroupBox* grpDat2 = nullptr;
    QLineEdit* edtDat2 = nullptr;

private:
    void PriceChanged(Field& field);
};
