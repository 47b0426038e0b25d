// Sent orders: their journal, their viewer, the supplier choice, and how the
// ordering windows look.
#include "DemandTest.h"

#include "Demand/DemandRegistration.h"
#include "Demand/DocBrowserDemand.h"
#include "Demand/DocDemand.h"
#include "Demand/SelectPostForZakaz.h"
#include "Doc/DocInfo.h"
#include "Doc/Editor/DetailDETAIL.h"
#include "core/Messages.h"
#include "db/Field.h"
#include "Exchange/ImportExportDocs.h"
#include "options/StoreOptions.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "support/Screens.h"
#include "trade/Exchange.h"
#include "trade/Demand.h"
#include "widgets/DBGrid.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// Fixture that adds two sent orders to the shared store, so the journal, viewer and supplier tests
// have documents to find. Both are saved on the fixed clock's day, 15.03.2026.
class DemandDocsTest : public DemandTest {
protected:
    void SetUp() override
    {
        // DemandTest::SetUp fills the store first. The orders below refer to its partner 102 and
        // to goods 1, 2 and 3, so they can only be saved after it.
        DemandTest::SetUp();
        // Two sent orders: to "Метиз" (2 nails, 1.5 of paint) and a printed one.
        first = *trade::SaveSentOrder(*dm, 102,
                                      {{1, QStringLiteral("Гвозди"), Money::fromInt(2), Money(), Money()},
                                       {3, QStringLiteral("Краска"), Money::parse(QStringLiteral("1.5")), Money(), Money()}});
        // The second order has no supplier (trade::NoSupplierPartner) and one line of 10 screws.
        // Saved after the first, it gets number 2, as the journal test expects.
        second = *trade::SaveSentOrder(*dm, trade::NoSupplierPartner,
                                       {{2, QStringLiteral("Шурупы"), Money::fromInt(10), Money(), Money()}});
    }
    void TearDown() override
    {
        // The runner is cleared before windows close. Its lambda captures this test's locals and
        // must not reach a later test.
        SelectPostModal::SetRunner({});
        closeWindows();
        DemandTest::TearDown();
    }

    // Opens the journal for all of March 2026, which holds both orders. It waits for the totals so
    // that qryBrowse is filled when the caller reads it.
    std::unique_ptr<TfrmDocBrowserDemand> openJournal()
    {
        auto page = std::make_unique<TfrmDocBrowserDemand>(*dm);
        page->setPeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        page->resize(1366, 768);
        page->Attach(nullptr);
        EXPECT_TRUE(page->WaitForTotals());
        return page;
    }

    // The viewer has no parent and comes back as a raw pointer. The caller closes it, and
    // TearDown's closeWindows runs after each test.
    TfrmDocDemand* openViewer(int key)
    {
        auto info = std::make_unique<TDocInfo>();
        info->mode = TDocInfo::Existing;
        info->key = key;
        auto* viewer = new TfrmDocDemand(*dm, nullptr);
        viewer->OpenDocument(std::move(info));
        return viewer;
    }

    // Keys of the two orders, taken from SaveSentOrder's results in SetUp.
    int first = 0;
    int second = 0;
};

TEST_F(DemandDocsTest, JournalListsSentOrdersNewestFirstWithoutNew)
{
    auto page = openJournal();
    // "2" comes before "1", so the later order is listed first. The last row's LNAM is the
    // supplier of the first order.
    EXPECT_EQ(columnTexts(*page->qryBrowse, QStringLiteral("NUM")), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(columnTexts(*page->qryBrowse, QStringLiteral("LNAM")).last(), QStringLiteral("Метиз"));
    EXPECT_FALSE(page->actNew->isVisible());
    EXPECT_TRUE(page->pnlPartners->isVisibleTo(page.get()));
    // Filtering on partner 102 leaves only the first order; the second, saved without a supplier,
    // drops out.
    page->SetPartnerFilter(102, QStringLiteral("Метиз"));
    EXPECT_EQ(sortedKeys(*page->qryBrowse), QList<int>{first});
    SaveScreen(*page, QStringLiteral("demand-journal"));

    // "Открыть" opens the sent order in its viewer.
    RegisterDemandPages();
    // OpenDocument returns no window. The test therefore searches the top-level widgets for a
    // TfrmDocDemand after settle lets it appear.
    page->OpenDocument();
    settle();
    TfrmDocDemand* viewer = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<TfrmDocDemand*>(window))
            viewer = found;
    }
    ASSERT_NE(viewer, nullptr);
    // The viewer opens the journal's current row, which after the filter is the first order.
    EXPECT_EQ(viewer->documentKey(), first);
    viewer->close();
    settle();
}

TEST_F(DemandDocsTest, ViewerShowsTheLinesAndOnlyDeletes)
{
    TfrmDocDemand* viewer = openViewer(first);
    EXPECT_EQ(viewer->lblDocName->text(), QStringLiteral("Заказ №"));
    EXPECT_EQ(viewer->edtNum->text(), QStringLiteral("1"));
    EXPECT_EQ(viewer->cmbPartner->lineEdit()->text(), QStringLiteral("Метиз"));
    // Correcting, printing, sorting and history are hidden in the viewer; only deletion stays
    // visible.
    for (QAction* hidden : {viewer->actCorrect, viewer->actPrint, viewer->actSort, viewer->actHistory})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    EXPECT_TRUE(viewer->actDelete->isVisible());
    Query& lines = *viewer->frmDetailMain->qryDetail;
    // Quantities show as saved and in line order: 2 nails and 1.5 of paint.
    EXPECT_EQ(columnTexts(lines, QStringLiteral("KOL")), (QStringList{QStringLiteral("2"), QStringLiteral("1.5")}));
    SaveScreen(*viewer, QStringLiteral("demand-viewer"));

    // The QPointer turns null if the viewer is destroyed while deleting, so the final close runs
    // only on a live window.
    QPointer<TfrmDocDemand> guard(viewer);
    // Deletion asks for confirmation, and the test's message service is told to answer Yes.
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(first)), QStringLiteral("0"));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(first)), QStringLiteral("0"));
    // No stock moved either way.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT KOL FROM KARTS WHERE TVR=3")), QStringLiteral("8"));
    if (guard)
        guard->close();
}

TEST_F(DemandDocsTest, SupplierChoiceListsExchangeSuppliers)
{
    // Both values are filled inside the runner. newEnabled starts true, so the later check proves
    // the dialog disabled its new button.
    QStringList listed;
    bool newEnabled = true;
    // The runner receives the dialog in place of showing it. It records the listed suppliers,
    // presses Choose on the current row and returns the dialog's result.
    SelectPostModal::SetRunner([&](TfrmSelectPostForZakaz& dialog) {
        listed = columnTexts(*dialog.qrySuppliers, QStringLiteral("LNAM"));
        newEnabled = dialog.btnNew->isEnabled();
        SaveScreen(dialog, QStringLiteral("demand-supplier-choice"));
        dialog.btnChoose->click();
        return dialog.result();
    });
    int supplier = 0;
    // Only partner 102 has an EBUFFERID, so it is the one listed and the one chosen.
    EXPECT_TRUE(ChooseOrderSupplier(*dm, nullptr, false, supplier));
    EXPECT_EQ(supplier, 102);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Метиз")});
    EXPECT_FALSE(newEnabled);

    // Without a supplier for exchange and without the right to pick one.
    store.exec(QStringLiteral("UPDATE PARTS SET EBUFFERID=NULL WHERE PRKEY=102"));
    supplier = 0;
    // With EBUFFERID cleared, no supplier qualifies. The false argument allows no other choice, so
    // the call fails with the refusal message.
    EXPECT_FALSE(ChooseOrderSupplier(*dm, nullptr, false, supplier));
    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("Вам отправка запрещена! Обратитесь за помощью к администратору программы."));
}

TEST_F(DemandDocsTest, PaneAtScreenSize)
{
    // With a limit of 20 on the screws and 5 in stock, the automatic order asks for 15. The
    // screenshot therefore shows an order, and the local export item is expected enabled.
    auto pane = openPane();
    pane->ShowAllGoods();
    pane->dinScreen->SetEditText(pane->ColumnOf(QStringLiteral("COL_LIMIT")), pane->RowOfGoods(2), QStringLiteral("20"));
    pane->AutoOrder();
    SaveScreen(*pane, QStringLiteral("demand-pane"));
    EXPECT_TRUE(pane->mnitExportLocal->isEnabled());
}

TEST_F(DemandDocsTest, TheOrderIsSentToTheChosenSupplierThroughTheFolderBuffer)
{
    // The folder lies under the test's root; the option points local sending at it.
    const QString folder = root.path() + QStringLiteral("/Clipboard");
    WriteStoreOption(*dm, QStringLiteral("StoreClipboardDocsPath"), folder);
    // Partner 0's BUFFERID names the sending store in the file name checked below.
    store.exec(QStringLiteral("UPDATE PARTS SET BUFFERID='shop5' WHERE PRKEY=0"));
    auto pane = openPane();
    pane->ShowAllGoods();
    pane->dinScreen->SetEditText(pane->ColumnOf(QStringLiteral("COL_LIMIT")), pane->RowOfGoods(2), QStringLiteral("20"));
    pane->AutoOrder();
    // The order lines are taken before sending, so the file's lines can be compared with them.
    const QList<trade::OrderLine> ordered = pane->OrderLines();
    ASSERT_FALSE(ordered.isEmpty());
    // The count of TYP=13 rows before sending; after sending it must be one higher.
    const QString sentOrdersBefore = store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=13"));

    SelectPostModal::SetRunner([&](TfrmSelectPostForZakaz& dialog) {
        dialog.btnChoose->click(); // "Метиз", the one supplier exchanged with
        return dialog.result();
    });
    // The runner checks the send dialog's title and the order heading and addressee in its
    // preview, then confirms.
    TfrmImportExportDocs::SetModalRunner([&](TfrmImportExportDocs& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Отправить документ в локальный буфер обмена"));
        EXPECT_TRUE(dialog.dinView->data().GetCellText(0, 1).startsWith(QStringLiteral("Заказ №")));
        EXPECT_EQ(dialog.dinView->data().GetCellText(0, 4), QStringLiteral("Кому:    Метиз"));
        dialog.btnOk->click();
    });
    pane->mnitExportLocal->trigger();
    // Reset right after the trigger because the lambda captures this test's locals.
    TfrmImportExportDocs::SetModalRunner({});

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The name starts with the store's BUFFERID "shop5" and the supplier's EBUFFERID "M1".
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("shop5_M1_2_"))) << files[0].toStdString();
    TDingerDataIntermediate grid;
    // The file is read back through the same functions used for received documents.
    trade::LoadExchangeFile(grid, folder + QLatin1Char('/') + files[0]);
    const trade::ReceivedDocument sent = trade::ReadReceivedDocument(grid);
    ASSERT_EQ(sent.lines.size(), ordered.size());
    EXPECT_EQ(sent.lines[0].name, ordered[0].name);
    EXPECT_EQ(sent.lines[0].quantity, ordered[0].quantity);
    // The document date is the fixed clock's day.
    EXPECT_EQ(sent.date, QDate(2026, 3, 15));
    // Sent through the buffer: kept as a sent order ("Demand.AutoCreateDocDemandByBuffer").
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=13")).toInt(), sentOrdersBefore.toInt() + 1);
}
