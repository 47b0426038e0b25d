/*
 * Editor of a services price list, built on the goods-document editor. The constructor adds a
 * comment box and all eight line columns. InitEditor runs after the base setup: it hides the
 * quantity and purchase columns, shows the barcode only when the store uses barcodes, and hooks
 * ShowDocumentTotals to the line count so that SUCH and SPROD follow the lines. New headers get
 * the services partner and today's DAT2.
 */
#include "Doc/Usluga/DocOperDetailUsluga.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Vocs/VocsInsertPartners.h"
#include "Vocs/VocsInsertUsluga.h"
#include "core/Clock.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfrmDocOperDetailUsluga::TfrmDocOperDetailUsluga(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetailGoods(dm, owner)
{
    lblDocName->setText(QStringLiteral("Прейскурант цен на услуги №"));
    edtComment = AddHeaderGroup(QStringLiteral("Комментарий"), grpComment, QStringLiteral("edtComment"));
    // The comment takes the room the partner box would have.
    headerLayout->setStretchFactor(grpComment, 1);
    // Every column is created here, hidden or not, so that InitEditor can later hide them by field
    // name.
    SetGridColumns(frmDetailMain->dbgrdDetail,
                   {{QStringLiteral("FullName"), Qt::AlignLeft, QString(), 300},
                    {QStringLiteral("BARCODE")},
                    {QStringLiteral("KOL"), Qt::AlignRight},
                    {QStringLiteral("UCH"), Qt::AlignRight},
                    {QStringLiteral("SUch"), Qt::AlignRight},
                    {QStringLiteral("PERC"), Qt::AlignRight},
                    {QStringLiteral("PROD"), Qt::AlignRight, QStringLiteral("Цена")},
                    {QStringLiteral("SProd"), Qt::AlignRight}});
}

TfrmDocOperDetailUsluga::~TfrmDocOperDetailUsluga() = default;

void TfrmDocOperDetailUsluga::InitEditor()
{
    TfrmDocOperDetailGoods::InitEditor();
    // Runs whenever the frame recounts its lines, so the header sums stay current while lines
    // change.
    frmDetailMain->OnLinesCounted = [this](TfrmDetail& frame) { ShowDocumentTotals(frame); };
    // New services made from the picker are entered through the services catalogue, not the goods
    // one.
    frmDetailMain->newGoodsDialog
        = [](TdtmdlDataStoreProto& dm, QWidget* owner) -> TfrmVocsInsert* { return new TfrmVocsInsertUsluga(dm, owner); };
    setDocumentKind(1);
    setHelpContext(4);
    TDBGrid* grid = frmDetailMain->dbgrdDetail;
    for (const char* field : {"KOL", "UCH", "SUch", "PERC", "SProd"})
        grid->setColumnHidden(grid->columnOf(QString::fromLatin1(field)), true);
    // Read once per InitEditor, so a change of the barcode option shows only in an editor set up
    // afterwards.
    grid->setColumnHidden(grid->columnOf(QStringLiteral("BARCODE")), !StoreOptions(dataModule()).Use_Barcodes());
    // The price is typed as it is: there is no purchase price to follow.
    frmDetailMain->priceRule = trade::PriceRule::None;
    frmDetailMain->pickerClass = QStringLiteral("TfrmKibitzDBGridTvrUsluga");
    frmDetailMain->createGoods = true;
}

void TfrmDocOperDetailUsluga::InitNewHeader()
{
    TfrmDocOperDetailGoods::InitNewHeader();
    // LPART -3 is the partner that the services journal filters on; DAT2 starts as today.
    qryDoc->field(QStringLiteral("LPART")).setValue(ServicesPartner);
    qryDoc->field(QStringLiteral("DAT2")).setValue(Clock::today());
}

void TfrmDocOperDetailUsluga::ShowDocumentTotals(TfrmDetail& frame)
{
    // On a read-only frame, a closed header or no header row, the header is left untouched, so a
    // document only viewed is never put into editing.
    if (frame.linesEditable() && qryDoc->isOpen() && !qryDoc->isEmpty()) {
        EnsureDatasetEditing(*qryDoc);
        // total(0) goes to SUCH and total(1) to SPROD. EnsureDatasetEditing comes first because
        // both values are written into the edited header row.
        qryDoc->field(QStringLiteral("SUCH")).setMoney(frmDetailMain->lineSums().total(0));
        qryDoc->field(QStringLiteral("SPROD")).setMoney(frmDetailMain->lineSums().total(1));
    }
}

TfrmVocsInsert* TfrmDocOperDetailUsluga::PartnerCatalogClass()
{
    // The catalogue offered is the incoming-partners one, although a new header already carries
    // the services partner.
    return new TfrmVocsInsertIncome(dataModule(), this);
}
