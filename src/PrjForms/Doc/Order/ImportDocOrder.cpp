#include "Doc/Order/ImportDocOrder.h"

#include "Doc/Import/ImportGoods.h"
#include "Doc/Order/DocOrder.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "sheets/ImportRows.h"
#include "sheets/SheetReader.h"
#include "trade/Requests.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

TImportDocOrderHooks& Hooks()
{
    static TImportDocOrderHooks hooks;
    return hooks;
}

} // namespace

void SetImportDocOrderHooks(const TImportDocOrderHooks& hooks)
{
    Hooks() = hooks;
}

TfrmImportDocOrder::TfrmImportDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmSpreadsheetImport(dm, owner)
{
    setObjectName(QStringLiteral("frmImportDocOrder"));
    setWindowTitle(QStringLiteral("Импорт заявки от покупателя"));
    edtName = AddColumnField(QStringLiteral("* Наименование товара"), QStringLiteral("edtName"));
    edtUnit = AddColumnField(QStringLiteral("Единица измерения"), QStringLiteral("edtUnit"));
    edtQuantity = AddColumnField(QStringLiteral("* Количество"), QStringLiteral("edtQuantity"));
    chkImportPrice = new QCheckBox(QStringLiteral("Импортировать отпускную цену"), this);
    chkImportPrice->setObjectName(QStringLiteral("chkImportPrice"));
    m_fields->addRow(QString(), chkImportPrice);
    edtPrice = AddColumnField(QStringLiteral("* Отпускная цена"), QStringLiteral("edtPrice"));
    lblPrice = qobject_cast<QLabel*>(m_fields->labelForField(edtPrice));

    auto priceShown = [this](bool on) {
        edtPrice->setVisible(on);
        if (lblPrice)
            lblPrice->setVisible(on);
    };
    connect(chkImportPrice, &QCheckBox::toggled, this, priceShown);
    priceShown(false);
}

TfrmImportDocOrder::~TfrmImportDocOrder() = default;

void TfrmImportDocOrder::Setup(int buyer, const QString& buyerName, const QString& fileName, Program program)
{
    SetFile(buyer, buyerName, fileName, program);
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
        WarnBadColumns();
        return false;
    }
    const sheets::SheetBook book = sheets::ReadSpreadsheetFile(m_file);
    const QList<sheets::ImportedRow> rows = m_program == Program::Calc ? sheets::ReadImportRowsByCells(book, columns)
                                                                       : sheets::ReadImportRowsByLines(book, columns);
    QList<TImportedRequestLine> lines;
    for (const sheets::ImportedRow& row : rows) {
        trade::ImportedLine line;
        line.name = row.name;
        line.unit = row.unit;
        line.quantity = row.quantity;
        line.price = row.price;
        lines.append(trade::FittedLine(line));
    }
    const bool goOn = Hooks().chooseGoods ? Hooks().chooseGoods(m_dm, lines, m_partner)
                                          : MatchImportedGoods(m_dm, lines, m_partner, this);
    if (goOn && OnLines)
        OnLines(lines, chkImportPrice->isChecked());
    accept();
    return true;
}

void TfrmImportDocOrder::SaveColumns()
{
    trade::WriteRequestImportSettings(
        m_dm, m_partner,
        {edtName->text(), edtUnit->text(), edtQuantity->text(), edtPrice->text(), chkImportPrice->isChecked()});
}

void ImportRequest(TfrmDocOrder& editor)
{
    TdtmdlDataStoreProto& dm = editor.dataModule();
    const int buyer = editor.buyer();
    if (buyer == 0)
        throw UserError(QStringLiteral("Не указан поставщик!\rУкажите поставщика и проимпортируйте документ заново."));
    ImportProgram program = ImportProgram::Excel;
    const QString fileName =
        AskImportFile(&editor, dm, program, Hooks().chooseProgram, Hooks().chooseFile, Hooks().showFile);
    if (fileName.isEmpty())
        return;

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
