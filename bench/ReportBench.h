#pragma once

// What the saved-report benchmarks share: a new report built through its
// window for a period, and the statements a report reads run alone as the
// window reads them.
#include "BenchStore.h"
#include "Doc/Browsers/SelectPeriod.h"
#include "Doc/DocInfo.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/view/DingerF3Intermediate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QVariant>

#include <cstdio>
#include <functional>
#include <memory>

namespace bench {

// A new report of class T for the period: the period dialog answered, the
// read on a connection of its own, the grid laid out and painted. rows gets
// the grid's rows.
template <class T>
double buildReportThroughWindow(TdtmdlDataStoreProto& dm, const QDate& start, const QDate& end, int& rows)
{
    SelectPeriodModal::SetRunner([start, end](TfrmSelectPeriod& dialog) {
        dialog.setDates(start, end);
        dialog.btnOk->click();
    });
    QElapsedTimer timer;
    timer.start();
    auto* window = new T(dm);
    window->resize(1366, 768);
    if (!window->OpenReport(std::make_unique<TDocInfo>()))
        std::printf("the report was not built\n");
    window->repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    rows = window->dinScreen->data().DataRowCount();
    delete window;
    return elapsed;
}

// A read in one read-only snapshot transaction on a connection of its own
// (as a report's window reads), timed from the attach to the detach.
inline double timedRead(const fb::ConnectParams& params, const std::function<void(fb::Transaction&)>& read)
{
    QElapsedTimer timer;
    timer.start();
    fb::Database db;
    db.attach(params);
    {
        fb::TransactionParams tp;
        tp.isolation = fb::TransactionParams::Isolation::Concurrency;
        tp.readOnly = true;
        fb::Transaction tr(db, tp);
        read(tr);
        tr.commit();
    }
    db.detach();
    return timer.nsecsElapsed() / 1e6;
}

// The statements alone, every row fetched (timedRead); each parameter gets
// the value param gives for its name.
inline double statementsAlone(const fb::ConnectParams& params, const QStringList& statements,
                              const std::function<QVariant(const QString&)>& param)
{
    return timedRead(params, [&](fb::Transaction& tr) {
        for (const QString& sql : statements) {
            fb::Statement st(tr);
            st.prepare(sql);
            for (const QString& name : st.paramNames())
                st.setParam(name, param(name));
            st.execute();
            while (st.fetch()) { }
        }
    });
}

} // namespace bench
