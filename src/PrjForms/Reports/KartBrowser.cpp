/*
 * A pane with two pages: the stock rests of the goods, filtered by rest kind, group and name or
 * code, and the card of one goods item with its history and the stock after each line. Requery
 * rebuilds the rests query from the filter controls and from the options that readOptions read.
 * ShowCard opens the history of the current row and switches page, and updateCommands shows the
 * buttons that fit the page. The Excel exports walk every rests row through forEachCard into an
 * intermediate grid; the lots and average exports run only for the non-zero rest kind.
 */
#include "Reports/KartBrowser.h"

#include "Reports/KartsForms.h"
#include "Vocs/CardGoods.h"
#include "Vocs/VocsGroups.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "print/forms/SelectPrintType.h"
#include "reportgrid/view/DBGridToDinger.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "trade/UserRights.h"
#include "widgets/DBGrid.h"
#include "widgets/DocEditors.h"
#include "widgets/ErrorMessage.h"
#include "widgets/GridLayout.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Boxed cells of the exports.
void BoxText(TDingerDataIntermediate& d, int col, int row, const QString& text)
{
    d.PutCellText(col, row, text, 0);
    d.SetCellBorders(col, row, 1, 1, 1, 1);
}

// Both helpers frame the cell on all four sides, so the exported rows and totals show as a boxed
// table. Numbers keep the pane's display format.
void BoxNumber(TDingerDataIntermediate& d, int col, int row, const QString& format, Money value)
{
    d.PutCellNumber(col, row, 1, format, value);
    d.SetCellBorders(col, row, 1, 1, 1, 1);
}

} // namespace

TfrmKartBrowser::TfrmKartBrowser(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmKartBrowser"));
    setWindowTitle(caption());
    // Options are read before any widget is built, because the filter label and the rest columns
    // depend on m_useBarcodes, m_storePrice and m_lastPurchase.
    readOptions();

    actKart = new QAction(QStringLiteral("Карточка"), this);
    actKart->setObjectName(QStringLiteral("btnKart"));
    actPrint = new QAction(QStringLiteral("Печать"), this);
    actPrint->setObjectName(QStringLiteral("btnPrint"));
    actPrintKart = new QAction(QStringLiteral("Печать карточки"), this);
    actPrintKart->setObjectName(QStringLiteral("btnPrintKart"));
    actDoc = new QAction(QStringLiteral("Документ"), this);
    actDoc->setObjectName(QStringLiteral("btnDoc"));
    addBrowserButton(actKart);
    addBrowserButton(actPrint);
    addBrowserButton(actPrintKart);
    addBrowserButton(actDoc);
    mnExport = new QMenu(this);
    mnitExportShown = mnExport->addAction(QStringLiteral("Экспортировать в Excel-документ"));
    mnitExportLots = mnExport->addAction(QStringLiteral("Экспортировать в Excel-документ с закупочными ценами"));
    mnitExportAverage = mnExport->addAction(QStringLiteral("Экспортировать в Excel-документ со средними закупочными ценами"));
    actExport = new QAction(QStringLiteral("Экспорт"), this);
    actExport->setMenu(mnExport);
    btnExport = addBrowserButton(actExport);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    // The export button opens its menu at once. Each of the three entries builds a different
    // spreadsheet.
    btnExport->setPopupMode(QToolButton::InstantPopup);
    connect(actKart, &QAction::triggered, this, &TfrmKartBrowser::ToggleCard);
    connect(actPrint, &QAction::triggered, this, &TfrmKartBrowser::PrintRests);
    connect(actPrintKart, &QAction::triggered, this, &TfrmKartBrowser::PrintCard);
    connect(actDoc, &QAction::triggered, this, &TfrmKartBrowser::OpenDocument);
    connect(mnitExportShown, &QAction::triggered, this, &TfrmKartBrowser::ExportShown);
    connect(mnitExportLots, &QAction::triggered, this, &TfrmKartBrowser::ExportLots);
    connect(mnitExportAverage, &QAction::triggered, this, &TfrmKartBrowser::ExportAverage);

    // Menu items without a visible menu: their keys.
    const auto hidden = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    mnitKart = hidden("mnitKart", QStringLiteral("Просмотр карточки"), QKeySequence(Qt::Key_F3));
    mnitFilter = hidden("mnitFilter", QStringLiteral("Фильтр"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnitFilterKind = hidden("mnitFilterKind", QStringLiteral("Фильтр по виду остатка"), QKeySequence(Qt::CTRL | Qt::Key_D));
    mnitCorrect = hidden("mnitCorrect", QStringLiteral("Коррекция остатка"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    connect(mnitKart, &QAction::triggered, this, &TfrmKartBrowser::ToggleCard);
    // Ctrl+F and Ctrl+D only move focus while the rests page is shown; on the card page they do
    // nothing.
    connect(mnitFilter, &QAction::triggered, this, [this] {
        if (!cardShown()) {
            edtFilter->setFocus();
            edtFilter->selectAll();
        }
    });
    connect(mnitFilterKind, &QAction::triggered, this, [this] {
        if (!cardShown()) {
            cmbRestKind->setFocus();
            cmbRestKind->showPopup();
        }
    });
    connect(mnitCorrect, &QAction::triggered, this, &TfrmKartBrowser::CorrectStock);

    auto* layout = new QVBoxLayout(pnlPane);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = new QStackedWidget(pnlPane);
    layout->addWidget(pages);

    // The rests.
    auto* rests = new QWidget(pages);
    rests->setObjectName(QStringLiteral("tsRests"));
    auto* restsLayout = new QVBoxLayout(rests);
    restsLayout->setContentsMargins(4, 4, 4, 4);
    auto* strip = new QHBoxLayout;
    restsLayout->addLayout(strip);
    strip->addWidget(new QLabel(QStringLiteral("Тип остатка:"), rests));
    cmbRestKind = new QComboBox(rests);
    cmbRestKind->setObjectName(QStringLiteral("cmbRestKind"));
    // filter() and updateCommands read the combo index as a RestKind value, so these items must
    // stay in the order of the enum's values.
    for (trade::RestKind kind :
         {trade::RestKind::All, trade::RestKind::Zero, trade::RestKind::NonZero, trade::RestKind::Negative})
        cmbRestKind->addItem(trade::RestKindText(kind));
    strip->addWidget(cmbRestKind);
    strip->addSpacing(12);
    strip->addWidget(new QLabel(QStringLiteral("Показывать:"), rests));
    cmbShow = new QComboBox(rests);
    cmbShow->setObjectName(QStringLiteral("cmbShow"));
    cmbShow->addItems({QStringLiteral("Весь товар"), QStringLiteral("Одна группа товара")});
    strip->addWidget(cmbShow);
    strip->addSpacing(12);
    lblFilter
        = new QLabel(m_useBarcodes ? QStringLiteral("Фильтр на товар или его код:") : QStringLiteral("Фильтр на товар:"), rests);
    strip->addWidget(lblFilter);
    edtFilter = new QLineEdit(rests);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setMinimumWidth(240);
    strip->addWidget(edtFilter, 1);
    btnFilter = new QPushButton(QStringLiteral("Отфильтровать"), rests);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    strip->addWidget(btnFilter);

    qryKarts = new Query(dm.dbMain, this);
    qryKarts->addCalculatedField(QStringLiteral("LastZakPrice"), fb::ValueKind::Float);
    // LastZakPrice is worked out for each fetched row from m_lastPrices. Requery creates
    // m_lastPrices only when the last-purchase column is on; otherwise the field is left unset.
    qryKarts->onCalcFields = [this](Query& q) {
        if (!m_lastPrices)
            return;
        // A goods item with no known last purchase price shows an empty cell.
        const std::optional<Money> price = m_lastPrices->price(int(q.field(QStringLiteral("TVR")).asInteger()));
        q.field(QStringLiteral("LastZakPrice")).setValue(price ? QVariant(price->toDouble()) : QVariant());
    };
    dbgrdKarts = new TDBGrid(rests);
    dbgrdKarts->setObjectName(QStringLiteral("dbgrdKarts"));
    dbgrdKarts->setQuery(qryKarts);
    restsLayout->addWidget(dbgrdKarts, 1);
    // The columns are set before the saved layout loads, so the layout applies to the current set
    // of columns.
    setRestColumns();
    LoadGridLayout(className(), *dbgrdKarts, dm);
    pages->addWidget(rests);

    // Changing the rest kind requeries at once, and activation only returns focus to the grid.
    // showStep blocks this signal while it resets the kind.
    connect(cmbRestKind, &QComboBox::currentIndexChanged, this, [this] { Requery(); });
    connect(cmbRestKind, &QComboBox::activated, this, [this] { dbgrdKarts->setFocus(); });
    connect(cmbShow, &QComboBox::activated, this, [this] { showChosen(); });
    connect(edtFilter, &QLineEdit::editingFinished, this, [this] {
        // Requeries only when the text was edited since the last query. The flag is cleared so the
        // same text is not queried again when focus leaves once more.
        if (edtFilter->isModified()) {
            edtFilter->setModified(false);
            Requery();
        }
    });
    connect(edtFilter, &QLineEdit::returnPressed, this, [this] { dbgrdKarts->setFocus(); });
    // The button always requeries, even when the text is unchanged.
    connect(btnFilter, &QPushButton::clicked, this, [this] {
        edtFilter->setModified(false);
        Requery();
    });
    connect(dbgrdKarts, &TDBGrid::activated, this, &TfrmKartBrowser::ShowCard);

    // The card.
    auto* card = new QWidget(pages);
    card->setObjectName(QStringLiteral("tsCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    const TGoodsCardHead head = AddGoodsCardHead(cardLayout, card, QStringLiteral("lblCardName"), QStringLiteral("lblCardRest"));
    lblCardName = head.name;
    lblCardRest = head.rest;
    auto* title = new QLabel(QStringLiteral("История товара"), card);
    title->setObjectName(QStringLiteral("lblCardTitle"));
    cardLayout->addWidget(title);
    qryHistory = new Query(dm.dbMain, this);
    qryHistory->addCalculatedField(QStringLiteral("PARTNER"), fb::ValueKind::Text);
    for (const char* name : {"PRIH", "RASH", "OST"})
        qryHistory->addCalculatedField(QString::fromLatin1(name), fb::ValueKind::Float);
    qryHistory->onCalcFields = [this](Query& q) {
        const int kind = int(q.field(QStringLiteral("TYP")).asInteger());
        q.field(QStringLiteral("PARTNER")).setValue(trade::CardPartnerText(kind, q.field(QStringLiteral("LNAM")).asString()));
        // PRIH is filled only for income and produced lines, and RASH only for issue and
        // written-off lines. Other kinds leave both columns empty.
        const QVariant quantity = q.field(QStringLiteral("KOL")).value();
        q.field(QStringLiteral("PRIH"))
            .setValue(kind == trade::OperIncome || kind == trade::OperProduced ? quantity : QVariant());
        q.field(QStringLiteral("RASH"))
            .setValue(kind == trade::OperIssue || kind == trade::OperWrittenOff ? quantity : QVariant());
        // Rows come in the order of their entry, each once: the stock runs on as they are read.
        q.field(QStringLiteral("OST"))
            .setValue(
                m_running
                    .after(int(q.field(QStringLiteral("DPRKEY")).asInteger()), kind, q.field(QStringLiteral("KOL")).asMoney())
                    .toDouble());
    };
    dbgrdHistory = new TDBGrid(card);
    dbgrdHistory->setObjectName(QStringLiteral("dbgrdHistory"));
    dbgrdHistory->setLayoutName(QStringLiteral("TDBGridHistory"));
    dbgrdHistory->setQuery(qryHistory);
    SetGridColumns(dbgrdHistory,
                   {{QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 90},
                    {QStringLiteral("PARTNER"), Qt::AlignLeft, QStringLiteral("Партнер"), 420},
                    {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 140},
                    {QStringLiteral("PRIH"), Qt::AlignRight, QStringLiteral("Приход"), 110},
                    {QStringLiteral("RASH"), Qt::AlignRight, QStringLiteral("Расход"), 110},
                    {QStringLiteral("OST"), Qt::AlignRight, QStringLiteral("Остаток"), 110}});
    LoadGridLayout(className(), *dbgrdHistory, dm);
    cardLayout->addWidget(dbgrdHistory, 1);
    pages->addWidget(card);

    // Moving to another rests row refreshes the commands.
    connect(qryKarts, &Query::currentChanged, this, [this] { updateCommands(); });
    updateCommands();
}

TfrmKartBrowser::~TfrmKartBrowser() = default;

void TfrmKartBrowser::readOptions()
{
    // All options come from one snapshot. m_lastPurchase holds only when its option is on and
    // m_storePrice is not 1; in that mode the price column already shows the purchase price.
    const StoreOptions options = StoreOptions::Snapshot(m_dm);
    m_storePrice = options.Store_Price();
    m_useBarcodes = options.Use_Barcodes();
    m_lastPurchase = options.Use_ShowLastUchPriceForRestStore() && m_storePrice != 1;
    m_kolFormat = options.DisplayFormat(RoundingRow::Quantity);
    m_uchFormat = options.DisplayFormat(RoundingRow::PurchasePrice);
    m_prodFormat = options.DisplayFormat(RoundingRow::SalePrice);
}

void TfrmKartBrowser::setRestColumns()
{
    // The price column is titled purchase price when m_storePrice is 1 and sale price otherwise.
    // The last-purchase and code columns are added only when their options are on.
    QList<TGridColumn> columns{
        {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Наименование"), 520},
        {QStringLiteral("EI"), Qt::AlignLeft, QStringLiteral("Ед.изм."), 70},
        {QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Кол-во"), 100},
        {QStringLiteral("PROD"), Qt::AlignRight, m_storePrice == 1 ? QStringLiteral("Закуп.цена") : QStringLiteral("Прод. цена"),
         100},
    };
    if (m_lastPurchase)
        columns.append({QStringLiteral("LastZakPrice"), Qt::AlignRight, QStringLiteral("Посл.закуп.ц."), 100});
    if (m_useBarcodes)
        columns.append({QStringLiteral("BARCODE"), Qt::AlignLeft, QStringLiteral("Код товара"), 140});
    SetGridColumns(dbgrdKarts, columns);
}

void TfrmKartBrowser::showStep()
{
    // Options are read again each time the pane is shown. The label, columns and layout are
    // rebuilt, and the filter, group, show mode and page return to their defaults.
    readOptions();
    lblFilter->setText(m_useBarcodes ? QStringLiteral("Фильтр на товар или его код:") : QStringLiteral("Фильтр на товар:"));
    setRestColumns();
    LoadGridLayout(className(), *dbgrdKarts, m_dm);
    edtFilter->clear();
    m_group = -1;
    cmbShow->setCurrentIndex(0);
    pages->setCurrentIndex(0);
    {
        // The blocker stops currentIndexChanged from querying here, so one Requery runs below,
        // after every filter control is reset.
        const QSignalBlocker block(cmbRestKind);
        cmbRestKind->setCurrentIndex(int(trade::RestKind::NonZero));
    }
    Requery();
    updateCommands();
    dbgrdKarts->setFocus();
}

void TfrmKartBrowser::closePane()
{
    // Both grid layouts are saved under this pane's class name, and the constructor and showStep
    // load them again from there.
    SaveGridLayout(className(), *dbgrdKarts, m_dm);
    SaveGridLayout(className(), *dbgrdHistory, m_dm);
}

trade::RestsFilter TfrmKartBrowser::filter() const
{
    trade::RestsFilter f;
    // A combo with no current item gives -1, which is clamped to 0, the first kind.
    f.kind = trade::RestKind(std::max(0, cmbRestKind->currentIndex()));
    // A group of -1 means the rests are not limited to a group.
    f.group = m_group;
    f.name = edtFilter->text();
    f.byCode = m_useBarcodes;
    return f;
}

bool TfrmKartBrowser::cardShown() const
{
    // Page 0 holds the rests and page 1 the card.
    return pages->currentIndex() == 1;
}

void TfrmKartBrowser::Requery()
{
    try {
        // The current row's PRKEY is kept so that, after the requery, the cursor returns to the
        // same card if it is still in the result.
        const QVariant key
            = qryKarts->isOpen() && qryKarts->recNo() >= 0 ? qryKarts->field(QStringLiteral("PRKEY")).value() : QVariant();
        const trade::RestsFilter f = filter();
        // The last purchase prices are built anew as of now on every requery, or dropped when the
        // column is off. onCalcFields reads whatever is set here.
        m_lastPrices = m_lastPurchase ? std::make_unique<trade::LastPurchasePrices>(m_dm, Clock::now()) : nullptr;
        qryKarts->close();
        // Commits the transaction left open by the previous query before the statement and
        // parameters are replaced.
        if (qryKarts->transaction().isActive())
            qryKarts->transaction().commit();
        qryKarts->sql = trade::RestsStatement(f);
        trade::SetRestsParams(*qryKarts, f);
        qryKarts->open();
        // Display formats are applied on every open, using the options read last.
        qryKarts->field(QStringLiteral("KOL")).displayFormat = m_kolFormat;
        qryKarts->field(QStringLiteral("PROD")).displayFormat = m_prodFormat;
        qryKarts->field(QStringLiteral("LastZakPrice")).displayFormat = m_uchFormat;
        if (key.isValid())
            qryKarts->locate(QStringLiteral("PRKEY"), key);
    } catch (const std::exception& e) {
        // An error is shown and the pane keeps whatever the query holds. The commands are
        // refreshed either way.
        ShowErrorMessage(this, e);
    }
    updateCommands();
}

void TfrmKartBrowser::showChosen()
{
    // Index 1 means one group, so a group is picked. Any other index clears the group filter
    // before the requery.
    if (cmbShow->currentIndex() == 1) {
        groupChosen();
    } else {
        m_group = -1;
    }
    Requery();
    dbgrdKarts->setFocus();
}

void TfrmKartBrowser::groupChosen()
{
    // If the pick is cancelled, the group is cleared and the show combo goes back to all goods, so
    // the combo never names a group that is not applied.
    auto* picker = new TfrmVocsGroups(m_dm);
    int key = 0;
    const bool chosen = picker->PickRecord(key);
    delete picker;
    if (chosen) {
        m_group = key;
    } else {
        m_group = -1;
        cmbShow->setCurrentIndex(0);
    }
}

void TfrmKartBrowser::updateCommands()
{
    const bool card = cardShown();
    // The lots and average exports are enabled only for the non-zero rest kind, and the lots
    // export is visible only when m_storePrice is 0. ExportLots and ExportAverage check these
    // conditions again themselves.
    const bool nonZero = cmbRestKind->currentIndex() == int(trade::RestKind::NonZero);
    // On the card page the card button reads "OK" and leads back to the rests.
    actKart->setText(card ? QStringLiteral("OK") : QStringLiteral("Карточка"));
    actPrint->setVisible(!card);
    actPrintKart->setVisible(card);
    actDoc->setVisible(card);
    actExport->setVisible(!card);
    mnitExportLots->setVisible(m_storePrice == 0);
    mnitExportLots->setEnabled(nonZero);
    mnitExportAverage->setEnabled(nonZero);
}

void TfrmKartBrowser::ToggleCard()
{
    if (cardShown())
        ShowRests();
    else
        ShowCard();
}

void TfrmKartBrowser::ShowCard()
{
    // Without a current rests row, the page stays as it is.
    if (!qryKarts->isOpen() || qryKarts->isEmpty() || qryKarts->recNo() < 0)
        return;
    try {
        // m_cardGoods is the goods key that PrintCard later passes to the history form.
        m_cardGoods = int(qryKarts->field(QStringLiteral("TVR")).asInteger());
        lblCardName->setText(QStringLiteral("Наименование: ") + qryKarts->field(QStringLiteral("LNAM")).asString());
        lblCardRest->setText(QStringLiteral("Остаток: ") + qryKarts->field(QStringLiteral("KOL")).displayText());
        qryHistory->close();
        if (qryHistory->transaction().isActive())
            qryHistory->transaction().commit();
        // The history is read as the table asks for its rows; the stock after
        // each line is worked out as the line comes.
        m_running.reset();
        // The running stock is reset before the open, because the calculated OST of every fetched
        // row builds on it.
        qryHistory->sql = trade::StockCardStatement();
        trade::SetStockCardParams(*qryHistory, m_cardGoods);
        qryHistory->open();
        for (const char* name : {"PRIH", "RASH", "OST"})
            qryHistory->field(QString::fromLatin1(name)).displayFormat = m_kolFormat;
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    // The page switches to the card only after the history opened without error.
    pages->setCurrentIndex(1);
    updateCommands();
    dbgrdHistory->setFocus();
}

void TfrmKartBrowser::ShowRests()
{
    pages->setCurrentIndex(0);
    updateCommands();
    dbgrdKarts->setFocus();
}

void TfrmKartBrowser::OpenDocument()
{
    // Works only on the card page, and only with a current history row.
    if (!cardShown() || !qryHistory->isOpen() || qryHistory->isEmpty() || qryHistory->recNo() < 0)
        return;
    try {
        // The document is looked up from the line's TYP, LPART and PRKEY. When nothing matches,
        // the user gets a warning.
        const auto document = trade::CardLineDocument(m_dm, int(qryHistory->field(QStringLiteral("TYP")).asInteger()),
                                                      int(qryHistory->field(QStringLiteral("LPART")).asInteger()),
                                                      int(qryHistory->field(QStringLiteral("PRKEY")).asInteger()));
        if (!document) {
            ShowWarning(this, QStringLiteral("Неизвестный документ!"));
            return;
        }
        OpenDocumentFromReport(this, document->editorClass, document->journalClass, document->key);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmKartBrowser::PrintRests()
{
    // The print choice is offered under the name TfrmKartBrowser, with the rests form as its one
    // entry.
    PrintReportForms(m_dm, this, QStringLiteral("TfrmKartBrowser"), {{QStringLiteral("TqrepKarts"), [this](bool direct) {
                                                                          TqrepKarts form(m_dm);
                                                                          form.LoadData();
                                                                          form.Run(direct);
                                                                      }}});
}

void TfrmKartBrowser::PrintCard()
{
    if (!cardShown())
        return;
    // The name and rest are read from the current rests row at print time and go to the history
    // form together with m_cardGoods.
    const QString name = qryKarts->field(QStringLiteral("LNAM")).asString();
    const QString rest = qryKarts->field(QStringLiteral("KOL")).displayText();
    PrintReportForms(m_dm, this, QStringLiteral("TfrmKartBrowser2"),
                     {{QStringLiteral("TqrepKartHistory"), [this, name, rest](bool direct) {
                           TqrepKartHistory form(m_dm);
                           form.LoadData(m_cardGoods, name, rest);
                           form.Run(direct);
                       }}});
}

void TfrmKartBrowser::CorrectStock()
{
    // Only an administrator may correct stock. For anyone else the command does nothing.
    if (!trade::UserIsAdministrator(m_dm, m_dm.CurrentUserKey))
        return;
    if (!qryKarts->isOpen() || qryKarts->isEmpty() || qryKarts->recNo() < 0)
        return;
    // Any failure, a text that is no number among them, changes nothing.
    try {
        QString text;
        if (!InputText(this, QStringLiteral("Коррекция остатка"), QStringLiteral("Введите кол-во (+ добавить - отнять)"), text))
            return;
        // The locale's decimal point is turned into a dot and a leading plus is dropped before
        // parsing. So "+1,5" in a comma locale becomes "1.5", and "-2" stays "-2".
        text = text.trimmed().replace(QLocale().decimalPoint(), QStringLiteral("."));
        if (text.startsWith(u'+'))
            text.remove(0, 1);
        bool ok = false;
        const Money delta = Money::parse(text, &ok);
        // A text that does not parse leaves the stock unchanged.
        if (!ok)
            return;
        // The signed delta is applied to the current card's PRKEY under the current user. The
        // rests are then requeried so the new stock shows.
        trade::CorrectStock(m_dm, int(qryKarts->field(QStringLiteral("PRKEY")).asInteger()), delta, m_dm.CurrentUserKey,
                            Clock::now());
        Requery();
    } catch (const std::exception&) {
    }
}

void TfrmKartBrowser::forEachCard(const std::function<void()>& step)
{
    // All rows are fetched first, so the walk covers the whole result and not only the rows
    // fetched so far.
    qryKarts->fetchAll();
    const int saved = qryKarts->recNo();
    // Grid repaints stop during the walk. The Restore guard moves the cursor back and turns
    // repaints on again when the function leaves, including when step throws.
    dbgrdKarts->setUpdatesEnabled(false);
    struct Restore {
        TfrmKartBrowser* page;
        int row;
        ~Restore()
        {
            // A negative saved row means there was no current row, so the cursor stays where the
            // walk ended.
            if (row >= 0)
                page->qryKarts->moveTo(row);
            page->dbgrdKarts->setUpdatesEnabled(true);
        }
    } restore{this, saved};
    for (qryKarts->first(); !qryKarts->eof(); qryKarts->next())
        step();
}

int TfrmKartBrowser::titleRows(TfrmDingerF3_Intermediate& grid, const QString& suffix)
{
    TDingerDataIntermediate& d = grid.data();
    // The counters restart. Then the date line, the rest-kind line and, when a filter text is set,
    // the filter line each take a new row.
    d.ResetCounters();
    d.PutCellText(0, d.NewRow(), QStringLiteral("Остатки склада на ") + DateText(Clock::today()) + suffix, 0);
    d.PutCellText(0, d.NewRow(), QStringLiteral("Тип остатков: ") + cmbRestKind->currentText(), 0);
    if (!edtFilter->text().isEmpty())
        d.PutCellText(0, d.NewRow(), QStringLiteral("Фильтр по наименованию: ") + edtFilter->text(), 0);
    return d.MAX_QUANT_ROWS;
}

std::unique_ptr<TfrmDingerF3_Intermediate> TfrmKartBrowser::BuildExportShown()
{
    auto grid = std::make_unique<TfrmDingerF3_Intermediate>();
    TDingerDataIntermediate& d = grid->data();
    // The title goes into fixed rows 0 to 2 and the grid is copied as shown from row 3, so an
    // empty filter leaves row 2 blank.
    d.SetCellText(0, 0, QStringLiteral("Остатки склада на ") + DateText(Clock::today()));
    d.SetCellText(0, 1, QStringLiteral("Тип остатков: ") + cmbRestKind->currentText());
    if (!edtFilter->text().isEmpty())
        d.SetCellText(0, 2, QStringLiteral("Фильтр по наименованию: ") + edtFilter->text());
    int rows = 0, cols = 0;
    CopyDBGridToDinger(*dbgrdKarts, *grid, 0, 3, rows, cols);
    return grid;
}

std::unique_ptr<TfrmDingerF3_Intermediate> TfrmKartBrowser::BuildExportLots()
{
    auto grid = std::make_unique<TfrmDingerF3_Intermediate>();
    TDingerDataIntermediate& d = grid->data();
    titleRows(*grid, QStringLiteral(" с закупочными ценами"));
    // One blank row separates the title from the header, which spans columns 0 to 5.
    d.NewRow();
    const int head = d.NewRow();
    d.FillCellTexts_Row(0, 5, head, 1,
                        {QStringLiteral("Наименование товара"), QStringLiteral("Кол-во"), QStringLiteral("Закуп.цена"),
                         QStringLiteral("Сумма(ЗакЦ)"), QStringLiteral("Прод.цена"), QStringLiteral("Сумма(ПродЦ)")},
                        2);
    d.SetColWidth(0, 450);
    Money purchaseTotal, saleTotal;
    // A private query with its own started transaction reads the lots for each card, and it is
    // freed once the walk ends.
    TPrivateQuery q(m_dm);
    q->transaction().start();
    forEachCard([&] {
        const Money price = qryKarts->field(QStringLiteral("PROD")).asMoney();
        const QString name = qryKarts->field(QStringLiteral("LNAM")).asString() + QStringLiteral(", ")
            + qryKarts->field(QStringLiteral("EI")).asString();
        // PurchaseLots splits the card's quantity into lots, each with its purchase price. Every
        // lot gets a row with the card's sale price, and both amounts add to the totals. For
        // example, a lot of 3 at 10 with a sale price of 12 writes 30 and 36.
        const auto lots = trade::PurchaseLots(*q, int(qryKarts->field(QStringLiteral("TVR")).asInteger()),
                                              qryKarts->field(QStringLiteral("KOL")).asMoney());
        for (const trade::PurchaseLot& lot : lots) {
            const int row = d.NewRow();
            BoxText(d, 0, row, name);
            BoxNumber(d, 1, row, m_kolFormat, lot.quantity);
            BoxNumber(d, 2, row, m_uchFormat, lot.price);
            BoxNumber(d, 3, row, m_uchFormat, lot.price * lot.quantity);
            BoxNumber(d, 4, row, m_prodFormat, price);
            BoxNumber(d, 5, row, m_prodFormat, price * lot.quantity);
            purchaseTotal += lot.price * lot.quantity;
            saleTotal += price * lot.quantity;
        }
    });
    q.free();
    const int total = d.NewRow();
    d.PutCellText(0, total, QStringLiteral("Итого:"), 0);
    // The total row is framed across all six columns, with sums only under the two amount columns.
    d.FrameRowRun(0, 5, total);
    BoxNumber(d, 3, total, m_uchFormat, purchaseTotal);
    BoxNumber(d, 5, total, m_prodFormat, saleTotal);
    d.SyncCounters();
    d.SetGridSize(0, 0, d.DataColCount(), d.DataRowCount());
    return grid;
}

std::unique_ptr<TfrmDingerF3_Intermediate> TfrmKartBrowser::BuildExportAverage()
{
    auto grid = std::make_unique<TfrmDingerF3_Intermediate>();
    TDingerDataIntermediate& d = grid->data();
    // The sale-price columns are added only when m_storePrice is 0; otherwise the sheet has four
    // columns.
    const bool sale = m_storePrice == 0;
    titleRows(*grid, QStringLiteral(" со средними закупочными ценами"));
    d.NewRow();
    const int head = d.NewRow();
    QStringList titles{QStringLiteral("Наименование товара"), QStringLiteral("Кол-во"), QStringLiteral("Сред.Закуп.цена"),
                       QStringLiteral("Сумма(СрЗакЦ)")};
    if (sale)
        titles << QStringLiteral("Прод.цена") << QStringLiteral("Сумма(ПродЦ)");
    // The header's last column follows from the number of titles: 3 without sale prices, 5 with
    // them.
    d.FillCellTexts_Row(0, int(titles.size()) - 1, head, 1, titles, 2);
    d.SetColWidth(0, 450);
    d.SetColWidth(2, 100);
    d.SetColWidth(3, 100);
    if (sale) {
        d.SetColWidth(4, 100);
        d.SetColWidth(5, 100);
    }
    Money purchaseTotal, saleTotal;
    TPrivateQuery q(m_dm);
    q->transaction().start();
    forEachCard([&] {
        const Money price = qryKarts->field(QStringLiteral("PROD")).asMoney();
        const Money quantity = qryKarts->field(QStringLiteral("KOL")).asMoney();
        // AveragePurchasePrice gives one average per card from its quantity and sale price. The
        // purchase amount is quantity times average, so 4 at an average of 7.5 gives 30.
        const Money average
            = trade::AveragePurchasePrice(*q, int(qryKarts->field(QStringLiteral("TVR")).asInteger()), quantity, price);
        const int row = d.NewRow();
        BoxText(d, 0, row,
                qryKarts->field(QStringLiteral("LNAM")).asString() + QStringLiteral(", ")
                    + qryKarts->field(QStringLiteral("EI")).asString());
        BoxNumber(d, 1, row, m_kolFormat, quantity);
        BoxNumber(d, 2, row, m_uchFormat, average);
        BoxNumber(d, 3, row, m_uchFormat, quantity * average);
        purchaseTotal += quantity * average;
        if (sale) {
            BoxNumber(d, 4, row, m_prodFormat, price);
            BoxNumber(d, 5, row, m_prodFormat, quantity * price);
            saleTotal += quantity * price;
        }
    });
    q.free();
    const int total = d.NewRow();
    d.PutCellText(0, total, QStringLiteral("Итого:"), 0);
    // Columns 0 to 3 are framed. With sale prices, column 4 gets a blank text and columns 4 to 5
    // are framed too, so the total row stays boxed across the full width.
    d.FrameRowRun(0, 3, total);
    BoxNumber(d, 3, total, m_uchFormat, purchaseTotal);
    if (sale) {
        d.PutCellText(4, total, QStringLiteral(" "), 0);
        d.FrameRowRun(4, 5, total);
        BoxNumber(d, 5, total, m_prodFormat, saleTotal);
    }
    d.SyncCounters();
    d.SetGridSize(0, 0, d.DataColCount(), d.DataRowCount());
    return grid;
}

void TfrmKartBrowser::exportGrid(TfrmDingerF3_Intermediate& grid, const QString& sheetName)
{
    const TDingerDataIntermediate& d = grid.data();
    // Exports the range from the first cell to the last data column and row, under the given sheet
    // name.
    grid.ExportToSpreadsheet(0, 0, d.DataColCount() - 1, d.DataRowCount() - 1, sheetName);
}

void TfrmKartBrowser::ExportShown()
{
    try {
        auto grid = BuildExportShown();
        exportGrid(*grid, caption());
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmKartBrowser::ExportLots()
{
    // Repeats the menu's conditions: the lots export needs m_storePrice 0 and the non-zero rest
    // kind.
    if (m_storePrice != 0 || cmbRestKind->currentIndex() != int(trade::RestKind::NonZero))
        return;
    try {
        auto grid = BuildExportLots();
        exportGrid(*grid, caption());
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmKartBrowser::ExportAverage()
{
    // Averages are exported only for the non-zero rest kind.
    if (cmbRestKind->currentIndex() != int(trade::RestKind::NonZero))
        return;
    try {
        auto grid = BuildExportAverage();
        exportGrid(*grid, caption());
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}
