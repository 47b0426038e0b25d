#pragma once

#include <QString>

#include <vector>

namespace sheets {

// Parts of a date or time number format ("dd.mm.yyyy hh:mm"): "m" after an hour
// means minutes. Literals are unquoted.
struct DatePart {
    enum class Kind { Day, DayOfWeek, Month, MonthName, Year, Hour, Minute, Second, Literal };
    Kind kind;
    int length = 1; // letters in the code ("yyyy" → 4)
    QString literal;
};

// Whether a number format shows dates or times: day, month, year, hour or second
// letters outside quotes and no digit placeholders.
bool IsDateFormat(const QString& code);
// The parts of the first section of a date format.
std::vector<DatePart> DateParts(const QString& code);

// A spreadsheet's number format in the program's own form (FormatFloat):
// escaped characters ("\ ", "\р") and currency sections ("[$₽-419]") become
// quoted text, spacing ("_)") a blank; colours, conditions, locale sections
// and fill characters ("*") are dropped.
QString DisplayNumberFormat(const QString& code);

} // namespace sheets
