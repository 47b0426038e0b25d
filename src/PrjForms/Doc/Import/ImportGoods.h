#pragma once

#include "trade/ImportedGoods.h"
#include "widgets/WindowBases.h"

#include <QList>

#include <functional>

class QPushButton;
class TdtmdlDataStoreProto;
class TfrmDingerF3_Intermediate;

// "Товары из импортируемого документа": every imported name beside the
// catalog goods it stands for with this partner. "Выбрать товар" (F2) pairs
// the current row's name with goods picked from the catalog, "Создать
// наименования" pairs every name still without goods with the catalog goods
// of exactly that name, made when there is none. OK gives every line the
// goods of its name (and, with goods codes in use, writes the codes read
// into the catalog); "Отмена" asks before giving up the import.
class TfrmImportGoods : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmImportGoods(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmImportGoods() override;

    QString className() const override { return QStringLiteral("TfrmImportGoods"); }

    // The lines to match (kept by the caller) and the partner whose pairs count.
    void Setup(QList<trade::ImportedLine>* lines, int partner);

    // The grid from the lines and the pairs stored.
    void BuildGrid();
    // "Выбрать товар" on the current row (not the header).
    void ChooseGoods();
    // "Создать наименования".
    void CreateNames();
    // OK: the lines' goods set from the rows, the codes stored.
    void Confirm();

    // The grid row of the first line of a name; -1 when there is none.
    int RowOfName(const QString& name) const;
    // The goods shown for a row (-1: none).
    int GoodsOfRow(int row) const;

    TfrmDingerF3_Intermediate* dinGoods = nullptr;
    QPushButton* btnChoose = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void reject() override;

private:
    void setRowGoods(int row, int goods, const QString& goodsName);

    TdtmdlDataStoreProto& m_dm;
    QList<trade::ImportedLine>* m_lines = nullptr;
    int m_partner = 0;
};

// How the matching asks the desktop; tests replace them. An empty member
// keeps the program's own.
struct TImportGoodsHooks {
    // Runs the dialog modally.
    std::function<void(TfrmImportGoods& dialog)> run;
    // Picks goods from the catalog with the caption shown; false when cancelled.
    std::function<bool(QWidget* owner, const QString& caption, int& goods)> pickGoods;
};
void SetImportGoodsHooks(const TImportGoodsHooks& hooks);

// Shows the lines for matching with the partner's goods; on OK every line's
// goods is set (-1 for a line left out) and the answer is true.
bool MatchImportedGoods(TdtmdlDataStoreProto& dm, QList<trade::ImportedLine>& lines, int partner, QWidget* owner = nullptr);
