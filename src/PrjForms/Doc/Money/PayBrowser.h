#pragma once

#include "Doc/Browsers/DocBrowserOper.h"

#include <QString>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// A journal page of the money documents of one kind over the shared period,
// newest first, with a reason filter and the total of their amounts.
//
// Reason filter, a band above the grid: "Фильтр:" and the edit
// edtReasonFilter, whose text the reason's name must contain (leaving the
// edit refreshes), and the drop-down button tlbtnReasonFilter with
// "Показывать все типы" and "Показывать только \"<reason>\"", which lists only
// the current row's reason (the edit is disabled meanwhile). The grid's
// pop-up adds "Фильтр" (Ctrl+F) and the switch between the two (Ctrl+O).
//
// The status bar shows "ИТОГО" and the sum of SUM1 over every row listed.
class TfrmPayBrowser : public TfrmDocBrowserOper {
    Q_OBJECT
public:
    TfrmPayBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmPayBrowser() override;

    QString className() const override { return QStringLiteral("TfrmPayBrowser"); }

    // OPER.TYP of the documents listed.
    virtual int DocumentKind() const = 0;
    // The class name of the editor of the documents.
    virtual QString EditorClass() const = 0;

    // Documents with a reason only (an inner join).
    void BuildQuery() override;
    void Refresh(int key) override;
    void ShowTotals() override;
    // The journal has no partner filter.
    void FillPartnerList(const QString& search = QString()) override;

    // Sets the one-reason item's caption and visibility, and the switch's.
    void UpdateReasonMenu();
    // Lists only the current row's reason; nothing when it has none.
    void FilterOnCurrentReason();
    // Lists every reason again (the text filter holds).
    void ShowAllReasons();
    // Ctrl+O: the one-reason filter off when it is on, otherwise on.
    void SwitchReasonFilter();
    // Ctrl+F: the focus into the filter edit.
    void FocusReasonFilter();

    // The text of the one-reason item for the current row; empty when it has no reason.
    QString OneReasonCaption() const;

    // LREASON of the one-reason filter; 0 when off.
    int ReasonFilter = 0;
    QString ReasonFilterCaption;

    QWidget* pnlReasonFilter = nullptr;
    QLabel* lblReasonFilter = nullptr;
    QLineEdit* edtReasonFilter = nullptr;
    QToolButton* tlbtnReasonFilter = nullptr;
    QMenu* pmnReasonFilter = nullptr;
    QAction* mnitAllReasons = nullptr; // "Показывать все типы"
    QAction* mnitOneReason = nullptr; // "Показывать только \"…\""
    QAction* mnitFilter = nullptr; // pop-up "Фильтр" (Ctrl+F)
    QAction* mnitReasonSwitch = nullptr; // pop-up switch (Ctrl+O)

protected:
    // The conditions of the reason filter after the period's.
    void AppendReasonFilter(QStringList& sql, const QString& textCondition);
    void CalcFields(Query& query) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetReasonFilter(int reason, const QString& caption);
};

// "Расход денег": money paid out (kind 11), opened in TfrmPaymentIssue.
// Rows without a reason (supplier prepayments) are listed whatever the filter
// text, grey, with their purpose as the type.
class TfrmPayIssueBrowser : public TfrmPayBrowser {
    Q_OBJECT
public:
    TfrmPayIssueBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmPayIssueBrowser"); }
    QString caption() const override { return QStringLiteral("Расход денег"); }

    int DocumentKind() const override { return 11; }
    QString EditorClass() const override { return QStringLiteral("TfrmPaymentIssue"); }

    void BuildQuery() override;
};
