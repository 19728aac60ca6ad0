// The comparison screen's calculators and its measure and period wizards in
// the running program: started from the screen's command list, typed into
// and pressed through as a person does.
#include "chart_test_support.h"
#include "fund_table_support.h"
#include "../../wizards/wizard_presses.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"
#include "analysis/savings_calculator.h"
#include "analysis/widgets/savings_wizards.h"
#include "analysis/widgets/yields_comparison.h"
#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lists/lists_state.h"
#include "platform/ui/flex_grid.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/startup.h"

#include <QAction>
#include <QDate>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace {

using chart_test::Has;
using chart_test::TextsOn;
using fund_fixture::Yield;

// Colours keep red in the low byte, so 0x0000FF is red. The pixel checks below compare whole
// values, so a shade that is merely close does not count.
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kRed = 0x0000FF;
// Values of Shell().CurrentScreenType. A wizard replaces the comparison as the current screen, and
// finishing or closing it puts 15 back, which the tests use to tell the two states apart.
constexpr qint32 kComparisonScreen = 15;
constexpr qint32 kWizardScreen = 20;

// Looks up the program's own text, so the tests hold no copied wording. The messages named as 61/n
// below are Text(61, n).
QString Text(int section, int number)
{
    return GetResourceText(section, number);
}

// Starts each test on the comparison screen with four funds in its first four slots and the clock
// fixed. The tests work on the program's global state (Settings(), Shell(), AnalysisState()), so a
// value stored by one wizard run is still there for the next run in the same test.
class SavingsWizardsTest : public WizardListTest {
protected:
    // The order matters: the base set-up comes first, then the fixed clock and the tables, then
    // the filters and fund choices, and last the comparison screen that reads them.
    void SetUp() override
    {
        WizardListTest::SetUp();
        // The expected dates rest on this day: two years of saving end on 10/03/2028, and the
        // chart's year labels run from 2026 to 2028.
        SetClockForTest(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        fund_fixture::WriteInstitutions({{10, QStringLiteral("Harbor")}});
        fund_fixture::WriteFunds({
            {301, 1, 10, QStringLiteral("Harbor Steady")},
            {302, 1, 10, QStringLiteral("Harbor Gap")},
            {303, 1, 10, QStringLiteral("Harbor Rising")},
            {304, 1, 10, QStringLiteral("Harbor Flat")},
        });
        // Four yield patterns for 1999 to 2005: fund 301 earns 5% a year, 304 earns nothing, 303
        // climbs by a point a year from 0.02 in 1999 to 0.08 in 2005, and 302 matches 301 but has
        // a gap.
        QList<Yield> yields;
        for (int year = 1999; year <= 2005; ++year) {
            yields << Yield{301, year, 0.05f} << Yield{303, year, 0.01f * float(year - 1997)}
                   << Yield{304, year, 0.0f};
            // Leaving out 2002 lets the projection test start in a year for which fund 302 has no
            // yield and expect a dash in its row.
            if (year != 2002) {
                yields << Yield{302, year, 0.05f};
            }
        }
        fund_fixture::WriteYields(yields);
        ListFilterValues().YieldsCountry = kYieldsChartCountry;
        ListFilterValues().YieldsFundType = 1;
        const qint32 funds[] = {301, 302, 303, 304};
        for (int slot = 1; slot <= 4; ++slot) {
            // The choices are stored three entries to a slot, so slots 1 to 4 fill indexes 0, 3, 6
            // and 9 and the entries between them are left alone.
            Window().YieldsFundChoices[std::size_t((slot - 1) * 3)] = funds[slot - 1];
        }
        ShowComparison();
    }

    void TearDown() override
    {
        // The fixed clock is dropped here so that it does not reach tests that run later in the
        // same process.
        ClearClockForTest();
        WizardListTest::TearDown();
    }

    // The comparison as its menu item shows it.
    void ShowComparison()
    {
        // Also called again within a test after a restart or a change of window size, so that the
        // screen is built from the new state.
        QAction* item = Window().MenuItem(QStringLiteral("CompareYields"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        Settle();
    }

    // The command's row of the comparison's command list pressed: the
    // wizard's first page.
    void Start(qint32 command)
    {
        // The commands are negative numbers: -1 is the fund projection, -2 the savings calculator,
        // -3 the deposit-period calculator, -4 the measure wizard and -5 the period wizard. The
        // command list belongs to the comparison, so an open wizard must be closed before the next
        // Start.
        PressScreenCommand(command);
        // A failed ASSERT returns from this helper alone; the calling test goes on with its next
        // line.
        ASSERT_EQ(Shell().CurrentScreenType, kWizardScreen);
    }

    QString BoxText() const { return MainWindow()->AFTextboxDetailed->toPlainText(); }

    // The text box emptied, the text typed, then Next.
    void Enter(const QString& text)
    {
        // A page opens with its stored value already in the box, so without the clear the typed
        // text would mix with the old value.
        MainWindow()->AFTextboxDetailed->clear();
        // An empty text presses Next on an emptied box, which is how the start date's message 284
        // is reached.
        if (!text.isEmpty()) {
            TypeIntoWizardTextBox(Window(), text);
        }
        Next();
    }

    // Next through the pages before page, with what each shows.
    void NextTo(int page)
    {
        // Does nothing when the wizard already stands on the wanted page. The ASSERT also ends the
        // loop: a page that refused its value would keep Page unchanged and the loop would never
        // finish.
        while (WizardState().Page < page) {
            const int before = WizardState().Page;
            Next();
            ASSERT_EQ(WizardState().Page, before + 1) << "page " << before << " refused its own value";
        }
    }

    // Checks the screen type and the canvas together, since either could change without the other.
    bool WizardShown() { return Shell().CurrentScreenType == kWizardScreen && Window().DetailedCanvas->isVisible(); }

    // A pixel of the wizard's canvas.
    qint32 Pixel(int x, int y) const { return MainWindow()->DetailedCanvas->Pixel(x, y); }

    // Whether any pixel of the canvas has the colour.
    bool AnyPixel(qint32 colour) const
    {
        // Looks at the whole canvas and stops at the first exact match, so a true result says that
        // the colour occurs, not where.
        const OVCanvas& c = *MainWindow()->DetailedCanvas;
        for (int y = 0; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
                if (c.Pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
};

// --- Next checks ----------------------------------------------------------

struct NextCase {
    qint32 command;
    int page;
    qint32 years;  // SavingsYears before the start (the rate limit reads it)
    const char* typed;
    int message;  // 61/n shown and the page kept; 0: passed
    // Left null on the rows that expect a message; it is called only when message is 0, because
    // calling an empty std::function throws.
    std::function<bool()> stored;
};

// Runs one table row at a time: start the wizard, walk to the page on the values already stored,
// type, press Next, then check for either a message and an unmoved page or a stored value and the
// next page.
TEST_F(SavingsWizardsTest, EveryNextCheckRefusesPastItsLimitAndStoresWhatPasses)
{
    SettingsState& s = Settings();
    // The rows stand on both sides of each limit. Amounts of 1e11 and deposits of 1e10 pass and
    // one more is refused; years run from 0 to 1000. The rate's limit falls as the years grow:
    // 500.5 passes with 100 years but not 101, 200.5 with 300 but not 301, and 100 with 500 but
    // not 501. Text that is no number is stored as 0 in amounts and years, while a start date that
    // cannot be read is refused.
    const NextCase cases[] = {
        // The savings calculator.
        {-2, 1, 15, "100000000000", 0, [&s] { return s.SavingsStartAmount == 1e11; }},
        {-2, 1, 15, "100000000001", 288, nullptr},
        {-2, 1, 15, "plenty", 0, [&s] { return s.SavingsStartAmount == 0; }},
        {-2, 2, 15, "10000000000", 0, [&s] { return s.SavingsMonthlyDeposit == 1e10; }},
        {-2, 2, 15, "10000000001", 288, nullptr},
        {-2, 3, 15, "-1", 282, nullptr},
        {-2, 3, 15, "0", 0, [&s] { return s.SavingsYears == 0; }},
        {-2, 3, 15, "1000", 0, [&s] { return s.SavingsYears == 1000; }},
        {-2, 3, 15, "1001", 289, nullptr},
        {-2, 3, 15, "many", 0, [&s] { return s.SavingsYears == 0; }},
        {-2, 4, 500, "100", 0, [&s] { return s.SavingsYearlyRate == 100.0f; }},
        {-2, 4, 501, "100", 286, nullptr},
        {-2, 4, 15, "1000", 0, [&s] { return s.SavingsYearlyRate == 1000.0f; }},
        {-2, 4, 15, "1000.5", 286, nullptr},
        {-2, 4, 300, "200.5", 0, [&s] { return s.SavingsYearlyRate == 200.5f; }},
        {-2, 4, 301, "200.5", 286, nullptr},
        {-2, 4, 100, "500.5", 0, [&s] { return s.SavingsYearlyRate == 500.5f; }},
        {-2, 4, 101, "500.5", 286, nullptr},
        {-2, 4, 15, "-7.5", 0, [&s] { return s.SavingsYearlyRate == -7.5f; }},
        // The deposit-period calculator; its rate is held to the savings
        // calculator's Years.
        {-3, 1, 15, "10000000001", 288, nullptr},
        {-3, 1, 15, "450", 0, [&s] { return s.SavingsMonthlyDeposit == 450; }},
        {-3, 2, 15, "-1", 282, nullptr},
        {-3, 2, 15, "1001", 289, nullptr},
        {-3, 2, 15, "20", 0, [&s] { return s.SavingsOption == 20; }},
        {-3, 3, 501, "100", 286, nullptr},
        {-3, 3, 500, "100", 0, [&s] { return s.SavingsYearlyRate == 100.0f; }},
        // The fund projection.
        {-1, 1, 15, "", 284, nullptr},
        {-1, 1, 15, "someday", 290, nullptr},
        {-1, 1, 15, "31/02/2003", 290, nullptr},
        {-1, 1, 15, "31/01/2003", 0, [&s] { return s.SavingsStartDate == DateSerial(2003, 1, 31); }},
        {-1, 2, 15, "2500", 0, [&s] { return s.SavingsAmounts[0] == 2500; }},
        {-1, 2, 15, "lots", 0, [&s] { return s.SavingsAmounts[0] == 0; }},
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " page " << c.page << " typed '" << c.typed
                                        << "' with " << c.years << " years");
        // Set anew for each row, before Start, because earlier rows leave their own Years behind,
        // such as 1000 or 0. On the way to page 4 the savings calculator's years page shows this
        // value and Next stores it back unchanged.
        s.SavingsYears = c.years;
        Start(c.command);
        NextTo(c.page);
        const QString typed = QString::fromUtf8(c.typed);
        Enter(typed);
        if (c.message != 0) {
            EXPECT_EQ(WizardState().Page, c.page);
            EXPECT_EQ(MessagePanel().MessageText, Text(61, c.message));
            ExpectMessage(Text(61, c.message));
            // Checked a second time after ExpectMessage, so that the page is known to hold once
            // the message has been dealt with as well as while it shows.
            EXPECT_EQ(WizardState().Page, c.page);
            EXPECT_EQ(BoxText(), typed) << "the typed text stays";
        } else {
            EXPECT_FALSE(IsAboutCanvasVisible());
            EXPECT_EQ(WizardState().Page, c.page + 1);
            EXPECT_TRUE(c.stored());
        }
        CloseBox();
        // The next row needs the comparison's command list, so the test stops here rather than
        // fail on all the rows that follow.
        ASSERT_EQ(Shell().CurrentScreenType, kComparisonScreen);
    }
}

TEST_F(SavingsWizardsTest, PagesShowTheirValueZeroEmptiedExceptTheStartDate)
{
    // Two of the values are 0 and two are not, so that the walk through the four input pages meets
    // both an empty box and a filled one.
    SettingsState& s = Settings();
    s.SavingsStartAmount = 0;
    s.SavingsMonthlyDeposit = 250.5;
    s.SavingsYears = 0;
    s.SavingsYearlyRate = 4.1f;
    Start(-2);
    EXPECT_EQ(WizardState().Kind, kSavingsCalculatorWizard);
    EXPECT_EQ(BoxText(), QString());
    EXPECT_TRUE(Window().AFTextboxDetailed->hasFocus() || Window().AFTextboxDetailed->isVisible());
    Next();
    EXPECT_EQ(BoxText(), GeneralNumberText(250.5));
    Next();
    EXPECT_EQ(BoxText(), QString()) << "Years 0 shows empty, and empty counts as 0";
    Next();
    // 4.1f widened to a double is about 4.0999999, so the page must format the value as a single
    // to show 4.1.
    EXPECT_EQ(BoxText(), GeneralNumberText(4.1)) << "the single's own digits";
    CloseBox();

    s.SavingsStartDate = DateSerial(2001, 2, 3);
    Start(-1);
    EXPECT_EQ(BoxText(), FormatDate(DateSerial(2001, 2, 3)));
    CloseBox();
}

// --- Back, the close box and the settings ---------------------------------

TEST_F(SavingsWizardsTest, BackGoesOnePageBackAndTheCloseBoxReturnsToTheComparisonOnEachKind)
{
    for (const qint32 command : {-1, -2, -3, -4, -5}) {
        SCOPED_TRACE(command);
        Start(command);
        const int pages = WizardState().PageCount;
        // The measure wizard finishes on Next from its first page, so Back can be tried only where
        // there is a second page.
        if (pages > 1) {
            Next();
            ASSERT_EQ(WizardState().Page, 2);
            Back();
            EXPECT_EQ(WizardState().Page, 1);
        }
        CloseBox();
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(Shell().CurrentScreenType, kComparisonScreen);
        // The comparison must take presses again after the close, or the next Start in this loop
        // could not work.
        EXPECT_TRUE(Window().InputReady);
    }
}

TEST_F(SavingsWizardsTest, TheDepositPeriodCalculatorAloneHasAHelpMarkBesideItsCloseBox)
{
    // The title strip's 16 pixels left of the close box, on each calculator.
    const auto beside = [this](qint32 command) {
        Start(command);
        const OVCanvas& c = *Window().DetailedCanvas;
        // Starts 34 pixels from the right edge and is 16 wide, so it ends 18 pixels before the
        // edge. Starting at row 1 with a height two less than the strip's leaves out its first and
        // last rows.
        const QImage strip = c.Grab(c.width() - 34, 1, 16, FoundationUi().EditRowHeight - 2);
        // The picture is taken before the close, and the close comes before the return so that the
        // next call finds the command list again.
        CloseBox();
        return strip;
    };
    // The projection's strip is the plain one the other two are held against: equal for -2,
    // different for -3 because of its mark.
    const QImage projection = beside(-1);
    EXPECT_EQ(beside(-2), projection) << "the strip alone on both";
    EXPECT_NE(beside(-3), projection);
}

TEST_F(SavingsWizardsTest, OnlyTheResultPagesWriteSettingsAndAnEarlyCloseKeepsValuesInMemoryOnly)
{
    SettingsState& s = Settings();
    // Closed on the years page: the amounts stay for the run only.
    Start(-2);
    // Next stores the value in Settings() as the page is passed, so both amounts are in memory
    // although the result page is never reached.
    Enter(QStringLiteral("7000"));
    Enter(QStringLiteral("150"));
    CloseBox();
    EXPECT_EQ(s.SavingsStartAmount, 7000);
    EXPECT_EQ(s.SavingsMonthlyDeposit, 150);
    // The deposit-period calculator through its result writes nothing.
    Start(-3);
    Enter(QStringLiteral("600"));
    Enter(QStringLiteral("4"));
    Enter(QStringLiteral("3.5"));
    EXPECT_EQ(WizardState().Page, 4);
    Next();
    EXPECT_EQ(s.SavingsOption, 4);
    // This test has not touched Years, so 15 is the starting value. The calculator works with a
    // period of its own for the drawing and must put this one back.
    EXPECT_EQ(s.SavingsYears, 15) << "the calculator's own period is set back";
    EXPECT_EQ(s.SavingsStartAmount, 7000);
    // Restarting shows what was really saved. The 7000, 600, 4 and 3.5 entered above are gone and
    // the starting values 0, 300, 1 and 4 are back.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Settings().SavingsStartAmount, 0);
    EXPECT_EQ(Settings().SavingsMonthlyDeposit, 300);
    EXPECT_EQ(Settings().SavingsYearlyRate, 4.0f);
    EXPECT_EQ(Settings().SavingsOption, 1);

    // The savings calculator's and the projection's result pages write theirs.
    ListFilterValues().YieldsCountry = kYieldsChartCountry;
    // The filters are set again after the restart, as in SetUp, before the comparison is shown.
    ListFilterValues().YieldsFundType = 1;
    ShowComparison();
    Start(-2);
    Enter(QStringLiteral("1234.5"));
    Enter(QStringLiteral("99"));
    Enter(QStringLiteral("12"));
    Enter(QStringLiteral("2.25"));
    ASSERT_EQ(WizardState().Page, 5);
    Next();
    Start(-1);
    Enter(QStringLiteral("15/06/2002"));
    Enter(QStringLiteral("5555"));
    ASSERT_EQ(WizardState().Page, 3);
    // Closed on the result page without Next: the values are found after the restart, so reaching
    // the page is enough to write them.
    CloseBox();
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Settings().SavingsStartAmount, 1234.5);
    EXPECT_EQ(Settings().SavingsMonthlyDeposit, 99);
    EXPECT_EQ(Settings().SavingsYears, 12);
    EXPECT_EQ(Settings().SavingsYearlyRate, 2.25f);
    EXPECT_EQ(Settings().SavingsAmounts[0], 5555);
    EXPECT_EQ(Settings().SavingsStartDate, DateSerial(2002, 6, 15));
    // Still the starting value: the 4 entered in the first run was never written, and neither of
    // these two wizards touches this setting.
    EXPECT_EQ(Settings().SavingsOption, 1);
}

// --- result pages ---------------------------------------------------------

TEST_F(SavingsWizardsTest, TheSavingsResultShowsTheValueTheEndDateAndTheChart)
{
    SettingsState& s = Settings();
    s.SavingsStartAmount = 0;
    s.SavingsMonthlyDeposit = 250;
    s.SavingsYears = 2;
    s.SavingsYearlyRate = 12.0f;
    Start(-2);
    NextTo(5);
    // -1 asks for the whole period. The chart test below shows the same -1 coming back from
    // DrawSavingsChart as 24 for two years.
    qint32 months = -1;
    const double value = SavingsFutureValue(months);
    const QString expected =
        FillTextPlaceholders(Text(61, 281), {{QStringLiteral("?"), QStringLiteral("250")},
                                             {QStringLiteral("2"), QStringLiteral("0")},
                                             {QStringLiteral("*"), FormatGroupedAmount(value)},
                                             {QStringLiteral("1.1.00"), QStringLiteral("10/03/2028")},
                                             {QStringLiteral("$"), HomeCurrencyPlaceholderValue()}});
    // The marker "2" is also a digit of the filled-in 250. A fill that searched its own output
    // again would turn 250 into 050, so the amount must come through whole.
    EXPECT_TRUE(expected.contains(QStringLiteral(" 250 ")));
    EXPECT_TRUE(AnyPixel(kGreen)) << "the growth chart";
    EXPECT_TRUE(AnalysisState().CalculatorShown);
    SaveWindowPicture(QStringLiteral("savings_result.png"));
    // The page's text as written, through the same fill.
    const auto texts = TextsOn(Window().DetailedCanvas, [this] {
        // Leaving the result page and returning makes it paint again while TextsOn records what is
        // written on the canvas.
        Back();
        Next();
    });
    QString written;
    for (const auto& t : texts) {
        // The page's text arrives in pieces, so they are joined with spaces and the checks look
        // for a value anywhere in the whole.
        written += t.first + QLatin1Char(' ');
    }
    EXPECT_TRUE(written.contains(FormatGroupedAmount(value))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("10/03/2028"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("250"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("1.1.00")));
    Next();
    EXPECT_EQ(Shell().CurrentScreenType, kComparisonScreen);
}

TEST_F(SavingsWizardsTest, TheDepositPeriodPageDrawsRedOverGreenAndNoSetting)
{
    SettingsState& s = Settings();
    s.SavingsMonthlyDeposit = 300;
    // The deposits run for 5 years and Years is 40, a value unlike the starting 15, so the check
    // below can tell that the calculator leaves it as it found it.
    s.SavingsOption = 5;
    s.SavingsYearlyRate = 6.0f;
    s.SavingsYears = 40;
    Start(-3);
    NextTo(4);
    EXPECT_TRUE(AnyPixel(kRed));
    EXPECT_TRUE(AnyPixel(kGreen)) << "the later years of the full curve stand out";
    EXPECT_EQ(s.SavingsYears, 40);
    EXPECT_EQ(s.SavingsStartAmount, 0);
    EXPECT_TRUE(AnalysisState().CalculatorShown);
    SaveWindowPicture(QStringLiteral("deposit_period_result.png"));
    CloseBox();
}

TEST_F(SavingsWizardsTest, TheProjectionGridListsEachComparedFund)
{
    // The window is widened before the comparison is shown again, since the rows checked below
    // need at least four bars.
    Window().resize(700, Window().height());
    ShowComparison();
    ASSERT_GE(AnalysisState().YieldsBarCount, 4);
    SettingsState& s = Settings();
    s.SavingsAmounts = {10000, 0};
    Start(-1);
    Enter(QStringLiteral("01/01/2002"));
    Enter(QStringLiteral("10000"));
    ASSERT_EQ(WizardState().Page, 3);
    const platform::FlexGridView& view = *Window().WizardFlexGrid;
    EXPECT_TRUE(view.isVisible());
    const platform::FlexGrid& grid = view.grid();
    ASSERT_EQ(grid.rows(), AnalysisState().YieldsBarCount);
    // Three years of 5% from 1 January 2002 make about 11576.25, which rounds to 11576. The yield
    // for 2005 is on file but does not enter the sum.
    const double steady = 10000 * std::pow(1.05f, 3);  // 2002, 2003, 2004
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("Harbor Steady"));
    EXPECT_EQ(grid.textMatrix(0, 1), FormatGroupedNumber(RoundHalfEven(steady)));
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("-")) << "no yield for 2002";
    // Rows follow the order of the slots, so row 3 is the fund with zero yields and its amount
    // stays at 10000.
    EXPECT_EQ(grid.textMatrix(3, 1), FormatGroupedNumber(10000));
    SaveWindowPicture(QStringLiteral("fund_projection_grid.png"));
    CloseBox();
    EXPECT_FALSE(view.isVisible());
}

// --- the chart ------------------------------------------------------------

TEST_F(SavingsWizardsTest, TheChartDrawsAxesArrowheadsMonthLinesAndYearLabels)
{
    // The chart is drawn straight onto the canvas, with no wizard started, so its place and size
    // are known to the pixel.
    OVCanvas& c = *Window().DetailedCanvas;
    c.resize(300, 240);
    SettingsState& s = Settings();
    s.SavingsStartAmount = 1000;
    s.SavingsMonthlyDeposit = 100;
    s.SavingsYears = 2;
    s.SavingsYearlyRate = 10.0f;
    qint32 all = -1;
    // The value of the whole period serves as the top of the scale in both drawings below, which
    // makes the two curves comparable.
    const double full = SavingsFutureValue(all);
    const int x = 10;
    const int y = 20;
    const int w = 250;
    const int h = 110;
    c.SetBrushColor(0xFFFFFF);
    c.Cls();
    qint32 months = -1;
    const auto texts = TextsOn(&c, [&] { DrawSavingsChart(c, kGreen, full, x, y, w, h, months); });
    EXPECT_EQ(months, 24);
    // The x axis and its arrowhead, the y axis and its.
    EXPECT_EQ(c.Pixel(x + 1, y + h - 13), kBlack);
    // With this box the x axis lies on row 20 + 110 - 13 = 117 and ends in column 259. Its
    // arrowhead is tested one column earlier, two rows above and two below the axis.
    EXPECT_EQ(c.Pixel(x + w - 1, y + h - 13), kBlack);
    EXPECT_EQ(c.Pixel(x + w - 2, y + h - 15), kBlack);
    EXPECT_EQ(c.Pixel(x + w - 2, y + h - 11), kBlack);
    EXPECT_NE(c.Pixel(x + w - 2, y + h - 14), kBlack) << "a head, not a block";
    EXPECT_EQ(c.Pixel(x + 3, y + 20), kBlack);
    EXPECT_EQ(c.Pixel(x + 2, y + 1), kBlack);
    EXPECT_EQ(c.Pixel(x + 4, y + 1), kBlack);
    // Month lines: the first, a middle and the last, each reaching its value.
    const int plot = h - 13;
    // Pixels for one unit of money: the plot is 110 - 13 = 97 pixels high, and full fills it
    // exactly.
    const double k = plot / full;
    const double f = SavingsMonthlyFactor(10.0);
    double v = 1000;
    for (int i = 1; i <= 24; ++i) {
        // The deposit goes in before the month's growth, so the first month is (1000 + 100) * f.
        // Growing first would give a lower line.
        v = (v + 100) * f;
        if (i == 1 || i == 12 || i == 24) {
            SCOPED_TRACE(i);
            // Months spread over w - 6 = 244 pixels from column 13: month 1 falls in column 23,
            // month 12 in 135 and month 24 in 257.
            const int lx = RoundHalfEvenToInt(i / 24.0 * (w - 6) + x + 3);
            // Rows count downwards, so a larger value gives a smaller row. In month 24 v equals
            // full and the top is row 20, the box's own upper edge.
            const int top = RoundHalfEvenToInt(y + plot - v * k);
            EXPECT_EQ(c.Pixel(lx, top), kGreen);
            EXPECT_EQ(c.Pixel(lx, y + plot - 1), kGreen);
            EXPECT_NE(c.Pixel(lx, top - 2), kGreen) << "the line stops at its value";
        }
    }
    EXPECT_EQ(c.Pixel(x + w - 3, y), kGreen) << "the last month reaches the top of the scale";
    // The year labels in size 8, the canvas's size put back.
    ASSERT_TRUE(Has(texts, QStringLiteral("2026")));
    ASSERT_TRUE(Has(texts, QStringLiteral("2028")));
    for (const auto& [text, rect] : texts) {
        // The labels begin on row 118, directly below the axis on row 117.
        EXPECT_EQ(rect.top(), y + h - 12) << text.toStdString();
        if (text == QLatin1String("2026")) {
            EXPECT_EQ(rect.left(), x + 4);
        }
    }
    // The red curve drawn after the green one covers it where it reaches.
    qint32 part = 12;
    // Deposits stop after 12 of the 24 months, yet the curve runs on to the last column. The lower
    // value there leaves the green of the full curve visible above the red.
    DrawSavingsChart(c, kRed, full, x, y, w, h, part);
    const int lx = RoundHalfEvenToInt(6 / 24.0 * (w - 6) + x + 3);
    EXPECT_EQ(c.Pixel(lx, y + plot - 1), kRed);
    const int last = RoundHalfEvenToInt(x + w - 3);
    EXPECT_EQ(c.Pixel(last, y + plot - 1), kRed);
    EXPECT_EQ(c.Pixel(last, y), kGreen) << "the full curve shows above the shorter deposits";
}

TEST_F(SavingsWizardsTest, NothingIsDrawnForASmallBoxOrAValueOfZero)
{
    OVCanvas& c = *Window().DetailedCanvas;
    c.resize(300, 240);
    Settings().SavingsYears = 2;
    Settings().SavingsYearlyRate = 5.0f;
    Settings().SavingsMonthlyDeposit = 10;
    // Each row spoils one thing and keeps the rest usable: width 6 leaves w - 6 = 0 columns for
    // the months, height 3 is less than the 13 pixels kept below the plot, and a value of 0 or
    // less gives no scale to divide by.
    const struct {
        int w;
        int h;
        double value;
    } cases[] = {{6, 110, 100}, {250, 3, 100}, {250, 110, 0}, {250, 110, -5}};
    for (const auto& k : cases) {
        c.SetBrushColor(0xFFFFFF);
        c.Cls();
        // The whole area is compared, not chosen pixels, so a stray axis, label or line anywhere
        // would fail the check.
        const QImage before = c.Grab(0, 0, 300, 240);
        qint32 months = -1;
        DrawSavingsChart(c, kGreen, k.value, 10, 10, k.w, k.h, months);
        EXPECT_EQ(c.Grab(0, 0, 300, 240), before) << k.w << "x" << k.h << " value " << k.value;
    }
}

TEST_F(SavingsWizardsTest, NoYearsDrawsNoMonthLineAndTodaysYearTwice)
{
    OVCanvas& c = *Window().DetailedCanvas;
    c.resize(300, 240);
    Settings().SavingsYears = 0;
    c.SetBrushColor(0xFFFFFF);
    c.Cls();
    qint32 months = -1;
    // The scale is given as 100 so that the zero-value rule does not stop the drawing; the axis
    // labels still appear, and start and end both fall in 2026.
    const auto texts = TextsOn(&c, [&] { DrawSavingsChart(c, kGreen, 100, 10, 10, 250, 110, months); });
    const auto years = std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == "2026"; });
    EXPECT_EQ(years, 2);
    EXPECT_FALSE(AnyPixel(kGreen));
}

// --- placeholders ---------------------------------------------------------

TEST_F(SavingsWizardsTest, TheDatePlaceholderFollowsHebrewAndTheProgramsTextOrdering)
{
    const double date = DateSerial(2030, 4, 5);
    EXPECT_EQ(DatePlaceholder(), QStringLiteral("1.1.00"));
    EXPECT_EQ(DatePlaceholderValue(date), QStringLiteral("05/04/2030"));
    Settings().LanguageName = QStringLiteral("Hebrew");
    // Hebrew alone does not turn the marker round. In Visual mode "1.1.00" becomes "00.1.1" and
    // the date goes through ReverseIfRTL; in Logical mode, with the language still Hebrew, both
    // read forwards again. Marker and value must switch together, since the marker is what the
    // fill looks for.
    Language().EffectiveReverseTextMode = ReverseTextModes::Visual;
    Language().DisplayNeedsVisualOrder = false;
    EXPECT_EQ(DatePlaceholder(), QStringLiteral("00.1.1"));
    EXPECT_EQ(DatePlaceholderValue(date), ReverseIfRTL(QStringLiteral("05/04/2030")));
    Language().EffectiveReverseTextMode = ReverseTextModes::Logical;
    EXPECT_EQ(DatePlaceholder(), QStringLiteral("1.1.00"));
    EXPECT_EQ(DatePlaceholderValue(date), QStringLiteral("05/04/2030"));
}

TEST_F(SavingsWizardsTest, TheShekelsHebrewNameShowsAsItsSign)
{
    CurrencyRecord shekel;
    shekel.CurrencyID = 1001;
    shekel.CurrencyName = QStringLiteral("שקל חדש");
    table_test::AddToTable(TableNumber::Currencies, shekel);
    CurrencyRecord crown;
    crown.CurrencyID = 1002;
    crown.CurrencyName = QStringLiteral("Crown");
    table_test::AddToTable(TableNumber::Currencies, crown);
    // The placeholder follows the home currency's record: the shekel's Hebrew name is swapped for
    // the sign, while another currency shows the name from its table.
    Settings().HomeCurrencyID = 1001;
    EXPECT_EQ(HomeCurrencyPlaceholderValue(), QStringLiteral("₪"));
    Settings().HomeCurrencyID = 1002;
    EXPECT_EQ(HomeCurrencyPlaceholderValue(), QStringLiteral("Crown"));
}

// --- the measure and period wizards ---------------------------------------

TEST_F(SavingsWizardsTest, ThePeriodWizardListsFromTheChosenYearAndPaintsTheNewPeriod)
{
    // The period's first year and the stored choice differ on purpose, so the selected row shows
    // which of them the wizard starts from.
    Shell().YieldsFirstYear = 2001;
    AnalysisState().YieldsFirstYearChoice = 1999;
    Start(-5);
    EXPECT_EQ(WizardState().Kind, 22);
    const WizardRows firstYears = RowsOf(0);
    ASSERT_EQ(firstYears.size(), 7U);
    EXPECT_EQ(firstYears.front(), std::make_pair(QStringLiteral("1/1999"), qint32(1999)));
    EXPECT_EQ(firstYears.back(), std::make_pair(QStringLiteral("1/2005"), qint32(2005)));
    EXPECT_EQ(FindFirstSelectedRow(LS(0)), RowOf(0, 2001)) << "the start sets the choice to the period's first year";

    PressId(0, 2005);
    EXPECT_EQ(WizardState().Page, 1) << "a click only selects";
    Next();
    // The second page lists last years from the chosen first year onwards, so 2005 leaves a single
    // row and 2002 leaves four. A period that ends before it begins cannot be picked.
    EXPECT_EQ(RowsOf(0), WizardRows({{QStringLiteral("12/2005"), 2005}}));
    Back();
    EXPECT_EQ(WizardState().Page, 1);
    PressId(0, 2002);
    Next();
    ASSERT_EQ(RowsOf(0).size(), 4U);
    EXPECT_EQ(RowsOf(0).front().second, 2002);
    EXPECT_EQ(FindFirstSelectedRow(LS(0)), RowOf(0, 2005)) << "the current last year";
    EXPECT_EQ(Shell().YieldsFirstYear, 2001) << "nothing changes before the last page";

    PressId(0, 2004);
    // Recording the main canvas during this last Next catches the comparison's repaint, from which
    // the title and bar values are read.
    const auto texts = TextsOn(Window().MainCanvas, [this] { Next(); });
    EXPECT_EQ(Shell().CurrentScreenType, kComparisonScreen);
    EXPECT_EQ(Shell().YieldsFirstYear, 2002);
    EXPECT_EQ(Shell().YieldsLastYear, 2004);
    EXPECT_EQ(Shell().YieldsLastMonth, 12);
    EXPECT_EQ(Shell().YieldsPeriodText, FormatYieldsPeriod());
    const bool titled = std::any_of(texts.begin(), texts.end(),
                                    [](const auto& t) { return t.first.contains(QStringLiteral("2002-2004")); });
    EXPECT_TRUE(titled) << "the chart painted again with the new period";
    // The bars count the chosen years only: fund 303 grows by 0.05, 0.06 and
    // 0.07 in 2002 to 2004, and its bar's value says so.
    const int count = AnalysisState().YieldsBarCount;
    // Factors are numbered from 1 like the slots, so Factor[3] belongs to fund 303.
    const YieldsComparisonFactors f = CalcComparisonFactors(Window().YieldsFundChoices, 1, count, 4, 2002, 2004);
    // 1.05 * 1.06 * 1.07 is about 1.1909, against about 1.4053 for all seven years, so the two
    // periods cannot be mistaken for each other.
    EXPECT_NEAR(f.Factor[3], double(1.05f) * double(1.06f) * double(1.07f), 1e-6);
    const QSize area = Shell().ScreenSize;
    // The text of a bar's value depends on the width of its slot, so the geometry is worked out
    // from the same screen size and best factor before the expected text is made.
    const YieldsChartGeometry g = ComparisonGeometry(area.width(), area.height(), count, f.Factor[std::size_t(f.Best)]);
    const QString shown = ComparisonValueText(f.Factor[3], g.SlotWidth);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(Has(texts, shown)) << shown.toStdString();
    EXPECT_FALSE(Has(texts, ComparisonValueText(double(1.02f) * 1.03f * 1.04f * 1.05f * 1.06f * 1.07f * 1.08f,
                                                g.SlotWidth)))
        << "not the whole 1999 to 2005";
}

TEST_F(SavingsWizardsTest, ClosingThePeriodWizardOnItsLastPageChangesNothing)
{
    Start(-5);
    PressId(0, 2003);
    Next();
    PressId(0, 2004);
    // Both pages have a new choice by now, so the close box must drop 2003 and 2004 and leave the
    // period at 1999 to 2005.
    const auto texts = TextsOn(Window().MainCanvas, [this] { CloseBox(); });
    EXPECT_EQ(Shell().YieldsFirstYear, 1999);
    EXPECT_EQ(Shell().YieldsLastYear, 2005);
    EXPECT_TRUE(texts.isEmpty()) << "the chart is not painted again";
    EXPECT_EQ(Shell().CurrentScreenType, kComparisonScreen);
}

TEST_F(SavingsWizardsTest, TheMeasureWizardChoosesTheChartsMeasure)
{
    AnalysisState().CompareYieldsMeasure = 0;
    Start(-4);
    EXPECT_EQ(WizardState().Kind, 21);
    EXPECT_EQ(RowsOf(0), WizardRows({{Text(170, 4), 4}, {Text(170, 5), 5}, {Text(170, 6), 6}}));
    EXPECT_EQ(FindFirstSelectedRow(LS(0)), 0) << "a measure of 0 counts as 4";
    // With no row selected, Next must refuse with message 189 and stay in the wizard rather than
    // store an empty choice.
    LS(0).setSelected(0, false);
    Next();
    ExpectMessage(Text(61, 189));
    EXPECT_TRUE(WizardShown());
    PressId(0, 5);
    const auto texts = TextsOn(Window().MainCanvas, [this] { Next(); });
    EXPECT_EQ(AnalysisState().CompareYieldsMeasure, 5);
    EXPECT_EQ(Shell().CurrentScreenType, kComparisonScreen);
    const bool titled =
        std::any_of(texts.begin(), texts.end(), [](const auto& t) { return t.first.contains(Text(170, 5)); });
    EXPECT_TRUE(titled);
}

TEST_F(SavingsWizardsTest, TheBannersCalculatorTipStaysHiddenAfterAResultPage)
{
    // Ticks of one whole cycle of the banner: whether the calculator tip
    // showed at any of them.
    const auto calculatorTipShown = [this] {
        const OVCanvas& banner = *Window().InstructionsCanvas;
        // The banner shows its tips at different heights, so the calculator tip is recognised by
        // its top edge alone.
        const int calculatorTop = Window().MainCanvas->y() + LayoutMetrics().ListBottom - 25 + 5;
        bool shown = false;
        for (int tick = 0; tick <= 30; ++tick) {
            // The ticks are called by hand, so the cycle does not wait for real time to pass.
            YieldsInstructionsTick();
            Settle();
            shown = shown || (!banner.isHidden() && banner.width() > 0 && banner.y() == calculatorTop);
        }
        return shown;
    };
    // Without this first check the final one would also pass if the tip never showed at all.
    ASSERT_TRUE(calculatorTipShown()) << "the tip shows before any calculator ran";
    Settings().SavingsYears = 1;
    Start(-2);
    // Reaching the result page is what sets CalculatorShown, as the result tests above check, and
    // from then on the tip must stay away.
    NextTo(5);
    Next();
    ASSERT_EQ(Shell().CurrentScreenType, kComparisonScreen);
    EXPECT_FALSE(calculatorTipShown());
}

}  // namespace
