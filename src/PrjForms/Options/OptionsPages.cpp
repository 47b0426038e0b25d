// The pages of the options window, one function each: their controls, laid
// out as the user sees them, and the signals that tie controls on a page.
#include "Options/OptionsPantrix.h"

#include "options/OptionValues.h"
#include "options/StoreOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent is given up front; adding the box to a layout later keeps it under the same page
// widget.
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
    // The group is a child of the box, so it is destroyed with it. Each id is the button's
    // position, so the first caption is code 0, the next code 1, and so on.
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // The first button starts checked, so the group never shows an empty choice before the options
    // are loaded.
    group->button(0)->setChecked(true);
    return group;
}

// An edit with a unit label after it ("мм.", "%").
QWidget* editWithUnit(QLineEdit* edit, const QString& unit, QWidget* parent)
{
    // The container has no margins, so the edit lines up with plain edits in the same form column.
    // The edit is reparented into it and capped at 100 px. The trailing stretch keeps edit and
    // unit packed to the left. An empty unit still adds a label, so every edit made this way has
    // the same layout.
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
    // The page has no parent; it belongs to whoever inserts it. Its caption is kept only as the
    // widget's window title.
    auto* page = new QWidget;
    page->setWindowTitle(caption);
    return page;
}


} // namespace

QWidget* TfrmOptionsPantrix::buildGeneralPage()
{
    QWidget* page = newPage(QStringLiteral("Общие"));
    auto* layout = new QVBoxLayout(page);
    // The form is nested in the vertical layout so that the labelled edits sit in two columns
    // while the check boxes below span the full width.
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

    // The form row receives the container built by editWithUnit, not the edit itself, so the unit
    // label follows the field.
    m_c.edtKibitzDelay = new QLineEdit(page);
    form->addRow(newLabel(QStringLiteral("Задержка при вводе фильтра"), page),
                 editWithUnit(m_c.edtKibitzDelay, QStringLiteral("(миллисекунды)"), page));

    m_c.chkReservBackup = newCheck(QStringLiteral("Автоматическoe создание текущей копии"), page);
    m_c.chkYesterdayBackup = newCheck(QStringLiteral("Автоматическoe создание вчерашней копии"), page);
    m_c.chkWeekBackup = newCheck(QStringLiteral("Автоматическое создание еженедельной копии"), page);
    layout->addWidget(m_c.chkReservBackup);
    layout->addWidget(m_c.chkYesterdayBackup);
    // The display order comes from the addWidget calls, not from creation. This box is created
    // before the weekly box is added, yet it appears after it.
    m_c.chkVerifyBackup = newCheck(QStringLiteral("Проверять копию восстановлением, прежде чем заменить предыдущую"), page);
    layout->addWidget(m_c.chkWeekBackup);
    layout->addWidget(m_c.chkVerifyBackup);

    m_c.gbRezFolder = new QGroupBox(QStringLiteral("Дополнительное резервное копирование архивов в выбранную папку"), page);
    auto* rez = new QGridLayout(m_c.gbRezFolder);
    // The label spans both grid columns of row 0; the folder edit and its button share row 1.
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
    // The path is read-only and, like its label, hidden below. The controls still exist so that
    // their text can be set and read.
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
    // Exactly four combo boxes are created, and index i of cmbRounding matches caption i. Every
    // box lists RoundingCodeCaptions, so the selected index is the rounding code that the rounding
    // binding stores.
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
    // Radio ids: 0 is the week and 1 is the month.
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

    // The red notice starts empty and hidden; this page never sets its text or shows it.
    m_c.lblStorePriceLock = newLabel(QString(), page);
    m_c.lblStorePriceLock->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_c.lblStorePriceLock->hide();
    layout->addWidget(m_c.lblStorePriceLock);

    m_c.gbStorePrice = new QGroupBox(QStringLiteral("Цена для складского учета"), page);
    // Radio ids: 0 is the selling price and 1 is the purchase price.
    m_c.rgStorePrice = newRadioGroup(m_c.gbStorePrice, {QStringLiteral("Продажная"), QStringLiteral("Закупочная")});
    layout->addWidget(m_c.gbStorePrice);

    m_c.chkProduction = newCheck(QStringLiteral("Производственный склад (только для закупочного склада)"), page);
    layout->addWidget(m_c.chkProduction);

    m_c.gbProducedPrice = new QGroupBox(QStringLiteral("Закупочная цена изделия берется"), page);
    // Radio ids: 0 takes the calculated cost field and 1 takes the selling price field of the
    // costing.
    m_c.rgProducedPrice = newRadioGroup(m_c.gbProducedPrice,
                                        {QStringLiteral("из поля \"Расчетная себестоимость\" в  калькуляции"),
                                         QStringLiteral("из поля \"Продажная цена\" в  калькуляции")});
    layout->addWidget(m_c.gbProducedPrice);

    m_c.chkIssueAutoProd = newCheck(QStringLiteral("Автоматическая подстановка наценки/скидки в расходных накладных"), page);
    layout->addWidget(m_c.chkIssueAutoProd);

    auto* nds = new QHBoxLayout;
    m_c.edtNds = new QLineEdit(page);
    nds->addWidget(newLabel(QStringLiteral("НДС:"), page));
    // The stretch factor 1 lets the edit-and-unit container take the rest of the line after the
    // label.
    nds->addWidget(editWithUnit(m_c.edtNds, QStringLiteral("%"), page), 1);
    layout->addLayout(nds);

    m_c.chkInputIssueNum = newCheck(QStringLiteral("Корректировать номер налоговой накладной для печати"), page);
    // The box is created and laid out but hidden, so a binding can still load and save it while
    // the user never sees it.
    m_c.chkInputIssueNum->hide();
    layout->addWidget(m_c.chkInputIssueNum);

    m_c.chkUseCashier = newCheck(QStringLiteral("Окно кассира"), page);
    m_c.chkUseBarcodes = newCheck(QStringLiteral("Использовать код товара"), page);
    m_c.chkGroupsEnabled = newCheck(QStringLiteral("Вести учет товара по группам"), page);
    layout->addWidget(m_c.chkUseCashier);
    layout->addWidget(m_c.chkUseBarcodes);
    layout->addWidget(m_c.chkGroupsEnabled);
    layout->addStretch(1);

    // idClicked fires only on clicks, not on setChecked, so loading the radio value does not run
    // applyStorePriceRules. toggled, by contrast, fires on any change of state, including a
    // programmatic one during load.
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
    // The panel is indented 20 px under its check box. Everything created with the panel as parent
    // is hidden or disabled together with it whenever the panel is.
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

    // The receipt group is a child of the built-in forms panel, so it shares that panel's
    // visibility and enabled state.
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

    // Only one country tab is built here; the memo and the currency edit live on it.
    m_c.tabCountries = new QTabWidget(m_c.pnlQReports);
    auto* russia = new QWidget(m_c.tabCountries);
    auto* russiaLayout = new QVBoxLayout(russia);
    russiaLayout->addWidget(newLabel(QStringLiteral("Единица измерения = код"), russia));
    m_c.memRuUnitCodes = new QPlainTextEdit(russia);
    // The memo is capped at 110 px high so that the tab does not push the rest of the page down.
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
    // The template options are indented the same 20 px under their own check box.
    m_c.pnlZOMGReports = new QWidget(page);
    auto* zomg = new QVBoxLayout(m_c.pnlZOMGReports);
    zomg->setContentsMargins(20, 0, 0, 0);
    m_c.chkZOMGWord = newCheck(QStringLiteral("через Microsoft Word"), m_c.pnlZOMGReports);
    m_c.chkZOMGWriter = newCheck(QStringLiteral("через OpenOffice.org Writer"), m_c.pnlZOMGReports);
    zomg->addWidget(m_c.chkZOMGWord);
    zomg->addWidget(m_c.chkZOMGWriter);
    layout->addWidget(m_c.pnlZOMGReports);
    layout->addStretch(1);

    // Both family check boxes call the same routine. Because toggled also fires when a load
    // changes a box, the routine runs then as well.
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
    // Radio ids: 0 fixes the markup percent and 1 fixes the selling price.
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
    // The button only opens pickTarifoFolder; the path edit itself is freely editable.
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
    // Three independent boxes under one group; each one is its own option.
    m_c.chkLastPriceRestStore = newCheck(QStringLiteral("Остатки склада"), last);
    m_c.chkLastPriceFromPost = newCheck(QStringLiteral("Товар, полученный от поставщика"), last);
    m_c.chkLastPriceGoodsSell = newCheck(QStringLiteral("Товар, отгруженый покупателю"), last);
    lastLayout->addWidget(m_c.chkLastPriceRestStore);
    lastLayout->addWidget(m_c.chkLastPriceFromPost);
    lastLayout->addWidget(m_c.chkLastPriceGoodsSell);
    layout->addWidget(last);

    auto* medium = new QGroupBox(QStringLiteral("Показать среднюю закупочную цену в отчете:"), page);
    auto* mediumLayout = new QVBoxLayout(medium);
    // The average-price group holds a single box, so it is a separate group from the last-price
    // boxes above.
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
    // Both boxes sit in one group but are saved as separate options.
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
    // The long caption belongs to the check box; the timing edits below follow it in the same
    // group.
    m_c.chkScannerDetect = newCheck(
        QStringLiteral("Распознавать сканирование в документах, переучете и окне кассира, где бы ни был курсор"), scanner);
    s->addWidget(m_c.chkScannerDetect);
    auto* form = new QFormLayout;
    m_c.edtScannerMinLength = new QLineEdit(scanner);
    m_c.edtScannerMaxGap = new QLineEdit(scanner);
    m_c.edtScannerMaxPause = new QLineEdit(scanner);
    // The prefix and suffix edits get an empty unit, which keeps them the same width as the timed
    // edits.
    m_c.edtScannerPrefix = new QLineEdit(scanner);
    m_c.edtScannerSuffix = new QLineEdit(scanner);
    m_c.edtScannerRepeat = new QLineEdit(scanner);
    form->addRow(newLabel(QStringLiteral("Символов в коде не меньше"), scanner),
                 editWithUnit(m_c.edtScannerMinLength, QString(), scanner));
    form->addRow(newLabel(QStringLiteral("Пауза между символами не больше"), scanner),
                 editWithUnit(m_c.edtScannerMaxGap, QStringLiteral("(миллисекунды)"), scanner));
    form->addRow(newLabel(QStringLiteral("Одна пауза внутри кода не больше"), scanner),
                 editWithUnit(m_c.edtScannerMaxPause, QStringLiteral("(миллисекунды; занятый компьютер)"), scanner));
    form->addRow(newLabel(QStringLiteral("Префикс сканера (отбрасывается)"), scanner),
                 editWithUnit(m_c.edtScannerPrefix, QString(), scanner));
    form->addRow(newLabel(QStringLiteral("Суффикс сканера перед Enter (отбрасывается)"), scanner),
                 editWithUnit(m_c.edtScannerSuffix, QString(), scanner));
    form->addRow(newLabel(QStringLiteral("Тот же код повторно в течение"), scanner),
                 editWithUnit(m_c.edtScannerRepeat, QStringLiteral("мс считать одним сканированием"), scanner));
    s->addLayout(form);
    // Word wrap is switched on below. Without it, this long label would set the minimum width of
    // the whole page.
    QLabel* note = newLabel(QStringLiteral("Сканер вводит код как клавиатура, но много быстрее человека: такой ввод, завершенный "
                                           "клавишей Enter, добавляет товар в документ и не попадает в поле, где стоит курсор. "
                                           "Отдельные паузы внутри кода (на занятом компьютере) не разбивают его, если "
                                           "остальные символы идут быстро. Код не становится числом в окне, которое "
                                           "спрашивает количество или сумму: он будет принят после закрытия окна. "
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
    // The two prefix edits are narrower (60 px) than the editWithUnit ones because they hold only
    // a few digits each.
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
    // The sample label starts empty and is filled only when one of the weight edits changes text.
    m_c.lblWeightSample = newLabel(QString(), weight);
    w->addRow(newLabel(QStringLiteral("Код"), weight), m_c.lblWeightSample);
    QLabel* grams = newLabel(QStringLiteral("Вес с этикетки склад хранит так же, как любое количество: с округлением "
                                            "количества из раздела «Колонки». При «всегда 2 знака» 1,234 кг станут 1,23 кг "
                                            "и будут проданы как 1,23 кг. Чтобы вес продавался до грамма, выберите для "
                                            "количества «всегда 3 знака» или «сколько есть»."),
                             weight);
    grams->setWordWrap(true);
    // A row with a single widget spans both form columns, so the note uses the full width.
    w->addRow(grams);
    layout->addWidget(weight);
    layout->addStretch(1);

    // textChanged also fires on setText, so loading the four options fills the sample without any
    // user typing.
    for (QLineEdit* edit : {m_c.edtWeightPrefixFrom, m_c.edtWeightPrefixTo, m_c.edtWeightGoodsDigits, m_c.edtWeightDigits})
        connect(edit, &QLineEdit::textChanged, this, [this] { showWeightSample(); });
    return page;
}

void TfrmOptionsPantrix::showWeightSample()
{
    // П prefix, К goods code, В weight, and the check digit.
    const int prefix = int(m_c.edtWeightPrefixFrom->text().trimmed().size());
    // An unparsable digit count becomes 0, which fails the check below and shows the 13-digit
    // message.
    const int goods = ParseOptionInt(m_c.edtWeightGoodsDigits->text()).value_or(0);
    const int weight = ParseOptionInt(m_c.edtWeightDigits->text()).value_or(0);
    // Every part needs at least one digit, and prefix, goods code, weight and one check digit must
    // add up to exactly 13. For example, a prefix "20" with 5 and 5 digits gives 2+5+5+1 = 13.
    if (prefix < 1 || goods < 1 || weight < 1 || prefix + goods + weight + 1 != 13) {
        m_c.lblWeightSample->setText(QStringLiteral("всего должно быть 13 цифр"));
        return;
    }
    // With the example above, the sample reads "ППКККККВВВВВЧ" followed by the legend.
    m_c.lblWeightSample->setText(QString(prefix, QChar(u'П')) + QString(goods, QChar(u'К')) + QString(weight, QChar(u'В'))
                                 + QStringLiteral("Ч  (П префикс, К код товара, В вес, Ч контрольная цифра)"));
}

QWidget* TfrmOptionsPantrix::buildBufferPage()
{
    QWidget* page = newPage(QStringLiteral("Буфер обмена"));
    auto* layout = new QVBoxLayout(page);
    // The page has no margins of its own; the stacked subpages supply their own.
    layout->setContentsMargins(0, 0, 0, 0);
    // Subpage indices follow addWidget order: 0 is the local folder, 1 FTP, 2 USB drive, 3
    // department identifiers, 4 additional settings. Reordering the blocks below changes those
    // indices.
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
        // The folder edit can also be typed into; the button only calls pickClipboardFolder.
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
        // Password echo hides the typed text on screen only.
        m_c.edtFtpPassword->setEchoMode(QLineEdit::Password);
        form->addRow(newLabel(QStringLiteral("Сервер"), ftp), m_c.edtFtpServer);
        form->addRow(newLabel(QStringLiteral("Учетная запись"), ftp), m_c.edtFtpLogin);
        form->addRow(newLabel(QStringLiteral("Пароль"), ftp), m_c.edtFtpPassword);
        l->addLayout(form);
        m_c.chkDisableFtp = newCheck(QStringLiteral("Запретить использование FTP буфера обмена"), ftp);
        l->addWidget(m_c.chkDisableFtp);

        m_c.pnlFtpWarning = new QFrame(ftp);
        // The warning is a framed panel built from its own labels and button. It is shown or
        // hidden as a unit through the panel.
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
        // The help button does not open anything itself; it emits helpRequested with
        // FtpHelpContext for whoever listens.
        connect(m_c.btnFtpHelp, &QPushButton::clicked, this, [this] { emit helpRequested(FtpHelpContext); });
        // updateFtpWarning runs on every change to the server text, including the setText made
        // when the options are loaded.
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
        // The identifier edit accepts at most 50 characters.
        m_c.edtOwnExchangeId->setMaxLength(50);
        ownLayout->addWidget(m_c.edtOwnExchangeId);
        l->addWidget(own);
        auto* list = new QGroupBox(QStringLiteral("Список подразделений разрешенных для обмена документами"), ids);
        auto* listLayout = new QVBoxLayout(list);
        m_c.btnDeleteDepartment = new QToolButton(list);
        m_c.btnDeleteDepartment->setText(QStringLiteral("Удалить"));
        m_c.btnDeleteDepartment->setToolTip(QStringLiteral("Удалить подразделение из списка"));
        listLayout->addWidget(m_c.btnDeleteDepartment, 0, Qt::AlignLeft);
        // The table starts with no rows and three columns; this page never adds rows.
        m_c.tblDepartments = new QTableWidget(0, 3, list);
        m_c.tblDepartments->setHorizontalHeaderLabels({QStringLiteral("Подразделение"),
                                                       QStringLiteral("Идентификатор для экспорта"),
                                                       QStringLiteral("Идентификатор для импорта")});
        m_c.tblDepartments->horizontalHeader()->setStretchLastSection(true);
        m_c.tblDepartments->setColumnWidth(0, 300);
        m_c.tblDepartments->setColumnWidth(1, 220);
        // Cells cannot be edited, and selection is by whole single rows, so the delete button
        // always has at most one department row selected.
        m_c.tblDepartments->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_c.tblDepartments->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_c.tblDepartments->setSelectionMode(QAbstractItemView::SingleSelection);
        listLayout->addWidget(m_c.tblDepartments, 1);
        l->addWidget(list, 1);
        m_bufferPages->addWidget(ids);
        // textEdited fires only on user typing, not on setText, so loading the identifier does not
        // call ownExchangeIdEdited. editingFinished fires on Enter or when focus leaves the edit.
        connect(m_c.edtOwnExchangeId, &QLineEdit::textEdited, this, [this] { ownExchangeIdEdited(); });
        connect(m_c.edtOwnExchangeId, &QLineEdit::editingFinished, this, [this] { ownExchangeIdLeft(); });
        connect(m_c.btnDeleteDepartment, &QToolButton::clicked, this, [this] { deleteDepartment(); });
    }
    // Additional settings.
    {
        QWidget* extra = newPage(QStringLiteral("Дополнительные настройки"));
        auto* l = new QVBoxLayout(extra);
        // The group has no title; the check box inside serves as its caption.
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
        // The edit's enabled state follows the check box directly through setEnabled.
        connect(m_c.chkImportPercent, &QCheckBox::toggled, m_c.edtImportPercent, &QWidget::setEnabled);
        // It starts disabled to match the unchecked box. Loading an unchecked value emits no
        // toggled signal, so without this line the edit would stay enabled.
        m_c.edtImportPercent->setEnabled(false);
    }
    return page;
}
