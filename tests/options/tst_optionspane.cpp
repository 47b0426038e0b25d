// The options as a page of the main window: loaded when shown, saved when
// another page replaces it.
#include "Options/OptionsPane.h"
#include "Options/OptionsPantrix.h"
#include "OptionsTestStore.h"
#include "widgets/FormRegistry.h"

#include <QLineEdit>

namespace {

class OptionsPaneTest : public OptionsStoreTest { };

TEST_F(OptionsPaneTest, ShownPageLoadsAndReplacedPageSaves)
{
    RegisterOptionsPage();
    EXPECT_TRUE(FormRegistry::RegisteredNames().contains("TfrmOptionsPantrix"));

    TfrmOptionsPane page(*dm);
    EXPECT_EQ(page.className(), "TfrmOptionsPantrix");
    EXPECT_EQ(page.caption(), "Настройки программы");
    page.showStep();
    ASSERT_TRUE(page.options()->isLoaded());
    EXPECT_EQ(page.options()->controls().edtStoreCurrency->text(), "грн.");
    page.options()->controls().edtStoreCurrency->setText("руб.");
    page.closePane();
    EXPECT_EQ(stored("StoreCurrency"), "руб.");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
}

} // namespace
