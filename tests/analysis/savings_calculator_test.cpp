/*
 * Checks the savings calculator, the filling of text placeholders and the fund projection against
 * results worked out separately here. The calculator takes its inputs from the shared Settings()
 * record, so a test writes that record first and calls afterwards. Future values are compared with
 * a closed form; fund projections are compared with a month-by-month walk over the same yields
 * that SetUp writes into the table. Month counts and error flags are passed by reference and
 * overwritten, so they are given a known value before the call that is checked.
 */
#include "analysis_test_support.h"
#include "fund_table_support.h"

#include "analysis/savings_calculator.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "lookups/fund_tables.h"

#include <QDate>

#include <cmath>
#include <map>

namespace {

using namespace analysis_test;
using fund_fixture::Yield;

// The rate is a yearly percentage: 12.0f multiplies a sum by 1.12 over twelve months.
struct SavingsCase {
    double start;
    double deposit;
    qint32 years;
    float rate;
};

// The cases of the closed forms: rate 0, negative rates above -100, no
// years, a start amount only, deposits only, and ordinary savings.
const SavingsCase kSavingsCases[] = {
    {0, 100, 1, 0.0f},      {0, 100, 1, 12.0f},     {5000, 0, 10, 4.0f},   {0, 300, 15, 4.0f},
    {2500, 250, 30, 6.5f},  {1000, 50, 20, -3.25f}, {800, 10, 5, -50.0f},  {800, 10, 5, -99.5f},
    {1234.5, 0, 0, 7.0f},   {0, 0, 12, 5.0f},       {100, 100, 100, 1.0f}, {7, 3, 1000, 0.0f},
};

// The monthly factor as the closed form needs it.
double Factor(float rate)
{
    // The twelfth root of the yearly factor, taken through logarithms. The rate must be above
    // -100, since the logarithm needs a positive argument. A rate of 0 gives exp(0), exactly 1,
    // which ClosedForm relies on.
    return std::exp(std::log(double(rate) / 100 + 1) / 12);
}

// n months of start growing by f, deposit added at the start of each of the
// first m (m <= n) of them.
double ClosedForm(double start, double deposit, double f, qint64 n, qint64 m)
{
    // A factor of 1 needs its own branch because the geometric sum divides by f - 1. Otherwise the
    // m deposits add up to deposit * (f + f^2 + ... + f^m): 100 a month for 12 months at 12 %
    // gives 100 * 1.009489 * 0.12 / 0.009489, about 1276.65.
    const double grown = f == 1 ? start + deposit * double(m)
                                : start * std::pow(f, double(m)) + deposit * f * (std::pow(f, double(m)) - 1) / (f - 1);
    // The months after the last deposit only grow the sum; with m equal to n this multiplies by 1.
    return grown * std::pow(f, double(n - m));
}

void ExpectRelativelyNear(double actual, double expected)
{
    // An expected 0 cannot be divided by, so it must be met exactly. It occurs with no start
    // amount and no deposits, and with 0 deposit years.
    if (expected == 0) {
        EXPECT_EQ(actual, 0);
        return;
    }
    EXPECT_LE(std::abs(actual - expected) / std::abs(expected), 1e-9) << actual << " vs " << expected;
}

class SavingsCalculatorTest : public AnalysisTest {
protected:
    // Writes the four inputs where SavingsFutureValue reads them; its own parameter carries just
    // the number of deposit months.
    static void Use(const SavingsCase& c)
    {
        SettingsState& s = Settings();
        s.SavingsStartAmount = c.start;
        s.SavingsMonthlyDeposit = c.deposit;
        s.SavingsYears = c.years;
        s.SavingsYearlyRate = c.rate;
    }
};

TEST_F(SavingsCalculatorTest, FutureValueMatchesTheClosedForm)
{
    for (const SavingsCase& c : kSavingsCases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.deposit << "/month, " << c.years << " y at " << c.rate);
        Use(c);
        // Set inside the loop, because the call replaces the -1 with the months of the period; a
        // value left from the case before would be taken as a real count.
        qint32 months = -1;
        const double value = SavingsFutureValue(months);
        EXPECT_EQ(months, c.years * 12) << "a negative count becomes the whole period";
        const qint64 n = qint64(c.years) * 12;
        ExpectRelativelyNear(value, ClosedForm(c.start, c.deposit, Factor(c.rate), n, n));
    }
}

TEST_F(SavingsCalculatorTest, TheKnownFiguresOfOneYearOfDeposits)
{
    Use({0, 100, 1, 0.0f});
    qint32 months = -1;
    EXPECT_DOUBLE_EQ(SavingsFutureValue(months), 1200);
    Use({0, 100, 1, 12.0f});
    // The first call left 12 here, so the request for the whole period has to be made again.
    months = -1;
    EXPECT_NEAR(SavingsFutureValue(months), 1276.65, 0.005);
}

TEST_F(SavingsCalculatorTest, DepositsForPartOfThePeriodMatchTheClosedFormAndCoincideWhenTheyCoverIt)
{
    // The deposit-period calculator: no start amount, deposits in the first
    // DepositYears only, the period 15 or 6 years.
    const struct {
        qint32 periodYears;
        qint32 depositYears;
        // Deposits shorter than the period, none, exactly as long, and longer. The last case asks
        // for 12000 deposit months in a period of 72.
        float rate;
    } cases[] = {{15, 1, 4.0f}, {15, 7, 5.5f}, {6, 3, -2.0f}, {6, 0, 3.0f}, {15, 15, 4.0f}, {15, 20, 4.0f}, {6, 1000, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depositYears << " of " << c.periodYears << " at " << c.rate);
        Use({0, 300, c.periodYears, c.rate});
        qint32 all = -1;
        const double full = SavingsFutureValue(all);
        qint32 depositMonths = c.depositYears * 12;
        const double part = SavingsFutureValue(depositMonths);
        EXPECT_EQ(depositMonths, c.depositYears * 12) << "a count of 0 or more is kept";
        const qint64 n = qint64(c.periodYears) * 12;
        const double f = Factor(c.rate);
        ExpectRelativelyNear(full, ClosedForm(0, 300, f, n, n));
        // ClosedForm needs m <= n, so the count is cut to the period here: 20 years of deposits in
        // 15 are 240 months, cut to 180. The variable itself must stay 240, as checked above.
        ExpectRelativelyNear(part, ClosedForm(0, 300, f, n, std::min<qint64>(depositMonths, n)));
        if (c.depositYears >= c.periodYears) {
            // Exact equality is meant: deposits that cover the period must give the very same
            // result as the -1 request.
            EXPECT_EQ(part, full);
        } else if (c.rate > 0) {
            EXPECT_LT(part, full);
        }
    }
}

TEST_F(SavingsCalculatorTest, ARateOfMinusAHundredOrBelowLeavesNothing)
{
    // Both rates must give a factor of 0. The deposit is added before the month's growth, so even
    // the last one is multiplied by 0 and nothing remains.
    for (const float rate : {-100.0f, -150.0f}) {
        Use({1000, 100, 2, rate});
        qint32 months = -1;
        EXPECT_EQ(SavingsFutureValue(months), 0);
        EXPECT_EQ(SavingsMonthlyFactor(rate), 0);
    }
    // No months: the start amount whatever the rate.
    Use({1000, 100, 0, -100.0f});
    qint32 months = -1;
    EXPECT_EQ(SavingsFutureValue(months), 1000);
}

TEST_F(SavingsCalculatorTest, TheRateLimitRefusesEachRateJustPastItsBoundary)
{
    // Pairs on both sides of each step. Up to 90 % even 1000 years pass; above 90 % the limit is
    // 500 years, above 200 % it is 300, above 500 % it is 100, and above 1000 % a single year is
    // refused. The boundary rate itself still belongs to the milder step.
    const struct {
        double rate;
        qint32 years;
        bool tooLarge;
    } cases[] = {
        {1000, 1, false},  {1000.01, 1, true},  {90, 1000, false}, {90.01, 501, true},  {90.01, 500, false},
        {100, 501, true},  {100, 500, false},   {200, 500, false}, {200.01, 301, true}, {200.01, 300, false},
        {500, 300, false}, {500.01, 101, true}, {500.01, 100, false}, {-99, 1000, false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        // Just the years come from the settings; the rate to be checked is passed as an argument.
        Settings().SavingsYears = c.years;
        EXPECT_EQ(CheckSavingsRateLimit(c.rate), c.tooLarge) << c.rate << " with " << c.years << " years";
    }
}

TEST_F(SavingsCalculatorTest, TheEndDateIsTodayInTheYearsAheadAndTheLeapDayRollsOver)
{
    // A leap day is the one date that may be absent in the target year: 2025 has no 29 February,
    // so the end moves to 1 March, while 2028 has one.
    SetClockForTest(QDateTime(QDate(2024, 2, 29), QTime(9, 0)));
    Settings().SavingsYears = 1;
    EXPECT_EQ(SavingsEndDate(), DateSerial(2025, 3, 1));
    Settings().SavingsYears = 4;
    EXPECT_EQ(SavingsEndDate(), DateSerial(2028, 2, 29));
    Settings().SavingsYears = 0;
    EXPECT_EQ(SavingsEndDate(), DateSerial(2024, 2, 29));
    // The checks above do not end the test when they fail, so the fixed clock is taken back in
    // that case too.
    ClearClockForTest();
}

TEST(TextPlaceholdersTest, EveryOccurrenceIsReplacedOnceAndNoValueIsSearchedAgain)
{
    // Several values contain other placeholders, so replacing one placeholder after another would
    // spoil them: the date "02/03/2040" would become "01,000?/03/1,000?040" once "2" was replaced.
    // One pass over the text leaves inserted values alone.
    const TextPlaceholders values = {{QStringLiteral("1.1.00"), QStringLiteral("02/03/2040")},
                                     {QStringLiteral("?"), QStringLiteral("250")},
                                     {QStringLiteral("2"), QStringLiteral("1,000?")},
                                     {QStringLiteral("*"), QStringLiteral("$2*")},
                                     {QStringLiteral("$"), QStringLiteral("Dollar")}};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"no placeholder", "no placeholder"},
        {"2 and ? and * $", "1,000? and 250 and $2* Dollar"},
        {"?? 22 $$", "250250 1,000?1,000? DollarDollar"},
        {"by 1.1.00.", "by 02/03/2040."},
        {"1.1.0 is not the date", "1.1.0 is not the date"},
        {"1.1.001.1.00", "02/03/204002/03/2040"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillTextPlaceholders(QString::fromUtf8(c.text), values), QString::fromUtf8(c.expected)) << c.text;
    }
}

class FundProjectionTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // 701 every year 1999 to 2004; 702 without 2003; 703 only from 2004;
        // 704 a yield of -100% in 2004; 705 two records in 2003 (the first
        // counts).
        QList<Yield> rows;
        for (int year = 1999; year <= 2004; ++year) {
            // The yields are fractions, not percentages: 0.04 in 1999, rising by 0.01 a year to
            // 0.09 in 2004.
            rows << Yield{701, year, 0.01f * float(year - 1995)};
            if (year != 2003) {
                rows << Yield{702, year, 0.05f};
            }
        }
        rows << Yield{703, 2004, 0.1f} << Yield{704, 2003, 0.2f} << Yield{704, 2004, -1.0f};
        rows << Yield{705, 2003, 0.3f, -9.99f, 3} << Yield{705, 2003, 0.6f, -9.99f, 9} << Yield{705, 2004, 0.1f};
        fund_fixture::WriteYields(rows);
        for (const Yield& y : rows) {
            // Keeps the first record of a fund and year, so fund 705 has 0.3 for 2003 and the
            // later 0.6 is ignored.
            if (!yields_[y.fund].contains(y.year)) {
                yields_[y.fund][y.year] = y.yield;
            }
        }
    }

    // The projection on the table opened and sorted as the grid does it.
    static double Project(qint32 fund, bool& error)
    {
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. Opening
        // and sorting must come before the projection, and the table is closed again so that the
        // next call can start afresh.
        EXPECT_TRUE(OpenKupotGemelYieldsDatabase(AFCoreDatabase::ModeReadWrite));
        SortKupotGemelYieldsDatabase();
        const double value = FundValueProjection(fund, error);
        CloseKupotGemelYieldsDatabase();
        return value;
    }

    // The test's own walk: the same day of the next month, a day past the
    // month's end carried into the next; -1 when a year has no yield.
    double Walk(qint32 fund, QDate start, double amount, double addition) const
    {
        const QDate end(2004, 12, 31);
        QDate d = start;
        double value = amount;
        // The end is exclusive and a step may pass it: a start on 30 December 2004 still gets one
        // month, so 100 with an addition of 10 becomes 110 * 1.1^(1/12), about 110.88.
        while (d < end) {
            const auto& years = yields_.at(fund);
            if (!years.contains(d.year())) {
                return -1;
            }
            const double y = years.at(d.year());
            // A yield of -1 loses everything, so the factor is 0.
            const double f = y > -1 ? std::pow(1 + y, 1.0 / 12) : 0;
            // Counted from the first of the month because addMonths on the date itself would stop
            // at the month's end: 31 January 2003 goes to 1 February plus 30 days, 3 March.
            d = QDate(d.year(), d.month(), 1).addMonths(1).addDays(d.day() - 1);
            // The addition comes before the growth, so it earns that month's yield as well.
            value = f * (addition + value);
        }
        return value;
    }

    std::map<qint32, std::map<int, double>> yields_;
};

TEST_F(FundProjectionTest, ValuesFollowTheMonthWalkOfTheFundsYearlyYields)
{
    const struct {
        qint32 fund;
        QDate start;
        double amount;
        double addition;
    } cases[] = {
        {701, QDate(1999, 1, 1), 10000, 0},   {701, QDate(2003, 1, 31), 1000, 50}, {701, QDate(2001, 5, 30), 500, 0},
        {702, QDate(2004, 1, 15), 2000, 100}, {703, QDate(2004, 12, 30), 100, 10}, {704, QDate(2003, 6, 1), 1000, 0},
        {705, QDate(2003, 1, 1), 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fund << " from " << c.start.toString(Qt::ISODate).toStdString());
        Settings().SavingsStartDate = DateSerial(c.start.year(), c.start.month(), c.start.day());
        Settings().SavingsAmounts = {c.amount, c.addition};
        // Starts as true so that the check below proves the call clears it.
        bool error = true;
        const double value = Project(c.fund, error);
        const double expected = Walk(c.fund, c.start, c.amount, c.addition);
        // Stops on the walk's -1, which would mean that the case itself runs into a year without a
        // yield.
        ASSERT_GE(expected, 0);
        EXPECT_FALSE(error);
        // Fund 704 comes here: its 2004 yield of -1 wipes out what 2003 had gained, and a relative
        // error cannot be formed on 0.
        if (expected == 0) {
            EXPECT_EQ(value, 0);
        } else {
            EXPECT_LE(std::abs(value - expected) / expected, 1e-6) << value << " vs " << expected;
        }
    }
}

TEST_F(FundProjectionTest, AStartOnTheThirtyFirstCarriesIntoTheNextMonths)
{
    // From 31 January 2003: 3 March, 3 April, ... 3 December 2004, 3 January
    // 2005: 23 months, the last at 2004's yield.
    Settings().SavingsStartDate = DateSerial(2003, 1, 31);
    Settings().SavingsAmounts = {1000, 0};
    bool error = true;
    const double value = Project(701, error);
    const double f2003 = std::pow(1 + yields_.at(701).at(2003), 1.0 / 12);
    const double f2004 = std::pow(1 + yields_.at(701).at(2004), 1.0 / 12);
    // 31 Jan, 3 Mar .. 3 Dec 2003 grow at 2003's yield (11 months), 3 Jan
    // .. 3 Dec 2004 at 2004's (12).
    EXPECT_FALSE(error);
    // February has no step of its own, which leaves 11 months in 2003. The result is 1000 *
    // 1.08^(11/12) * 1.09, about 1169.7.
    EXPECT_NEAR(value, 1000 * std::pow(f2003, 11) * std::pow(f2004, 12), 1e-9 * value);
}

TEST_F(FundProjectionTest, AYearWithoutAYieldIsAnErrorWithNoValue)
{
    Settings().SavingsAmounts = {1000, 0};
    // Fund 702 meets its gap after seven months of growth, 703 at its first month, and 999 has no
    // records. The result must be 0 in each case, not the amount grown so far.
    const struct {
        qint32 fund;
        QDate start;
    } cases[] = {{702, QDate(2002, 6, 1)}, {703, QDate(2003, 12, 1)}, {999, QDate(2004, 1, 1)}};
    for (const auto& c : cases) {
        Settings().SavingsStartDate = DateSerial(c.start.year(), c.start.month(), c.start.day());
        bool error = false;
        EXPECT_EQ(Project(c.fund, error), 0) << c.fund;
        EXPECT_TRUE(error) << c.fund;
    }
}

TEST_F(FundProjectionTest, AStartOnOrAfterTheEndProjectsNothingAndReadsNoRecord)
{
    Settings().SavingsAmounts = {1234.5, 100};
    // The first start is the end date itself. The amount must come back without the addition of
    // 100, and an unknown fund is no error because no month is walked.
    for (const double start : {DateSerial(2004, 12, 31), DateSerial(2010, 5, 5)}) {
        Settings().SavingsStartDate = start;
        for (const qint32 fund : {701, 999}) {
            bool error = true;
            EXPECT_EQ(Project(fund, error), 1234.5) << fund;
            EXPECT_FALSE(error) << fund;
        }
    }
    // Without any table the same holds: no record is looked up.
    bool error = true;
    EXPECT_EQ(FundValueProjection(999, error), 1234.5);
    EXPECT_FALSE(error);
}

}  // namespace
