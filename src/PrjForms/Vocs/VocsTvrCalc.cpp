#include "Vocs/VocsTvrCalc.h"

#include "Vocs/CostingSheet.h"
#include "Vocs/VocsInsertTvr.h"
#include "Vocs/VocsTvrCalcDecode.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/TextHelpers.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "trade/Production.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/GridLayout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>
#include <functional>

namespace {

const QColor kWarningColor(0xff, 0xc0, 0xc0);

QString MaterialText(const QString& name, const QString& unit)
{
    return (name + QStringLiteral(", ") + unit).left(255);
}

// Rows whose calc price differs from the last price, in the warning colour.
// The keys that move on from a cell (Enter, Tab, Shift+Tab) go to the page
// before the cell editor sees them.
class CostingRowDelegate : public QStyledItemDelegate {
public:
    CostingRowDelegate(Query* query, QObject* parent) : QStyledItemDelegate(parent), m_query(query) { }

    std::function<bool(QWidget* editor, const QKeyEvent& key)> onEditorKey;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && onEditorKey) {
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor && onEditorKey(editor, *static_cast<QKeyEvent*>(event)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        Field* uch = m_query->isOpen() ? m_query->findField(QStringLiteral("UCH")) : nullptr;
        Field* last = m_query->isOpen() ? m_query->findField(QStringLiteral("LastPrice")) : nullptr;
        if (!uch || !last)
            return;
        const double a = m_query->rowValue(index.row(), uch->index()).toDouble();
        const double b = m_query->rowValue(index.row(), last->index()).toDouble();
        if (Money::fromDouble(a) != Money::fromDouble(b)) {
            option->backgroundBrush = kWarningColor;
            option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignBottom;
        }
    }

private:
    Query* m_query;
};

} // namespace

TfrmVocsTvrCalc::TfrmVocsTvrCalc(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocsTvr(dm, owner)
{
    setObjectName(QStringLiteral("frmVocsTvrCalc"));
    setWindowTitle(caption());
    actDecode = new QAction(QStringLiteral("Расшифровка"), this);
    actDecode->setObjectName(QStringLiteral("btnDecode"));
    addBrowserButton(actDecode);
    connect(actDecode, &QAction::triggered, this, [this] {
        try {
            TfrmVocsTvrCalc_DecodeReport::ShowReport(dataModule(), this);
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });

    // The goods card's code, service and negative-stock fields do not concern articles.
    for (QWidget* w : {static_cast<QWidget*>(lblBarcode), static_cast<QWidget*>(edtBarcode), static_cast<QWidget*>(chkUslug),
                       static_cast<QWidget*>(chkMinus)})
        w->setVisible(false);
    if (auto* label = qobject_cast<QLabel*>(fieldsLayout->labelForField(edtName)))
        label->setText(QStringLiteral("* Наименование изделия"));
    if (auto* label = qobject_cast<QLabel*>(fieldsLayout->labelForField(edtEI)))
        label->setText(QStringLiteral("Единица измерения:"));

    edtKol = new QLineEdit(pnlFields);
    edtKol->setObjectName(QStringLiteral("edtKol"));
    AddField(QStringLiteral("* Количество изделий в партии:"), edtKol);
    edtProd = new QLineEdit(pnlFields);
    edtProd->setObjectName(QStringLiteral("edtProd"));
    AddField(QStringLiteral("* Продажная цена единицы изделия:"), edtProd);
    edtUch = new QLineEdit(pnlFields);
    edtUch->setObjectName(QStringLiteral("edtUch"));
    edtUch->setReadOnly(true);
    fieldsLayout->addRow(QStringLiteral("Расчетная себестоимость единицы изделия:"), edtUch);
    edtBatchCost = new QLineEdit(pnlFields);
    edtBatchCost->setObjectName(QStringLiteral("edtBatchCost"));
    edtBatchCost->setReadOnly(true);
    fieldsLayout->addRow(QStringLiteral("Расчетная себестоимость партии изделий:"), edtBatchCost);
    lblCalcDate = new QLabel(pnlFields);
    lblCalcDate->setObjectName(QStringLiteral("lblCalcDate"));
    fieldsLayout->addRow(QStringLiteral("Дата последнего расчета себестоимости изделия"), lblCalcDate);

    grpRecipe = new QGroupBox(QStringLiteral("Состав комплектующих (сырья) для партии"), pnlFields);
    auto* recipeLayout = new QVBoxLayout(grpRecipe);
    tlbarRecipe = new QToolBar(grpRecipe);
    actRecipeAdd = tlbarRecipe->addAction(QStringLiteral("Добавить"));
    actRecipeDelete = tlbarRecipe->addAction(QStringLiteral("Удалить"));
    actRecalc = tlbarRecipe->addAction(QStringLiteral("Пересчитать"));
    actExport = tlbarRecipe->addAction(QStringLiteral("Экспорт"));
    actExport->setToolTip(QStringLiteral("Отправить в Excel-документ"));
    recipeLayout->addWidget(tlbarRecipe);
    dbgrdCalc = new TDBGrid(grpRecipe);
    dbgrdCalc->setObjectName(QStringLiteral("dbgrdCalc"));
    // The recipe keeps the page's saved layout name; the goods list above it one of its own.
    dbgrdBrowse->setLayoutName(QStringLiteral("TDBGridBrowse"));
    dbgrdCalc->setMinimumHeight(200);
    recipeLayout->addWidget(dbgrdCalc, 1);
    pnlWarning = new QWidget(grpRecipe);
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
    fieldsLayout->addRow(grpRecipe);
    AddFieldControl(grpRecipe);
    connect(actRecipeAdd, &QAction::triggered, this, [this] { AddRecipeLine(); });
    connect(actRecipeDelete, &QAction::triggered, this, [this] { DeleteRecipeLine(); });
    connect(actRecalc, &QAction::triggered, this, [this] { Recalculate(); });
    connect(actExport, &QAction::triggered, this, [this] {
        try {
            ExportCostingSheet(this, CostingCard());
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    });

    cbbxTvrSelector = new QComboBox(dbgrdCalc->viewport());
    cbbxTvrSelector->setObjectName(QStringLiteral("cbbxTvrSelector"));
    cbbxTvrSelector->setEditable(true);
    cbbxTvrSelector->setInsertPolicy(QComboBox::NoInsert);
    cbbxTvrSelector->setMaxVisibleItems(8);
    cbbxTvrSelector->hide();
    cbbxTvrSelector->installEventFilter(this);
    connect(cbbxTvrSelector, &QComboBox::textActivated, this, [this](const QString&) {
        if (!m_enterPressed)
            m_chosen = cbbxTvrSelector->currentIndex();
    });
    connect(cbbxTvrSelector, &QComboBox::editTextChanged, this, [this](const QString& text) {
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

    // The recipe lines, in the list's transaction.
    qryCalc = new Query(qrySelect->transaction(), this);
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
    qryCalc->afterPost = [this](Query& q) {
        if (q.field(QStringLiteral("UCH")).asMoney() != q.field(QStringLiteral("LastPrice")).asMoney())
            pnlWarning->show();
    };
    // A line gets its key and its article just before it is first written.
    qryCalc->beforePost = [this](Query& q) {
        Field& key = q.field(QStringLiteral("PRKEY"));
        if (key.isNull() || key.asInteger() == 0) {
            key.setValue(dataModule().NextKey(QStringLiteral("CALC_DETAIL")));
            q.field(QStringLiteral("LKOP")).setValue(articleKey());
        }
    };
    connect(qryCalc, &Query::opened, this, [this] {
        const StoreOptions options(dataModule());
        qryCalc->field(QStringLiteral("KOL")).displayFormat = options.DisplayFormat(RoundingRow::Quantity);
        for (const char* name : {"UCH", "Summa", "LastPrice"})
            qryCalc->field(QLatin1String(name)).displayFormat = options.DisplayFormat(RoundingRow::PurchasePrice);
        qryCalc->field(QStringLiteral("UCH")).readOnly = true;
        qryCalc->field(QStringLiteral("KOL")).displayLabel = QStringLiteral("Кол-во");
    });
    dbgrdCalc->setQuery(qryCalc);
    auto* delegate = new CostingRowDelegate(qryCalc, dbgrdCalc);
    delegate->onEditorKey = [this, delegate](QWidget* editor, const QKeyEvent& key) {
        const int step = RecipeStep(key);
        if (step == 0)
            return false;
        // The text is written into the line and the editor closed before moving on;
        // a text the line refuses keeps its editor open.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (!dbgrdCalc->isEditorOpen())
            StepInRecipe(step > 0);
        return true;
    };
    dbgrdCalc->setItemDelegate(delegate);
    SetGridColumns(dbgrdCalc,
                   {{QStringLiteral("FullName"), Qt::AlignLeft, QStringLiteral("Наименование"), 356},
                    {QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Кол-во")},
                    {QStringLiteral("UCH"), Qt::AlignRight, QStringLiteral("Цена расчета"), 115},
                    {QStringLiteral("Summa"), Qt::AlignRight, QStringLiteral("Сумма")},
                    {QStringLiteral("LastPrice"), Qt::AlignRight, QStringLiteral("Последняя цена"), 115}});
    LoadGridLayout(className(), *dbgrdCalc, dm);
    dbgrdCalc->installEventFilter(this);

    qrySelect->insertSql
        = {QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,BARCODE,LGROUP,USLUG,MINUS,KVED,TYP,KOL,UCH,PROD,ETC)"),
           QStringLiteral("VALUES (:PRKEY,:LNAM,:EI,:BARCODE,:LGROUP,:USLUG,:MINUS,:KVED,:TYP,:KOL,:UCH,:PROD,:ETC)")};
    qrySelect->modifySql = {QStringLiteral("UPDATE TVR SET PRKEY=:PRKEY,LNAM=:LNAM,EI=:EI,BARCODE=:BARCODE,LGROUP=:LGROUP,"),
                            QStringLiteral("USLUG=:USLUG,MINUS=:MINUS,KVED=:KVED,TYP=:TYP,KOL=:KOL,UCH=:UCH,PROD=:PROD,ETC=:ETC"),
                            QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
}

TfrmVocsTvrCalc::~TfrmVocsTvrCalc()
{
    // The recipe lines go before the list's transaction.
    delete qryCalc;
    qryCalc = nullptr;
}

void TfrmVocsTvrCalc::BuildSelectSQL()
{
    qrySelect->sql = QStringList{QStringLiteral("SELECT T.*, G.LNAM GNAM"), QStringLiteral("FROM TVR T, GROUPS G"),
                                 QStringLiteral("WHERE (T.LNAM COLLATE PXW_CYRL)CONTAINING :MASK"),
                                 QStringLiteral("and T.TYP=:ITYP AND T.LGROUP=G.PRKEY")};
    qrySelect->sql << (showHidden() ? QStringLiteral("AND (T.LNAM LIKE '?%')") : QStringLiteral("AND (NOT T.LNAM LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY T.LNAM");
    qrySelect->setParam(QStringLiteral("ITYP"), 1);
}

QList<TGridColumn> TfrmVocsTvrCalc::GridColumns() const
{
    return {TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Изделие"), 300),
            TGridColumn(QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("Ед.изм."), 70),
            TGridColumn(QStringLiteral("GNAM"), Qt::AlignLeft, QStringLiteral("Группа"), 150)};
}

void TfrmVocsTvrCalc::SetMode(bool browse, bool view, bool edit)
{
    TfrmVocsTvr::SetMode(browse, view, edit);
    actImport->setVisible(false);
    actPriceTags->setVisible(false);
    actDecode->setVisible(browse && !showHidden());
    for (QWidget* w : {static_cast<QWidget*>(lblBarcode), static_cast<QWidget*>(edtBarcode), static_cast<QWidget*>(chkUslug),
                       static_cast<QWidget*>(chkMinus)})
        w->setVisible(false);
    edtKol->setReadOnly(!edit);
    edtProd->setReadOnly(!edit);
    dbgrdCalc->setEditable(edit);
    tlbarRecipe->setEnabled(edit);
}

void TfrmVocsTvrCalc::NewRecord()
{
    TfrmVocsTvr::NewRecord();
    qrySelect->field(QStringLiteral("TYP")).setValue(1);
    qrySelect->field(QStringLiteral("UCH")).setValue(0);
    qrySelect->field(QStringLiteral("PROD")).setValue(0);
}

Money TfrmVocsTvrCalc::EditedMoney(QLineEdit* edit) const
{
    return PlainTextToCurrency(edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
}

bool TfrmVocsTvrCalc::BeforePost()
{
    if (!TfrmVocsTvr::BeforePost())
        return false;
    if (qrySelect->field(QStringLiteral("LNAM")).asString().trimmed().isEmpty()) {
        Messages().warning(this, QStringLiteral("Должно быть указано название!"));
        edtName->setFocus();
        return false;
    }
    const Money batch = EditedMoney(edtKol);
    if (edtKol->text().trimmed().isEmpty() || batch <= Money()) {
        Messages().warning(this, QStringLiteral("Должно быть указано правильное количество!"));
        edtKol->setFocus();
        return false;
    }
    qrySelect->field(QStringLiteral("KOL")).setMoney(batch);
    qrySelect->field(QStringLiteral("PROD")).setMoney(EditedMoney(edtProd));
    if (qryCalc->isEditing())
        qryCalc->post();
    if (qrySelect->state() == Query::State::Edit) {
        // Other windows keep their own entries in the goods' settings (the
        // ordering pane's limits): the row is locked in the list's transaction
        // and its settings read again, and only the costing date is put in.
        Field& etc = qrySelect->field(QStringLiteral("ETC"));
        const QString calcDate = ReadListValue(etc.asString(), QStringLiteral("CalcDate"));
        NamedOptionValues own;
        if (!calcDate.isEmpty())
            own.append({QStringLiteral("CalcDate"), calcDate});
        etc.setValue(MergeRowListValues(qrySelect->transaction(), ValueListRows::Goods,
                                        int(qrySelect->field(QStringLiteral("PRKEY")).asInteger()), own));
    }
    return true;
}

void TfrmVocsTvrCalc::AfterEditDone()
{
    // After OK the list's transaction has been committed and nothing is left
    // to undo; after Cancel the recipe lines written meanwhile go with the article.
    if (qryCalc->isEditing())
        qryCalc->cancel();
    qryCalc->close();
    cbbxTvrSelector->hide();
    if (qrySelect->transaction().isActive()) {
        try {
            qrySelect->transaction().rollbackRetaining();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    }
    m_copiedFrom = 0;
    TfrmVocsTvr::AfterEditDone();
    if (qrySelect->isOpen() && !qrySelect->isEditing())
        RefreshList();
}

int TfrmVocsTvrCalc::articleKey() const
{
    Field* key = qrySelect->isOpen() ? qrySelect->findField(QStringLiteral("PRKEY")) : nullptr;
    return key ? int(key->asInteger()) : 0;
}

void TfrmVocsTvrCalc::PrepareRecord()
{
    TfrmVocsTvr::PrepareRecord();
    // The article's own numbers are not bound: they are money in the display formats.
    LoadMaterials();
    m_enterPressed = false;
    m_recalculated = false;
    if (prototypeKey() != 0 && m_copiedFrom != prototypeKey()) {
        m_copiedFrom = prototypeKey();
        CopyRecipe(prototypeKey());
    }
    ShowCosting();
    ShowNumbers();
}

void TfrmVocsTvrCalc::ShowNumbers()
{
    const QString format = QStringLiteral("0.####");
    edtKol->setText(FormatFloat(format, qrySelect->field(QStringLiteral("KOL")).asMoney().toDouble()));
    edtProd->setText(FormatFloat(format, qrySelect->field(QStringLiteral("PROD")).asMoney().toDouble()));
    edtUch->setText(FormatFloat(format, qrySelect->field(QStringLiteral("UCH")).asMoney().toDouble()));
}

void TfrmVocsTvrCalc::ShowBatchCost(Money cost)
{
    edtBatchCost->setText(FormatFloat(QStringLiteral("#.####"), cost.toDouble()));
}

void TfrmVocsTvrCalc::LoadMaterials(const QString& filter)
{
    Query q(dataModule().dbMain);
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
    q.transaction().commit();
    FilterMaterials();
}

void TfrmVocsTvrCalc::FilterMaterials(const QString& filter)
{
    const QSignalBlocker block(cbbxTvrSelector);
    cbbxTvrSelector->clear();
    const QString upper = filter.toUpper();
    for (const Material& m : m_materials) {
        if (filter.isEmpty() || m.text.toUpper().contains(upper))
            cbbxTvrSelector->addItem(m.text, m.key);
    }
}

QStringList TfrmVocsTvrCalc::selectorTexts() const
{
    QStringList texts;
    for (int i = 0; i < cbbxTvrSelector->count(); ++i)
        texts << cbbxTvrSelector->itemText(i);
    return texts;
}

Money TfrmVocsTvrCalc::CachedPrice(int material) const
{
    for (const auto& [key, price] : m_lastPrices) {
        if (key == material)
            return price;
    }
    return Money();
}

bool TfrmVocsTvrCalc::warningVisible() const
{
    return !pnlWarning->isHidden();
}

void TfrmVocsTvrCalc::CacheLastPrice(int material)
{
    RememberLastPrice(material, trade::MaterialLastPrice(dataModule(), material));
}

void TfrmVocsTvrCalc::RememberLastPrice(int material, Money price)
{
    for (auto& [key, cached] : m_lastPrices) {
        if (key == material) {
            cached = price;
            return;
        }
    }
    m_lastPrices.append({material, price});
}

void TfrmVocsTvrCalc::ShowCosting()
{
    pnlWarning->hide();
    m_lastPrices.clear();
    const int article = articleKey();
    {
        Query q(qrySelect->transaction());
        q.sql = QStringList{QStringLiteral("SELECT DISTINCT D.TVR"), QStringLiteral("FROM CALC_DETAIL D"),
                            QStringLiteral("WHERE D.LKOP=:PRKEY"), QStringLiteral("ORDER BY D.TVR")};
        q.setParam(QStringLiteral("PRKEY"), article);
        qrySelect->transaction().startIfNeeded();
        q.open();
        QList<int> materials;
        for (q.first(); !q.eof(); q.next())
            materials << int(q.field(0).asInteger());
        q.close();
        const QHash<int, Money> prices = trade::MaterialLastPrices(dataModule(), materials);
        for (const int material : materials)
            m_lastPrices.append({material, prices.value(material)});
    }
    const QString date = ReadListValue(qrySelect->field(QStringLiteral("ETC")).asString(), QStringLiteral("CalcDate"));
    lblCalcDate->setText(date.isEmpty() ? QStringLiteral("не известна") : date);
    qryCalc->close();
    qryCalc->setParam(QStringLiteral("PRKEY"), article);
    qryCalc->open();
    ShowBatchCost(qrySelect->field(QStringLiteral("UCH")).asMoney() * qrySelect->field(QStringLiteral("KOL")).asMoney());
}

void TfrmVocsTvrCalc::CopyRecipe(int prototype)
{
    for (const char* name : {"KOL", "UCH", "PROD"}) {
        const QString field = QString::fromLatin1(name);
        qrySelect->field(field).setMoney(
            PlainTextToCurrency(dataModule().ReadFieldText(QStringLiteral("TVR"), field, prototype)));
    }
    // The article is not committed yet: its recipe is written in the list's transaction.
    const QList<int> materials = trade::CopyRecipe(qrySelect->transaction(), prototype, articleKey());
    const QHash<int, Money> prices = trade::MaterialLastPrices(dataModule(), materials);
    for (const int material : materials)
        RememberLastPrice(material, prices.value(material));
}

CostingSheetData TfrmVocsTvrCalc::CostingCard()
{
    if (qryCalc->isEditing())
        qryCalc->post();
    CostingSheetData card;
    card.article = MaterialText(edtName->text(), edtEI->text());
    card.code = qrySelect->field(QStringLiteral("BARCODE")).asString();
    card.group = edtGroup->text();
    card.batchSize = edtKol->text();
    const int kept = qryCalc->recNo();
    for (qryCalc->first(); qryCalc->isOpen() && !qryCalc->eof(); qryCalc->next())
        card.lines.append({qryCalc->field(QStringLiteral("FullName")).asString(), qryCalc->field(QStringLiteral("KOL")).asMoney(),
                           qryCalc->field(QStringLiteral("UCH")).asMoney(), qryCalc->field(QStringLiteral("Summa")).asMoney(),
                           qryCalc->field(QStringLiteral("LastPrice")).asMoney()});
    if (kept >= 0)
        qryCalc->moveTo(kept);
    card.batchCost = EditedMoney(edtBatchCost);
    card.unitCost = qrySelect->field(QStringLiteral("UCH")).asMoney();
    card.salePrice = EditedMoney(edtProd);
    return card;
}

void TfrmVocsTvrCalc::AddRecipeLine()
{
    if (!m_inEditMode)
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
        ShowErrorMessage(this, e);
        return;
    }
    dbgrdCalc->setFocus();
    OpenSelector();
}

void TfrmVocsTvrCalc::OpenSelector()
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

void TfrmVocsTvrCalc::EndChoice()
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
    if (material == 0 && !text.trimmed().isEmpty()) {
        const int answer = Messages().question(this, QStringLiteral("Создание"), QStringLiteral("Создать новый товар?"),
                                               MessageService::Yes | MessageService::No, MessageService::Yes);
        if (answer == MessageService::Yes) {
            int key = 0;
            auto* dialog = new TfrmVocsInsertTvr(dataModule(), this);
            if (dialog->AddByName(text.trimmed(), key) && key != 0) {
                LoadMaterials();
                material = key;
            }
        }
    }
    cbbxTvrSelector->hide();
    dbgrdCalc->setEditable(m_inEditMode);
    try {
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
        ShowErrorMessage(this, e);
    }
    dbgrdCalc->setFocus();
    if (qryCalc->recNo() >= 0)
        dbgrdCalc->setCurrentIndex(dbgrdCalc->model()->index(qryCalc->recNo(), 1));
}

int TfrmVocsTvrCalc::RecipeStep(const QKeyEvent& key)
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

QList<int> TfrmVocsTvrCalc::RecipeStops() const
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

void TfrmVocsTvrCalc::StepInRecipe(bool forward)
{
    if (!m_inEditMode || m_choosing || !qryCalc->isOpen())
        return;
    const QList<int> stops = RecipeStops();
    if (stops.isEmpty())
        return;
    try {
        if (qryCalc->isEmpty()) {
            if (forward)
                AddRecipeLine();
            return;
        }
        int row = qryCalc->recNo();
        const QModelIndex current = dbgrdCalc->currentIndex();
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
        if (row >= qryCalc->rowCount() && !qryCalc->allFetched())
            qryCalc->fetchAll();
        if (row >= qryCalc->rowCount()) {
            // Past the last cell of the last line: a new line.
            AddRecipeLine();
            return;
        }
        if (row != qryCalc->recNo()) {
            if (qryCalc->isEditing())
                qryCalc->post();
            qryCalc->moveTo(row);
        }
        dbgrdCalc->setCurrentIndex(dbgrdCalc->model()->index(row, column));
        const bool nameColumn = dbgrdCalc->columnFieldName(column).compare(QStringLiteral("FullName"), Qt::CaseInsensitive) == 0;
        if (nameColumn && qryCalc->field(QStringLiteral("TVR")).asInteger() == 0)
            OpenSelector();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmVocsTvrCalc::DeleteRecipeLine()
{
    if (!m_inEditMode || !qryCalc->isOpen() || qryCalc->isEmpty())
        return;
    const int answer
        = Messages().question(this, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить запись?"),
                              MessageService::Yes | MessageService::No, MessageService::No);
    if (answer != MessageService::Yes)
        return;
    try {
        if (qryCalc->isEditing())
            qryCalc->cancel();
        if (!qryCalc->isEmpty())
            qryCalc->deleteRow();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmVocsTvrCalc::Recalculate()
{
    if (!m_inEditMode)
        return;
    try {
        dbgrdCalc->setFocus();
        if (qryCalc->isEditing())
            qryCalc->post();
        // The last prices are read afresh, once for each material: the cache,
        // the calc prices and the cost then all rest on the same prices.
        QList<trade::RecipeLine> recipe;
        const int kept = qryCalc->recNo();
        for (qryCalc->first(); !qryCalc->eof(); qryCalc->next())
            recipe.append(
                {int(qryCalc->field(QStringLiteral("TVR")).asInteger()), qryCalc->field(QStringLiteral("KOL")).asMoney()});
        const Money batch = EditedMoney(edtKol);
        const trade::Costing costing = trade::CalculateCosting(dataModule(), recipe, batch);
        bool pricesMoved = false;
        for (auto price = costing.lastPrices.cbegin(); price != costing.lastPrices.cend(); ++price) {
            pricesMoved = pricesMoved || CachedPrice(price.key()) != price.value();
            RememberLastPrice(price.key(), price.value());
        }
        if (pricesMoved) {
            // The lines' "Последняя цена" and "Сумма" are worked out again.
            qryCalc->close();
            qryCalc->open();
        }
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
        EnsureDatasetEditing(*qrySelect);
        ShowBatchCost(costing.batchCost);
        qrySelect->field(QStringLiteral("UCH")).setMoney(costing.unitCost);
        const QString today = Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
        QString etc = qrySelect->field(QStringLiteral("ETC")).asString();
        WriteListValue(etc, QStringLiteral("CalcDate"), today);
        qrySelect->field(QStringLiteral("ETC")).setValue(etc);
        lblCalcDate->setText(today);
        edtUch->setText(FormatFloat(QStringLiteral("0.####"), costing.unitCost.toDouble()));
        m_recalculated = true;
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

bool TfrmVocsTvrCalc::eventFilter(QObject* watched, QEvent* event)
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
            if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
                AddRecipeLine();
                return true;
            }
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
                DeleteRecipeLine();
                return true;
            }
            if (const int step = RecipeStep(*key); step != 0) {
                StepInRecipe(step > 0);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !m_choosing) {
            // A cell editor of the grid opening is no leaving.
            if (QWidget* next = QApplication::focusWidget(); next && dbgrdCalc->isAncestorOf(next))
                return TfrmVocsTvr::eventFilter(watched, event);
            // Leaving the recipe writes the line being edited.
            if (qryCalc->isEditing()) {
                try {
                    qryCalc->post();
                } catch (const std::exception& e) {
                    ShowErrorMessage(this, e);
                }
            }
            SaveGridLayout(className(), *dbgrdCalc, dataModule());
        }
    }
    return TfrmVocsTvr::eventFilter(watched, event);
}
