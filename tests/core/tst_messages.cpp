/*
 * Checks the message service that Messages() returns. MessageText turns carriage returns into line
 * breaks. With no service set, the default answers Cancel. ScriptedMessages records each box it is
 * asked to show and gives queued answers in order. Its Install guards swap it in and put the
 * previous service back when they go, so they can nest.
 */
#include "core/Messages.h"
#include "core/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

// A lone '\r' and a "\r\n" pair each become one '\n', and "\r\r" gives two.
TEST(Messages, LineBreaksForDisplay)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\r\rb", "a\n\nb"}, {"a\nb", "a\nb"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
}

// With no service set, a question gets Cancel even though Yes is the default button. A refused
// input leaves value as it was.
TEST(Messages, DefaultServiceAnswersCancel)
{
    SetMessageService(nullptr);
    MessageService& m = Messages();
    EXPECT_EQ(m.question(nullptr, QStringLiteral("Вопрос"), QStringLiteral("Удалить?"), MessageService::Yes | MessageService::No,
                         MessageService::Yes),
              MessageService::Cancel);
    QString value = QStringLiteral("old");
    EXPECT_FALSE(m.inputText(nullptr, QString(), QStringLiteral("Имя"), value));
    EXPECT_EQ(value, QStringLiteral("old"));
}

TEST(ScriptedMessages, RecordsBoxesAsGiven)
{
    ScriptedMessages scripted;
    ScriptedMessages::Install install(scripted);
    // The single-text warning is recorded with an empty caption and its '\r' kept as given.
    Messages().warning(nullptr, QStringLiteral("Строка 1\rстрока 2"));
    Messages().error(nullptr, QString(), QStringLiteral("Ошибка данных"));
    Messages().information(nullptr, QStringLiteral("Итог"), QStringLiteral("Готово"));

    ASSERT_EQ(scripted.shown.size(), 3);
    const struct {
        MessageService::Kind kind;
        const char* caption;
        const char* text;
    } expected[] = {
        {MessageService::Kind::Warning, "", "Строка 1\rстрока 2"},
        {MessageService::Kind::Error, "", "Ошибка данных"},
        {MessageService::Kind::Information, "Итог", "Готово"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scripted.shown[i].kind, expected[i].kind) << i;
        EXPECT_EQ(scripted.shown[i].caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(scripted.shown[i].text, QString::fromUtf8(expected[i].text)) << i;
    }
    EXPECT_TRUE(scripted.contains(QStringLiteral("Готово")));
    // contains matches the recorded text, so the form with '\n' is not found.
    EXPECT_FALSE(scripted.contains(QStringLiteral("Строка 1\nстрока 2")));
    EXPECT_EQ(scripted.texts().size(), 3);
    scripted.clear();
    EXPECT_TRUE(scripted.shown.isEmpty());
}

TEST(ScriptedMessages, AnswersQuestionsInOrderThenTheDefault)
{
    ScriptedMessages scripted;
    ScriptedMessages::Install install(scripted);
    scripted.answer(MessageService::No);
    scripted.answer(MessageService::Cancel);
    const int buttons = MessageService::Yes | MessageService::No | MessageService::Cancel;
    auto ask = [&] {
        return Messages().question(nullptr, QStringLiteral("?"), QStringLiteral("Сохранить?"), buttons, MessageService::Yes,
                                   MessageService::Kind::Warning);
    };
    EXPECT_EQ(ask(), MessageService::No);
    EXPECT_EQ(ask(), MessageService::Cancel);
    // Once both queued answers are used, the question's default button (Yes) is the answer.
    EXPECT_EQ(ask(), MessageService::Yes);
    ASSERT_EQ(scripted.shown.size(), 3);
    EXPECT_EQ(scripted.shown[0].kind, MessageService::Kind::Question);
}

TEST(ScriptedMessages, AnswersInputsInOrderThenCancel)
{
    ScriptedMessages scripted;
    ScriptedMessages::Install install(scripted);
    scripted.answerInput(true, QStringLiteral("Склад 2"));
    // A refused answer leaves the caller's value untouched, so its text is never seen.
    scripted.answerInput(false, QStringLiteral("ignored"));

    const struct {
        bool accepted;
        const char* value;
    } expected[] = {
        {true, "Склад 2"},
        {false, "start"},
        {false, "start"},
    };
    for (const auto& e : expected) {
        QString value = QStringLiteral("start");
        EXPECT_EQ(Messages().inputText(nullptr, QStringLiteral("Название"), QStringLiteral("Введите"), value), e.accepted);
        EXPECT_EQ(value, QString::fromUtf8(e.value));
    }
    ASSERT_EQ(scripted.shown.size(), 3);
    EXPECT_EQ(scripted.shown[0].kind, MessageService::Kind::Input);
    EXPECT_EQ(scripted.shown[0].text, QStringLiteral("Введите"));
}

// Each guard puts back the service that was current when it was made: inner gives way to outer,
// then outer to the original.
TEST(ScriptedMessages, InstallGuardsNest)
{
    SetMessageService(nullptr);
    MessageService* const original = &Messages();
    ScriptedMessages outer, inner;
    {
        ScriptedMessages::Install a(outer);
        EXPECT_EQ(&Messages(), &outer);
        {
            ScriptedMessages::Install b(inner);
            Messages().warning(nullptr, QStringLiteral("inner"));
        }
        EXPECT_EQ(&Messages(), &outer);
        Messages().warning(nullptr, QStringLiteral("outer"));
    }
    EXPECT_EQ(&Messages(), original);
    EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("inner")});
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}

} // namespace
