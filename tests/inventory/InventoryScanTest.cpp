#include "InventoryTestSupport.h"

#include "core/ScanCodes.h"
#include "support/KeyInput.h"
#include "widgets/ScanDetector.h"

#include <QLineEdit>

namespace {

// A scanner counts goods in a stocktaking wherever the focus is: each scan
// adds one piece (a weight code its weight) to the counted quantity.
class InventoryScanTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        store.exec({QStringLiteral("UPDATE TVR SET BARCODE='4006381333931' WHERE PRKEY=101"),
                    QStringLiteral("UPDATE TVR SET BARCODE='4621234567891' WHERE PRKEY=103"),
                    QStringLiteral("UPDATE TVR SET BARCODE='12345' WHERE PRKEY=102")});
        WriteStoreOption(*dm, "Option.Inventory.UseGoodsCode", "-1");
    }

    void scan(QWidget* window, const QString& code)
    {
        m_clock = TimedKeys(window, code + QLatin1Char('\n'), m_clock + 1000, 4);
        settle();
    }

    quint64 m_clock = 9'000'000;
};

TEST_F(InventoryScanTest, ScansAddToTheCountAndTheFocusedFieldKeepsItsText)
{
    auto* editor = open<TfrmDocInventory>();
    editor->resize(1366, 768);
    doctest::FocusInto(editor->edtComment);
    TypeText(editor->edtComment, QStringLiteral("Зал"));
    scan(editor, QStringLiteral("4006381333931"));
    scan(editor, QStringLiteral("4006381333931"));
    scan(editor, QStringLiteral("2012345012509")); // bread by weight: 1.25
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=101 AND LKOP>1000"), "12");
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=102 AND LKOP>1000"), "21.25");
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Зал"));
    EXPECT_EQ(QApplication::focusWidget(), editor->edtComment);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    // The cake has a line without a book quantity: it is counted too.
    scan(editor, QStringLiteral("4621234567891"));
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=103 AND LKOP>1000"), "1");
    // Unknown codes and codes read wrong are said with the code.
    scan(editor, QStringLiteral("4600000000008"));
    scan(editor, QStringLiteral("4006381333932"));
    EXPECT_EQ(messages.texts(),
              (QStringList{scancode::UnknownCodeText(QStringLiteral("4600000000008")),
                           scancode::BadCheckDigitText(QStringLiteral("4006381333932"))}));
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=101 AND LKOP>1000"), "12");
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Зал"));
}

} // namespace
