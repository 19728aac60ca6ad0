/*
 * Checks how exchange rates and yearly series are named, looked up by date and applied to amounts,
 * on tables the tests write with AddRates. A currency pair has one table per source, stored with
 * the lower currency first, so a request in the other direction reads the same table and inverts
 * the rate. Settings choose the source and the home currency and have to be set before a
 * conversion is opened. OpenConversionRates then leaves the open table and its direction in
 * Money().Conversion, where the convert calls find them until CloseConversionRates. Later tests
 * follow how long tables stay open, using the refusal to delete an open file as the sign, and the
 * last ones cover built-in names.
 */
#include "datastore/settings_state.h"
#include "datastore/datastore_seams.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/content_generation.h"
#include "money_test_support.h"

#include <cmath>

using namespace money_test;

namespace {

// A closed handle is recognised by the error a move on it leaves behind. On a handle that is still
// open the probe moves the cursor, so nothing after it may count on the old position.
bool IsClosed(db::Handle h)
{
    db::MoveFirst(h);
    return db::LastError(h) == db::ErrBadHandle;
}

TEST(RateNamesTest, Pad4AndTableNames)
{
    // Padding fills up to four characters and never cuts, so 12345 keeps its five digits. The sign
    // counts as a character and the zeros go in front of it: -5 is two characters long and becomes
    // 00-5.
    const QList<QPair<qint32, QString>> pads{
        {7, "0007"}, {12, "0012"}, {123, "0123"}, {1234, "1234"}, {12345, "12345"}, {0, "0000"},
        {-5, "00-5"}};
    for (const auto& [number, text] : pads) {
        EXPECT_EQ(Pad4(number), text) << number;
    }
    // The lower currency comes first whichever way the pair is passed, so 1 to 7 and 7 to 1 share
    // one table. The order is numeric, not textual: 3 goes before 12345. The source at the end is
    // not padded.
    EXPECT_EQ(RatesTableName(1, 7, 41), QStringLiteral("R0001x0007x41"));
    EXPECT_EQ(RatesTableName(7, 1, 41), QStringLiteral("R0001x0007x41"));
    EXPECT_EQ(RatesTableName(12345, 3, 1), QStringLiteral("R0003x12345x1"));
    EXPECT_EQ(IndexSeriesName(3), QStringLiteral("I0003"));
    EXPECT_EQ(InterestSeriesName(2), QStringLiteral("H0002"));
    EXPECT_EQ(StockSeriesName(1001), QStringLiteral("S1001"));
    EXPECT_EQ(GoodsSeriesName(45), QStringLiteral("G0045"));
}

using RateLookupTest = MoneyTest;

TEST_F(RateLookupTest, TheRateInForceAtADate)
{
    // Written out of date order: the look-up sorts.
    AddRates(QStringLiteral("R0001x0007x41"), {{Day(2010, 2, 1), 3.6f}, {Day(2010, 1, 1), 3.5f}});
    struct Case {
        double date;
        double rate;
    };
    // The rate in force is that of the latest record not after the date. A date may carry a time
    // of day as its fraction: 31 January plus 0.9 is still before 1 February, so it gets 3.5.
    const Case cases[] = {
        {Day(2010, 1, 15), 3.5},       // between records
        {Day(2010, 2, 1), 3.6},        // on a record, as written
        {Day(2010, 1, 31) + 0.9, 3.5},  // the evening before the next one
        {Day(2009, 6, 1), 3.5},        // before every record: the earliest
        {Day(2030, 1, 1), 3.6},        // after every record: the latest
    };
    for (const Case& c : cases) {
        double rate = 0;
        EXPECT_TRUE(FindTableRate(c.date, QStringLiteral("R0001x0007x41"), rate)) << c.date;
        // The comparison is exact on purpose. 3.6f widened to double is about 3.5999999, so this
        // holds only if the look-up turns the stored single back into the decimal 3.6.
        EXPECT_EQ(rate, c.rate) << c.date;
    }

    // A failed look-up overwrites the result with 1, the rate that changes nothing, and raises no
    // message. A missing table and a table without records are treated alike.
    double rate = 0;
    EXPECT_FALSE(FindTableRate(Day(2010, 1, 1), QStringLiteral("R0001x0002x41"), rate));
    EXPECT_EQ(rate, 1);
    CreateRatesDatabase(QStringLiteral("R0001x0003x41"));
    rate = 0;
    EXPECT_FALSE(FindTableRate(Day(2010, 1, 1), QStringLiteral("R0001x0003x41"), rate));
    EXPECT_EQ(rate, 1);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(RateLookupTest, FindRateInvertsFromTheHigherCurrencyAndKeepsAZeroRate)
{
    Settings().RatesSource = 41;
    AddRates(RatesTableName(1, 7, 41), {{Day(2020, 1, 1), 4.0f}});
    // A zero rate is stored for this pair to see what the inverting direction makes of it.
    AddRates(RatesTableName(2, 7, 41), {{Day(2020, 1, 1), 0.0f}});
    double rate = 0;
    EXPECT_TRUE(FindRate(Day(2020, 3, 1), 1, 7, 41, rate));
    EXPECT_EQ(rate, 4.0f);
    // From the higher currency to the lower the stored rate is inverted: 1 / 4.0 = 0.25.
    EXPECT_TRUE(FindRate(Day(2020, 3, 1), 7, 1, 41, rate));
    EXPECT_EQ(rate, 0.25f);
    // Inverting 0 would divide by zero. The zero is handed back as it is and still counts as
    // found, so a caller can't take true to mean a rate it may divide by.
    EXPECT_TRUE(FindRate(Day(2020, 3, 1), 7, 2, 41, rate));
    EXPECT_EQ(rate, 0.0f);
    EXPECT_FALSE(FindRate(Day(2020, 3, 1), 1, 7, 2, rate));  // another source has no table
    EXPECT_EQ(rate, 1.0f);
}

TEST_F(RateLookupTest, Currency999IsTheHomeCurrencyOnceOneIsChosen)
{
    Settings().RatesSource = 41;
    AddRates(RatesTableName(1, 7, 41), {{Day(2020, 1, 1), 4.0f}});
    double rate = 0;
    // A home currency of 999 means none is chosen yet, so 999 has no real currency to be replaced
    // by and the look-up fails.
    Settings().HomeCurrencyID = 999;
    EXPECT_FALSE(FindRate(Day(2020, 3, 1), 1, 999, 41, rate)) << "no home currency chosen";
    OpenConversionRates(1, 999);
    EXPECT_FALSE(Money().Conversion.tableFound);
    CloseConversionRates();

    // With 7 as the home currency, 1 to 999 becomes 1 to 7 and reads the table written above,
    // giving 4.0.
    Settings().HomeCurrencyID = 7;
    EXPECT_TRUE(FindRate(Day(2020, 3, 1), 1, 999, 41, rate));
    EXPECT_EQ(rate, 4.0f);
    // 999 to 7 becomes 7 to 7, which is found with a rate of 1 and needs no table.
    EXPECT_TRUE(FindRate(Day(2020, 3, 1), 999, 7, 41, rate)) << "the home currency into itself";
    EXPECT_EQ(rate, 1.0f);
    // The replacement comes before the test for equal currencies, so 999 to 7 opens nothing and
    // leaves the conversion inactive.
    OpenConversionRates(999, 7);
    EXPECT_FALSE(Money().Conversion.active);
    OpenConversionRates(1, 999);
    EXPECT_TRUE(Money().Conversion.active);
    EXPECT_TRUE(Money().Conversion.tableFound);
    double used = 0;
    double date = 0;
    EXPECT_EQ(ConvertAtDate(Day(2020, 3, 1), 10, used, date), 40.0);
    CloseConversionRates();
}

// A rate is kept in single precision; it reads back as the decimal that
// was written, so an amount converted at it is the amount's own to the cent.
TEST_F(RateLookupTest, ARateReadsBackAsWrittenAndConvertsToTheCent)
{
    Settings().RatesSource = 41;
    AddRates(RatesTableName(1, 7, 41), {{Day(2020, 1, 1), 0.86f}, {Day(2021, 1, 1), 1.2345678f}});
    struct Case {
        double date;
        double rate;
    };
    for (const Case& c : {Case{Day(2020, 3, 1), 0.86}, Case{Day(2021, 3, 1), 1.2345678}}) {
        double rate = 0;
        EXPECT_TRUE(FindRate(c.date, 1, 7, 41, rate));
        // 0.86f widened to double is about 0.8600000143. Exact equality with 0.86 shows that the
        // decimal as written is restored before use.
        EXPECT_EQ(rate, c.rate);
        EXPECT_TRUE(FindRate(c.date, 7, 1, 41, rate));
        // The inverse is taken from the restored decimal, not from the single, so it equals 1 /
        // 0.86 in double precision to the last bit.
        EXPECT_EQ(rate, 1 / c.rate);
    }

    OpenConversionRates(1, 7);
    ASSERT_TRUE(Money().Conversion.tableFound);
    double used = 0;
    double date = 0;
    // 100 x 0.86 = 86 exactly; 10.01 x 0.86 = 8.6086 gives 8.61; a half
    // cent goes to the even cent: 0.215 up to 0.22, 0.645 down to 0.64.
    EXPECT_EQ(ConvertAtDate(Day(2020, 3, 1), 100, used, date), 86.0);
    // The rate applied is reported through the third argument, also as the decimal written.
    EXPECT_EQ(used, 0.86);
    EXPECT_EQ(ConvertAtDate(Day(2020, 3, 1), 10.01, used, date), 8.61);
    EXPECT_EQ(ConvertAtDate(Day(2020, 3, 1), 0.25, used, date), 0.22);
    EXPECT_EQ(ConvertAtDate(Day(2020, 3, 1), 0.75, used, date), 0.64);
    CloseConversionRates();
}

TEST_F(RateLookupTest, AConvertedAmountIsRoundedOnceOnTheRateAsWritten)
{
    // The half cents the binary product misses: 0.05 x 3.7 is 0.185 (the
    // double product 0.18500000000000003 would give 0.19).
    struct Case {
        double amount;
        double rate;
        // True multiplies the amount by the rate, false divides by it.
        bool up;
        double converted;
    };
    // Halves go to the even cent for either sign: 1231.98 / 4 = 307.995 lies between 307.99 and
    // 308.00 and goes to 308.00, while 0.05 x 3.7 = 0.185 goes to 0.18. Rounding the binary
    // product, or rounding twice, would move some of these by a cent.
    const Case cases[] = {
        {-1231.98, 4, false, -308.00},  // -307.995
        {-1066.95, 0.5, true, -533.48},  // -533.475
        {0.05, 3.7, true, 0.18},
        {-0.05, 3.7, true, -0.18},
        {0.15, 3.7, true, 0.56},        // 0.555
        {1234567.89, 3.7, false, 333667.00},  // 333666.9973
        {0.37, 3.7, false, 0.10},
        {0.01, 4, false, 0.00},         // 0.0025
        {100, 0.86, true, 86.00},
        {5, 0, false, 0},               // a rate of 0 never divides
        {0.125, 1, true, 0.12},         // not whole cents: rounded as it stands
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertAtTableRate(c.amount, c.rate, c.up), c.converted) << c.amount << " at " << c.rate;
    }

    // By date and pair, through the table's single: from the lower currency
    // up, from the higher down, and nothing to convert in one currency.
    Settings().RatesSource = 41;
    AddRates(RatesTableName(1, 7, 41), {{Day(2020, 1, 1), 3.7f}});
    // Starts at -1 so that a result of 0 further down can only have been written by the call.
    double converted = -1;
    EXPECT_TRUE(ConvertCurrencyAmount(Day(2020, 3, 1), 0.05, 1, 7, 41, converted));
    EXPECT_EQ(converted, 0.18);
    // From the higher currency the amount is divided: 0.37 / 3.7 = 0.1.
    EXPECT_TRUE(ConvertCurrencyAmount(Day(2020, 3, 1), 0.37, 7, 1, 41, converted));
    EXPECT_EQ(converted, 0.1);
    // Within one currency the amount comes back untouched, so 0.125 keeps its half cent.
    // ConvertAtTableRate at a rate of 1 rounds the same amount to 0.12.
    EXPECT_TRUE(ConvertCurrencyAmount(Day(2020, 3, 1), 0.125, 7, 7, 41, converted));
    EXPECT_EQ(converted, 0.125);
    // Without a table the converted amount is 0, whereas FindRate falls back to a rate of 1. The
    // return value is what tells a missing rate from a true zero.
    EXPECT_FALSE(ConvertCurrencyAmount(Day(2020, 3, 1), 5, 1, 3, 41, converted));
    EXPECT_EQ(converted, 0);
}

TEST_F(RateLookupTest, RatioOfASeriesBetweenTwoDates)
{
    AddRates(IndexSeriesName(3), {{Day(2020, 1, 1), 200.0f}, {Day(2020, 6, 1), 220.0f}});
    AddRates(IndexSeriesName(4), {{Day(2020, 1, 1), 0.0f}, {Day(2020, 6, 1), 5.0f}});
    double ratio = 0;
    // On 15 January the value in force is 200 and on 1 July it is 220, so the ratio is 220 / 200 =
    // 1.1.
    EXPECT_TRUE(FindRateRatio(IndexSeriesName(3), Day(2020, 1, 15), Day(2020, 7, 1), ratio));
    EXPECT_DOUBLE_EQ(ratio, 1.1);
    // The earlier value is the divisor. When it is 0 there is no ratio: the call fails and gives
    // 1, just as for a series that has no table.
    EXPECT_FALSE(FindRateRatio(IndexSeriesName(4), Day(2020, 1, 15), Day(2020, 7, 1), ratio));
    EXPECT_EQ(ratio, 1.0f);
    EXPECT_FALSE(FindRateRatio(IndexSeriesName(9), Day(2020, 1, 15), Day(2020, 7, 1), ratio));
    EXPECT_EQ(ratio, 1.0f);
}

TEST_F(RateLookupTest, IntervalRatesCompoundYearByYear)
{
    const double start = Day(2021, 1, 1);
    // The series holds percent per year. The record of June 2020 is already in force at the start,
    // so 365 days give 1.1 and 730 days give 1.1 x 1.1 = 1.21.
    AddRates(InterestSeriesName(2), {{Day(2020, 6, 1), 10.0f}});
    EXPECT_NEAR(FindIntervalRate(start, start + 365, 2), 1.1, 1e-6);
    EXPECT_NEAR(FindIntervalRate(start, start + 730, 2), 1.21, 1e-6);
    // An empty interval gives the neutral factor 1.
    EXPECT_EQ(FindIntervalRate(start, start, 2), 1.0);

    // A change of rate part way: each rate for its own stretch.
    AddRates(InterestSeriesName(3), {{Day(2019, 1, 1), 10.0f}, {start + 365, 20.0f}});
    EXPECT_NEAR(FindIntervalRate(start, start + 730, 3), 1.1 * 1.2, 1e-6);
    // The stretch runs 265 days at 10 percent up to the change at start + 365, then 100 days at 20
    // percent. Each part is raised to its share of a 365-day year and the parts are multiplied.
    EXPECT_NEAR(FindIntervalRate(start + 100, start + 465, 3),
                std::pow(1.1, float(265 / 365.0)) * std::pow(1.2, float(100 / 365.0)), 1e-6);

    // A series that starts after the from date counts from its first record.
    AddRates(InterestSeriesName(4), {{start + 365, 10.0f}});
    // The first 365 days have no rate and count as a factor of 1, leaving one year at 10 percent.
    // This differs from FindTableRate, which uses the earliest record for dates before it.
    EXPECT_NEAR(FindIntervalRate(start, start + 730, 4), 1.1, 1e-6);

    // A rate of -100 in force grows nothing for its stretch.
    AddRates(InterestSeriesName(5), {{Day(2019, 1, 1), -100.0f}, {start + 365, 10.0f}});
    // Taken literally, -100 percent is a factor of 0 and would wipe out the later years as well.
    // The stretch counts as 1 instead, leaving the 1.1 of the second year.
    EXPECT_NEAR(FindIntervalRate(start, start + 730, 5), 1.1, 1e-6);

    EXPECT_EQ(FindIntervalRate(start, start + 730, 6), 1.0);  // no file
    CreateRatesDatabase(InterestSeriesName(7));
    EXPECT_EQ(FindIntervalRate(start, start + 730, 7), 1.0);  // no record
}

using ConversionTest = MoneyTest;

TEST_F(ConversionTest, NoConversionBetweenEqualOrNegativeCurrencies)
{
    for (const auto& [from, to] : QList<QPair<qint32, qint32>>{{3, 3}, {-1, 3}, {3, -1}}) {
        OpenConversionRates(from, to);
        EXPECT_FALSE(Money().Conversion.active);
        EXPECT_FALSE(Money().Conversion.tableFound);
    }
    // The two flags are separate: active says the currencies differ and a conversion is wanted,
    // tableFound says there is a rate to do it with.
    OpenConversionRates(1, 7);  // no table
    EXPECT_TRUE(Money().Conversion.active);
    EXPECT_FALSE(Money().Conversion.tableFound);
    CreateRatesDatabase(RatesTableName(1, 7, 0));
    OpenConversionRates(1, 7);  // an empty table
    EXPECT_TRUE(Money().Conversion.active);
    EXPECT_FALSE(Money().Conversion.tableFound);
    // An empty table isn't kept open, so no handle is left to close.
    EXPECT_EQ(Money().Conversion.tableHandle, 0);
    double rateUsed = -1;
    double rateDate = -1;
    // Without a table ConvertAtDate returns 1 and leaves both output arguments alone, while
    // ConvertAtExactDate returns the amount itself. A caller that needs a converted amount has to
    // look at tableFound first.
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 1), 50, rateUsed, rateDate), 1.0);
    EXPECT_EQ(rateUsed, -1);
    EXPECT_EQ(rateDate, -1);
    EXPECT_EQ(ConvertAtExactDate(Day(2020, 1, 1), 50), 50);
}

TEST_F(ConversionTest, ARunOfConversionsOnTheOpenTable)
{
    // OpenConversionRates takes no source argument. It reads this setting, which is why the table
    // name below ends in x2.
    Settings().RatesSource = 2;
    AddRates(RatesTableName(1, 7, 2), {{Day(2020, 1, 1), 4.0f}, {Day(2020, 2, 1), 5.0f}});
    double rateUsed = 0;
    double rateDate = 0;

    OpenConversionRates(1, 7);
    // A reference to the shared state, so it shows what later opens and closes do to it.
    ConversionRatesState& c = Money().Conversion;
    ASSERT_TRUE(c.active);
    ASSERT_TRUE(c.tableFound);
    // From the lower currency to the higher the table's rate is multiplied, the direction in which
    // it is stored.
    EXPECT_TRUE(c.multiply);
    EXPECT_EQ(c.tableName, QStringLiteral("R0001x0007x2"));
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), 40);
    EXPECT_EQ(rateUsed, 4.0f);
    EXPECT_EQ(rateDate, Day(2020, 1, 1));
    EXPECT_EQ(ConvertAtDate(Day(2019, 1, 15), 10, rateUsed, rateDate), 40);  // earliest
    EXPECT_EQ(ConvertAtDate(Day(2021, 1, 15), 10, rateUsed, rateDate), 50);
    EXPECT_EQ(rateDate, Day(2020, 2, 1));
    // The other way, from the to currency back: on the day of a record, and
    // on a day without one at the rate then in force.
    EXPECT_EQ(ConvertAtExactDate(Day(2020, 2, 1), 50), 10);
    EXPECT_EQ(ConvertAtExactDate(Day(2020, 1, 20), 40), 10);
    // Copied now, because the next open puts another handle in the state and the old one could no
    // longer be checked.
    const db::Handle first = c.tableHandle;

    OpenConversionRates(7, 1);  // replaces the first, whose table is closed
    EXPECT_TRUE(IsClosed(first));
    EXPECT_FALSE(c.multiply);
    // The pair is reversed but the table is the same: 10 / 4.0 = 2.5. The rate reported is the
    // inverse, 0.25, not the stored 4.0.
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), 2.5);
    EXPECT_EQ(rateUsed, 0.25f);
    EXPECT_EQ(ConvertAtExactDate(Day(2020, 1, 15), 10), 40);

    const db::Handle second = c.tableHandle;
    CloseConversionRates();
    EXPECT_FALSE(c.active);
    EXPECT_FALSE(c.tableFound);
    EXPECT_EQ(c.tableHandle, 0);
    EXPECT_TRUE(IsClosed(second));
}

TEST_F(ConversionTest, ADateAskedAgainFollowsAChangedTableAndTheDirection)
{
    AddRates(RatesTableName(1, 7, 0), {{Day(2020, 1, 1), 4.0f}, {Day(2020, 2, 1), 5.0f}});
    double rateUsed = 0;
    double rateDate = 0;
    OpenConversionRates(1, 7);
    ConversionRatesState& c = Money().Conversion;
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), 40);
    // The cursor moved elsewhere in between changes nothing.
    EXPECT_EQ(ConvertAtExactDate(Day(2020, 2, 1), 50), 10);
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), 40);
    EXPECT_EQ(rateDate, Day(2020, 1, 1));
    // Backwards, as a payment in the second currency is valued.
    c.multiply = !c.multiply;
    // Turning the flag on the open conversion is enough. An answer remembered for this date must
    // not carry the old direction: 10 / 4.0 = 2.5.
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), 2.5);
    EXPECT_EQ(rateUsed, 0.25f);
    c.multiply = !c.multiply;
    // A rate written in between is the one in force at that date now.
    AddRates(RatesTableName(1, 7, 0), {{Day(2020, 1, 10), 6.0f}});
    // The record of 10 January is now the latest before the 15th, so the same question gives 10 x
    // 6.0 = 60 without the table being reopened by the test.
    EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), 60);
    EXPECT_EQ(rateDate, Day(2020, 1, 10));
    // Accounts of other currencies ask other tables for the same day, and a
    // table opened again answers as before.
    AddRates(RatesTableName(1, 8, 0), {{Day(2020, 1, 1), 3.0f}});
    // Alternating between the two tables for one date shows that an answer belongs to its table:
    // 10 x 6.0 = 60 for currency 7 and 10 x 3.0 = 30 for currency 8.
    for (const auto& [to, converted] : QList<QPair<qint32, double>>{{7, 60}, {8, 30}, {7, 60}, {8, 30}}) {
        OpenConversionRates(1, to);
        EXPECT_EQ(ConvertAtDate(Day(2020, 1, 15), 10, rateUsed, rateDate), converted) << to;
    }
    CloseConversionRates();
}

TEST_F(ConversionTest, AStoredRateOfZeroNeverDivides)
{
    AddRates(RatesTableName(1, 7, 0), {{Day(2020, 1, 1), 0.0f}});
    double rateUsed = -1;
    double rateDate = 0;
    OpenConversionRates(7, 1);
    // This direction divides, and 10 / 0 would be infinite. The amount and the rate used both
    // become 0.
    EXPECT_EQ(ConvertAtDate(Day(2020, 3, 1), 10, rateUsed, rateDate), 0);
    EXPECT_EQ(rateUsed, 0);
    OpenConversionRates(1, 7);
    // Opened from 1 to 7, the exact-date call is the one that divides, so it needs the same guard
    // against 0.
    EXPECT_EQ(ConvertAtExactDate(Day(2020, 1, 1), 10), 0);
    CloseConversionRates();
}

TEST_F(RateLookupTest, ARefusedSortIsReportedAndTheCallerGoesOn)
{
    AddRates(RatesTableName(1, 2, 1), {{Day(2020, 2, 1), 2.0f}, {Day(2020, 1, 1), 1.0f}});
    // The table is opened for reading only, which is what makes the sort fail.
    ASSERT_TRUE(OpenRatesDatabase(1, 2, 1, OpenModeRead));
    SortRatesDatabase();
    // ASSERT ends the test here if the list is empty. With EXPECT, the index below would read past
    // its end.
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(
        QStringLiteral("SortRatesDatabase: Unable to sort, code -9")));
    CloseRatesDatabase();
    EXPECT_EQ(Money().RatesTableHandle, 0);

    // A table a screen holds open stays open through the look-ups.
    ASSERT_TRUE(OpenRatesDatabase(1, 2, 1, OpenModeReadWrite));
    SortRatesDatabase();
    const db::Handle held = Money().RatesTableHandle;
    double rate = 0;
    EXPECT_TRUE(FindRate(Day(2020, 1, 10), 1, 2, 1, rate));
    EXPECT_EQ(rate, 1.0f);
    // Both checks are needed: the handle must still work, and Money() must still hold that same
    // one.
    EXPECT_FALSE(IsClosed(held));
    EXPECT_EQ(Money().RatesTableHandle, held);
    CloseRatesDatabase();
}

TEST_F(RateLookupTest, APoolKeepsTheTablesOfARunOpenUntilItEnds)
{
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 2.0f}});
    AddRates(InterestSeriesName(2), {{Day(2020, 1, 1), 10.0f}});
    double rate = 0;
    {
        // While a pool is alive the tables used by look-ups stay open. The destructor of the
        // outermost pool closes them, so the braces mark the length of the run.
        RateTablePool outer;
        {
            RateTablePool inner;  // nested: the outer one keeps the tables
            EXPECT_TRUE(FindRate(Day(2020, 6, 1), 2, 1, 0, rate));
            EXPECT_EQ(rate, 0.5f);
        }
        // 2020 is a leap year, so 1 January to 31 December is 365 days, one full year at 10
        // percent.
        EXPECT_NEAR(FindIntervalRate(Day(2020, 1, 1), Day(2020, 12, 31), 2), 1.1, 1e-6);
        // A file open in this process cannot be deleted: both are still open.
        bool removed = true;
        db::DeleteDatabase(TablePath(RatesTableName(1, 2, 0)), removed);
        EXPECT_FALSE(removed);
        db::DeleteDatabase(TablePath(InterestSeriesName(2)), removed);
        EXPECT_FALSE(removed);
        EXPECT_TRUE(FindRate(Day(2020, 6, 1), 1, 2, 0, rate));
        EXPECT_EQ(rate, 2.0f);
    }
    bool removed = false;
    db::DeleteDatabase(TablePath(RatesTableName(1, 2, 0)), removed);
    EXPECT_TRUE(removed);
    db::DeleteDatabase(TablePath(InterestSeriesName(2)), removed);
    EXPECT_TRUE(removed);
    // The depth counts nested pools. It has to return to 0, or later look-ups would go on keeping
    // tables as if a run were still active.
    EXPECT_EQ(Money().RatePoolDepth, 0);
    EXPECT_TRUE(Money().KeptRateTables.empty());
}

// Within a run the look-ups answer a date asked before from memory; a
// change to any table since is seen, and the table counts as read for
// whatever keeps a value computed from it.
TEST_F(RateLookupTest, ARunSeesARateChangedMeanwhileAndNotesTheTableRead)
{
    const QString name = RatesTableName(1, 2, 0);
    AddRates(name, {{Day(2020, 1, 1), 2.0f}});
    // Lives to the end of the test, so the look-ups below share one run and may answer from
    // memory.
    RateTablePool pool;
    double rate = 0;
    EXPECT_TRUE(FindRate(Day(2020, 6, 1), 1, 2, 0, rate));
    EXPECT_EQ(rate, 2.0f);
    {
        // Notes the tables read while it is alive. The look-up inside repeats a date already
        // asked, yet the table must be listed once; otherwise a value computed from it would not
        // be seen as out of date after a change.
        const db::TableReads reads;
        EXPECT_TRUE(FindRate(Day(2020, 6, 1), 1, 2, 0, rate));
        EXPECT_EQ(rate, 2.0f);
        const auto read = reads.Generations();
        ASSERT_EQ(read.size(), 1u);
        EXPECT_TRUE(read[0].first.contains(name)) << read[0].first.toStdString();
    }
    AddRates(name, {{Day(2020, 5, 1), 3.0f}});
    // The new record of 1 May is in force on 1 June, so a remembered 2.0 has to give way to 3.0.
    EXPECT_TRUE(FindRate(Day(2020, 6, 1), 1, 2, 0, rate));
    EXPECT_EQ(rate, 3.0f);
    EXPECT_TRUE(FindRate(Day(2020, 6, 1), 2, 1, 0, rate));
    EXPECT_EQ(rate, 1.0 / 3.0);
    // 1 February lies before the new record and still gets 2.0.
    EXPECT_TRUE(FindRate(Day(2020, 2, 1), 1, 2, 0, rate));
    EXPECT_EQ(rate, 2.0f);
}

TEST_F(RateLookupTest, TablesReadWhileTheAccountCacheIsInUseCloseWithIt)
{
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 2.0f}});
    quint8 slot = 0;
    // No pool is made here. Opening the payments of an account puts the account cache in use, and
    // that alone keeps rate tables open.
    ASSERT_GT(GetPaymentsHandle(4, OpenModeRead, slot), 0);
    double rate = 0;
    EXPECT_TRUE(FindRate(Day(2020, 6, 1), 1, 2, 0, rate));
    EXPECT_TRUE(FindRate(Day(2020, 6, 1), 2, 1, 0, rate));
    // Both directions were asked, but they share one table, so one is kept.
    EXPECT_EQ(Money().KeptRateTables.size(), 1u);
    bool removed = true;
    db::DeleteDatabase(TablePath(RatesTableName(1, 2, 0)), removed);
    EXPECT_FALSE(removed);
    CloseAccountTables();
    EXPECT_TRUE(Money().KeptRateTables.empty());
    db::DeleteDatabase(TablePath(RatesTableName(1, 2, 0)), removed);
    EXPECT_TRUE(removed);
}

TEST(FinanceNamesTest, BuiltInNamesByKind)
{
    EXPECT_EQ(FinanceDataName(8, 1), QStringLiteral("Interbank"));
    EXPECT_EQ(FinanceDataName(8, 361), QStringLiteral("Bank of China"));
    EXPECT_EQ(FinanceDataName(2, 13), QStringLiteral("S&P 500"));
    EXPECT_EQ(FinanceDataName(2, 601), QStringLiteral("DJ Venezuela"));
    EXPECT_EQ(FinanceDataName(3, 993), QStringLiteral("Target Fed Funds Rate"));
    // An unknown number or kind gives an empty name, not an error.
    EXPECT_EQ(FinanceDataName(3, 1), QString());
    EXPECT_EQ(FinanceDataName(2, 10), QString());
    EXPECT_EQ(FinanceDataName(5, 1), QString());
    // Indexed by the kind itself, hence nine places for kinds up to 8.
    int counts[9] = {};
    for (quint8 kind : {2, 3, 8}) {
        for (qint32 id = -5; id <= 2000; ++id) {
            counts[kind] += FinanceDataName(kind, id).isEmpty() ? 0 : 1;
        }
    }
    // The totals catch a name lost or added anywhere in the scanned range, which the samples above
    // would miss.
    EXPECT_EQ(counts[2], 66);
    EXPECT_EQ(counts[3], 23);
    EXPECT_EQ(counts[8], 5);
}

using RateSourceNameTest = MoneyTest;

TEST_F(RateSourceNameTest, SourceZeroIsTheCountrysDefault)
{
    QString name;
    Settings().CountryID = 4;
    // The number returned is the source actually chosen, so a caller passing 0 learns which one
    // stands behind it.
    EXPECT_EQ(GetRateSourceName(name, 0), 41);
    EXPECT_EQ(name, QStringLiteral("Bank of Israel"));
    Settings().CountryID = 7;
    EXPECT_EQ(GetRateSourceName(name, 0), 1);
    EXPECT_EQ(name, QStringLiteral("Interbank"));
    Settings().CountryID = 36;
    EXPECT_EQ(GetRateSourceName(name, 0), 361);
    EXPECT_EQ(name, QStringLiteral("Bank of China"));
    EXPECT_EQ(GetRateSourceName(name, 2), 2);
    EXPECT_EQ(name, QStringLiteral("European Central Bank"));
    // An unknown source keeps its number but clears the name, so the text of the previous call
    // doesn't linger.
    EXPECT_EQ(GetRateSourceName(name, 77), 77);
    EXPECT_TRUE(name.isEmpty());

    // The language table's text replaces the built-in name.
    DataStoreServices().FindLanguageText = [](qint32 id, QString& text, qint32& errorCode) {
        errorCode = id == 48041 ? 0 : -7;
        text = id == 48041 ? QStringLiteral("Banque d'Israel") : QString();
        return id == 48041;
    };
    Settings().CountryID = 4;
    EXPECT_EQ(GetRateSourceName(name, 0), 41);
    EXPECT_EQ(name, QStringLiteral("Banque d'Israel"));
    EXPECT_EQ(GetRateSourceName(name, 1), 1);
    EXPECT_EQ(name, QStringLiteral("Interbank"));
}

}  // namespace
