// A supplier's waybill of 5,000 lines imported into an incoming document on a
// copy of the shared realistic store (bench/BenchStore.h): the spreadsheet
// read, the names paired with the supplier's goods and the lines written in
// one transaction, against the engine's own prepared inserts of the same
// lines. Goal: the lines written at no less than half the engine's rate.
#include "BenchStore.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "sheets/ImportRows.h"
#include "sheets/SheetReader.h"
#include "sheets/Spreadsheet.h"
#include "trade/ImportedGoods.h"

#include <QTemporaryDir>

namespace {

using namespace bench;

// today fixes both the clock and the document's date, so every run writes the same dates.
const StoreShape Shape = StoreShape::fromEnvironment();
constexpr int Lines = 5000;
// The supplier key lives in PARTS and the document key in OPER, so sharing the number 900001
// causes no clash.
constexpr int Supplier = 900001;
constexpr int Document = 900001;

// The waybill: name, unit, quantity, price of goods 1..5000 (names as the store has them).
QString writeWaybill(TdtmdlDataStoreProto& dm, const QString& folder)
{
    // Names and units come from the first 5,000 goods by key, so every waybill row matches a goods
    // item in the store. Row 95, for example, gets quantity 5 (95 % 7 + 1) and price 15.25 (10 +
    // 95 % 90 + 0.25).
    sheets::Spreadsheet sheet(sheets::SpreadsheetProgram::Excel);
    sheet.NewDocument();
    fb::Transaction tr(dm.dbMain);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT FIRST %1 LNAM, EI FROM TVR ORDER BY PRKEY").arg(Lines));
    st.execute();
    for (int row = 0; st.fetch(); ++row) {
        sheet.SetText(row, 0, st.value(0).toString());
        sheet.SetText(row, 1, st.value(1).toString());
        sheet.SetNumber(row, 2, 1 + row % 7);
        sheet.SetNumber(row, 3, 10 + row % 90 + 0.25);
    }
    // The cursor is closed before the read transaction commits.
    st.closeCursor();
    tr.commit();
    const QString file = QDir(folder).filePath(QStringLiteral("waybill.xlsx"));
    sheet.SaveAs(file);
    return file;
}

// Only the document's lines are deleted; its header stays, so each run appends to an empty
// document.
void clearDocument(fb::Database& db)
{
    exec(db, QStringLiteral("DELETE FROM DETAIL WHERE LKOP=%1").arg(Document));
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    QTemporaryDir folder;
    // Runs use a copy of the store, so the inserted supplier, document and lines never reach the
    // shared store.
    const QString file = copyOfStore(folder.path(), QStringLiteral("waybill.fdb"));
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    // The supplier and the incoming document (TYP 1) are created once, before any timed run.
    exec(dm.dbMain, QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (%1,1,'Поставщик накладных')").arg(Supplier));
    exec(dm.dbMain,
         QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (%1,1,'Н-1','%2',%3)")
             .arg(Document)
             .arg(Shape.today.toString(Qt::ISODate))
             .arg(Supplier));
    const QString waybill = writeWaybill(dm, folder.path());

    // Columns A to D match the order writeWaybill used: name, unit, quantity, price.
    sheets::ImportColumns columns;
    columns.name = QStringLiteral("A");
    columns.unit = QStringLiteral("B");
    columns.quantity = QStringLiteral("C");
    columns.price = QStringLiteral("D");
    columns.withPrice = true;
    columns.waybill = true;
    // Each call parses the file again, so the import side's timing includes reading the
    // spreadsheet.
    auto readLines
        = [&] { return trade::ImportedLinesOf(sheets::ReadImportRowsByLines(sheets::ReadSpreadsheetFile(waybill), columns)); };
    // The supplier's names paired once, as the first import leaves them.
    QList<trade::ImportedLine> lines = readLines();
    {
        // Names with units are paired outside the timed runs, and this pairing is timed and
        // printed on its own.
        QList<trade::NewName> names;
        for (const trade::ImportedLine& line : lines)
            names.append({line.name, line.unit});
        QElapsedTimer t;
        t.start();
        trade::GoodsForNames(dm, names, Supplier);
        std::printf("first import: %d names paired in %.0f ms\n", int(names.size()), t.nsecsElapsed() / 1e6);
    }

    // These are overwritten by every import run, so only the last run's values are printed at the
    // end.
    double readMs = 0, pairMs = 0;
    pairedRuns(
        "waybill of 5,000 lines into an incoming document", "lines written by the import",
        [&] {
            // The document is cleared before the timer starts, so the delete is never counted.
            clearDocument(dm.dbMain);
            QElapsedTimer t;
            t.start();
            QList<trade::ImportedLine> read = readLines();
            readMs = t.nsecsElapsed() / 1e6;
            QStringList names;
            for (const trade::ImportedLine& line : read)
                names << line.name;
            // PairedGoods is matched to the lines by position: the i-th pair holds the goods of
            // the i-th name.
            const QList<trade::NamePair> pairs = trade::PairedGoods(dm, names, Supplier);
            for (int i = 0; i < read.size(); ++i)
                read[i].goods = pairs[i].goods;
            // The pairing time is the total elapsed so far minus the read time.
            pairMs = t.nsecsElapsed() / 1e6 - readMs;
            // The timer restarts so that the value returned covers only the writing of the lines.
            t.restart();
            trade::AppendWaybillLines(dm, Document, read, 0);
            return t.nsecsElapsed() / 1e6;
        },
        "engine's prepared inserts",
        [&] {
            clearDocument(dm.dbMain);
            // The engine side reuses the lines read once and pairs names before its timer starts,
            // so only the inserts and the commit are measured.
            QList<trade::ImportedLine> read = lines;
            const QList<trade::NamePair> pairs = trade::PairedGoods(
                dm,
                [&] {
                    QStringList names;
                    for (const trade::ImportedLine& line : read)
                        names << line.name;
                    return names;
                }(),
                Supplier);
            QElapsedTimer t;
            t.start();
            // All lines go into one transaction, committed once, as the import writes them.
            fb::Transaction tr(dm.dbMain);
            {
                fb::Statement st(tr);
                // The statement is prepared once and executed per line; each line's key comes from
                // the generator.
                st.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PROD) "
                                          "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,:KOL,:UCH,:PROD)"));
                for (int i = 0; i < read.size(); ++i) {
                    st.setParam(QStringLiteral("LKOP"), Document);
                    st.setParam(QStringLiteral("TVR"), pairs[i].goods);
                    st.setParam(QStringLiteral("KOL"), read[i].quantity.toDouble());
                    // The price fills both UCH and PROD, with the quantity in KOL.
                    st.setParam(QStringLiteral("UCH"), read[i].price.toDouble());
                    st.setParam(QStringLiteral("PROD"), read[i].price.toDouble());
                    st.execute();
                }
            }
            // The commit falls inside the timed span.
            tr.commit();
            return t.nsecsElapsed() / 1e6;
        },
        5);
    // These are the read and pairing times of the last import run only.
    std::printf("of the last import: file read in %.0f ms, names paired in %.0f ms\n", readMs, pairMs);
    dm.dbMain.detach();
    return 0;
}
