// The analysis charts on the X server, on the benchmarks' household: the
// forecast and the monthly bars use the height they have, the pie tells
// which colour is which category with its share and paints no slice in the
// colour of the ground or of the uncovered rest, and a click on a slice or a
// bar leaves its tip up.
#include "display_fixture.h"
#include "screen_reader.h"

#include "household_folder.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/pie_slices.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "lists/lists_state.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The household's expenses, whose sub-categories share the year.
constexpr qint32 kExpenses = 998;
constexpr int kHouseholdYear = 2024;

class ChartsTest : public DisplayTest {
protected:
    void BeforeStart() override
    {
        const QString folder = TempPath() + QStringLiteral("/household");
        QDir().mkpath(folder);
        bool ok = false;
        bench::WriteHouseholdDataFolder(5, 2500, folder, ok, 39);
        ASSERT_TRUE(ok);
        SetRegistryValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + folder);
    }
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }

    // The canvas point in the server's picture.
    QPoint OnServer(QPoint canvas)
    {
        return canvas + Window().Inner->pos() + Window().MainCanvas->pos();
    }
    // The pixels of the bar colour in the canvas column x, from top to
    // bottom of the chart area.
    int BarPixels(int x)
    {
        const QRgb bar = qRgb(255, 0, 0);
        int count = 0;
        for (int y = LayoutMetrics().ListTop; y <= ChartBottom() + 3; ++y) {
            count += LastShown().pixel(OnServer(QPoint(x, y))) == bar ? 1 : 0;
        }
        return count;
    }
    static void SetYear(double& start, double& end)
    {
        start = DateSerial(kHouseholdYear, 1, 1);
        end = DateSerial(kHouseholdYear, 12, 31);
    }
};

TEST_F(ChartsTest, TheForecastAndTheMonthlyBarsUseTheHeightTheyHave)
{
    ChooseMenuItem(QStringLiteral("Forecast"));
    ASSERT_TRUE(Shows(QStringLiteral("forecast")));
    SaveServerPicture(QStringLiteral("chart_forecast"));
    const AnalysisStateRecord& a = AnalysisState();
    int largest = 1;
    for (int slot = 2; slot <= kChartSlots; ++slot) {
        largest = std::abs(a.ChartValues[std::size_t(slot)]) > std::abs(a.ChartValues[std::size_t(largest)]) ? slot
                                                                                                             : largest;
    }
    const double value = a.ChartValues[std::size_t(largest)];
    ASSERT_GT(std::abs(value), 1000.0);
    // The room the bar has on its side of the middle axis.
    const int room = value > 0 ? ChartMiddle() - LayoutMetrics().ListTop : ChartBottom() + 3 - ChartMiddle();
    const int w = LayoutMetrics().MonthColumnWidth[0];
    const int half = (w - 1) / 2;
    const int left = int(RoundHalfEven((largest - 1) / 2 * w + 14)) + (largest % 2 == 0 ? half : 0);
    const int shown = BarPixels(left + half / 2);
    EXPECT_GE(shown, room * 6 / 10) << "the largest balance " << value << " is " << shown << " of " << room
                                    << " pixels high";
    EXPECT_LE(shown, room + 1);

    // The household's expenses by month of its last year: the costliest
    // month nearly fills the height, at a scale of the bars' own, not the
    // forecast's.
    ListFilterValues().CategoryFilter = kExpenses;
    SetYear(Settings().ListPeriodStart, Settings().ListPeriodEnd);
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    ASSERT_TRUE(Shows(QStringLiteral("category bars")));
    SaveServerPicture(QStringLiteral("chart_category_bars"));
    ASSERT_EQ(a.ChartCategorySign, 2);
    int month = 1;
    for (int slot = 2; slot <= 12; ++slot) {
        month = -a.ChartValues[std::size_t(slot)] > -a.ChartValues[std::size_t(month)] ? slot : month;
    }
    const double spent = -a.ChartValues[std::size_t(month)];
    ASSERT_GT(spent, 1000.0);
    const int bar = BarPixels((month - 1) * w + 14 + w / 2);
    const int height = ChartBottom() - LayoutMetrics().ListTop;
    EXPECT_GE(bar, height * 45 / 100) << "the month of " << spent << " is " << bar << " of " << height << " pixels";
    EXPECT_LE(bar, height);
}

TEST_F(ChartsTest, ThePieNamesItsSlicesWithTheirSharesAndAClickLeavesTheTipUp)
{
    ListFilterValues().CategoryFilter = kExpenses;
    SetYear(Settings().AnalysisPeriodStart, Settings().AnalysisPeriodEnd);
    ScreenReader reader(*Window().MainCanvas);
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    ASSERT_TRUE(Shows(QStringLiteral("pie")));
    SaveServerPicture(QStringLiteral("chart_pie"));
    const CategoryPie pie = ReadCategoryPie(kExpenses);
    ASSERT_TRUE(pie.opened);
    ASSERT_NE(pie.total, 0.0);
    QStringList read;
    for (const ShownText& t : reader.Read(LastShown(), OnServer(QPoint(0, 0)))) {
        // The share is bound to the name's last word by a no-break space.
        read << QString(t.text).replace(QChar(0x00A0), QLatin1Char(' '));
    }
    const int r = LayoutMetrics().PieRadius;
    const QPoint centre(Shell().CenterX, LayoutMetrics().PieCenterY);
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    double sum = 0;
    int slices = 0;
    QPoint widest;
    float widestAngle = 0;
    QString widestName;
    for (const PieItem& slice : pie.slices) {
        const float start = PieAngle(sum, pie.total);
        sum += slice.amount;
        const float end = PieAngle(sum, pie.total);
        if (slice.amount == 0) {
            continue;
        }
        ++slices;
        const QString name = FindCategoryName(slice.id);
        const QString entry = name + QStringLiteral(" %1%").arg(qint64(RoundHalfEven(slice.amount * 100 / pie.total)));
        EXPECT_TRUE(read.contains(entry)) << "no legend entry " << entry.toStdString();
        if (end - start < 0.1f) {
            continue;
        }
        // Beside the rim, away from the labels.
        const float middle = (start + end) / 2;
        const QPoint at = centre + QPoint(int(std::lround(0.85 * r * std::cos(middle))),
                                          int(std::lround(0.85 * r * std::sin(middle))));
        const QRgb colour = LastShown().pixel(OnServer(at)) & 0xFFFFFF;
        EXPECT_NE(colour, 0xFFFFFFu) << name.toStdString() << " is painted in the ground's white";
        EXPECT_NE(colour, 0xC0C0C0u) << name.toStdString() << " is painted in the grey of the uncovered rest";
        if (end - start > widestAngle) {
            widestAngle = end - start;
            widest = at;
            widestName = name;
        }
    }
    CloseUserCategoriesDatabase();
    ASSERT_GE(slices, 3);

    // A click on the widest slice: its tip stays up after the release.
    ScreenReader tip(*Window().AboutCanvas);
    ClickMainCanvas(widest);
    ASSERT_TRUE(IsAboutCanvasVisible()) << "no tip after the click";
    ASSERT_TRUE(Shows(QStringLiteral("slice tip")));
    SaveServerPicture(QStringLiteral("chart_pie_tip"));
    QStringList tipRead;
    for (const ShownText& t : tip.Read(LastShown(), Window().Inner->pos() + Window().AboutCanvas->pos())) {
        tipRead << t.text;
    }
    EXPECT_TRUE(tipRead.contains(widestName)) << tipRead.join(QLatin1Char('|')).toStdString();

    // The next click closes it; one on a bar shows the bar's value.
    ListFilterValues().CategoryFilter = kExpenses;
    SetYear(Settings().ListPeriodStart, Settings().ListPeriodEnd);
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    ASSERT_TRUE(Shows(QStringLiteral("bars")));
    ClickMainCanvas(QPoint(14 + LayoutMetrics().MonthColumnWidth[0] / 2, ChartBottom() - 2));
    ASSERT_TRUE(IsAboutCanvasVisible()) << "no tip after the click on a bar";
    ASSERT_TRUE(Shows(QStringLiteral("bar tip")));
    SaveServerPicture(QStringLiteral("chart_bar_tip"));
    tipRead.clear();
    for (const ShownText& t : tip.Read(LastShown(), Window().Inner->pos() + Window().AboutCanvas->pos())) {
        tipRead << t.text;
    }
    EXPECT_TRUE(tipRead.contains(RoundToString(AnalysisState().ChartValues[1])))
        << tipRead.join(QLatin1Char('|')).toStdString();
    ClickMainCanvas(QPoint(Window().MainCanvas->width() / 2, ChartBottom() + 40));
    EXPECT_FALSE(IsAboutCanvasVisible());
}

}  // namespace
