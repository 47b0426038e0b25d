#include "InventoryTestSupport.h"

#include "core/ScanCodes.h"
#include "support/KeyInput.h"
#include "support/ScanPlayer.h"
#include "widgets/ScanDetector.h"

#include <QLineEdit>

#include <iostream>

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

// A hundred goods counted by a scanner on a busy computer (ScanPlayer), the
// focus moving between the comment, the number and the lines: every scan
// counts, and the comment keeps its text.
TEST_F(InventoryScanTest, AHundredScansWithTheFocusInTheHeaderAndTheLinesAllCount)
{
    auto* editor = open<TfrmDocInventory>();
    editor->resize(1366, 768);
    doctest::FocusInto(editor->edtComment);
    TypeText(editor->edtComment, QStringLiteral("Зал"));
    // Milk, bread weighed on a scale (1 kg a label) and cake.
    const QString bread = QStringLiteral("201234501000");
    const QStringList codes = {QStringLiteral("4006381333931"), bread + QString::number(scancode::EanCheckDigit(bread)),
                               QStringLiteral("4621234567891")};
    int counted[3] = {};
    QList<QWidget*> focus = {editor->edtComment, editor->edtNum, editor->frmDetailMain->dbgrdDetail};
    // The comment's texts each time it changed.
    QStringList comments;
    QList<ScanPlayer::Step> steps;
    for (int i = 0; i < 100; ++i) {
        ++counted[i % 3];
        steps.append({codes[i % 3], [&, i] {
                          const QString& last = comments.isEmpty() ? QStringLiteral("Зал") : comments.last();
                          if (editor->edtComment->text() != last)
                              comments << editor->edtComment->text();
                          focus[(i / 10) % focus.size()]->setFocus();
                      }});
    }
    const ScanPlayer::Figures played = ScanPlayer(3).play(editor, steps);
    settle();
    const QString milk = count("SELECT SUM(KOL) FROM DETAIL WHERE TVR=101 AND LKOP>1000");
    const QString weighed = count("SELECT SUM(KOL) FROM DETAIL WHERE TVR=102 AND LKOP>1000");
    const QString cake = count("SELECT SUM(KOL) FROM DETAIL WHERE TVR=103 AND LKOP>1000");
    std::cout << "stocktaking: " << played.codes << " scans (" << played.longPauses << " pauses of 30-80 ms, " << played.splits
              << " split by 150 ms), counted " << milk.toStdString() << ", " << weighed.toStdString() << ", "
              << cake.toStdString() << " (book 10, 20, 0), " << comments.size() << " typed into fields" << std::endl;

    // The book quantities (milk 10, bread 20, no cake) and one piece (or kilogram) a scan.
    EXPECT_EQ(milk, QString::number(10 + counted[0]));
    EXPECT_EQ(weighed, QString::number(20 + counted[1]));
    EXPECT_EQ(cake, QString::number(counted[2]));
    EXPECT_TRUE(comments.isEmpty()) << comments.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Зал"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

} // namespace
