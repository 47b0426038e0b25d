/*
 * Tests the goods groups catalog page. SetUp adds three groups, one of them hidden by a leading
 * '?' in its name, and one item in group 10. Most tests open the page with openPage and drive it
 * through its actions and edit-page buttons. Each test then checks the GROUPS rows through store.
 * The picker test instead runs the page modally through the VocsModal runner.
 */
#include "VocsTestStore.h"

#include "PrjForms/Vocs/VocsGroups.h"

namespace {

class GroupsPageTest : public VocsStoreTest {
protected:
    void SetUp() override
    {
        VocsStoreTest::SetUp();
        store.exec({QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')"),
                    QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (11,'Бакалея')"),
                    QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (12,'?Архив')"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP) VALUES (1,'Сок','л',10)")});
    }
};

TEST_F(GroupsPageTest, ListsVisibleGroupsWithOwnCaptions)
{
    auto page = openPage<TfrmVocsGroups>();
    // The list is in name order and leaves out the '?' group; "По умолчанию" is not inserted by
    // SetUp, so it comes with the new store.
    EXPECT_EQ(listedNames(*page), (QStringList{"Бакалея", "Напитки", "По умолчанию"}));
    EXPECT_EQ(page->caption(), "Группы товара");
    EXPECT_EQ(page->actAdd->text(), "Новая");
    EXPECT_EQ(page->actEdit->text(), "Переименовать");
    EXPECT_TRUE(page->actGoods->isVisible());
}

TEST_F(GroupsPageTest, AddAndRename)
{
    auto page = openPage<TfrmVocsGroups>();
    page->actAdd->trigger();
    const int key = page->currentKey();
    // A new key is at least 10000, well above the keys 10 to 12 that SetUp uses.
    EXPECT_GE(key, 10000);
    TypeText(page->edtName, "Молочные");
    page->btnEditOK->click();
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT LNAM FROM GROUPS WHERE PRKEY=%1").arg(key)), "Молочные");

    ASSERT_TRUE(moveToName(*page, "Напитки"));
    // The rename follows a user's order: move to the row, Open it, then Edit.
    page->actOpen->trigger();
    page->actEdit->trigger();
    ReplaceText(page->edtName, "Соки и воды");
    page->btnEditOK->click();
    EXPECT_EQ(store.scalar("SELECT LNAM FROM GROUPS WHERE PRKEY=10"), "Соки и воды");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(GroupsPageTest, GroupWithoutNameIsRefused)
{
    auto page = openPage<TfrmVocsGroups>();
    page->actAdd->trigger();
    // The key is read before OK, so that the test can show that the refused save wrote no row
    // under it.
    const int key = page->currentKey();
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList{"Должно быть указано название!"});
    EXPECT_TRUE(page->onEditPage());
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM GROUPS WHERE PRKEY=%1").arg(key)), "0");
    // Cancel leaves the edit page, so the test does not end with an edit still open.
    page->btnEditCancel->click();
}

TEST_F(GroupsPageTest, EmptyGroupIsDeleted)
{
    auto page = openPage<TfrmVocsGroups>();
    ASSERT_TRUE(moveToName(*page, "Бакалея"));
    page->actOpen->trigger();
    // The fake message service answers Yes to the delete confirmation; afterwards the current row
    // is 10 (Напитки), the next name after Бакалея.
    messages.answer(MessageService::Yes);
    page->actDelete->trigger();
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM GROUPS WHERE PRKEY=11"), "0");
    EXPECT_EQ(page->currentKey(), 10);
}

TEST_F(GroupsPageTest, HideAndRestore)
{
    auto page = openPage<TfrmVocsGroups>();
    ASSERT_TRUE(moveToName(*page, "Бакалея"));
    page->actOpen->trigger();
    // Hide only prefixes the stored name with '?', and Restore strips it again; the show-hidden
    // toggle then lists only '?' names.
    page->actHide->trigger();
    EXPECT_EQ(store.scalar("SELECT LNAM FROM GROUPS WHERE PRKEY=11"), "?Бакалея");
    page->actShowHide->trigger();
    EXPECT_EQ(listedNames(*page), (QStringList{"?Архив", "?Бакалея"}));
    ASSERT_TRUE(moveToName(*page, "?Архив"));
    page->actOpen->trigger();
    EXPECT_EQ(page->actHide->text(), "Восстановить");
    page->actHide->trigger();
    EXPECT_EQ(store.scalar("SELECT LNAM FROM GROUPS WHERE PRKEY=12"), "Архив");
}

TEST_F(GroupsPageTest, PickerReturnsKeyAndNeverShowsHiddenToggle)
{
    // The picker is created with new and deleted at the end, because PickRecord runs it modally
    // and the test still reads it afterwards.
    auto* picker = new TfrmVocsGroups(*dm);
    VocsModal::SetRunner([&](QWidget&) {
        EXPECT_FALSE(picker->actShowHide->isVisible());
        EXPECT_EQ(picker->btnOk->text(), "    OK    ");
        ASSERT_TRUE(moveToName(*picker, "Бакалея"));
        picker->btnCancel->click();
    });
    int key = -1;
    // Cancel makes PickRecord return false, but key still receives 11, the row current when the
    // picker closed.
    EXPECT_FALSE(picker->PickRecord(key));
    EXPECT_EQ(key, 11);
    delete picker;
}

} // namespace

namespace {

// The group's goods window lists hidden items too; it is found by object name as a child of the
// page and deleted by the test.
TEST_F(GroupsPageTest, GoodsOfGroupIncludeHiddenOnes)
{
    store.exec("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP) VALUES (2,'?Квас','л',10)");
    auto page = openPage<TfrmVocsGroups>();
    ASSERT_TRUE(moveToName(*page, "Напитки"));
    page->actGoods->trigger();
    auto* window = page->findChild<QWidget*>("frmGroupGoods");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Товары из группы \"Напитки\"");
    auto* grid = window->findChild<TDBGrid*>("dbgrdGoods");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(columnTexts(*grid->query(), "LNAM"), (QStringList{"?Квас", "Сок"}));
    EXPECT_EQ(grid->gridColumns().size(), 2);
    delete window;
}

} // namespace
