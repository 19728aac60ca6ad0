/*
 * Pins the clock to two known moments and checks the date and the day serials read from it, then
 * releases it and expects a present-day date.
 */
#include "foundation/clock.h"
#include "foundation/foundation_state.h"

#include <gtest/gtest.h>

TEST(Clock, SetTimeGivesDateValues)
{
    ResetFoundationState();
    SetClockForTest(QDateTime(QDate(2006, 12, 3), QTime(18, 0)));
    EXPECT_EQ(Today(), QDate(2006, 12, 3));
    EXPECT_DOUBLE_EQ(TodaySerial(), 39054.0);
    EXPECT_DOUBLE_EQ(NowSerial(), 39054.75);
    SetClockForTest(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(NowSerial(), 0.0);
    ClearClockForTest();
    EXPECT_GE(Today(), QDate(2026, 1, 1));
}
