// A bounded, seeded fuzz of exchange file names and contents: no crash, no
// name that reaches outside the buffer, and every file imported whole or not
// at all.
#include "ExchangeStores.h"

#include "core/UserError.h"

#include <QFile>
#include <QRandomGenerator>

using namespace trade;

TEST(ExchangeFuzz, NamesNeverLeaveTheBuffer)
{
    // A fixed seed makes the 20000 names the same on every run, so a failing name can be
    // reproduced.
    QRandomGenerator random(20240301);
    // The alphabet mixes characters that are valid in a name with path separators, whitespace, a
    // non-ASCII letter, and characters forbidden in Windows names.
    const QString alphabet = QStringLiteral("sp019_._/\\.dgrDGR \t\r\nЖ:*?");
    const QString valid = QStringLiteral("s1_p2_1_20240301101112123.dgr");
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        QString name;
        // Odd iterations make 1 to 3 edits to a valid name. Even ones build a random string of 0
        // to 39 characters, which may be empty.
        if (i % 2) {
            name = valid;
            const int edits = 1 + random.bounded(3);
            for (int e = 0; e < edits; ++e) {
                // at ranges over 0..size. At size, an insert appends, a replacement is skipped
                // because there is no character there, and a remove does nothing.
                const int at = random.bounded(name.size() + 1);
                const QChar c = alphabet[random.bounded(alphabet.size())];
                switch (random.bounded(3)) {
                case 0:
                    name.insert(at, c);
                    break;
                case 1:
                    if (at < name.size())
                        name[at] = c;
                    break;
                default:
                    name.remove(at, 1);
                    break;
                }
            }
        } else {
            const int length = random.bounded(40);
            for (int k = 0; k < length; ++k)
                name += alphabet[random.bounded(alphabet.size())];
        }
        const auto parsed = ParseExchangeFileName(name);
        if (!parsed)
            continue;
        ++accepted;
        // Every accepted name is free of both separators and of a leading dot.
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
            << name.toStdString();
        // Rebuilding the name from its parsed parts must give back the name exactly, so only the
        // canonical form is accepted. A kind written with a leading zero, for example, would not
        // match QString::number.
        EXPECT_EQ(parsed->sender + QLatin1Char('_') + parsed->receiver + QLatin1Char('_') + QString::number(parsed->kind)
                      + QLatin1Char('_') + parsed->stamp + QStringLiteral(".dgr"),
                  name);
    }
    // At least one name must pass, or the checks above never ran.
    EXPECT_GT(accepted, 0);
}

TEST_F(ExchangeStoresTest, MutatedFilesImportWholeOrNotAtAll)
{
    FolderExchangeBuffer buffer(root.path() + QStringLiteral("/Clipboard"));
    const QString sent = sendWaybill(buffer);
    // The sent file's bytes, read once, are the starting point for every mutation.
    QFile file(buffer.Fetch(sent));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    // Fragments of the exchange text syntax and extreme numbers, inserted whole so that mutations
    // reach the parser rather than only failing on the first byte.
    const QList<QByteArray> tokens = {"Vn(",
                                      "Vs(",
                                      "Sd(",
                                      ")",
                                      "(",
                                      "\x01",
                                      "IO_ROW_DETAIL=Y",
                                      "RS(99999,99999,9,9)",
                                      "X(-1)",
                                      "Y(2147483647)",
                                      "_MCR(MAX_QUANT_ROWS=1)",
                                      "ExecSQL()",
                                      "\\",
                                      "\x00"};
    QRandomGenerator random(71);
    int imported = 0;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes = whole;
        // Each variant gets 1 to 4 edits: insert a token, overwrite one byte with any value from 0
        // to 255, remove 0 to 19 bytes, or truncate at at.
        const int edits = 1 + random.bounded(4);
        for (int e = 0; e < edits; ++e) {
            const int at = random.bounded(bytes.size() + 1);
            switch (random.bounded(4)) {
            case 0:
                bytes.insert(at, tokens[random.bounded(tokens.size())]);
                break;
            case 1:
                if (at < bytes.size())
                    bytes[at] = char(random.bounded(256));
                break;
            case 2:
                bytes.remove(at, random.bounded(20));
                break;
            default:
                bytes = bytes.left(at);
                break;
            }
        }
        const QString before = otherStore.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL"));
        const QString goodsBefore = otherStore.scalar(QStringLiteral("SELECT COUNT(*) FROM TVR"));
        // lines stays -1 until the document is read. A refusal sets it to 0, so DETAIL must keep
        // its count. A successful import must add exactly the document's line count: all of the
        // document or nothing.
        int lines = -1;
        try {
            TDingerDataIntermediate grid;
            LoadExchangeText(grid, bytes);
            const ReceivedDocument doc = ReadReceivedDocument(grid);
            lines = int(doc.lines.size());
            ImportExchangeDocument(*other, doc, {2001, ExchangeKind::Waybill, 0, QString(), {}});
            ++imported;
        } catch (const std::exception&) {
            ++refused;
            lines = 0;
            // Refused: the store is as it was.
            EXPECT_EQ(otherStore.scalar(QStringLiteral("SELECT COUNT(*) FROM TVR")), goodsBefore) << i;
        }
        EXPECT_EQ(otherStore.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL")).toInt(), before.toInt() + lines) << i;
    }
    // Every one of the 300 variants either imported or was refused, and at least one was refused.
    EXPECT_EQ(imported + refused, 300);
    EXPECT_GT(refused, 0);
}
