// Text typed for a statement parameter: what the store keeps passes, anything
// else is refused in Russian before the engine sees it.
#include "core/MessageTexts.h"
#include "core/TypedText.h"
#include "core/UserError.h"

#include <gtest/gtest.h>

namespace {

// TypedTextRefusal returns empty text for accepted input and the refusal message otherwise, and
// CheckTypedText throws UserError with that same message.
TEST(TypedText, CharactersAndLengthsTheStoreCannotKeepAreRefused)
{
    struct Case {
        QString text;
        int maxLength;
        QString refusal;
    };
    // Cyrillic, including Ukrainian letters, «», №, — and € pass. Latin letters with diacritics,
    // CJK, emoji and C1 controls are refused with the offending character named, the emoji as its
    // whole surrogate pair. A maxLength of 0 sets no limit, and an overlong text is refused with
    // its length and the limit.
    const QList<Case> cases = {
        {QStringLiteral("Молоко 3,2% «Домик» №5 — Ёё"), 50, QString()},
        {QString(), 10, QString()},
        {QString(255, u'я'), 255, QString()},
        {QString(256, u'я'), 255, Msg::TextTooLong.arg(256).arg(255)},
        {QString(300, u'a'), 0, QString()},
        {QStringLiteral("Mädchen"), 255, Msg::TextCharacterRefused.arg(QStringLiteral("ä"))},
        {QStringLiteral("ціна ї"), 255, QString()},
        {QStringLiteral("Сыр €"), 255, QString()},
        {QStringLiteral("日本"), 255, Msg::TextCharacterRefused.arg(QStringLiteral("日"))},
        {QStringLiteral("чай ") + QString::fromUcs4(U"\U0001F375"), 255,
         Msg::TextCharacterRefused.arg(QString::fromUcs4(U"\U0001F375"))},
        {QStringLiteral("a") + QChar(0x98), 255, Msg::TextCharacterRefused.arg(QChar(0x98))},
        // A character refused is said before a length.
        {QString(300, u'ä'), 255, Msg::TextCharacterRefused.arg(QStringLiteral("ä"))},
    };
    for (const Case& c : cases) {
        // Labels any failure with the first 20 characters of the case.
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(TypedTextRefusal(c.text, c.maxLength), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_NO_THROW(CheckTypedText(c.text, c.maxLength));
        } else {
            try {
                CheckTypedText(c.text, c.maxLength);
                ADD_FAILURE() << "not refused";
            } catch (const UserError& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
        }
    }
}

} // namespace
