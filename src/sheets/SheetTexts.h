#pragma once

#include "core/UserError.h"

#include <QString>

namespace sheets {

// Texts of the spreadsheet files' errors. %1 is the file name.
namespace SheetMsg {
inline const QString WriteFailed = QStringLiteral("Не удалось записать файл \"%1\".\r%2");
inline const QString FolderMissing = QStringLiteral("Папка для файла не существует.");
inline const QString TooManyCells
    = QStringLiteral("Таблица слишком большая для файла: не больше 1 048 576 строк и 16 384 колонок.");
inline const QString NotFound = QStringLiteral("Файл \"%1\" не найден.");
inline const QString ReadFailed = QStringLiteral("Не удалось прочитать файл \"%1\".");
inline const QString WrongType
    = QStringLiteral("Файл \"%1\" не является электронной таблицей.\rПрограмма читает файлы xls, xlsx, ods и csv.");
inline const QString Damaged = QStringLiteral("Файл \"%1\" повреждён или не является электронной таблицей.");
inline const QString TooLarge = QStringLiteral("Файл \"%1\" слишком большой для чтения.");
// %1 is the sheet's name.
inline const QString SheetTooLarge = QStringLiteral("Лист \"%1\" слишком большой для чтения.");
inline const QString UnpackedTooLarge
    = QStringLiteral("Файл \"%1\" не прочитан: распакованный, он больше %2 МБ.\rНакладная или список товара столько не занимают; "
                     "проверьте, тот ли это файл.");
// %2 is the part of the file, %3 the bound it passed (xmlshape::Check::excessText).
inline const QString BeyondXmlBound
    = QStringLiteral("Файл \"%1\" не прочитан: его часть \"%2\" содержит %3.\rНакладная или список товара "
                     "столько не содержат; проверьте, тот ли это файл.");
// %2 is the number of cells the sheets declare, %3 the bound.
inline const QString XlsDeclaresTooMuch
    = QStringLiteral("Файл \"%1\" не прочитан: его листы объявляют %2 ячеек, больше %3.\rНакладная или список товара "
                     "столько не занимают; проверьте, тот ли это файл.");
inline const QString NoDocument = QStringLiteral("Документ электронной таблицы не открыт.");
inline const QString ShowFailed = QStringLiteral("Не удалось открыть файл \"%1\" программой для электронных таблиц.");
} // namespace SheetMsg

// A file that could not be written or read; the text is shown to the user as it is.
class SheetError : public UserError {
public:
    using UserError::UserError;
};

} // namespace sheets
