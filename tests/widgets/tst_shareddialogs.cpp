// The shared dialogs and helpers: number input with its retry loops, the
// range message, the text input dialog and its layout, the radio choice, the
// gauge, the cursor guard, menu and tab helpers, and the window bases.
#include "GridTestStore.h"
#include "support/TestPaneHost.h"

#include "core/MessageTexts.h"
#include "core/ScriptedMessages.h"
#include "widgets/ProgressMsg.h"
#include "widgets/RadioGroupSelect.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WidgetHelpers.h"
#include "widgets/WindowBases.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// One scripted answer to an input box: whether OK was pressed, and the text entered.
struct Answer {
    bool accepted;
    QString text;
};

// Shorthand for building Money in the case tables, so expected values compare through Money's own
// equality.
Money M(double value)
{
    return Money::fromDouble(value);
}

// Collects the texts of warnings only, in the order they were shown, so retry messages can be
// compared without the input boxes between them.
QStringList warningsOf(const ScriptedMessages& messages)
{
    QStringList texts;
    for (const auto& s : messages.shown) {
        if (s.kind == MessageService::Kind::Warning)
            texts << s.text;
    }
    return texts;
}

// Counts the input boxes shown. Each case expects one per scripted answer, which proves the loop
// asks exactly as often as it is answered.
int inputsOf(const ScriptedMessages& messages)
{
    int n = 0;
    for (const auto& s : messages.shown)
        n += s.kind == MessageService::Kind::Input ? 1 : 0;
    return n;
}

// --- InputNumber

struct InputNumberCase {
    const char* name;
    std::vector<Answer> answers;
    bool accepted;
    double value; // the value afterwards (the initial one is 1.5)
    QStringList warnings;
};

TEST(InputNumber, AsksAgainUntilTheTextIsANumber)
{
    // The same wrong-number warning is expected after every text that does not parse.
    const QString wrong = Msg::NumberWrong;
    // A decimal comma and a decimal point both parse. Any other text, the empty one included,
    // warns and asks again. Cancel returns false and leaves the value at its initial 1.5, even
    // after a wrong text.
    const InputNumberCase cases[] = {
        {"decimal comma", {{true, "12,5"}}, true, 12.5, {}},
        {"decimal point", {{true, "12.5"}}, true, 12.5, {}},
        {"negative", {{true, "-3"}}, true, -3, {}},
        {"letters, then a number", {{true, "abc"}, {true, "7"}}, true, 7, {wrong}},
        {"empty, then a number", {{true, ""}, {true, "3,25"}}, true, 3.25, {wrong}},
        {"two wrong texts", {{true, "1,2,3"}, {true, "x"}, {true, "0"}}, true, 0, {wrong, wrong}},
        {"cancel", {{false, ""}}, false, 1.5, {}},
        {"wrong, then cancel", {{true, "abc"}, {false, ""}}, false, 1.5, {wrong}},
    };
    for (const auto& c : cases) {
        ScriptedMessages messages;
        ScriptedMessages::Install install(messages);
        for (const auto& a : c.answers)
            messages.answerInput(a.accepted, a.text);
        // Starting from 1.5 lets the cancel cases show that the value is left untouched.
        Money value = M(1.5);
        EXPECT_EQ(InputNumber(nullptr, "Количество", "Введите количество:", value), c.accepted) << c.name;
        EXPECT_EQ(value, M(c.value)) << c.name;
        EXPECT_EQ(warningsOf(messages), c.warnings) << c.name;
        EXPECT_EQ(inputsOf(messages), int(c.answers.size())) << c.name;
        ASSERT_FALSE(messages.shown.isEmpty()) << c.name;
        // The first entry shown is the first input box, carrying the caption and prompt that were
        // passed in.
        EXPECT_EQ(messages.shown.first().caption, QString("Количество")) << c.name;
        EXPECT_EQ(messages.shown.first().text, QString("Введите количество:")) << c.name;
    }
}

TEST(InputNumber, ShowsTheValueInTheLocaleForm)
{
    EXPECT_EQ(MoneyInputText(M(12.5)), QString("12,5"));
    EXPECT_EQ(MoneyInputText(M(-3)), QString("-3"));
    EXPECT_EQ(MoneyInputText(M(0.0001)), QString("0,0001"));
}

// --- InputNumberInRange

struct RangeCase {
    const char* name;
    QString message;
    bool checkUpper, checkLower;
    double upper, lower;
    std::vector<Answer> answers;
    bool accepted;
    double value;
    QStringList warnings;
};

TEST(InputNumberInRange, AsksAgainWithTheBoundsInTheMessage)
{
    // The range messages are printf-like templates, and %g prints a bound with a decimal comma, so
    // 2.5 appears as "2,5".
    const QString most = "Вы можете выписать не более %g позиций!";
    const QString both = "Введите число от %g до %g!";
    const QString least = "Не меньше %g!";
    // A text that does not parse is refused before the bounds are checked, and the upper bound
    // itself is accepted. Turning the lower check off lets negatives through. With both bounds,
    // the lower one fills the first %g, giving "от 1 до 10". A cancel after a refusal keeps the
    // initial 2.
    const RangeCase cases[] = {
        {"upper bound exceeded",
         most,
         true,
         false,
         5,
         0,
         {{true, "7"}, {true, "3"}},
         true,
         3,
         {"Вы можете выписать не более 5 позиций!"}},
        {"upper bound itself", most, true, false, 5, 0, {{true, "5"}}, true, 5, {}},
        {"fractional upper bound",
         most,
         true,
         false,
         2.5,
         0,
         {{true, "2,75"}, {true, "2,5"}},
         true,
         2.5,
         {"Вы можете выписать не более 2,5 позиций!"}},
        {"lower bound off: negative allowed", most, true, false, 5, 0, {{true, "-4"}}, true, -4, {}},
        {"lower bound only", least, false, true, 100, 1, {{true, "0"}, {true, "1000"}}, true, 1000, {"Не меньше 1!"}},
        {"both bounds, lower first",
         both,
         true,
         true,
         10,
         1,
         {{true, "0"}, {true, "11"}, {true, "10"}},
         true,
         10,
         {"Введите число от 1 до 10!", "Введите число от 1 до 10!"}},
        {"not a number comes first",
         most,
         true,
         false,
         5,
         0,
         {{true, "abc"}, {true, "9"}, {true, "1"}},
         true,
         1,
         {Msg::NumberWrong, "Вы можете выписать не более 5 позиций!"}},
        {"cancel after a refusal",
         most,
         true,
         false,
         5,
         0,
         {{true, "6"}, {false, ""}},
         false,
         2,
         {"Вы можете выписать не более 5 позиций!"}},
        {"no bounds", most, false, false, 5, 1, {{true, "-100"}}, true, -100, {}},
    };
    for (const auto& c : cases) {
        ScriptedMessages messages;
        ScriptedMessages::Install install(messages);
        for (const auto& a : c.answers)
            messages.answerInput(a.accepted, a.text);
        // The initial value 2 is what the cancel case expects to find afterwards.
        Money value = M(2);
        // After the message come the two flags, upper check first, and then the upper and lower
        // bounds in that order.
        EXPECT_EQ(InputNumberInRange(nullptr, "Кол-во", "Количество:", value, c.message, c.checkUpper, c.checkLower, M(c.upper),
                                     M(c.lower)),
                  c.accepted)
            << c.name;
        EXPECT_EQ(value, M(c.value)) << c.name;
        EXPECT_EQ(warningsOf(messages), c.warnings) << c.name;
    }
}

// Each conversion takes the next number: %d truncates 7.9 to 7, %% gives one percent sign, %5g
// pads 2 with four spaces, and %f gives "0,50" here. A conversion with no number left, or a
// non-numeric one such as %s, stays as written.
TEST(FormatNumberMessage, FillsConversionsInOrder)
{
    struct Case {
        QString format;
        QList<double> numbers;
        QString expected;
    };
    const Case cases[] = {
        {"не более %g позиций", {5}, "не более 5 позиций"},
        {"%g", {12.25}, "12,25"},
        {"%g", {1234567.5}, "1234567,5"},
        {"от %g до %g", {1, 2.5}, "от 1 до 2,5"},
        {"%.2f", {3}, "3,00"},
        {"%f", {0.5}, "0,50"},
        {"%d шт.", {7.9}, "7 шт."},
        {"100%%", {}, "100%"},
        {"%g и %g", {1}, "1 и %g"},
        {"%s", {1}, "%s"},
        {"%5g|", {2}, "    2|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumberMessage(c.format, c.numbers), c.expected) << c.format.toStdString();
}

// InputFilter opens an input box captioned "Установите фильтр" with the prompt "Фильтр:" and
// replaces the filter on OK. ShowWarning shows a warning. Both go through the installed service,
// which records them in order.
TEST(SharedInputs, FilterAndWarningGoThroughTheMessageService)
{
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    messages.answerInput(true, "Мука");
    QString filter = "старый";
    ASSERT_TRUE(InputFilter(nullptr, filter));
    EXPECT_EQ(filter, QString("Мука"));
    ShowWarning(nullptr, "Внимание!");
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Input);
    EXPECT_EQ(messages.shown[0].caption, QString("Установите фильтр"));
    EXPECT_EQ(messages.shown[0].text, QString("Фильтр:"));
    EXPECT_EQ(messages.shown[1].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[1].text, QString("Внимание!"));
}

// --- the text input dialog

TEST(InputQueryDialog, HoldsTheValueSelectedWithinTheLengthLimit)
{
    // The constructor takes the parent, the title, the prompt and the initial text. The initial
    // text starts selected so that typing replaces it, and input is limited to 255 characters.
    TfrmInputQuery dialog(nullptr, "Заголовок", "Подсказка:", "начало");
    EXPECT_EQ(dialog.windowTitle(), QString("Заголовок"));
    EXPECT_EQ(dialog.prompt()->text(), QString("Подсказка:"));
    EXPECT_EQ(dialog.edit()->text(), QString("начало"));
    EXPECT_EQ(dialog.edit()->selectedText(), QString("начало"));
    EXPECT_EQ(dialog.edit()->maxLength(), 255);
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), QString("ОК"));
    EXPECT_EQ(dialog.cancelButton()->text(), QString("Отмена"));
}

TEST(InputQueryDialog, IsMeasuredInAverageCharacterUnits)
{
    TfrmInputQuery dialog(nullptr, "Заголовок", "Подсказка:", "");
    // Geometry is measured in dialog units: an x unit is a quarter of the average character width
    // and a y unit an eighth of its height. With a 6×13 average, the size is 180*6/4 = 270 by
    // 63*13/8 = 102 after integer division.
    const QSize cs = TfrmInputQuery::AverageCharSize(dialog.font());
    ASSERT_GT(cs.width(), 0);
    const auto x = [&](int units) { return units * cs.width() / 4; };
    const auto y = [&](int units) { return units * cs.height() / 8; };
    EXPECT_EQ(dialog.size(), QSize(x(180), y(63)));
    EXPECT_EQ(dialog.prompt()->pos(), QPoint(x(8), y(8)));
    EXPECT_EQ(dialog.edit()->pos(), QPoint(x(8), y(19)));
    EXPECT_EQ(dialog.edit()->width(), x(164));
    EXPECT_EQ(dialog.okButton()->geometry(), QRect(x(38), y(41), x(50), y(14)));
    EXPECT_EQ(dialog.cancelButton()->geometry(), QRect(x(92), y(41), x(50), y(14)));
}

TEST(InputQueryDialog, EnterAcceptsTheEditedTextAndEscCancels)
{
    {
        TfrmInputQuery dialog(nullptr, "Ввод", "Текст:", "abc");
        // open() returns at once, unlike exec(), so the key clicks below can drive the dialog
        // without a nested loop.
        dialog.open();
        QTest::keyClicks(dialog.edit(), "xyz");
        QTest::keyClick(dialog.edit(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(dialog.value(), QString("xyz")); // the selection was replaced
    }
    {
        TfrmInputQuery dialog(nullptr, "Ввод", "Текст:", "abc");
        dialog.open();
        QTest::keyClick(dialog.edit(), Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        // Esc rejects the dialog and also hides it.
        EXPECT_FALSE(dialog.isVisible());
    }
}

// --- the radio choice

TEST(RadioGroupSelect, EnterAcceptsTheCheckedItemAndEscCancels)
{
    const QStringList items = {"Microsoft Word", "OpenOffice.org Writer", "Встроенные формы"};
    {
        // The constructor takes the parent, the group's title, the item texts and the index
        // checked at first.
        TfrmRadioGroupSelect window(nullptr, "Выберите программу для печатания", items, 1);
        EXPECT_EQ(window.group()->title(), QString("Выберите программу для печатания"));
        ASSERT_EQ(window.radioButtons().size(), 3);
        EXPECT_EQ(window.chosenIndex(), 1);
        window.open();
        window.activateWindow();
        // The loop waits up to 100 event rounds for the window to become active, since the
        // arrow-key test below needs it active.
        for (int i = 0; i < 100 && !window.isActiveWindow(); ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(window.isActiveWindow());
        window.radioButtons().at(1)->setFocus();
        // Down from the second item checks the third, and chosenIndex follows the checked button.
        QTest::keyClick(window.radioButtons().at(1), Qt::Key_Down);
        EXPECT_EQ(window.chosenIndex(), 2);
        QTest::keyClick(window.radioButtons().at(2), Qt::Key_Return);
        EXPECT_EQ(window.result(), int(QDialog::Accepted));
        EXPECT_EQ(window.chosenIndex(), 2);
    }
    {
        TfrmRadioGroupSelect window(nullptr, "Выберите набор печатных форм", items, 0);
        window.open();
        QTest::keyClick(window.radioButtons().at(0), Qt::Key_Escape);
        EXPECT_EQ(window.result(), int(QDialog::Rejected));
    }
    {
        TfrmRadioGroupSelect window(nullptr, "Выберите", items, 0);
        window.open();
        // The cancel button rejects the dialog just as Esc does.
        window.cancelButton()->click();
        EXPECT_EQ(window.result(), int(QDialog::Rejected));
        EXPECT_EQ(window.cancelButton()->text(), QString("Отмена"));
    }
}

TEST(RadioGroupSelect, IsBorderlessAndSizedByItsTexts)
{
    const QStringList items = {"Короткий", "Очень длинный пункт выбора, который шире заголовка"};
    TfrmRadioGroupSelect window(nullptr, "Вопрос", items, 0);
    // The window has no frame, and its size covers the longest item plus 50 px, and two text rows
    // plus 50 px.
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    const QFontMetrics fm(window.font());
    EXPECT_GE(window.width(), fm.horizontalAdvance(items.at(1)) + 50);
    EXPECT_GE(window.height(), 2 * fm.height() + 50);
    EXPECT_EQ(window.className(), QString("TfrmRadioGroupSelect"));
}

// --- the gauge and the progress windows

TEST(TBGauge, ShowsThePercentDoneWithTheFractionCutOff)
{
    struct Case {
        int minimum, maximum, progress, percent;
    };
    // The percent is (progress - minimum) * 100 / (maximum - minimum) with the fraction cut off.
    // For example, 1 of 3 gives 33, 199 of 200 gives 99, and the reversed 100..0 at 25 gives -7500
    // / -100 = 75. Equal bounds give 0.
    const Case cases[] = {
        {0, 100, 0, 0}, {0, 100, 50, 50}, {0, 100, 100, 100}, {0, 3, 1, 33},    {0, 3, 2, 66},  {10, 20, 15, 50},
        {5, 5, 5, 0},   {0, 0, 0, 0},     {0, 200, 199, 99},  {-10, 10, 0, 50}, {0, 7, 7, 100}, {100, 0, 25, 75},
    };
    for (const auto& c : cases) {
        TBGauge gauge;
        gauge.setRange(c.minimum, c.maximum, c.progress);
        EXPECT_EQ(gauge.percentDone(), c.percent) << c.minimum << ".." << c.maximum << " at " << c.progress;
        // The gauge's text is the percent followed by a percent sign.
        EXPECT_EQ(gauge.text(), QString::number(c.percent) + "%");
    }
}

TEST(TBGauge, StartsAtZeroOfOneHundredBlackOnWhite)
{
    TBGauge gauge;
    EXPECT_EQ(gauge.minValue(), 0);
    EXPECT_EQ(gauge.maxValue(), 100);
    EXPECT_EQ(gauge.progress(), 0);
    EXPECT_EQ(gauge.foreColor(), QColor(Qt::black));
    EXPECT_EQ(gauge.backColor(), QColor(Qt::white));
    EXPECT_TRUE(gauge.showText());
    EXPECT_TRUE(gauge.hasBorder());
    gauge.resize(200, 20);
    gauge.setProgress(40);
    // At 40 % of 200 px the bar ends near x = 80, so x = 10 lies on the black bar and x = 190 on
    // the white background.
    const QImage image = gauge.grab().toImage();
    // The bar covers the left 40 % in the foreground colour, the rest stays white.
    EXPECT_EQ(image.pixelColor(10, 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(190, 3), QColor(Qt::white));
}

TEST(ProgressWindows, HaveTheirSizesAndParts)
{
    QWidget owner;
    TfrmProgressMsg progress(&owner);
    // The progress window has a fixed size of 461×77 with a 20 px gauge, and stays a child of its
    // owner.
    EXPECT_EQ(progress.size(), QSize(461, 77));
    EXPECT_EQ(progress.gauge()->height(), 20);
    EXPECT_EQ(progress.parentWidget(), &owner);
    progress.animation()->start();
    EXPECT_TRUE(progress.animation()->isRunning());
    progress.animation()->stop();
    EXPECT_FALSE(progress.animation()->isRunning());

    // The window without a gauge has its own fixed size and a bold 13 px font, and setText goes to
    // pnlMessage.
    TfrmNoProgressMsg message(&owner);
    EXPECT_EQ(message.size(), QSize(352, 82));
    EXPECT_TRUE(message.font().bold());
    EXPECT_EQ(message.font().pixelSize(), 13);
    message.setText("Копирование...");
    EXPECT_EQ(message.pnlMessage->text(), QString("Копирование..."));
}

// --- helpers

TEST(WithCursor, RestoresTheCursorAlsoWhenTheOperationFails)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // WithCursor sets the override cursor for the duration of the call and returns whatever the
    // callable returns.
    const int result = WithCursor(Qt::WaitCursor, [] {
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The exception passes through WithCursor unchanged, and the cursor is still restored.
    EXPECT_THROW(WithCursor(Qt::BusyCursor,
                            [] {
                                EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
                                throw std::runtime_error("сбой");
                            }),
                 std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Nested: the outer cursor comes back.
    WithCursor(Qt::WaitCursor, [] {
        // The inner call restores the outer cursor rather than clearing it, so override cursors
        // nest.
        WithCursor(Qt::BusyCursor, [] {});
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MenuHelpers, HideMenuTreeDisablesAndHidesTheWholeBranch)
{
    QMenu top;
    QAction* plain = top.addAction("Обычный");
    QMenu* sub = top.addMenu("Настройка");
    QAction* first = sub->addAction("Опции...");
    QMenu* deeper = sub->addMenu("Ещё");
    QAction* deepest = deeper->addAction("Глубоко");
    // Given a submenu's action, HideMenuTree hides and disables it and every action in its nested
    // menus, at any depth, and leaves sibling actions alone.
    HideMenuTree(sub->menuAction());
    for (QAction* a : {sub->menuAction(), first, deeper->menuAction(), deepest}) {
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->isEnabled());
}

TEST(MenuHelpers, PopupUnderOpensAtTheButtonsBottomLeftCorner)
{
    QWidget window;
    auto* button = new QToolButton(&window);
    button->setGeometry(30, 20, 50, 40);
    window.resize(300, 200);
    window.show();
    QMenu menu;
    menu.addAction("Пункт");
    PopupUnder(&menu, button);
    ASSERT_TRUE(menu.isVisible());
    // The button is 40 px high, so its bottom-left corner is local point (0, 40), mapped to global
    // coordinates.
    EXPECT_EQ(PopupUnderPosition(button), button->mapToGlobal(QPoint(0, 40)));
    EXPECT_EQ(menu.pos(), PopupUnderPosition(button));
    menu.close();
}

TEST(MenuHelpers, HideAllTabsLeavesThePagesSwitchableByCode)
{
    QTabWidget pages;
    pages.addTab(new QWidget, "Первая");
    pages.addTab(new QWidget, "Вторая");
    pages.show();
    // Only the tab bar is hidden: the pages remain, and setCurrentIndex still switches between
    // them.
    HideAllTabs(&pages);
    EXPECT_FALSE(pages.tabBar()->isVisible());
    pages.setCurrentIndex(1);
    EXPECT_EQ(pages.currentIndex(), 1);
}

class OpenQueryFullyTest : public GridTestStore { };

TEST_F(OpenQueryFullyTest, FetchesEveryRowAndStandsOnTheFirst)
{
    fillDetail(250);
    auto q = detailQuery();
    // OpenQueryFully opens the query, fetches all 250 rows, returns to the first row, and leaves
    // no override cursor behind.
    OpenQueryFully(*q);
    EXPECT_TRUE(q->isOpen());
    EXPECT_TRUE(q->allFetched());
    EXPECT_EQ(q->rowCount(), 250);
    EXPECT_EQ(q->recNo(), 0);
    EXPECT_EQ(q->field("PRKEY").asInteger(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- window bases

class NamedPane : public TfrmPane {
public:
    using TfrmPane::TfrmPane;
    QString className() const override { return "TfrmVocsTvr"; }
    QString caption() const override { return "Товары"; }
    // Counting showStep calls lets the Attach test check that the page is shown exactly once.
    void showStep() override
    {
        ++shown;
        TfrmPane::showStep();
    }
    int shown = 0;
};

// A request type derived from TPaneInfo with a key, so the test can see that Attach keeps the very
// object it was given.
struct Request : TPaneInfo {
    int key = 0;
};

TEST(WindowBases, AttachMovesTheToolBarAndFillsTheWorkingArea)
{
    TestPaneHost host;
    host.resize(600, 400);
    host.show();
    auto* page = new NamedPane(&host);
    page->setPaneHost(&host);
    QAction* action = new QAction("Новый", page);
    // Browser buttons are 65×52 with the text under the icon, and the tool bar takes their 52 px
    // height.
    QToolButton* button = page->addBrowserButton(action);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(65, 52));
    EXPECT_EQ(page->tlbarBrowserMenu->height(), 52);
    EXPECT_EQ(page->tlbarBrowserMenu->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    auto request = std::make_unique<Request>();
    request->key = 17;
    // Attach takes ownership of the request, moves the tool bar into the host's menu panel, puts
    // the page into the host's working area, and runs showStep once.
    page->Attach(std::move(request));
    EXPECT_EQ(page->tlbarBrowserMenu->parentWidget(), host.menuPanel);
    EXPECT_EQ(page->parentWidget(), host.area);
    EXPECT_EQ(page->shown, 1);
    EXPECT_TRUE(page->isVisible());
    auto* kept = dynamic_cast<Request*>(page->paneInfo());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->key, 17);
    EXPECT_EQ(page->className(), QString("TfrmVocsTvr"));

    // The tool bar lives in the host's panel but goes with its page.
    QPointer<QToolBar> toolbar = page->tlbarBrowserMenu;
    // The tool bar's parent is the menu panel, yet it is deleted together with the page, so the
    // QPointer becomes null.
    delete page;
    EXPECT_TRUE(toolbar.isNull());
}

TEST(WindowBases, AttachWithoutARequestKeepsAnEmptyOne)
{
    TestPaneHost host;
    auto* page = new NamedPane(&host);
    page->setPaneHost(&host);
    // A null request is replaced by an empty pane info, so paneInfo() never returns null after
    // Attach.
    page->Attach(nullptr);
    EXPECT_NE(page->paneInfo(), nullptr);
    delete page;
}

TEST(WindowBases, ClassNamesAreReportedByTheWindowsThemselves)
{
    TfrmPane pane;
    EXPECT_EQ(pane.className(), QString("TfrmPane"));
    EXPECT_EQ(pane.caption(), QString());
    pane.setWindowTitle("Заголовок");
    EXPECT_EQ(pane.caption(), QString("Заголовок"));

    QWidget owner;
    // The editor is a top-level window with no parent widget but remembers its owner. Because the
    // owner is not its parent, it has to be deleted explicitly at the end.
    QPointer<TfrmOnTaskBar> editor = new TfrmOnTaskBar(&owner);
    EXPECT_EQ(editor->className(), QString("TfrmOnTaskBar"));
    EXPECT_TRUE(editor->isWindow());
    EXPECT_EQ(editor->parentWidget(), nullptr); // a task bar button of its own
    EXPECT_EQ(editor->owner(), &owner);

    auto* child = new QWidget(&owner);
    // Given a child widget, the dialog takes that child's top-level window as its parent.
    TfrmFormUseWndParent dialog(child);
    EXPECT_EQ(dialog.parentWidget(), &owner); // above the owner's window
    EXPECT_EQ(dialog.className(), QString("TfrmFormUseWndParent"));

    delete editor.data();
}

TEST(WindowBases, HelpContextsAreKeptPerControl)
{
    QWidget w;
    // Help contexts are stored per widget and default to 0, and a null widget also gives 0.
    EXPECT_EQ(HelpContext(&w), 0);
    SetHelpContext(&w, 5000);
    EXPECT_EQ(HelpContext(&w), 5000);
    EXPECT_EQ(HelpContext(nullptr), 0);
}

} // namespace
