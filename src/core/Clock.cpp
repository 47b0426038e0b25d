/*
 * Gives the program's current time: a fixed moment while one is set, the system clock otherwise,
 * with a mutex guarding that moment across threads.
 */
#include "core/Clock.h"

#include <mutex>

namespace {

std::mutex clockMutex;
QDateTime fixedMoment; // invalid: the system clock is in force

} // namespace

QDateTime Clock::now()
{
    std::lock_guard lock(clockMutex);
    return fixedMoment.isValid() ? fixedMoment : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime& moment)
{
    std::lock_guard lock(clockMutex);
    fixedMoment = moment;
}

void Clock::reset()
{
    setFixed(QDateTime());
}
