/*
 * Tests of the partner box in a document editor. The fixture opens a new editor of the test kind
 * and closes it only if it still exists. Each test types into the box and presses Enter or moves
 * the focus. It then checks the listed names, the shown question, any dialog the runner handles,
 * and the partner key written with the header.
 */
#include "support/DocEditorTestSupport.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class PartnerBoxTest : public DocEditorTest {
protected:
    void SetUp() override
    {
        DocEditorTest::SetUp();
        editor = open<TfrmDocTestKind>();
        box = editor->cmbPartner;
    }
    void TearDown() override
    {
        // editor is a QPointer, so it is null if the editor was already deleted, and closing is
        // skipped.
        if (editor)
            closeEditor(editor);
        DocEditorTest::TearDown();
    }
    // Types into the box and presses Enter.
    void enter(const QString& text)
    {
        // The whole text is replaced before Enter, so any earlier entry does not mix with the new
        // one.
        ReplaceText(box->lineEdit(), text);
        PressKey(box->lineEdit(), Qt::Key_Return);
    }
    QString storedPartner()
    {
        // The partner is written with the header.
        editor->SaveDocument();
        // The key comes back as text. It is "0" when the header holds no partner, as the cancelled
        // case expects.
        return count(QStringLiteral("SELECT LPART FROM OPER WHERE PRKEY=%1").arg(editor->documentKey()));
    }

    QPointer<TfrmDocTestKind> editor;
    TPartnerBox* box = nullptr;
};

TEST_F(PartnerBoxTest, ListsSuppliersAndFiltersByTypedText)
{
    EXPECT_EQ(box->listedNames(),
              (QStringList{"Инвентаризация", "Молокозавод", "Переоценка", "С другого склада", "Хлебный двор", "Хлебозавод"}));
    // Filtering ignores case and keeps the text as typed. The cursor stays at its end (4), and no
    // entry is remembered as chosen.
    TypeText(box->lineEdit(), QStringLiteral("хлеб"));
    EXPECT_EQ(box->listedNames(), (QStringList{"Хлебный двор", "Хлебозавод"}));
    EXPECT_EQ(box->currentText(), "хлеб");
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 4);
    EXPECT_EQ(box->rememberedIndex(), -1);
}

TEST_F(PartnerBoxTest, ExactNameSelectsThePartner)
{
    // A lowercase entry matches the stored name, takes its spelling, selects partner 201, and asks
    // nothing.
    enter(QStringLiteral("молокозавод"));
    EXPECT_EQ(box->currentText(), "Молокозавод");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(storedPartner(), "201");
}

TEST_F(PartnerBoxTest, UnknownNameCreatesThePartnerOnOk)
{
    messages.answer(MessageService::Ok);
    VocsModal::SetRunner([](QWidget& window) {
        auto& dialog = dynamic_cast<TfrmVocsInsertPartners&>(window);
        EXPECT_EQ(dialog.edtName->text(), "Фермер Иванов");
        dialog.btnOK->click();
    });
    enter(QStringLiteral("Фермер Иванов"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Создать нового партнера?");
    // The new partner is stored with TYP 1 and joins the box's own list under its new key, which
    // is also the key written with the header.
    const QString key = count(QStringLiteral("SELECT PRKEY FROM PARTS WHERE LNAM='Фермер Иванов' AND TYP=1"));
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(box->currentText(), "Фермер Иванов");
    EXPECT_TRUE(box->partners().contains({QStringLiteral("Фермер Иванов"), key.toInt()}));
    EXPECT_EQ(storedPartner(), key);
}

TEST_F(PartnerBoxTest, LeavingTheBoxWhileItsQuestionIsOpenAsksNoMore)
{
    // Two answers are queued though only one question may be asked, so a second question would be
    // answered rather than block the test.
    messages.answer(MessageService::Ok);
    messages.answer(MessageService::Ok);
    int dialogs = 0;
    VocsModal::SetRunner([&](QWidget& window) {
        ++dialogs;
        // While the dialog is open the box reports being left once more,
        // as it does when a modal window takes the focus from it.
        box->OnLeave(box->currentText());
        dynamic_cast<TfrmVocsInsertPartners&>(window).btnOK->click();
    });
    doctest::FocusInto(box->lineEdit());
    TypeText(box->lineEdit(), QStringLiteral("Фермер"));
    // The popup is opened with Alt+Down and hidden again before Enter, as a user leaving the list
    // would do.
    PressKey(box->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    box->hidePopup();
    PressKey(box->lineEdit(), Qt::Key_Return);
    box->clearFocus();
    EXPECT_EQ(messages.texts(), QStringList{"Создать нового партнера?"});
    EXPECT_EQ(dialogs, 1);
    // One question, one dialog and one stored partner, although the box was left twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTS WHERE LNAM='Фермер'")), "1");
}

TEST_F(PartnerBoxTest, UnknownNameCancelledLeavesNoPartner)
{
    // A known partner is chosen first, so the cancelled entry must clear that choice as well.
    enter(QStringLiteral("Молокозавод"));
    messages.answer(MessageService::Cancel);
    enter(QStringLiteral("Никто"));
    EXPECT_EQ(messages.texts(), (QStringList{"Создать нового партнера?"}));
    EXPECT_EQ(box->currentText(), "");
    EXPECT_EQ(box->listedNames().size(), 6);
    // After the cancel, the header stores 0 and the list still holds all six names.
    EXPECT_EQ(storedPartner(), "0");
}

} // namespace
