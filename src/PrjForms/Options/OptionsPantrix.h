#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TdtmdlDataStoreProto;
class WorkstationSettings;
struct OptionBinding;

// The program options window: a page of the main window's working area. A tree
// of the pages on the left; on the right a header line over the pages (their
// tabs are hidden). The page "Буфер обмена" holds pages of its own, which the
// tree shows as its children.
//
// The options are loaded when the window is first shown (or by load()) and
// written, all in one transaction, when it closes (or by save()). Both walk
// one table that binds every option to its control (OptionsTable.cpp); the
// pages are built in OptionsPages.cpp.
class TfrmOptionsPantrix : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContext = 12;
    static constexpr int FtpHelpContext = 23;

    explicit TfrmOptionsPantrix(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);
    ~TfrmOptionsPantrix() override;

    static QString caption(); // "Настройки программы"

    // Fills every control from the store options and the workstation settings.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Writes every control's value. A value that cannot be read is reported by
    // a warning and leaves only its own option unchanged. The archive folder is
    // created when missing, after everything was written; when it cannot be
    // created, UserError ("Не удается создать каталог: ..."). UserError also
    // when the options stay locked by another workstation (nothing is written).
    void save();

    // Selects the page (or child page) with this caption through the tree.
    void selectPage(const QString& caption);
    QTreeWidget* tree() const { return m_tree; }
    QLabel* header() const { return m_header; }
    QStackedWidget* pages() const { return m_pages; }
    QStackedWidget* bufferPages() const { return m_bufferPages; }

    // The controls, named after the options they show.
    struct Controls {
        // "Общие"
        QLabel* lblStoreCapt;
        QLineEdit* edtStoreCapt; // hidden
        QLineEdit* edtStoreCurrency;
        QLineEdit* edtKibitzDelay;
        QCheckBox* chkReservBackup;
        QCheckBox* chkYesterdayBackup;
        QCheckBox* chkWeekBackup;
        QCheckBox* chkVerifyBackup;
        QGroupBox* gbRezFolder;
        QLineEdit* edtRezFolder;
        QPushButton* btnRezFolder;
        QLabel* lblMasterPath;
        QLineEdit* edtMasterPath; // shown in master mode only
        // "Колонки": rounding rows 1 to 4
        QComboBox* cmbRounding[4];
        // "Заказ"
        QButtonGroup* rgDemandPeriod;
        QCheckBox* chkDemandByPrint;
        QCheckBox* chkDemandByExcelCalc;
        QCheckBox* chkDemandByBuffer;
        // "Складской учет"
        QLabel* lblStorePriceLock;
        QGroupBox* gbStorePrice;
        QButtonGroup* rgStorePrice;
        QCheckBox* chkProduction;
        QGroupBox* gbProducedPrice;
        QButtonGroup* rgProducedPrice;
        QCheckBox* chkIssueAutoProd;
        QLineEdit* edtNds;
        QCheckBox* chkInputIssueNum; // hidden
        QCheckBox* chkUseCashier;
        QCheckBox* chkUseBarcodes;
        QCheckBox* chkGroupsEnabled;
        // "Нумерация"
        QCheckBox* chkIssueAutoNum;
        QCheckBox* chkPayIssueAutoNum;
        QCheckBox* chkCheckDuplicateNum;
        // "Печать"
        QCheckBox* chkUseQReports;
        QWidget* pnlQReports; // visible while the box is ticked
        QCheckBox* chkAllowAdditionalSettings;
        QPushButton* btnPrintForms;
        QLineEdit* edtCashierMoveRight;
        QLineEdit* edtCashierWidth;
        QLineEdit* edtCashierKoef;
        QTabWidget* tabCountries;
        QPlainTextEdit* memRuUnitCodes;
        QLineEdit* edtRuCurrency;
        QCheckBox* chkUseZOMGReports;
        QWidget* pnlZOMGReports; // visible while the box is ticked
        QCheckBox* chkZOMGWord;
        QCheckBox* chkZOMGWriter;
        // "Услуги"
        QCheckBox* chkUseUsluga;
        // "Прайс-лист"
        QButtonGroup* rgFixPriceList;
        QLineEdit* edtTarifoPath;
        QPushButton* btnTarifoPath;
        // "Отчеты"
        QCheckBox* chkLastPriceRestStore;
        QCheckBox* chkLastPriceFromPost;
        QCheckBox* chkLastPriceGoodsSell;
        QCheckBox* chkMediumPriceGoodsSell;
        // "Переучет"
        QCheckBox* chkInventoryPrintForm;
        QCheckBox* chkInventoryExcel;
        QCheckBox* chkInventoryGoodsCode;
        QCheckBox* chkInventoryAutoFill;
        // "Сканер штрих-кода": this workstation's scanner, and the store's weight codes
        QCheckBox* chkScannerDetect;
        QLineEdit* edtScannerMinLength;
        QLineEdit* edtScannerMaxGap;
        QLineEdit* edtScannerMaxPause;
        QLineEdit* edtScannerPrefix;
        QLineEdit* edtScannerSuffix;
        QLineEdit* edtScannerRepeat;
        QLineEdit* edtWeightPrefixFrom;
        QLineEdit* edtWeightPrefixTo;
        QLineEdit* edtWeightGoodsDigits;
        QLineEdit* edtWeightDigits;
        QLabel* lblWeightSample;
        // "Буфер обмена"
        QLineEdit* edtClipboardPath;
        QPushButton* btnClipboardPath;
        QCheckBox* chkDisableLocal;
        QLineEdit* edtFtpServer;
        QLineEdit* edtFtpLogin;
        QLineEdit* edtFtpPassword;
        QCheckBox* chkDisableFtp;
        QFrame* pnlFtpWarning;
        QPushButton* btnFtpHelp;
        QLineEdit* edtUsbFolder;
        QCheckBox* chkDisableFlash;
        QLineEdit* edtOwnExchangeId;
        QToolButton* btnDeleteDepartment;
        QTableWidget* tblDepartments;
        QGroupBox* gbImportPercent; // shown only for sale-price stores
        QCheckBox* chkImportPercent;
        QLineEdit* edtImportPercent;
        // Bottom line
        QPushButton* btnHelp;
    };
    const Controls& controls() const { return m_c; }

signals:
    // After the options were written: the main window refreshes its title and
    // its option-dependent commands.
    void optionsSaved();
    void helpRequested(int context);

protected:
    // Folder picker; returns the chosen folder or an empty text (cancelled).
    virtual QString chooseFolder(const QString& title, const QString& startFolder);
    // The print-form dialog, modal.
    virtual void choosePrintForms();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The frame: the tree, the header and the pages.
    void buildUi();
    QWidget* buildGeneralPage();
    QWidget* buildColumnsPage();
    QWidget* buildDemandPage();
    QWidget* buildStorePage();
    QWidget* buildNumberingPage();
    QWidget* buildPrintPage();
    QWidget* buildServicesPage();
    QWidget* buildPriceListPage();
    QWidget* buildReportsPage();
    QWidget* buildInventoryPage();
    QWidget* buildScannerPage();
    QWidget* buildBufferPage();
    void showWeightSample();
    void buildTree();
    void onTreeSelection(QTreeWidgetItem* item);

    // Every option with its control, in the order the values are written.
    std::vector<OptionBinding> optionTable();
    // This workstation's scanner settings; numbers out of range keep their
    // old values (with a warning).
    void saveScanner();
    // The master's network folder, shown in master mode only.
    void showMasterFolder(const WorkstationSettings& ws);

    void applyStorePriceRules();
    void applyProductionRules();
    void applyPrintFamilies();
    void updateFtpWarning();
    bool storeHasGoodsDocuments();
    // The identifiers page: the list of partners with identifiers (the row
    // of selectKey selected), the own identifier checked as typed and stored
    // when left, a partner's identifiers cleared.
    void loadDepartments(int selectKey = -1);
    void ownExchangeIdEdited();
    void ownExchangeIdLeft();
    void deleteDepartment();

    void pickRezFolder();
    void pickClipboardFolder();
    void pickTarifoFolder();

    TdtmdlDataStoreProto& m_dm;
    Controls m_c{};
    QTreeWidget* m_tree = nullptr;
    QLabel* m_header = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_bufferPages = nullptr;
    std::vector<OptionBinding> m_options;
    bool m_loaded = false;
    QString m_ownExchangeId; // the text the own identifier field had when it was entered
};
