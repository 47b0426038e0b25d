// Goods catalog on the shared realistic store (bench/BenchStore.h; 100,000
// goods): the page's first screen and a filtered screen, each against the
// engine's own cost of the page's statement for the same screen of rows, in
// alternating pairs. Goal: the first screen under 50 ms.
#include "Vocs/VocsTvr.h"
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>

namespace {

using namespace bench;

constexpr int ScreenRows = 100;
const QString Filter = QStringLiteral("МАСЛО 9999");

// The page from its creation to its first screen on screen, optionally
// filtered afterwards (then only the filtered screen is timed).
double pageScreen(TdtmdlDataStoreProto& dm, const QString& filter)
{
    auto* page = new TfrmVocsTvr(dm);
    page->resize(1000, 700);
    page->show();
    QElapsedTimer timer;
    timer.start();
    page->showStep();
    page->repaint();
    QApplication::processEvents();
    if (!filter.isEmpty()) {
        page->edtFilter->setText(filter);
        timer.restart();
        page->RefreshList();
        page->repaint();
        QApplication::processEvents();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete page;
    return elapsed;
}

// The page's own statement and parameters, as it opened them.
struct Statement {
    QStringList sql;
    QList<QPair<QString, QVariant>> params;
};

Statement statementOf(TdtmdlDataStoreProto& dm, const QString& filter)
{
    TfrmVocsTvr page(dm);
    page.showStep();
    if (!filter.isEmpty()) {
        page.edtFilter->setText(filter);
        page.RefreshList();
    }
    Statement s{page.qrySelect->sql, {}};
    for (const QString& name : page.qrySelect->paramNames())
        s.params.append({name, page.qrySelect->param(name)});
    return s;
}

double bareScreen(TdtmdlDataStoreProto& dm, const Statement& s)
{
    QElapsedTimer timer;
    timer.start();
    Query* q = dm.NewQuery(nullptr);
    q->sql = s.sql;
    for (const auto& [name, value] : s.params)
        q->setParam(name, value);
    q->open();
    q->fetchMore(ScreenRows);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    dm.FreeQuery(q);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(realisticStore()));
    for (const QString& filter : {QString(), Filter}) {
        const Statement s = statementOf(dm, filter);
        const QByteArray title = (filter.isEmpty() ? QStringLiteral("goods catalog, first screen")
                                                   : QStringLiteral("goods catalog, filtered by \"%1\"").arg(filter))
                                     .toUtf8();
        pairedRuns(
            title.constData(), "catalog page (rows on screen)", [&] { return pageScreen(dm, filter); },
            "statement alone, first 100 rows", [&] { return bareScreen(dm, s); });
    }
    dm.dbMain.detach();
    return 0;
}
