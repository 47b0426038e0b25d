// Writing and reading back a sheet of 100,000 rows in both formats: time per
// 1,000 rows and the peak memory of the process.

#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/Spreadsheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace sheets;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument overrides the row count, which defaults to 100,000.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // Both formats are written into the same temporary directory; their files differ only by
    // extension.
    for (SpreadsheetProgram p : {SpreadsheetProgram::Excel, SpreadsheetProgram::Calc}) {
        QElapsedTimer t;
        t.start();
        Spreadsheet s(p);
        s.NewDocument();
        // Styles are registered once per document, and the returned indexes are passed to every
        // cell.
        const int money = s.AddStyle(CellStyle{QStringLiteral("#0.00"), CellStyle::Align::Right, false, CellStyle::All});
        const int text = s.AddStyle(CellStyle{QString(), CellStyle::Align::Left, false, CellStyle::All});
        for (int r = 0; r < rows; ++r) {
            s.SetText(r, 0, QStringLiteral("Товар номер %1").arg(r), text);
            s.SetText(r, 1, QStringLiteral("шт"), text);
            // The values are deterministic: row 100 gives 3.5 in column 2 and 125.0 in column 3.
            s.SetNumber(r, 2, r % 97 + 0.5, money);
            s.SetNumber(r, 3, r * 1.25, money);
        }
        s.SetColumnWidth(0, 40);
        const QString path = dir.filePath(QStringLiteral("bench") + s.fileExtension());
        s.SaveAs(path);
        // The write time covers creating the document, filling every cell and saving the file.
        const double writeMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const SheetBook book = ReadSpreadsheetFile(path);
        const QStringList lines = TabSeparatedLines(book);
        // The read time covers parsing the file and turning the book into tab-separated lines.
        const double readMs = t.nsecsElapsed() / 1e6;
        // Both times are scaled to 1,000 rows: 2,000 ms over 100,000 rows prints as 20 ms.
        std::printf("%s: %d rows, write %.2f ms per 1000 rows, read back with tab lines %.2f ms per 1000 rows (%lld lines)\n",
                    p == SpreadsheetProgram::Excel ? "xlsx" : "ods", rows, writeMs * 1000 / rows, readMs * 1000 / rows,
                    static_cast<long long>(lines.size()));
    }
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak for the whole process across both formats; dividing by 1024 turns
    // Linux's kilobytes into megabytes.
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
