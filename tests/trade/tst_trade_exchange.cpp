// Documents passed between two stores through a folder: names, senders,
// the grids written and read, the import with goods found and created, and
// files that must be refused with nothing imported.
#include "ExchangeStores.h"

#include "core/UserError.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "trade/Exchange.h"
#include "trade/ExchangeBuffer.h"

#include <QDir>
#include <QFile>

using namespace trade;

// An accepted name is sender, receiver, kind, a 17-digit time and ".dgr", separated by
// underscores, with the identifiers made of Latin letters and digits. Paths, an upper-case
// extension, spaces, Cyrillic, line breaks and added text are all rejected.
TEST(ExchangeNames, OnlyTheProgramsOwnFormIsAccepted)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"s123_p15_1_20240301101112123.dgr", true},
        {"ABC9_p2_2_20240301101112123.dgr", true},
        {"s123_p15_3_20240301101112123.dgr", false}, // no such kind
        {"s123_p15_1_2024030110111212.dgr", false}, // 16 digits
        {"s123_p15_1_20240301101112123.dgr.exe", false},
        {"../s123_p15_1_20240301101112123.dgr", false},
        {"s1/../p15_1_20240301101112123.dgr", false},
        {"s123_p_15_1_20240301101112123.dgr", false},
        {"s123_p15_1_20240301101112123.DGR", false},
        {"s12 3_p15_1_20240301101112123.dgr", false},
        {"/etc/passwd", false},
        {"", false},
        {"сч_p15_1_20240301101112123.dgr", false},
        {"s123_p15_1_20240301101112123.dgr\n", false},
        {"s123_p15_1_20240301101112123.dgr\r\nDELE x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsExchangeFileName(QString::fromUtf8(c.name)), c.accepted) << c.name;

    // The time is written as year, month, day, hours, minutes, seconds and milliseconds:
    // 2024-03-01 10:11:12.123 gives 20240301101112123. Waybill is kind 1.
    const QString made = MakeExchangeFileName(QStringLiteral("s7"), QStringLiteral("p15"), ExchangeKind::Waybill,
                                              QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12, 123)));
    EXPECT_EQ(made, QStringLiteral("s7_p15_1_20240301101112123.dgr"));
    const auto parsed = ParseExchangeFileName(made);
    ASSERT_TRUE(parsed);
    // The exchange key is receiver then sender: p15_s7.
    EXPECT_EQ(parsed->exchangeKey(), QStringLiteral("p15_s7"));
    // With no partner name, the caption says the sender is not recognised; with a name, it shows
    // it after "от". The time is shown only to the minute.
    EXPECT_EQ(ExchangeListCaption(ExchangeKind::Waybill, *parsed, QString()),
              QStringLiteral("Приходная накладная  === НЕ ОПОЗНАНА!!! ===    [ дата и время выкладывания: 2024/03/01  10:11 ]"));
    EXPECT_EQ(ExchangeListCaption(ExchangeKind::Order, *parsed, QStringLiteral("Склад")),
              QStringLiteral("Заявка  === от Склад ===    [ дата и время выкладывания: 2024/03/01  10:11 ]"));
}

TEST_F(ExchangeStoresTest, OwnIdentifierIsMadeOnceAndExportIdentifierIsPPlusKey)
{
    // The own identifier starts with 's' and a second call returns the same one, so it is kept
    // after the first.
    const QString own = OwnExchangeId(*dm);
    EXPECT_TRUE(own.startsWith(QLatin1Char('s'))) << own.toStdString();
    EXPECT_EQ(OwnExchangeId(*dm), own);
    // A partner has no export identifier until MakeExportExchangeId gives it "p" plus its key. Key
    // 0 has none.
    EXPECT_EQ(ExportExchangeId(*dm, 101), QString());
    EXPECT_EQ(MakeExportExchangeId(*dm, 101), QStringLiteral("p101"));
    EXPECT_EQ(ExportExchangeId(*dm, 101), QStringLiteral("p101"));
    EXPECT_EQ(ExportExchangeId(*dm, 0), QString());

    struct Case {
        const char* typed;
        const char* message;
    };
    // Partner 102 gets TAKEN1, so typing that identifier counts as a duplicate.
    store.exec(QStringLiteral("UPDATE PARTS SET BUFFERID='TAKEN1' WHERE PRKEY=102"));
    // An empty message means accepted, and the blank entry passes too. Underscores and Cyrillic
    // letters are refused.
    const Case cases[] = {
        {"abc123", ""},
        {"  ", ""},
        {"ab_c", "Идентификатор должен иметь только английские буквы и цифры. Операция прервана."},
        {"склад", "Идентификатор должен иметь только английские буквы и цифры. Операция прервана."},
        {"TAKEN1", "Такой идентификатор уже есть. Введите другой - УНИКАЛЬНЫЙ!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckOwnExchangeId(*dm, QString::fromUtf8(c.typed)), QString::fromUtf8(c.message)) << c.typed;
}

TEST_F(ExchangeStoresTest, WaybillTravelsFromOneStoreToTheOtherAndOrderComesBack)
{
    // Store A (dm) sends its waybill to buyer 103, which is store B.
    const QString folder = root.path() + QStringLiteral("/Clipboard");
    FolderExchangeBuffer buffer(folder);
    // The file lands in the folder under a name whose sender is A's own identifier and whose
    // receiver is p103.
    const QString sent = sendWaybill(buffer);
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + sent));
    const auto name = ParseExchangeFileName(sent);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->sender, OwnExchangeId(*dm));
    EXPECT_EQ(name->receiver, QStringLiteral("p103"));
    EXPECT_EQ(name->kind, 1);

    // B does not know the sender: nothing listed without "show all".
    EXPECT_TRUE(ListExchangeFiles(*other, buffer, ExchangeKind::Waybill, false).isEmpty());
    EXPECT_TRUE(ListExchangeFiles(*other, buffer, ExchangeKind::Order, true).isEmpty());
    QStringList captions;
    const QList<TNameImportFile> all = ListExchangeFiles(*other, buffer, ExchangeKind::Waybill, true, &captions);
    ASSERT_EQ(all.size(), 1);
    // With show-all, the unknown sender has partner key 0 and the caption carries the
    // not-recognised text.
    EXPECT_EQ(all[0].PartnerKey, 0);
    EXPECT_TRUE(captions[0].contains(QStringLiteral("  === НЕ ОПОЗНАНА!!! === ")));

    // B reads it and imports it into a new incoming document for supplier 101.
    const ReceivedDocument received = readFile(buffer, all[0].FileName);
    EXPECT_EQ(received.number, QStringLiteral("A-17"));
    EXPECT_EQ(received.date, QDate(2024, 3, 5));
    ASSERT_EQ(received.lines.size(), 2);
    // Imported into B's empty document 2001 as a waybill of supplier 101, with the file's exchange
    // key and no pricing.
    const ReceivedDocument imported
        = ImportExchangeDocument(*other, received, {2001, ExchangeKind::Waybill, 101, all[0].ExchangeKey, {}});
    EXPECT_EQ(imported.partner, 101);
    // "Молоко" "л" was in B's catalog; "Кефир" "шт" is created with its code.
    EXPECT_EQ(imported.lines[0].goods, 501);
    // The created goods take the barcode sent with them, and zero USLUG and MINUS.
    EXPECT_EQ(otherStore.rows(
                  QStringLiteral("SELECT LNAM,EI,BARCODE,USLUG,MINUS FROM TVR WHERE PRKEY=%1").arg(imported.lines[1].goods)),
              (QList<QStringList>{{QStringLiteral("Кефир"), QStringLiteral("шт"), QStringLiteral("4820001"), QStringLiteral("0"),
                                   QStringLiteral("0")}}));
    // The lines keep A's quantities and prices: 3 at 40.5 and 2.5 at 12.
    EXPECT_EQ(otherStore.rows(QStringLiteral("SELECT TVR,KOL,UCH,PROD FROM DETAIL WHERE LKOP=2001 ORDER BY PRKEY")),
              (QList<QStringList>{{QStringLiteral("501"), QStringLiteral("3"), QStringLiteral("40.5"), QStringLiteral("40.5")},
                                  {QString::number(imported.lines[1].goods), QStringLiteral("2.5"), QStringLiteral("12"),
                                   QStringLiteral("12")}}));
    // The header takes A's number and date and the supplier chosen at import.
    EXPECT_EQ(otherStore.rows(QStringLiteral("SELECT NUM,DAT1,LPART FROM OPER WHERE PRKEY=2001")),
              (QList<QStringList>{{QStringLiteral("A-17"), QStringLiteral("2024-03-05T00:00:00"), QStringLiteral("101")}}));
    // The sender is now recognised by B, and the file leaves the buffer.
    EXPECT_EQ(otherStore.scalar(QStringLiteral("SELECT BUFFERID FROM PARTS WHERE PRKEY=101")), all[0].ExchangeKey);
    captions.clear();
    const QList<TNameImportFile> known = ListExchangeFiles(*other, buffer, ExchangeKind::Waybill, false, &captions);
    ASSERT_EQ(known.size(), 1);
    EXPECT_EQ(known[0].PartnerKey, 101);
    EXPECT_TRUE(captions[0].startsWith(QStringLiteral("Приходная накладная  === от Молокозавод === ")));
    // Remove deletes the file from the folder, leaving the buffer empty.
    buffer.Remove(known[0].FileName);
    EXPECT_TRUE(buffer.Names().isEmpty());

    // Back: B orders from its supplier 101 (store A) ...
    ExchangeDocument order;
    order.kind = ExchangeKind::Order;
    order.number = QStringLiteral("З-3");
    order.date = QDate(2024, 3, 6);
    order.receiverName = QStringLiteral("Молокозавод");
    // One line of 10 of milk in litres; the remaining fields are left empty.
    order.lines = {{QStringLiteral("Молоко"), QStringLiteral("л"), {}, Money::fromInt(10), {}, {}, QStringLiteral("0.##")}};
    TDingerDataIntermediate orderGrid;
    BuildExchangeGrid(orderGrid, order);
    // The name carries receiver p101 and kind 2, for an order.
    const QString back = SendExchangeDocument(*other, buffer, ExchangeKind::Order, 101, orderGrid);
    EXPECT_TRUE(back.contains(QStringLiteral("_p101_2_")));
    // ... and A takes it as a request of buyer 103, found or assigned.
    const QList<TNameImportFile> requests = ListExchangeFiles(*dm, buffer, ExchangeKind::Order, true);
    ASSERT_EQ(requests.size(), 1);
    const ReceivedDocument request = readFile(buffer, requests[0].FileName);
    ASSERT_EQ(request.lines.size(), 1);
    // The order carried no purchase price, so it reads as zero.
    EXPECT_EQ(request.lines[0].purchasePrice, Money());
    // The buyer got milk before with a 5 % discount.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP) VALUES (3001,9)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (3002,2,'2024-03-04',103)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (90,3002,501,1,40.5,5,38.475)")});
    ImportExchangeDocument(*dm, request, {3001, ExchangeKind::Order, 103, requests[0].ExchangeKey, RequestPricing(*dm)});
    // Priced as the request editor prices a line: the stock price with the buyer's last percent.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT D.KOL,D.KOL2,D.INT1,T.LNAM,D.UCH,D.PERC,D.PROD FROM DETAIL D "
                                        "JOIN TVR T ON T.PRKEY=D.TVR WHERE D.LKOP=3001")),
              (QList<QStringList>{{QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Молоко"),
                                   QStringLiteral("40.5"), QStringLiteral("5"),
                                   QStringLiteral("38.48")}})); // the store rounds sale prices
    // That import also taught A the sender, so the order is now listed without show-all under
    // buyer 103.
    EXPECT_EQ(ListExchangeFiles(*dm, buffer, ExchangeKind::Order, false).value(0).PartnerKey, 103);
}

TEST_F(ExchangeStoresTest, BrokenOrHostileFilesImportNothing)
{
    const QString folder = root.path() + QStringLiteral("/Clipboard");
    FolderExchangeBuffer buffer(folder);
    const QString sent = sendWaybill(buffer);
    // Fetch gives the local path of the sent file. Each case overwrites that file in place.
    const QString path = buffer.Fetch(sent);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    struct Case {
        const char* what;
        QByteArray bytes;
        QString says = {}; // the refusal's text, where it is the file's own
    };
    // Each damaged copy changes one spot of the sent text: the second line's quantity 2.5, the
    // header-row marker, the unit-column marker or the date.
    QByteArray negativeQuantity = whole;
    negativeQuantity.replace("Vn(2.5)", "Vn(-2.5)");
    QByteArray hugeQuantity = whole;
    hugeQuantity.replace("Vn(2.5)", "Vn(99999999999999)");
    QByteArray noHeader = whole;
    noHeader.replace("IO_ROW_HEAD", "IO_ROW_XXXX");
    QByteArray noUnitColumn = whole;
    noUnitColumn.replace("IO_COL_EI", "IO_COL_XX");
    // Text is put before the whole file.
    QByteArray script = "ExecSQL() DELETE FROM TVR " + whole;
    QByteArray badDate = whole;
    badDate.replace("05.03.2024", "35.13.2024");
    const Case cases[] = {
        {"cut in half", whole.left(whole.size() / 2)},
        {"cut before its end", whole.left(whole.size() - 8)},
        // Cut where a command ends: every column up to the quantities is
        // whole, the prices are missing.
        {"cut before the price column", whole.left(whole.indexOf("X(4) "))},
        {"empty", QByteArray()},
        {"a script command", script},
        {"no header row", noHeader},
        {"no unit column", noUnitColumn},
        {"a date that is none", badDate},
        {"a quantity the store cannot keep", hugeQuantity},
        {"a negative quantity", negativeQuantity,
         QStringLiteral("В строке 2 документа («Кефир») отрицательное количество: -2,5.\r"
                        "Такой документ не импортируется.")},
        {"oversized", QByteArray(MaxExchangeFileSize + 1, ' ')},
    };
    // B's whole store is read before any case, and every refusal must leave it equal.
    const QList<QStringList> before = otherStore.snapshot();
    for (const Case& c : cases) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        bool refused = false;
        try {
            // Either the reading or the import may refuse, and both count.
            ReceivedDocument doc = readFile(buffer, sent);
            ImportExchangeDocument(*other, doc, {2001, ExchangeKind::Waybill, 101, QStringLiteral("p103_s1"), {}});
        } catch (const UserError& e) {
            refused = true;
            if (!c.says.isEmpty()) {
                EXPECT_EQ(e.message(), c.says) << c.what;
            }
        } catch (const std::exception&) {
            // Another exception counts as a refusal only for cases without their own text. The
            // negative quantity must therefore be refused as a UserError with its message.
            refused = c.says.isEmpty();
        }
        EXPECT_TRUE(refused) << c.what;
        EXPECT_EQ(otherStore.snapshot(), before) << c.what;
        // A refused file stays in the buffer.
        EXPECT_TRUE(QFileInfo::exists(path)) << c.what;
    }
    // A name not of the program's form is never fetched or deleted.
    for (const QString& hostile : {QStringLiteral("../Pantrix.ini"), QStringLiteral("x.dgr"), QString()}) {
        // Neither fetching nor removing accepts a name outside the form, whether a path out of the
        // folder, a plain .dgr name or an empty one.
        EXPECT_THROW(buffer.Fetch(hostile), UserError);
        EXPECT_THROW(buffer.Remove(hostile), UserError);
    }
    // A file in the folder whose name is close to the form but not of it is left out of the
    // listing, which still holds only the sent file.
    QFile stray(folder + QStringLiteral("/notes_p1_1_2024.dgr"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    EXPECT_EQ(buffer.Names(), QStringList{sent});
}
