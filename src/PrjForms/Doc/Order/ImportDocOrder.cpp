#include "Doc/Order/ImportDocOrder.h"

#include "Doc/Order/DocOrder.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "platform/ProgramRoot.h"
#include "sheets/ImportRows.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetShow.h"
#include "trade/Requests.h"
#include "widgets/FormKeys.h"
#include "widgets/RadioGroupSelect.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TImportDocOrderHooks& Hooks()
{
    static TImportDocOrderHooks hooks;
    return hooks;
}

bool ChooseProgram(QWidget* owner, TfrmImportDocOrder::Program& program)
{
    if (Hooks().chooseProgram)
        return Hooks().chooseProgram(owner, program);
    // Both ways of reading are always at hand: the files are read directly.
    int index = 0;
    if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для импортирования"),
                                      {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice Calc")}, index))
        return false;
    program = index == 1 ? TfrmImportDocOrder::Program::Calc : TfrmImportDocOrder::Program::Excel;
    return true;
}

QString ChooseFile(QWidget* owner, const QString& title, const QString& folder, const QString& filter)
{
    if (Hooks().chooseFile)
        return Hooks().chooseFile(owner, title, folder, filter);
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
}

void ShowFile(const QString& fileName)
{
    if (Hooks().showFile) {
        Hooks().showFile(fileName);
        return;
    }
    try {
        sheets::ShowSpreadsheetFile(fileName);
    } catch (const std::exception&) {
        // The columns can be set without seeing the file.
    }
}

// The goods of the same name, where there is exactly one.
bool GoodsByName(TdtmdlDataStoreProto& dm, QList<TImportedRequestLine>& lines, int)
{
    QStringList names;
    for (const TImportedRequestLine& line : lines)
        names << line.name;
    const QList<int> keys = trade::GoodsByNames(dm, names);
    QStringList unknown;
    for (int i = 0; i < lines.size(); ++i) {
        lines[i].goods = keys[i];
        if (keys[i] == -1)
            unknown << lines[i].name;
    }
    // Rows whose goods are not found by name are left out; the user is told which.
    if (!unknown.isEmpty()) {
        const int shown = 10;
        QString text = QStringLiteral("Не найдены товары (строки пропущены):");
        for (const QString& name : unknown.mid(0, shown))
            text += QStringLiteral("\r") + name;
        if (unknown.size() > shown)
            text += QStringLiteral("\r… и еще %1").arg(unknown.size() - shown);
        Messages().warning(nullptr, text);
    }
    return true;
}

// Qt's file dialogs take "name (patterns);;…" where the program's filters say "name|patterns|…".
QString DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                       + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

} // namespace

void SetImportDocOrderHooks(const TImportDocOrderHooks& hooks)
{
    Hooks() = hooks;
}

QString MoveAside(const QString& fileName, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QString();
    const QFileInfo source(fileName);
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    // A rename never replaces a file: a taken name fails and the next number is tried.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base + suffix : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(fileName, target))
            return target;
        if (!QFileInfo::exists(fileName))
            return QString();
    }
    return QString();
}

TfrmImportDocOrder::TfrmImportDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner)
    : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmImportDocOrder"));
    setWindowTitle(QStringLiteral("Импорт заявки от покупателя"));
    auto* layout = new QVBoxLayout(this);
    memInfo = new QPlainTextEdit(this);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    memInfo->setFixedHeight(48);
    memInfo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(memInfo);

    auto* form = new QFormLayout;
    auto field = [this, form](const QString& caption, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setToolTip(QStringLiteral("Номер колонки (число или буква)"));
        // A column or a few joined: no need for the window's whole width.
        edit->setMaximumWidth(220);
        form->addRow(caption, edit);
        return edit;
    };
    edtName = field(QStringLiteral("* Наименование товара"), QStringLiteral("edtName"));
    edtUnit = field(QStringLiteral("Единица измерения"), QStringLiteral("edtUnit"));
    edtQuantity = field(QStringLiteral("* Количество"), QStringLiteral("edtQuantity"));
    chkImportPrice = new QCheckBox(QStringLiteral("Импортировать отпускную цену"), this);
    chkImportPrice->setObjectName(QStringLiteral("chkImportPrice"));
    form->addRow(QString(), chkImportPrice);
    edtPrice = field(QStringLiteral("* Отпускная цена"), QStringLiteral("edtPrice"));
    lblPrice = qobject_cast<QLabel*>(form->labelForField(edtPrice));
    layout->addLayout(form);

    auto* hint = new QLabel(QStringLiteral("* - обязательные для заполнения поля"), this);
    layout->addWidget(hint);
    chkRemove = new QCheckBox(QStringLiteral("Удалить после импротирования"), this);
    chkRemove->setObjectName(QStringLiteral("chkRemove"));
    layout->addWidget(chkRemove);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnProcess = new QPushButton(QStringLiteral("Обработать"), this);
    btnProcess->setObjectName(QStringLiteral("btnProcess"));
    btnExit = new QPushButton(QStringLiteral("Выход"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(btnProcess);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    new TFormKeys(this, btnProcess, btnExit);

    auto priceShown = [this](bool on) {
        edtPrice->setVisible(on);
        if (lblPrice)
            lblPrice->setVisible(on);
    };
    connect(chkImportPrice, &QCheckBox::toggled, this, priceShown);
    priceShown(false);
    connect(btnProcess, &QPushButton::clicked, this, [this] {
        try {
            Process();
        } catch (const std::exception& e) {
            Messages().error(this, QString(), QString::fromUtf8(e.what()));
        }
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A small window beside the spreadsheet, as large as its fields need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    memInfo->setFixedWidth(400);
}

TfrmImportDocOrder::~TfrmImportDocOrder() = default;

void TfrmImportDocOrder::Setup(int buyer, const QString& buyerName, const QString& fileName, Program program)
{
    m_buyer = buyer;
    m_file = fileName;
    m_program = program;
    chkRemove->setChecked(StoreOptions(m_dm).Import_RemoveWhenDoneFlag());
    memInfo->setPlainText(QStringLiteral("Поставщик: ") + buyerName);
    const trade::RequestImportSettings settings = trade::ReadRequestImportSettings(m_dm, buyer);
    edtName->setText(settings.name);
    edtUnit->setText(settings.unit);
    edtQuantity->setText(settings.quantity);
    edtPrice->setText(settings.price);
    chkImportPrice->setChecked(settings.importPrice);
    edtPrice->setVisible(settings.importPrice);
    if (lblPrice)
        lblPrice->setVisible(settings.importPrice);
}

bool TfrmImportDocOrder::Process()
{
    sheets::ImportColumns columns{edtName->text(), edtUnit->text(), edtQuantity->text(), edtPrice->text(),
                                  chkImportPrice->isChecked()};
    if (!sheets::ImportColumnsValid(columns)) {
        Messages().question(this, QStringLiteral("Ошибка!"), QStringLiteral("Неправильно указаны необходимые колонки!"),
                            MessageService::Ok, MessageService::Ok, MessageService::Kind::Warning);
        return false;
    }
    const sheets::SheetBook book = sheets::ReadSpreadsheetFile(m_file);
    const QList<sheets::ImportedRow> rows = m_program == Program::Calc ? sheets::ReadImportRowsByCells(book, columns)
                                                                       : sheets::ReadImportRowsByLines(book, columns);
    QList<TImportedRequestLine> lines;
    for (const sheets::ImportedRow& row : rows)
        lines.append({row.name.left(255), row.unit.left(8), row.quantity, row.price, -1});
    const bool goOn = Hooks().chooseGoods ? Hooks().chooseGoods(m_dm, lines, m_buyer) : GoodsByName(m_dm, lines, m_buyer);
    if (goOn && OnLines)
        OnLines(lines, chkImportPrice->isChecked());
    accept();
    return true;
}

void TfrmImportDocOrder::done(int result)
{
    finish();
    TfrmFormUseWndParent::done(result);
}

void TfrmImportDocOrder::finish()
{
    if (m_finished || m_file.isEmpty())
        return;
    m_finished = true;
    try {
        const QString folder = QFileInfo(m_file).absolutePath();
        if (chkRemove->isChecked())
            m_movedTo = MoveAside(m_file, RootPath(QStringLiteral("ImportTresh")));
        WriteStoreOptions(m_dm, {{OptionName::ImportSourceDir, folder},
                                 {OptionName::ImportRemoveWhenDoneFlag,
                                  chkRemove->isChecked() ? QStringLiteral("-1") : QStringLiteral("0")}});
        trade::WriteRequestImportSettings(m_dm, m_buyer,
                                          {edtName->text(), edtUnit->text(), edtQuantity->text(), edtPrice->text(),
                                           chkImportPrice->isChecked()});
    } catch (const std::exception& e) {
        Messages().error(this, QString(), QString::fromUtf8(e.what()));
    }
}

void ImportRequest(TfrmDocOrder& editor)
{
    TdtmdlDataStoreProto& dm = editor.dataModule();
    const int buyer = editor.buyer();
    if (buyer == 0)
        throw UserError(QStringLiteral("Не указан поставщик!\rУкажите поставщика и проимпортируйте документ заново."));
    TfrmImportDocOrder::Program program = TfrmImportDocOrder::Program::Excel;
    if (!ChooseProgram(&editor, program))
        return;
    const QString filter = program == TfrmImportDocOrder::Program::Excel
                               ? QStringLiteral("Microsoft Excel файлы|*.xls;*.xlsx|Все файлы|*.*")
                               : QStringLiteral("OpenOffice Calc файлы|*.xls;*.xlsx;*.ods|Все файлы|*.*");
    const QString fileName = ChooseFile(&editor, QStringLiteral("Выберите Excel файл"),
                                        StoreOptions(dm).Import_ImportDir(), DialogFilter(filter));
    if (fileName.isEmpty())
        return;
    WriteStoreOption(dm, OptionName::ImportImportDir, QFileInfo(fileName).absolutePath());
    ShowFile(fileName);

    // The window stays on screen beside the file, whatever the editor does.
    TfrmImportDocOrder window(dm, nullptr);
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window.Setup(buyer, dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), buyer), fileName, program);
    window.OnLines = [&editor](const QList<TImportedRequestLine>& lines, bool importPrice) {
        editor.AddImportedLines(lines, importPrice);
    };
    if (Hooks().run)
        Hooks().run(window);
    else
        window.exec();
    editor.raise();
    editor.activateWindow();
}
