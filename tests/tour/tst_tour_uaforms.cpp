// A Ukrainian printed form as a person reaches it: the main window's
// "Расход" journal, the document in its editor, "Печать", the form chosen
// in the print-mode dialog with the preview asked for, and the preview on
// top, saved as a picture (test-output/screens/tour-uaform-*.png).
#include "forms/store/tst_mainwindow_support.h"

#include "Doc/Browsers/DBGridBrowser.h"
#include "Doc/DocRegistration.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "print/forms/SelectPrintType.h"
#include "support/Screens.h"
#include "widgets/WindowBases.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Fixture for a store whose own firm and buyer carry Ukrainian details, used to reach the tax
// invoice preview.
class UaFormPreviewTest : public MainWindowTest {
protected:
    UaFormPreviewTest() : MainWindowTest(0) { }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The document pages are registered once per process through the static's initializer.
        static const bool registered = [] {
            RegisterDocPages();
            return true;
        }();
        static_cast<void>(registered);
        // The firm with key 0 is rewritten rather than inserted. The generators are moved to 2000,
        // past every inserted key, so rows created while the test runs do not collide with them.
        store.exec({
            QStringLiteral(
                "UPDATE PARTS SET LNAM='ТОВ Ґудзик і Їжак', CITY='Київ', ADDRESS='вул. Єлизаветинська, 3', TEL='044-555', "
                "INDN='123456789012', RS='26001234567', INBANK='ПриватБанк', INCITY='Київ', MFO='305299', ID='34567890', "
                "NUMS='200123' WHERE PRKEY=0"),
            QStringLiteral(
                "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,ADDRESS,INDN) VALUES (202,2,'ПП Покупець','Львів','032-123',"
                "'пл. Ринок, 1','9876543210')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,KVED) "
                           "VALUES (101,'Молоко пастеризоване 2,5%','л',0,0,0,0,1,'0401201100')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS,KVED) "
                           "VALUES (102,'Борошно пшеничне вищий ґатунок','кг',0,0,0,0,1,'1101001500')"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (1002,2,'17','2026-03-12',202,90,114)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1003,1002,101,2,35,20,42)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (1004,1002,102,1,20,50,30)"),
            QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 2000"),
            QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 2000"),
        });
        // The standard forms straight away, without the question of which kind.
        WriteStoreOption(*dm, OptionName::PrintUseZOMGReports, "0");
    }

    // The QPointers are collected first and checked before each close. Closing one window may
    // destroy another, and that pointer then turns null and is skipped.
    void TearDown() override
    {
        // The windows left open, the main window last (closing one may take others with it).
        QList<QPointer<QWidget>> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != window.get())
                shown << top;
        for (const QPointer<QWidget>& top : shown)
            if (top)
                top->close();
        QApplication::processEvents();
        settle();
        MainWindowTest::TearDown();
    }
};

TEST_F(UaFormPreviewTest, TheTaxInvoiceOpensInThePreviewFromTheIssueEditor)
{
    TfrmMain& w = open();
    w.resize(1366, 768);
    showActive(w);
    QAction* issues = w.item(QStringLiteral("mnitIssue"));
    ASSERT_NE(issues, nullptr);
    issues->trigger();
    QApplication::processEvents();
    auto* journal = qobject_cast<TfrmDBGridBrowser*>(w.currentPane());
    ASSERT_NE(journal, nullptr) << currentClass().toStdString();
    // 1002 is the only document of type 2 inserted in SetUp.
    ASSERT_EQ(journal->currentKey(), 1002);
    journal->OpenDocument();
    QApplication::processEvents();
    // The editor is looked up among the top-level windows by its class name. If several match, the
    // last one found is kept.
    TfrmRun* editor = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* run = qobject_cast<TfrmRun*>(top); run && run->isVisible() && run->className() == u"TfrmDocOperDetailIssue")
            editor = run;
    ASSERT_NE(editor, nullptr);
    QAction* print = nullptr;
    for (QAction* action : editor->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Печать") && action->isEnabled())
            print = action;
    ASSERT_NE(print, nullptr);

    const QString caption = QStringLiteral("Налоговая накладная (Украина)");
    QPointer<TfrmSelectPrintType> dialog;
    QStringList offered;
    bool chosen = false, previewSeen = false;
    int ticks = 0;
    QTimer poll;
    poll.setInterval(25);
    // print->trigger() blocks in the dialog's and the preview's own event loops, so this timer
    // does the clicking from inside them. The order is: the dialog is handled once, then the
    // preview is looked at and closed, then the dialog, modal again, is rejected so the trigger
    // returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<TfrmSelectPrintType*>(modal); d && !chosen) {
            dialog = d;
            chosen = true;
            for (int i = 0; i < d->count(); ++i) {
                offered << d->entry(i)->text();
                if (d->entry(i)->text() == caption)
                    d->entry(i)->setChecked(true);
            }
            d->noPreviewBox()->setChecked(false);
            SaveScreenAsShown(*d, QStringLiteral("tour-uaform-dialog"));
            // Pressed from the event loop: the preview runs a loop of its own.
            QTimer::singleShot(0, d->printButton(), &QPushButton::click);
        } else if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal); preview && !previewSeen) {
            // The preview must be the modal widget on four polls, about 100 ms, before it is
            // looked at.
            if (++ticks < 4) // shown and painted for a moment
                return;
            previewSeen = true;
            EXPECT_EQ(preview->windowTitle(), caption);
            EXPECT_EQ(QApplication::activeWindow(), preview);
            EXPECT_GT(preview->width(), 0);
            SaveScreenAsShown(*preview, QStringLiteral("tour-uaform-preview-TqrepIssue_ua_TAX"));
            preview->reject();
        } else if (modal && modal == dialog.data() && previewSeen) {
            dialog->reject();
        }
    });
    poll.start();
    print->trigger();
    // This is reached only once every modal loop has ended. If the dialog never appeared, chosen
    // stays false and the expectation below fails.
    poll.stop();
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(previewSeen);
    // All five Ukrainian forms must be offered, not only the one previewed.
    for (const char* c :
         {"Расходная накладная (Украина)", "Расходная накладная с НДС (Украина)",
          "Расходная товарно-транспортная накладная (Украина)", "Счет-фактура (Украина)", "Налоговая накладная (Украина)"})
        EXPECT_TRUE(offered.contains(QString::fromUtf8(c))) << c;
    // No message box may have been shown on the whole path from the journal to the preview.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
}

} // namespace
