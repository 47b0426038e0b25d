#pragma once

#include <QString>

// Fixed message texts of the program. "\r" marks a line break inside a message
// box; MessageText() turns it into "\n" when the box is shown.
namespace Msg {

inline const QString ColumnWrong = QStringLiteral("Неправильная колонка!");
inline const QString NumberWrong = QStringLiteral("Число неправильно введено!");
inline const QString GridColumnMissing = QStringLiteral("Не могу найти колонку!");
// %1: the number as typed or the sum.
inline const QString NumberTooLarge
    = QStringLiteral("Число \"%1\" слишком большое.\rСклад хранит числа не больше 2 147 483 647.");
// A value worked out from others (a product, a price from a percent) beyond any store.
inline const QString ResultTooLarge
    = QStringLiteral("Результат вычисления слишком большой.\rСклад хранит числа не больше 2 147 483 647.");
inline const QString LineSumTooLarge = QStringLiteral(
    "Сумма строки %1 слишком большая.\rСклад хранит суммы не больше 2 147 483 647: уменьшите количество или цену.");
inline const QString DocumentSumTooLarge = QStringLiteral(
    "Сумма документа %1 слишком большая.\rСклад хранит суммы не больше 2 147 483 647: разделите документ на несколько.");
// Another workstation holds what this one writes (a conflict of the engine).
inline const QString GoodsBusy = QStringLiteral("Этот товар сейчас изменяют на другом рабочем месте (его остаток на складе).\r"
                                                "Подождите немного и повторите действие.");
inline const QString DataBusy
    = QStringLiteral("Эти данные сейчас изменяют на другом рабочем месте.\rПодождите немного и повторите действие.");
// The engine's arithmetic overflow on a number or sum.
inline const QString StoreNumberOverflow
    = QStringLiteral("Число или сумма слишком большие для склада: он хранит числа не больше 2 147 483 647.\r"
                     "Уменьшите количество или цену.");
// Below a sentence for the user, the server's own text. %1: the text.
inline const QString ServerTextBelow = QStringLiteral("\r\rСообщение сервера (для администратора):\r%1");

// Text typed for the store that it cannot keep. %1: the character.
inline const QString TextCharacterRefused
    = QStringLiteral("Символ \"%1\" не может быть записан в базу склада: она хранит только русские и латинские буквы, "
                     "цифры и знаки кодовой страницы Windows-1251.\rУберите этот символ из текста.");
// %1: the characters typed, %2: the most the field keeps.
inline const QString TextTooLong
    = QStringLiteral("Текст слишком длинный: %1 символов.\rЗдесь можно ввести не больше %2 символов.");

// A client reaches the master's server, which refuses the login of the
// settings file. %1: the settings file.
inline const QString MasterLoginRefused
    = QStringLiteral("Сервер баз данных Мастера не принял имя пользователя и пароль.\r\r"
                     "Проверьте в файле настроек %1, в разделе [DB], ключи User и Password: они должны совпадать "
                     "с пользователем и паролем сервера баз данных на Мастере (SYSDBA и его пароль).");
// No server answers at the address of the master's network folder.
// %1: the address (and port).
inline const QString MasterServerUnreachable
    = QStringLiteral("Сервер баз данных Мастера %1 не отвечает.\r\r"
                     "Проверьте:\r"
                     "- включен ли компьютер-Мастер и запущен ли на нем сервер Firebird;\r"
                     "- верны ли адрес и порт в сетевом каталоге Мастера;\r"
                     "- открыт ли этот порт в брандмауэре Мастера.");

} // namespace Msg
