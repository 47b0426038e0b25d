#pragma once

#include "Doc/Editor/DocOper.h"
#include "core/Money.h"
#include "trade/Exchange.h"
#include "widgets/ScanDetector.h"

class QMenu;
class TfrmDetail;
class TfrmDetail_DETAIL;

// An editor of a document with lines in DETAIL, edited in the embedded lines
// frame frmDetailMain. Opens maximised.
class TfrmDocOperDetail : public TfrmDocOper {
    Q_OBJECT
public:
    TfrmDocOperDetail(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOperDetail() override;

    QString className() const override { return QStringLiteral("TfrmDocOperDetail"); }

    void PrepareForm() override;
    void InitEditor() override;
    void ApplyMode() override;
    void ShowEditor() override;
    void LoadDocument() override;
    void ShowHeader() override;
    void SetEditable(bool on) override;
    void DeleteDocument() override;
    void EnsureEditing() override;
    void Correct() override;
    // Writes the header's sums from the lines as the database holds them, read
    // in the saving transaction: never from this window's rows, which another
    // workstation may have outdated.
    void BeforeSave() override;
    void KeepAtSystemEnd() override;
    // The header's sums from the lines as the database holds them (what
    // BeforeSave writes, without its checks).
    virtual void WriteSums();
    // With every write of lines, in its transaction: the header's sums from
    // the lines, so that a window closed without saving, a killed program or
    // another workstation paying the document finds them right. Kinds whose
    // header sums are not the lines' totals write them when saved only.
    virtual void FollowLineTotals();
    // The same after lines written apart from the lines frame, committed at once.
    void CommitLineTotals();
    QString PrintControllerClass() const override { return QStringLiteral("TZOMGReportsControllerOperDetail"); }

    virtual void OpenLines();
    virtual void CountLines();
    // Before the document is deleted: whether every line may go (each line is
    // checked with OnBeforeDeleteLine). Nothing is written; the deletion
    // itself takes the lines with the header.
    virtual bool MayDeleteAllLines();
    virtual void SortLines(Query& query, const QString& order);
    virtual void SortLinesByEntry();
    virtual void SortLinesByName();
    virtual void ApplyLineFormats(TfrmDetail& frame);
    virtual void GoodsPicked(TfrmDetail_DETAIL& frame);

    // A code the scanner read wherever the focus was in the window (or its
    // picking panel): the goods become a line, the focused field keeps its
    // text. Unknown codes and codes read wrong are said; a burst that is no
    // code at all goes to the field it was typed in.
    TScanDetector::Outcome ScanArrived(const TScanDetector::Scan& scan);
    TScanDetector* scanDetector() const { return m_scanDetector; }

    QWidget* tbshtDetail = nullptr;
    TfrmDetail_DETAIL* frmDetailMain = nullptr;
    QAction* actSort = nullptr;
    QMenu* ppmnSort = nullptr;
    QAction* actSortByName = nullptr;
    QAction* actSortByEntry = nullptr;

protected:
    // The saved column layouts of the window's lines grids.
    void LoadLinesLayouts();
    // A line appended without the picker, for the goods, with the stock price as PROD.
    void AppendGoodsLine(int goods);
    // Imports a document of the exchange buffer (transport 0 folder, 1 FTP,
    // 2 USB) into this one: its lines written in one transaction, then the
    // number, date and partner put into the header. False when nothing came.
    bool ImportFromExchange(trade::ExchangeKind kind, int transport, trade::ReceivedLinePricing pricing);

    // The scanned goods into the document: a line of the quantity (one
    // piece, or a weight code's weight). A stocktaking counts them instead.
    virtual void AddScannedGoods(const TScanDetector::Scan& scan, int goods, Money quantity);
    // Whether the window looks codes up at all (the store's "Use_Barcodes").
    virtual bool ScansWanted() const;

private:
    TScanDetector* m_scanDetector = nullptr;
};
