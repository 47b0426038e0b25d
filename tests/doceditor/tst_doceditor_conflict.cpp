// A line written while another workstation holds the same line: through a
// private Firebird server, so that two connections share the store.
#include "DocEditorTestSupport.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/ServerSuite.h"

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

    fb::Database other;
};

TEST_F(EditorConflictTest, ConflictIsShownAndTheLineWrittenAfterTheOtherCommits)
{
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::Existing;
    info->key = 500;
    auto* editor = new TfrmDocTestKind(*dm, nullptr);
    editor->OpenDocument(std::move(info));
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
    QLineEdit* cell = doctest::EditCell(grid, 0, "KOL");
    ASSERT_NE(cell, nullptr);
    TypeText(cell, "12");
    PressKey(cell, Qt::Key_Return);
    QApplication::processEvents();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("update conflicts with concurrent update"))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(frame.failed());
    EXPECT_EQ(frame.qryDetail->state(), Query::State::Edit);
    EXPECT_EQ(frame.qryDetail->field("KOL").asString(), "12");

    holder.commit();
    // Enter again writes the line that was kept.
    PressKey(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(frame.failed());
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(scalar("SELECT KOL FROM DETAIL WHERE PRKEY=500"), "12");
    EXPECT_EQ(scalar("SELECT SUM(KOL) FROM KARTS WHERE TVR=101"), "12");
    editor->close();
}

} // namespace
