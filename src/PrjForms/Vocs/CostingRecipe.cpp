/*
 * TCostingRecipe is the recipe group box of a costing page. It is a grid over the CALC_DETAIL
 * lines of one article, read and written in the list page's transaction. ShowArticle fills a
 * per-material last-price cache and then opens the lines, whose calculated fields read that cache.
 * AddLine appends a placeholder line and shows an editable combo over its name cell. EndChoice
 * turns the typed or picked text into a material and writes it with its last price. Enter and Tab
 * move between the name and quantity cells through Step. Recalculate rereads the prices and
 * rewrites every calc price that differs. A warning panel shows when a calc price differs from the
 * cached last price. LoadMaterials fills the selector and the name map; dropQuery must run before
 * the page's widgets go.
 */
#include "Vocs/CostingRecipe.h"

#include "Vocs/VocsInsertTvr.h"
#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Production.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/GridLayout.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

namespace {

const QColor kWarningColor(0xff, 0xc0, 0xc0);

// Rows whose calc price differs from the last price, in the warning colour.
// The keys that move on from a cell (Enter, Tab, Shift+Tab) go to the recipe
// before the cell editor sees them.
class CostingRowDelegate : public QStyledItemDelegate {
public:
    // Qt installs the delegate as event filter on each cell editor it creates. The override below
    // therefore sees editor keys before the editor does.
    CostingRowDelegate(Query* query, QObject* parent) : QStyledItemDelegate(parent), m_query(query) { }

    std::function<bool(QWidget* editor, const QKeyEvent& key)> onEditorKey;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && onEditorKey) {
            auto* editor = qobject_cast<QWidget*>(object);
            // A key that onEditorKey handles is eaten. Any other key keeps the normal delegate
            // behaviour.
            if (editor && onEditorKey(editor, *static_cast<QKeyEvent*>(event)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The fields are looked up on every paint, so a closed query or one without these fields
        // paints rows plainly.
        Field* uch = m_query->isOpen() ? m_query->findField(QStringLiteral("UCH")) : nullptr;
        Field* last = m_query->isOpen() ? m_query->findField(QStringLiteral("LastPrice")) : nullptr;
        if (!uch || !last)
            return;
        const double a = m_query->rowValue(index.row(), uch->index()).toDouble();
        const double b = m_query->rowValue(index.row(), last->index()).toDouble();
        // The two prices are compared as Money values, not as raw doubles. A differing row gets
        // the warning background, and its text sinks to the bottom of the cell with the horizontal
        // alignment kept.
        if (Money::fromDouble(a) != Money::fromDouble(b)) {
            option->backgroundBrush = kWarningColor;
            option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignBottom;
        }
    }

private:
    Query* m_query;
};

} // namespace

TCostingRecipe::TCostingRecipe(TdtmdlDataStoreProto& dm, fb::Transaction& listTransaction, QWidget* page,
                               const QString& layoutOwner, QWidget* parent)
    : QGroupBox(QStringLiteral("Состав комплектующих (сырья) для партии"), parent), m_dm(dm), m_transaction(listTransaction),
      m_page(page), m_layoutOwner(layoutOwner)
{
    auto* recipeLayout = new QVBoxLayout(this);
    tlbarRecipe = new QToolBar(this);
    actRecipeAdd = tlbarRecipe->addAction(QStringLiteral("Добавить"));
    actRecipeDelete = tlbarRecipe->addAction(QStringLiteral("Удалить"));
    actRecalc = tlbarRecipe->addAction(QStringLiteral("Пересчитать"));
    actExport = tlbarRecipe->addAction(QStringLiteral("Экспорт"));
    actExport->setToolTip(QStringLiteral("Отправить в Excel-документ"));
    recipeLayout->addWidget(tlbarRecipe);
    dbgrdCalc = new TDBGrid(this);
    dbgrdCalc->setObjectName(QStringLiteral("dbgrdCalc"));
    dbgrdCalc->setMinimumHeight(200);
    recipeLayout->addWidget(dbgrdCalc, 1);
    pnlWarning = new QWidget(this);
    pnlWarning->setObjectName(QStringLiteral("pnlWarning"));
    auto* warningLayout = new QHBoxLayout(pnlWarning);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    auto* sample = new QLabel(pnlWarning);
    sample->setFixedSize(24, 14);
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, kWarningColor);
    sample->setPalette(palette);
    warningLayout->addWidget(sample);
    warningLayout->addWidget(
        new QLabel(QStringLiteral("- последняя цена не соответствует цене расчета себестоимости"), pnlWarning), 1);
    recipeLayout->addWidget(pnlWarning);
    pnlWarning->hide();
    connect(actRecipeAdd, &QAction::triggered, this, [this] { AddLine(); });
    connect(actRecipeDelete, &QAction::triggered, this, [this] { DeleteLine(); });

    // A child of the grid's viewport, so it can be placed with the viewport coordinates that
    // visualRect returns.
    cbbxTvrSelector = new QComboBox(dbgrdCalc->viewport());
    cbbxTvrSelector->setObjectName(QStringLiteral("cbbxTvrSelector"));
    cbbxTvrSelector->setEditable(true);
    // Typed text never becomes a new item. An unknown text is handled by EndChoice instead.
    cbbxTvrSelector->setInsertPolicy(QComboBox::NoInsert);
    cbbxTvrSelector->setMaxVisibleItems(8);
    cbbxTvrSelector->hide();
    cbbxTvrSelector->installEventFilter(this);
    // Records a pick from the drop-down list. After Enter, EndChoice has already resolved the
    // choice, so a late activation must not overwrite it.
    connect(cbbxTvrSelector, &QComboBox::textActivated, this, [this](const QString&) {
        if (!m_enterPressed)
            m_chosen = cbbxTvrSelector->currentIndex();
    });
    connect(cbbxTvrSelector, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Filters the list while typing during a choice. Text equal to the item just picked is
        // left alone, so picking does not refilter. Rebuilding the items resets the edit text and
        // caret, so both are put back with signals blocked to avoid re-entry. The earlier pick no
        // longer applies and is forgotten.
        if (!m_choosing || (m_chosen >= 0 && m_chosen < cbbxTvrSelector->count() && text == cbbxTvrSelector->itemText(m_chosen)))
            return;
        QLineEdit* edit = cbbxTvrSelector->lineEdit();
        const int caret = edit->cursorPosition();
        const QSignalBlocker block(cbbxTvrSelector);
        FilterMaterials(text);
        cbbxTvrSelector->setCurrentIndex(-1);
        edit->setText(text);
        edit->setCursorPosition(caret);
        m_typed = text;
        m_chosen = -1;
    });
    buildLines();
}

// The recipe lines, in the list's transaction.
void TCostingRecipe::buildLines()
{
    // Owned by this box, and deleted early by dropQuery.
    qryCalc = new Query(m_transaction, this);
    qryCalc->sql = QStringList{QStringLiteral("SELECT D.*"), QStringLiteral("FROM CALC_DETAIL D"),
                               QStringLiteral("WHERE D.LKOP=:PRKEY"), QStringLiteral("ORDER BY D.PRKEY")};
    qryCalc->insertSql = QStringList{QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,TVR,KOL,UCH,LKOP)"),
                                     QStringLiteral("VALUES (:PRKEY,:TVR,:KOL,:UCH,:LKOP)")};
    qryCalc->modifySql = QStringList{QStringLiteral("UPDATE CALC_DETAIL SET TVR=:TVR,KOL=:KOL,UCH=:UCH,LKOP=:LKOP"),
                                     QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
    qryCalc->deleteSql = QStringList{QStringLiteral("DELETE FROM CALC_DETAIL WHERE PRKEY=:OLD_PRKEY")};
    qryCalc->refreshSql = QStringList{QStringLiteral("SELECT * FROM CALC_DETAIL WHERE PRKEY=:PRKEY")};
    Field& fullName = qryCalc->addCalculatedField(QStringLiteral("FullName"), fb::ValueKind::Text);
    fullName.displayLabel = QStringLiteral("Наименование");
    qryCalc->addCalculatedField(QStringLiteral("Summa"), fb::ValueKind::Float);
    qryCalc->addCalculatedField(QStringLiteral("LastPrice"), fb::ValueKind::Float);
    // Each row gets its name from m_names and its last price from the cache, never from the
    // database. Summa is the quantity times the last price: KOL 2.5 at 40.00 gives 100.00. The
    // panel is only ever shown here and in afterPost; ShowArticle hides it.
    qryCalc->onCalcFields = [this](Query& q) {
        const int material = int(q.field(QStringLiteral("TVR")).asInteger());
        const Money last = CachedPrice(material);
        q.field(QStringLiteral("FullName")).setValue(m_names.value(material));
        q.field(QStringLiteral("LastPrice")).setMoney(last);
        q.field(QStringLiteral("Summa")).setMoney(q.field(QStringLiteral("KOL")).asMoney() * last);
        // A line half way through its editing (material set, its price not yet) warns of nothing.
        if (!q.isEditing() && q.field(QStringLiteral("UCH")).asMoney() != last)
            pnlWarning->show();
    };
    // A calc price written by a post that differs from the cached last price shows the warning at
    // once.
    qryCalc->afterPost = [this](Query& q) {
        if (q.field(QStringLiteral("UCH")).asMoney() != q.field(QStringLiteral("LastPrice")).asMoney())
            pnlWarning->show();
    };
    // A line gets its key and its article just before it is first written.
    qryCalc->beforePost = [this](Query& q) {
        // A key that is null or 0 marks a line not yet written. It gets a new CALC_DETAIL key, and
        // LKOP is taken from articleKey, or 0 when no callback is set.
        Field& key = q.field(QStringLiteral("PRKEY"));
        if (key.isNull() || key.asInteger() == 0) {
            key.setValue(m_dm.NextKey(QStringLiteral("CALC_DETAIL")));
            q.field(QStringLiteral("LKOP")).setValue(articleKey ? articleKey() : 0);
        }
    };
    connect(qryCalc, &Query::opened, this, [this] {
        const StoreOptions options(m_dm);
        // Display formats follow the store options in force at each open. UCH is read-only in the
        // grid, so only EndChoice and Recalculate set the calc price.
        qryCalc->field(QStringLiteral("KOL")).displayFormat = options.DisplayFormat(RoundingRow::Quantity);
        for (const char* name : {"UCH", "Summa", "LastPrice"})
            qryCalc->field(QLatin1String(name)).displayFormat = options.DisplayFormat(RoundingRow::PurchasePrice);
        qryCalc->field(QStringLiteral("UCH")).readOnly = true;
        qryCalc->field(QStringLiteral("KOL")).displayLabel = QStringLiteral("Кол-во");
    });
    dbgrdCalc->setQuery(qryCalc);
    auto* delegate = new CostingRowDelegate(qryCalc, dbgrdCalc);
    delegate->onEditorKey = [this, delegate](QWidget* editor, const QKeyEvent& key) {
        // Only Enter, Tab and Shift+Tab are taken over. Every other key goes to the editor as
        // usual.
        const int step = RecipeStep(key);
        if (step == 0)
            return false;
        // The text is written into the line and the editor closed before moving on;
        // a text the line refuses keeps its editor open.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // An editor still open after the commit means the value was refused, so the cell is not
        // left.
        if (!dbgrdCalc->isEditorOpen())
            Step(step > 0);
        return true;
    };
    dbgrdCalc->setItemDelegate(delegate);
    SetGridColumns(dbgrdCalc,
                   {{QStringLiteral("FullName"), Qt::AlignLeft, QStringLiteral("Наименование"), 356},
                    {QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Кол-во")},
                    {QStringLiteral("UCH"), Qt::AlignRight, QStringLiteral("Цена расчета"), 115},
                    {QStringLiteral("Summa"), Qt::AlignRight, QStringLiteral("Сумма")},
                    {QStringLiteral("LastPrice"), Qt::AlignRight, QStringLiteral("Последняя цена"), 115}});
    // Restores the saved column layout under m_layoutOwner. The grid's focus-out handler saves it
    // again.
    LoadGridLayout(m_layoutOwner, *dbgrdCalc, m_dm);
    dbgrdCalc->installEventFilter(this);
}

// Other methods use qryCalc without a null check, so none of them may run after this.
void TCostingRecipe::dropQuery()
{
    // Nothing reaches the lines any more while the page's widgets go.
    dbgrdCalc->removeEventFilter(this);
    cbbxTvrSelector->removeEventFilter(this);
    delete qryCalc;
    qryCalc = nullptr;
}

QString TCostingRecipe::MaterialText(const QString& name, const QString& unit)
{
    // Name and unit joined and cut to 255 characters: "Мука" and "кг" give "Мука, кг".
    return (name + QStringLiteral(", ") + unit).left(255);
}

// The first pass builds the selectable materials. It leaves out names beginning with "?" and keeps
// only names containing the filter, ignoring case. An empty filter keeps all.
void TCostingRecipe::LoadMaterials(const QString& filter)
{
    Query q(m_dm.dbMain);
    q.sql = QStringList{QStringLiteral("SELECT T.PRKEY, T.LNAM, T.EI FROM TVR T"), QStringLiteral("WHERE (NOT T.LNAM LIKE '?%')"),
                        QStringLiteral("ORDER BY T.LNAM")};
    q.transaction().startIfNeeded();
    q.open();
    m_materials.clear();
    const QString upper = filter.toUpper();
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.field(1).asString();
        if (!filter.isEmpty() && !name.toUpper().contains(upper))
            continue;
        m_materials.append({MaterialText(name, q.field(2).asString()), int(q.field(0).asInteger())});
    }
    // Every goods item by its key, hidden ones included: what the recipe lines show.
    q.close();
    q.sql = QStringList{QStringLiteral("SELECT PRKEY,EI,LNAM FROM TVR T")};
    q.open();
    m_names.clear();
    for (q.first(); !q.eof(); q.next())
        m_names.insert(int(q.field(0).asInteger()), MaterialText(q.field(2).asString(), q.field(1).asString()));
    q.close();
    // The materials are read in dbMain's transaction, which is committed here. The selector is
    // then refilled with every loaded material.
    q.transaction().commit();
    FilterMaterials();
}

void TCostingRecipe::FilterMaterials(const QString& filter)
{
    // Blocked so that clearing and adding items does not fire editTextChanged back into the
    // filtering.
    const QSignalBlocker block(cbbxTvrSelector);
    cbbxTvrSelector->clear();
    const QString upper = filter.toUpper();
    for (const Material& m : m_materials) {
        // Here the filter is matched against the full "name, unit" text, not only the name as in
        // LoadMaterials.
        if (filter.isEmpty() || m.text.toUpper().contains(upper))
            cbbxTvrSelector->addItem(m.text, m.key);
    }
}

QStringList TCostingRecipe::selectorTexts() const
{
    QStringList texts;
    for (int i = 0; i < cbbxTvrSelector->count(); ++i)
        texts << cbbxTvrSelector->itemText(i);
    return texts;
}

// Linear search. A material not cached gives a default Money.
Money TCostingRecipe::CachedPrice(int material) const
{
    for (const auto& [key, price] : m_lastPrices) {
        if (key == material)
            return price;
    }
    return Money();
}

bool TCostingRecipe::warningVisible() const
{
    return !pnlWarning->isHidden();
}

void TCostingRecipe::CacheLastPrice(int material)
{
    RememberLastPrice(material, trade::MaterialLastPrice(m_dm, material));
}

void TCostingRecipe::RememberLastPrice(int material, Money price)
{
    // Updates an existing entry or appends one, so the cache holds each material at most once.
    for (auto& [key, cached] : m_lastPrices) {
        if (key == material) {
            cached = price;
            return;
        }
    }
    m_lastPrices.append({material, price});
}

// The cache is rebuilt before the lines are opened, because the calculated fields of every loaded
// row read it. A key press left over from an earlier choice is forgotten, and the warning starts
// hidden.
void TCostingRecipe::ShowArticle(int article)
{
    m_enterPressed = false;
    pnlWarning->hide();
    m_lastPrices.clear();
    {
        Query q(m_transaction);
        q.sql = QStringList{QStringLiteral("SELECT DISTINCT D.TVR"), QStringLiteral("FROM CALC_DETAIL D"),
                            QStringLiteral("WHERE D.LKOP=:PRKEY"), QStringLiteral("ORDER BY D.TVR")};
        q.setParam(QStringLiteral("PRKEY"), article);
        m_transaction.startIfNeeded();
        q.open();
        QList<int> materials;
        for (q.first(); !q.eof(); q.next())
            materials << int(q.field(0).asInteger());
        q.close();
        // All prices come in one call. A material the call leaves out is cached with a default
        // Money.
        const QHash<int, Money> prices = trade::MaterialLastPrices(m_dm, materials);
        for (const int material : materials)
            m_lastPrices.append({material, prices.value(material)});
    }
    qryCalc->close();
    qryCalc->setParam(QStringLiteral("PRKEY"), article);
    qryCalc->open();
}

// qryCalc is not reopened here; the copied lines show at the next ShowArticle. Their last prices
// are cached in advance.
void TCostingRecipe::CopyFrom(int prototype, int article)
{
    // The article is not committed yet: its recipe is written in the list's transaction.
    const QList<int> materials = trade::CopyRecipe(m_transaction, prototype, article);
    const QHash<int, Money> prices = trade::MaterialLastPrices(m_dm, materials);
    for (const int material : materials)
        RememberLastPrice(material, prices.value(material));
}

void TCostingRecipe::CloseArticle()
{
    // A pending edit is dropped, not written.
    if (qryCalc->isEditing())
        qryCalc->cancel();
    qryCalc->close();
    cbbxTvrSelector->hide();
}

void TCostingRecipe::setEditable(bool edit)
{
    dbgrdCalc->setEditable(edit);
    tlbarRecipe->setEnabled(edit);
}

void TCostingRecipe::PostEdited()
{
    if (qryCalc->isEditing())
        qryCalc->post();
}

// Walks every line and returns to the row that was current. A closed query yields an empty list.
QList<CostingSheetData::Line> TCostingRecipe::Lines()
{
    QList<CostingSheetData::Line> lines;
    const int kept = qryCalc->recNo();
    for (qryCalc->first(); qryCalc->isOpen() && !qryCalc->eof(); qryCalc->next())
        lines.append({qryCalc->field(QStringLiteral("FullName")).asString(), qryCalc->field(QStringLiteral("KOL")).asMoney(),
                      qryCalc->field(QStringLiteral("UCH")).asMoney(), qryCalc->field(QStringLiteral("Summa")).asMoney(),
                      qryCalc->field(QStringLiteral("LastPrice")).asMoney()});
    if (kept >= 0)
        qryCalc->moveTo(kept);
    return lines;
}

// The placeholder line is written at once with quantity and calc price 0 and no material.
// beforePost gives it its key and article. If this fails, the pending edit is cancelled and no
// selector opens.
void TCostingRecipe::AddLine()
{
    if (!inEditMode())
        return;
    try {
        if (qryCalc->isEditing())
            qryCalc->post();
        qryCalc->append();
        qryCalc->field(QStringLiteral("KOL")).setValue(0);
        qryCalc->field(QStringLiteral("UCH")).setValue(0);
        qryCalc->post();
    } catch (const std::exception& e) {
        if (qryCalc->isEditing())
            qryCalc->cancel();
        ShowErrorMessage(m_page, e);
        return;
    }
    dbgrdCalc->setFocus();
    OpenSelector();
}

// The combo covers the name cell of the current line and is as wide as the name column. Grid
// editing is off during the choice, so keys cannot open a cell editor under the combo. The list
// starts complete, with empty text.
void TCostingRecipe::OpenSelector()
{
    const int column = 0; // the name column
    const QModelIndex index = dbgrdCalc->model()->index(qryCalc->recNo(), column);
    dbgrdCalc->setCurrentIndex(index);
    dbgrdCalc->scrollTo(index);
    const QRect cell = dbgrdCalc->visualRect(index);
    cbbxTvrSelector->setGeometry(cell.left(), cell.top(), dbgrdCalc->columnWidth(column), cell.height());
    dbgrdCalc->setEditable(false);
    m_choosing = true;
    m_enterPressed = false;
    FilterMaterials();
    {
        const QSignalBlocker block(cbbxTvrSelector);
        cbbxTvrSelector->setCurrentIndex(-1);
        cbbxTvrSelector->setEditText(QString());
    }
    m_typed.clear();
    m_chosen = -1;
    cbbxTvrSelector->show();
    cbbxTvrSelector->setFocus();
}

// The material is resolved in this order. First, the current item, if its text still equals the
// edit text. Next, the item picked from the list. Last, an item matching the text exactly but
// ignoring case. Typing "мука, кг" with an item "Мука, кг" and nothing picked ends in the third
// case.
void TCostingRecipe::EndChoice()
{
    if (!m_choosing)
        return;
    m_choosing = false;
    const QString text = cbbxTvrSelector->currentText();
    int material = 0;
    const int current = cbbxTvrSelector->currentIndex();
    if (current >= 0 && cbbxTvrSelector->itemText(current) == text)
        material = cbbxTvrSelector->itemData(current).toInt();
    else if (m_chosen >= 0 && m_chosen < cbbxTvrSelector->count())
        material = cbbxTvrSelector->itemData(m_chosen).toInt();
    else if (const int exact = cbbxTvrSelector->findText(text, Qt::MatchFixedString); exact >= 0 && !text.isEmpty())
        material = cbbxTvrSelector->itemData(exact).toInt();
    // A non-empty text matching no item offers to create a goods item. A created key is used after
    // the name map is reloaded.
    if (material == 0 && !text.trimmed().isEmpty()) {
        const int answer = Messages().question(m_page, QStringLiteral("Создание"), QStringLiteral("Создать новый товар?"),
                                               MessageService::Yes | MessageService::No, MessageService::Yes);
        if (answer == MessageService::Yes) {
            int key = 0;
            auto* dialog = new TfrmVocsInsertTvr(m_dm, m_page);
            if (dialog->AddByName(text.trimmed(), key) && key != 0) {
                LoadMaterials();
                material = key;
            }
        }
    }
    cbbxTvrSelector->hide();
    dbgrdCalc->setEditable(inEditMode());
    try {
        // With no material, the current line is deleted, which removes AddLine's placeholder.
        // Otherwise the line gets the material, quantity 0 and the freshly read last price as calc
        // price.
        if (qryCalc->isOpen() && !qryCalc->isEmpty()) {
            if (material == 0) {
                qryCalc->deleteRow();
            } else {
                CacheLastPrice(material);
                EnsureDatasetEditing(*qryCalc);
                qryCalc->field(QStringLiteral("TVR")).setValue(material);
                qryCalc->field(QStringLiteral("KOL")).setValue(0);
                qryCalc->field(QStringLiteral("UCH")).setMoney(CachedPrice(material));
                qryCalc->post();
            }
        }
    } catch (const std::exception& e) {
        if (qryCalc->isEditing())
            qryCalc->cancel();
        ShowErrorMessage(m_page, e);
    }
    dbgrdCalc->setFocus();
    // Focus goes to model column 1 of the current line, the quantity in the column list set in
    // buildLines.
    if (qryCalc->recNo() >= 0)
        dbgrdCalc->setCurrentIndex(dbgrdCalc->model()->index(qryCalc->recNo(), 1));
}

// Returns +1 for Enter/Return and Tab, and -1 for Shift+Tab or Backtab. Any other key, or the same
// keys with other modifiers, gives 0. The keypad flag is masked out, so keypad Enter counts.
int TCostingRecipe::RecipeStep(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier ? 1 : 0;
    case Qt::Key_Tab:
        return mods == Qt::NoModifier ? 1 : mods == Qt::ShiftModifier ? -1 : 0;
    case Qt::Key_Backtab:
        return (mods & ~Qt::ShiftModifier) == Qt::NoModifier ? -1 : 0;
    default:
        return 0;
    }
}

// Returns the logical columns of the visible name and quantity columns, in visual order. Hidden
// ones are never stopped at.
QList<int> TCostingRecipe::RecipeStops() const
{
    QList<int> stops;
    for (int v = 0; v < dbgrdCalc->gridColumnCount(); ++v) {
        const int logical = dbgrdCalc->logicalColumn(v);
        const QString field = dbgrdCalc->columnFieldName(logical);
        if (!dbgrdCalc->isColumnHidden(logical)
            && (field.compare(QStringLiteral("FullName"), Qt::CaseInsensitive) == 0
                || field.compare(QStringLiteral("KOL"), Qt::CaseInsensitive) == 0))
            stops << logical;
    }
    return stops;
}

void TCostingRecipe::Step(bool forward)
{
    if (!inEditMode() || m_choosing || !qryCalc->isOpen())
        return;
    const QList<int> stops = RecipeStops();
    if (stops.isEmpty())
        return;
    try {
        // An empty recipe gets its first line on a forward step. A backward step does nothing.
        if (qryCalc->isEmpty()) {
            if (forward)
                AddLine();
            return;
        }
        int row = qryCalc->recNo();
        const QModelIndex current = dbgrdCalc->currentIndex();
        // With no current cell, a forward step starts before the first column and a backward step
        // after the last.
        const int at = current.isValid() ? dbgrdCalc->visualColumn(current.column()) : (forward ? -1 : INT_MAX);
        int column = -1;
        if (forward) {
            for (int i = 0; i < stops.size() && column < 0; ++i) {
                if (dbgrdCalc->visualColumn(stops[i]) > at)
                    column = stops[i];
            }
            if (column < 0) {
                column = stops.first();
                ++row;
            }
        } else {
            for (int i = int(stops.size()) - 1; i >= 0 && column < 0; --i) {
                if (dbgrdCalc->visualColumn(stops[i]) < at)
                    column = stops[i];
            }
            if (column < 0) {
                column = stops.last();
                --row;
            }
        }
        if (row < 0)
            return;
        // All rows are fetched first, so "past the last line" is judged against the whole recipe
        // and not only the rows loaded so far.
        if (row >= qryCalc->rowCount() && !qryCalc->allFetched())
            qryCalc->fetchAll();
        if (row >= qryCalc->rowCount()) {
            // Past the last cell of the last line: a new line.
            AddLine();
            return;
        }
        if (row != qryCalc->recNo()) {
            if (qryCalc->isEditing())
                qryCalc->post();
            qryCalc->moveTo(row);
        }
        dbgrdCalc->setCurrentIndex(dbgrdCalc->model()->index(row, column));
        const bool nameColumn = dbgrdCalc->columnFieldName(column).compare(QStringLiteral("FullName"), Qt::CaseInsensitive) == 0;
        // Arriving on the name of a line without a material opens the selector.
        if (nameColumn && qryCalc->field(QStringLiteral("TVR")).asInteger() == 0)
            OpenSelector();
    } catch (const std::exception& e) {
        ShowErrorMessage(m_page, e);
    }
}

void TCostingRecipe::DeleteLine()
{
    if (!inEditMode() || !qryCalc->isOpen() || qryCalc->isEmpty())
        return;
    // The default answer is No, so a stray Enter keeps the line.
    const int answer
        = Messages().question(m_page, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить запись?"),
                              MessageService::Yes | MessageService::No, MessageService::No);
    if (answer != MessageService::Yes)
        return;
    try {
        // A pending edit is cancelled before the delete, so the delete acts on the stored line.
        if (qryCalc->isEditing())
            qryCalc->cancel();
        if (!qryCalc->isEmpty())
            qryCalc->deleteRow();
    } catch (const std::exception& e) {
        ShowErrorMessage(m_page, e);
    }
}

trade::Costing TCostingRecipe::Recalculate(Money batch)
{
    if (qryCalc->isEditing())
        qryCalc->post();
    // The last prices are read afresh, once for each material: the cache,
    // the calc prices and the cost then all rest on the same prices.
    QList<trade::RecipeLine> recipe;
    // The lines are walked once to collect material and quantity pairs for the costing.
    const int kept = qryCalc->recNo();
    for (qryCalc->first(); !qryCalc->eof(); qryCalc->next())
        recipe.append({int(qryCalc->field(QStringLiteral("TVR")).asInteger()), qryCalc->field(QStringLiteral("KOL")).asMoney()});
    const trade::Costing costing = trade::CalculateCosting(m_dm, recipe, batch);
    bool pricesMoved = false;
    for (auto price = costing.lastPrices.cbegin(); price != costing.lastPrices.cend(); ++price) {
        pricesMoved = pricesMoved || CachedPrice(price.key()) != price.value();
        RememberLastPrice(price.key(), price.value());
    }
    // Reopening is needed only when some price moved, because only then do the calculated Summa
    // and LastPrice change.
    if (pricesMoved) {
        // The lines' "Последняя цена" and "Сумма" are worked out again.
        qryCalc->close();
        qryCalc->open();
    }
    // Every line whose calc price differs from the now current last price is rewritten and posted.
    // Afterwards UCH equals LastPrice on every line.
    for (qryCalc->first(); !qryCalc->eof(); qryCalc->next()) {
        const Money last = CachedPrice(int(qryCalc->field(QStringLiteral("TVR")).asInteger()));
        if (qryCalc->field(QStringLiteral("UCH")).asMoney() != last) {
            qryCalc->edit();
            qryCalc->field(QStringLiteral("UCH")).setMoney(last);
            qryCalc->post();
        }
    }
    if (kept >= 0)
        qryCalc->moveTo(kept);
    return costing;
}

// Handles the selector's keys and focus, and the grid's keys and focus. Every key handled here is
// eaten.
bool TCostingRecipe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbbxTvrSelector) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_enterPressed = true;
                EndChoice();
                return true;
            }
            // Tab ends the choice as Enter does: on to the quantity.
            if (RecipeStep(*key) != 0) {
                EndChoice();
                return true;
            }
            // Escape empties both the text and the list. EndChoice then finds no material and no
            // text, so it asks nothing and deletes the current line. For a fresh line, that
            // removes AddLine's placeholder.
            if (key->key() == Qt::Key_Escape) {
                m_typed.clear();
                m_chosen = -1;
                {
                    const QSignalBlocker block(cbbxTvrSelector);
                    cbbxTvrSelector->clear();
                    cbbxTvrSelector->setEditText(QString());
                }
                EndChoice();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The drop-down list takes the focus without ending the choice.
            if (!cbbxTvrSelector->view()->isVisible()) {
                // Held in a QPointer because EndChoice may show a question or the new-goods
                // dialog, and the widget can be destroyed meanwhile.
                const QPointer<QWidget> next = QApplication::focusWidget();
                EndChoice();
                // A click into another field keeps the focus there, so what is typed next lands in it.
                if (next && next != dbgrdCalc && !dbgrdCalc->isAncestorOf(next) && next->isVisible()
                    && next->window() == window())
                    next->setFocus(Qt::OtherFocusReason);
            }
        }
    } else if (watched == dbgrdCalc) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Insert adds a line and Ctrl+Delete removes one. Enter and Tab move between the
            // stops.
            if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
                AddLine();
                return true;
            }
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
                DeleteLine();
                return true;
            }
            if (const int step = RecipeStep(*key); step != 0) {
                Step(step > 0);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !m_choosing) {
            // A cell editor of the grid opening is no leaving.
            if (QWidget* next = QApplication::focusWidget(); next && dbgrdCalc->isAncestorOf(next))
                return QGroupBox::eventFilter(watched, event);
            // Leaving the recipe writes the line being edited.
            if (qryCalc->isEditing()) {
                try {
                    qryCalc->post();
                } catch (const std::exception& e) {
                    ShowErrorMessage(m_page, e);
                }
            }
            // The column layout is saved whenever focus leaves the grid for something outside it.
            SaveGridLayout(m_layoutOwner, *dbgrdCalc, m_dm);
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
