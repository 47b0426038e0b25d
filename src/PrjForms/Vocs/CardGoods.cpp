/*
 * TCardGoodsModel is a read-only, flat table model over a list of trade::CardLine, and it is
 * replaced as a whole by setLines. TfrmCardGoods builds the name and stock labels, the grid and
 * two buttons. Fill reads the name, the stock and the lines for one goods key. OpenDocument maps
 * the current row through trade::CardLineDocument to an editor and a journal and opens it.
 * ShowGoodsCard creates, fills and runs the card. AddGoodsCardHead is a free helper that builds
 * the bold name/stock row.
 */
#include "Vocs/CardGoods.h"

#include "Vocs/Vocs.h"
#include "core/DateFormat.h"
#include "core/NumberFormat.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"
#include "trade/Stock.h"
#include "widgets/DocEditors.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The card's rows as the table shows them; the lines are read once.
class TCardGoodsModel : public QAbstractTableModel {
public:
    explicit TCardGoodsModel(QObject* parent) : QAbstractTableModel(parent) { }

    // The whole list is swapped between begin/endResetModel, so attached views drop their rows and
    // reread. The flag picks the price in column 6: salePrice when set, purchasePrice otherwise.
    void setLines(QList<trade::CardLine> lines, bool purchasePrices)
    {
        beginResetModel();
        m_lines = std::move(lines);
        m_purchasePrices = purchasePrices;
        endResetModel();
    }
    const QList<trade::CardLine>& lines() const { return m_lines; }

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }

    QString text(int row, int column) const
    {
        const trade::CardLine& l = m_lines[row];
        // A missing optional value gives an empty cell, not a zero.
        const auto number = [](const char* format, std::optional<Money> value) {
            return value ? FormatFloat(QString::fromLatin1(format), value->toDouble()) : QString();
        };
        // Which columns a line fills depends on its kind. Issue lines show no document number.
        // Only income or produced lines fill "Приход", and only issue or written-off lines fill
        // "Расход".
        switch (column) {
        case 0:
            return l.kind == trade::OperIssue ? QString() : l.number;
        case 1:
            return trade::CardPartnerText(l.kind, l.partnerName);
        case 2:
            return DateText(l.date);
        case 3:
            return l.kind == trade::OperIncome || l.kind == trade::OperProduced ? number("#0.00", l.income()) : QString();
        case 4:
            return l.kind == trade::OperIssue || l.kind == trade::OperWrittenOff ? number("#0.00", l.issue()) : QString();
        case 5:
            return number("#0.00", l.stock);
        case 6:
            return number("#0.000", m_purchasePrices ? l.salePrice : l.purchasePrice);
        }
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return text(index.row(), index.column());
        // The numeric columns, 3 and up, are right-aligned; the rest are left-aligned.
        if (role == Qt::TextAlignmentRole)
            return int((index.column() >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* titles[] = {"№ докум.", "Партнер", "Дата", "Приход", "Расход", "Остаток", "Закуп.цена"};
        // The range check keeps the section inside the seven titles. Anything else falls back to
        // the base header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<trade::CardLine> m_lines;
    bool m_purchasePrices = false;
};

TfrmCardGoods::TfrmCardGoods(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmCardGoods"));
    setWindowTitle(QStringLiteral("Карточка товара"));
    // The card deletes itself when closed, which ShowGoodsCard's guard relies on.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    const TGoodsCardHead head = AddGoodsCardHead(layout, this, QStringLiteral("lblName"), QStringLiteral("lblRest"));
    lblName = head.name;
    lblRest = head.rest;

    m_model = new TCardGoodsModel(this);
    grdLines = new QTableView(this);
    grdLines->setObjectName(QStringLiteral("grdLines"));
    grdLines->setModel(m_model);
    grdLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLines->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLines->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    grdLines->verticalHeader()->setDefaultSectionSize(grdLines->fontMetrics().height() + 6);
    for (const auto& [column, width] : {std::pair{0, 90}, {1, 420}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 110}})
        grdLines->setColumnWidth(column, width);
    layout->addWidget(grdLines, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnDoc = new QPushButton(QStringLiteral("Документ"), this);
    btnDoc->setObjectName(QStringLiteral("btnDoc"));
    btnDoc->setToolTip(QStringLiteral("Просмотр документа"));
    btnExit = new QPushButton(QStringLiteral("  Выход  "), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(btnDoc);
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    connect(btnDoc, &QPushButton::clicked, this, &TfrmCardGoods::OpenDocument);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(grdLines, &QTableView::doubleClicked, this, &TfrmCardGoods::OpenDocument);
}

TfrmCardGoods::~TfrmCardGoods() = default;

void TfrmCardGoods::Fill(int goodsKey)
{
    lblName->setText(QStringLiteral("Наименование: ")
                     + m_dm.ReadFieldText(QStringLiteral("TVR"), QStringLiteral("LNAM"), goodsKey));
    lblRest->setText(QStringLiteral("Остаток: ") + trade::StockQuantity(m_dm, goodsKey).toPlainText());
    // A Store_Price of 1 sets the model's price flag. Any exception from these reads leaves Fill;
    // ShowGoodsCard catches it.
    m_model->setLines(trade::GoodsCardLines(m_dm, goodsKey), StoreOptions::Snapshot(m_dm).Store_Price() == 1);
    // The first row is selected, so "Документ" has a current row at once.
    if (m_model->rowCount() > 0)
        grdLines->selectRow(0);
}

const QList<trade::CardLine>& TfrmCardGoods::lines() const
{
    return m_model->lines();
}

QString TfrmCardGoods::cellText(int row, int column) const
{
    return m_model->text(row, column);
}

void TfrmCardGoods::OpenDocument()
{
    const QModelIndex current = grdLines->currentIndex();
    // With no lines or no current cell, the button and a double-click do nothing.
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    const trade::CardLine& line = m_model->lines()[current.row()];
    try {
        const auto document = trade::CardLineDocument(m_dm, line.kind, line.partnerKey, line.documentKey);
        // A line whose kind maps to no document gives a warning instead of opening anything.
        if (!document) {
            ShowWarning(this, QStringLiteral("Неизвестный документ!"));
            return;
        }
        OpenDocumentFromReport(this, document->editorClass, document->journalClass, document->key);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void ShowGoodsCard(TdtmdlDataStoreProto& dm, QWidget* owner, int goodsKey)
{
    auto* card = new TfrmCardGoods(dm, owner);
    try {
        card->Fill(goodsKey);
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        // A card that failed to fill was never shown, so close never runs and WA_DeleteOnClose
        // never frees it. It is deleted here.
        delete card;
        return;
    }
    card->setWindowState(card->windowState() | Qt::WindowMaximized);
    // The card frees itself on close. The guard turns null if the modal run already closed it, so
    // close is called only on a card that still exists.
    QPointer<TfrmCardGoods> guard(card);
    VocsModal::Run(*card);
    if (guard)
        guard->close();
}

TGoodsCardHead AddGoodsCardHead(QBoxLayout* layout, QWidget* parent, const QString& nameObject, const QString& restObject)
{
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    TGoodsCardHead head;
    head.name = new QLabel(parent);
    head.name->setObjectName(nameObject);
    head.rest = new QLabel(parent);
    head.rest->setObjectName(restObject);
    QFont bold = head.name->font();
    bold.setBold(true);
    head.name->setFont(bold);
    head.rest->setFont(bold);
    // The name gets stretch factor 1 and takes the spare width. The stock stays at its natural
    // size on the right.
    row->addWidget(head.name, 1);
    row->addWidget(head.rest);
    return head;
}
