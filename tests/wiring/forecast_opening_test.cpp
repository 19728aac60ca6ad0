// The forecast opened from its menu by a user who began late in the year:
// a current year whose bars are all empty gives way to the twelve months
// from today's month, which show the balance, and stay stored.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include "analysis/analysis_state.h"
#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "lists/title_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr qint32 kCashType = 3;

class ForecastOpeningTest : public DetailPresses<ProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        ProgramTest::SetUp();
        // After the year's last forecast date, the 16th of December.
        SetClockForTest(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        ASSERT_TRUE(StartAndSettle());
        ASSERT_EQ(Settings().ListPeriodStart, DateSerial(2026, 1, 1));
    }
};

TEST_F(ForecastOpeningTest, AnEmptyYearGivesWayToTheMonthsFromToday)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(kCashType, QStringLiteral("Wallet")), 0);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    FillOneLine(QStringLiteral("300"));
    PressOk();
    ASSERT_EQ(Actions().size(), 1u);
    ASSERT_EQ(Actions()[0].ActionTime, TodaySerial());

    ChooseMenuItem(QStringLiteral("Forecast"));
    SaveWindowPicture(QStringLiteral("forecast_opening.png"));
    EXPECT_EQ(Settings().ListPeriodStart, DateSerial(2026, 12, 1));
    EXPECT_EQ(Settings().ListPeriodEnd, DateSerial(2027, 11, 30));
    // The title names the period shown.
    EXPECT_EQ(TitleLine().TitleItems[6].toStdString(), FormatMonthYear(DateSerial(2026, 12, 1)).toStdString());
    EXPECT_EQ(TitleLine().TitleItems[8].toStdString(), FormatMonthYear(DateSerial(2027, 11, 30)).toStdString());
    // Today's 300 from the first forecast date after today on: slots 1 and 2
    // are the 1st and the 16th of December.
    const auto& values = AnalysisState().ChartValues;
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
    for (int slot = 3; slot <= kChartSlots; ++slot) {
        EXPECT_DOUBLE_EQ(std::abs(values[std::size_t(slot)]), 300) << "slot " << slot;
    }

    // Opened again, the stored period holds.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Settings().ListPeriodStart, DateSerial(2026, 12, 1));
}

}  // namespace
