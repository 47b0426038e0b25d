#include "VocsTestStore.h"

#include "PrjForms/Vocs/VocsInsertTvr.h"

#include <QCheckBox>

namespace {

class VocsInsertRefusalTest : public VocsStoreTest {};

// A name with a character code page 1251 cannot hold is refused by the
// database: the dialog shows the server's message, keeps what was typed and
// stays open; nothing is created. Corrected, the same dialog saves the row.
TEST_F(VocsInsertRefusalTest, RefusedSaveShowsDatabaseMessageAndKeepsInput)
{
    const QString before = store.scalar("SELECT COUNT(*) FROM TVR");
    const QString typed = QStringLiteral("Чай \u6F22");
    auto* dialog = new TfrmVocsInsertTvr(*dm);
    bool stayedOpen = false;
    QString kept;
    QString countAfterRefusal;
    VocsModal::SetRunner([&](QWidget&) {
        ReplaceText(dialog->edtName, typed);
        TypeText(dialog->edtEI, "уп");
        dialog->btnOK->click();
        stayedOpen = dialog->isVisible();
        kept = dialog->edtName->text() + "|" + dialog->edtEI->text();
        countAfterRefusal = store.scalar("SELECT COUNT(*) FROM TVR");
        ReplaceText(dialog->edtName, "Чай чёрный");
        dialog->btnOK->click();
    });
    int key = 0;
    EXPECT_TRUE(dialog->AddByName("Чай", key));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, typed + "|уп");
    EXPECT_EQ(countAfterRefusal, before);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains("transliterate")) << messages.shown[0].text.toStdString();
    EXPECT_EQ(store.rows(QStringLiteral("SELECT LNAM,EI FROM TVR WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"Чай чёрный", "уп"}}));
}

} // namespace
