/*
 * Views a sent order: the supplier group, a lines grid with name and quantity, and no commands
 * that add, delete or barcode lines. InitEditor and ApplyMode each run the base class's step first
 * and then apply this form's changes. The order matters because ApplyMode hides commands the base
 * may have made visible. The partner catalog offered is the income suppliers' insert catalog. The
 * grid layout is saved on every close.
 */
#include "Demand/DocDemand.h"
#include "core/DocKind.h"

#include "Doc/Editor/DetailDETAIL.h"
#include "Vocs/VocsInsertPartners.h"
#include "trade/Demand.h"
#include "widgets/DBGrid.h"
#include "widgets/GridLayout.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>

TfrmDocDemand::TfrmDocDemand(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocOperDetail(dm, owner)
{
    setObjectName(QStringLiteral("frmDocDemand"));
    lblDocName->setText(QStringLiteral("Заказ №"));
    ShowPartnerGroup(QStringLiteral("Поставщик"));
    SetGridColumns(frmDetailMain->dbgrdDetail,
                   {{QStringLiteral("FullName"), Qt::AlignLeft, QStringLiteral("Наименование"), 450},
                    {QStringLiteral("KOL"), Qt::AlignRight, QStringLiteral("Кол-во"), 100}});
    // Lines come only from the ordering pane.
    for (QAction* item : {frmDetailMain->actAddLine, frmDetailMain->actDeleteLine, frmDetailMain->actSetBarcode}) {
        item->setVisible(false);
        item->setEnabled(false);
    }
}

TfrmDocDemand::~TfrmDocDemand() = default;

void TfrmDocDemand::InitEditor()
{
    TfrmDocOperDetail::InitEditor();
    // The kind is set after the base initialisation, so the base's setting does not remain.
    setDocumentKind(DocKind::SentOrder);
    setHelpContext(22);
}

void TfrmDocDemand::ApplyMode()
{
    TfrmDocOperDetail::ApplyMode();
    // Hidden after the base class's ApplyMode, which would otherwise leave its own visibility for
    // these commands.
    for (QAction* command : {actCorrect, actPrint, actSort, actHistory})
        command->setVisible(false);
}

TfrmVocsInsert* TfrmDocDemand::PartnerCatalogClass()
{
    // A new catalog is created on each call and owned by this form.
    return new TfrmVocsInsertIncome(dataModule(), this);
}

void TfrmDocDemand::closeEvent(QCloseEvent* event)
{
    // Saved before the base closeEvent runs, while the grid still exists.
    SaveGridLayout(className(), *frmDetailMain->dbgrdDetail, dataModule());
    TfrmDocOperDetail::closeEvent(event);
}
