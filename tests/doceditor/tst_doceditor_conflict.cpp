// A line written while another workstation holds the same line: through a
// private Firebird server, so that two connections share the store.
#include "support/DocEditorTestSupport.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/ServerSuite.h"
#include "trade/Payments.h"
#include "trade/TradeError.h"

#include <QPointer>
#include <QProcess>
#include <QTest>

#include <tuple>

namespace {

class EditorConflictTest : public WithServer<StoreTest> {
protected:
    void SetUp() override
    {
        WithServer::SetUp();
        if (IsSkipped())
            return;
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        other.attach(connection());
        run({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (101,'Молоко','л',0,0,0,0)",
             "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,1,'Молокозавод')",
             "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (500,1,'5','2026-03-10',201)",
             "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,101,10,10,20,12)"});
        dm->CurrentUserKey = 1;
    }
    void TearDown() override
    {
        closeWindows();
        StoreTest::TearDown();
        if (other.isConnected())
            other.detach();
    }
    // The store through the server: the test process and the other
    // workstation must not open the file each with an engine of its own.
    fb::ConnectParams connection() const override
    {
        fb::ConnectParams params = store.params();
        params.database = server->connectionString(store.path());
        params.password = server->password();
        return params;
    }
    void run(const QStringList& statements)
    {
        fb::Transaction tr(other);
        for (const QString& sql : statements) {
            fb::Statement st(tr);
            st.prepare(sql);
            st.execute();
        }
        tr.commit();
    }
    QString scalar(const QString& sql)
    {
        fb::Transaction tr(other);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        const QString value = st.fetch() ? st.value(0).toString() : QString();
        st.closeCursor();
        tr.commit();
        return value;
    }

    // An editor of the test kind on the document, as a workstation opens it.
    static TfrmDocTestKind* openEditor(TdtmdlDataStoreProto& module, int key)
    {
        auto info = std::make_unique<TDocInfo>();
        info->mode = TDocInfo::Existing;
        info->key = key;
        auto* editor = new TfrmDocTestKind(module, nullptr);
        editor->OpenDocument(std::move(info));
        return editor;
    }
    static bool editing(TfrmDoc& editor) { return editor.pnlDocHeader->isEnabled(); }
    // Types a quantity into the line's cell and presses Enter.
    static void typeQuantity(TfrmDetail& frame, int row, const QString& text)
    {
        QLineEdit* cell = doctest::EditCell(frame.dbgrdDetail, row, "KOL");
        ASSERT_NE(cell, nullptr);
        TypeText(cell, text);
        PressKey(cell, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The write met the other workstation's open change: the server's
    // conflict was shown and the quantity typed is kept for a retry.
    void expectConflictKeeping(TfrmDetail& frame, const QString& typed)
    {
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].text.contains("update conflicts with concurrent update"))
            << messages.shown[0].text.toStdString();
        EXPECT_TRUE(frame.failed());
        EXPECT_EQ(frame.qryDetail->state(), Query::State::Edit);
        EXPECT_EQ(frame.qryDetail->field("KOL").asString(), typed);
    }
    // Another workstation's payment of the held document 500 is refused.
    static void expectPaymentRefusedAsHeld(TdtmdlDataStoreProto& module, const trade::PaymentRule& rule)
    {
        try {
            trade::RecordPayment(module, 500, rule, QDate(2026, 3, 15), Money::fromInt(10));
            ADD_FAILURE() << "a held document was paid";
        } catch (const trade::TradeError& e) {
            EXPECT_EQ(int(e.reason()), int(trade::TradeError::Reason::DocumentBusy));
        }
    }
    bool shownBusy(int index) const
    {
        return index < messages.shown.size()
            && messages.shown[index].text.startsWith("Документ сейчас изменяют на другом рабочем месте");
    }

    fb::Database other;
};

TEST_F(EditorConflictTest, ADocumentIsChangedByOneWorkstationAtATime)
{
    auto* first = openEditor(*dm, 500);
    first->actCorrect->trigger();
    ASSERT_TRUE(editing(*first));

    // The second workstation: its correction and deletion are refused at once,
    // naming who holds the document, and its window stays in view.
    std::unique_ptr<TdtmdlDataStoreProto> second = openModule();
    second->CurrentUserKey = 1;
    auto* viewer = openEditor(*second, 500);
    viewer->actCorrect->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(shownBusy(0)) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("\"Администратор\"")) << messages.shown[0].text.toStdString();
    EXPECT_FALSE(editing(*viewer));
    EXPECT_TRUE(viewer->actCorrect->isVisible());

    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    ASSERT_EQ(messages.shown.size(), 3); // the question, then the refusal
    EXPECT_TRUE(shownBusy(2)) << messages.shown[2].text.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DETAIL WHERE LKOP=500"), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPER WHERE PRKEY=500"), "1");

    // The first workstation goes on unaffected and saves.
    EXPECT_TRUE(editing(*first));
    first->actSave->trigger();
    settle();
    EXPECT_EQ(messages.shown.size(), 3);

    // Let go: the second workstation may correct now.
    QPointer<TfrmDoc> guard(viewer);
    if (!guard.isNull())
        viewer->close();
    settle();
    auto* later = openEditor(*second, 500);
    later->actCorrect->trigger();
    EXPECT_EQ(messages.shown.size(), 3);
    EXPECT_TRUE(editing(*later));
    later->close();
    settle();
    second.reset();
}

TEST_F(EditorConflictTest, SavedSumsAreTheStoredLinesWhateverTheWindowShows)
{
    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    ASSERT_TRUE(editing(*editor));
    // Lines written meanwhile by another workstation (the header is held,
    // the lines are not): the window's rows are stale.
    run({"UPDATE DETAIL SET KOL=15, UCH=50, PROD=70 WHERE PRKEY=500",
         "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,101,1,2.5,0,3.333)"});
    editor->actSave->trigger();
    settle();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    // 15 × 50 + 1 × 2.5 and 15 × 70 + 1 × 3.333, kept to two decimals.
    EXPECT_EQ(scalar("SELECT SUCH FROM OPER WHERE PRKEY=500"), "752.5");
    EXPECT_EQ(scalar("SELECT SPROD FROM OPER WHERE PRKEY=500"), "1053.33");
}

// The header's sums commit with every line written, and the document stays
// held: another workstation sees the sums the lines make (and cannot pay
// yet); a correction closed without saving, or a program killed, leaves them.
TEST_F(EditorConflictTest, HeaderSumsFollowEveryLineWriteAndTheDocumentStaysHeld)
{
    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    typeQuantity(frame, 0, "7");
    ASSERT_FALSE(frame.failed()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT SUCH FROM OPER WHERE PRKEY=500"), "70");
    EXPECT_EQ(scalar("SELECT SPROD FROM OPER WHERE PRKEY=500"), "84");

    std::unique_ptr<TdtmdlDataStoreProto> second = openModule();
    const trade::PaymentRule rule = trade::SupplierPaymentRule(*second);
    expectPaymentRefusedAsHeld(*second, rule);

    // "Закрыть" without "Сохранить".
    editor->actClose->trigger();
    settle();
    EXPECT_EQ(scalar("SELECT SUCH FROM OPER WHERE PRKEY=500"), "70");
    EXPECT_EQ(scalar("SELECT SPROD FROM OPER WHERE PRKEY=500"), "84");
    second.reset();
}

TEST_F(EditorConflictTest, HeaderSumsStayEqualToTheLinesLineAfterLine)
{
    // Sums left wrong by an older program are summed anew once; the writes
    // after that move the sums by their own change (new value less the old),
    // and every commit leaves them equal to the lines.
    run({"UPDATE OPER SET SUCH=999, SPROD=999 WHERE PRKEY=500"});
    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    for (const auto& [typed, such, sprod] : {std::tuple{"7", "70", "84"}, {"3", "30", "36"}, {"12,5", "125", "150"}}) {
        typeQuantity(frame, 0, QString::fromUtf8(typed));
        ASSERT_FALSE(frame.failed()) << messages.texts().join('|').toStdString();
        EXPECT_EQ(scalar("SELECT SUCH FROM OPER WHERE PRKEY=500"), such) << typed;
        EXPECT_EQ(scalar("SELECT SPROD FROM OPER WHERE PRKEY=500"), sprod) << typed;
    }
    editor->actClose->trigger();
    settle();
    EXPECT_EQ(scalar("SELECT SUCH FROM OPER WHERE PRKEY=500"), "125");
}

TEST_F(EditorConflictTest, PaymentsWaitForTheDocumentToBeLetGo)
{
    run({"UPDATE OPER SET SUCH=100, SPROD=120 WHERE PRKEY=500"});
    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    std::unique_ptr<TdtmdlDataStoreProto> second = openModule();
    const trade::PaymentRule rule = trade::SupplierPaymentRule(*second);
    expectPaymentRefusedAsHeld(*second, rule);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPER WHERE LINK1=500"), "0");
    editor->close();
    settle();
    trade::RecordPayment(*second, 500, rule, QDate(2026, 3, 15), Money::fromInt(10));
    EXPECT_EQ(scalar("SELECT SUM1 FROM OPER WHERE PRKEY=500"), "10");
    second.reset();
}

TEST_F(EditorConflictTest, AWorkstationThatDiesLetsTheDocumentGo)
{
    // Another workstation, a process of its own, holds the document.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("isql-fb"),
                 {QStringLiteral("-q"), QStringLiteral("-user"), server->user(), QStringLiteral("-password"), server->password(),
                  server->connectionString(store.path())});
    if (!holder.waitForStarted(10000))
        GTEST_SKIP() << "isql-fb is not installed";
    holder.write("SET TRANSACTION NO WAIT;\nSELECT 'HELD', PRKEY FROM OPER WHERE PRKEY=500 WITH LOCK;\n");
    QByteArray output;
    for (int i = 0; i < 100 && !output.contains("HELD"); ++i) {
        holder.waitForReadyRead(100);
        output += holder.readAll();
    }
    ASSERT_TRUE(output.contains("HELD")) << output.toStdString();

    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(shownBusy(0));
    EXPECT_FALSE(editing(*editor));

    holder.kill();
    holder.waitForFinished(10000);
    // The server lets the row go with the dead connection.
    for (int i = 0; i < 50 && !editing(*editor); ++i) {
        QTest::qWait(100);
        messages.clear();
        editor->actCorrect->trigger();
    }
    EXPECT_TRUE(editing(*editor)) << messages.texts().join('|').toStdString();
    editor->close();
    settle();
}

TEST_F(EditorConflictTest, ConflictIsShownAndTheLineWrittenAfterTheOtherCommits)
{
    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    ASSERT_EQ(frame.lineCount(), 1);

    // Another workstation changes the line and has not committed yet.
    fb::Transaction holder(other);
    fb::Statement update(holder);
    update.prepare("UPDATE DETAIL SET KOL=11 WHERE PRKEY=500");
    update.execute();

    TDBGrid* grid = frame.dbgrdDetail;
    typeQuantity(frame, 0, "12");
    expectConflictKeeping(frame, "12");

    holder.commit();
    // The other workstation's 11 is not overwritten unseen: the line is read
    // again and the 12 typed is kept.
    PressKey(grid, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[1].text.startsWith("Эту строку уже изменили на другом рабочем месте."));
    EXPECT_EQ(frame.qryDetail->state(), Query::State::Edit);
    EXPECT_EQ(frame.qryDetail->field("KOL").asString(), "12");
    EXPECT_EQ(scalar("SELECT KOL FROM DETAIL WHERE PRKEY=500"), "11");
    // Enter again writes the line that was kept, over what was read again.
    PressKey(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(frame.failed());
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(scalar("SELECT KOL FROM DETAIL WHERE PRKEY=500"), "12");
    EXPECT_EQ(scalar("SELECT SUM(KOL) FROM KARTS WHERE TVR=101"), "12");
    editor->close();
}

TEST_F(EditorConflictTest, FirstCardOfAGoodsMadeElsewhereMeanwhileIsAConflict)
{
    // Goods 102 has a line here but no card yet; another workstation receives
    // it in another document and has not committed.
    run({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (102,'Хлеб','шт',0,0,0,0)",
         "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,102,1,10,20,12)",
         "DELETE FROM KARTS WHERE TVR=102", "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,1,'6','2026-03-11',201)"});
    auto* editor = openEditor(*dm, 500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    ASSERT_EQ(frame.lineCount(), 2);
    fb::Transaction holder(other);
    fb::Statement insert(holder);
    insert.prepare("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (600,600,102,4,10,20,12)");
    insert.execute();

    TDBGrid* grid = frame.dbgrdDetail;
    frame.qryDetail->last();
    typeQuantity(frame, frame.qryDetail->recNo(), "3");
    expectConflictKeeping(frame, "3");

    holder.commit();
    PressKey(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(frame.failed()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KARTS WHERE TVR=102"), "1");
    EXPECT_EQ(scalar("SELECT SUM(KOL) FROM KARTS WHERE TVR=102"), "6");
    editor->close();
}

} // namespace
