#pragma once

#include <functional>

#include "Vocs/Vocs.h"

#include <QList>

class QTabBar;

// The goods catalog (page "Товары", table TVR) with its price-tag page.
class TfrmVocsTvr : public TfrmVocs {
    Q_OBJECT
public:
    TfrmVocsTvr(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmVocsTvr() override;

    QString className() const override { return QStringLiteral("TfrmVocsTvr"); }
    QString caption() const override { return QStringLiteral("Товары"); }

    // The picker of goods: its OK button reads "Выбрать".
    bool PickRecord(int& key) override;

    // "Новый подобный": a new item like the current one.
    void AddLike();
    // Opens the groups picker for the group field.
    void PickGroup();

    // Price tags.
    void ShowPriceTags();
    void HidePriceTags();
    void MarkPriceTag();
    // Prepares the price-tag document of the marked goods, prints it and
    // deletes it, whatever the printing did; returns its key (0 when nothing
    // was prepared).
    int PrintPriceTags();
    // The print step of the prepared document (tests give their own).
    virtual void PrintPriceTagDocument(int document);
    static void SetPriceTagPrinter(std::function<void(int)> printer);
    bool onPriceTagPage() const;
    const QList<int>& markedGoods() const { return m_marked; }
    // Key of the prototype while a "Новый подобный" row is open, else 0.
    int prototypeKey() const { return m_prototype; }

    QLineEdit* edtName = nullptr;
    QLineEdit* edtEI = nullptr;
    QLineEdit* edtBarcode = nullptr;
    QLineEdit* edtGroup = nullptr;
    QCheckBox* chkUslug = nullptr;
    QCheckBox* chkMinus = nullptr;
    QLineEdit* edtKved = nullptr;
    QLabel* lblBarcode = nullptr;
    QLabel* lblGroup = nullptr;
    QLabel* lblKved = nullptr;

    QAction* actImport = nullptr;
    QAction* actAddLike = nullptr;
    QAction* actPriceTags = nullptr;

    QWidget* tsPrintPriceTag = nullptr;
    QTabBar* tabsPriceTag = nullptr;
    TDBGrid* dbgrdPriceTag = nullptr;
    QLineEdit* edtPriceTagFilter = nullptr;
    QPushButton* btnPrintTags = nullptr;
    QPushButton* btnMarkTag = nullptr;
    QPushButton* btnBackFromTags = nullptr;
    Query* qryPriceTag = nullptr;

protected:
    void BuildSelectSQL() override;
    void SetMode(bool browse, bool view, bool edit) override;
    void PrepareRecord() override;
    void NewRecord() override;
    bool BeforePost() override;
    void AfterEditDone() override;
    QList<TGridColumn> GridColumns() const override;
    void ListOpened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPriceTagPage();
    void refreshPriceTags();

    bool m_useBarcodes = false;
    bool m_groupsEnabled = true;
    bool m_salePrices = true;
    bool m_hryvnia = false;
    int m_prototype = 0;
    bool m_pickingGroup = false;
    QList<int> m_marked;
    QString m_priceTagFilter;
};
