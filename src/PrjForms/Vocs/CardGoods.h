#pragma once

#include "trade/StockCards.h"
#include "widgets/WindowBases.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class TdtmdlDataStoreProto;
class TCardGoodsModel;

// The goods card: every document line that moved one goods item, newest
// first, the issues of a day as one row with the day's total, the stock left
// after each row; "Документ" opens the document of the current row.
class TfrmCardGoods : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmCardGoods(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmCardGoods() override;

    QString className() const override { return QStringLiteral("TfrmCardGoods"); }

    // Reads the goods item's name, stock and lines.
    void Fill(int goodsKey);
    // "Документ": the document of the current row.
    void OpenDocument();

    const QList<trade::CardLine>& lines() const;
    // The text a cell shows.
    QString cellText(int row, int column) const;

    QLabel* lblName = nullptr;
    QLabel* lblRest = nullptr;
    QTableView* grdLines = nullptr;
    QPushButton* btnDoc = nullptr;
    QPushButton* btnExit = nullptr;

private:
    TdtmdlDataStoreProto& m_dm;
    TCardGoodsModel* m_model = nullptr;
};

// Creates the card owned by the window, fills it and shows it modally,
// maximized (VocsModal); it frees itself when closed.
void ShowGoodsCard(TdtmdlDataStoreProto& dm, QWidget* owner, int goodsKey);

// The head of a goods card: the goods' name, stretching, and its stock beside
// it, both in bold, in a row added to the layout.
struct TGoodsCardHead {
    QLabel* name = nullptr;
    QLabel* rest = nullptr;
};
TGoodsCardHead AddGoodsCardHead(QBoxLayout* layout, QWidget* parent, const QString& nameObject, const QString& restObject);
