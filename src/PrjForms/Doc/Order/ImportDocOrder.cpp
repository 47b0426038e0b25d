/*
 * This is the spreadsheet import window for customer requests, together with the function that
 * runs it for a request editor. ImportRequest checks the editor's buyer and opens the window
 * through RunSpreadsheetImport; Setup then fills the buyer's saved column names. Process reads and
 * matches the rows and passes them to OnLines, which calls the editor's AddImportedLines.
 * SaveColumns stores the columns per partner.
 */
#include "Doc/Order/ImportDocOrder.h"

#include "Doc/Order/DocOrder.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "sheets/ImportRows.h"
#include "trade/Requests.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

void SetImportDocOrderHooks(const TImportDocOrderHooks& hooks)
{
    // The hooks go into the slot that SpreadsheetImportHooks keeps for this window class.
    SpreadsheetImportHooks<TfrmImportDocOrder>() = hooks;
}

TfrmImportDocOrder::TfrmImportDocOrder(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmSpreadsheetImport(dm, owner)
{
    setObjectName(QStringLiteral("frmImportDocOrder"));
    setWindowTitle(QStringLiteral("Импорт заявки от покупателя"));
    AddGoodsColumnFields();
    chkImportPrice = new QCheckBox(QStringLiteral("Импортировать отпускную цену"), this);
    chkImportPrice->setObjectName(QStringLiteral("chkImportPrice"));
    m_fields->addRow(QString(), chkImportPrice);
    edtPrice = AddColumnField(QStringLiteral("* Отпускная цена"), QStringLiteral("edtPrice"));
    lblPrice = qobject_cast<QLabel*>(m_fields->labelForField(edtPrice));

    // The price field and its label are shown only while "Импортировать отпускную цену" is ticked;
    // the label may be absent, hence the null check.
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
    // Visibility is also set directly, because setChecked emits toggled only when the state
    // actually changes.
    edtPrice->setVisible(settings.importPrice);
    if (lblPrice)
        lblPrice->setVisible(settings.importPrice);
}

bool TfrmImportDocOrder::Process()
{
    sheets::ImportColumns columns;
    columns.name = edtName->text();
    columns.unit = edtUnit->text();
    columns.quantity = edtQuantity->text();
    columns.price = edtPrice->text();
    columns.withPrice = chkImportPrice->isChecked();
    // Invalid column settings give a warning, and false keeps the window open.
    if (!sheets::ImportColumnsValid(columns)) {
        WarnBadColumns();
        return false;
    }
    QList<TImportedRequestLine> lines = ReadLines(columns);
    // Lines reach the editor only when matching succeeds and a receiver is set; the window is
    // accepted either way.
    const bool goOn = MatchGoods(lines);
    if (goOn && OnLines)
        OnLines(lines, chkImportPrice->isChecked());
    accept();
    return true;
}

void TfrmImportDocOrder::SaveColumns()
{
    trade::WriteRequestImportSettings(
        m_dm, m_partner, {edtName->text(), edtUnit->text(), edtQuantity->text(), edtPrice->text(), chkImportPrice->isChecked()});
}

void ImportRequest(TfrmDocOrder& editor)
{
    TdtmdlDataStoreProto& dm = editor.dataModule();
    const int buyer = editor.buyer();
    if (buyer == 0)
        throw UserError(QStringLiteral("Не указан поставщик!\rУкажите поставщика и проимпортируйте документ заново."));
    RunSpreadsheetImport<TfrmImportDocOrder>(
        editor, dm, [&](TfrmImportDocOrder& window, const QString& fileName, ImportProgram program) {
            window.Setup(buyer, dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), buyer), fileName, program);
            // The receiver holds the editor by reference, so the editor must outlive the import
            // run.
            window.OnLines = [&editor](const QList<TImportedRequestLine>& lines, bool importPrice) {
                editor.AddImportedLines(lines, importPrice);
            };
        });
}
