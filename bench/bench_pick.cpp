// Goods picking panel on a store of 100,000 goods: the time to open the panel
// (statement, first rows, first screen), the time of each keystroke of a
// five-letter filter typed into the search edit at once (while the rest of
// the list is read in idle steps) and again over the whole list, and the
// statement alone with every row read. Goal: under 100 ms per keystroke.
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

#include <cstdio>

namespace {

using namespace bench;

// Goods named by a few word stems and a number, so that filters narrow step by step.
void makeStore(const QString& file, int goods)
{
    fb::Database db;
    createStore(db, file, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")});
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP) VALUES "
                        "(:I, DECODE(MOD(:I, 4), 0, 'Молоко ', 1, 'Макароны ', 2, 'Масло ', 'Мука ') || :I, "
                        "'шт', 0, 0, MOD(:I, 2), 0); "
                        "I = I + 1; END "
                        "END")
             .arg(goods),
         false);
    exec(db, QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO %1").arg(goods));
    db.detach();
}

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
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.fdb"));
    const int goods = 100000;
    QElapsedTimer timer;
    timer.start();
    makeStore(file, goods);
    std::printf("store with %d goods made in %lld ms\n", goods, timer.elapsed());

    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    QWidget owner;
    owner.resize(800, 600);
    owner.show();

    {
        // The panel's statement alone, every row read: the engine's own cost of opening.
        for (int round = 1; round <= 2; ++round) {
            Query* q = dm.NewQuery(nullptr);
            q->sql = QStringList{QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.MINUS FROM TVR T"),
                                 QStringLiteral("WHERE (NOT T.LNAM LIKE '?%')"), QStringLiteral("ORDER BY T.LNAM, T.EI")};
            timer.restart();
            q->open();
            q->fetchAll();
            std::printf("statement alone, %d rows read: %lld ms\n", q->rowCount(), timer.elapsed());
            dm.FreeQuery(q);
        }
    }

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
    for (int round = 1; round <= 3; ++round) {
        timer.restart();
        QPointer<TfrmKibitzDBGrid> panel = CreateGoodsPicker(QStringLiteral("TfrmKibitzDBGridTvr"), dm, &owner);
        panel->OpenPanel(400, 22, QString(), 100, 100);
        panel->repaint();   // the first screen, before any idle step reads on
        std::printf("round %d: panel open %lld ms (%d rows listed)\n", round, timer.elapsed(), panel->listedCount());

        // Typing at once, while the rest of the list is still being read.
        const qint64 worstWhileReading = typeWord(*panel);
        timer.restart();
        while (!panel->listComplete())
            QApplication::processEvents();
        std::printf("  rest of the list read %lld ms later, %d rows listed\n", timer.elapsed(), panel->listedCount());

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
        std::printf("  worst keystroke: %lld ms while reading, %lld ms on the whole list (goal < 100 ms)\n",
                    worstWhileReading, worst);
        panel->ClosePanel(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    dm.dbMain.detach();
    return 0;
}
