#pragma once

#include "Doc/Browsers/DBGridBrowserPeriod.h"
#include "Doc/DocInfo.h"

// A journal of documents of one kind over the shared period. It knows its
// document editor by class name: "Новый" and "Открыть" open the editor
// registered under that name (RegisterDocEditor), and the editor refreshes the
// journal when it closes (RefreshJournalOf).
//
// After every refresh the period button shows the period, and the totals are
// computed (ComputeTotals) and shown (ShowTotals): at once, or when a journal
// that computes them in the background has them (totalsShown follows either
// way). Date columns show "dd.mm.yyyy", nothing for NULL.
class TfrmDocBrowser : public TfrmDBGridBrowserPeriod, public TDocJournal {
    Q_OBJECT
public:
    TfrmDocBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocBrowser() override;

    QString className() const override { return QStringLiteral("TfrmDocBrowser"); }

    // TDocJournal
    QString editorClassName() const override { return m_editorClass; }
    void RefreshJournal(int key) override { Refresh(key); }

    void Refresh(int key) override;
    // A new document in the editor.
    void NewDocument() override;
    // The current document in the editor; nothing when the list is empty.
    void OpenDocument() override;

    // Totals of the rows listed; nothing here. A journal that starts them in
    // the background marks them pending and calls TotalsReady when they come.
    virtual void ComputeTotals() { }
    // Shows the totals; nothing here.
    virtual void ShowTotals() { }
    // Totals were started and have not come yet.
    bool totalsPending() const { return m_totalsPending; }
    // Handles events until the totals of the latest refresh are shown, at
    // most the time given; false when they did not come in it.
    bool WaitForTotals(int timeoutMs = 60000);

signals:
    // The totals of the latest refresh are shown.
    void totalsShown();

protected:
    void setTotalsPending(bool pending) { m_totalsPending = pending; }
    // Shows the totals that came, unless they are pending again.
    void TotalsReady();
    // Set by each journal when it is created.
    void setEditorClassName(const QString& editorClass) { m_editorClass = editorClass; }
    // Hands a request to the editor; a missing editor is reported.
    void OpenEditor(std::unique_ptr<TDocInfo> info);

private:
    QString m_editorClass;
    bool m_totalsPending = false;
};
