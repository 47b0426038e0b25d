#include "Options/OptionsPantrix.h"

#include "Options/PrintFormsDialog.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/OptionValues.h"
#include "options/StoreOptions.h"
#include "options/WorkstationSettings.h"
#include "platform/ProgramRoot.h"
#include "trade/Exchange.h"
#include "widgets/ErrorMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int PageRole = Qt::UserRole;

QCheckBox* newCheck(const QString& text, QWidget* parent)
{
    return new QCheckBox(text, parent);
}

QLabel* newLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    return label;
}

// A group box of radio buttons whose ids are their positions (the stored codes).
QButtonGroup* newRadioGroup(QGroupBox* box, const QStringList& items)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

void setRadioIndex(QButtonGroup* group, int index)
{
    QAbstractButton* button = group->button(index);
    if (!button)
        button = group->button(0);
    button->setChecked(true);
}

// An edit with a unit label after it ("мм.", "%").
QWidget* editWithUnit(QLineEdit* edit, const QString& unit, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    edit->setParent(box);
    edit->setMaximumWidth(100);
    layout->addWidget(edit);
    layout->addWidget(newLabel(unit, box));
    layout->addStretch(1);
    return box;
}

QWidget* newPage(const QString& caption)
{
    auto* page = new QWidget;
    page->setWindowTitle(caption);
    return page;
}

// Lines of a multi-line option as the memo shows them.
QString linesForMemo(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak).join(QLatin1Char('\n'));
}

QString linesForOption(const QString& memoText)
{
    return memoText.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

} // namespace

TfrmOptionsPantrix::TfrmOptionsPantrix(TdtmdlDataStoreProto& dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    setWindowTitle(caption());
    buildUi();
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

    buildTree();
}

QWidget* TfrmOptionsPantrix::buildGeneralPage()
{
    QWidget* page = newPage(QStringLiteral("Общие"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_c.lblStoreCapt = newLabel(QStringLiteral("Название склада"), page);
    m_c.edtStoreCapt = new QLineEdit(page);
    form->addRow(m_c.lblStoreCapt, m_c.edtStoreCapt);
    // The caption comes from the list of stores; the field only carries it.
    m_c.lblStoreCapt->hide();
    m_c.edtStoreCapt->hide();

    m_c.edtStoreCurrency = new QLineEdit(page);
    m_c.edtStoreCurrency->setMaximumWidth(160);
    form->addRow(newLabel(QStringLiteral("Денежная единица программы"), page), m_c.edtStoreCurrency);

    m_c.edtKibitzDelay = new QLineEdit(page);
    form->addRow(newLabel(QStringLiteral("Задержка при вводе фильтра"), page),
                 editWithUnit(m_c.edtKibitzDelay, QStringLiteral("(миллисекунды)"), page));

    m_c.chkReservBackup = newCheck(QStringLiteral("Автоматическoe создание текущей копии"), page);
    m_c.chkYesterdayBackup = newCheck(QStringLiteral("Автоматическoe создание вчерашней копии"), page);
    m_c.chkWeekBackup = newCheck(QStringLiteral("Автоматическое создание еженедельной копии"), page);
    layout->addWidget(m_c.chkReservBackup);
    layout->addWidget(m_c.chkYesterdayBackup);
    m_c.chkVerifyBackup = newCheck(QStringLiteral("Проверять копию восстановлением, прежде чем заменить предыдущую"), page);
    layout->addWidget(m_c.chkWeekBackup);
    layout->addWidget(m_c.chkVerifyBackup);

    m_c.gbRezFolder = new QGroupBox(QStringLiteral("Дополнительное резервное копирование архивов в выбранную папку"), page);
    auto* rez = new QGridLayout(m_c.gbRezFolder);
    rez->addWidget(newLabel(QStringLiteral("Папка для копирования архивов"), m_c.gbRezFolder), 0, 0, 1, 2);
    m_c.edtRezFolder = new QLineEdit(m_c.gbRezFolder);
    m_c.btnRezFolder = new QPushButton(QStringLiteral("Выбрать"), m_c.gbRezFolder);
    rez->addWidget(m_c.edtRezFolder, 1, 0);
    rez->addWidget(m_c.btnRezFolder, 1, 1);
    layout->addWidget(m_c.gbRezFolder);
    connect(m_c.btnRezFolder, &QPushButton::clicked, this, &TfrmOptionsPantrix::pickRezFolder);

    auto* master = new QHBoxLayout;
    m_c.lblMasterPath = newLabel(QStringLiteral("Сетевой каталог Мастера:"), page);
    m_c.edtMasterPath = new QLineEdit(page);
    m_c.edtMasterPath->setReadOnly(true);
    master->addWidget(m_c.lblMasterPath);
    master->addWidget(m_c.edtMasterPath, 1);
    layout->addLayout(master);
    m_c.lblMasterPath->hide();
    m_c.edtMasterPath->hide();

    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildColumnsPage()
{
    QWidget* page = newPage(QStringLiteral("Колонки"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Количество цифр после запятой"), page);
    auto* form = new QFormLayout(group);
    const QStringList captions = {QStringLiteral("Количество"), QStringLiteral("Закупочная цена"),
                                  QStringLiteral("Продажная цена"), QStringLiteral("Процент наценки/скидки")};
    for (int i = 0; i < 4; ++i) {
        m_c.cmbRounding[i] = new QComboBox(group);
        m_c.cmbRounding[i]->addItems(RoundingCodeCaptions());
        form->addRow(newLabel(captions[i], group), m_c.cmbRounding[i]);
    }
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildDemandPage()
{
    QWidget* page = newPage(QStringLiteral("Заказ"));
    auto* layout = new QVBoxLayout(page);

    auto* period = new QGroupBox(QStringLiteral(" Единица периода для продаж "), page);
    m_c.rgDemandPeriod = newRadioGroup(period, {QStringLiteral("Неделя"), QStringLiteral("Месяц")});
    layout->addWidget(period);

    auto* copies = new QGroupBox(QStringLiteral(" Автоматически создавать копию документа заказа "), page);
    auto* copiesLayout = new QVBoxLayout(copies);
    m_c.chkDemandByPrint = newCheck(QStringLiteral("при распечатывании заказа "), copies);
    m_c.chkDemandByExcelCalc = newCheck(QStringLiteral("при экспортировании заказа в Excel или Calc"), copies);
    m_c.chkDemandByBuffer = newCheck(QStringLiteral("при экспортировании заказа в буфер обмена"), copies);
    copiesLayout->addWidget(m_c.chkDemandByPrint);
    copiesLayout->addWidget(m_c.chkDemandByExcelCalc);
    copiesLayout->addWidget(m_c.chkDemandByBuffer);
    layout->addWidget(copies);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildStorePage()
{
    QWidget* page = newPage(QStringLiteral("Складской учет"));
    auto* layout = new QVBoxLayout(page);

    m_c.lblStorePriceLock = newLabel(QString(), page);
    m_c.lblStorePriceLock->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_c.lblStorePriceLock->hide();
    layout->addWidget(m_c.lblStorePriceLock);

    m_c.gbStorePrice = new QGroupBox(QStringLiteral("Цена для складского учета"), page);
    m_c.rgStorePrice = newRadioGroup(m_c.gbStorePrice, {QStringLiteral("Продажная"), QStringLiteral("Закупочная")});
    layout->addWidget(m_c.gbStorePrice);

    m_c.chkProduction = newCheck(QStringLiteral("Производственный склад (только для закупочного склада)"), page);
    layout->addWidget(m_c.chkProduction);

    m_c.gbProducedPrice = new QGroupBox(QStringLiteral("Закупочная цена изделия берется"), page);
    m_c.rgProducedPrice = newRadioGroup(m_c.gbProducedPrice,
                                        {QStringLiteral("из поля \"Расчетная себестоимость\" в  калькуляции"),
                                         QStringLiteral("из поля \"Продажная цена\" в  калькуляции")});
    layout->addWidget(m_c.gbProducedPrice);

    m_c.chkIssueAutoProd = newCheck(QStringLiteral("Автоматическая подстановка наценки/скидки в расходных накладных"), page);
    layout->addWidget(m_c.chkIssueAutoProd);

    auto* nds = new QHBoxLayout;
    m_c.edtNds = new QLineEdit(page);
    nds->addWidget(newLabel(QStringLiteral("НДС:"), page));
    nds->addWidget(editWithUnit(m_c.edtNds, QStringLiteral("%"), page), 1);
    layout->addLayout(nds);

    m_c.chkInputIssueNum = newCheck(QStringLiteral("Корректировать номер налоговой накладной для печати"), page);
    m_c.chkInputIssueNum->hide();
    layout->addWidget(m_c.chkInputIssueNum);

    m_c.chkUseCashier = newCheck(QStringLiteral("Окно кассира"), page);
    m_c.chkUseBarcodes = newCheck(QStringLiteral("Использовать код товара"), page);
    m_c.chkGroupsEnabled = newCheck(QStringLiteral("Вести учет товара по группам"), page);
    layout->addWidget(m_c.chkUseCashier);
    layout->addWidget(m_c.chkUseBarcodes);
    layout->addWidget(m_c.chkGroupsEnabled);
    layout->addStretch(1);

    connect(m_c.rgStorePrice, &QButtonGroup::idClicked, this, [this](int) { applyStorePriceRules(); });
    connect(m_c.chkProduction, &QCheckBox::toggled, this, [this](bool) { applyProductionRules(); });
    return page;
}

QWidget* TfrmOptionsPantrix::buildNumberingPage()
{
    QWidget* page = newPage(QStringLiteral("Нумерация"));
    auto* layout = new QVBoxLayout(page);
    m_c.chkIssueAutoNum = newCheck(QStringLiteral("Разрешить автоматическую нумерацию расходных накладных"), page);
    m_c.chkPayIssueAutoNum = newCheck(QStringLiteral("Разрешить автоматическую нумерацию документов расхода денег"), page);
    m_c.chkCheckDuplicateNum = newCheck(QStringLiteral("Включить проверку дубликата номера расходной накладной"), page);
    layout->addWidget(m_c.chkIssueAutoNum);
    layout->addWidget(m_c.chkPayIssueAutoNum);
    layout->addWidget(m_c.chkCheckDuplicateNum);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildPrintPage()
{
    QWidget* page = newPage(QStringLiteral("Печать"));
    auto* layout = new QVBoxLayout(page);

    // Built-in printed forms.
    m_c.chkUseQReports = newCheck(QStringLiteral("Стандартные печатные формы"), page);
    layout->addWidget(m_c.chkUseQReports);
    m_c.pnlQReports = new QWidget(page);
    auto* qrep = new QVBoxLayout(m_c.pnlQReports);
    qrep->setContentsMargins(20, 0, 0, 0);
    m_c.chkAllowAdditionalSettings
        = newCheck(QStringLiteral("Разрешить вводить дополнительные параметры перед печатью"), m_c.pnlQReports);
    qrep->addWidget(m_c.chkAllowAdditionalSettings);
    m_c.btnPrintForms = new QPushButton(QStringLiteral("Выбор печатных форм"), m_c.pnlQReports);
    // Room around the caption, as buttons of dialogs have.
    m_c.btnPrintForms->setMinimumWidth(m_c.btnPrintForms->fontMetrics().horizontalAdvance(m_c.btnPrintForms->text()) + 24);
    auto* formsLine = new QHBoxLayout;
    formsLine->addWidget(m_c.btnPrintForms);
    formsLine->addStretch(1);
    qrep->addLayout(formsLine);
    connect(m_c.btnPrintForms, &QPushButton::clicked, this, [this] { choosePrintForms(); });

    auto* cashier = new QGroupBox(QStringLiteral("Товарный чек для принтера чеков"), m_c.pnlQReports);
    auto* cashierForm = new QFormLayout(cashier);
    m_c.edtCashierMoveRight = new QLineEdit(cashier);
    m_c.edtCashierWidth = new QLineEdit(cashier);
    m_c.edtCashierKoef = new QLineEdit(cashier);
    cashierForm->addRow(newLabel(QStringLiteral("Сдвинуть при печати рисунок чека враво на"), cashier),
                        editWithUnit(m_c.edtCashierMoveRight, QStringLiteral("мм."), cashier));
    cashierForm->addRow(newLabel(QStringLiteral("Ширина чековой ленты"), cashier),
                        editWithUnit(m_c.edtCashierWidth, QStringLiteral("мм."), cashier));
    cashierForm->addRow(newLabel(QStringLiteral("Масштаб рисунка чека"), cashier),
                        editWithUnit(m_c.edtCashierKoef, QStringLiteral("%"), cashier));
    qrep->addWidget(cashier);

    m_c.tabCountries = new QTabWidget(m_c.pnlQReports);
    auto* russia = new QWidget(m_c.tabCountries);
    auto* russiaLayout = new QVBoxLayout(russia);
    russiaLayout->addWidget(newLabel(QStringLiteral("Единица измерения = код"), russia));
    m_c.memRuUnitCodes = new QPlainTextEdit(russia);
    m_c.memRuUnitCodes->setMaximumHeight(110);
    russiaLayout->addWidget(m_c.memRuUnitCodes);
    russiaLayout->addWidget(newLabel(QStringLiteral("Поле \"Валюта\" для счета-фактуры"), russia));
    m_c.edtRuCurrency = new QLineEdit(russia);
    russiaLayout->addWidget(m_c.edtRuCurrency);
    m_c.tabCountries->addTab(russia, QStringLiteral("России"));
    qrep->addWidget(m_c.tabCountries);
    layout->addWidget(m_c.pnlQReports);

    // Editable templates.
    m_c.chkUseZOMGReports = newCheck(QStringLiteral("Редактируемые печатные формы"), page);
    layout->addWidget(m_c.chkUseZOMGReports);
    m_c.pnlZOMGReports = new QWidget(page);
    auto* zomg = new QVBoxLayout(m_c.pnlZOMGReports);
    zomg->setContentsMargins(20, 0, 0, 0);
    m_c.chkZOMGWord = newCheck(QStringLiteral("через Microsoft Word"), m_c.pnlZOMGReports);
    m_c.chkZOMGWriter = newCheck(QStringLiteral("через OpenOffice.org Writer"), m_c.pnlZOMGReports);
    zomg->addWidget(m_c.chkZOMGWord);
    zomg->addWidget(m_c.chkZOMGWriter);
    layout->addWidget(m_c.pnlZOMGReports);
    layout->addStretch(1);

    connect(m_c.chkUseQReports, &QCheckBox::toggled, this, [this](bool) { applyPrintFamilies(); });
    connect(m_c.chkUseZOMGReports, &QCheckBox::toggled, this, [this](bool) { applyPrintFamilies(); });
    return page;
}

QWidget* TfrmOptionsPantrix::buildServicesPage()
{
    QWidget* page = newPage(QStringLiteral("Услуги"));
    auto* layout = new QVBoxLayout(page);
    m_c.chkUseUsluga = newCheck(QStringLiteral("Использовать услуги"), page);
    layout->addWidget(m_c.chkUseUsluga);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildPriceListPage()
{
    QWidget* page = newPage(QStringLiteral("Прайс-лист"));
    auto* layout = new QVBoxLayout(page);

    auto* fix = new QGroupBox(QStringLiteral(" Фиксировать при обновлении прайс-листа: "), page);
    m_c.rgFixPriceList = newRadioGroup(fix,
                                       {QStringLiteral("Процент наценки относительно закупочной цены"),
                                        QStringLiteral("Продажную цену относительно закупочной цены")});
    layout->addWidget(fix);

    auto* tarifo = new QGroupBox(QStringLiteral("Путь к программе Tarifo"), page);
    auto* tarifoLayout = new QHBoxLayout(tarifo);
    m_c.edtTarifoPath = new QLineEdit(tarifo);
    m_c.btnTarifoPath = new QPushButton(QStringLiteral("Выбрать"), tarifo);
    tarifoLayout->addWidget(m_c.edtTarifoPath, 1);
    tarifoLayout->addWidget(m_c.btnTarifoPath);
    layout->addWidget(tarifo);
    connect(m_c.btnTarifoPath, &QPushButton::clicked, this, &TfrmOptionsPantrix::pickTarifoFolder);

    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildReportsPage()
{
    QWidget* page = newPage(QStringLiteral("Отчеты"));
    auto* layout = new QVBoxLayout(page);

    auto* last = new QGroupBox(QStringLiteral("Показать последнюю закупочную цену в отчете:"), page);
    auto* lastLayout = new QVBoxLayout(last);
    m_c.chkLastPriceRestStore = newCheck(QStringLiteral("Остатки склада"), last);
    m_c.chkLastPriceFromPost = newCheck(QStringLiteral("Товар, полученный от поставщика"), last);
    m_c.chkLastPriceGoodsSell = newCheck(QStringLiteral("Товар, отгруженый покупателю"), last);
    lastLayout->addWidget(m_c.chkLastPriceRestStore);
    lastLayout->addWidget(m_c.chkLastPriceFromPost);
    lastLayout->addWidget(m_c.chkLastPriceGoodsSell);
    layout->addWidget(last);

    auto* medium = new QGroupBox(QStringLiteral("Показать среднюю закупочную цену в отчете:"), page);
    auto* mediumLayout = new QVBoxLayout(medium);
    m_c.chkMediumPriceGoodsSell = newCheck(QStringLiteral("Товар, отгруженый покупателю"), medium);
    mediumLayout->addWidget(m_c.chkMediumPriceGoodsSell);
    layout->addWidget(medium);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildInventoryPage()
{
    QWidget* page = newPage(QStringLiteral("Переучет"));
    auto* layout = new QVBoxLayout(page);

    auto* calc = new QGroupBox(QStringLiteral("Показывать расчетное количество"), page);
    auto* calcLayout = new QVBoxLayout(calc);
    m_c.chkInventoryPrintForm = newCheck(QStringLiteral("в печатной форме "), calc);
    m_c.chkInventoryExcel = newCheck(QStringLiteral("в Exсel (Calc) - документе"), calc);
    calcLayout->addWidget(m_c.chkInventoryPrintForm);
    calcLayout->addWidget(m_c.chkInventoryExcel);
    layout->addWidget(calc);

    m_c.chkInventoryGoodsCode = newCheck(QStringLiteral("Использовать код товара"), page);
    m_c.chkInventoryAutoFill
        = newCheck(QStringLiteral("Автоматически заполнять поле \"Фактич.кол-во\" значением из поля \"Расчет.кол-во\""), page);
    layout->addWidget(m_c.chkInventoryGoodsCode);
    layout->addWidget(m_c.chkInventoryAutoFill);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOptionsPantrix::buildScannerPage()
{
    QWidget* page = newPage(QStringLiteral("Сканер штрих-кода"));
    auto* layout = new QVBoxLayout(page);

    auto* scanner = new QGroupBox(QStringLiteral(" Сканер этого рабочего места "), page);
    auto* s = new QVBoxLayout(scanner);
    m_c.chkScannerDetect = newCheck(
        QStringLiteral("Распознавать сканирование в документах, переучете и окне кассира, где бы ни был курсор"), scanner);
    s->addWidget(m_c.chkScannerDetect);
    auto* form = new QFormLayout;
    m_c.edtScannerMinLength = new QLineEdit(scanner);
    m_c.edtScannerMaxGap = new QLineEdit(scanner);
    m_c.edtScannerPrefix = new QLineEdit(scanner);
    m_c.edtScannerSuffix = new QLineEdit(scanner);
    m_c.edtScannerRepeat = new QLineEdit(scanner);
    form->addRow(newLabel(QStringLiteral("Символов в коде не меньше"), scanner),
                 editWithUnit(m_c.edtScannerMinLength, QString(), scanner));
    form->addRow(newLabel(QStringLiteral("Пауза между символами не больше"), scanner),
                 editWithUnit(m_c.edtScannerMaxGap, QStringLiteral("(миллисекунды)"), scanner));
    form->addRow(newLabel(QStringLiteral("Префикс сканера (отбрасывается)"), scanner),
                 editWithUnit(m_c.edtScannerPrefix, QString(), scanner));
    form->addRow(newLabel(QStringLiteral("Суффикс сканера перед Enter (отбрасывается)"), scanner),
                 editWithUnit(m_c.edtScannerSuffix, QString(), scanner));
    form->addRow(newLabel(QStringLiteral("Тот же код повторно в течение"), scanner),
                 editWithUnit(m_c.edtScannerRepeat, QStringLiteral("мс считать одним сканированием"), scanner));
    s->addLayout(form);
    QLabel* note = newLabel(QStringLiteral("Сканер вводит код как клавиатура, но много быстрее человека: такой ввод, завершенный "
                                           "клавишей Enter, добавляет товар в документ и не попадает в поле, где стоит курсор. "
                                           "Быстрый ввод, который не оказался кодом, попадает в поле, как набран."),
                            scanner);
    note->setWordWrap(true);
    s->addWidget(note);
    layout->addWidget(scanner);

    auto* weight = new QGroupBox(QStringLiteral(" Весовой штрих-код (для всего склада) "), page);
    auto* w = new QFormLayout(weight);
    auto* prefixes = new QWidget(weight);
    auto* p = new QHBoxLayout(prefixes);
    p->setContentsMargins(0, 0, 0, 0);
    m_c.edtWeightPrefixFrom = new QLineEdit(prefixes);
    m_c.edtWeightPrefixTo = new QLineEdit(prefixes);
    for (QLineEdit* edit : {m_c.edtWeightPrefixFrom, m_c.edtWeightPrefixTo})
        edit->setMaximumWidth(60);
    p->addWidget(newLabel(QStringLiteral("с"), prefixes));
    p->addWidget(m_c.edtWeightPrefixFrom);
    p->addWidget(newLabel(QStringLiteral("по"), prefixes));
    p->addWidget(m_c.edtWeightPrefixTo);
    p->addStretch(1);
    w->addRow(newLabel(QStringLiteral("Префиксы весовых кодов"), weight), prefixes);
    m_c.edtWeightGoodsDigits = new QLineEdit(weight);
    m_c.edtWeightDigits = new QLineEdit(weight);
    w->addRow(newLabel(QStringLiteral("Цифр кода товара"), weight), editWithUnit(m_c.edtWeightGoodsDigits, QString(), weight));
    w->addRow(newLabel(QStringLiteral("Цифр веса"), weight),
              editWithUnit(m_c.edtWeightDigits, QStringLiteral("(граммы)"), weight));
    m_c.lblWeightSample = newLabel(QString(), weight);
    w->addRow(newLabel(QStringLiteral("Код"), weight), m_c.lblWeightSample);
    layout->addWidget(weight);
    layout->addStretch(1);

    for (QLineEdit* edit : {m_c.edtWeightPrefixFrom, m_c.edtWeightPrefixTo, m_c.edtWeightGoodsDigits, m_c.edtWeightDigits})
        connect(edit, &QLineEdit::textChanged, this, [this] { showWeightSample(); });
    return page;
}

void TfrmOptionsPantrix::showWeightSample()
{
    // П prefix, К goods code, В weight, and the check digit.
    const int prefix = int(m_c.edtWeightPrefixFrom->text().trimmed().size());
    const int goods = ParseOptionInt(m_c.edtWeightGoodsDigits->text()).value_or(0);
    const int weight = ParseOptionInt(m_c.edtWeightDigits->text()).value_or(0);
    if (prefix < 1 || goods < 1 || weight < 1 || prefix + goods + weight + 1 != 13) {
        m_c.lblWeightSample->setText(QStringLiteral("всего должно быть 13 цифр"));
        return;
    }
    m_c.lblWeightSample->setText(QString(prefix, QChar(u'П')) + QString(goods, QChar(u'К')) + QString(weight, QChar(u'В'))
                                 + QStringLiteral("Ч  (П префикс, К код товара, В вес, Ч контрольная цифра)"));
}

QWidget* TfrmOptionsPantrix::buildBufferPage()
{
    QWidget* page = newPage(QStringLiteral("Буфер обмена"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bufferPages = new QStackedWidget(page);
    layout->addWidget(m_bufferPages);

    // Local buffer.
    {
        QWidget* local = newPage(QStringLiteral("Локальный буфер обмена"));
        auto* l = new QVBoxLayout(local);
        l->addWidget(newLabel(QStringLiteral("Папка буфера обмена документами"), local));
        auto* line = new QHBoxLayout;
        m_c.edtClipboardPath = new QLineEdit(local);
        m_c.btnClipboardPath = new QPushButton(QStringLiteral("Изменить"), local);
        line->addWidget(m_c.edtClipboardPath, 1);
        line->addWidget(m_c.btnClipboardPath);
        l->addLayout(line);
        m_c.chkDisableLocal = newCheck(QStringLiteral("Запретить использование локального буфера обмена"), local);
        l->addWidget(m_c.chkDisableLocal);
        l->addStretch(1);
        m_bufferPages->addWidget(local);
        connect(m_c.btnClipboardPath, &QPushButton::clicked, this, &TfrmOptionsPantrix::pickClipboardFolder);
    }
    // FTP server.
    {
        QWidget* ftp = newPage(QStringLiteral("FTP-сервер"));
        auto* l = new QVBoxLayout(ftp);
        auto* form = new QFormLayout;
        m_c.edtFtpServer = new QLineEdit(ftp);
        m_c.edtFtpLogin = new QLineEdit(ftp);
        m_c.edtFtpPassword = new QLineEdit(ftp);
        m_c.edtFtpPassword->setEchoMode(QLineEdit::Password);
        form->addRow(newLabel(QStringLiteral("Сервер"), ftp), m_c.edtFtpServer);
        form->addRow(newLabel(QStringLiteral("Учетная запись"), ftp), m_c.edtFtpLogin);
        form->addRow(newLabel(QStringLiteral("Пароль"), ftp), m_c.edtFtpPassword);
        l->addLayout(form);
        m_c.chkDisableFtp = newCheck(QStringLiteral("Запретить использование FTP буфера обмена"), ftp);
        l->addWidget(m_c.chkDisableFtp);

        m_c.pnlFtpWarning = new QFrame(ftp);
        m_c.pnlFtpWarning->setFrameShape(QFrame::StyledPanel);
        auto* w = new QVBoxLayout(m_c.pnlFtpWarning);
        QLabel* attention = newLabel(QStringLiteral("ВНИМАНИЕ!"), m_c.pnlFtpWarning);
        QFont bold = attention->font();
        bold.setBold(true);
        attention->setFont(bold);
        w->addWidget(attention);
        QLabel* note
            = newLabel(QStringLiteral("Тестовая учетная запись FTP-сервера предназначена только для знакомства с обменом "
                                      "документами: ее видят все, кто ею пользуется. Для постоянной работы укажите свой "
                                      "FTP-сервер."),
                       m_c.pnlFtpWarning);
        note->setWordWrap(true);
        w->addWidget(note);
        m_c.btnFtpHelp = new QPushButton(QStringLiteral("Как создать свой FTP-сервер"), m_c.pnlFtpWarning);
        auto* buttonLine = new QHBoxLayout;
        buttonLine->addWidget(m_c.btnFtpHelp);
        buttonLine->addStretch(1);
        w->addLayout(buttonLine);
        l->addWidget(m_c.pnlFtpWarning);
        l->addStretch(1);
        m_bufferPages->addWidget(ftp);
        connect(m_c.btnFtpHelp, &QPushButton::clicked, this, [this] { emit helpRequested(FtpHelpContext); });
        connect(m_c.edtFtpServer, &QLineEdit::textChanged, this, [this] { updateFtpWarning(); });
    }
    // USB flash drive.
    {
        QWidget* usb = newPage(QStringLiteral("USB-флеш-накопитель"));
        auto* l = new QVBoxLayout(usb);
        auto* group = new QGroupBox(QStringLiteral(" Название папки на USB-флеш-накопителе для буфера обмена "), usb);
        auto* g = new QVBoxLayout(group);
        m_c.edtUsbFolder = new QLineEdit(group);
        g->addWidget(m_c.edtUsbFolder);
        l->addWidget(group);
        m_c.chkDisableFlash = newCheck(QStringLiteral("Запретить использование буфера обмена на USB-флеш-накопителе"), usb);
        l->addWidget(m_c.chkDisableFlash);
        l->addStretch(1);
        m_bufferPages->addWidget(usb);
    }
    // Department identifiers: this store's own, and the partners it exchanges documents with.
    {
        QWidget* ids = newPage(QStringLiteral("Идентификаторы подразделений"));
        auto* l = new QVBoxLayout(ids);
        auto* own = new QGroupBox(QStringLiteral("Уникальный идентификатор текущего склада"), ids);
        auto* ownLayout = new QHBoxLayout(own);
        m_c.edtOwnExchangeId = new QLineEdit(own);
        m_c.edtOwnExchangeId->setObjectName(QStringLiteral("edtOwnExchangeId"));
        m_c.edtOwnExchangeId->setMaxLength(50);
        ownLayout->addWidget(m_c.edtOwnExchangeId);
        l->addWidget(own);
        auto* list = new QGroupBox(QStringLiteral("Список подразделений разрешенных для обмена документами"), ids);
        auto* listLayout = new QVBoxLayout(list);
        m_c.btnDeleteDepartment = new QToolButton(list);
        m_c.btnDeleteDepartment->setText(QStringLiteral("Удалить"));
        m_c.btnDeleteDepartment->setToolTip(QStringLiteral("Удалить подразделение из списка"));
        listLayout->addWidget(m_c.btnDeleteDepartment, 0, Qt::AlignLeft);
        m_c.tblDepartments = new QTableWidget(0, 3, list);
        m_c.tblDepartments->setHorizontalHeaderLabels({QStringLiteral("Подразделение"),
                                                       QStringLiteral("Идентификатор для экспорта"),
                                                       QStringLiteral("Идентификатор для импорта")});
        m_c.tblDepartments->horizontalHeader()->setStretchLastSection(true);
        m_c.tblDepartments->setColumnWidth(0, 300);
        m_c.tblDepartments->setColumnWidth(1, 220);
        m_c.tblDepartments->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_c.tblDepartments->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_c.tblDepartments->setSelectionMode(QAbstractItemView::SingleSelection);
        listLayout->addWidget(m_c.tblDepartments, 1);
        l->addWidget(list, 1);
        m_bufferPages->addWidget(ids);
        connect(m_c.edtOwnExchangeId, &QLineEdit::textEdited, this, [this] { ownExchangeIdEdited(); });
        connect(m_c.edtOwnExchangeId, &QLineEdit::editingFinished, this, [this] { ownExchangeIdLeft(); });
        connect(m_c.btnDeleteDepartment, &QToolButton::clicked, this, [this] { deleteDepartment(); });
    }
    // Additional settings.
    {
        QWidget* extra = newPage(QStringLiteral("Дополнительные настройки"));
        auto* l = new QVBoxLayout(extra);
        m_c.gbImportPercent = new QGroupBox(extra);
        auto* g = new QHBoxLayout(m_c.gbImportPercent);
        m_c.chkImportPercent = newCheck(
            QStringLiteral("Установить при импортировании процент наценки в приходной накладной равный"), m_c.gbImportPercent);
        m_c.edtImportPercent = new QLineEdit(m_c.gbImportPercent);
        g->addWidget(m_c.chkImportPercent);
        g->addWidget(editWithUnit(m_c.edtImportPercent, QStringLiteral("%"), m_c.gbImportPercent), 1);
        l->addWidget(m_c.gbImportPercent);
        l->addStretch(1);
        m_bufferPages->addWidget(extra);
        connect(m_c.chkImportPercent, &QCheckBox::toggled, m_c.edtImportPercent, &QWidget::setEnabled);
        m_c.edtImportPercent->setEnabled(false);
    }
    return page;
}

void TfrmOptionsPantrix::buildTree()
{
    m_tree->clear();
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        auto* item = new QTreeWidgetItem(m_tree, {page->windowTitle()});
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
    m_tree->expandAll();
    // The usual width, wider when a page's name needs it.
    int widest = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        int depth = 1; // the root decoration counts as one level
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        widest = qMax(widest, depth * m_tree->indentation() + m_tree->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    m_tree->setFixedWidth(qMax(250, widest + 2 * m_tree->frameWidth() + 24));
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onTreeSelection(current); });
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void TfrmOptionsPantrix::onTreeSelection(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (item->childCount() > 0) {
        m_tree->setCurrentItem(item->child(0));
        return;
    }
    auto* page = qobject_cast<QWidget*>(item->data(0, PageRole).value<QObject*>());
    if (QTreeWidgetItem* parentItem = item->parent()) {
        auto* parentPage = qobject_cast<QWidget*>(parentItem->data(0, PageRole).value<QObject*>());
        m_pages->setCurrentWidget(parentPage);
        if (auto* inner = parentPage->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
            inner->setCurrentWidget(page);
        m_header->setText(QStringLiteral("  ") + parentItem->text(0) + QStringLiteral(" : ") + item->text(0));
    } else {
        m_pages->setCurrentWidget(page);
        m_header->setText(QStringLiteral("  ") + item->text(0));
    }
}

void TfrmOptionsPantrix::selectPage(const QString& caption)
{
    const QList<QTreeWidgetItem*> found
        = m_tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_tree->setCurrentItem(found.first());
}

// ---- rules between controls --------------------------------------------

void TfrmOptionsPantrix::applyStorePriceRules()
{
    const bool purchasePrices = m_c.rgStorePrice->checkedId() == 1;
    m_c.chkProduction->setEnabled(purchasePrices);
    if (!purchasePrices)
        m_c.chkProduction->setChecked(false);
    // The last purchase price in the stock report only makes sense while the
    // stock is valued at sale prices.
    m_c.chkLastPriceRestStore->setEnabled(!purchasePrices);
    m_c.gbImportPercent->setVisible(!purchasePrices);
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
    q->sql = QStringList{QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP IN (:INC,:ISS)")};
    q->setParam(QStringLiteral("INC"), 1);
    q->setParam(QStringLiteral("ISS"), 2);
    q->open();
    const bool found = q->field(0).asInteger() > 0;
    q->close();
    q.free();
    return found;
}

// ---- loading ------------------------------------------------------------

void TfrmOptionsPantrix::load()
{
    const StoreOptions o = StoreOptions::Snapshot(m_dm);
    const WorkstationSettings ws(m_dm.Settings.get());

    // "Общие"
    m_c.edtStoreCapt->setText(o.StoreCapt());
    m_c.edtStoreCurrency->setText(o.StoreCurrency());
    m_c.edtKibitzDelay->setText(QString::number(o.KibitzDelay()));
    m_c.chkReservBackup->setChecked(o.ReservBackupFlag());
    m_c.chkYesterdayBackup->setChecked(o.YesterdayBackupFlag());
    m_c.chkWeekBackup->setChecked(o.WeekBackupFlag());
    m_c.chkVerifyBackup->setChecked(o.VerifyBackupFlag());
    m_c.edtRezFolder->setText(o.RezFolder());
    QString masterFolder;
    const bool master = ws.isMaster() && m_dm.Settings;
    if (master) {
        try {
            // The master database's name without its separator and "fb_util.ssm":
            // what a client enters as the master's network folder.
            masterFolder = MasterDatabase::LocalDatabaseName(*m_dm.Settings, ProgramRoot());
            masterFolder.chop(MasterDatabaseFileName().size() + 1);
        } catch (const UserError&) {
            masterFolder.clear();
        }
    }
    m_c.edtMasterPath->setText(masterFolder);
    m_c.lblMasterPath->setVisible(master);
    m_c.edtMasterPath->setVisible(master);

    // "Колонки"
    const RoundingRow rows[4] = {RoundingRow::Quantity, RoundingRow::PurchasePrice, RoundingRow::SalePrice, RoundingRow::Percent};
    for (int i = 0; i < 4; ++i)
        m_c.cmbRounding[i]->setCurrentIndex(o.RoundingCode(rows[i]));

    // "Заказ"
    setRadioIndex(m_c.rgDemandPeriod, o.Demand_PeriodPortion());
    m_c.chkDemandByPrint->setChecked(o.Demand_AutoCreateDocDemandByPrint());
    m_c.chkDemandByExcelCalc->setChecked(o.Demand_AutoCreateDocDemandByExcelCalc());
    m_c.chkDemandByBuffer->setChecked(o.Demand_AutoCreateDocDemandByBuffer());

    // "Складской учет"
    setRadioIndex(m_c.rgStorePrice, o.Store_Price() == 1 ? 1 : 0);
    const bool locked = storeHasGoodsDocuments();
    m_c.lblStorePriceLock->setText(locked ? MessageText(OptionMsg::StorePriceLocked) : QString());
    m_c.lblStorePriceLock->setVisible(locked);
    m_c.gbStorePrice->setEnabled(!locked);
    {
        const QSignalBlocker block(m_c.chkProduction);
        m_c.chkProduction->setChecked(o.Production_Storehouse());
    }
    applyStorePriceRules();
    if (m_c.chkProduction->isChecked())
        setRadioIndex(m_c.rgProducedPrice, o.TypeProducedUchPrice() == 1 ? 1 : 0);
    m_c.chkIssueAutoProd->setChecked(o.Store_IssueAutoProd());
    m_c.edtNds->setText(OptionDecimalDisplayText(o.NDS_MUL() * 100));
    m_c.chkInputIssueNum->setChecked(o.InputIssueNumOnPrint());
    m_c.chkUseCashier->setChecked(o.Use_Cashier());
    m_c.chkUseBarcodes->setChecked(o.Use_Barcodes());
    m_c.chkGroupsEnabled->setChecked(o.GroupsEnabled());

    // "Нумерация"
    m_c.chkIssueAutoNum->setChecked(o.IssueAutoNum());
    m_c.chkPayIssueAutoNum->setChecked(o.PayIssueAutoNum());
    m_c.chkCheckDuplicateNum->setChecked(o.CheckDublicateNumRashNakl());

    // "Печать": the families' boxes are set without their handlers, then the
    // groups are shown or hidden once.
    {
        const QSignalBlocker blockQ(m_c.chkUseQReports);
        const QSignalBlocker blockZ(m_c.chkUseZOMGReports);
        m_c.chkUseQReports->setChecked(o.Print_UseQReports());
        m_c.chkUseZOMGReports->setChecked(o.Print_UseZOMGReports());
    }
    applyPrintFamilies();
    m_c.chkAllowAdditionalSettings->setChecked(o.Print_QReports_AllowToEnterAdditionalSettings());
    // The stored switches, not whether this workstation can print templates:
    // saving must not switch them off for every workstation.
    m_c.chkZOMGWord->setChecked(o.Print_UseZOMGReports_MOW_Option());
    m_c.chkZOMGWriter->setChecked(o.Print_UseZOMGReports_OOW_Option());
    m_c.edtCashierMoveRight->setText(OptionDecimalDisplayText(o.Cashier_ru_76_MoveRight()));
    m_c.edtCashierWidth->setText(OptionDecimalDisplayText(o.Cashier_ru_76_Width()));
    m_c.edtCashierKoef->setText(OptionDecimalDisplayText(o.Cashier_ru_76_Koef()));
    m_c.memRuUnitCodes->setPlainText(linesForMemo(o.PrintRuListEIKod()));
    m_c.edtRuCurrency->setText(o.PrintRuValutaKod());

    // "Услуги", "Прайс-лист"
    m_c.chkUseUsluga->setChecked(o.Use_Usluga());
    setRadioIndex(m_c.rgFixPriceList, o.FixPriceList());
    m_c.edtTarifoPath->setText(ws.TarifoPath());

    // "Отчеты"
    m_c.chkLastPriceRestStore->setChecked(o.Use_ShowLastUchPriceForRestStore());
    m_c.chkLastPriceFromPost->setChecked(o.Use_ShowLastUchPriceForGoodsFromPost());
    m_c.chkLastPriceGoodsSell->setChecked(o.Use_ShowLastUchPriceForGoodsSell());
    m_c.chkMediumPriceGoodsSell->setChecked(o.Use_ShowMediumUchPriceForGoodsSell());

    // "Переучет"
    m_c.chkInventoryPrintForm->setChecked(o.Inventory_ShowCalcKolInPrintForm());
    m_c.chkInventoryExcel->setChecked(o.Inventory_ShowCalcKolInExcelDoc());
    m_c.chkInventoryGoodsCode->setChecked(o.Inventory_UseGoodsCode());
    m_c.chkInventoryAutoFill->setChecked(o.Inventory_AutoFillKOL());

    // "Сканер штрих-кода"
    const ScannerSettings scanner = ws.Scanner();
    m_c.chkScannerDetect->setChecked(scanner.enabled);
    m_c.edtScannerMinLength->setText(QString::number(scanner.minLength));
    m_c.edtScannerMaxGap->setText(QString::number(scanner.maxGapMs));
    m_c.edtScannerPrefix->setText(scanner.prefix);
    m_c.edtScannerSuffix->setText(scanner.suffix);
    m_c.edtScannerRepeat->setText(QString::number(scanner.repeatBlankMs));
    const scancode::WeightLayout weight = o.Barcode_WeightLayout();
    m_c.edtWeightPrefixFrom->setText(QStringLiteral("%1").arg(weight.prefixFrom, weight.prefixDigits, 10, QLatin1Char('0')));
    m_c.edtWeightPrefixTo->setText(QStringLiteral("%1").arg(weight.prefixTo, weight.prefixDigits, 10, QLatin1Char('0')));
    m_c.edtWeightGoodsDigits->setText(QString::number(weight.goodsDigits));
    m_c.edtWeightDigits->setText(QString::number(weight.weightDigits));
    showWeightSample();

    // "Буфер обмена"
    m_c.edtClipboardPath->setText(o.StoreClipboardDocsPath());
    m_c.chkDisableLocal->setChecked(o.DisableLocalBuffer());
    m_c.chkDisableFtp->setChecked(o.DisableFTPBuffer());
    m_c.chkDisableFlash->setChecked(o.DisableFlashBuffer());
    m_c.edtFtpServer->setText(o.FTPServer());
    m_c.edtFtpLogin->setText(o.FTPLogin());
    m_c.edtFtpPassword->setText(o.FTPPassword());
    updateFtpWarning();
    m_c.edtUsbFolder->setText(o.BufferUSBFolderName());
    m_c.chkImportPercent->setChecked(o.PermitPercNacenForPrihFromBufferImport());
    m_c.edtImportPercent->setEnabled(m_c.chkImportPercent->isChecked());
    m_c.edtImportPercent->setText(OptionDecimalDisplayText(o.PercNacenForPrihFromBufferImport()));
    m_c.edtOwnExchangeId->setText(trade::OwnExchangeId(m_dm));
    m_ownExchangeId = m_c.edtOwnExchangeId->text();
    loadDepartments();

    m_loaded = true;
}

// ---- saving -------------------------------------------------------------

void TfrmOptionsPantrix::save()
{
    NamedOptionValues named;
    const auto put = [&named](const QString& name, const QString& value) { named.append({name, value}); };
    const auto putFlag = [&put](const QString& name, const QCheckBox* box) { put(name, OptionBoolText(box->isChecked())); };
    // A decimal field: the value, or a warning and the option left as it is.
    const auto putDecimal
        = [this, &put](const QString& name, const QLineEdit* edit, double divisor, const QString& warning, bool negative = true) {
              const std::optional<double> value = ParseOptionDecimal(edit->text());
              if (!value || (!negative && *value < 0)) {
                  Messages().warning(this, warning);
                  return;
              }
              put(name, OptionDecimalText(*value / divisor));
          };

    // "Общие"
    put(OptionName::StoreCapt, m_dm.StoreCaption.isEmpty() ? m_c.edtStoreCapt->text() : m_dm.StoreCaption);
    put(OptionName::StoreCurrency, m_c.edtStoreCurrency->text());
    put(OptionName::KibitzDelay, QString::number(ParseOptionInt(m_c.edtKibitzDelay->text()).value_or(500)));
    putFlag(OptionName::ReservBackupFlag, m_c.chkReservBackup);
    putFlag(OptionName::YesterdayBackupFlag, m_c.chkYesterdayBackup);
    putFlag(OptionName::WeekBackupFlag, m_c.chkWeekBackup);
    putFlag(OptionName::VerifyBackupFlag, m_c.chkVerifyBackup);
    const QString rezFolder = m_c.edtRezFolder->text();
    put(OptionName::RezFolder, rezFolder);

    // "Складской учет"
    put(OptionName::StorePrice, QString::number(m_c.rgStorePrice->checkedId() == 1 ? 1 : 0));
    putFlag(OptionName::ProductionStorehouse, m_c.chkProduction);
    put(OptionName::TypeProducedUchPrice, QString::number(m_c.rgProducedPrice->checkedId() == 1 ? 1 : 0));
    putFlag(OptionName::StoreIssueAutoProd, m_c.chkIssueAutoProd);
    putDecimal(OptionName::NdsMul, m_c.edtNds, 100, OptionMsg::BadNds, false);
    putFlag(OptionName::InputIssueNumOnPrint, m_c.chkInputIssueNum);
    putFlag(OptionName::UseCashier, m_c.chkUseCashier);
    putFlag(OptionName::UseBarcodes, m_c.chkUseBarcodes);
    putFlag(OptionName::GroupsEnabled, m_c.chkGroupsEnabled);

    // "Заказ"
    put(OptionName::DemandPeriodPortion, QString::number(qMax(0, m_c.rgDemandPeriod->checkedId())));
    putFlag(OptionName::DemandAutoCreateByPrint, m_c.chkDemandByPrint);
    putFlag(OptionName::DemandAutoCreateByExcelCalc, m_c.chkDemandByExcelCalc);
    putFlag(OptionName::DemandAutoCreateByBuffer, m_c.chkDemandByBuffer);

    // "Нумерация"
    putFlag(OptionName::IssueAutoNum, m_c.chkIssueAutoNum);
    putFlag(OptionName::PayIssueAutoNum, m_c.chkPayIssueAutoNum);
    putFlag(OptionName::CheckDublicateNumRashNakl, m_c.chkCheckDuplicateNum);

    // "Печать"
    putFlag(OptionName::PrintUseQReports, m_c.chkUseQReports);
    putFlag(OptionName::PrintQReportsAllowAdditionalSettings, m_c.chkAllowAdditionalSettings);
    putFlag(OptionName::PrintUseZOMGReports, m_c.chkUseZOMGReports);
    putFlag(OptionName::PrintUseZOMGReportsMOW, m_c.chkZOMGWord);
    putFlag(OptionName::PrintUseZOMGReportsOOW, m_c.chkZOMGWriter);
    putDecimal(OptionName::CashierRu76MoveRight, m_c.edtCashierMoveRight, 1, OptionMsg::BadCashierMoveRight);
    putDecimal(OptionName::CashierRu76Width, m_c.edtCashierWidth, 1, OptionMsg::BadCashierWidth);
    putDecimal(OptionName::CashierRu76Koef, m_c.edtCashierKoef, 1, OptionMsg::BadCashierKoef);
    put(OptionName::PrintRuListEIKod, linesForOption(m_c.memRuUnitCodes->toPlainText()));
    put(OptionName::PrintRuValutaKod, m_c.edtRuCurrency->text());

    // "Услуги", "Прайс-лист"
    putFlag(OptionName::UseUsluga, m_c.chkUseUsluga);
    put(OptionName::FixPriceList, QString::number(qMax(0, m_c.rgFixPriceList->checkedId())));

    // "Отчеты"
    putFlag(OptionName::ShowLastUchPriceForRestStore, m_c.chkLastPriceRestStore);
    putFlag(OptionName::ShowLastUchPriceForGoodsFromPost, m_c.chkLastPriceFromPost);
    putFlag(OptionName::ShowLastUchPriceForGoodsSell, m_c.chkLastPriceGoodsSell);
    putFlag(OptionName::ShowMediumUchPriceForGoodsSell, m_c.chkMediumPriceGoodsSell);

    // "Переучет"
    putFlag(OptionName::InventoryShowCalcKolInPrintForm, m_c.chkInventoryPrintForm);
    putFlag(OptionName::InventoryShowCalcKolInExcelDoc, m_c.chkInventoryExcel);
    putFlag(OptionName::InventoryUseGoodsCode, m_c.chkInventoryGoodsCode);
    putFlag(OptionName::InventoryAutoFillKOL, m_c.chkInventoryAutoFill);

    // "Буфер обмена"
    put(OptionName::StoreClipboardDocsPath, m_c.edtClipboardPath->text());
    putFlag(OptionName::DisableLocalBuffer, m_c.chkDisableLocal);
    putFlag(OptionName::DisableFTPBuffer, m_c.chkDisableFtp);
    putFlag(OptionName::DisableFlashBuffer, m_c.chkDisableFlash);
    // The FTP account: a value equal to the workstation's test account is
    // stored empty, so the store keeps following the test account and its
    // password never lands in the store database.
    const WorkstationSettings ws(m_dm.Settings.get());
    const auto putFtp = [&put](const QString& name, const QLineEdit* edit, const QString& testValue) {
        const QString value = edit->text().trimmed();
        put(name, value == testValue ? QString() : value);
    };
    putFtp(OptionName::FTPServer, m_c.edtFtpServer, ws.FtpDefaultServer());
    putFtp(OptionName::FTPLogin, m_c.edtFtpLogin, ws.FtpDefaultLogin());
    putFtp(OptionName::FTPPassword, m_c.edtFtpPassword, ws.FtpDefaultPassword());
    put(OptionName::BufferUSBFolderName, m_c.edtUsbFolder->text().trimmed());
    putFlag(OptionName::PermitPercNacenForPrihFromBufferImport, m_c.chkImportPercent);
    putDecimal(OptionName::PercNacenForPrihFromBufferImport, m_c.edtImportPercent, 1, OptionMsg::BadImportPercent);

    // "Сканер штрих-кода": the weight codes belong to the store.
    {
        const QString text = m_c.edtWeightPrefixFrom->text().trimmed() + QLatin1Char('-')
            + m_c.edtWeightPrefixTo->text().trimmed() + QLatin1Char(';') + m_c.edtWeightGoodsDigits->text().trimmed()
            + QLatin1Char(';') + m_c.edtWeightDigits->text().trimmed();
        const scancode::WeightLayout layout = scancode::WeightLayout::fromText(text);
        // fromText gives the default for anything it cannot read: only a text
        // that reads back the same is taken.
        if (layout.toText() == text)
            put(OptionName::BarcodeWeightLayout, text);
        else
            Messages().warning(this, OptionMsg::BadWeightLayout);
    }

    // "Колонки": the rounding rows.
    NumberedOptionValues numbered;
    for (int i = 0; i < 4; ++i)
        numbered.append({i + 1, QString::number(qMax(0, m_c.cmbRounding[i]->currentIndex()))});

    WriteStoreOptions(m_dm, named, numbered);

    // The price-list program and the scanner belong to this workstation.
    WorkstationSettings(m_dm.Settings.get()).setTarifoPath(m_c.edtTarifoPath->text().trimmed());
    saveScanner();

    emit optionsSaved();

    if (!rezFolder.isEmpty()) {
        const QString folder = rezFolder.endsWith(QLatin1Char('/')) ? rezFolder : rezFolder + QLatin1Char('/');
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw UserError(OptionMsg::CannotCreateFolder + QLatin1Char('"') + folder + QLatin1Char('"'));
    }
}

void TfrmOptionsPantrix::saveScanner()
{
    WorkstationSettings ws(m_dm.Settings.get());
    ScannerSettings scanner = ws.Scanner();
    bool bad = false;
    const auto number = [&bad](const QLineEdit* edit, int low, int high, int& value) {
        const std::optional<int> read = ParseOptionInt(edit->text());
        if (read && *read >= low && *read <= high)
            value = *read;
        else
            bad = true;
    };
    scanner.enabled = m_c.chkScannerDetect->isChecked();
    number(m_c.edtScannerMinLength, 2, 100, scanner.minLength);
    number(m_c.edtScannerMaxGap, 1, 500, scanner.maxGapMs);
    number(m_c.edtScannerRepeat, 0, 10000, scanner.repeatBlankMs);
    scanner.prefix = m_c.edtScannerPrefix->text();
    scanner.suffix = m_c.edtScannerSuffix->text();
    ws.setScanner(scanner);
    if (bad)
        Messages().warning(this, OptionMsg::BadScannerNumbers);
}

// ---- pickers ------------------------------------------------------------

QString TfrmOptionsPantrix::chooseFolder(const QString& title, const QString& startFolder)
{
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
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QFileInfo(QStringLiteral("/opt/Tarifo")).isDir() ? QStringLiteral("/opt/Tarifo") : QDir::homePath();
    const QString folder = chooseFolder(QStringLiteral("Выберите папку с программой Tarifo"), start);
    if (folder.isEmpty())
        return;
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
        m_loaded = false;
    }
    QWidget::closeEvent(event);
}

// ---- department identifiers --------------------------------------------

void TfrmOptionsPantrix::loadDepartments(int selectKey)
{
    TPrivateQuery q(m_dm);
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
        table->setItem(row, 1, new QTableWidgetItem(exportId.isEmpty() ? QString() : own + QLatin1Char('_') + exportId));
        table->setItem(row, 2, new QTableWidgetItem(q->field(2).asString().trimmed()));
        if (key == selectKey)
            selectRow = row;
    }
    q.free();
    if (table->rowCount() > 0)
        table->selectRow(selectRow >= 0 ? selectRow : 0);
}

void TfrmOptionsPantrix::ownExchangeIdEdited()
{
    const QString text = m_c.edtOwnExchangeId->text();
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
        if (!trade::CheckOwnExchangeId(m_dm, text).isEmpty())
            return;
        trade::SetOwnExchangeId(m_dm, text);
        m_ownExchangeId = text;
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
        const int previous = row > 0 ? m_c.tblDepartments->item(row - 1, 0)->data(Qt::UserRole).toInt() : -1;
        trade::ForgetExchangePartner(m_dm, key);
        loadDepartments(previous);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}
