/*
 * User-facing message texts of the report grid, kept as shared QString constants so every unit
 * that reports a grid problem uses the same wording. Texts with %1 and later placeholders are
 * filled with QString::arg calls in placeholder order.
 */
#pragma once

#include <QString>

// Messages of the report grid, as the user sees them.
namespace DingerMsg {
// The text before the carriage return names the operation, and the text after it is the message
// itself.
inline const QString FillNumbersRow = QStringLiteral("FillCellNumbers_Row\rКол-во данных больше количества столбцов!");
inline const QString FillNumbersCol = QStringLiteral("FillCellNumbers_Col\rКол-во данных больше количества строк!");
inline const QString FillTextsRow = QStringLiteral("FillCellTexts_Row\rКол-во данных больше количества столбцов!");
inline const QString FillTextsCol = QStringLiteral("FillCellTexts_Col\rКол-во данных больше количества строк!");
inline const QString ParamsByCol = QStringLiteral("T_Set_TechnoParam_byCol: кол-во параметров не соответсвует кол-ву значений");
inline const QString ParamsByRow = QStringLiteral("T_Set_TechnoParam_byRow: кол-во параметров не соответсвует кол-ву значений");
inline const QString FindCol = QStringLiteral("FindColNext_byTechnoParamsAndValues: High(Parameters)<>High(Values)");
inline const QString FindRow = QStringLiteral("FindRowNext_byTechnoParamsAndValues: High(Parameters)<>High(Values)");

// Bounds of a grid (a text from a file may ask for anything).
inline const QString TooLarge
    = QStringLiteral("Таблица отчета слишком велика: %1 × %2 (не больше %3 столбцов, %4 строк и %5 ячеек).");
// Takes two arguments, the column and then the row of the rejected position.
inline const QString BadPosition = QStringLiteral("Неверное положение ячейки отчета: столбец %1, строка %2.");
// The first argument is the actual length and the second is the allowed maximum; the next two
// texts follow the same order.
inline const QString TextTooLong = QStringLiteral("Слишком длинный текст в ячейке отчета: %1 символов (не больше %2).");
inline const QString LoadTooLong = QStringLiteral("Слишком длинный текст таблицы отчета: %1 символов (не больше %2).");
inline const QString BadExtent = QStringLiteral("Неверный размер в таблице отчета: %1 (от 0 до %2).");
// The argument is the rejected text exactly as it was read.
inline const QString BadNumber = QStringLiteral("\"%1\" is not a valid integer value");
} // namespace DingerMsg
