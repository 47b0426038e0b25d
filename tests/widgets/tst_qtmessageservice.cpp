// The message boxes the program shows: Russian button captions and the button
// the user pressed coming back as the service's own button.
#include "widgets/QtMessageService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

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

} // namespace
