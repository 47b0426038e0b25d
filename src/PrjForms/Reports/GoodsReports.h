#pragma once

#include "Doc/Browsers/DBGridSelect.h"
#include "core/DocKind.h"
#include "Reports/Report.h"

#include <QList>

// "Товарный отчёт" (OPER.TYP 3): the period's documents with their sums; in
// a purchase-price store the balance carried from the previous report and
// the closing balance. Saved with its totals (SPROD income, SUCH issue,
// SUM1 closing balance). A document's cell opens the document.
class TfrmGoodsReport : public TfrmReport {
    Q_OBJECT
public:
    TfrmGoodsReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmGoodsReport"); }
    int ReportKind() const override { return DocKind::GoodsReport; }

protected:
    bool Build() override;
    void WriteRow(reports::SavedReport& row) override;
    void OpenDocumentUnderCursor() override;
};

// "Оборотно-сальдовая ведомость" (OPER.TYP 4): per goods item the stock
// carried from the previous sheet, the period's income and issue and the
// closing stock. An income or issue cell lists the documents behind it.
class TfrmOborotReport : public TfrmReport {
    Q_OBJECT
public:
    TfrmOborotReport(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmOborotReport"); }
    int ReportKind() const override { return DocKind::TurnoverSheet; }

protected:
    bool Build() override;
    void OpenDocumentUnderCursor() override;
};

// "Выберите документ": the documents of the kinds in the period that hold a
// goods item; "Открыть" or a double click opens the chosen one.
class TfrmSelectOborotRepDoc : public TfrmDBGridSelect {
    Q_OBJECT
public:
    TfrmSelectOborotRepDoc(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmSelectOborotRepDoc"); }

    // Lists the documents and shows the dialog until it closes.
    static void Execute(TdtmdlDataStoreProto& dm, QWidget* owner, int goodsKey, const QList<int>& kinds, const QDate& start,
                        const QDate& end);
};

// Opens the document a report lists in its editor, when the user may open its journal.
void OpenReportedDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int documentKey);
