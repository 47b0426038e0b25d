#pragma once

#include "Vocs/CostingSheet.h"
#include "Vocs/VocsTvr.h"
#include "core/Money.h"

#include <QHash>
#include <QList>
#include <QPair>

class QComboBox;
class TCostingRecipe;

// The costing catalog ("Калькуляция"): the articles (TVR.TYP 1) with their
// batch size, sale price and recipe (CALC_DETAIL: materials and their
// quantities for one batch, each with the price it was costed at), the cost
// of one unit recalculated from the materials' last prices.
//
// An article and its recipe lines are written in the list's transaction:
// recipe lines are written at once and kept only by the edit page's OK; its
// Cancel rolls both back. The recipe's grid is TCostingRecipe.
class TfrmVocsTvrCalc : public TfrmVocsTvr {
    Q_OBJECT
public:
    TfrmVocsTvrCalc(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmVocsTvrCalc() override;

    QString className() const override { return QStringLiteral("TfrmVocsTvrCalc"); }
    QString caption() const override { return QStringLiteral("Калькуляция"); }

    // The materials offered (every goods item not hidden), with a filter on
    // the upper-cased name; the selector is filled again.
    virtual void LoadMaterials(const QString& filter = QString());
    // The selector filled from the materials whose "name, unit" contains the filter.
    virtual void FilterMaterials(const QString& filter = QString());
    // The last prices of the recipe's materials, the date of the last
    // calculation, the recipe lines and the batch cost of the article shown.
    virtual void ShowCosting();

    // "Добавить": a new recipe line, its material chosen with the selector.
    void AddRecipeLine();
    // "Удалить": the current recipe line, after the question.
    void DeleteRecipeLine();
    // "Пересчитать": calc prices := last prices, the batch and unit cost
    // from the last prices, the calculation date today. Nothing is committed.
    void Recalculate();
    // The selector was left: the chosen material goes into the current line,
    // or the line goes.
    void EndChoice();
    // Enter, Tab and Shift+Tab in the recipe: the name cell (the selector on
    // a line without a material), then the quantity, then the next line; on
    // from the quantity of the last line a new line is added.
    void StepInRecipe(bool forward);

    // The article shown as the spreadsheet export writes it.
    CostingSheetData CostingCard();

    // The cached last price of a material (0 when it is not cached).
    Money CachedPrice(int material) const;
    // The texts of the selector's entries.
    QStringList selectorTexts() const;
    bool warningVisible() const;

    QLineEdit* edtKol = nullptr;
    QLineEdit* edtProd = nullptr;
    QLineEdit* edtUch = nullptr;
    QLineEdit* edtBatchCost = nullptr;
    QLabel* lblCalcDate = nullptr;
    QAction* actDecode = nullptr;
    // The recipe; its grid, selector, lines and commands "Добавить" and
    // "Пересчитать" are also reached from the page.
    TCostingRecipe* grpRecipe = nullptr;
    TDBGrid* dbgrdCalc = nullptr;
    QComboBox* cbbxTvrSelector = nullptr;
    Query* qryCalc = nullptr;
    QAction* actRecipeAdd = nullptr;
    QAction* actRecalc = nullptr;

protected:
    void BuildSelectSQL() override;
    void SetMode(bool browse, bool view, bool edit) override;
    void PrepareRecord() override;
    void NewRecord() override;
    bool BeforePost() override;
    void AfterEditDone() override;
    QList<TGridColumn> GridColumns() const override;

private:
    int articleKey() const;
    void CopyRecipe(int prototype);
    void ShowBatchCost(Money cost);
    void ShowNumbers();
    Money EditedMoney(QLineEdit* edit) const;

    bool m_recalculated = false;
    int m_copiedFrom = 0;
};
