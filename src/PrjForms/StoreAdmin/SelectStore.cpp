/*
 * Runs the store picker at start-up and, with the -dbcontrol argument on a local server, the store
 * management window. SelectStore reads the master's store list, then either picks a store without
 * showing anything (a single store, or a "B<number>" argument) or shows the window, and fills a
 * StoreChoice with path, key, caption and connection string. In management mode the control panel
 * adds, removes, renames, creates, imports and restores stores; each change goes through the
 * master first and then FillList rebuilds m_entries and the tree in the same order, so a row index
 * is also an index into m_entries. Each hook in hooks(), when set, replaces a dialog run, the file
 * dialog or store creation.
 */
#include "StoreAdmin/SelectStore.h"

#include "StoreAdmin/ImportDB.h"
#include "StoreAdmin/StoreCreationUi.h"
#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "database/ScriptRunner.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"
#include "widgets/ErrorMessage.h"
#include "widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The three backup copy names handed to BackupCopies; restoreButton maps each name to its button.
const QString ReservCopy = QStringLiteral("Reserv");
const QString YesterdayCopy = QStringLiteral("Yesterday");
const QString WeekCopy = QStringLiteral("Week");
// The only argument that asks for management mode; any other single argument is looked at as a
// store number.
const QString ManagementArgument = QStringLiteral("-dbcontrol");


// Opens a modal dialog for an existing file only, with .fdb added to a typed name that has no
// suffix; returns an empty text when it is cancelled or nothing was selected.
QString systemOpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("fdb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// A set createStore hook replaces interactive creation; either way the copy maker is passed on and
// the result returned.
bool createStoreWith(QWidget* parent, const QString& caption, StoreKind kind,
                     std::function<void(const QString&)> makeBackupCopies)
{
    auto& create = TfrmSelectStore::hooks().createStore;
    if (create)
        return create(parent, caption, kind, std::move(makeBackupCopies));
    return CreateStoreInteractive(parent, caption, kind, std::move(makeBackupCopies));
}

// Command buttons are never auto-default, so a focused command button does not take Enter away
// from the default button.
QPushButton* commandButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmSelectStore::Hooks& TfrmSelectStore::hooks()
{
    // One instance for the whole program, created on first use; hooks set on it hold for every
    // window and every later SelectStore call.
    static Hooks instance;
    return instance;
}

QString TfrmSelectStore::ImportCommandText()
{
    // The text depends on the program's name; the same text labels both the import button and the
    // import menu item.
    return ProgramName() == QLatin1String("Pantrix") ? QStringLiteral("Импорт из Pantrix 3.21")
                                                     : QStringLiteral("Импорт из Pantrix...");
}

TfrmSelectStore::TfrmSelectStore(TdtmdlDataStoreProto& dm, TdtmdlMaster& master, bool management, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_master(master), m_management(management)
{
    setObjectName(QStringLiteral("frmSelectStore"));
    setWindowTitle(QStringLiteral("Выберите базу данных"));

    m_title = new QLabel(QStringLiteral("Выберите базу данных, к которой небходимо подключиться:"), this);
    m_title->setObjectName(QStringLiteral("lblTitle"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvDatabases"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Название"), QStringLiteral("Файл базы данных")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAllColumnsShowFocus(true);
    m_list->setToolTip(QStringLiteral("Список доступных для подключения баз данных"));
    // The name column is fitted to the list's width: nothing to scroll sideways.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // OK sits in its own panel so that management mode can hide it as a whole.
    m_okPanel = new QWidget(this);
    m_okPanel->setObjectName(QStringLiteral("pnlOK"));
    m_ok = new QPushButton(QStringLiteral("OK"), m_okPanel);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setToolTip(QStringLiteral("Подключение к выбранной базе данных"));
    m_ok->setDefault(true);
    auto* okLayout = new QHBoxLayout(m_okPanel);
    okLayout->setContentsMargins(0, 0, 0, 0);
    okLayout->addWidget(m_ok);

    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setToolTip(QStringLiteral("Выход из программы"));
    m_cancel->setAutoDefault(false);

    m_controlPanel = new QWidget(this);
    m_controlPanel->setObjectName(QStringLiteral("pnlControl"));
    auto* restoreGroup = new QGroupBox(QStringLiteral("Восстановить:"), m_controlPanel);
    m_restoreReserv = commandButton(QStringLiteral("текущую копию..."), QStringLiteral("btnRestoreReserv"), restoreGroup);
    m_restoreYesterday = commandButton(QStringLiteral("вчерашнюю копию..."), QStringLiteral("btnRestoreYesterday"), restoreGroup);
    m_restoreWeek = commandButton(QStringLiteral("еженедельную копию..."), QStringLiteral("btnRestoreWeek"), restoreGroup);
    auto* restoreLayout = new QVBoxLayout(restoreGroup);
    restoreLayout->addWidget(m_restoreReserv);
    restoreLayout->addWidget(m_restoreYesterday);
    restoreLayout->addWidget(m_restoreWeek);

    m_delete = commandButton(QStringLiteral("Удалить из списка"), QStringLiteral("btnDelete"), m_controlPanel);
    m_delete->setToolTip(QStringLiteral("Удаление подключения. Удаляется только из этого списка, база данных остается."));
    m_add = commandButton(QStringLiteral("Добавить"), QStringLiteral("btnAdd"), m_controlPanel);
    m_rename = commandButton(QStringLiteral("Переименовать"), QStringLiteral("btnRename"), m_controlPanel);
    auto* listCommands = new QVBoxLayout;
    listCommands->addWidget(m_delete);
    listCommands->addWidget(m_add);
    listCommands->addWidget(m_rename);
    listCommands->addStretch(1);

    auto* createGroup = new QGroupBox(QStringLiteral("Создать склад:"), m_controlPanel);
    m_createSale = commandButton(QStringLiteral("в продажных ценах"), QStringLiteral("btnCreateSale"), createGroup);
    m_createPurchase = commandButton(QStringLiteral("в закупочных ценах"), QStringLiteral("btnCreatePurchase"), createGroup);
    m_createProduction = commandButton(QStringLiteral("производственный"), QStringLiteral("btnCreateProduction"), createGroup);
    m_import = commandButton(ImportCommandText(), QStringLiteral("btnImport"), createGroup);
    auto* createLayout = new QVBoxLayout(createGroup);
    createLayout->addWidget(m_createSale);
    createLayout->addWidget(m_createPurchase);
    createLayout->addWidget(m_createProduction);
    createLayout->addWidget(m_import);

    auto* controlLayout = new QHBoxLayout(m_controlPanel);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->addWidget(restoreGroup);
    controlLayout->addLayout(listCommands);
    controlLayout->addWidget(createGroup);

    // Context menu for management mode, offering the same three creations and the import as the
    // buttons below the list.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmnuCreate"));
    connect(m_menu->addAction(QStringLiteral("Создать склад в продажных ценах...")), &QAction::triggered, this,
            [this] { createStore(StoreKind::SalePrices); });
    connect(m_menu->addAction(QStringLiteral("Создать склад в закупочных ценах...")), &QAction::triggered, this,
            [this] { createStore(StoreKind::PurchasePrices); });
    connect(m_menu->addAction(QStringLiteral("Создать производственный склад...")), &QAction::triggered, this,
            [this] { createStore(StoreKind::Production); });
    connect(m_menu->addAction(ImportCommandText()), &QAction::triggered, this, &TfrmSelectStore::importStore);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okPanel);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_controlPanel);

    connect(m_ok, &QPushButton::clicked, this, &TfrmSelectStore::acceptSelection);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts only in selection mode; in management mode there is no OK and the
    // window is left with "Выход".
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!m_management)
            acceptSelection();
    });
    // A click makes the item current before it selects it: both are followed.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TfrmSelectStore::updateRestoreButtons);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TfrmSelectStore::updateRestoreButtons);
    connect(m_restoreReserv, &QPushButton::clicked, this, [this] { restoreCopy(ReservCopy); });
    connect(m_restoreYesterday, &QPushButton::clicked, this, [this] { restoreCopy(YesterdayCopy); });
    connect(m_restoreWeek, &QPushButton::clicked, this, [this] { restoreCopy(WeekCopy); });
    connect(m_delete, &QPushButton::clicked, this, &TfrmSelectStore::deleteFromList);
    connect(m_add, &QPushButton::clicked, this, &TfrmSelectStore::addStore);
    connect(m_rename, &QPushButton::clicked, this, &TfrmSelectStore::renameStore);
    connect(m_createSale, &QPushButton::clicked, this, [this] { createStore(StoreKind::SalePrices); });
    connect(m_createPurchase, &QPushButton::clicked, this, [this] { createStore(StoreKind::PurchasePrices); });
    connect(m_createProduction, &QPushButton::clicked, this, [this] { createStore(StoreKind::Production); });
    connect(m_import, &QPushButton::clicked, this, &TfrmSelectStore::importStore);

    // Management mode hides the title and OK, shows the control panel, gives the list a context
    // menu and keeps both columns with a name column the user can size; selection mode hides the
    // file column and leaves the name column to fitNameColumn.
    if (m_management) {
        setWindowTitle(QStringLiteral("Управление базами данных"));
        m_title->setText(QStringLiteral("Список используемых баз данных"));
        m_title->hide();
        m_cancel->setText(QStringLiteral("Выход"));
        m_okPanel->hide();
        m_controlPanel->show();
        m_list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_list, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { m_menu->popup(m_list->viewport()->mapToGlobal(pos)); });
        m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
        m_list->setColumnWidth(0, 220);
        resize(720, 420);
    } else {
        m_list->setColumnHidden(1, true);
        m_list->header()->setStretchLastSection(false);
        m_controlPanel->hide();
        resize(420, 320);
    }
    // Sets the restore buttons while the list is still empty; FillList sets them again once rows
    // exist.
    updateRestoreButtons();
}

TfrmSelectStore::~TfrmSelectStore() = default;

bool TfrmSelectStore::SelectStore(TdtmdlDataStoreProto& dm, TdtmdlMaster& master, const QStringList& arguments,
                                  StoreChoice& choice)
{
    // Management needs exactly the one argument -dbcontrol and a local server; any other single
    // argument starting with 'B' picks by number, e.g. " B 3 " trims to "B 3", then " 3" to "3",
    // giving 3; a non-number after B gives 0, which later fails the range check.
    const bool management = arguments.size() == 1 && arguments.first() == ManagementArgument && dm.IsLocalServer();
    bool byNumber = false;
    int number = 0;
    if (arguments.size() == 1 && arguments.first() != ManagementArgument) {
        const QString argument = arguments.first().trimmed();
        if (argument.startsWith(QLatin1Char('B'))) {
            byNumber = true;
            bool ok = false;
            number = argument.mid(1).trimmed().toInt(&ok);
            if (!ok)
                number = 0;
        }
    }

    TfrmSelectStore window(dm, master, management);
    try {
        // A list that can't be read is reported with the master database's name and flagged in
        // choice, so the caller can tell it apart from a cancelled choice.
        window.FillList();
    } catch (const std::exception& e) {
        Messages().error(nullptr, QString(), MasterMsg::Unreadable.arg(master.databaseName(), ErrorText(e)));
        choice.listUnreadable = true;
        return false;
    }

    const QList<StoreListEntry>& entries = window.entries();
    // With no stores, and neither a number nor management asked for, a local server goes straight
    // to creating a sales-price store and a client only gets a warning; in both cases nothing is
    // chosen and false is returned.
    if (!byNumber && !management && entries.isEmpty()) {
        if (dm.IsLocalServer()) {
            Messages().warning(nullptr, SelectStoreMsg::NoStoresLocal);
            createStoreWith(nullptr, QStringLiteral("Новый склад в продажных ценах"), StoreKind::SalePrices,
                            [&dm](const QString& dbPath) { MakeNewStoreCopies(dm, dbPath); });
        } else {
            Messages().warning(nullptr, SelectStoreMsg::NoStoresClient);
        }
        return false;
    }

    StoreListEntry chosen;
    // A single store is taken without showing the window even when a number was given, so "B5"
    // with one store still picks it; its key is then set to 0.
    if (entries.size() == 1 && !management) {
        chosen = entries.first();
        chosen.key = 0;
    } else if (byNumber) {
        // Numbers count from 1: with three stores "B3" takes the last row, while "B0" or "B4" is
        // refused with a warning.
        if (number < 1 || number > entries.size()) {
            Messages().warning(nullptr, SelectStoreMsg::NoSuchNumber);
            return false;
        }
        chosen = entries.at(number - 1);
    } else {
        // A set showModal hook runs the window instead of exec; an accepted run with no selected
        // row still yields false.
        auto& show = hooks().showModal;
        const int result = show ? show(window) : window.exec();
        if (result != QDialog::Accepted)
            return false;
        const StoreListEntry* selected = window.selectedEntry();
        if (!selected)
            return false;
        chosen = *selected;
    }

    choice.path = chosen.path;
    choice.key = chosen.key;
    choice.caption = chosen.caption;
    // The connection string is built by the master from the chosen path.
    choice.connectionString = master.StoreConnectionString(chosen.path);
    return true;
}

void TfrmSelectStore::FillList(const QString& selectPath)
{
    // The list is re-read from the master first; if reading throws, the exception reaches the
    // caller with m_entries and the tree left as they were.
    m_entries = m_master.ReadStoreList();
    m_list->clear();
    // The first row is selected unless selectPath matches a row's path exactly (case counts here);
    // an empty list selects nothing.
    int selected = m_entries.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const StoreListEntry& entry = m_entries.at(i);
        auto* item = new QTreeWidgetItem(m_list, QStringList{entry.caption, entry.path});
        // Each row carries its store key under Qt::UserRole in the name column.
        item->setData(0, Qt::UserRole, entry.key);
        if (!selectPath.isEmpty() && entry.path == selectPath)
            selected = i;
    }
    if (selected >= 0) {
        selectIndex(selected);
        m_list->setFocus();
    }
    fitNameColumn();
    updateRestoreButtons();
}

int TfrmSelectStore::selectedIndex() const
{
    // A row counts only when it is both current and selected; otherwise the result is -1.
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

void TfrmSelectStore::selectIndex(int index)
{
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (!item) {
        // An index outside the rows clears both the selection and the current item, so
        // selectedIndex then gives -1.
        m_list->clearSelection();
        m_list->setCurrentItem(nullptr);
        return;
    }
    // Both are set, because selectedIndex needs a row that is current and selected at once.
    m_list->setCurrentItem(item);
    item->setSelected(true);
}

const StoreListEntry* TfrmSelectStore::selectedEntry() const
{
    const int index = selectedIndex();
    // The range check keeps a tree row without a matching entry from yielding a pointer.
    return index >= 0 && index < m_entries.size() ? &m_entries.at(index) : nullptr;
}

void TfrmSelectStore::acceptSelection()
{
    if (!selectedEntry()) {
        Messages().warning(this, SelectStoreMsg::NoSelection);
        return;
    }
    accept();
}

QPushButton* TfrmSelectStore::restoreButton(const QString& copyName) const
{
    if (copyName == ReservCopy)
        return m_restoreReserv;
    if (copyName == YesterdayCopy)
        return m_restoreYesterday;
    if (copyName == WeekCopy)
        return m_restoreWeek;
    return nullptr;
}

QPushButton* TfrmSelectStore::createButton(StoreKind kind) const
{
    switch (kind) {
    case StoreKind::SalePrices:
        return m_createSale;
    case StoreKind::PurchasePrices:
        return m_createPurchase;
    case StoreKind::Production:
        return m_createProduction;
    }
    return nullptr;
}

void TfrmSelectStore::updateRestoreButtons()
{
    const StoreListEntry* entry = selectedEntry();
    for (const QString& name : {ReservCopy, YesterdayCopy, WeekCopy}) {
        // Each restore button is enabled only when a row is selected and that store's copy file
        // exists on disk.
        const bool present = entry && QFileInfo::exists(BackupCopies::CopyPath(entry->path, name));
        restoreButton(name)->setEnabled(present);
    }
}

void TfrmSelectStore::restoreCopy(const QString& copyName)
{
    const StoreListEntry* entry = selectedEntry();
    if (!entry) {
        Messages().warning(this, SelectStoreMsg::NoSelection);
        return;
    }
    // The wait cursor stays for the whole restore and is released before any error message is
    // shown.
    TCursorGuard hourglass;
    try {
        BackupCopies::RestoreBackupCopy(m_dm, entry->path, copyName, false);
    } catch (const std::exception& e) {
        hourglass.release();
        ShowErrorMessage(this, e);
    }
    // Runs after success and failure alike, since the restore may have changed which copy files
    // exist.
    updateRestoreButtons();
}

void TfrmSelectStore::deleteFromList()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    // The last remaining store can't be taken off the list.
    if (m_entries.size() == 1) {
        Messages().warning(this, SelectStoreMsg::OnlyStore);
        return;
    }
    if (Messages().question(this, SelectStoreMsg::DeleteCaption, SelectStoreMsg::DeleteQuestion,
                            MessageService::Yes | MessageService::No, MessageService::No)
        != MessageService::Yes)
        return;
    // The shortened list is written first and only then re-read, so a failed write leaves the
    // window as it was; after success FillList selects the first row.
    QList<StoreListEntry> remaining = m_entries;
    remaining.removeAt(index);
    try {
        m_master.WriteStoreList(remaining);
        FillList();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmSelectStore::addStore()
{
    auto& open = hooks().openFile;
    const QString title = QStringLiteral("Выберите базу данных");
    const QString folder = RootPath(QStringLiteral("Databases"));
    const QString filter = QStringLiteral("Базы данных (*.fdb)");
    // A set openFile hook replaces the system file dialog; an empty result ends the command with
    // nothing changed.
    QString file = open ? open(this, title, folder, filter) : systemOpenFile(this, title, folder, filter);
    if (file.isEmpty())
        return;
    // A name without a suffix gets .fdb, then the path is made absolute so that it compares with
    // the stored paths.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fdb");
    file = QFileInfo(file).absoluteFilePath();

    for (int i = 0; i < m_entries.size(); ++i) {
        // Paths are compared without case; a store already listed is selected and a warning shown,
        // and nothing is written.
        if (m_entries.at(i).path.toUpper() == file.toUpper()) {
            selectIndex(i);
            Messages().question(this, SelectStoreMsg::AddCaption, SelectStoreMsg::AlreadyListed, MessageService::Ok,
                                MessageService::Ok, MessageService::Kind::Warning);
            return;
        }
    }
    QList<StoreListEntry> extended = m_entries;
    StoreListEntry entry;
    // The file name, such as "shop.fdb", becomes both the shown and the stored caption of the new
    // entry.
    entry.caption = entry.storedCaption = QFileInfo(file).fileName();
    entry.path = file;
    extended.append(entry);
    try {
        m_master.WriteStoreList(extended);
        // FillList with the new path selects the added row.
        FillList(file);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmSelectStore::renameStore()
{
    const StoreListEntry* entry = selectedEntry();
    if (!entry)
        return;
    // A copy is kept because FillList replaces m_entries, which entry points into, while the key
    // and path are still needed.
    const StoreListEntry chosen = *entry;
    QString caption = chosen.caption;
    if (!Messages().inputText(this, SelectStoreMsg::RenameCaption, SelectStoreMsg::RenamePrompt, caption))
        return;
    try {
        m_master.RenameStore(chosen.key, caption);
        FillList(chosen.path);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmSelectStore::createStore(StoreKind kind)
{
    const QPushButton* button = createButton(kind);
    // The caption is "Новый склад " plus the button's text, e.g. "Новый склад производственный";
    // with no button it is just the prefix.
    const QString caption = QStringLiteral("Новый склад ") + (button ? button->text() : QString());
    TdtmdlDataStoreProto& dm = m_dm;
    // The creation's result is not used; the list is re-read afterwards in any case, aiming at the
    // row that was selected before.
    createStoreWith(this, caption, kind, [&dm](const QString& dbPath) { MakeNewStoreCopies(dm, dbPath); });
    const StoreListEntry* entry = selectedEntry();
    try {
        FillList(entry ? entry->path : QString());
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmSelectStore::importStore()
{
    TfrmImportDB dialog(m_dm, m_master, this);
    auto& show = hooks().showImport;
    // A set showImport hook runs the dialog instead of exec; the new file is registered under the
    // dialog's caption only when the dialog was accepted with a file, and FillList then selects
    // it.
    const int result = show ? show(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.importedPath().isEmpty())
        return;
    try {
        m_master.RegisterStore(dialog.importedPath(), dialog.caption());
        FillList(dialog.importedPath());
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmSelectStore::MakeNewStoreCopies(TdtmdlDataStoreProto& dm, const QString& dbPath)
{
    // Copies are made only for a local file that exists; remote connection strings and missing
    // files are skipped without a message.
    if (fb::IsRemoteConnectionString(dbPath) || !QFileInfo(dbPath).isFile())
        return;
    MakeNewStoreBackupCopies(dm, dbPath);
}

void TfrmSelectStore::done(int result)
{
    // Pending events are handled right after the window has closed, before control returns to the
    // caller.
    QDialog::done(result);
    QCoreApplication::processEvents();
}

void TfrmSelectStore::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The name column is refitted after every resize, since its width follows the list's width.
    fitNameColumn();
}

void TfrmSelectStore::fitNameColumn()
{
    // In management mode the user sizes the columns, so nothing is fitted.
    if (m_management)
        return;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // The name column takes the list's inner width less a vertical scroll bar's width, at least
    // 40: a 420-pixel list with 1-pixel frames and a 16-pixel bar gives 402.
    m_list->setColumnWidth(0, qMax(40, m_list->width() - 2 * m_list->frameWidth() - scrollBar));
}
