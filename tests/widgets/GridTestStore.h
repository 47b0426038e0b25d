#pragma once

// A store database with DETAIL rows for the grid tests, queries over it with
// their update statements, and event-loop helpers that wait by rounds, not time.
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/TestStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class GridTestStore : public ::testing::Test {
protected:
    void SetUp() override { db.attach(store.params()); }
    void TearDown() override { db.detach(); }

    // DETAIL rows with keys 1..n: KOL = key, PRICE = key / 2.
    void fillDetail(int n)
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare("INSERT INTO DETAIL (PRKEY, OPER, TVR, KOL, PRICE) VALUES (:K, 1, :K, :K, :P)");
        for (int k = 1; k <= n; ++k) {
            st.setParam("K", k);
            st.setParam("P", k / 2.0);
            st.execute();
        }
        tr.commit();
    }

    std::unique_ptr<Query> detailQuery()
    {
        auto q = std::make_unique<Query>(db);
        q->sql = {"SELECT PRKEY, OPER, TVR, KOL, PRICE FROM DETAIL", "ORDER BY PRKEY"};
        q->modifySql = {"UPDATE DETAIL SET KOL=:KOL, PRICE=:PRICE", "WHERE PRKEY=:OLD_PRKEY"};
        q->refreshSql = {"SELECT PRKEY, OPER, TVR, KOL, PRICE FROM DETAIL WHERE PRKEY=:PRKEY"};
        return q;
    }

    QString kolOf(int key) const { return store.scalar(QStringLiteral("SELECT KOL FROM DETAIL WHERE PRKEY=%1").arg(key)); }

    TestStore store;
    fb::Database db;
};

// Runs the event loop until done() holds, at most `rounds` times.
template <class Done>
bool SpinUntil(Done done, int rounds = 200)
{
    for (int i = 0; i < rounds && !done(); ++i)
        QCoreApplication::processEvents();
    return done();
}

inline void ShowActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    SpinUntil([&] { return w.isActiveWindow(); });
}

// The open cell editor of a view (a hidden one is being released).
inline QLineEdit* OpenEditor(QWidget& view)
{
    for (QLineEdit* e : view.findChildren<QLineEdit*>()) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}
