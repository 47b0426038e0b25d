#pragma once

#include "Doc/Editor/DocOperDetail.h"

#include <functional>

class QGroupBox;
class QLineEdit;

// The incoming goods document ("Приход", OPER.TYP 1): a supplier, the date
// the goods entered the store, a comment, and lines that raise the stock.
// In a purchase-price store a line carries one price: UCH always equals PROD.
class TfrmDocOperDetailIncome : public TfrmDocOperDetail {
    Q_OBJECT
public:
    TfrmDocOperDetailIncome(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOperDetailIncome() override;

    QString className() const override { return QStringLiteral("TfrmDocOperDetailIncome"); }

    void InitEditor() override;
    void ShowHeader() override;
    void BeforeSave() override;
    void InitNewHeader() override;
    void DeleteDocument() override;
    void EnsureEditing() override;
    void PrintStandard() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 1; }
    bool DeleteAllLines() override;
    void GoodsPicked(TfrmDetail_DETAIL& frame) override;
    void Correct() override;

    virtual void ShowDocumentTotals(TfrmDetail& frame);
    // Before a line is deleted: false when its quantity is no longer in stock
    // and the user gave up.
    virtual bool CheckLineDeletion(Query& lines, int lineKey);
    virtual bool ChooseGoodsByName(QString& values);
    virtual bool ChooseGoodsByCode(QString& values);
    virtual bool ChooseGoodsFromGroup(QString& values);

    // Adds goods through one of the choosing operations ("Добавить" menu).
    void AddGoods(bool (TfrmDocOperDetailIncome::*choose)(QString&));

    // The store price kind: 0 sale prices, 1 purchase prices.
    int storePrice() const { return m_storePrice; }

    QGroupBox* grpDat2 = nullptr;
    QLineEdit* edtDat2 = nullptr;
    QGroupBox* grpDat3 = nullptr;
    QLineEdit* edtDat3 = nullptr;
    QGroupBox* grpSum1 = nullptr;
    QLineEdit* edtSum1 = nullptr;
    QGroupBox* grpComment = nullptr;
    QLineEdit* edtComment = nullptr;

    QAction* actImport = nullptr;
    QMenu* ppmnImport = nullptr;
    QAction* mnitImportSpreadsheet = nullptr;
    QAction* mnitImportLocal = nullptr;
    QAction* mnitImportFtp = nullptr;
    QAction* mnitImportFlash = nullptr;

    QAction* actAdd = nullptr;
    QMenu* ppmnTvrAdd = nullptr;
    QAction* mnitAddByName = nullptr;
    QAction* mnitAddByCode = nullptr;
    QAction* mnitAddFromGroup = nullptr;
    // Hidden items of the lines grid's menu: Ctrl+Ins and Shift+Ins in the grid.
    QAction* mnitGridAddByCode = nullptr;
    QAction* mnitGridAddFromGroup = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableAddCommands();
    void PriceChanged(Field& field);

    int m_storePrice = 0;
};
