/*
 * Builds the program-options window, with a tree on the left naming each page of a stacked widget
 * and a header above the page showing its place in the tree. Option values go through m_options, a
 * table of bindings: load hands each binding a store snapshot and the workstation settings, and
 * save collects their output into a sink, writes the store options, then runs the deferred writes.
 * m_loaded ties showing to closing: showEvent loads once, closeEvent saves and clears the flag,
 * and a failed save keeps the window open. The own exchange identifier and the department list
 * bypass the bindings and are written as soon as they are edited.
 */
#include "Options/OptionsPantrix.h"

#include "Options/OptionBinding.h"
#include "Options/PrintFormsDialog.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "options/OptionMessages.h"
#include "options/StoreOptions.h"
#include "options/WorkstationSettings.h"
#include "platform/ProgramRoot.h"
#include "trade/Exchange.h"
#include "widgets/ErrorMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Item data role that holds the page widget a tree node opens, stored as a QObject pointer.
constexpr int PageRole = Qt::UserRole;

} // namespace

TfrmOptionsPantrix::TfrmOptionsPantrix(TdtmdlDataStoreProto& dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    setWindowTitle(caption());
    buildUi();
    // Runs after buildUi, so the table is built once every page and its controls in m_c exist.
    m_options = optionTable();
}

TfrmOptionsPantrix::~TfrmOptionsPantrix() = default;

QString TfrmOptionsPantrix::caption()
{
    return QStringLiteral("Настройки программы");
}

// ---- layout -------------------------------------------------------------

void TfrmOptionsPantrix::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFixedWidth(250);
    body->addWidget(m_tree);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    m_header = new QLabel(this);
    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    m_header->setFont(headerFont);
    m_header->setFrameShape(QFrame::StyledPanel);
    m_header->setMinimumHeight(28);
    right->addWidget(m_header);

    m_pages = new QStackedWidget(this);
    right->addWidget(m_pages, 1);
    // The order added here is the order of the top-level tree nodes, because buildTree walks
    // m_pages by index.
    m_pages->addWidget(buildGeneralPage());
    m_pages->addWidget(buildColumnsPage());
    m_pages->addWidget(buildDemandPage());
    m_pages->addWidget(buildStorePage());
    m_pages->addWidget(buildNumberingPage());
    m_pages->addWidget(buildPrintPage());
    m_pages->addWidget(buildServicesPage());
    m_pages->addWidget(buildPriceListPage());
    m_pages->addWidget(buildReportsPage());
    m_pages->addWidget(buildInventoryPage());
    m_pages->addWidget(buildScannerPage());
    m_pages->addWidget(buildBufferPage());

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_c.btnHelp = new QPushButton(QStringLiteral("Справка"), this);
    bottom->addWidget(m_c.btnHelp);
    outer->addLayout(bottom);
    connect(m_c.btnHelp, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });

    // Last, because the tree is made from the window titles of the pages added above.
    buildTree();
}


void TfrmOptionsPantrix::buildTree()
{
    m_tree->clear();
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        auto* item = new QTreeWidgetItem(m_tree, {page->windowTitle()});
        // Stored as QObject* so that onTreeSelection can cast it back to the page widget.
        item->setData(0, PageRole, QVariant::fromValue<QObject*>(page));
        // A page that holds pages of its own shows them as child nodes.
        if (QStackedWidget* inner = page->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            for (int j = 0; j < inner->count(); ++j) {
                QWidget* child = inner->widget(j);
                auto* childItem = new QTreeWidgetItem(item, {child->windowTitle()});
                childItem->setData(0, PageRole, QVariant::fromValue<QObject*>(child));
            }
        }
    }
    // Expanded before measuring, and every level is counted in the width below.
    m_tree->expandAll();
    // The usual width, wider when a page's name needs it.
    int widest = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        int depth = 1; // the root decoration counts as one level
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        // Each item needs its indentation per level plus its text width; for example, a child at
        // depth 2 with indentation 20 and text 200 pixels wide needs 240.
        widest = qMax(widest, depth * m_tree->indentation() + m_tree->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    // With that 240, a frame width of 1 and the 24 spare pixels, the tree becomes 266 wide;
    // anything narrower keeps the fixed 250.
    m_tree->setFixedWidth(qMax(250, widest + 2 * m_tree->frameWidth() + 24));
    // Connected only after the items exist, so building the tree fires no selection; the next line
    // then fires it once.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onTreeSelection(current); });
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void TfrmOptionsPantrix::onTreeSelection(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // A node with children has no page of its own, so selection moves to its first child and this
    // handler runs again for that child.
    if (item->childCount() > 0) {
        m_tree->setCurrentItem(item->child(0));
        return;
    }
    auto* page = qobject_cast<QWidget*>(item->data(0, PageRole).value<QObject*>());
    if (QTreeWidgetItem* parentItem = item->parent()) {
        auto* parentPage = qobject_cast<QWidget*>(parentItem->data(0, PageRole).value<QObject*>());
        m_pages->setCurrentWidget(parentPage);
        // A child page is reached in two steps: the outer stack shows the parent page, then the
        // parent's own stack shows the child.
        if (auto* inner = parentPage->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
            inner->setCurrentWidget(page);
        // Child pages get a header such as "  Parent : Child"; top-level pages show only their own
        // name.
        m_header->setText(QStringLiteral("  ") + parentItem->text(0) + QStringLiteral(" : ") + item->text(0));
    } else {
        m_pages->setCurrentWidget(page);
        m_header->setText(QStringLiteral("  ") + item->text(0));
    }
}

void TfrmOptionsPantrix::selectPage(const QString& caption)
{
    // Matches the exact, case-sensitive caption at any depth and takes the first hit; an unknown
    // caption leaves the selection as it is.
    const QList<QTreeWidgetItem*> found
        = m_tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_tree->setCurrentItem(found.first());
}

// ---- rules between controls --------------------------------------------

void TfrmOptionsPantrix::applyStorePriceRules()
{
    // Button id 1 of rgStorePrice means purchase prices, and only then may production be checked;
    // otherwise it is also unchecked so that save cannot store it.
    const bool purchasePrices = m_c.rgStorePrice->checkedId() == 1;
    m_c.chkProduction->setEnabled(purchasePrices);
    if (!purchasePrices)
        m_c.chkProduction->setChecked(false);
    // The last purchase price in the stock report only makes sense while the
    // stock is valued at sale prices.
    m_c.chkLastPriceRestStore->setEnabled(!purchasePrices);
    m_c.gbImportPercent->setVisible(!purchasePrices);
    // Called last, so the produced-price group follows chkProduction even after it was just
    // cleared.
    applyProductionRules();
}

void TfrmOptionsPantrix::applyProductionRules()
{
    m_c.gbProducedPrice->setEnabled(m_c.chkProduction->isChecked());
}

void TfrmOptionsPantrix::applyPrintFamilies()
{
    m_c.pnlQReports->setVisible(m_c.chkUseQReports->isChecked());
    m_c.pnlZOMGReports->setVisible(m_c.chkUseZOMGReports->isChecked());
}

void TfrmOptionsPantrix::updateFtpWarning()
{
    // Without a test server in the workstation settings there is nothing to warn about.
    const QString testServer = WorkstationSettings(m_dm.Settings.get()).FtpDefaultServer().trimmed();
    const bool onTestServer
        = !testServer.isEmpty() && m_c.edtFtpServer->text().trimmed().compare(testServer, Qt::CaseInsensitive) == 0;
    m_c.pnlFtpWarning->setVisible(onTestServer);
}

bool TfrmOptionsPantrix::storeHasGoodsDocuments()
{
    TPrivateQuery q(m_dm);
    // Counts the OPER rows of types 1 and 2; any count above zero locks the store price.
    q->sql = QStringList{QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP IN (:INC,:ISS)")};
    q->setParam(QStringLiteral("INC"), 1);
    q->setParam(QStringLiteral("ISS"), 2);
    q->open();
    const bool found = q->field(0).asInteger() > 0;
    q->close();
    q.free();
    return found;
}


// ---- loading and saving -------------------------------------------------

void TfrmOptionsPantrix::load()
{
    const StoreOptions o = StoreOptions::Snapshot(m_dm);
    const WorkstationSettings ws(m_dm.Settings.get());

    // The store price cannot change once the store has goods documents.
    const bool locked = storeHasGoodsDocuments();
    m_c.lblStorePriceLock->setText(locked ? MessageText(OptionMsg::StorePriceLocked) : QString());
    m_c.lblStorePriceLock->setVisible(locked);
    m_c.gbStorePrice->setEnabled(!locked);

    const OptionSource source{o, ws};
    for (const OptionBinding& option : m_options)
        option.load(source);

    // What the values shown decide.
    applyPrintFamilies();
    m_c.edtImportPercent->setEnabled(m_c.chkImportPercent->isChecked());
    updateFtpWarning();
    showWeightSample();
    showMasterFolder(ws);

    // Not an option: the own exchange identifier is stored as soon as its field is left.
    m_c.edtOwnExchangeId->setText(trade::OwnExchangeId(m_dm));
    // Kept so that a rejected edit can restore the last accepted identifier.
    m_ownExchangeId = m_c.edtOwnExchangeId->text();
    // After the identifier is shown, because the department list prefixes each export id with it.
    loadDepartments();

    // Set last: if any step above throws, the flag stays false, so showEvent retries on the next
    // show and closeEvent does not save half-loaded values.
    m_loaded = true;
}

void TfrmOptionsPantrix::showMasterFolder(const WorkstationSettings& ws)
{
    QString masterFolder;
    // Without settings no workstation counts as master, and both controls stay hidden.
    const bool master = ws.isMaster() && m_dm.Settings;
    if (master) {
        try {
            // The master database's name without its separator and "fb_util.ssm":
            // what a client enters as the master's network folder.
            masterFolder = MasterDatabase::LocalDatabaseName(*m_dm.Settings, ProgramRoot());
            // Removes the file name and its separator, for example "/srv/db/fb_util.ssm" becomes
            // "/srv/db".
            masterFolder.chop(MasterDatabaseFileName().size() + 1);
        } catch (const UserError&) {
            // A name that cannot be resolved leaves the field empty but still visible on a master.
            masterFolder.clear();
        }
    }
    m_c.edtMasterPath->setText(masterFolder);
    m_c.lblMasterPath->setVisible(master);
    m_c.edtMasterPath->setVisible(master);
}

void TfrmOptionsPantrix::save()
{
    const WorkstationSettings ws(m_dm.Settings.get());
    OptionSink sink{this, ws, {}, {}, {}};
    for (const OptionBinding& option : m_options)
        option.save(sink);
    // Store options are written before the deferred writes, which run in the order the bindings
    // queued them.
    WriteStoreOptions(m_dm, sink.named, sink.numbered);
    for (const std::function<void()>& write : sink.afterStore)
        write();

    // Sent before the folder check below, so the options are already written even if that check
    // throws.
    emit optionsSaved();

    const QString rezFolder = m_c.edtRezFolder->text();
    if (!rezFolder.isEmpty()) {
        // A trailing slash is added so that "/data/rez" and "/data/rez/" check and create the same
        // folder.
        const QString folder = rezFolder.endsWith(QLatin1Char('/')) ? rezFolder : rezFolder + QLatin1Char('/');
        // Throws UserError when the path is not a folder and cannot be created; closeEvent then
        // keeps the window open so the path can be corrected.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw UserError(OptionMsg::CannotCreateFolder + QLatin1Char('"') + folder + QLatin1Char('"'));
    }
}

// ---- pickers ------------------------------------------------------------

QString TfrmOptionsPantrix::chooseFolder(const QString& title, const QString& startFolder)
{
    // Returns an empty string when cancelled, and each picker then leaves its field unchanged.
    return QFileDialog::getExistingDirectory(this, title, startFolder);
}

void TfrmOptionsPantrix::choosePrintForms()
{
    TfrmPrintFormsDialog dialog(m_dm, this);
    dialog.exec();
}

void TfrmOptionsPantrix::pickRezFolder()
{
    const QString folder = chooseFolder(QStringLiteral("Выберите папку для копирования архивов"), m_c.edtRezFolder->text());
    if (!folder.isEmpty())
        m_c.edtRezFolder->setText(folder);
}

void TfrmOptionsPantrix::pickClipboardFolder()
{
    const QString folder = chooseFolder(QStringLiteral("Выберите папку буфера обмена документами"), m_c.edtClipboardPath->text());
    if (!folder.isEmpty())
        m_c.edtClipboardPath->setText(folder);
}

void TfrmOptionsPantrix::pickTarifoFolder()
{
    QString start = m_c.edtTarifoPath->text();
    // Falls back to /opt/Tarifo when that folder exists, otherwise to the home folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QFileInfo(QStringLiteral("/opt/Tarifo")).isDir() ? QStringLiteral("/opt/Tarifo") : QDir::homePath();
    const QString folder = chooseFolder(QStringLiteral("Выберите папку с программой Tarifo"), start);
    if (folder.isEmpty())
        return;
    // The chosen folder is accepted only when its version is sufficient; otherwise the field keeps
    // its old path and a warning names the version found.
    const TarifoVersion version = CheckTarifoVersion(folder);
    if (version.sufficient)
        m_c.edtTarifoPath->setText(folder);
    else
        Messages().warning(this, OptionMsg::TarifoVersionTooOld(version.text));
}

// ---- showing and closing ------------------------------------------------

void TfrmOptionsPantrix::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only UserError and fb::Error are caught; m_loaded stays false after either, so the next show
    // tries to load again.
    if (!m_loaded) {
        try {
            load();
        } catch (const UserError& e) {
            Messages().error(this, QString(), e.message());
        } catch (const fb::Error& e) {
            ShowErrorMessage(this, e);
        }
    }
}

void TfrmOptionsPantrix::closeEvent(QCloseEvent* event)
{
    if (m_loaded) {
        // A failed save keeps the window open, so that the value can be corrected.
        try {
            save();
        } catch (const UserError& e) {
            Messages().error(this, QString(), e.message());
            event->ignore();
            return;
        } catch (const fb::Error& e) {
            ShowErrorMessage(this, e);
            event->ignore();
            return;
        }
        // Cleared so that the next show reloads fresh values rather than keeping those already
        // edited.
        m_loaded = false;
    }
    QWidget::closeEvent(event);
}

// ---- department identifiers --------------------------------------------

void TfrmOptionsPantrix::loadDepartments(int selectKey)
{
    TPrivateQuery q(m_dm);
    // Lists PARTS of types 1 and 2 that have a nonempty BUFFERID or EBUFFERID, ordered by name.
    q->sql = QStringList{QStringLiteral("SELECT P.PRKEY, P.LNAM,P.BUFFERID,P.EBUFFERID "), QStringLiteral("FROM PARTS P"),
                         QStringLiteral("WHERE P.TYP IN (1,2)  AND (((NOT P.BUFFERID IS NULL) AND (P.BUFFERID<>'')) OR "
                                        "((NOT P.EBUFFERID IS NULL) AND (P.EBUFFERID<>'')) )"),
                         QStringLiteral("ORDER BY P.LNAM")};
    q->open();
    QTableWidget* table = m_c.tblDepartments;
    table->setRowCount(0);
    const QString own = m_c.edtOwnExchangeId->text().trimmed();
    int selectRow = -1;
    for (q->first(); !q->eof(); q->next()) {
        const int row = table->rowCount();
        table->insertRow(row);
        const int key = int(q->field(0).asInteger());
        const QString exportId = q->field(3).asString().trimmed();
        auto* name = new QTableWidgetItem(q->field(1).asString());
        name->setData(Qt::UserRole, key);
        table->setItem(row, 0, name);
        // The export column joins the own identifier and EBUFFERID: own "ABC" with EBUFFERID "7"
        // shows "ABC_7"; a row with no EBUFFERID shows nothing.
        table->setItem(row, 1, new QTableWidgetItem(exportId.isEmpty() ? QString() : own + QLatin1Char('_') + exportId));
        table->setItem(row, 2, new QTableWidgetItem(q->field(2).asString().trimmed()));
        if (key == selectKey)
            selectRow = row;
    }
    q.free();
    // Selects the row whose key equals selectKey, otherwise the first row; an empty table selects
    // nothing.
    if (table->rowCount() > 0)
        table->selectRow(selectRow >= 0 ? selectRow : 0);
}

void TfrmOptionsPantrix::ownExchangeIdEdited()
{
    const QString text = m_c.edtOwnExchangeId->text();
    // A blank identifier is not checked while typing; a rejected one is replaced by the last
    // accepted value.
    if (text.trimmed().isEmpty())
        return;
    try {
        const QString error = trade::CheckOwnExchangeId(m_dm, text);
        if (error.isEmpty())
            return;
        m_c.edtOwnExchangeId->setText(m_ownExchangeId);
        Messages().error(this, QString(), error);
    } catch (const std::exception& e) {
        m_c.edtOwnExchangeId->setText(m_ownExchangeId);
        ShowErrorMessage(this, e);
    }
}

void TfrmOptionsPantrix::ownExchangeIdLeft()
{
    try {
        const QString text = m_c.edtOwnExchangeId->text().trimmed();
        // Text that fails the check is not stored; ownExchangeIdEdited has already reported it.
        if (!trade::CheckOwnExchangeId(m_dm, text).isEmpty())
            return;
        trade::SetOwnExchangeId(m_dm, text);
        m_ownExchangeId = text;
        // The list is rebuilt with the new prefix, keeping the current department selected by its
        // key.
        loadDepartments(m_c.tblDepartments->currentRow() >= 0 && m_c.tblDepartments->item(m_c.tblDepartments->currentRow(), 0)
                            ? m_c.tblDepartments->item(m_c.tblDepartments->currentRow(), 0)->data(Qt::UserRole).toInt()
                            : -1);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmOptionsPantrix::deleteDepartment()
{
    try {
        const int row = m_c.tblDepartments->currentRow();
        if (row < 0 || !m_c.tblDepartments->item(row, 0))
            return;
        if (Messages().question(
                this, QStringLiteral("Удаление идентификатора"),
                QStringLiteral("Вы действительно хотите удалить\rэто подразделение из списка разрешенных для обмена?"),
                MessageService::Ok | MessageService::Cancel, MessageService::Ok)
            != MessageService::Ok)
            return;
        const int key = m_c.tblDepartments->item(row, 0)->data(Qt::UserRole).toInt();
        // The key of the row above is kept so that row is selected after the reload; deleting the
        // first row passes -1, so the new first row is selected.
        const int previous = row > 0 ? m_c.tblDepartments->item(row - 1, 0)->data(Qt::UserRole).toInt() : -1;
        trade::ForgetExchangePartner(m_dm, key);
        loadDepartments(previous);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}
