#pragma once

// What the tests of the report windows share: a store (filled by the fixture
// before SetUp), the main window's stand-in at 1366 × 768 with the period of
// 2026, new reports opened through the period dialog, saved, and grids read
// back as rows of texts.
#include "support/StoreTest.h"
#include "support/TestPaneHost.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Browsers/SelectPeriod.h"
#include "Reports/Report.h"
#include "core/Clock.h"
#include "reportgrid/model/DingerDataIntermediate.h"

#include <QAction>
#include <QPushButton>

class ReportWindowTest : public StoreTest {
protected:
    explicit ReportWindowTest(int priceKind) : StoreTest(priceKind) { }

    void SetUp() override
    {
        StoreTest::SetUp();
        host = std::make_unique<TestPaneHost>();
        host->resize(1366, 768);
        host->PeriodStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        host->PeriodEnd = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
        host->show();
        TPaneHost::setMain(host.get());
    }

    void TearDown() override
    {
        SelectPeriodModal::SetRunner({});
        GridSelectModal::SetRunner({});
        closeWindows();
        TPaneHost::setMain(nullptr);
        host.reset();
        Clock::reset();
        StoreTest::TearDown();
    }

    // A report window of class T on a new report of the period (proposed is
    // set to the period the dialog proposed), or on a saved one; null when
    // nothing opened.
    template <class T>
    T* openReport(const QDate& start, const QDate& end, int savedKey = 0)
    {
        SelectPeriodModal::SetRunner([=, this](TfrmSelectPeriod& dialog) {
            proposed = {dialog.startDate(), dialog.endDate()};
            dialog.setDates(start, end);
            dialog.btnOk->click();
        });
        auto* window = new T(*dm, host.get());
        auto info = std::make_unique<TDocInfo>();
        if (savedKey) {
            info->mode = TDocInfo::Existing;
            info->key = savedKey;
        }
        if (!window->OpenReport(std::move(info))) {
            delete window;
            return nullptr;
        }
        return window;
    }

    // "Сохранить"; the report's key.
    int save(TfrmReport* window)
    {
        const int key = window->reportKey();
        window->actSave->trigger();
        settle();
        return key;
    }

    template <class T>
    int saveNewReport(const QDate& start, const QDate& end)
    {
        T* window = openReport<T>(start, end);
        return window ? save(window) : 0;
    }

    // Every row of a grid as its texts joined by "|" (empty cells kept, trailing ones dropped).
    static QStringList rows(const TDingerDataIntermediate& grid)
    {
        QStringList out;
        for (int row = 0; row < grid.DataRowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid.DataColCount(); ++col)
                cells << grid.DisplayText(col, row);
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    std::pair<QDate, QDate> proposed;
    std::unique_ptr<TestPaneHost> host;
};
