/*
 * Picking panels that use a one-column QTreeWidget as a flat list, with each item's key stored in
 * item data. PlacePanel sizes the column, loads the data with OpenList, lets the base place the
 * panel, sizes the column again, and then AfterOpenList fills the list. A filter change refills
 * the list from the loaded data without reading the database again. Arrow and page keys from the
 * search edit are forwarded to the list. TfrmKibitzListPart loads the partners of one TYP and
 * always puts the "all partners" item (key -1) first.
 */
#include "Pick/KibitzList.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QTreeWidget>

namespace {

// Role under which addItem stores each item's key and itemKey reads it back.
constexpr int kKeyRole = Qt::UserRole;

} // namespace

TfrmKibitzList::TfrmKibitzList(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmKibitz(dm, owner)
{
    liviSelect = new QTreeWidget(pnlClient);
    liviSelect->setObjectName(QStringLiteral("liviSelect"));
    liviSelect->setColumnCount(1);
    liviSelect->setHeaderHidden(true);
    liviSelect->setRootIsDecorated(false);
    liviSelect->setUniformRowHeights(true);
    liviSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    liviSelect->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liviSelect->header()->setStretchLastSection(false);
    pnlClient->layout()->addWidget(liviSelect);
    watchKeys(liviSelect);
    connect(liviSelect, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The clicked item is made current before the panel closes, so ChosenKey reads the clicked
        // item.
        liviSelect->setCurrentItem(item);
        ClosePanel(true);
    });
}

TfrmKibitzList::~TfrmKibitzList() = default;

void TfrmKibitzList::PlacePanel(int width, int height, const QString& text, int top, int left)
{
    // The column is sized before and after the base placement, because placing the panel can
    // change the list's width.
    SizeListColumn();
    OpenList();
    TfrmKibitz::PlacePanel(width, height, text, top, left);
    SizeListColumn();
    AfterOpenList();
}

void TfrmKibitzList::SizeListColumn()
{
    // Kept at 0 or more for lists narrower than 20 pixels.
    liviSelect->setColumnWidth(0, std::max(0, liviSelect->width() - 20));
}

bool TfrmKibitzList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == liviSelect && event->type() == QEvent::Resize)
        SizeListColumn();
    return TfrmKibitz::eventFilter(watched, event);
}

void TfrmKibitzList::FilterChanged()
{
    TfrmKibitz::FilterChanged();
    FillList();
}

void TfrmKibitzList::AcceptPanel()
{
    // An empty list, or no current item, reports NotFound instead of accepting.
    if (liviSelect->topLevelItemCount() == 0 || currentItem() < 0) {
        NotFound();
        return;
    }
    TfrmKibitz::AcceptPanel();
}

bool TfrmKibitzList::FilterKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The key is sent to the list and consumed, so the search edit does not handle it as well.
        QCoreApplication::sendEvent(liviSelect, event);
        return true;
    default:
        return false;
    }
}

QStringList TfrmKibitzList::listedTexts() const
{
    QStringList texts;
    for (int i = 0; i < liviSelect->topLevelItemCount(); ++i)
        texts.append(liviSelect->topLevelItem(i)->text(0));
    return texts;
}

int TfrmKibitzList::currentItem() const
{
    QTreeWidgetItem* item = liviSelect->currentItem();
    return item ? liviSelect->indexOfTopLevelItem(item) : -1;
}

void TfrmKibitzList::clearItems()
{
    liviSelect->clear();
}

void TfrmKibitzList::addItem(const QString& text, int key)
{
    auto* item = new QTreeWidgetItem(liviSelect, QStringList{text});
    item->setData(0, kKeyRole, key);
}

void TfrmKibitzList::setCurrentItem(int index)
{
    if (QTreeWidgetItem* item = liviSelect->topLevelItem(index))
        liviSelect->setCurrentItem(item);
}

int TfrmKibitzList::itemKey(int index) const
{
    const QTreeWidgetItem* item = liviSelect->topLevelItem(index);
    // An index with no item gives -1, the same key as the "all partners" item.
    return item ? item->data(0, kKeyRole).toInt() : -1;
}

QString TfrmKibitzList::itemText(int index) const
{
    const QTreeWidgetItem* item = liviSelect->topLevelItem(index);
    return item ? item->text(0) : QString();
}

TfrmKibitzListPart::TfrmKibitzListPart(TdtmdlDataStoreProto& dm, QWidget* owner, int partnerKind)
    : TfrmKibitzList(dm, owner), m_kind(partnerKind)
{
}

void TfrmKibitzListPart::OpenList()
{
    // Cleared so that reopening the list does not repeat partners.
    m_partners.clear();
    TPrivateQuery query(dataModule());
    query->sql = QStringList{QStringLiteral("SELECT V.PRKEY, V.LNAM FROM PARTS V"), QStringLiteral("WHERE V.TYP=:TYP"),
                             QStringLiteral("AND (NOT V.LNAM LIKE '?%')"), QStringLiteral("ORDER BY V.LNAM")};
    query->setParam(QStringLiteral("TYP"), m_kind);
    query->open();
    for (; !query->eof(); query->next())
        m_partners.append({int(query->field(0).asInteger()), query->field(1).asString().left(255)});
    query->close();
    query.free();
}

void TfrmKibitzListPart::FillList()
{
    clearItems();
    // The "all partners" item comes first whatever the filter says.
    addItem(allPartnersText(), -1);
    const QString filter = filterText();
    for (const auto& [key, name] : m_partners) {
        // An empty filter keeps every partner; otherwise the name must contain the filter,
        // ignoring letter case.
        if (filter.isEmpty() || name.contains(filter, Qt::CaseInsensitive))
            addItem(name, key);
    }
    // For example, one matching partner gives two items, and index 1 (the partner) is selected.
    // With no match, only "all partners" at index 0 remains and is selected.
    setCurrentItem(liviSelect->topLevelItemCount() > 1 ? 1 : 0);
}

int TfrmKibitzListPart::ChosenKey() const
{
    const int index = currentItem();
    // No current item also gives -1, the same as choosing "all partners".
    return index < 0 ? -1 : itemKey(index);
}

QString TfrmKibitzListPart::ChosenName() const
{
    const int key = ChosenKey();
    return key == -1 ? allPartnersText() : itemText(currentItem());
}
