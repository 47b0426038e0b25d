#pragma once

#include <QString>

// Text a user typed that goes into a statement parameter (a filter, a name, a
// code). The store keeps its texts in code page 1251 and its columns have a
// length; the engine refuses anything else with its own English error, so
// such text is refused here first, in Russian.

// The refusal's text, empty when the store can take the text: a character
// code page 1251 has no byte for, or more than maxLength characters
// (maxLength ≤ 0: no limit).
QString TypedTextRefusal(const QString& text, int maxLength);
// Throws UserError with the refusal's text when there is one.
void CheckTypedText(const QString& text, int maxLength);
