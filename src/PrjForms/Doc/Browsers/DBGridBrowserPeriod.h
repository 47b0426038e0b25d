#pragma once

#include "Doc/Browsers/DBGridBrowser.h"

#include <QDateTime>

class QLabel;
class QMenu;
class QToolButton;

// A list page over a period: the period bar ("Период:" and the button
// tlbtnPeriod with its menu), the pop-up item "Период" (Ctrl+D) that drops the
// menu down.
//
// The period itself belongs to the main window (TPaneHost::PeriodStart and
// PeriodEnd), so a period chosen here holds for every journal opened later.
// A page without a host keeps a period of its own.
class TfrmDBGridBrowserPeriod : public TfrmDBGridBrowser {
    Q_OBJECT
public:
    enum class PeriodChoice { Year, Quarter, Month, Day };

    TfrmDBGridBrowserPeriod(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDBGridBrowserPeriod() override;

    QString className() const override { return QStringLiteral("TfrmDBGridBrowserPeriod"); }

    QDateTime periodStart() const;
    QDateTime periodEnd() const;
    // Sets the shared period (no refresh).
    void setPeriod(const QDateTime& start, const QDateTime& end);

    // Sets the captions of the period menu from today's date; run each time
    // the menu drops down.
    void UpdatePeriodMenu();
    // One of the fixed periods, then a refresh keeping the current row.
    void ChoosePeriod(PeriodChoice choice);
    // "Выбрать период...": the period dialog; Cancel changes nothing.
    void SelectPeriod();
    // Drops the period menu down under the button (Ctrl+D).
    void DropPeriodMenu();

    // The new period of a fixed choice for a day.
    static void PeriodFor(PeriodChoice choice, const QDate& today, QDateTime& start, QDateTime& end);
    // "dd.mm.yyyy-dd.mm.yyyy".
    static QString PeriodText(const QDateTime& start, const QDateTime& end);

    QWidget* pnlPeriod = nullptr;
    QLabel* lblPeriod = nullptr;
    QToolButton* tlbtnPeriod = nullptr;
    QMenu* pmnPeriod = nullptr;
    QAction* mnitSelectPeriod = nullptr; // "Выбрать период..."
    QAction* mnitYear = nullptr;
    QAction* mnitQuarter = nullptr;
    QAction* mnitMonth = nullptr;
    QAction* mnitDay = nullptr;
    QAction* mnitPeriod = nullptr; // pop-up "Период" (Ctrl+D)

private:
    QDateTime m_ownStart, m_ownEnd; // without a host
};
