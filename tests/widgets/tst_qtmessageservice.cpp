// The message boxes the program shows: Russian button captions and the button
// the user pressed coming back as the service's own button.
#include "widgets/QtMessageService.h"

#include "widgets/SharedDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

namespace {

// Presses the button captioned `press` in the next message box and records
// the captions of all its buttons.
void pressInNextBox(const QString& press, QStringList& captions)
{
    QTimer::singleShot(0, [press, &captions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            captions << b->text();
            if (b->text() == press)
                target = b;
        }
        captions.sort();
        ASSERT_NE(target, nullptr);
        target->click();
    });
}

TEST(QtMessageService, QuestionsShowRussianButtonsAndReturnThePressedOne)
{
    struct Case {
        int buttons;
        QString press;
        int expected;
        QStringList captions;
    };
    const Case cases[] = {
        {MessageService::Yes | MessageService::No, "Нет", MessageService::No, {"Да", "Нет"}},
        {MessageService::Ok | MessageService::Cancel, "Отмена", MessageService::Cancel, {"OK", "Отмена"}},
        {MessageService::Retry | MessageService::Cancel, "Повтор", MessageService::Retry, {"Отмена", "Повтор"}},
    };
    QtMessageService service;
    for (const Case& c : cases) {
        QStringList captions;
        pressInNextBox(c.press, captions);
        EXPECT_EQ(service.question(nullptr, "Вопрос", "Текст", c.buttons, MessageService::Cancel), c.expected);
        EXPECT_EQ(captions, c.captions);
    }
}

// After any box or input dialog, the window that opened it is the active
// one again and its field has the keyboard: the window system leaves no
// window active when a box goes, so keys would reach nothing until a click.
TEST(QtMessageService, AfterABoxTheWindowThatOpenedItIsActiveAgain)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &window);

    QtMessageService qt;
    ProgramMessageService program;
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"warning", [&] { qt.warning(&window, "Текст"); }},
        {"error", [&] { qt.error(&window, "Ошибка", "Текст"); }},
        {"information", [&] { qt.information(&window, "Сведения", "Текст"); }},
        {"question",
         [&] { qt.question(&window, "Вопрос", "Текст", MessageService::Yes | MessageService::No, MessageService::Yes); }},
        {"input",
         [&] {
             QString value;
             qt.inputText(&window, "Ввод", "Текст:", value);
         }},
        {"program's warning", [&] { program.warning(&window, "Текст"); }},
        {"program's input",
         [&] {
             QString value;
             program.inputText(&window, "Ввод", "Текст:", value);
         }},
    };
    for (const auto& [name, open] : boxes) {
        SCOPED_TRACE(name);
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->reject();
        });
        open();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
}

} // namespace
