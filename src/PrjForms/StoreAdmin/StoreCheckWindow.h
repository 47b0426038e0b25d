#pragma once

#include "trade/StoreCheck.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
namespace fb {
class Database;
}

// "Проверка склада": runs the store check on the open store (the progress
// window with its gauge and "Отмена" when it takes longer than a moment) and
// lists the differences as they are found, read-only, one a row: the first
// trade::StoreCheckListLimit of them, then the open receipts; the summary
// counts them all.
class TfrmStoreCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStoreCheck(QWidget* parent = nullptr);

    // Runs the check and shows its result in the window.
    void run(fb::Database& db);
    const trade::StoreCheckResult& result() const { return m_result; }

    // Opens the window over the owner, runs the check and waits until it is
    // closed; a runner set for tests is called with the window instead of exec().
    static void Execute(fb::Database& db, QWidget* owner);
    using Runner = std::function<void(TfrmStoreCheck&)>;
    static void SetRunner(Runner runner);

    QLabel* lblSummary = nullptr;
    QTableWidget* grdDifferences = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void add(const trade::StoreDifference& difference);
    void showSummary();

    trade::StoreCheckResult m_result;
    int m_differenceRows = 0;
};
