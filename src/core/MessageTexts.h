#pragma once

#include <QString>

// Fixed message texts of the program. "\r" marks a line break inside a message
// box; MessageText() turns it into "\n" when the box is shown.
namespace Msg {

inline const QString ColumnWrong = QStringLiteral("Неправильная колонка!");
inline const QString NumberWrong = QStringLiteral("Число неправильно введено!");
inline const QString GridColumnMissing = QStringLiteral("Не могу найти колонку!");

} // namespace Msg
