#pragma once

#include <QString>

// Fixed message texts of the program. "\r" marks a line break inside a message
// box; MessageText() turns it into "\n" when the box is shown.
namespace Msg {

inline const QString ColumnWrong = QStringLiteral("Неправильная колонка!");
inline const QString NumberWrong = QStringLiteral("Число неправильно введено!");
inline const QString GridColumnMissing = QStringLiteral("Не могу найти колонку!");
// %1: the number as typed or the sum.
inline const QString NumberTooLarge =
    QStringLiteral("Число \"%1\" слишком большое.\rСклад хранит числа не больше 2 147 483 647.");
inline const QString LineSumTooLarge = QStringLiteral(
    "Сумма строки %1 слишком большая.\rСклад хранит суммы не больше 2 147 483 647: уменьшите количество или цену.");
inline const QString DocumentSumTooLarge = QStringLiteral(
    "Сумма документа %1 слишком большая.\rСклад хранит суммы не больше 2 147 483 647: разделите документ на несколько.");

} // namespace Msg
