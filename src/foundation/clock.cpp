/*
 * Each reading passes through Now(), which prefers the fixed time in the foundation state, so the
 * dates and serials follow a test's clock too.
 */
#include "foundation/clock.h"

#include "foundation/foundation_state.h"

namespace {
const QDate kSerialEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

QDateTime Now()
{
    const auto& fixed = Foundation().FixedNow;
    return fixed ? *fixed : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

double NowSerial()
{
    // Read once, so that the day and its fraction cannot fall on different sides of midnight.
    const QDateTime now = Now();
    return double(kSerialEpoch.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
}

double TodaySerial()
{
    return double(kSerialEpoch.daysTo(Today()));
}

void SetClockForTest(const QDateTime& now)
{
    Foundation().FixedNow = now;
}

void ClearClockForTest()
{
    Foundation().FixedNow.reset();
}
