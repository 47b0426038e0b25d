/*
 * Reads a supplier's waybill from a spreadsheet file and passes the matched lines to an incoming
 * document. ImportWaybill is the entry point: it refuses an editor with no supplier, and it sets
 * up the window through Setup and OnLines. Setup fills the column fields from the supplier's saved
 * settings and hides the sale-price and code rows when the store does not use them. Process builds
 * the columns from the visible fields, reads the rows, lists price cells that are not numbers,
 * lets goods be matched, and writes the lines through OnLines while a progress bar runs.
 * SaveColumns stores all six fields back under the supplier.
 */
#include "Doc/Income/ImportPrihNakl.h"

#include "Doc/Income/DocOperDetailIncome.h"
#include "core/Messages.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// "D" for the fourth column, as the spreadsheet shows it.
QString ColumnLetters(int column)
{
    // Base-26 with no zero digit: column 28 gives 'B' from (27 % 26), then n becomes 1 and gives
    // 'A', so the result is "AB". Column 0 or below gives an empty string.
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

// Replaces whatever hooks were stored before in the per-type slot that SpreadsheetImportHooks
// returns for this window class.
void SetImportPrihNaklHooks(const TImportPrihNaklHooks& hooks)
{
    SpreadsheetImportHooks<TfrmImportPrihNakl>() = hooks;
}

TfrmImportPrihNakl::TfrmImportPrihNakl(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmSpreadsheetImport(dm, owner)
{
    setObjectName(QStringLiteral("frmImportPrihNakl"));
    setWindowTitle(QStringLiteral("Импорт накладной"));
    AddGoodsColumnFields();
    // The purchase-price, sale-price and code rows are added after the shared goods column fields,
    // so they appear below them in the form.
    edtPrice = AddColumnField(QStringLiteral("* Закупочная цена"), QStringLiteral("edtPrice"));
    edtSalePrice = AddColumnField(QStringLiteral("Рекомендуемая продажная цена"), QStringLiteral("edtSalePrice"));
    edtCode = AddColumnField(QStringLiteral("Код товара"), QStringLiteral("edtCode"));
}

TfrmImportPrihNakl::~TfrmImportPrihNakl() = default;

void TfrmImportPrihNakl::Setup(int supplier, const QString& supplierName, const QString& fileName, ImportProgram program)
{
    // The file and supplier are set first; the supplier key is the one SaveColumns later writes
    // the settings under.
    SetFile(supplier, supplierName, fileName, program);
    const trade::WaybillColumns settings = trade::ReadWaybillColumns(m_dm, supplier);
    edtName->setText(settings.name);
    edtUnit->setText(settings.unit);
    edtQuantity->setText(settings.quantity);
    edtPrice->setText(settings.price);
    edtSalePrice->setText(settings.salePrice);
    edtCode->setText(settings.code);
    const StoreOptions options(m_dm);
    // Store_Price() == 1 hides the sale-price row. Because columns() reads only visible fields, a
    // hidden row's saved setting is never used.
    m_fields->setRowVisible(edtSalePrice, options.Store_Price() != 1);
    m_fields->setRowVisible(edtCode, options.Use_Barcodes());
}

sheets::ImportColumns TfrmImportPrihNakl::columns() const
{
    // withPrice and waybill are set on every call, whatever the fields hold.
    sheets::ImportColumns c;
    c.name = edtName->text();
    c.unit = edtUnit->text();
    c.quantity = edtQuantity->text();
    c.price = edtPrice->text();
    c.withPrice = true;
    c.waybill = true;
    // A hidden field is not read.
    c.salePrice = edtSalePrice->isVisibleTo(this) ? edtSalePrice->text() : QString();
    // isVisibleTo(this) checks the row against this window, so the result does not depend on
    // whether the window is on screen yet.
    c.code = edtCode->isVisibleTo(this) ? edtCode->text() : QString();
    return c;
}

bool TfrmImportPrihNakl::AcceptNoNumbers()
{
    // An empty list means every price was read, so the import goes on without a question.
    if (m_noNumber.isEmpty())
        return true;
    const int shown = 10;
    QString text = QStringLiteral("Не прочитаны как числа цены в ячейках:");
    // Shows at most 10 cells, each cut to 40 characters. With 13 cells, the last line reads "… и
    // еще 3".
    for (const sheets::NoNumberCell& cell : m_noNumber.mid(0, shown))
        text += QStringLiteral("\rстрока %1, колонка %2: \"%3\"")
                    .arg(cell.row)
                    .arg(ColumnLetters(cell.column), cell.text.left(40));
    if (m_noNumber.size() > shown)
        text += QStringLiteral("\r… и еще %1").arg(m_noNumber.size() - shown);
    text += QStringLiteral("\rТакие цены не импортируются. Продолжить импорт?");
    return Messages().question(this, QStringLiteral("Импорт накладной"), text, MessageService::Yes | MessageService::No,
                               MessageService::Yes, MessageService::Kind::Warning)
        == MessageService::Yes;
}

bool TfrmImportPrihNakl::Process()
{
    const sheets::ImportColumns c = columns();
    // Bad columns stop here, before anything is read. Returning false keeps the window open.
    if (!sheets::ImportColumnsValid(c)) {
        WarnBadColumns();
        return false;
    }
    // Cleared before reading, so noNumberCells() reports only this reading.
    m_noNumber.clear();
    sheets::ImportTally tally;
    QList<trade::ImportedLine> lines = ReadLines(c, &m_noNumber, &tally);
    const QString told = sheets::ImportTallyText(tally, c);
    if (lines.isEmpty()) {
        // Nothing to match: the window stays for the columns to be put right.
        Messages().warning(this, told);
        return false;
    }
    if (!AcceptNoNumbers())
        return false;
    // The window is accepted even when matching does not go on. Lines are written only when it
    // goes on and OnLines is set.
    const bool goOn = MatchGoods(lines);
    if (goOn && OnLines) {
        int total = 0;
        for (const trade::ImportedLine& line : lines)
            total += line.goods != -1 ? 1 : 0;
        // The maximum is at least 1. A 0..0 range would make a QProgressBar show a busy indicator
        // instead of a count.
        prgbrRead->setRange(0, std::max(1, total));
        prgbrRead->setValue(0);
        lblCount->setText(QStringLiteral("0"));
        pnlProgress->show();
        OnLines(lines, [this](int done, int) {
            // Repainted every hundred lines; clicks wait until the lines are written.
            if (done % 100 == 0) {
                prgbrRead->setValue(done);
                lblCount->setText(QString::number(done));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            return true;
        });
        pnlProgress->hide();
        // The tally text is shown after writing, and only when it has something to say.
        if (!told.isEmpty())
            Messages().information(this, windowTitle(), told);
    }
    accept();
    return true;
}

void TfrmImportPrihNakl::SaveColumns()
{
    // Saves all six fields, hidden ones included, so a setting survives a change in store options.
    trade::WriteWaybillColumns(
        m_dm, m_partner,
        {edtName->text(), edtUnit->text(), edtQuantity->text(), edtPrice->text(), edtSalePrice->text(), edtCode->text()});
}

void ImportWaybill(TfrmDocOperDetailIncome& editor)
{
    TdtmdlDataStoreProto& dm = editor.dataModule();
    const int supplier = editor.partner();
    // Checked before any window opens: no supplier means no column settings to read.
    if (supplier == 0)
        throw UserError(QStringLiteral("Не указан поставщик!\rУкажите поставщика и проимпортируйте документ заново."));
    RunSpreadsheetImport<TfrmImportPrihNakl>(
        editor, dm, [&](TfrmImportPrihNakl& window, const QString& fileName, ImportProgram program) {
            window.Setup(supplier, dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("LNAM"), supplier), fileName,
                         program);
            // The handler keeps a reference to the editor, so the editor must outlive the import
            // window.
            window.OnLines = [&editor](const QList<trade::ImportedLine>& lines, const trade::LineProgress& progress) {
                return editor.AppendImportedLines(lines, progress);
            };
        });
}
