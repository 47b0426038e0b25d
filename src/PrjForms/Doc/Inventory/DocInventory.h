#pragma once

#include "Doc/Editor/DocOperDetail.h"
#include "core/Money.h"

#include <optional>

class ColumnSums;
class QGroupBox;
class QLineEdit;

// The stocktaking editor ("Переучет", OPER.TYP 15). A new stocktaking takes
// one line per goods item in stock (all goods, or one group when groups are
// on) with its book quantity and stock price; the user enters the counted
// quantities, by hand or by code; the surplus and shortage of each line and
// their money totals follow. "Завершить" books the differences as an
// incoming and an outgoing document and closes the stocktaking for good: a
// completed one opens read-only.
class TfrmDocInventory : public TfrmDocOperDetail {
    Q_OBJECT
public:
    TfrmDocInventory(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocInventory() override;

    QString className() const override { return QStringLiteral("TfrmDocInventory"); }

    void InitEditor() override;
    void ApplyMode() override;
    void ShowHeader() override;
    void SetEditable(bool on) override;
    void ConfigureQueries() override;
    void InitNewHeader() override;
    void EnsureEditing() override;
    // The header's totals from the lines as the database holds them: the
    // money of the differences, not the goods sums of the lines.
    void WriteSums() override;
    // Surplus and shortage come from the counts, not the lines' prices.
    void FollowLineTotals() override { }
    void Correct() override;
    void PrintStandard() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 2; }
    void GoodsPicked(TfrmDetail_DETAIL& frame) override;

    virtual void ShowStocktakingTotals(TfrmDetail& frame);
    virtual void SetStocktakingColumns(TfrmDetail& frame);

    // The lines of a new stocktaking from the stock cards (the group's goods
    // when given), with the progress window "Загрузка товара...".
    void FillStocktakingLines(std::optional<int> group);
    // "Найти товар по коду" (F7).
    void FindGoodsByCode();
    // "Завершить": asks, books the differences and closes the window.
    void Complete();
    // "Экспортировать список товара для переучета…".
    void ExportCountingList();

    // The stocktaking is completed (INT1 1).
    bool isCompleted() const;
    Money surplusTotal() const { return m_surplus; }
    Money shortageTotal() const { return m_shortage; }

    QGroupBox* grpComment = nullptr;
    QLineEdit* edtComment = nullptr;
    QAction* actComplete = nullptr;
    QAction* actExport = nullptr;
    QMenu* ppmnExport = nullptr;
    QAction* mnitExportSheet = nullptr;
    QAction* actSearch = nullptr;
    QMenu* ppmnSearch = nullptr;
    QAction* mnitFindByCode = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A scanned code counts its goods: the line's counted quantity grows by
    // one piece (or the weight), as counting by code does.
    void AddScannedGoods(const TScanDetector::Scan& scan, int goods, Money quantity) override;
    bool ScansWanted() const override;

private:
    void CalcDifferences(Query& query);
    void ShowCommands();

    ColumnSums* m_sums = nullptr; // money of the surpluses and shortages
    QList<Field*> m_fields; // KOL, KOL2, PROD, SUch, SProd, SurplusSum, ShortageSum
    Money m_surplus;
    Money m_shortage;
    bool m_useCodes = false;
};
