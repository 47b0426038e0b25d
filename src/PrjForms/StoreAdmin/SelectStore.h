#pragma once

#include "database/StoreCreation.h"
#include "db/Master.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QWidget;
class TdtmdlDataStoreProto;
class TfrmImportDB;

// The store chosen by the selection.
struct StoreChoice {
    QString connectionString; // how this workstation connects to it
    QString path; // DBPATH
    int key = 0; // DATABASES.PRKEY; 0 when it was the only store
    QString caption; // as the list shows it
    bool listUnreadable = false; // no choice: the list of stores could not be read (the user was told)
};

// Texts of the store selection.
namespace SelectStoreMsg {
inline const QString NoSelection = QStringLiteral("Выделите необходимую базу!");
inline const QString NoStoresLocal = QStringLiteral(
    "Сейчас в программе не зарегистрировано ни одной базы данных!\r\r"
    "Вы можете в программе создать неограниченное количество:\r\r"
    "\tскладов в продажных ценах,\r"
    "\tскладов в закупочных ценах,\r"
    "\tпроизводственных складов.\r\r"
    "Сейчас мастер предложит вам создать и зарегистрировать склад в продажных ценах.\r\r"
    "Чтобы создать и зарегистрировать другой склад запустите программу.\r"
    "Далее найдите в программе под кнопкой \"Сервис\" меню \"Настройка\", затем - подменю \"Создать склад ...\"\r"
    "и выберите один из складов.");
inline const QString NoStoresClient
    = QStringLiteral("Не зарегистрировано ни одной базы данных!\rЗапустите программу-Мастер и добавте базы данных!");
inline const QString NoSuchNumber = QStringLiteral("В параметре \"B\" указан несуществующий номер базы данных!");
inline const QString OnlyStore = QStringLiteral("Вы не можете удалить единственную базу данных!");
inline const QString DeleteCaption = QStringLiteral("Удаление");
inline const QString DeleteQuestion = QStringLiteral("Вы уверенны, что хотите удалить запись?");
inline const QString AddCaption = QStringLiteral("Добавление базы данных");
inline const QString AlreadyListed = QStringLiteral("Выбранная Вами база данных уже присутствует в списке!");
inline const QString RenameCaption = QStringLiteral("Переименовать базу данных");
inline const QString RenamePrompt = QStringLiteral("Название:");
} // namespace SelectStoreMsg

// The store selection, and in management mode ("-dbcontrol") the management of
// the list of stores: restore from a backup copy, delete from the list, add,
// rename, create, import.
class TfrmSelectStore : public QDialog {
    Q_OBJECT
public:
    TfrmSelectStore(TdtmdlDataStoreProto& dm, TdtmdlMaster& master, bool management = false, QWidget* parent = nullptr);
    ~TfrmSelectStore() override;

    // The selection as the start-up runs it. arguments: the command-line
    // arguments without the program. Exactly one argument "-dbcontrol" opens
    // the management mode where this computer holds the databases; exactly
    // one other argument beginning with "B" chooses store number n (from 1)
    // of the list without showing the window. False when nothing was chosen
    // (each reason has been shown).
    static bool SelectStore(TdtmdlDataStoreProto& dm, TdtmdlMaster& master, const QStringList& arguments, StoreChoice& choice);

    // What the window leaves to others, replaceable for the whole program
    // (an empty function is the program's own behaviour).
    struct Hooks {
        // Shows the window modally and returns its result (exec()).
        std::function<int(TfrmSelectStore&)> showModal;
        // The open-file dialog ("Добавить"); returns the file or an empty text.
        std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)> openFile;
        // Creates a store (CreateStoreInteractive).
        std::function<bool(QWidget* parent, const QString& caption, StoreKind kind,
                           std::function<void(const QString& dbPath)> makeBackupCopies)>
            createStore;
        // Shows the import dialog modally and returns its result (exec()).
        std::function<int(TfrmImportDB&)> showImport;
    };
    static Hooks& hooks();

    bool isManagement() const { return m_management; }

    // Reads the list again from the master database; the entry with the path
    // (or, without one, the first entry) is selected.
    void FillList(const QString& selectPath = QString());
    const QList<StoreListEntry>& entries() const { return m_entries; }
    int selectedIndex() const;
    void selectIndex(int index);
    // The selected entry, or null.
    const StoreListEntry* selectedEntry() const;

    // OK (and double-click outside management mode): accepts with the
    // selected entry, or says that none is selected.
    void acceptSelection();
    // The management commands.
    void restoreCopy(const QString& copyName); // "Reserv", "Yesterday", "Week"
    void deleteFromList();
    void addStore();
    void renameStore();
    void createStore(StoreKind kind);
    void importStore();

    // Makes the three backup copies of a new store (not silent) when its
    // connection name is a plain file path.
    static void MakeNewStoreCopies(TdtmdlDataStoreProto& dm, const QString& dbPath);

    QLabel* titleLabel() const { return m_title; }
    QTreeWidget* list() const { return m_list; }
    QWidget* okPanel() const { return m_okPanel; }
    QWidget* controlPanel() const { return m_controlPanel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* restoreButton(const QString& copyName) const;
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* createButton(StoreKind kind) const;
    QPushButton* importButton() const { return m_import; }
    QMenu* createMenu() const { return m_menu; }

    // The text of the import command: "Импорт из Pantrix 3.21" in the program
    // named "Pantrix", else "Импорт из Pantrix...".
    static QString ImportCommandText();

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateRestoreButtons();
    void fitNameColumn();

    TdtmdlDataStoreProto& m_dm;
    TdtmdlMaster& m_master;
    bool m_management;
    QList<StoreListEntry> m_entries;

    QLabel* m_title;
    QTreeWidget* m_list;
    QWidget* m_okPanel;
    QWidget* m_controlPanel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_restoreReserv;
    QPushButton* m_restoreYesterday;
    QPushButton* m_restoreWeek;
    QPushButton* m_delete;
    QPushButton* m_add;
    QPushButton* m_rename;
    QPushButton* m_createSale;
    QPushButton* m_createPurchase;
    QPushButton* m_createProduction;
    QPushButton* m_import;
    QMenu* m_menu;
};
