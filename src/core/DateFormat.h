#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates are shown "dd.mm.yyyy"; an invalid (empty) date shows nothing.
QString DateText(const QDate& date);
QString DateText(const QDateTime& dateTime);
// "dd.mm.yyyy hh:mm:ss"; empty for an invalid value.
QString DateTimeText(const QDateTime& dateTime);
// Reads "dd.mm.yyyy" or "dd/mm/yyyy" (day and month may have one digit, blanks
// around are ignored); an invalid QDate for anything else.
QDate ParseDateText(const QString& text);
// A date "dd/mm/yyyy" where "/" is the system's date separator (the short
// date format's), "." with the Russian locale.
QString SystemDateText(const QDate& date);
