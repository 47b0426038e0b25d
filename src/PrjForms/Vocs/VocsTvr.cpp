/*
 * Maintains the goods catalog (table TVR) together with a price-tag page on the same page control.
 * The constructor reads the store options once, and those flags decide which edits, grid columns
 * and buttons show. The group edit is read-only and opens the group picker when it is left by Tab
 * or the mouse. "Новый подобный" copies the current row into a new record and remembers its key,
 * so BeforePost can refuse an unchanged name; AfterEditDone clears that key. The price-tag page
 * has its own query and grid and marks goods by key in m_marked. Printing builds a scratch
 * document from those keys, prints it and then deletes it.
 */
#include "Vocs/VocsTvr.h"

#include "Vocs/ImportTvr.h"
#include "Vocs/VocsGroups.h"

#include "core/Messages.h"
#include "core/TypedText.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintForm.h"
#include "print/forms/SelectPrintType.h"
#include "trade/Documents.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The same colour paints the marked rows and the sample square next to the filter, so the legend
// matches the grid.
const QColor kMarkedColor(0xff, 0xe0, 0x80);

// Paints the goods marked for price tags in the marking colour.
class MarkedRowDelegate : public QStyledItemDelegate {
public:
    // The query and the marked list are held by pointer and not owned; the delegate reads them
    // afresh on every paint.
    MarkedRowDelegate(Query* query, const QList<int>* marked, QObject* parent)
        : QStyledItemDelegate(parent), m_query(query), m_marked(marked)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The key is read from the query's row that has the grid's row number. With the query
        // closed or without a PRKEY field, no row is coloured.
        Field* key = m_query->isOpen() ? m_query->findField(QStringLiteral("PRKEY")) : nullptr;
        if (key && m_marked->contains(m_query->rowValue(index.row(), key->index()).toInt()))
            option->backgroundBrush = kMarkedColor;
    }

private:
    Query* m_query;
    const QList<int>* m_marked;
};

// Shows "Да" for 1 and a blank for any other value, so the flag columns read as yes or nothing.
QString yesText(const Field& field)
{
    return field.asInteger() == 1 ? QStringLiteral("Да") : QString();
}

} // namespace

TfrmVocsTvr::TfrmVocsTvr(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmVocs(dm, owner)
{
    setWindowTitle(caption());
    setTableName(QStringLiteral("TVR"));
    setHideByName(true);

    // The options are read once here; the flags below fix what the page shows for its whole life.
    const StoreOptions options = StoreOptions::Snapshot(dm);
    m_useBarcodes = options.Use_Barcodes();
    m_groupsEnabled = options.GroupsEnabled();
    // Price tags are offered only when Store_Price() is 0.
    m_salePrices = options.Store_Price() == 0;
    m_hryvnia = options.IsHryvniaCurrency();

    actImport = new QAction(QStringLiteral("Импорт"), this);
    actImport->setObjectName(QStringLiteral("btnImport"));
    actAddLike = new QAction(QStringLiteral("Новый подобный"), this);
    actAddLike->setObjectName(QStringLiteral("btnAddLike"));
    actPriceTags = new QAction(QStringLiteral("Ценники"), this);
    actPriceTags->setObjectName(QStringLiteral("btnPriceTags"));
    addBrowserButton(actImport);
    addBrowserButton(actAddLike);
    addBrowserButton(actPriceTags);
    connect(actAddLike, &QAction::triggered, this, [this] { AddLike(); });
    connect(actPriceTags, &QAction::triggered, this, [this] { ShowPriceTags(); });
    // After an import, the list's transaction is committed with retaining unless a row is being
    // edited, so the refreshed list can see the imported goods.
    connect(actImport, &QAction::triggered, this, [this] {
        TfrmImportTvr::Run(dataModule(), this);
        if (qrySelect->transaction().isActive() && !qrySelect->isEditing())
            qrySelect->transaction().commitRetaining();
        RefreshList();
    });

    edtName = new QLineEdit(pnlFields);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(255);
    AddField(QStringLiteral("Наименование"), edtName);
    BindEdit(edtName, QStringLiteral("LNAM"));

    edtEI = new QLineEdit(pnlFields);
    edtEI->setObjectName(QStringLiteral("edtEI"));
    edtEI->setMaxLength(8);
    AddField(QStringLiteral("Ед. измерения"), edtEI);
    BindEdit(edtEI, QStringLiteral("EI"));

    edtBarcode = new QLineEdit(pnlFields);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    edtBarcode->setMaxLength(100);
    lblBarcode = new QLabel(QStringLiteral("Код товара"), pnlFields);
    fieldsLayout->addRow(lblBarcode, edtBarcode);
    BindEdit(edtBarcode, QStringLiteral("BARCODE"));
    lblBarcode->setVisible(m_useBarcodes);
    edtBarcode->setVisible(m_useBarcodes);

    // The group cannot be typed in: eventFilter opens the picker, and PickGoodsGroup fills this
    // edit and the record's LGROUP.
    edtGroup = new QLineEdit(pnlFields);
    edtGroup->setObjectName(QStringLiteral("edtGroup"));
    edtGroup->setReadOnly(true);
    edtGroup->installEventFilter(this);
    lblGroup = new QLabel(QStringLiteral("* Группа"), pnlFields);
    fieldsLayout->addRow(lblGroup, edtGroup);
    AddFieldControl(edtGroup);
    lblGroup->setVisible(m_groupsEnabled);
    edtGroup->setVisible(m_groupsEnabled);

    chkUslug = new QCheckBox(QStringLiteral("Услуга"), pnlFields);
    chkUslug->setObjectName(QStringLiteral("chkUslug"));
    fieldsLayout->addRow(QString(), chkUslug);
    AddFieldControl(chkUslug);
    chkMinus = new QCheckBox(QStringLiteral("Разрешить отрицательный остаток"), pnlFields);
    chkMinus->setObjectName(QStringLiteral("chkMinus"));
    fieldsLayout->addRow(QString(), chkMinus);
    AddFieldControl(chkMinus);
    // A service moves no stock, so it cannot be allowed below zero either.
    connect(chkUslug, &QCheckBox::toggled, this, [this](bool on) { chkMinus->setVisible(!on); });
    // Together with the handler above, a checked box hides the other one, so a service and
    // negative stock are never offered at the same time.
    connect(chkMinus, &QCheckBox::toggled, this, [this](bool on) { chkUslug->setVisible(!on); });

    edtKved = new QLineEdit(pnlFields);
    edtKved->setObjectName(QStringLiteral("edtKved"));
    edtKved->setMaxLength(20);
    lblKved = new QLabel(QStringLiteral("Код товару згідно з УКТ ЗЕД"), pnlFields);
    fieldsLayout->addRow(lblKved, edtKved);
    BindEdit(edtKved, QStringLiteral("KVED"));
    lblKved->setVisible(m_hryvnia);
    edtKved->setVisible(m_hryvnia);

    // LGROUP, USLUG and MINUS are not bound edits. They are written from the fields set by
    // NewRecord, the group picker and BeforePost; GNAM from the list's join is never written.
    qrySelect->insertSql = {QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,BARCODE,LGROUP,USLUG,MINUS,KVED)"),
                            QStringLiteral("VALUES (:PRKEY,:LNAM,:EI,:BARCODE,:LGROUP,:USLUG,:MINUS,:KVED)")};
    qrySelect->modifySql = {QStringLiteral("UPDATE TVR SET PRKEY=:PRKEY,LNAM=:LNAM,EI=:EI,BARCODE=:BARCODE,LGROUP=:LGROUP,"),
                            QStringLiteral("USLUG=:USLUG,MINUS=:MINUS,KVED=:KVED"), QStringLiteral("WHERE PRKEY=:OLD_PRKEY")};
    qrySelect->deleteSql = {QStringLiteral("DELETE FROM TVR WHERE PRKEY=:OLD_PRKEY")};

    buildPriceTagPage();
}

TfrmVocsTvr::~TfrmVocsTvr()
{
    // The price-tag query's own transaction is closed with a commit here; any failure is swallowed
    // because a destructor must not throw.
    if (qryPriceTag && qryPriceTag->transaction().isActive()) {
        try {
            qryPriceTag->close();
            qryPriceTag->transaction().commit();
        } catch (...) {
        }
    }
}

void TfrmVocsTvr::BuildSelectSQL()
{
    // The inner join with GROUPS lists only goods whose LGROUP matches a GROUPS row. The TYP test
    // keeps goods of other TYP values out of the list, while a null TYP still counts as plain
    // goods.
    qrySelect->sql
        = QStringList{QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.BARCODE,T.LGROUP,T.USLUG,T.MINUS,G.LNAM GNAM,T.KVED"),
                      QStringLiteral("FROM TVR T, GROUPS G"), QStringLiteral("WHERE (T.LNAM COLLATE PXW_CYRL)CONTAINING :MASK"),
                      QStringLiteral("and (T.TYP=0 or T.TYP IS NULL)"), QStringLiteral("and G.PRKEY=T.LGROUP")};
    qrySelect->sql << (showHidden() ? QStringLiteral("AND (T.LNAM LIKE '?%')") : QStringLiteral("AND (NOT T.LNAM LIKE '?%')"));
    qrySelect->sql << QStringLiteral("ORDER BY T.LNAM");
}

QList<TGridColumn> TfrmVocsTvr::GridColumns() const
{
    QList<TGridColumn> columns{TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Наименование"), 300),
                               TGridColumn(QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("Ед.изм."), 70)};
    // The barcode and group columns follow the same options as their edits, so a hidden edit has
    // no column either.
    if (m_useBarcodes)
        columns << TGridColumn(QStringLiteral("BARCODE"), Qt::AlignLeft, QStringLiteral("Код товара"), 120);
    if (m_groupsEnabled)
        columns << TGridColumn(QStringLiteral("GNAM"), Qt::AlignLeft, QStringLiteral("Группа"), 150);
    columns << TGridColumn(QStringLiteral("USLUG"), Qt::AlignCenter, QStringLiteral("Услуга"), 60)
            << TGridColumn(QStringLiteral("MINUS"), Qt::AlignCenter, QStringLiteral("Отр.остаток"), 80);
    return columns;
}

void TfrmVocsTvr::ListOpened()
{
    // The two flag columns then show "Да" or a blank instead of 1 and 0.
    qrySelect->field(QStringLiteral("USLUG")).onGetText = yesText;
    qrySelect->field(QStringLiteral("MINUS")).onGetText = yesText;
}

void TfrmVocsTvr::SetMode(bool browse, bool view, bool edit)
{
    TfrmVocs::SetMode(browse, view, edit);
    // Import, "Новый подобный" and "Ценники" appear only on the plain list, never in the hidden
    // view or on the price-tag page. Import also needs the form to be shown as a page, and price
    // tags need Store_Price 0.
    const bool listed = browse && !showHidden() && !onPriceTagPage();
    actImport->setVisible(listed && isPage());
    actAddLike->setVisible(listed);
    actPriceTags->setVisible(listed && m_salePrices);
    // In edit mode the boxes' visibility is set again from their checked states, so a checked
    // "Услуга" keeps the negative-stock box hidden.
    if (edit) {
        chkMinus->setVisible(!chkUslug->isChecked());
        chkUslug->setVisible(!chkMinus->isChecked());
    }
}

bool TfrmVocsTvr::PickRecord(int& key)
{
    // The OK button reads "Выбрать" while the catalog is used to pick a goods record; the picking
    // itself is the base class's.
    btnOk->setText(QStringLiteral("Выбрать"));
    return TfrmVocs::PickRecord(key);
}

void TfrmVocsTvr::NewRecord()
{
    // A new goods record starts in group 0 with both flags off, so the integer columns never go to
    // the insert as null.
    qrySelect->field(QStringLiteral("LGROUP")).setValue(0);
    qrySelect->field(QStringLiteral("MINUS")).setValue(0);
    qrySelect->field(QStringLiteral("USLUG")).setValue(0);
}

void TfrmVocsTvr::PrepareRecord()
{
    const qint64 group = qrySelect->field(QStringLiteral("LGROUP")).asInteger();
    // The group name is looked up in GROUPS by the record's LGROUP for display only; the edit is
    // not bound to a column.
    edtGroup->setText(dataModule().ReadFieldText(QStringLiteral("GROUPS"), QStringLiteral("LNAM"), group));
    chkUslug->setChecked(qrySelect->field(QStringLiteral("USLUG")).asInteger() == 1);
    chkMinus->setChecked(qrySelect->field(QStringLiteral("MINUS")).asInteger() == 1);
    chkMinus->setVisible(!chkUslug->isChecked());
    chkUslug->setVisible(!chkMinus->isChecked());
}

bool TfrmVocsTvr::BeforePost()
{
    // Only a record made by AddLike has a prototype key. Its name is compared with the prototype's
    // current name in TVR: copying "Молоко" and posting it unchanged is refused, while "Молоко 1л"
    // passes.
    if (m_prototype != 0) {
        const QString prototypeName = dataModule().ReadFieldText(QStringLiteral("TVR"), QStringLiteral("LNAM"), m_prototype);
        if (qrySelect->field(QStringLiteral("LNAM")).asString() == prototypeName) {
            Messages().warning(this,
                               QStringLiteral("Название товара, созданного по подобию, должно отличаться от "
                                              "названия товара-прототипа!!!"));
            return false;
        }
    }
    const bool uslug = chkUslug->isChecked();
    // MINUS is written as 0 whenever "Услуга" is checked, even if the hidden negative-stock box is
    // still checked.
    const bool minus = chkMinus->isChecked() && !uslug;
    qrySelect->field(QStringLiteral("USLUG")).setValue(uslug ? 1 : 0);
    qrySelect->field(QStringLiteral("MINUS")).setValue(minus ? 1 : 0);
    return true;
}

void TfrmVocsTvr::AfterEditDone()
{
    // The prototype is forgotten after every finished edit, so the next plain Add is not compared
    // with an old prototype.
    m_prototype = 0;
}

void TfrmVocsTvr::AddLike()
{
    // A current row on the list is needed as the source, so nothing happens on the edit page or
    // with an empty list.
    if (onEditPage() || !qrySelect->isOpen() || qrySelect->isEmpty())
        return;
    // The source values are read before Add(), which makes a new, empty record current.
    const int prototype = currentKey();
    const QString name = qrySelect->field(QStringLiteral("LNAM")).asString();
    const QString unit = qrySelect->field(QStringLiteral("EI")).asString();
    // Null integer columns are copied as 0, matching NewRecord's defaults.
    auto orZero = [this](const char* field) {
        const Field& f = qrySelect->field(QLatin1String(field));
        return f.isNull() ? qint64(0) : f.asInteger();
    };
    const qint64 group = orZero("LGROUP");
    const qint64 uslug = orZero("USLUG");
    const qint64 minus = orZero("MINUS");
    Add();
    // If Add() did not reach the edit page, nothing is copied and no prototype is set, so
    // BeforePost compares nothing.
    if (!onEditPage())
        return;
    m_prototype = prototype;
    qrySelect->field(QStringLiteral("LNAM")).setValue(name);
    qrySelect->field(QStringLiteral("EI")).setValue(unit);
    qrySelect->field(QStringLiteral("LGROUP")).setValue(group);
    qrySelect->field(QStringLiteral("USLUG")).setValue(uslug);
    qrySelect->field(QStringLiteral("MINUS")).setValue(minus);
    // The bound edits are reloaded from the copied values, and PrepareRecord fills the group name
    // and the two boxes, which are not bound.
    loadBoundFields();
    PrepareRecord();
}

void TfrmVocsTvr::PickGroup()
{
    // m_pickingGroup is passed by reference; while it is set, eventFilter opens no further picker
    // when the group edit loses focus to the picker.
    PickGoodsGroup(dataModule(), this, *qrySelect, edtGroup, m_pickingGroup);
}

bool TfrmVocsTvr::eventFilter(QObject* watched, QEvent* event)
{
    // Only a focus loss in edit mode, caused by Tab, Backtab or a mouse click, opens the picker.
    // The call is queued so it runs after the focus change is finished, not inside the event.
    if (watched == edtGroup && event->type() == QEvent::FocusOut && m_inEditMode && !m_pickingGroup) {
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason
            || focus->reason() == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                this, [this] { PickGroup(); }, Qt::QueuedConnection);
    } else if (watched == dbgrdPriceTag && event->type() == QEvent::KeyRelease
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Releasing the space key in the price-tag grid toggles the current mark, and the event is
        // consumed.
        MarkPriceTag();
        return true;
    } else if (watched == edtPriceTagFilter && event->type() == QEvent::FocusOut) {
        // When the filter edit is left, a refused text shows its reason unless the focus left
        // because the window or a popup took it. The list is then refreshed with the last accepted
        // filter.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QString refusal = TypedTextRefusal(edtPriceTagFilter->text(), FilterLength());
        if (!refusal.isEmpty() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ShowErrorMessage(this, UserError(refusal));
        try {
            refreshPriceTags();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    }
    return TfrmVocs::eventFilter(watched, event);
}

// Price tags.

void TfrmVocsTvr::buildPriceTagPage()
{
    // The page sits in the same page control as the list and edit pages; onPriceTagPage tells them
    // apart by the current widget.
    tsPrintPriceTag = new QWidget;
    tsPrintPriceTag->setObjectName(QStringLiteral("tsPrintPriceTag"));
    auto* layout = new QVBoxLayout(tsPrintPriceTag);
    auto* buttons = new QHBoxLayout;
    btnPrintTags = new QPushButton(QStringLiteral("Распечатать"), tsPrintPriceTag);
    btnMarkTag = new QPushButton(QStringLiteral("Отметить"), tsPrintPriceTag);
    btnBackFromTags = new QPushButton(QStringLiteral("Вернуться"), tsPrintPriceTag);
    buttons->addWidget(btnPrintTags);
    buttons->addWidget(btnMarkTag);
    buttons->addWidget(btnBackFromTags);
    buttons->addStretch();
    layout->addLayout(buttons);
    tabsPriceTag = new QTabBar(tsPrintPriceTag);
    tabsPriceTag->addTab(QStringLiteral("Весь список"));
    tabsPriceTag->addTab(QStringLiteral("Отмеченный товар"));
    layout->addWidget(tabsPriceTag);
    layout->addWidget(
        new QLabel(QStringLiteral("Отметьте товар для ценников клавишей \"пробел\" или кнопкой \"Отметить\""), tsPrintPriceTag));
    // The price-tag list has its own query, parented to the form, so opening it leaves qrySelect
    // and its current row as they were.
    qryPriceTag = dataModule().NewQuery(this);
    dbgrdPriceTag = new TDBGrid(tsPrintPriceTag);
    dbgrdPriceTag->setObjectName(QStringLiteral("dbgrdPriceTag"));
    dbgrdPriceTag->setLayoutName(QStringLiteral("TDBGridPriceTag")); // apart from the goods list's layout
    dbgrdPriceTag->setQuery(qryPriceTag);
    dbgrdPriceTag->installEventFilter(this);
    dbgrdPriceTag->setItemDelegate(new MarkedRowDelegate(qryPriceTag, &m_marked, dbgrdPriceTag));
    layout->addWidget(dbgrdPriceTag, 1);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Фильтр (Ctrl+F):"), tsPrintPriceTag));
    edtPriceTagFilter = new QLineEdit(tsPrintPriceTag);
    edtPriceTagFilter->installEventFilter(this);
    filter->addWidget(edtPriceTagFilter, 1);
    auto* filterButton = new QPushButton(QStringLiteral("Отфильтровать"), tsPrintPriceTag);
    filterButton->setFocusPolicy(Qt::NoFocus);
    filter->addWidget(filterButton);
    auto* sample = new QLabel(QStringLiteral("    "), tsPrintPriceTag);
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, kMarkedColor);
    sample->setPalette(palette);
    filter->addWidget(sample);
    filter->addWidget(new QLabel(QStringLiteral("- отмечено для распечатывания"), tsPrintPriceTag));
    layout->addLayout(filter);
    pgctrlVocs->addWidget(tsPrintPriceTag);

    // Any delete on the price-tag grid throws before it happens, so the goods cannot be deleted
    // from this list.
    qryPriceTag->beforeDelete = [](Query&) { throw std::runtime_error("price-tag list is read only"); };
    // The button and Enter only move focus to the grid; the filter edit's focus-out in eventFilter
    // then does the refresh.
    connect(filterButton, &QPushButton::clicked, this, [this] { dbgrdPriceTag->setFocus(); });
    connect(edtPriceTagFilter, &QLineEdit::returnPressed, this, [this] { dbgrdPriceTag->setFocus(); });
    connect(btnBackFromTags, &QPushButton::clicked, this, [this] { HidePriceTags(); });
    connect(btnMarkTag, &QPushButton::clicked, this, [this] { MarkPriceTag(); });
    connect(btnPrintTags, &QPushButton::clicked, this, [this] { PrintPriceTags(); });
    // Switching between the full and the marked list clears the filter and reads the list again.
    connect(tabsPriceTag, &QTabBar::currentChanged, this, [this](int) {
        edtPriceTagFilter->clear();
        refreshPriceTags();
    });
}

bool TfrmVocsTvr::onPriceTagPage() const
{
    return pgctrlVocs->currentWidget() == tsPrintPriceTag;
}

void TfrmVocsTvr::refreshPriceTags()
{
    // Nothing is read unless the page is showing, so a filter focus-out while another page is
    // current runs no query.
    if (!onPriceTagPage())
        return;
    qryPriceTag->close();
    qryPriceTag->sql = QStringList{
        QStringLiteral("SELECT T.*,G.LNAM GNAM FROM TVR T, GROUPS G"), QStringLiteral("WHERE G.PRKEY=T.LGROUP"),
        QStringLiteral("and (T.LNAM COLLATE PXW_CYRL)CONTAINING :MASK"), QStringLiteral("AND (NOT T.LNAM LIKE '?%')")};
    // The second tab lists only marked goods. With marks {12, 7} the query gets "AND T.PRKEY IN
    // (12,7)"; with no marks, "AND 1=0" gives an empty list instead of an invalid IN ().
    if (tabsPriceTag->currentIndex() == 1) {
        // Only the marked goods: the keys are the program's own integers.
        QStringList keys;
        for (int key : std::as_const(m_marked))
            keys << QString::number(key);
        qryPriceTag->sql << (keys.isEmpty() ? QStringLiteral("AND 1=0")
                                            : QStringLiteral("AND T.PRKEY IN (%1)").arg(keys.join(QLatin1Char(','))));
    }
    qryPriceTag->sql << QStringLiteral("ORDER BY T.LNAM");
    // A filter the store cannot take keeps the last one (refused when the field is left).
    if (TypedTextRefusal(edtPriceTagFilter->text(), FilterLength()).isEmpty())
        m_priceTagFilter = edtPriceTagFilter->text();
    // MASK is the kept filter, so a refused text leaves the list as it was last filtered.
    qryPriceTag->setParam(QStringLiteral("MASK"), m_priceTagFilter);
    // The transaction is started only if it is not already active, so repeated refreshes reuse it
    // until the form is destroyed.
    qryPriceTag->transaction().startIfNeeded();
    qryPriceTag->open();
    QList<TGridColumn> columns{TGridColumn(QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Наименование"), 300),
                               TGridColumn(QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("е.и."), 60)};
    if (m_useBarcodes)
        columns << TGridColumn(QStringLiteral("BARCODE"), Qt::AlignLeft, QStringLiteral("Код товара"), 120);
    if (m_groupsEnabled)
        columns << TGridColumn(QStringLiteral("GNAM"), Qt::AlignLeft, QStringLiteral("Группа"), 150);
    // The columns are set again after every open and fitted to their titles; the barcode and group
    // columns follow the same options as on the list.
    SetGridColumns(dbgrdPriceTag, columns);
    FitColumnsToTitles(dbgrdPriceTag);
}

void TfrmVocsTvr::ShowPriceTags()
{
    if (onEditPage() || !qrySelect->isOpen() || qrySelect->isEmpty())
        return;
    // Every visit to the page starts with no marks, so marks from an earlier visit are never
    // printed.
    m_marked.clear();
    pgctrlVocs->setCurrentWidget(tsPrintPriceTag);
    refreshPriceTags();
    // Leaving browse mode hides the list's buttons, as SetMode shows them only on the plain list;
    // HidePriceTags goes back to browse mode.
    SetMode(false, false, false);
    dbgrdPriceTag->setFocus();
}

void TfrmVocsTvr::HidePriceTags()
{
    pgctrlVocs->setCurrentWidget(tbshtBrowse);
    SetMode(true, false, false);
    dbgrdBrowse->setFocus();
}

void TfrmVocsTvr::MarkPriceTag()
{
    if (!qryPriceTag->isOpen() || qryPriceTag->isEmpty())
        return;
    const int key = int(qryPriceTag->field(QStringLiteral("PRKEY")).asInteger());
    // A key that is already marked is removed, and any other key is added: space on key 12 marks
    // it, a second space unmarks it.
    if (!m_marked.removeOne(key))
        m_marked.append(key);
    // The grid is repainted so the delegate colours the changed row at once.
    dbgrdPriceTag->viewport()->update();
    // On the marked tab the list is read again, so an unmarked row drops out; on the full list the
    // cursor moves down, so repeated presses mark the following goods.
    if (tabsPriceTag->currentIndex() == 1)
        refreshPriceTags();
    else
        qryPriceTag->next();
    dbgrdPriceTag->setFocus();
}

// Returns the scratch document's number, or 0 when nothing is marked or the document could not be
// made. Print and delete errors are shown, but the number is still returned.
int TfrmVocsTvr::PrintPriceTags()
{
    if (m_marked.isEmpty()) {
        Messages().warning(this, QStringLiteral("Вы не отметили товар для распечатывания ценников!"));
        return 0;
    }
    int document = 0;
    try {
        document = trade::CreatePriceTagDocument(dataModule(), m_marked);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return 0;
    }
    // The scratch document lives only as long as the print step, whatever its outcome.
    try {
        PrintPriceTagDocument(document);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    try {
        // The deletion runs even after a failed print, so no scratch document is kept once
        // printing is over.
        trade::DeletePriceTagDocument(dataModule(), document);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    return document;
}

namespace {
// One printer function is shared by every goods form; it stays empty unless SetPriceTagPrinter
// sets it.
std::function<void(int)>& PriceTagPrinter()
{
    static std::function<void(int)> printer;
    return printer;
}
} // namespace

void TfrmVocsTvr::SetPriceTagPrinter(std::function<void(int)> printer)
{
    // A set printer replaces the print choice for every later print, and an empty function brings
    // the choice back.
    PriceTagPrinter() = std::move(printer);
}

void TfrmVocsTvr::PrintPriceTagDocument(int document)
{
    // When a printer is set, it alone handles the document and no print dialog appears.
    if (PriceTagPrinter()) {
        PriceTagPrinter()(document);
        return;
    }
    const StoreOptions options(dataModule());
    // The user chooses between the standard form "TqrepIncome2" for the document, a template
    // program, or nothing; a cancelled choice prints nothing.
    switch (ChoosePrintSet(this, options)) {
    case PrintSet::Standard:
        PrintStandardForms(dataModule(), this, QStringLiteral("TfrmVocsTvr"), TDocInfoOper{document, {}},
                           {QStringLiteral("TqrepIncome2")});
        break;
    case PrintSet::Templates:
        // The price tags of the scratch document through a template of kind 14.
        if (const int program = ChooseTemplateProgram(this, options))
            PrintWithTemplate(dataModule(), this, program, 14, QStringLiteral("TZOMGReportsControllerOperDetail"), document);
        break;
    case PrintSet::None:
    case PrintSet::Cancelled:
        break;
    }
}
