/*
 * Goods lines of a document: each line carries goods, a quantity, a purchase and a sale price,
 * with a markup percent kept in step with the prices and line sums calculated for every row. A new
 * line starts in the name column by opening a goods picker panel over that cell. A picked or
 * scanned goods key becomes a line through OnAfterGoodsPicked or the frame itself, and is then
 * written with RefreshLines and counted with RecountLines. CheckLine refuses quantities, prices,
 * line sums and document totals the store cannot hold, using the running column sums. F9 writes a
 * barcode for the current line's goods.
 */
#include "Doc/Editor/DetailDETAIL.h"

#include "Pick/KibitzDBGrid.h"
#include "Vocs/VocsInsertTvr.h"
#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "options/StoreOptions.h"
#include "trade/DocumentLines.h"
#include "trade/Documents.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

namespace {

const QString kPrkey = QStringLiteral("PRKEY");

} // namespace

TfrmDetail_DETAIL::TfrmDetail_DETAIL(TdtmdlDataStoreProto& dm, QWidget* parent, fb::Transaction* shared)
    : TfrmDetail(dm, parent, shared)
{
    // The barcode command joins the base frame's popup menu; its visibility and enabled state
    // follow the store option read in InitFrame.
    ppmnDetail->addSeparator();
    actSetBarcode = ppmnDetail->addAction(QStringLiteral("Прописать штрих-код для этого товара"));
    actSetBarcode->setShortcut(QKeySequence(Qt::Key_F9));
    // With the widget context the shortcut acts only where the menu has the focus; F9 in the grid
    // reaches SetGoodsBarcode through GridKey.
    actSetBarcode->setShortcutContext(Qt::WidgetShortcut);
    connect(actSetBarcode, &QAction::triggered, this, &TfrmDetail_DETAIL::SetGoodsBarcode);
    configureQuery();
    // Column 0 of the sums is the purchase sum (SUch) and column 1 the sale sum (SProd); CheckLine
    // reads them by these indexes.
    m_lineSums = new ColumnSums(*qryDetail, {QStringLiteral("SUch"), QStringLiteral("SProd")}, this);
}

TfrmDetail_DETAIL::~TfrmDetail_DETAIL()
{
    // An open picker would call back into this frame, so its handlers are cleared before it is
    // deleted later and none can reach the destroyed frame.
    if (m_picker) {
        m_picker->OnPicked = nullptr;
        m_picker->OnCancelled = nullptr;
        m_picker->OnNotFound = nullptr;
        m_picker->deleteLater();
    }
}

void TfrmDetail_DETAIL::configureQuery()
{
    Query& q = *qryDetail;
    trade::SetDocumentLineStatements(q);

    // FullName, SProd and SUch are not read from the database; onCalcFields fills them.
    Field& fullName = q.addCalculatedField(QStringLiteral("FullName"), fb::ValueKind::Text);
    fullName.displayLabel = QStringLiteral("Наименование");
    Field& sumProd = q.addCalculatedField(QStringLiteral("SProd"), fb::ValueKind::Float);
    sumProd.displayFormat = QStringLiteral("#0.00");
    Field& sumUch = q.addCalculatedField(QStringLiteral("SUch"), fb::ValueKind::Float);
    sumUch.displayFormat = QStringLiteral("#0.00");
    // The fields are looked up once per statement: the calculation runs for
    // every row read and every value set.
    q.onCalcFields = [this](Query& query) {
        if (m_calcFields.isEmpty()) {
            // The cache order fixes the indexes used below: 1 LNAM, 2 EI, 3 FULLNAME, 4 LKOP, 5
            // SPROD, 6 SUCH, 7 KOL, 8 PROD, 9 UCH; index 0 holds the first field and is not read
            // here.
            m_calcFields << &query.field(0);
            for (const char* name : {"LNAM", "EI", "FULLNAME", "LKOP", "SPROD", "SUCH", "KOL", "PROD", "UCH"})
                m_calcFields << &query.field(QString::fromLatin1(name));
        }
        Field& lnam = *m_calcFields[1];
        Field& ei = *m_calcFields[2];
        const QString name = lnam.asString();
        const QString unit = ei.asString();
        // The name followed by a comma and the unit, or the bare name when the unit is empty.
        m_calcFields[3]->setValue(unit.isEmpty() ? name : name + QStringLiteral(", ") + unit);
        // A row without a document key (LKOP) gets no sums.
        if (m_calcFields[4]->isNull()) {
            m_calcFields[5]->clear();
            m_calcFields[6]->clear();
            return;
        }
        const Money kol = m_calcFields[7]->asMoney();
        // The sale sum is quantity times sale price and the purchase sum quantity times purchase
        // price: a quantity of 3 at a sale price of 12.50 gives SProd 37.50.
        m_calcFields[5]->setMoney(kol * m_calcFields[8]->asMoney());
        m_calcFields[6]->setMoney(kol * m_calcFields[9]->asMoney());
    };
    // The fields exist once the statement is prepared; captions and the
    // price rule are set then and carried over to later statements.
    // A new statement brings new fields; it is prepared only after a close.
    connect(&q, &Query::closed, this, [this] { m_calcFields.clear(); });
    q.afterOpen = [this](Query& query) {
        struct Caption {
            const char* field;
            const char* label;
        };
        static const Caption captions[]
            = {{"KOL", "Кол-во"},        {"UCH", "Закуп. цена"}, {"PERC", "% наценки"},    {"PROD", "Прод. цена"},
               {"LNAM", "Наименование"}, {"EI", "ед. изм."},     {"BARCODE", "Код товара"}};
        for (const Caption& c : captions) {
            if (Field* f = query.findField(QString::fromLatin1(c.field)))
                f->displayLabel = QString::fromUtf8(c.label);
        }
        // Name, unit and code come with the goods and are not typed on the line.
        query.field(QStringLiteral("EI")).readOnly = true;
        query.field(QStringLiteral("BARCODE")).readOnly = true;
        query.field(QStringLiteral("LNAM")).readOnly = true;
        for (const char* name : {"UCH", "PERC", "PROD"}) {
            Field& f = query.field(QString::fromLatin1(name));
            // The handler is installed only when the field has none, so reopening the lines does
            // not chain a second one and an owner's own handler is kept.
            if (!f.onChange)
                f.onChange = [this](Field& changed) { priceChanged(changed); };
        }
    };
}

void TfrmDetail_DETAIL::priceChanged(Field& field)
{
    // Setting PROD or PERC below fires their onChange again; this flag stops that nested call,
    // which also skips OnLinePriceChanged, so the owner is told once per user change.
    if (m_calculating)
        return;
    {
        m_calculating = true;
        try {
            Query& q = field.query();
            const Money uch = q.field(QStringLiteral("UCH")).asMoney();
            if (priceRule == trade::PriceRule::None) {
                // The values stay as typed.
            } else if (field.fieldName() == QLatin1String("PERC")) {
                const Money perc = q.field(QStringLiteral("PERC")).asMoney();
                q.field(QStringLiteral("PROD")).setMoney(trade::PriceFromPercent(priceRule, uch, perc));
            } else {
                const Money prod = q.field(QStringLiteral("PROD")).asMoney();
                q.field(QStringLiteral("PERC")).setMoney(trade::PercentFromPrice(priceRule, uch, prod));
            }
        } catch (...) {
            // The flag is cleared on an exception too, or every later price change would be
            // ignored.
            m_calculating = false;
            throw;
        }
        m_calculating = false;
    }
    if (OnLinePriceChanged)
        OnLinePriceChanged(field);
}

void TfrmDetail_DETAIL::InitFrame()
{
    // The base clears its own events and settings first; the goods defaults follow: the picker
    // class, the markup rule, the goods dialog, the name column for selection and DETAIL as key
    // table.
    TfrmDetail::InitFrame();
    OnAfterGoodsPicked = nullptr;
    OnLinePriceChanged = nullptr;
    pickerClass = QStringLiteral("TfrmKibitzDBGridTvr");
    priceRule = trade::PriceRule::MarkUp;
    newGoodsDialog = [](TdtmdlDataStoreProto& dm, QWidget* owner) -> TfrmVocsInsert* { return new TfrmVocsInsertTvr(dm, owner); };
    setSelectionField(QStringLiteral("FullName"));
    setKeyTable(QStringLiteral("DETAIL"));
    // The barcode command is shown and enabled only when the store uses barcodes.
    m_useBarcodes = StoreOptions(dataModule()).Use_Barcodes();
    actSetBarcode->setVisible(m_useBarcodes);
    actSetBarcode->setEnabled(m_useBarcodes);
    // Without createGoods the picker gets no OnNotFound handler, so an unknown name cannot become
    // new goods.
    createGoods = false;
}

void TfrmDetail_DETAIL::InitNewLine()
{
    // No key yet: the insert takes it from the generator.
    qryDetail->field(QStringLiteral("LKOP")).setValue(documentKey());
    // KOL starts at 0, so a scanned quantity, which replaces a null or zero quantity, takes its
    // place.
    qryDetail->field(QStringLiteral("KOL")).setValue(0);
}

void TfrmDetail_DETAIL::CheckLine(Query& q)
{
    // Each value on its own must fit the store before any sum is formed.
    for (const char* name : {"KOL", "UCH", "PROD"}) {
        const Money value = q.field(QString::fromLatin1(name)).asMoney();
        if (!FitsStore(value))
            throw UserError(Msg::NumberTooLarge.arg(value.toPlainText()));
    }
    const Money kol = q.field(QStringLiteral("KOL")).asMoney();
    // Each line sum is the quantity times the price, computed in double and turned back into
    // Money.
    const Money purchase = Money::fromDouble(kol.toDouble() * q.field(QStringLiteral("UCH")).asMoney().toDouble());
    const Money sale = Money::fromDouble(kol.toDouble() * q.field(QStringLiteral("PROD")).asMoney().toDouble());
    for (const Money sum : {purchase, sale}) {
        if (!FitsStore(sum))
            throw UserError(Msg::LineSumTooLarge.arg(sum.toPlainText()));
    }
    // The header keeps the sums of all lines: the other lines as read, this one as typed.
    Money purchaseTotal = purchase;
    Money saleTotal = sale;
    // Example: purchases total 100.00, this row was read as 20.00 and is now typed as 30.00,
    // giving 30.00 + 100.00 − 20.00 = 110.00.
    purchaseTotal += m_lineSums->total(0) - m_lineSums->rowAmount(q.recNo(), 0);
    saleTotal += m_lineSums->total(1) - m_lineSums->rowAmount(q.recNo(), 1);
    for (const Money total : {purchaseTotal, saleTotal}) {
        if (!FitsStore(total))
            throw UserError(Msg::DocumentSumTooLarge.arg(total.toPlainText()));
    }
}

void TfrmDetail_DETAIL::AppendLineQuietly()
{
    // While the flag is set StartColumnEdit does nothing, so an append made by code opens no
    // picker; the flag is cleared again on an exception.
    m_quietAppend = true;
    try {
        qryDetail->append();
    } catch (...) {
        m_quietAppend = false;
        throw;
    }
    m_quietAppend = false;
}

void TfrmDetail_DETAIL::StartColumnEdit(Field& field)
{
    // Only a new line entering the selection column opens the picker, and only one picker at a
    // time.
    if (m_quietAppend || m_picker || !isInserting() || field.fieldName().compare(selectionField(), Qt::CaseInsensitive) != 0)
        return;
    // The panel covers the name cell exactly.
    int column = -1;
    // When several columns show the field the last one wins; with none, column stays -1 and the
    // width falls back to the cell's.
    for (int c = 0; c < dbgrdDetail->gridColumnCount(); ++c) {
        if (dbgrdDetail->columnFieldName(c).compare(selectionField(), Qt::CaseInsensitive) == 0)
            column = c;
    }
    // The geometry is taken before the line is cancelled, while the current row is still shown.
    const QRect cell = dbgrdDetail->visualRect(dbgrdDetail->model()->index(qryDetail->recNo(), column));
    const QPoint topLeft = dbgrdDetail->viewport()->mapToGlobal(cell.topLeft());
    const int width = column >= 0 ? dbgrdDetail->columnWidth(column) : cell.width();
    const int height = dbgrdDetail->verticalHeader()->defaultSectionSize();

    // A fresh line stands at the end while the panel is open.
    qryDetail->cancel();
    if (!RefreshLines())
        return;
    AppendLineQuietly();

    TfrmKibitzDBGrid* panel = CreateGoodsPicker(pickerClass, dataModule(), window());
    // No picker for the class: the appended line is dropped again.
    if (!panel) {
        qryDetail->cancel();
        return;
    }
    m_picker = panel;
    panel->OnPicked = [this](TfrmKibitz& p) { GoodsChosen(p); };
    panel->OnCancelled = [this](TfrmKibitz& p) {
        auto* grid = qobject_cast<TfrmKibitzDBGrid*>(&p);
        GoodsPickCancelled();
        // After a code read wrong a new line waits for the next scan.
        if (grid && grid->scanRefused()) {
            try {
                AddLine();
            } catch (const std::exception& e) {
                ShowErrorMessage(this, e);
            }
        }
    };
    if (createGoods)
        panel->OnNotFound = [this](TfrmKibitz& p, const QString& text) { return CreateGoodsFromPicker(p, text); };
    // The panel gets the cell's size and its screen position, top then left, and starts with no
    // text.
    panel->OpenPanel(width, height, QString(), topLeft.y(), topLeft.x());
}

void TfrmDetail_DETAIL::GoodsChosen(TfrmKibitz& picker)
{
    auto* grid = qobject_cast<TfrmKibitzDBGrid*>(&picker);
    // A key of 0 means nothing usable was picked; the quantity is taken only for a scan and
    // otherwise stays empty.
    m_pickedGoods = grid ? grid->chosenKey() : 0;
    m_scannedQuantity = grid && grid->pickedByScan() ? grid->scannedQuantity() : Money();
    // The panel is finished once it reports, so StartColumnEdit may open another.
    m_picker = nullptr;
    try {
        if (m_pickedGoods == 0) {
            GoodsPickCancelled();
            return;
        }
        if (OnAfterGoodsPicked)
            OnAfterGoodsPicked(*this);
        if (pickedByScan()) {
            // A scanned code adds its goods at once (one piece, or the weight
            // of a weight code) and the next line waits for the next scan.
            if (isInserting()) {
                Field& kol = qryDetail->field(QStringLiteral("KOL"));
                // A quantity already set by the owner or the user is kept; only a null or zero one
                // takes the scanned quantity.
                if (kol.isNull() || kol.asMoney().isZero())
                    kol.setMoney(m_scannedQuantity);
            }
            m_scannedQuantity = Money();
            if (RefreshLines()) {
                RecountLines();
                dbgrdDetail->setFocus();
                AddLine();
            }
            return;
        }
        // A picked line is written and counted, and the cursor moves on to the quantity.
        if (RefreshLines())
            RecountLines();
        // The quantity is typed next.
        MoveToNextEditableColumn();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    dbgrdDetail->setFocus();
}

bool TfrmDetail_DETAIL::AddScannedGoods(int goods, Money quantity)
{
    // An empty new line (no goods yet) is dropped so the scanned goods do not land beside it.
    if (isInserting() && qryDetail->field(QStringLiteral("TVR")).isNull())
        qryDetail->cancel();
    // False when the pending write was refused; the scan is not added.
    if (!RefreshLines())
        return false;
    m_pickedGoods = goods;
    m_scannedQuantity = quantity;
    // The owner fills the line from m_pickedGoods and m_scannedQuantity; without it the frame
    // appends a line with the goods key and its defaults.
    if (OnAfterGoodsPicked) {
        OnAfterGoodsPicked(*this);
    } else {
        AppendLineQuietly();
        qryDetail->field(QStringLiteral("TVR")).setValue(goods);
        InitNewLine();
    }
    if (isInserting()) {
        Field& kol = qryDetail->field(QStringLiteral("KOL"));
        if (kol.isNull() || kol.asMoney().isZero())
            kol.setMoney(quantity);
    }
    m_scannedQuantity = Money();
    // False when the new line's write was refused; the line then stays in edit state.
    if (!RefreshLines())
        return false;
    RecountLines();
    return true;
}

void TfrmDetail_DETAIL::GoodsPickCancelled()
{
    m_picker = nullptr;
    try {
        if (isInserting())
            qryDetail->cancel();
        // The result of RefreshLines is not checked: the lines are counted even after a refused
        // write.
        RefreshLines();
        RecountLines();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    dbgrdDetail->setFocus();
}

bool TfrmDetail_DETAIL::CreateGoodsFromPicker(TfrmKibitz&, const QString& text)
{
    m_picker = nullptr;
    const int answer = Messages().question(this, QStringLiteral("Создание"), QStringLiteral("Создать новое наименование?"),
                                           MessageService::Yes | MessageService::No, MessageService::No);
    // No is the default answer; without a goods dialog nothing is created.
    if (answer != MessageService::Yes || !newGoodsDialog)
        return false;
    int key = 0;
    TfrmVocsInsert* dialog = newGoodsDialog(dataModule(), window());
    // False unless the dialog added goods by the typed name and returned their key.
    if (!dialog || !dialog->AddByName(text, key) || key == 0)
        return false;
    try {
        // The new goods make one line, as picked goods do: the line the
        // panel stood for is dropped and the owner fills a fresh one.
        m_pickedGoods = key;
        if (OnAfterGoodsPicked) {
            OnAfterGoodsPicked(*this);
        } else {
            // The panel's new line is used while it is still being inserted; otherwise one is
            // appended.
            if (!isInserting())
                AppendLineQuietly();
            qryDetail->field(QStringLiteral("TVR")).setValue(key);
            InitNewLine();
        }
        if (RefreshLines())
            RecountLines();
        MoveToNextEditableColumn();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    dbgrdDetail->setFocus();
    // True once the goods exist, even when writing the line then failed and its error was shown.
    return true;
}

void TfrmDetail_DETAIL::SetGoodsBarcode()
{
    // Only a written line of editable lines can get a code, and only when the store uses barcodes.
    if (!linesEditable() || !m_useBarcodes || !qryDetail->isOpen() || qryDetail->isEmpty() || isInserting())
        return;
    const int goods = int(qryDetail->field(QStringLiteral("TVR")).asInteger());
    if (goods == 0)
        return;
    // The current code is offered for editing; a cancelled input changes nothing.
    QString code = qryDetail->field(QStringLiteral("BARCODE")).asString();
    if (!InputText(this, QStringLiteral("Код товара"), QStringLiteral("Код товара:"), code))
        return;
    try {
        trade::SetGoodsBarcode(dataModule(), goods, code);
    } catch (const std::exception& e) {
        // A refused code is shown and the lines are left as they are.
        ShowErrorMessage(this, e);
        return;
    }
    try {
        // Pending changes are written first, then the lines are read again so the read-only
        // BARCODE column shows the new code.
        if (RefreshLines())
            qryDetail->refresh();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

bool TfrmDetail_DETAIL::GridKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F9 && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))) {
        // The open cell editor is committed first, so a typed value is part of what RefreshLines
        // writes.
        CommitCellEditor();
        SetGoodsBarcode();
        return true;
    }
    // Any other key, or F9 with a modifier, goes to the base frame.
    return TfrmDetail::GridKey(key, modifiers);
}
