/*
 * The production document editor shows the articles made on one page and the materials written off
 * on a second. The write-off is a separate OPER header of kind WrittenOff, and its key is kept in
 * the production header's INT1. qrySpis holds that header: InitNewHeader creates it along with a
 * new production header, LoadDocument opens it and its lines, EnsureEditing copies the number,
 * date and partner to it, and WriteSums and the totals callbacks copy sums across. A quantity
 * typed into a production line is written through a queued WriteQuantity. A line the database
 * refuses is explained from the article's recipe by ExplainShortage and then deleted.
 */
#include "Doc/Produced/DocProduced.h"
#include "core/DocKind.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Vocs/VocsInsert.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "trade/DocumentHeaders.h"
#include "trade/Documents.h"
#include "trade/Production.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString MoneyText(Money value)
{
    // Money values are formatted as two-decimal text for the status panels.
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

QList<TGridColumn> ProducedColumns(const QString& priceTitle)
{
    // The price title is empty by default; SetProducedColumns passes "Закуп. цена" in
    // purchase-price stores.
    return {{QStringLiteral("FullName"), Qt::AlignLeft, QString(), 300},
            {QStringLiteral("KOL"), Qt::AlignRight},
            {QStringLiteral("PROD"), Qt::AlignRight, priceTitle},
            {QStringLiteral("SProd"), Qt::AlignRight, QStringLiteral("Сумма")}};
}

} // namespace

TfrmDocProduced::TfrmDocProduced(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetail(dm, owner)
{
    setObjectName(QStringLiteral("frmDocProduced"));
    lblDocName->setText(QStringLiteral("Произведено №"));

    grpComment = new QGroupBox(QStringLiteral("Комментарий"), pnlDocHeader);
    auto* commentLayout = new QHBoxLayout(grpComment);
    edtComment = new QLineEdit(grpComment);
    edtComment->setObjectName(QStringLiteral("edtComment"));
    commentLayout->addWidget(edtComment);
    headerLayout->addWidget(grpComment, 1);
    // Enter in the comment goes on to the lines.
    connect(edtComment, &QLineEdit::returnPressed, this, [this] { frmDetailMain->dbgrdDetail->setFocus(); });

    // Two pages: the articles made and the materials written off.
    pgctrlDocPanes->removeWidget(tbshtDetail);
    pgctrlProduced = new QTabWidget(pgctrlDocPanes);
    pgctrlProduced->setObjectName(QStringLiteral("pgctrlProduced"));
    pgctrlProduced->addTab(tbshtDetail, QStringLiteral("Изделия"));
    tbshtSpis = new QWidget(pgctrlProduced);
    auto* spisLayout = new QVBoxLayout(tbshtSpis);
    spisLayout->setContentsMargins(0, 0, 0, 0);
    frmDetailSpis = new TfrmDetail_DETAIL(dm, tbshtSpis);
    frmDetailSpis->setObjectName(QStringLiteral("frmDetailSpis"));
    // Its columns keep a layout of their own, apart from the lines grid's.
    frmDetailSpis->dbgrdDetail->setLayoutName(QStringLiteral("TDBGridSpis"));
    spisLayout->addWidget(frmDetailSpis);
    pgctrlProduced->addTab(tbshtSpis, QStringLiteral("Списываемый товар"));
    pgctrlDocPanes->addWidget(pgctrlProduced);
    // Entering the write-off page reads its lines again.
    connect(pgctrlProduced, &QTabWidget::currentChanged, this, [this](int index) {
        // Nothing is read while qrySpis is not open, e.g. before a document is loaded.
        if (pgctrlProduced->widget(index) == tbshtSpis && qrySpis && qrySpis->isOpen())
            RunCommand([this] {
                frmDetailSpis->ReopenLines();
                frmDetailSpis->RecountLines();
            });
    });

    // The write-off lines are the DETAIL rows whose LKOP is the write-off header's key, joined to
    // the goods for name, unit and barcode, and sorted by name.
    frmDetailSpis->qryDetail->sql = QStringList{QStringLiteral("SELECT D.*,T.LNAM,T.EI,T.BARCODE"),
                                                QStringLiteral("FROM DETAIL D, TVR T"), QStringLiteral("WHERE D.LKOP=:PRKEY"),
                                                QStringLiteral("  and T.PRKEY=D.TVR"), QStringLiteral("ORDER BY T.LNAM")};

    SetGridColumns(frmDetailMain->dbgrdDetail, ProducedColumns(QString()));
    // The write-off grid shows both the purchase (UCH) and sale (PROD) sides; SetWriteOffColumns
    // hides the sale side in purchase-price stores.
    SetGridColumns(frmDetailSpis->dbgrdDetail,
                   {{QStringLiteral("FullName"), Qt::AlignLeft, QString(), 300},
                    {QStringLiteral("KOL"), Qt::AlignRight},
                    {QStringLiteral("UCH"), Qt::AlignRight},
                    {QStringLiteral("SUch"), Qt::AlignRight, QStringLiteral("Сумма")},
                    {QStringLiteral("PROD"), Qt::AlignRight},
                    {QStringLiteral("SProd"), Qt::AlignRight, QStringLiteral("Сумма")}});
    frmDetailMain->setStatusPanels({QStringLiteral("Позиций:"), QString(), QStringLiteral("По продажной цене:"), QString()});
    // Panels 3 and 5 receive the purchase and sale sums; panels 4 and 5 are hidden in
    // purchase-price stores.
    frmDetailSpis->setStatusPanels({QStringLiteral("Позиций:"), QString(), QStringLiteral("По закупочной цене:"), QString(),
                                    QStringLiteral("По продажной цене:"), QString()});

    qrySpis = new Query(*tractDoc, this);

    // A quantity typed into a production line is written at once.
    connect(frmDetailMain->qryDetail, &Query::opened, this, [this] {
        Field& kol = frmDetailMain->qryDetail->field(QStringLiteral("KOL"));
        kol.onChange = [this](Field& field) {
            // The write is skipped while one is already queued or running, and for a zero
            // quantity. The write itself waits for the event loop, so it runs after this change
            // returns.
            if (m_quantityQueued || m_writingQuantity || field.asMoney() == Money())
                return;
            m_quantityQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Nothing left when the quantity was written meanwhile.
                if (m_quantityQueued)
                    WriteQuantity();
            });
        };
    });
}

TfrmDocProduced::~TfrmDocProduced()
{
    // The write-off header's query goes with the header's, before their transaction.
    delete qrySpis;
    qrySpis = nullptr;
}

int TfrmDocProduced::writeOffKey() const
{
    // The key is 0 when the write-off header is not loaded. It serves as the write-off frame's
    // document key and as the key of the printed write-off form.
    if (!qrySpis->isOpen() || qrySpis->isEmpty())
        return 0;
    return int(qrySpis->field(QStringLiteral("PRKEY")).asInteger());
}

void TfrmDocProduced::PrepareForm()
{
    TfrmDocOper::PrepareForm();
    // Editing opens on the articles page.
    pgctrlDocPanes->setCurrentWidget(pgctrlProduced);
    pgctrlProduced->setCurrentWidget(tbshtDetail);
}

void TfrmDocProduced::InitEditor()
{
    // The callbacks set below test m_storePrice, so it is read first.
    m_storePrice = StoreOptions(dataModule()).Store_Price();
    TfrmDocOperDetail::InitEditor();
    setDocumentKind(DocKind::Produced);
    setHelpContext(7);

    TfrmDetail_DETAIL& main = *frmDetailMain;
    main.OnLinesCounted = [this](TfrmDetail& frame) { ShowProducedTotals(frame); };
    main.OnEditableChanged = [this](TfrmDetail& frame) { SetProducedColumns(frame); };
    // Deleting a production line first sets its quantity to zero, through ZeroBeforeDelete.
    main.OnBeforeDeleteLine = [this](Query& lines, int) { return ZeroBeforeDelete(lines); };
    // A line refused is explained here by its recipe, not by the frame.
    main.OnLineUpdateError
        = [this](Query& lines, const fb::Error&, TfrmDetail::UpdateAction& action, TfrmDetail::UpdateKind kind) {
              // Deletions and zero-quantity lines keep the frame's own error handling.
              if (kind == TfrmDetail::UpdateKind::Delete)
                  return;
              const Money units = lines.field(QStringLiteral("KOL")).asMoney();
              if (units == Money())
                  return;
              // Otherwise the update is aborted, and the article, units and line key are kept for
              // ExplainShortage.
              action = TfrmDetail::UpdateAction::Abort;
              m_refusedArticle = int(lines.field(QStringLiteral("TVR")).asInteger());
              m_refusedUnits = units;
              m_refusedLine = int(lines.field(QStringLiteral("PRKEY")).asInteger());
              // Explained once the frame is back on the line.
              if (!m_writingQuantity)
                  QTimer::singleShot(0, this, [this] { ExplainShortage(); });
          };
    // Articles only, and none made from the picker.
    main.pickerClass = QStringLiteral("TfrmKibitzDBGridTvrCalc");
    main.newGoodsDialog = nullptr;
    main.createGoods = false;
    if (m_storePrice == 1)
        main.setStatusText(2, QStringLiteral("По закупочной цене:"));
    main.NotifyOwner();

    TfrmDetail_DETAIL& spis = *frmDetailSpis;
    // The write-off frame is set up here: its owner notification does nothing, and its lines are
    // never editable.
    spis.InitFrame();
    spis.OnLinesCounted = [this](TfrmDetail& frame) { ShowWriteOffTotals(frame); };
    spis.OnEditableChanged = [this](TfrmDetail& frame) { SetWriteOffColumns(frame); };
    spis.OnBeforeDeleteLine = [this](Query& lines, int) { return ZeroBeforeDelete(lines); };
    spis.OnOwnerNotify = [](TfrmDetail&) {};
    spis.createGoods = false;
    if (m_storePrice == 1) {
        // Panels 4 and 5, the sale-price title and sum, are hidden.
        spis.statusPanels[4]->hide();
        spis.statusPanels[5]->hide();
    }
    ApplyLineFormats(spis);
    spis.SetLinesEditable(false);
    spis.NotifyOwner();
}

void TfrmDocProduced::ConfigureQueries()
{
    TfrmDocOperDetail::ConfigureQueries();
    // The production header keeps the key of its write-off header in INT1.
    trade::SetDocumentHeaderStatements(*qryDoc, trade::HeaderColumns() << QStringLiteral("INT1"));
    // The write-off header is written at once, in the header's transaction.
    Query& s = *qrySpis;
    // The select matches both key and kind, so a key that is not a write-off header finds nothing,
    // and LoadDocument reports it.
    s.sql = QStringList{QStringLiteral("SELECT * FROM OPER O"), QStringLiteral("WHERE PRKEY=:PRKEY"),
                        QStringLiteral("and TYP=:TYP")};
    s.insertSql
        = trade::InsertHeaderSql({QStringLiteral("PRKEY"), QStringLiteral("TYP"), QStringLiteral("NUM"), QStringLiteral("DAT1"),
                                  QStringLiteral("LPART"), QStringLiteral("SUCH"), QStringLiteral("SPROD")});
    s.modifySql = trade::ModifyHeaderSql({QStringLiteral("NUM"), QStringLiteral("DAT1"), QStringLiteral("LPART"),
                                          QStringLiteral("SUCH"), QStringLiteral("SPROD")});
    s.deleteSql = QStringList{QStringLiteral("DELETE FROM OPER WHERE PRKEY=:OLD_PRKEY")};
    s.refreshSql = QStringList{QStringLiteral("SELECT * FROM OPER WHERE PRKEY=:PRKEY")};
}

void TfrmDocProduced::InsertHeader()
{
    TfrmDocOperDetail::InsertHeader();
    // The write-off header is appended alongside the production header; InitNewHeader fills it in.
    qrySpis->append();
}

void TfrmDocProduced::InitNewHeader()
{
    TfrmDocOperDetail::InitNewHeader();
    // The write-off header gets a fresh key and is posted, then reopened for editing. The
    // production header stores that key in INT1 and is posted and reopened too, so both rows exist
    // and are linked.
    const int spisKey = dataModule().NextKey(keyTable());
    Query& s = *qrySpis;
    s.field(QStringLiteral("PRKEY")).setValue(spisKey);
    s.field(QStringLiteral("TYP")).setValue(DocKind::WrittenOff);
    s.field(QStringLiteral("LPART")).setValue(0);
    s.field(QStringLiteral("DAT1")).setValue(qryDoc->field(QStringLiteral("DAT1")).value());
    s.post();
    s.edit();
    frmDetailSpis->setDocumentKey(spisKey);
    qryDoc->field(QStringLiteral("LPART")).setValue(0);
    qryDoc->field(QStringLiteral("INT1")).setValue(spisKey);
    qryDoc->post();
    qryDoc->edit();
}

void TfrmDocProduced::LoadDocument()
{
    TfrmDocOperDetail::LoadDocument();
    // An empty header gives key 0 and an empty write-off query; only an existing document treats
    // that as an error.
    const int spisKey = qryDoc->isEmpty() ? 0 : int(qryDoc->field(QStringLiteral("INT1")).asInteger());
    qrySpis->close();
    qrySpis->setParam(QStringLiteral("PRKEY"), spisKey);
    qrySpis->setParam(QStringLiteral("TYP"), DocKind::WrittenOff);
    tractDoc->startIfNeeded();
    qrySpis->open();
    if (!isNewDocument() && qrySpis->isEmpty())
        throw UserError(QStringLiteral("Не найден заголовок списания!"));
    frmDetailSpis->setDocumentKey(writeOffKey());
    // During a deferred save the write-off lines are not reread here; they are read when their
    // page is next shown.
    if (m_writeOffDeferred)
        return;
    frmDetailSpis->ReopenLines();
    frmDetailSpis->RecountLines();
}

void TfrmDocProduced::ShowHeader()
{
    TfrmDocOperDetail::ShowHeader();
    // The comment is the COMMENT value of the ETC list text; an empty header shows an empty
    // comment.
    const QString etc = qryDoc->isEmpty() ? QString() : qryDoc->field(QStringLiteral("ETC")).asString();
    edtComment->setText(ReadListValue(etc, QStringLiteral("COMMENT")));
}

void TfrmDocProduced::SetEditable(bool on)
{
    TfrmDocOperDetail::SetEditable(on);
    // The write-off lines stay read-only, whatever the header's mode.
    frmDetailSpis->SetLinesEditable(false);
}

void TfrmDocProduced::DeleteDocument()
{
    // A pending edit of the write-off header is dropped first.
    if (qrySpis->isEditing())
        qrySpis->cancel();
    // The write-off document goes with its production, in the same transaction.
    TfrmDocOperDetail::DeleteDocument();
}

bool TfrmDocProduced::MayDeleteAllLines()
{
    // Nothing is written before the deletion: the article's stock is checked
    // by the deletion itself, which takes every line back or none.
    return true;
}

void TfrmDocProduced::SaveDocument()
{
    // The headers' material cost comes from the database at saving
    // (BeforeSave); the write-off lines themselves are read now only when
    // their page is shown, else when it is shown next.
    m_writeOffDeferred = pgctrlProduced->currentWidget() != tbshtSpis;
    // The flag is cleared on both the normal and the exceptional path, so a failed save does not
    // leave later loads skipping the lines.
    try {
        TfrmDocOperDetail::SaveDocument();
    } catch (...) {
        m_writeOffDeferred = false;
        throw;
    }
    m_writeOffDeferred = false;
}

void TfrmDocProduced::EnsureEditing()
{
    TfrmDocOperDetail::EnsureEditing();
    // SPROD is recomputed from the production lines; unless deferred, the write-off lines are
    // reread, and their counting copies their sums into qrySpis and SUCH.
    ShowProducedTotals(*frmDetailMain);
    if (!m_writeOffDeferred) {
        frmDetailSpis->ReopenLines();
        frmDetailSpis->RecountLines();
    }
    qryDoc->post();
    // The write-off header carries the production's number, date and partner.
    EnsureDatasetEditing(*qrySpis);
    for (const char* name : {"LPART", "NUM", "DAT1"}) {
        const QString field = QString::fromLatin1(name);
        qrySpis->field(field).setValue(qryDoc->field(field).value());
    }
    qrySpis->post();
    EnsureDatasetEditing(*qryDoc);
    Field& etcField = qryDoc->field(QStringLiteral("ETC"));
    QString etc = etcField.asString();
    WriteListValue(etc, QStringLiteral("COMMENT"), edtComment->text());
    // ETC is rewritten only when the comment changed, so an unchanged comment leaves the header
    // field as it is.
    if (etc != etcField.asString())
        etcField.setValue(etc);
}

void TfrmDocProduced::WriteSums()
{
    TfrmDocOperDetail::WriteSums();
    // Without a header or a write-off key, only the base sums are written.
    if (!qryDoc->isOpen() || qryDoc->isEmpty() || writeOffKey() == 0)
        return;
    // The write-off sums are read from the database and stored in the write-off header, and the
    // production's SUCH is set to the purchase side when it differs. For example, materials worth
    // 300 at purchase price give SUCH 300 on both headers.
    const trade::LineTotals writeOff = trade::ReadLineTotals(*tractDoc, writeOffKey());
    EnsureDatasetEditing(*qrySpis);
    qrySpis->field(QStringLiteral("SUCH")).setMoney(writeOff.purchase);
    qrySpis->field(QStringLiteral("SPROD")).setMoney(writeOff.sale);
    qrySpis->post();
    EnsureDatasetEditing(*qryDoc);
    if (qryDoc->field(QStringLiteral("SUCH")).asMoney() != writeOff.purchase)
        qryDoc->field(QStringLiteral("SUCH")).setMoney(writeOff.purchase);
}

void TfrmDocProduced::PrintStandard()
{
    // The write-off form prints the companion write-off document, the other one this document.
    PrintStandardForms(dataModule(), this, className(),
                       PrintedForms{{QStringLiteral("TqrepProduction_WriteOffOfGoods"), TDocInfoOper{writeOffKey(), {}}},
                                    {QStringLiteral("TqrepProduction_AdmissionAfter"), TDocInfoOper{documentKey(), {}}}});
}

void TfrmDocProduced::Print()
{
    RunCommand([this] {
        // A document still being edited is saved and switched to viewing first; the standard forms
        // are printed only when Print_UseQReports is on.
        if (headerEditable()) {
            SaveDocument();
            SetEditable(false);
            // Saved and on view: the document stays when the window closes,
            // and the commands are those of a document being viewed.
            request()->mode = TDocInfo::Existing;
            ReleaseDocument();
            actSave->setVisible(false);
            actCorrect->setVisible(true);
            actDelete->setVisible(true);
            actPrint->setVisible(true);
        }
        if (StoreOptions::Snapshot(dataModule()).Print_UseQReports())
            PrintStandard();
    });
}

TfrmVocsInsert* TfrmDocProduced::PartnerCatalogClass()
{
    // Production has no partner.
    return new TfrmVocsInsert(dataModule(), this);
}

void TfrmDocProduced::GoodsPicked(TfrmDetail_DETAIL& frame)
{
    // The picked article is read before an insert in progress is cancelled. The line is then
    // appended only after pending lines are written.
    const int article = frame.pickedGoods();
    if (frame.isInserting())
        frame.qryDetail->cancel();
    if (!frame.RefreshLines())
        return;
    AppendGoodsLine(article);
    const int option = StoreOptions(dataModule()).TypeProducedUchPrice();
    // PROD is the article's production price, chosen by the TypeProducedUchPrice option.
    frame.qryDetail->field(QStringLiteral("PROD")).setMoney(trade::ProducedLinePrice(dataModule(), article, option));
    // With quantity 0 the line writes nothing off.
    frame.RefreshLines();
}

TfrmDocProduced::LineSums TfrmDocProduced::SumLines(TfrmDetail& frame)
{
    // Frames that are not TfrmDetail_DETAIL give empty sums; otherwise the frame's totals 0 and 1
    // are returned.
    auto* lines = qobject_cast<TfrmDetail_DETAIL*>(&frame);
    if (!lines)
        return {};
    return {lines->lineSums().total(0), lines->lineSums().total(1)};
}

void TfrmDocProduced::ShowProducedTotals(TfrmDetail& frame)
{
    const LineSums sums = SumLines(frame);
    // The sale total goes to panel 3. While the lines are editable, SPROD follows it, and is
    // written only when it changed.
    frame.setStatusText(3, MoneyText(sums.sale));
    if (frmDetailMain->linesEditable() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        if (qryDoc->field(QStringLiteral("SPROD")).asMoney() != sums.sale)
            qryDoc->field(QStringLiteral("SPROD")).setMoney(sums.sale);
    }
}

void TfrmDocProduced::ShowWriteOffTotals(TfrmDetail& frame)
{
    const LineSums sums = SumLines(frame);
    // While the production lines are editable, the write-off sums also go to the write-off header,
    // and the purchase sum to the production's SUCH. The material cost of production thus equals
    // the purchase sum written off.
    frame.setStatusText(3, MoneyText(sums.purchase));
    frame.setStatusText(5, MoneyText(sums.sale));
    if (!frmDetailMain->linesEditable())
        return;
    if (qrySpis->isOpen() && !qrySpis->isEmpty()) {
        EnsureDatasetEditing(*qrySpis);
        qrySpis->field(QStringLiteral("SUCH")).setMoney(sums.purchase);
        qrySpis->field(QStringLiteral("SPROD")).setMoney(sums.sale);
    }
    if (qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        if (qryDoc->field(QStringLiteral("SUCH")).asMoney() != sums.purchase)
            qryDoc->field(QStringLiteral("SUCH")).setMoney(sums.purchase);
    }
}

void TfrmDocProduced::SetProducedColumns(TfrmDetail& frame)
{
    if (m_storePrice == 1)
        SetGridColumns(frame.dbgrdDetail, ProducedColumns(QStringLiteral("Закуп. цена")));
}

void TfrmDocProduced::SetWriteOffColumns(TfrmDetail& frame)
{
    // PROD and SProd are hidden in purchase-price stores and shown otherwise.
    for (const char* name : {"PROD", "SProd"})
        frame.dbgrdDetail->setColumnHidden(frame.dbgrdDetail->columnOf(QString::fromLatin1(name)), m_storePrice == 1);
}

bool TfrmDocProduced::ZeroBeforeDelete(Query& lines)
{
    // Write-off lines and lines already at zero are deleted as they are. A production line first
    // has KOL set to 0 and written; false keeps the line.
    if (&lines != frmDetailMain->qryDetail)
        return true;
    if (lines.field(QStringLiteral("KOL")).asMoney() == Money())
        return true;
    EnsureDatasetEditing(lines);
    lines.field(QStringLiteral("KOL")).setValue(0);
    if (frmDetailMain->RefreshLines())
        return true;
    // The article cannot leave the stock: the line stays as stored.
    if (lines.isEditing())
        lines.cancel();
    return false;
}

void TfrmDocProduced::WriteQuantity()
{
    // The queue flag is cleared first, so a change made during this write can queue another one.
    m_quantityQueued = false;
    TfrmDetail_DETAIL& frame = *frmDetailMain;
    Query& q = *frame.qryDetail;
    if (!frame.linesEditable() || !q.isOpen())
        return;
    if (q.isEditing()) {
        // A line without goods is not written yet.
        if (q.field(QStringLiteral("TVR")).asInteger() == 0)
            return;
        // While this flag is set, the error callback only stores the refusal, and the refusal is
        // explained right here instead.
        m_writingQuantity = true;
        const bool written = frame.RefreshLines();
        m_writingQuantity = false;
        if (!written) {
            ExplainShortage();
            return;
        }
    } else if (frame.failed()) {
        return;
    }
    RunCommand([this] { ShowLinesWritten(); });
}

void TfrmDocProduced::ShowLinesWritten()
{
    frmDetailMain->RecountLines();
    // The write-off lines are read again when their page is shown (and at saving).
    if (pgctrlProduced->currentWidget() == tbshtSpis) {
        frmDetailSpis->ReopenLines();
        frmDetailSpis->RecountLines();
    }
}

void TfrmDocProduced::ExplainShortage()
{
    // The stored refusal is taken and cleared at once, so a second queued call finds article 0 and
    // returns.
    const int article = m_refusedArticle;
    const Money units = m_refusedUnits;
    const int line = m_refusedLine;
    m_refusedArticle = 0;
    if (article == 0)
        return;
    QString text;
    // If the shortages cannot be computed, the method ends quietly, with neither a warning nor a
    // deletion.
    try {
        const QString format = StoreOptions(dataModule()).DisplayFormat(RoundingRow::Quantity);
        text = trade::ShortageText(trade::ProductionShortages(dataModule(), article, units), format);
    } catch (const std::exception&) {
        return;
    }
    ShowWarning(this, text);
    RunCommand([this, line] {
        TfrmDetail_DETAIL& frame = *frmDetailMain;
        Query& q = *frame.qryDetail;
        // Back to the line as stored (a line never stored goes), then it is deleted.
        if (q.isEditing())
            q.cancel();
        q.cancelUpdates();
        if (line != 0 && q.isOpen() && q.locate(QStringLiteral("PRKEY"), line))
            frame.DeleteLine();
        ShowLinesWritten();
    });
}
