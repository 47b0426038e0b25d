// The services price list: its journal, its editor, the services picker and
// the quick-add dialog; a written line sets the service's stock price.
#include "support/DocEditorTestSupport.h"

#include "Doc/Income/DocBrowserIncome.h"
#include "Doc/Usluga/DocBrowserUsluga.h"
#include "Doc/Usluga/DocOperDetailUsluga.h"
#include "PrjForms/Vocs/VocsInsertUsluga.h"
#include "Pick/Karts.h"
#include "support/Screens.h"

#include "options/StoreOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Services: delivery (301) and assembly (302); a hidden one (303).
class UslugaTest : public DocEditorTest {
protected:
    // Barcodes are switched off, and three services (USLUG = 1) are seeded. The generators at 1000
    // keep the keys the tests create clear of the seeded rows.
    void SetUp() override
    {
        DocEditorTest::SetUp();
        WriteStoreOption(*dm, "Use_Barcodes", "0");
        store.exec(
            {QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"), QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 1000"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (301,'Доставка','',0,0,0,1,0)"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (302,'Монтаж','',0,0,0,1,0)"),
             QStringLiteral(
                 "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (303,'?Доставка старая','',0,0,0,1,0)")});
    }

    // Returns a function-local static, so the reference stays valid for every caller.
    static const QString& panel()
    {
        static const QString name = QStringLiteral("TfrmKibitzDBGridTvrUsluga");
        return name;
    }

    // A new price list with one line: the service picked by the filter at the price.
    int writePriceList(const QString& filter, const QString& price)
    {
        // Opens a new editor, picks the service matching the filter into the lines and types the
        // price into PROD.
        auto* editor = open<TfrmDocOperDetailUsluga>();
        enterLinesAndPick(*editor, panel(), filter);
        typeIntoCell(*editor->frmDetailMain, "PROD", price);
        // The key is read before actSave, so the caller can query the written document's rows by
        // key.
        const int key = editor->documentKey();
        editor->actSave->trigger();
        settle();
        return key;
    }

    // A service that was never listed has no stock card, and the price is then the default
    // Money().
    Money price(int service) const { return TfrmKarts::StockPrice(*dm, service); }
};

// A new price list has no partner group and shows only the name and price columns. Saving writes
// TYP 1 and LPART -3 with both dates on the same day, and the document appears in the services
// journal but not in the income journal.
TEST_F(UslugaTest, ANewPriceListBelongsToTheSupplierOfServicesAndItsOwnJournal)
{
    auto* editor = open<TfrmDocOperDetailUsluga>();
    EXPECT_FALSE(editor->grpPartner->isVisible());
    TDBGrid* grid = editor->frmDetailMain->dbgrdDetail;
    QStringList shown;
    for (int c = 0; c < grid->gridColumnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            shown << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, (QStringList{"Наименование", "Цена"}));
    SaveScreen(*editor, QStringLiteral("services-price-list"));
    const int key = editor->documentKey();
    editor->edtComment->setText(QStringLiteral("с марта"));
    editor->actSave->trigger();
    settle();
    // ETC holds the comment as "COMMENT=<text>" ended by the character 0x01.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP, LPART, DAT1, DAT2, ETC FROM OPER WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{
                  {"1", "-3", "2026-03-15T00:00:00", "2026-03-15T00:00:00", QStringLiteral("COMMENT=с марта") + QChar(0x01)}}));

    // Sets a one-month period and fetches every row. Each row comes back as its cells joined by
    // '|', so a missing column shows up as an empty field.
    const auto listed = [&](TfrmDocBrowserOper& page) {
        page.setPeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        page.resize(1366, 768);
        page.Attach(nullptr);
        page.qryBrowse->fetchAll();
        QStringList rows;
        for (int row = 0; row < page.dbgrdBrowse->model()->rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < page.dbgrdBrowse->gridColumnCount(); ++c)
                cells << page.dbgrdBrowse->model()->index(row, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    };
    TfrmDocBrowserUsluga services(*dm);
    EXPECT_EQ(listed(services), QStringList{"15.03.2026||с марта"});
    EXPECT_EQ(services.editorClassName(), "TfrmDocOperDetailUsluga");
    SaveScreen(services, QStringLiteral("services-journal"));
    // The income journal lists nothing for the same month, so the price list appears only in its
    // own journal.
    TfrmDocBrowserIncome income(*dm);
    EXPECT_EQ(listed(income), QStringList());
}

// The service's stock price follows the most recently written price list. Neither the document
// date nor deleting the list changes it.
TEST_F(UslugaTest, TheLatestWrittenLineSetsTheServicesPrice)
{
    EXPECT_EQ(price(301), Money()); // never listed: no stock card
    const int first = writePriceList(QStringLiteral("Дост"), QStringLiteral("150"));
    EXPECT_EQ(price(301), Money::fromInt(150));
    // The written line has quantity 0; only the price takes effect.
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE LKOP=" + QString::number(first)), "0");
    EXPECT_EQ(price(302), Money());

    // A later price list dated earlier still decides.
    const int second = writePriceList(QStringLiteral("Дост"), QStringLiteral("120"));
    // The second list is backdated before the first, yet its 120 still decides.
    store.exec(QStringLiteral("UPDATE OPER SET DAT1='2026-01-01' WHERE PRKEY=%1").arg(second));
    EXPECT_EQ(price(301), Money::fromInt(120));

    // Deleting a price list keeps the prices it set.
    auto* editor = open<TfrmDocOperDetailUsluga>(second);
    // Queues the Yes answer for the delete confirmation.
    messages.answer(MessageService::Yes);
    editor->actDelete->trigger();
    settle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE PRKEY=" + QString::number(second)), "0");
    EXPECT_EQ(price(301), Money::fromInt(120));
}

// Typing a name the catalogue lacks and pressing Return asks whether to create it. Yes opens the
// quick-add dialog, which hides chkMinus, and the new row is stored as a service with MINUS = 0.
TEST_F(UslugaTest, AServiceTypedThatIsNotInTheCatalogIsCreatedAsAService)
{
    auto* editor = open<TfrmDocOperDetailUsluga>();
    messages.answer(MessageService::Yes);
    // The runner is installed before the picker opens, because the dialog is run modally from
    // inside the picker.
    VocsModal::SetRunner([](QWidget& window) {
        auto& dialog = dynamic_cast<TfrmVocsInsertUsluga&>(window);
        EXPECT_EQ(dialog.windowTitle(), "Добавить новую услугу");
        EXPECT_FALSE(dialog.chkMinus->isVisible());
        dialog.btnOK->click();
    });
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    // Focusing the grid opens the services picker as a top-level window, and the test finds it by
    // the panel name.
    QWidget* picker = doctest::FindTopLevel(panel());
    ASSERT_NE(picker, nullptr);
    auto* edit = picker->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    TypeText(edit, QStringLiteral("Уборка"));
    PressKey(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(messages.texts(), QStringList{"Создать новое наименование?"});
    EXPECT_EQ(store.rows(QStringLiteral("SELECT USLUG, MINUS FROM TVR WHERE LNAM='Уборка'")), (QList<QStringList>{{"1", "0"}}));
    closeEditor(editor);
}

} // namespace
