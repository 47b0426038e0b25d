/*
 * Checks that a stocktaking keeps counting while a scanner plays a hundred codes in a
 * busy-computer rhythm and the focus moves between the comment, the number and the lines. SetUp
 * gives three goods barcodes on top of the InventoryTest store. The test builds the scan steps,
 * and each step's callback records any change to the comment and then moves the focus. After
 * playing, it sums the counted quantities of the new document and compares them with the book
 * quantity plus one piece per scan.
 */
#include "InventoryTestSupport.h"

#include "core/ScanCodes.h"
#include "support/KeyInput.h"
#include "support/ScanPlayer.h"

#include <QLineEdit>

#include <iostream>

namespace {

// A hundred goods counted by a scanner on a busy computer (ScanPlayer), the
// focus moving between the comment and the lines: every scan counts, and
// the comment keeps its text.
class InventoryScanHarnessTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // Milk (101), cake (103) and bread (102) get barcodes, so each of the three codes below
        // finds exactly one goods item.
        store.exec({QStringLiteral("UPDATE TVR SET BARCODE='4006381333931' WHERE PRKEY=101"),
                    QStringLiteral("UPDATE TVR SET BARCODE='4621234567891' WHERE PRKEY=103"),
                    QStringLiteral("UPDATE TVR SET BARCODE='96385074' WHERE PRKEY=102")});
        // The option is set to "-1", which is the value this test code uses for "on".
        WriteStoreOption(*dm, "Option.Inventory.UseGoodsCode", "-1");
    }
};

TEST_F(InventoryScanHarnessTest, AHundredScansWithTheFocusInTheHeaderAndTheLinesAllCount)
{
    auto* editor = open<TfrmDocInventory>();
    editor->resize(1366, 768);
    doctest::FocusInto(editor->edtComment);
    TypeText(editor->edtComment, QStringLiteral("Зал"));
    const QStringList codes = {QStringLiteral("4006381333931"), QStringLiteral("96385074"), QStringLiteral("4621234567891")};
    // The number of scans per goods, by position in codes. Over 100 scans i % 3 gives {34, 33,
    // 33}, so milk should end at 44, bread at 53 and cake at 33.
    int counted[3] = {};
    // The focus cycle: the comment, the number and the grid of lines.
    QList<QWidget*> focus = {editor->edtComment, editor->edtNum, editor->frmDetailMain->dbgrdDetail};
    // The comment's texts each time it changed.
    QStringList comments;
    QList<ScanPlayer::Step> steps;
    for (int i = 0; i < 100; ++i) {
        ++counted[i % 3];
        // Only i is captured by value, so each callback keeps its own index. comments, editor and
        // focus are shared by reference and must outlive play().
        steps.append({codes[i % 3], [&, i] {
                          // A text is appended only when it differs from the last one recorded,
                          // starting from "Зал". An unchanged comment therefore leaves the list
                          // empty.
                          const QString& last = comments.isEmpty() ? QStringLiteral("Зал") : comments.last();
                          if (editor->edtComment->text() != last)
                              comments << editor->edtComment->text();
                          // The focus moves in blocks of ten scans. Scans 0–9 go to the comment,
                          // 10–19 to the number, 20–29 to the grid and 30–39 back to the comment.
                          // For example, i = 57 gives 5 % 3 = 2, which is the grid.
                          focus[(i / 10) % focus.size()]->setFocus();
                      }});
    }
    const ScanPlayer::Figures played = ScanPlayer(3).play(editor, steps);
    settle();
    // The generators start at 1000, so LKOP > 1000 sums only the lines of the stocktaking made
    // here and leaves out the stock document 500.
    const QString milk = count("SELECT SUM(KOL) FROM DETAIL WHERE TVR=101 AND LKOP>1000");
    const QString bread = count("SELECT SUM(KOL) FROM DETAIL WHERE TVR=102 AND LKOP>1000");
    const QString cake = count("SELECT SUM(KOL) FROM DETAIL WHERE TVR=103 AND LKOP>1000");
    // The figures are printed for information only; the expectations below decide the result.
    std::cout << "stocktaking: " << played.codes << " scans (" << played.longPauses << " pauses of 30-80 ms, " << played.splits
              << " split by 150 ms), counted " << milk.toStdString() << ", " << bread.toStdString() << ", " << cake.toStdString()
              << " (book 10, 20, 0), " << comments.size() << " typed into fields" << std::endl;

    // The book quantities (milk 10, bread 20, no cake) and one piece a scan.
    EXPECT_EQ(milk, QString::number(10 + counted[0]));
    EXPECT_EQ(bread, QString::number(20 + counted[1]));
    EXPECT_EQ(cake, QString::number(counted[2]));
    // On failure, every text that leaked into the comment is shown, joined by " | ".
    EXPECT_TRUE(comments.isEmpty()) << comments.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Зал"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

} // namespace
