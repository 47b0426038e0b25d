#pragma once

#include <QString>

// Message texts of the program options and the options window. "\r" marks a
// line break inside a message box (MessageText() turns it into "\n").
namespace OptionMsg {

inline const QString NoPrintForms = QStringLiteral("Нет подключенных простых печатных форм! Подключите их в опциях программы.");
inline const QString BadNds = QStringLiteral("Неправильно указан % НДС!");
inline const QString BadImportPercent
    = QStringLiteral("Неправильно указан процент наценки в приходной накладной при импортировании из буфера обмена!");
inline const QString BadCashierMoveRight = QStringLiteral("Неправильно указана величина сдвижки рисунка чека!");
inline const QString BadCashierWidth = QStringLiteral("Неправильно указана величина ширины чековой ленты!");
inline const QString BadCashierKoef = QStringLiteral("Неправильно указан масштаб рисунка чека!");
inline const QString BadScannerNumbers
    = QStringLiteral("Неправильно указаны числа настроек сканера штрих-кода: оставлены прежние значения неправильных полей.");
inline const QString BadWeightLayout
    = QStringLiteral("Неправильно указано устройство весового штрих-кода: префикс, код товара и вес вместе с контрольной цифрой "
                     "должны составлять 13 цифр, а префикс \"с\" не может быть больше префикса \"по\".\r"
                     "Устройство весового штрих-кода не изменено.");
// Followed by the folder with its trailing separator in double quotes.
inline const QString CannotCreateFolder = QStringLiteral("Не удается создать каталог: ");
inline const QString StorePriceLocked
    = QStringLiteral("Переключение режима работы склада невозможно\rтак как имеются созданные накладные!\r"
                     "Переключение не изменяет накладных\rи возможно только в пустом(новом) складе.");

// The store options could not be written because another workstation keeps the
// owner row of the store locked.
inline const QString OptionsBusy
    = QStringLiteral("Не удалось сохранить настройки склада: их в это же время изменяют на другом рабочем месте.\r"
                     "Повторите сохранение немного позже.");
// The store has no owner row (PARTS, key 0) to hold its options.
inline const QString NoOwnerRow
    = QStringLiteral("В базе данных склада нет записи владельца склада: настройки склада сохранить невозможно.");

inline QString TarifoVersionTooOld(const QString& version)
{
    return QStringLiteral("Для работы требуется программ Tarifo не ниже версии 2.15.\rА у вас установлена версия ") + version
        + QStringLiteral("\r")
        + QStringLiteral("Для продолжения работы скачайте с нашего сайта новую версию программы Tarifo и "
                         "установите ее на этом компьтере");
}

} // namespace OptionMsg
