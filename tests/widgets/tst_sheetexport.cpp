// A document's export to a spreadsheet under the progress window.

#include "support/TestExports.h"

#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "sheets/SheetReader.h"
#include "sheets/Spreadsheet.h"
#include "widgets/BackgroundRead.h"
#include "widgets/ProgressMsg.h"
#include "widgets/RadioGroupSelect.h"
#include "widgets/SheetExport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Nothing shows before the first step; with no delay the first step shows the
// window, the gauge tells the whole work by equal parts, and the step after
// "Отмена" throws the text given.
TEST(StepProgress, GaugeByPartsAndTheStepAfterCancelThrows)
{
    QWidget owner;
    SetReadProgressDelay(0);
    TStepProgress progress(&owner, QStringLiteral("Импорт товара..."), QStringLiteral("Импорт прерван."));
    EXPECT_EQ(progress.window(), nullptr);
    const auto second = progress.part(1, 2);
    second(1, 4);
    SetReadProgressDelay(300);
    const QPointer<TfrmReadProgress> window = progress.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Импорт товара...");
    EXPECT_EQ(window->gauge->percentDone(), 62); // half, and a quarter of the second half
    second(4, 4);
    EXPECT_EQ(window->gauge->percentDone(), 100);
    window->btnCancel->click();
    EXPECT_TRUE(progress.cancelled());
    try {
        second(4, 4);
        ADD_FAILURE() << "the step went on";
    } catch (const OperationCancelled& e) {
        EXPECT_EQ(e.message(), "Импорт прерван.");
    }
    progress.finish();
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(progress.window(), nullptr);
}

// "Отмена" of the progress window stops the writing (the document is filled
// without steps of its own, so the window shows while the file is written):
// no file stays, nor the export's sequel, and the window says so. An export
// not stopped is opened whole, after its sequel.
TEST(SheetExport, DocumentExportCancelledLeavesNoFileAndAWholeOneIsOpened)
{
    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TestExports exports;
    QWidget owner;
    // The program asked for: "Microsoft Excel", as preselected.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* select = qobject_cast<TfrmRadioGroupSelect*>(QApplication::activeModalWidget()))
            select->okButton()->click();
    });
    answer.start(10);
    constexpr int Rows = 200;
    const auto fill = [](sheets::Spreadsheet& book) {
        for (int r = 0; r < Rows; ++r)
            book.SetText(r, 0, QStringLiteral("Строка %1").arg(r + 1));
    };
    SetReadProgressDelay(0);
    bool cancel = true;
    SetReadProgressHook([&](TfrmReadProgress& progress) {
        if (cancel)
            progress.btnCancel->click();
    });
    QStringList sequel;

    EXPECT_FALSE(ExportDocumentSheet(&owner, QStringLiteral("Накладная"), fill, [&] { sequel.append("written"); }));
    EXPECT_EQ(messages.texts(), QStringList{"Экспорт прерван."});
    EXPECT_EQ(exports.files(), QStringList());
    EXPECT_TRUE(exports.opened.isEmpty());
    EXPECT_TRUE(sequel.isEmpty());

    cancel = false;
    messages.clear();
    EXPECT_TRUE(ExportDocumentSheet(&owner, QStringLiteral("Накладная"), fill,
                                    [&] { sequel.append(QStringLiteral("written, opened %1").arg(exports.opened.size())); }));
    SetReadProgressHook(nullptr);
    SetReadProgressDelay(300);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(sequel, QStringList{"written, opened 0"});
    ASSERT_EQ(exports.opened.size(), 1);
    EXPECT_EQ(exports.files(), exports.opened);
    const sheets::Sheet sheet = sheets::ReadSpreadsheetFile(exports.opened[0]).sheets.at(0);
    ASSERT_EQ(sheet.rowCount(), Rows);
    EXPECT_EQ(sheet.cell(Rows - 1, 0).text, QStringLiteral("Строка %1").arg(Rows));
}

} // namespace
