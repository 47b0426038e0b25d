// Goods picking panel on the shared realistic store (bench/BenchStore.h;
// 100,000 goods): opening the panel to its first screen against the engine's
// own cost of the panel's statement for the same first rows, in alternating
// pairs (goal: under 50 ms); then the time of each keystroke of a five-letter
// filter typed into the search edit at once (while the rest of the list is
// read in idle steps) and again over the whole list (goal: under 100 ms), and
// the longest turn of the event loop while the rest is read, which is the
// longest a key typed meanwhile waits (goal: 20 ms).
#include "Pick/KibitzDBGrid.h"
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <cstdio>

namespace {

using namespace bench;

void typeChar(QWidget* widget, QChar ch)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
}

// Lets the panel paint what it lists now.
void settle(QWidget* panel)
{
    panel->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(realisticStore()));
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QElapsedTimer timer;

    const auto openPanel = [&] {
        QElapsedTimer took;
        took.start();
        QPointer<TfrmKibitzDBGrid> panel = CreateGoodsPicker(QStringLiteral("TfrmKibitzDBGridTvr"), dm, &owner);
        panel->OpenPanel(400, 22, QString(), 100, 100);
        panel->repaint(); // the first screen, before any idle step reads on
        const double elapsed = took.nsecsElapsed() / 1e6;
        panel->ClosePanel(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return elapsed;
    };
    QStringList panelSql;
    {
        QPointer<TfrmKibitzDBGrid> panel = CreateGoodsPicker(QStringLiteral("TfrmKibitzDBGridTvr"), dm, &owner);
        panel->OpenPanel(400, 22, QString(), 100, 100);
        panelSql = panel->qrySelect->sql;
        panel->ClosePanel(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const auto bareStatement = [&] {
        QElapsedTimer took;
        took.start();
        Query* q = dm.NewQuery(nullptr);
        q->sql = panelSql;
        q->open();
        q->fetchMore(TfrmKibitzDBGrid::FirstRows);
        const double elapsed = took.nsecsElapsed() / 1e6;
        dm.FreeQuery(q);
        return elapsed;
    };
    pairedRuns("goods picking panel, first screen", "panel open (first screen drawn)", openPanel,
               "statement alone, first 500 rows", bareStatement);

    const QString word = QStringLiteral("масло");
    const auto typeWord = [&](TfrmKibitzDBGrid& panel) {
        qint64 worst = 0;
        for (const QChar ch : word) {
            timer.restart();
            typeChar(panel.edtFilter, ch);
            settle(&panel);
            const qint64 took = timer.elapsed();
            worst = std::max(worst, took);
            std::printf("  typed \"%s\": %lld ms, %d rows listed\n", panel.edtFilter->text().toUtf8().constData(), took,
                        panel.listedCount());
        }
        return worst;
    };
    for (int round = 1; round <= 2; ++round) {
        timer.restart();
        QPointer<TfrmKibitzDBGrid> panel = CreateGoodsPicker(QStringLiteral("TfrmKibitzDBGridTvr"), dm, &owner);
        panel->OpenPanel(400, 22, QString(), 100, 100);
        panel->repaint(); // the first screen, before any idle step reads on
        std::printf("round %d: panel open %lld ms (%d rows listed)\n", round, timer.elapsed(), panel->listedCount());

        // Typing at once, while the rest of the list is still being read.
        const qint64 worstWhileReading = typeWord(*panel);
        // A key typed while the list is read waits for the read step under
        // way: the longest turn of the event loop is the longest wait.
        timer.restart();
        QElapsedTimer turn;
        std::vector<qint64> turns;
        while (!panel->listComplete()) {
            turn.start();
            QApplication::processEvents();
            turns.push_back(turn.nsecsElapsed() / 1000);
        }
        std::sort(turns.begin(), turns.end());
        std::printf("  rest of the list read %lld ms later, %d rows listed; %zu turns of the event loop: median %.1f ms,"
                    " longest %.1f ms (a key waits at most that; goal <= 20 ms)\n",
                    timer.elapsed(), panel->listedCount(), turns.size(), turns.empty() ? 0.0 : turns[turns.size() / 2] / 1000.0,
                    turns.empty() ? 0.0 : turns.back() / 1000.0);

        // Typing again over the whole list.
        panel->edtFilter->clear();
        settle(panel);
        const qint64 worst = typeWord(*panel);
        timer.restart();
        for (int i = 0; i < int(word.size()); ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(panel->edtFilter, &press);
        }
        settle(panel);
        std::printf("  erased the filter: %lld ms, %d rows listed\n", timer.elapsed(), panel->listedCount());
        std::printf("  worst keystroke: %lld ms while reading, %lld ms on the whole list (goal < 100 ms)\n", worstWhileReading,
                    worst);
        panel->ClosePanel(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    dm.dbMain.detach();
    return 0;
}
