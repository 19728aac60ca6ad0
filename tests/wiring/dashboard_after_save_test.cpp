// OK in the detail window while dashboard page 1 is shown beside the Actions
// list: the page's pies, monthly bars, balances grid and balance chart are
// drawn again, nothing else is, and what they show equals the figures this
// test works out itself from the actions it typed and the payment rows the
// save wrote.
#include "save_fixture.h"

#include "../analysis/widgets/chart_test_support.h"

#include "analysis/dashboard_records.h"
#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/pane_arrangement.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "foundation/widgets/canvas.h"
#include "platform/ui/flex_grid.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/window_frame.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace save_test;

namespace {

constexpr qint32 kExpenseRoot = 998;
constexpr qint32 kIncomeRoot = 999;
constexpr qint32 kSalary = 1100;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kRed = 0x0000FF;

using Probes = std::vector<std::pair<int, std::string>>;

class DashboardAfterSaveTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        SetClockForTest(QDateTime(QDate(2026, 4, 15), QTime(10, 0)));
        // The fixture's tree under the built-in roots: 1000 > 1001 > 1002 and
        // 1000 > 1004 are expenses, 1100 income.
        WriteSignedCategoryTree({{kExpenseRoot, 0, 2},
                                 {kIncomeRoot, 0, 1},
                                 {1000, kExpenseRoot, 2},
                                 {1001, 1000, 2},
                                 {1002, 1001, 2},
                                 {1004, 1000, 2},
                                 {kSalary, kIncomeRoot, 1},
                                 {27, 0, 1}});
        SettingsState& s = Settings();
        s.HomeCurrencyID = s.DisplayCurrencyID = 1;
        s.SecondAmountCurrencyID = -1;
        s.AnalysisPeriodStart = D(2026, 1, 1);
        s.AnalysisPeriodEnd = D(2026, 12, 31);
        s.ColorDisplay = true;
        LoadPageStructure();
        Window().resize(1100, 760);
        Settle();
    }
    void TearDown() override
    {
        PaneArrangement().Probe = nullptr;
        ClearClockForTest();
        SaveTest::TearDown();
    }

    PaneControls& Pane(int n) { return Window().Panes[std::size_t(n - 1)]; }
    void ShowPageOne()
    {
        if (Window().MainView != 0) {
            ViewEnhancedClick();
        }
        ViewEnhancedClick();
        Settle();
        ASSERT_EQ(Window().MainView, 1);
    }

    // The new action saved with OK, the panes each fill or drawing reached
    // recorded.
    Probes SaveNew(const ActionRecord& a, const std::vector<std::pair<qint32, double>>& lines)
    {
        Probes probes;
        PaneArrangement().Probe = [&probes](int pane, const QString& what) {
            probes.emplace_back(pane, what.toStdString());
        };
        OpenNew(a, lines);
        AFButtonDetailedOK_Click();
        Settle();
        PaneArrangement().Probe = nullptr;
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        return probes;
    }

    // The account's balance at the end of the day from its payment rows.
    static double BalanceAt(qint32 account, double day)
    {
        double balance = 0;
        for (const PaymentRow& p : Payments(account)) {
            if (std::floor(std::get<1>(p)) <= day) {
                balance += std::get<3>(p);
            }
        }
        return balance;
    }

};

// The pie's total and monthly share: the texts after "T" and after "M".
std::pair<std::string, std::string> PieTotals(const QList<std::pair<QString, QRect>>& texts)
{
    const auto t = std::find_if(texts.begin(), texts.end(), [](const auto& x) { return x.first == "T"; });
    if (std::distance(t, texts.end()) < 4 || std::next(t, 2)->first != QLatin1String("M")) {
        return {};
    }
    return {std::next(t)->first.toStdString(), std::next(t, 3)->first.toStdString()};
}

struct Bar {
    int left = 0;
    int width = 0;
    int height = 0;
};

// The bars filled with the colour, left to right: each run of columns holding
// it, with its tallest column.
std::vector<Bar> BarsOf(const OVCanvas& canvas, qint32 colour)
{
    std::vector<Bar> bars;
    bool inBar = false;
    for (int x = 0; x < canvas.width(); ++x) {
        int height = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            height += canvas.Pixel(x, y) == colour ? 1 : 0;
        }
        if (height == 0) {
            inBar = false;
            continue;
        }
        if (!inBar) {
            bars.push_back({x, 0, 0});
            inBar = true;
        }
        bars.back().width = x - bars.back().left + 1;
        bars.back().height = std::max(bars.back().height, height);
    }
    return bars;
}

TEST_F(DashboardAfterSaveTest, SavingAnActionRedrawsPageOnesChartsAndBalancesWithTheirTrueFigures)
{
    // A salary in February into the bank, before the page is shown.
    ActionRecord salary = Purchase(kBank, D(2026, 2, 10), 5000, 1);
    SaveNew(salary, {{kSalary, 5000}});
    ShowPageOne();
    const OVCanvas& expenseBars = *Pane(5).GCanvas;
    const qint32 expenseColour = ChartColor(1);
    EXPECT_TRUE(BarsOf(expenseBars, expenseColour).empty()) << "no expense yet";

    // Cash at the market in March; then a sofa on the bank in twelve monthly
    // instalments from the 10th of April, saved while the page is shown.
    SaveNew(Purchase(kCash, D(2026, 3, 14), -300, 1), {{1002, -100}, {1004, -200}});
    QList<std::pair<QString, QRect>> incomePie;
    QList<std::pair<QString, QRect>> expensePie;
    const Probes probes = [&] {
        Probes p;
        incomePie = chart_test::TextsOn(Pane(1).GCanvas, [&] {
            expensePie = chart_test::TextsOn(Pane(4).GCanvas,
                                 [&] { p = SaveNew(Purchase(kBank, D(2026, 4, 10), -1200, 12), {{1004, -1200}}); });
        });
        return p;
    }();

    // Only the pies, the monthly bars, the balances and the balance chart.
    const Probes expected = {{1, "DrawPeriodPiePane"},    {2, "DrawMonthlyBarsPane"},  {4, "DrawPeriodPiePane"},
                             {5, "DrawMonthlyBarsPane"},  {6, "FillBalancesGridPane"}, {7, "DrawBalanceChartPane"}};
    EXPECT_EQ(probes, expected);

    // The pies over the analysis period (twelve months of 2026): income
    // 5000, expenses 300 + 1200 in the months they were booked.
    EXPECT_EQ(PieTotals(incomePie), std::make_pair(std::string("5000"), std::to_string(5000 / 12)));
    EXPECT_EQ(PieTotals(expensePie), std::make_pair(std::string("-1500"), std::to_string(-1500 / 12)));

    // The expense bars: March and April beside each other, April four times
    // March's height (the frame's pixel either way).
    const std::vector<Bar> bars = BarsOf(expenseBars, expenseColour);
    ASSERT_EQ(bars.size(), 2u);
    // A month's column: its fill, the two pixels of its black edge and a gap.
    EXPECT_EQ(bars[1].left - bars[0].left, bars[0].width + 3) << "neighbouring months";
    EXPECT_NEAR(double(bars[1].height + 2) / double(bars[0].height + 2), 4.0, 0.15);
    const std::vector<Bar> incomeBars = BarsOf(*Pane(2).GCanvas, ChartColor(4));
    ASSERT_EQ(incomeBars.size(), 1u);
    EXPECT_LT(incomeBars[0].left + incomeBars[0].width, bars[0].left) << "February left of March";

    // The balances grid: each account today from its payment rows, and the
    // total.
    const platform::FlexGrid& grid = Pane(6).DataFlexGrid->grid();
    const double today = D(2026, 4, 15);
    std::map<QString, double> own;
    double total = 0;
    for (qint32 id : {kCard, kBank, kCash}) {
        own[QStringLiteral("Account %1").arg(id)] = BalanceAt(id, today);
        total += BalanceAt(id, today);
    }
    ASSERT_EQ(grid.rows(), 1 + 3 + 1);
    for (int row = 1; row <= 3; ++row) {
        const QString name = grid.textMatrix(row, 0);
        ASSERT_EQ(own.count(name), 1u) << name.toStdString();
        EXPECT_EQ(grid.textMatrix(row, 1).toStdString(), FormatAmount(own[name]).toStdString()) << name.toStdString();
    }
    EXPECT_EQ(grid.textMatrix(4, 1).toStdString(), FormatAmount(total).toStdString());
    EXPECT_EQ(own[QStringLiteral("Account %1").arg(kBank)], 4900) << "the sofa's first instalment is paid";
    EXPECT_EQ(own[QStringLiteral("Account %1").arg(kCash)], -300);

    // The balance chart from today over three months: a bar per day for the
    // bank and the cash (not the card), green above zero, red below, tallest
    // for the largest balance.
    const OVCanvas& chart = *Pane(7).GCanvas;
    const int h = chart.height();
    std::vector<double> days;
    double range = 0;
    for (double day = today; day < D(2026, 7, 15); ++day) {
        days.push_back(BalanceAt(kBank, day) + BalanceAt(kCash, day));
        range = std::max(range, std::abs(days.back()));
    }
    ASSERT_GT(range, 0);
    EXPECT_EQ(days.front(), 4600);
    EXPECT_EQ(days.back(), 4300) << "four instalments of 100 by the 14th of July, the chart's last day";
    const double scale = double(std::max(h - 10, 0)) / 2.0 / range;
    const int y0 = int(std::lround(h / 2.0));
    constexpr int kTitleBottom = 20;
    for (std::size_t k = 1; k <= days.size(); ++k) {
        SCOPED_TRACE(k);
        const int x = 20 + 2 * int(k);
        const int height = int(std::lround(scale * days[k - 1]));
        ASSERT_GT(height, 2);
        EXPECT_EQ(chart.Pixel(x, y0 - 1), kGreen);
        EXPECT_NE(chart.Pixel(x, y0 + 2), kRed);
        // The top of the bar, where the title above leaves it to be seen.
        if (y0 - height > kTitleBottom) {
            EXPECT_EQ(chart.Pixel(x, y0 - height + 1), kGreen);
            EXPECT_NE(chart.Pixel(x, y0 - height - 2), kGreen);
        }
    }
    // The three months' end is not a day of the chart.
    EXPECT_NE(chart.Pixel(20 + 2 * int(days.size() + 1), y0 - 1), kGreen);
    SaveWindowPicture(QStringLiteral("dashboard_after_save.png"));
}

}  // namespace
