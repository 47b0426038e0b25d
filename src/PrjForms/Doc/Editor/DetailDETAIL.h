#pragma once

#include "Doc/Editor/Detail.h"
#include "core/Money.h"
#include "db/ColumnSums.h"
#include "Pick/Kibitz.h"
#include "trade/LinePrices.h"

#include <QPointer>

class TfrmVocsInsert;

// The lines frame bound to DETAIL and TVR: goods are picked with a picking
// panel laid over the name cell, the line prices follow the mark-up rule, and
// a goods' bar code can be written from a line (F9).
class TfrmDetail_DETAIL : public TfrmDetail {
    Q_OBJECT
public:
    TfrmDetail_DETAIL(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr, fb::Transaction* shared = nullptr);
    ~TfrmDetail_DETAIL() override;

    void StartColumnEdit(Field& field) override;
    void InitFrame() override;
    void InitNewLine() override;
    // Quantity, prices, the line's sums and the document's sums within what
    // the store keeps.
    void CheckLine(Query& lines) override;
    virtual void GoodsChosen(TfrmKibitz& picker);
    virtual void GoodsPickCancelled();
    virtual bool CreateGoodsFromPicker(TfrmKibitz& picker, const QString& text);

    // Appends a line without opening the picking panel (for code that fills it).
    void AppendLineQuietly();
    // Adds the goods as a line as a code scanned into the picking panel does
    // (with the quantity given: one piece, or a weight code's weight), without
    // the panel and without moving the focus. A new line not filled yet gives
    // way to it. False when a line being edited could not be written first.
    bool AddScannedGoods(int goods, Money quantity);
    // "Прописать штрих-код для этого товара".
    void SetGoodsBarcode();

    // How PROD and PERC follow each other (a mark-up unless the owner says otherwise).
    trade::PriceRule priceRule = trade::PriceRule::MarkUp;
    // The picking panel's class name (see CreateGoodsPicker).
    QString pickerClass;
    // Creates the new-goods dialog; "Добавить новый товар" by default.
    std::function<TfrmVocsInsert*(TdtmdlDataStoreProto&, QWidget*)> newGoodsDialog;
    // A name typed in the picker that matches nothing offers to create the goods.
    bool createGoods = false;
    // The goods key the picker gave last.
    int pickedGoods() const { return m_pickedGoods; }
    // The goods were picked by a scanned code: they go in with this quantity
    // (one piece, or a weight code's weight) without asking.
    bool pickedByScan() const { return m_scannedQuantity > Money(); }
    Money scannedQuantity() const { return m_scannedQuantity; }
    // The picking panel while it is open.
    TfrmKibitz* picker() const { return m_picker.data(); }

    std::function<void(TfrmDetail_DETAIL&)> OnAfterGoodsPicked;
    // After the mark-up rule has run for a changed price field (UCH, PERC or PROD).
    std::function<void(Field&)> OnLinePriceChanged;

    QAction* actSetBarcode = nullptr;

    // The lines' purchase and sale sums (columns 0 and 1), kept as lines change.
    const ColumnSums& lineSums() const { return *m_lineSums; }

protected:
    bool GridKey(int key, Qt::KeyboardModifiers modifiers) override;

private:
    void configureQuery();
    void priceChanged(Field& field);

    QPointer<TfrmKibitz> m_picker;
    QList<Field*> m_calcFields; // fields the calculation reads, for the current statement
    ColumnSums* m_lineSums = nullptr;
    int m_pickedGoods = 0;
    Money m_scannedQuantity;
    bool m_calculating = false;
    bool m_useBarcodes = false;
};
