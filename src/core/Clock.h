#pragma once

#include <QDate>
#include <QDateTime>

// The program's source of the current date and time. Tests fix it to a moment,
// which then stands still until reset().
class Clock {
public:
    static QDateTime now();
    static QDate today();
    // An invalid value returns to the system clock.
    static void setFixed(const QDateTime& moment);
    static void reset();
};
