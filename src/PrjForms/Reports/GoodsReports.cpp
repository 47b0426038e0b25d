/*
 * Builds the goods report and the turnover sheet from data read in a background transaction, and
 * opens the documents behind their cells. The goods report fills the grid from the period and
 * price mode in the title, then copies its totals back out of that grid into the saved row. A
 * turnover cell gives the goods item and document kinds behind it, and TfrmSelectOborotRepDoc
 * lists those documents for the report period so the user can open one.
 */
#include "Reports/GoodsReports.h"

#include "db/Field.h"
#include "db/Query.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/TurnoverSheet.h"
#include "widgets/DBGrid.h"
#include "widgets/DocEditors.h"
#include "widgets/ErrorMessage.h"

#include <QAction>

void OpenReportedDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int documentKey)
{
    // When the key resolves to no document, nothing opens and no message is shown.
    const std::optional<trade::CardDocument> document = reports::ReportedDocument(dm, documentKey);
    if (document)
        OpenDocumentFromReport(owner, document->editorClass, document->journalClass, document->key);
}

TfrmGoodsReport::TfrmGoodsReport(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmReport(dm, owner)
{
    setObjectName(QStringLiteral("frmGoodsReport"));
    setWindowTitle(QStringLiteral("Товарный отчёт"));
    setHelpContext(7);
}

bool TfrmGoodsReport::Build()
{
    const reports::ReportTitle title = Title();
    reports::GoodsReportData data;
    // If the background read reports failure, this returns false before the grid is touched, so
    // the grid keeps its old contents.
    if (!ReadInBackground([&](fb::Transaction& tr, const ReadStep& step) {
            data = reports::ReadGoodsReport(tr, title.start, title.end, title.storePrice, step);
        }))
        return false;
    reports::BuildGoodsReport(dinScreen->data(), data, title);
    return true;
}

void TfrmGoodsReport::WriteRow(reports::SavedReport& row)
{
    // The base fills the common fields first. The totals are then read back from the grid that
    // Build filled, so they match what is on screen.
    TfrmReport::WriteRow(row);
    const reports::GoodsReportTotals totals = reports::GoodsReportTotalsOf(dinScreen->data());
    row.income = totals.income;
    row.issue = totals.issue;
    row.balance = totals.balance;
}

void TfrmGoodsReport::OpenDocumentUnderCursor()
{
    const int key = reports::GoodsReportDocumentAt(dinScreen->data(), dinScreen->CurrentCol(), dinScreen->CurrentRow());
    // A key of zero means the cell holds no document.
    if (key != 0)
        OpenReportedDocument(dataModule(), this, key);
}

TfrmOborotReport::TfrmOborotReport(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmReport(dm, owner)
{
    setObjectName(QStringLiteral("frmOborotReport"));
    setWindowTitle(QStringLiteral("Оборотно-сальдовая ведомость"));
    setHelpContext(8);
}

bool TfrmOborotReport::Build()
{
    const reports::ReportTitle title = Title();
    reports::TurnoverData data;
    if (!ReadInBackground(
            [&](fb::Transaction& tr, const ReadStep& step) { data = reports::ReadTurnover(tr, title.start, title.end, step); }))
        return false;
    reports::BuildTurnoverSheet(dinScreen->data(), data, title);
    return true;
}

void TfrmOborotReport::OpenDocumentUnderCursor()
{
    // TurnoverCellKinds also writes the goods key of the cell's row into goods.
    int goods = 0;
    const QList<int> kinds
        = reports::TurnoverCellKinds(dinScreen->data(), dinScreen->CurrentCol(), dinScreen->CurrentRow(), goods);
    // An empty list means no documents stand behind the cell, so no dialog opens.
    if (kinds.isEmpty())
        return;
    TfrmSelectOborotRepDoc::Execute(dataModule(), this, goods, kinds, periodStart(), periodEnd());
}

TfrmSelectOborotRepDoc::TfrmSelectOborotRepDoc(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDBGridSelect(dm, owner)
{
    setObjectName(QStringLiteral("frmSelectOborotRepDoc"));
    setWindowTitle(QStringLiteral("Выберите документ"));
    ShowMaximized = false;
    resize(560, 360);
    SetGridColumns(dbgrdSelect,
                   {{QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 100},
                    {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 90},
                    {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Партнер"), 320}});
}

void TfrmSelectOborotRepDoc::Execute(TdtmdlDataStoreProto& dm, QWidget* owner, int goodsKey, const QList<int>& kinds,
                                     const QDate& start, const QDate& end)
{
    // The dialog is built on the heap. If the query fails to open, it is deleted here and the
    // error passes on to the caller.
    auto* dialog = new TfrmSelectOborotRepDoc(dm, owner);
    Query& q = *dialog->qrySelect;
    reports::PrepareTurnoverDocuments(q, goodsKey, kinds, start, end);
    try {
        q.open();
    } catch (...) {
        delete dialog;
        throw;
    }
    // The callback works on the chosen row. A closed query, no current row or a null PRKEY opens
    // nothing, and a failure while opening is shown over the dialog instead of escaping it.
    dialog->ShowSelect({}, [&dm](TfrmDBGridSelect& chosen) {
        Query& rows = *chosen.qrySelect;
        if (!rows.isOpen() || rows.recNo() < 0 || rows.field(QStringLiteral("PRKEY")).isNull())
            return;
        try {
            OpenReportedDocument(dm, &chosen, int(rows.field(QStringLiteral("PRKEY")).asInteger()));
        } catch (const std::exception& e) {
            ShowErrorMessage(&chosen, e);
        }
    });
}
