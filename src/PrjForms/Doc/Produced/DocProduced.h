#pragma once

#include "Doc/Editor/DocOperDetail.h"
#include "core/DocKind.h"
#include "core/Money.h"

class QGroupBox;
class QLineEdit;
class QTabWidget;

// The production document ("Произведено", OPER.TYP 7): the articles made on
// the page "Изделия", and on the page "Списываемый товар" the lines of its
// companion write-off document (OPER.TYP 8, the header's INT1), which the
// database writes from each production line by the articles' recipes. The
// write-off header is created with the document, renewed at every save and
// deleted with it; its lines are never edited here.
class TfrmDocProduced : public TfrmDocOperDetail {
    Q_OBJECT
public:
    TfrmDocProduced(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocProduced() override;

    QString className() const override { return QStringLiteral("TfrmDocProduced"); }

    void PrepareForm() override;
    void InitEditor() override;
    void LoadDocument() override;
    void InsertHeader() override;
    void ShowHeader() override;
    void ConfigureQueries() override;
    void SetEditable(bool on) override;
    void InitNewHeader() override;
    void DeleteDocument() override;
    bool MayDeleteAllLines() override;
    void SaveDocument() override;
    void EnsureEditing() override;
    // The material cost of both headers from the write-off lines as the
    // database holds them, read in the saving transaction.
    void WriteSums() override;
    // The header's purchase sum is the write-off's, known when saved.
    void FollowLineTotals() override { }
    void PrintStandard() override;
    // "Печать": an editable document is saved first and then shown for
    // viewing; the standard forms are printed when they are in use. There
    // are no template forms here, and the window stays open.
    void Print() override;
    TfrmVocsInsert* PartnerCatalogClass() override;
    int PartnerKind() const override { return 0; }
    void GoodsPicked(TfrmDetail_DETAIL& frame) override;

    // The sums of KOL × UCH and KOL × PROD over the frame's lines.
    struct LineSums {
        Money purchase;
        Money sale;
    };
    virtual LineSums SumLines(TfrmDetail& frame);
    virtual void ShowProducedTotals(TfrmDetail& frame);
    virtual void ShowWriteOffTotals(TfrmDetail& frame);
    virtual void SetProducedColumns(TfrmDetail& frame);
    virtual void SetWriteOffColumns(TfrmDetail& frame);
    // Before a production line goes: its quantity is written as 0 first, so
    // the materials come back and the article leaves the stock.
    virtual bool ZeroBeforeDelete(Query& lines);
    // A quantity typed into a production line: the line is written at once;
    // a refusal is explained by the materials the recipe lacks and the line
    // is deleted.
    virtual void WriteQuantity();

    // The key of the write-off header (0 before there is one).
    int writeOffKey() const;
    int storePrice() const { return m_storePrice; }

    QTabWidget* pgctrlProduced = nullptr;
    QWidget* tbshtSpis = nullptr;
    TfrmDetail_DETAIL* frmDetailSpis = nullptr;
    QGroupBox* grpComment = nullptr;
    QLineEdit* edtComment = nullptr;
    Query* qrySpis = nullptr;

private:
    // The refused line's article and quantity: the shortage warning, then the line deleted.
    void ExplainShortage();
    // After a line was written: the counts, totals and write-off lines again.
    void ShowLinesWritten();

    int m_storePrice = 0;
    int m_refusedArticle = 0;
    int m_refusedLine = 0;
    Money m_refusedUnits;
    bool m_writingQuantity = false;
    // A save while the write-off page is hidden leaves its lines to be read
    // when the page is shown.
    bool m_writeOffDeferred = false;
    bool m_quantityQueued = false;
};
