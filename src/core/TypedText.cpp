#include "core/TypedText.h"

#include "core/Cp1251.h"
#include "core/MessageTexts.h"
#include "core/UserError.h"

QString TypedTextRefusal(const QString& text, int maxLength)
{
    // Character by character, so that the message names the first one refused;
    // a pair of surrogates is one character and has no byte either.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool pair = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString character = pair ? text.mid(i, 2) : QString(ch);
        bool ok = !ch.isSurrogate();
        if (ok)
            ToCp1251(character, &ok);
        // U+0098 only carries a byte the code page leaves empty: the engine refuses it.
        if (!ok || ch.unicode() == 0x98)
            return Msg::TextCharacterRefused.arg(character);
    }
    if (maxLength > 0 && text.size() > maxLength)
        return Msg::TextTooLong.arg(text.size()).arg(maxLength);
    return {};
}

void CheckTypedText(const QString& text, int maxLength)
{
    const QString refusal = TypedTextRefusal(text, maxLength);
    if (!refusal.isEmpty())
        throw UserError(refusal);
}
