// The exchange window worked through the real main window at 1366 × 768:
// an incoming document takes a waybill from the folder buffer (list page,
// view page, "Загрузить"), an outgoing document is sent to it. Pictures of
// the window's pages are saved under test-output/screens.
#include "forms/store/tst_mainwindow_support.h"

#include "Doc/Browsers/DBGridBrowser.h"
#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/DocRegistration.h"
#include "Doc/Income/DocOperDetailIncome.h"
#include "Doc/Issue/DocOperDetailIssue.h"
#include "Exchange/ImportExportDocs.h"
#include "Options/OptionsPane.h"
#include "Vocs/VocsRegistration.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "db/Field.h"
#include "db/Query.h"
#include "support/Screens.h"
#include "trade/Exchange.h"
#include "trade/FtpTestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace {

void RegisterFormsOnce()
{
    // SetUp runs for every test, so the static flag limits the page registrations to one run per
    // process. The flag is set before the calls are made.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterVocsPages();
    RegisterOptionsPage();
    RegisterDocPages();
}

template <class T>
T* FindShown()
{
    // Returns the first visible top-level widget of type T in Qt's top-level order, or null if
    // none is shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

class ExchangeWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterFormsOnce();
        // The folder buffer lives under the test's root directory and is named in the store
        // options, so each test starts with an empty buffer.
        folder = root.path() + QStringLiteral("/Clipboard");
        QDir().mkpath(folder);
        setOptions({{"StoreClipboardDocsPath", folder.toUtf8().constData()}});
        // Supplier 201's BUFFERID holds the two leading parts of the "s77_p9" file names, swapped.
        // That pairing is how those files count as known below. The own partner 0 gets "own1",
        // which starts the names of the files it sends. The generators are set above every seeded
        // key.
        store.exec({
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (101,'Молоко','л',0,0,0,0,0)"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,BUFFERID) VALUES (201,1,'ООО Молокозавод','p9_s77')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (202,2,'ИП Покупатель')"),
            QStringLiteral("UPDATE PARTS SET BUFFERID='own1' WHERE PRKEY=0"),
            QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 300"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (1001,1,'1','2026-03-10',201,840)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1001,1001,101,20,35,20,42)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (1002,2,'Р-5','2026-03-12',202,84)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (1003,1002,101,2,42)"),
            QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 2000"),
            QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 2000"),
            QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 500"),
        });
    }

    void TearDown() override
    {
        // The runners capture test locals by reference, so they are cleared before those locals
        // go.
        TfrmImportExportDocs::SetModalRunner({});
        GridSelectModal::SetRunner({});
        // Windows left open by a test are closed, except the main window, and the pending events
        // are run before the base teardown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        QApplication::processEvents();
        MainWindowTest::TearDown();
    }

    // A waybill as another store sends it.
    void putWaybill(const QString& name, const QString& number)
    {
        // The waybill has two lines, 6 × 40 = 240 and 4 × 55.5 = 222, for a total of 462. The
        // first goods exists in the store and the second does not.
        trade::ExchangeDocument doc;
        doc.number = number;
        doc.date = QDate(2026, 3, 14);
        doc.senderName = QStringLiteral("Склад Север");
        doc.receiverName = QStringLiteral("Магазин");
        doc.lines = {
            {QStringLiteral("Молоко"), QStringLiteral("л"), {}, Money::fromInt(6), Money::fromInt(40), Money::fromInt(240), {}},
            {QStringLiteral("Кефир 1%"),
             QStringLiteral("шт"),
             {},
             Money::fromInt(4),
             Money::fromDouble(55.5),
             Money::fromInt(222),
             {}}};
        doc.total = Money::fromInt(462);
        TDingerDataIntermediate grid;
        trade::BuildExchangeGrid(grid, doc);
        QFile file(folder + QLatin1Char('/') + name);
        // An ASSERT inside this void helper stops only the helper. The calling test goes on
        // without the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(trade::ExchangeFileText(grid));
    }

    TfrmMain& openMain()
    {
        TfrmMain& w = open();
        // The size is fixed so the saved pictures are taken at the same size.
        w.resize(1366, 768);
        showActive(w);
        return w;
    }

    // A new incoming document opened from the journal of the main window.
    TfrmDocOperDetailIncome* newIncome()
    {
        TfrmMain& w = openMain();
        w.item(QStringLiteral("mnitIncome"))->trigger();
        // Returns null if the income item does not bring up a browser journal, and otherwise the
        // editor the new document shows.
        auto* journal = qobject_cast<TfrmDBGridBrowser*>(w.currentPane());
        if (!journal)
            return nullptr;
        journal->NewDocument();
        QApplication::processEvents();
        return FindShown<TfrmDocOperDetailIncome>();
    }

    QString folder;
};

TEST_F(ExchangeWindowTest, IncomingDocumentTakesAWaybillFromTheFolderBuffer)
{
    // The first name's parts match supplier 201's BUFFERID and the second's match no partner.
    const QString known = QStringLiteral("s77_p9_1_20260315093000000.dgr");
    const QString unknown = QStringLiteral("s88_p1_1_20260315094500000.dgr");
    putWaybill(known, QStringLiteral("С-12"));
    putWaybill(unknown, QStringLiteral("Ч-1"));

    TfrmMain& w = openMain();
    w.item(QStringLiteral("mnitIncome"))->trigger();
    auto* journal = qobject_cast<TfrmDBGridBrowser*>(w.currentPane());
    ASSERT_NE(journal, nullptr);
    journal->NewDocument();
    QApplication::processEvents();
    auto* editor = FindShown<TfrmDocOperDetailIncome>();
    ASSERT_NE(editor, nullptr);
    const int key = editor->documentKey();
    // Import from the local buffer must be enabled on a new incoming document.
    ASSERT_TRUE(editor->mnitImportLocal->isEnabled());

    bool ran = false;
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        ran = true;
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Импортирование из локального буфера обмена"));
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshList);
        EXPECT_TRUE(dialog.chkShowAll->isVisible());
        // Only the known sender's file without "Показать все документы".
        ASSERT_EQ(dialog.lstDocs->count(), 1);
        EXPECT_EQ(dialog.lstDocs->item(0)->text(),
                  QStringLiteral(
                      "Приходная накладная  === от ООО Молокозавод ===    [ дата и время выкладывания: 2026/03/15  09:30 ]"));
        SaveScreenAsShown(dialog, QStringLiteral("exchange-import-list"));
        dialog.chkShowAll->setChecked(true);
        EXPECT_EQ(dialog.lstDocs->count(), 2);
        dialog.chkShowAll->setChecked(false);
        dialog.lstDocs->setCurrentRow(0);
        // Opening a row switches to the view page, where the OK button reads "Загрузить" and the
        // grid's first column shows the waybill's number and date.
        dialog.btnOpen->click();
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshView);
        EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("Загрузить"));
        EXPECT_EQ(dialog.dinView->data().GetCellText(0, 1), QStringLiteral("Накладная №С-12 от 14.03.2026"));
        SaveScreenAsShown(dialog, QStringLiteral("exchange-import-view"));
        dialog.btnOk->click();
    });
    // The runner replaces the dialog's modal run, so the whole dialog sequence runs inside this
    // trigger.
    editor->mnitImportLocal->trigger();
    EXPECT_TRUE(ran);
    QApplication::processEvents();

    // The lines are in the store, the goods found and made, the file gone.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT T.LNAM,D.KOL,D.UCH FROM DETAIL D JOIN TVR T ON T.PRKEY=D.TVR "
                                        "WHERE D.LKOP=%1 ORDER BY D.PRKEY")
                             .arg(key)),
              (QList<QStringList>{{QStringLiteral("Молоко"), QStringLiteral("6"), QStringLiteral("40")},
                                  {QStringLiteral("Кефир 1%"), QStringLiteral("4"), QStringLiteral("55.5")}}));
    // The existing milk is reused rather than added again, while the second goods is created for
    // its line.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM TVR WHERE LNAM='Молоко'")), QStringLiteral("1"));
    EXPECT_EQ(editor->qryDoc->field(QStringLiteral("NUM")).asString(), QStringLiteral("С-12"));
    // The header takes the waybill's number and the known sender's partner key, and only the
    // unknown file remains in the folder.
    EXPECT_EQ(editor->qryDoc->field(QStringLiteral("LPART")).asInteger(), 201);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{unknown});
    // The editor shows them.
    Query& lines = *editor->frmDetailMain->qryDetail;
    // All rows are fetched before counting, so the count covers every line.
    lines.fetchAll();
    EXPECT_EQ(lines.rowCount(), 2);
    SaveScreenAsShown(*editor, QStringLiteral("exchange-import-editor"));
}

TEST_F(ExchangeWindowTest, OutgoingDocumentIsSentToTheFolderBuffer)
{
    // 1.25 × 16.65 = 20.8125: the document's total is 20.81, and so is the file's.
    store.exec({QStringLiteral("UPDATE DETAIL SET KOL=1.25, PROD=16.65 WHERE PRKEY=1003"),
                QStringLiteral("UPDATE OPER SET SPROD=20.8125 WHERE PRKEY=1002")});
    TfrmMain& w = openMain();
    w.item(QStringLiteral("mnitIssue"))->trigger();
    auto* journal = qobject_cast<TfrmDBGridBrowser*>(w.currentPane());
    ASSERT_NE(journal, nullptr);
    // The issue journal opens on document 1002, the buyer's.
    ASSERT_EQ(journal->currentKey(), 1002);
    journal->OpenDocument();
    QApplication::processEvents();
    auto* editor = FindShown<TfrmDocOperDetailIssue>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->mnitExportLocal->isEnabled());

    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Отправить документ в локальный буфер обмена"));
        // An outgoing document opens directly on the view page, without the delete button, and the
        // recipient row names the buyer.
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshView);
        EXPECT_FALSE(dialog.btnDelete->isVisible());
        EXPECT_EQ(dialog.dinView->data().GetCellText(0, 4), QStringLiteral("Кому:    ИП Покупатель"));
        SaveScreenAsShown(dialog, QStringLiteral("exchange-export-view"));
        dialog.btnOk->click();
    });
    // The answer Yes is queued for the question asked on the first document sent to a buyer that
    // has no buffer ID yet.
    messages.answer(MessageService::Yes); // the first document sent to this buyer
    editor->mnitExportLocal->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Документ отправлен в локальный буфер обмена!")))
        << messages.texts().join('|').toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The file name begins with the own partner's BUFFERID, then p and the buyer's key, and the
    // buyer's EBUFFERID becomes that same "p202".
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("own1_p202_1_"))) << files[0].toStdString();
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT EBUFFERID FROM PARTS WHERE PRKEY=202")), QStringLiteral("p202"));
    TDingerDataIntermediate grid;
    trade::LoadExchangeFile(grid, QDir(folder).filePath(files[0]));
    int totalRow = -1;
    // Scans column 0 for the total label and keeps the last match. The total is read from the last
    // column of that row.
    for (int row = 0; row < grid.DataRowCount(); ++row)
        if (grid.GetCellText(0, row) == QStringLiteral("Итого:"))
            totalRow = row;
    ASSERT_GE(totalRow, 0);
    EXPECT_EQ(grid.GetCellText(grid.DataColCount() - 1, totalRow), QStringLiteral("20,81"));
}

TEST_F(ExchangeWindowTest, AnEmptyBufferSaysSoAndNoWindowShows)
{
    TfrmMain& w = openMain();
    w.item(QStringLiteral("mnitIncome"))->trigger();
    auto* journal = qobject_cast<TfrmDBGridBrowser*>(w.currentPane());
    ASSERT_NE(journal, nullptr);
    journal->NewDocument();
    QApplication::processEvents();
    auto* editor = FindShown<TfrmDocOperDetailIncome>();
    ASSERT_NE(editor, nullptr);
    bool shown = false;
    // The runner only records being called, so the test can check that no dialog is shown when the
    // folder is empty.
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs&) { shown = true; });
    editor->mnitImportLocal->trigger();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("Документов для импортирования в буфере обмена НЕТ !")));
}

TEST_F(ExchangeWindowTest, AnUnknownSendersFileIsAssignedToTheChosenSupplierAndDeletedFiles)
{
    const QString unknown = QStringLiteral("s88_p1_1_20260315094500000.dgr");
    const QString other = QStringLiteral("s88_p1_1_20260315100000000.dgr");
    putWaybill(unknown, QStringLiteral("Ч-1"));
    putWaybill(other, QStringLiteral("Ч-2"));
    // Partner 210 bears the waybill sender's name. Giving 201 an EBUFFERID as well means it
    // exchanges in both directions.
    store.exec({QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (210,1,'Склад Север')"),
                QStringLiteral("UPDATE PARTS SET EBUFFERID='p201' WHERE PRKEY=201")});
    auto* editor = newIncome();
    ASSERT_NE(editor, nullptr);
    const int key = editor->documentKey();

    QStringList offered;
    // The supplier picker records the offered names, then walks the query to partner 210 and
    // chooses it.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        offered = columnTexts(*dialog.qrySelect, QStringLiteral("LNAM"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Справочник поставщиков"));
        dialog.qrySelect->first();
        while (!dialog.qrySelect->eof() && dialog.qrySelect->field(QStringLiteral("PRKEY")).asInteger() != 210)
            dialog.qrySelect->next();
        dialog.Choose();
    });
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        dialog.show();
        QApplication::processEvents();
        // Only unknown files: "Показать все документы" stays unticked and the hint says why.
        EXPECT_FALSE(dialog.chkShowAll->isChecked());
        EXPECT_TRUE(dialog.pnlHint->isVisible());
        EXPECT_EQ(dialog.lstDocs->count(), 0);
        SaveScreenAsShown(dialog, QStringLiteral("exchange-import-hint"));
        dialog.chkShowAll->setChecked(true);
        EXPECT_FALSE(dialog.pnlHint->isVisible());
        ASSERT_EQ(dialog.lstDocs->count(), 2);
        EXPECT_TRUE(dialog.lstDocs->item(0)->text().contains(QStringLiteral("  === НЕ ОПОЗНАНА!!! === ")));
        // The second file is looked at and deleted.
        dialog.lstDocs->setCurrentRow(1);
        dialog.btnOpen->click();
        ASSERT_EQ(dialog.pgcMain->currentWidget(), dialog.tshView);
        messages.answer(MessageService::Yes);
        dialog.btnDelete->click();
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshList);
        ASSERT_EQ(dialog.lstDocs->count(), 1);
        // "Назад" keeps the file; then it is imported for the chosen supplier.
        dialog.btnOpen->click();
        dialog.btnBack->click();
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshList);
        dialog.btnOpen->click();
        dialog.btnOk->click();
    });
    editor->mnitImportLocal->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(offered.contains(QStringLiteral("Склад Север")));
    EXPECT_FALSE(offered.contains(QStringLiteral("ООО Молокозавод"))); // exchanges both ways already
    // Choosing 210 gives it a BUFFERID built from the file's two leading parts, swapped, so its
    // later files count as known. The header takes 210 and both lines.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT BUFFERID FROM PARTS WHERE PRKEY=210")), QStringLiteral("p1_s88"));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), QStringLiteral("2"));
    EXPECT_EQ(editor->qryDoc->field(QStringLiteral("LPART")).asInteger(), 210);
    // The folder is empty: one file was deleted and the other removed once imported.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(ExchangeWindowTest, AWaybillComesThroughTheFtpBufferWithItsProgressWindow)
{
    // The server's root is set up under the test's root directory; a zero port means it did not
    // start.
    FtpTestServer server(root.path());
    ASSERT_GT(server.port(), 0);
    const QString known = QStringLiteral("s77_p9_1_20260315093000000.dgr");
    putWaybill(known, QStringLiteral("С-12"));
    // The waybill is built in the folder buffer and then moved to the server's root, so only the
    // FTP buffer holds it.
    QFile::rename(folder + QLatin1Char('/') + known, server.root() + QLatin1Char('/') + known);
    // The server address, login and password are put in the store options before the editor opens.
    setOptions({{"Option.FTPServer", server.server().toUtf8().constData()},
                {"Option.FTPLogin", "store"},
                {"Option.FTPPassword", "s3cret-pass"}});
    auto* editor = newIncome();
    ASSERT_NE(editor, nullptr);
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Импортирование из FTP буфера обмена"));
        ASSERT_EQ(dialog.lstDocs->count(), 1);
        dialog.btnOpen->click();
        EXPECT_EQ(dialog.dinView->data().GetCellText(0, 1), QStringLiteral("Накладная №С-12 от 14.03.2026"));
        dialog.btnOk->click();
    });
    editor->mnitImportFtp->trigger();
    QApplication::processEvents();
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(editor->documentKey())),
              QStringLiteral("2"));
    EXPECT_TRUE(server.files().isEmpty()); // imported: gone from the server
    // The password must not appear in any shown message, including those of the progress window.
    EXPECT_FALSE(messages.texts().join(' ').contains(QStringLiteral("s3cret-pass")));
}

TEST_F(ExchangeWindowTest, BrokenFilesAndMissingChoicesLeaveTheWindowAndTheStoreAsTheyWere)
{
    const QString unknown = QStringLiteral("s88_p1_1_20260315094500000.dgr");
    const QString broken = QStringLiteral("s77_p9_1_20260315090000000.dgr");
    putWaybill(unknown, QStringLiteral("Ч-1"));
    {
        QFile file(folder + QLatin1Char('/') + broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The cut-short text opens under a known sender's name, so the file is listed even before
        // "Показать все документы" is ticked.
        file.write("RS(0,0,2,2) X(0) Y(0) Vs("); // cut short
    }
    auto* editor = newIncome();
    ASSERT_NE(editor, nullptr);
    const QList<QStringList> before = store.snapshot();
    // The supplier picker closes without choosing, so the unknown file has no supplier to be
    // loaded for.
    GridSelectModal::SetRunner([](TfrmDBGridSelect& dialog) { dialog.CloseSelect(); });
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        dialog.show();
        ASSERT_EQ(dialog.lstDocs->count(), 1); // the broken file's sender is known
        dialog.btnOpen->click();
        // Opening the broken file shows one message and stays on the list page.
        EXPECT_EQ(messages.texts().value(0), QStringLiteral("Не удалось открыть этот документ!"));
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshList);
        dialog.chkShowAll->setChecked(true);
        // The unknown file's row is found by its unrecognised mark, not by its position.
        dialog.lstDocs->setCurrentRow(dialog.lstDocs->item(0)->text().contains(QStringLiteral("НЕ ОПОЗНАНА")) ? 0 : 1);
        dialog.btnOpen->click();
        ASSERT_EQ(dialog.pgcMain->currentWidget(), dialog.tshView);
        // Loading without a chosen supplier shows the second message and keeps the dialog on the
        // view page until reject closes it.
        dialog.btnOk->click(); // no supplier chosen
        EXPECT_EQ(messages.texts().value(1), QStringLiteral("Обязательно надо выбрать поставщика!"));
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshView);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    editor->mnitImportLocal->trigger();
    QApplication::processEvents();
    // Nothing in the store changed, and both files remain, in name order.
    EXPECT_EQ(store.snapshot(), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{broken, unknown}));
}

TEST_F(ExchangeWindowTest, AWaybillReceivedBeforeIsImportedAgainOnlyWhenAsked)
{
    // The supplier's "С-12" of 14.03.2026 is in the store already, written down on the 15th.
    store.exec(
        {QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (1500,1,'С-12','2026-03-14',201)"),
         QStringLiteral("INSERT INTO HISTORY (PRKEY,TYP,LDOC,DAT,NUM,DAT1) VALUES (1,1,1500,'2026-03-15','С-12','2026-03-14')")});
    const QString again = QStringLiteral("s77_p9_1_20260316093000000.dgr");
    putWaybill(again, QStringLiteral("С-12"));
    auto* editor = newIncome();
    ASSERT_NE(editor, nullptr);
    const int key = editor->documentKey();
    const QString asked = QStringLiteral("Документ № С-12 от 14.03.2026 от этого отправителя уже получен (записан 15.03.2026).\r"
                                         "Импортировать его еще раз?");
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        dialog.show();
        dialog.lstDocs->setCurrentRow(0);
        dialog.btnOpen->click();
        // The default answer keeps the window and imports nothing.
        dialog.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Документ уже получен"));
        EXPECT_EQ(messages.shown[0].text, asked);
        EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tshView);
        EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), QStringLiteral("0"));
        // "Да" imports it all the same.
        messages.answer(MessageService::Yes);
        dialog.btnOk->click();
    });
    editor->mnitImportLocal->trigger();
    QApplication::processEvents();
    // The question is shown once for each OK, and after the import both lines are stored and the
    // file is gone.
    EXPECT_EQ(messages.texts(), (QStringList{asked, asked}));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), QStringLiteral("2"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(ExchangeWindowTest, TheBuiltInTestServerIsUsedOnlyAfterTheWarning)
{
    // The settings file names a test server and the store keeps the default.
    reopen({{"FTP", "DefaultServer", "127.0.0.1:9"}});
    auto* editor = newIncome();
    ASSERT_NE(editor, nullptr);
    bool shown = false;
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs&) { shown = true; });
    // Cancel answers the warning, so the dialog never opens. The warning is followed by a message
    // that the operation was stopped.
    messages.answer(MessageService::Cancel);
    editor->mnitImportFtp->trigger();
    EXPECT_FALSE(shown);
    ASSERT_GE(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("ВНИМАНИЕ!"));
    EXPECT_TRUE(
        messages.shown[0].text.startsWith(QStringLiteral("Сейчас программа настроена на подключение к тестовому FTP-серверу.")));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Операция прервана."));
}

} // namespace
