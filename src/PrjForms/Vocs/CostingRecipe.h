#pragma once

#include "Vocs/CostingSheet.h"
#include "core/Money.h"

#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QComboBox;
class QKeyEvent;
class QToolBar;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

namespace trade {
struct Costing;
}

// The recipe of a costing card ("Состав комплектующих (сырья) для партии"):
// the grid of an article's materials (CALC_DETAIL) with their quantities for
// one batch and the prices they were costed at, next to each material's last
// price and the line's sum at it; lines whose costed price is not the last
// price are marked and the warning under the grid says so. Lines are
// written at once in the catalog list's transaction, so they are kept or
// rolled back with the article. A line's material is chosen with the
// selector laid over its name cell (a name not found can be added to the
// catalog); Enter and Tab move name → quantity → next line.
//
// Questions, errors and the new-goods dialog belong to the page; the grid's
// layout is saved under the page's class name.
class TCostingRecipe : public QGroupBox {
    Q_OBJECT
public:
    TCostingRecipe(TdtmdlDataStoreProto& dm, fb::Transaction& listTransaction, QWidget* page, const QString& layoutOwner,
                   QWidget* parent);

    // The article the lines belong to (the page's current row).
    std::function<int()> articleKey;
    // Whether the page is editing its record: only then are lines changed.
    std::function<bool()> editing;

    // "name, unit" as the recipe shows goods.
    static QString MaterialText(const QString& name, const QString& unit);

    // The materials offered (every goods item not hidden), with a filter on
    // the upper-cased name; the selector is filled again.
    void LoadMaterials(const QString& filter = QString());
    // The selector filled from the materials whose "name, unit" contains the filter.
    void FilterMaterials(const QString& filter = QString());
    // The last prices of the article's materials read afresh and its lines shown.
    void ShowArticle(int article);
    // The prototype's lines written for the article, their last prices cached.
    void CopyFrom(int prototype, int article);
    // The lines closed, the selector hidden (the edit page is left).
    void CloseArticle();
    // The grid editable and the recipe's commands enabled while editing.
    void setEditable(bool edit);
    // The line being edited is written.
    void PostEdited();
    // The lines as the spreadsheet export writes them.
    QList<CostingSheetData::Line> Lines();

    // "Добавить": a new line, its material chosen with the selector.
    void AddLine();
    // "Удалить": the current line, after the question.
    void DeleteLine();
    // Calc prices := the materials' last prices read afresh (the line being
    // edited written first); the costing of the batch given from them.
    // Nothing is committed.
    trade::Costing Recalculate(Money batch);
    // The selector was left: the chosen material goes into the current line,
    // or the line goes.
    void EndChoice();
    // Enter, Tab and Shift+Tab in the recipe: the name cell (the selector on
    // a line without a material), then the quantity, then the next line; on
    // from the quantity of the last line a new line is added.
    void Step(bool forward);

    // The cached last price of a material (0 when it is not cached).
    Money CachedPrice(int material) const;
    // The texts of the selector's entries.
    QStringList selectorTexts() const;
    bool warningVisible() const;

    QToolBar* tlbarRecipe = nullptr;
    QAction* actRecipeAdd = nullptr;
    QAction* actRecipeDelete = nullptr;
    QAction* actRecalc = nullptr;
    QAction* actExport = nullptr;
    QWidget* pnlWarning = nullptr;
    TDBGrid* dbgrdCalc = nullptr;
    QComboBox* cbbxTvrSelector = nullptr;
    Query* qryCalc = nullptr;

    // The lines' query goes, before the list's transaction it works in (the
    // page is closing).
    void dropQuery();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Material {
        QString text; // name + ", " + unit
        int key;
    };
    bool inEditMode() const { return editing && editing(); }
    // 1 for a key that moves on in the recipe, -1 for one that moves back, else 0.
    static int RecipeStep(const QKeyEvent& key);
    // The recipe's columns that Tab stops at (logical, in visual order).
    QList<int> RecipeStops() const;
    // Reads the material's last price into the cache.
    void CacheLastPrice(int material);
    // The cache's price of the material becomes this one.
    void RememberLastPrice(int material, Money price);
    void OpenSelector();
    void buildLines();

    TdtmdlDataStoreProto& m_dm;
    fb::Transaction& m_transaction;
    QWidget* m_page;
    QString m_layoutOwner;
    QList<Material> m_materials;
    QHash<int, QString> m_names; // every goods item: "name, unit"
    QList<QPair<int, Money>> m_lastPrices;
    QString m_typed;
    int m_chosen = -1;
    bool m_enterPressed = false;
    bool m_choosing = false;
};
