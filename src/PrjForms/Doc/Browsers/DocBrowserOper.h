#pragma once

#include "Doc/Browsers/DocBrowser.h"
#include "core/Money.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class BackgroundSelect;
struct PeriodStatement;
class Field;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;
class TfrmKibitz;

// A journal of documents with a partner (OPER rows): the partner filter bar
// and the totals bar.
//
// Partner filter: pnlPartners ("Показывать только:", the edit
// edtPartnerFilter showing "Все фирмы" or the chosen partner's name, a button
// with a down arrow). Entering the edit opens the partner picking panel right
// under it for partners of PartnerKind; a picked partner filters the list
// (journals add "and O.LPART=:LPART" while PartnerFilter is not -1), a
// cancelled pick shows all partners again. The pop-up item
// "Показывать только" (Ctrl+P) puts the focus into the edit. The bar is hidden
// unless the journal shows it.
//
// Totals: the sums of SPROD, SUCH and SUM1 over every row the journal lists
// (not only the rows read so far), computed by the server with one aggregate
// statement made from the journal's own statement (TotalsStatement.h), so
// journals never repeat their conditions. The statement runs on a connection
// of its own in the background (BackgroundSelect): the list shows at once, the
// totals bar keeps its panels hidden until the sums come; a refresh, another
// filter or period, or closing the page drops a run still under way. A column the journal's query lacks
// has no total; NULL adds nothing; each value counts with four decimals. The totals bar
// stbarTotal (hidden unless the journal shows it) holds the panels "Итого",
// a right-aligned value and a blank one; journals set their own.
class TfrmDocBrowserOper : public TfrmDocBrowser {
    Q_OBJECT
public:
    static constexpr int AllPartners = -1;

    TfrmDocBrowserOper(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowserOper() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowserOper"); }

    // Sets the partner filter to all partners, then attaches as every list page.
    void Attach(std::unique_ptr<TPaneInfo> info) override;
    // Refreshes; with the filter on all partners the edit shows "Все фирмы";
    // then refills the partner list.
    void Refresh(int key) override;
    void ComputeTotals() override;
    // The columns of the journal's statement that have totals (SPROD, SUCH,
    // SUM1 in this order); none while the list is not open.
    QStringList TotalledColumns();
    // The aggregate statements the totals run tries in turn: the direct form,
    // then the general one (TotalsStatement.h), over the statement's parts.
    QList<QStringList> TotalsStatements(const QStringList& columns) const;

    // Loads the partners of PartnerKind (names beginning with "?" never), led
    // by "    Все фирмы" for -1; with a search text only partners whose name
    // contains it, case-insensitively.
    virtual void FillPartnerList(const QString& search = QString());
    // Callbacks of the partner picking panel.
    virtual void PartnerPicked(TfrmKibitz& panel);
    virtual void PartnerPickCancelled(TfrmKibitz& panel);

    // The filter on a partner (its name shown), or on all (-1); then a refresh
    // keeping the current document.
    void SetPartnerFilter(int partnerKey, const QString& name);
    // Opens the partner picking panel under the edit.
    void OpenPartnerPanel();
    // The partner picking panel is open.
    bool partnerPanelOpen() const;
    // The focus into the partner edit (Ctrl+P).
    void FocusPartnerFilter();
    // The partner bar and the totals bar are hidden unless the journal shows them.
    void setPartnerBarVisible(bool visible);
    void setTotalsBarVisible(bool visible);
    // Replaces the panels of the totals bar: texts, widths (missing or 0: as
    // wide as the text) and alignments (missing: left).
    QList<QLabel*> SetTotalPanels(const QStringList& texts, const QList<int>& widths = {},
                                  const QList<Qt::Alignment>& alignments = {});

    // The "COMMENT" entry of a document's ETC value list.
    static QString CommentOf(const QString& etc);
    // Writes a statement over the period into qryBrowse (BuildQuery), with
    // its reverse; the totals sum its parts.
    void UsePeriodStatement(const PeriodStatement& statement);
    // The totals sum these parts instead of the statement (BuildQuery): the
    // statement's rows, each part with the plan its sums want.
    void SetTotalsParts(const QList<QStringList>& parts) { m_totalsParts = parts; }

    // Adds the calculated column "Comment" (before the query opens): the
    // "COMMENT" entry of the row's ETC. Journals call it from their BuildQuery
    // or constructor; CalcFields fills it.
    Field& AddCommentField();

    // PARTS.TYP of the partners offered: 1 suppliers, 2 buyers.
    int PartnerKind = 1;
    // PARTS.PRKEY of the partner whose documents alone are listed; -1 all.
    int PartnerFilter = AllPartners;
    // Sums over the rows listed (4 decimals); a missing column stays 0.
    Money TotalSPROD;
    Money TotalSUCH;
    Money TotalSUM1;
    bool HasSPROD = false;
    bool HasSUCH = false;
    bool HasSUM1 = false;

    // The partner list: keys and names, "    Все фирмы" first.
    QList<int> PartnerKeys;
    QStringList PartnerNames;

    QWidget* pnlPartners = nullptr;
    QLabel* lblPartners = nullptr;
    QLineEdit* edtPartnerFilter = nullptr;
    QToolButton* btnPartnerDrop = nullptr;
    QAction* mnitPartnerFilter = nullptr; // "Показывать только" (Ctrl+P)
    QStatusBar* stbarTotal = nullptr;
    QList<QLabel*> totalPanels;

protected:
    // The totals summed row by row over the whole list (the current row kept):
    // when the server cannot sum the journal's statement.
    void RowWalkTotals(const QList<Field*>& fields);
    // Calculated fields of a row: Comment when the query has it. Journals with
    // calculated fields of their own override it and call it.
    virtual void CalcFields(Query& query);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A filter box of the tool bar: Enter goes on to the list, leaving the box
    // (other than for its own pop-up) applies the filter. True when the event
    // is taken.
    bool FilterBoxEvent(QEvent* event);

private:
    void TotalsArrived(bool ok, const QVariantList& row);

    QPointer<QWidget> m_partnerPanel;
    std::unique_ptr<BackgroundSelect> m_totalsRun;
    QStringList m_totalColumns; // journal columns summed by the run under way
    QList<QStringList> m_totalsParts; // the statement's parts (UsePeriodStatement); empty: the statement
};
