// The slots of the monthly bars and of the forecast, and the forecast's
// dates and scale.
#include "analysis_test_support.h"

#include "analysis/forecast_slots.h"
#include "analysis/monthly_bar_slots.h"
#include "money/balance_cache.h"
#include "money/payment_values.h"

#include <QDate>

#include <vector>

using namespace analysis_test;

namespace {

double Serial(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

class MonthlyBarSlotsTest : public AnalysisTest {
protected:
    std::vector<int> changed_;

    bool Scan(int kind, qint32 item, double start, double end)
    {
        ClearChartSlots(12);
        return AddMonthlyBarSlots(kind, item, start, end, [this](int slot) { changed_.push_back(slot); });
    }
    static double Value(int slot) { return AnalysisState().ChartValues[std::size_t(slot)]; }
    static bool Failed(int slot) { return AnalysisState().ChartValueFailed[std::size_t(slot)]; }
};

TEST_F(MonthlyBarSlotsTest, EachMonthOfTheItemInItsSlot)
{
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 4.0f}});
    WriteSums(1, {
                     Sum(Day(2025, 12, 31), 7, QStringLiteral("c 1 t0 1")),  // the day before
                     Sum(Day(2026, 1, 1), 7, QStringLiteral("c 1 t0 100")),
                     Sum(Day(2026, 1, 1), 8, QStringLiteral("c 1 t0 55")),  // another category
                     Sum(Day(2026, 3, 1), 7, QStringLiteral("c 2 t0 10")),
                     Sum(Day(2026, 3, 15), 7, QStringLiteral("c 1 t0 -4")),  // same month
                     Sum(Day(2026, 5, 1), 7, QStringLiteral("c 3 t0 9")),   // no rate
                     Sum(Day(2026, 5, 2), 7, QStringLiteral("c 1 t0 9")),   // after the failure
                     Sum(Day(2026, 6, 1), 7, QStringLiteral("c 1 t0 800")),  // deleted
                     Sum(Day(2026, 12, 1), 7, QStringLiteral("c 1 t0 12")),
                     Sum(Day(2027, 1, 1), 7, QStringLiteral("c 1 t0 13")),
                 },
             {7});
    EXPECT_TRUE(Scan(1, 7, Day(2026, 1, 1), Day(2026, 12, 31)));
    const double expected[13] = {0, 100, 0, 2.5 - 4, 0, 0, 0, 0, 0, 0, 0, 0, 12};
    for (int slot = 1; slot <= 12; ++slot) {
        EXPECT_DOUBLE_EQ(Value(slot), expected[slot]) << slot;
        EXPECT_EQ(Failed(slot), slot == 5) << slot;
    }
    EXPECT_EQ(changed_, (std::vector<int>{1, 3, 3, 5, 5, 12}));

    // A period from mid-January: the row of the 1st is before it, and the
    // months count from January.
    changed_.clear();
    EXPECT_TRUE(Scan(1, 7, Day(2026, 1, 15), Day(2027, 1, 14)));
    EXPECT_EQ(Value(1), 0);
    EXPECT_DOUBLE_EQ(Value(3), -1.5);
    EXPECT_EQ(Value(12), 12);
}

TEST_F(MonthlyBarSlotsTest, NoItemOrNoTableLeavesTheChartEmpty)
{
    WriteSums(1, {Sum(Day(2026, 1, 1), 0, QStringLiteral("c 1 t0 100"))});
    EXPECT_FALSE(Scan(1, 0, Day(2026, 1, 1), Day(2026, 12, 31)));
    // A new data folder has no PersonsMSum.
    EXPECT_FALSE(Scan(2, 3, Day(2026, 1, 1), Day(2026, 12, 31)));
    for (int slot = 1; slot <= 12; ++slot) {
        EXPECT_EQ(Value(slot), 0);
        EXPECT_FALSE(Failed(slot));
    }
    EXPECT_TRUE(changed_.empty());
}

TEST(ForecastDatesTest, TwentyFourDatesForEveryPayDayAndPeriod)
{
    struct Case {
        QDate periodStart;
        int payDay;
    };
    const Case cases[] = {
        {QDate(2026, 1, 1), 1},   {QDate(2026, 1, 1), 16},  {QDate(2026, 1, 1), 31},
        {QDate(2026, 1, 15), 1},  {QDate(2026, 1, 15), 16}, {QDate(2026, 1, 15), 31},
        {QDate(2028, 2, 1), 29},  {QDate(2028, 2, 20), 31}, {QDate(2027, 2, 1), 29},
        {QDate(2026, 4, 30), 31}, {QDate(2026, 11, 1), 30}, {QDate(2026, 1, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodStart.toString(Qt::ISODate).toStdString() + " day " + std::to_string(c.payDay));
        const auto dates = ForecastDates(Serial(c.periodStart), c.payDay, 24);
        const int day = c.payDay == 0 ? 1 : c.payDay;
        for (int k = 0; k < 12; ++k) {
            const QDate month = c.periodStart.addMonths(k);
            // The pay day of the month, or the 1st after a month without it.
            const QDate pay = day <= month.daysInMonth() ? QDate(month.year(), month.month(), day)
                                                         : QDate(month.year(), month.month(), 1).addMonths(1);
            EXPECT_EQ(dates[std::size_t(2 * k + 1)], Serial(pay)) << k;
            EXPECT_EQ(dates[std::size_t(2 * k + 2)], Serial(pay.addDays(15))) << k;
        }
        for (int slot = 2; slot <= 24; ++slot) {
            EXPECT_GT(dates[std::size_t(slot)], dates[std::size_t(slot - 1)]) << slot;
        }
    }
    // Twelve points: the pay days only.
    const auto twelve = ForecastDates(Serial(QDate(2026, 1, 1)), 5, 12);
    EXPECT_EQ(twelve[12], Serial(QDate(2026, 12, 5)));
    EXPECT_EQ(twelve[13], 0);
}

class ForecastTest : public AnalysisTest {
protected:
    struct Account {
        qint32 id;
        quint8 type;
        qint32 currency;
        QList<QPair<double, double>> balances;  // date, balance
        QList<QPair<double, double>> payments;  // date, amount in the currency
    };

    void WriteAccounts(const QList<Account>& accounts)
    {
        QList<AccountRecord> records;
        for (const Account& a : accounts) {
            AccountRecord r;
            r.AccountID = a.id;
            r.AccountTypeID = a.type;
            r.CurrencyID = a.currency;
            records << r;
            for (const auto& [date, balance] : a.balances) {
                AddBalance(a.id, date, balance);
            }
            QList<PaymentRecord> payments;
            for (const auto& [date, amount] : a.payments) {
                payments << Payment(date, amount, a.currency);
            }
            AddPayments(a.id, payments);
        }
        Write(QStringLiteral("Accounts"), AccountsSchema, records);
        accounts_ = accounts;
    }

    // The account's balance at the end of the day, summed here from its rows.
    static double BalanceAt(const Account& a, double date)
    {
        double base = 0;
        double from = NoBalanceDate;
        for (const auto& [d, b] : a.balances) {
            if (d <= date && d + 1 > from) {
                base = b;
                from = d + 1;
            }
        }
        for (const auto& [d, amount] : a.payments) {
            if (d >= from && d <= date) {
                base += amount;
            }
        }
        return base;
    }

    void Run(qint32 filter)
    {
        ClearChartSlots(24);
        AnalysisState().ChartColumnCount = 24;
        failed_ = ForecastAccounts(filter);
    }

    QList<Account> accounts_;
    bool failed_ = false;
};

TEST_F(ForecastTest, SlotsAreTheConvertedBalancesOfTheAccountsThatAreNotCards)
{
    // One unit of currency 1 is 4 of currency 2; currency 3 has no rates.
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 4.0f}});
    WriteAccounts({
        {1, 2, 1, {{Day(2026, 1, 1), 1000}}, {{Day(2026, 1, 10), -200}, {Day(2026, 2, 1), 500}, {Day(2026, 6, 20), -100}}},
        {2, 3, 2, {{Day(2025, 12, 1), 400}}, {{Day(2026, 3, 5), 40}, {Day(2027, 1, 1), 4000}}},
        {3, 1, 1, {{Day(2026, 1, 1), 5000}}, {{Day(2026, 4, 1), 100}}},
        {4, 2, 3, {}, {{Day(2026, 7, 1), 30}}},
    });
    Settings().MonthStartDay = 1;
    Run(0);
    EXPECT_TRUE(failed_);
    const auto dates = ForecastDates(Settings().ListPeriodStart, 1, 24);
    const AnalysisStateRecord& a = AnalysisState();
    for (int slot = 1; slot <= 24; ++slot) {
        const double date = dates[std::size_t(slot)];
        SCOPED_TRACE(slot);
        const double expected = BalanceAt(accounts_[0], date) + BalanceAt(accounts_[1], date) / 4;
        EXPECT_NEAR(a.ChartValues[std::size_t(slot)], expected, 0.005);
        // Account 4 needs its missing rate once its balance is not 0.
        EXPECT_EQ(a.ChartValueFailed[std::size_t(slot)], date >= Day(2026, 7, 1));
    }

    // The one account of the filter.
    Run(2);
    EXPECT_FALSE(failed_);
    for (int slot = 1; slot <= 24; ++slot) {
        EXPECT_NEAR(a.ChartValues[std::size_t(slot)], BalanceAt(accounts_[1], dates[std::size_t(slot)]) / 4, 0.005);
    }
    // A card chosen alone adds nothing.
    Run(3);
    for (int slot = 1; slot <= 24; ++slot) {
        EXPECT_EQ(a.ChartValues[std::size_t(slot)], 0);
    }
}

TEST_F(ForecastTest, PaymentsInOtherCurrenciesAreValuedAtTheirPairsRates)
{
    // One unit of currency 1 is 4 of currency 2; currencies 2 and 3 have no
    // table between them.
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 4.0f}});
    AccountRecord account;
    account.AccountID = 1;
    account.AccountTypeID = 2;
    account.CurrencyID = 2;
    Write(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{account});
    AddBalance(1, Day(2025, 12, 1), 400);
    // 100 in the display currency is 400 in the account's; then 8 of its
    // own; then 50 of a currency without a rate to the account's.
    AddPayments(1, {Payment(Day(2026, 2, 1), 100, 1), Payment(Day(2026, 5, 1), 8, 2),
                    Payment(Day(2026, 9, 1), 50, 3)});
    Settings().DisplayCurrencyID = 1;
    Settings().MonthStartDay = 1;
    // Twice: the second forecast takes the payments' values kept by the first.
    for (int run = 0; run < 2; ++run) {
        Run(0);
        EXPECT_TRUE(failed_);
        const auto dates = ForecastDates(Settings().ListPeriodStart, 1, 24);
        for (int slot = 1; slot <= 24; ++slot) {
            const double date = dates[std::size_t(slot)];
            SCOPED_TRACE(slot);
            const bool failed = AnalysisState().ChartValueFailed[std::size_t(slot)];
            EXPECT_EQ(failed, date >= Day(2026, 9, 1));
            if (!failed) {
                const double expected = date < Day(2026, 2, 1) ? 100 : date < Day(2026, 5, 1) ? 200 : 202;
                EXPECT_DOUBLE_EQ(AnalysisState().ChartValues[std::size_t(slot)], expected);
            }
        }
    }
}

TEST_F(ForecastTest, AFailedSlotKeepsWhatEarlierAccountsAdded)
{
    WriteAccounts({
        {1, 2, 1, {{Day(2025, 1, 1), 70}}, {}},
        {2, 2, 3, {{Day(2025, 1, 1), 5}}, {}},
        {3, 2, 1, {{Day(2025, 1, 1), 11}}, {}},
    });
    Run(0);
    EXPECT_TRUE(failed_);
    for (int slot = 1; slot <= 24; ++slot) {
        EXPECT_EQ(AnalysisState().ChartValues[std::size_t(slot)], 70);
        EXPECT_TRUE(AnalysisState().ChartValueFailed[std::size_t(slot)]);
    }
}

TEST_F(ForecastTest, AfterAStartEachAccountsBalancesAreTakenFromTheFiledOnesWhileTheyHold)
{
    WriteAccounts({
        {1, 2, 1, {{Day(2025, 6, 1), 1000}}, {{Day(2025, 8, 3), -200.1}, {Day(2026, 2, 1), 500.7}}},
        {2, 3, 1, {}, {{Day(2024, 3, 5), 40.3}, {Day(2026, 9, 1), -12.9}}},
    });
    Settings().MonthStartDay = 1;
    Run(0);
    const auto first = AnalysisState().ChartValues;
    ASSERT_FALSE(failed_);

    // Shown again: every account's balances from memory.
    Run(0);
    EXPECT_EQ(CachedSeriesHits(), 2);
    EXPECT_EQ(AnalysisState().ChartValues, first);

    // A new start: nothing in memory, the balances filed on disk, no
    // payment valued again.
    ForgetCachedBalances();
    Run(0);
    EXPECT_EQ(FiledSeriesHits(), 2);
    EXPECT_EQ(PaymentsValuedForKeeping(), 0);
    EXPECT_EQ(AnalysisState().ChartValues, first);

    // A payment before the first date: that account's filed balances no
    // longer hold and its slots move by the amount.
    AddPayments(2, {Payment(Day(2025, 11, 2), 7.25, 1)});
    ForgetCachedBalances();
    Run(0);
    EXPECT_EQ(FiledSeriesHits(), 1);
    EXPECT_EQ(FiledBalanceHits(), 0);
    const auto dates = ForecastDates(Settings().ListPeriodStart, 1, 24);
    for (int slot = 1; slot <= 24; ++slot) {
        SCOPED_TRACE(slot);
        const double date = dates[std::size_t(slot)];
        EXPECT_NEAR(AnalysisState().ChartValues[std::size_t(slot)], first[std::size_t(slot)] + 7.25, 1e-9);
        EXPECT_NEAR(AnalysisState().ChartValues[std::size_t(slot)],
                    BalanceAt(accounts_[0], date) + BalanceAt(accounts_[1], date) + 7.25, 1e-9);
    }
}

TEST(ForecastScaleTest, TheLargestBalanceNearlyFillsItsSideOfTheAxis)
{
    // 150 pixels above the axis and 100 below; a round amount per pixel at
    // or just above the largest balance's share of its side.
    struct Case {
        double largest;
        qint32 mode;
        qint32 scale;
    };
    const Case cases[] = {
        {12345, 1, 90},     // 82.3 a pixel
        {-12345, 1, 200},   // 123.45 a pixel below
        {1200, 1, 8},       // 8 a pixel: the bar is 150 pixels
        {0, 1, 7},          // nothing: 1000 over the upper side
        {90000, 1, 700},    // 600 a pixel: rounded one step up
        {250000, 1, 1800},
        {12345, 2, 77},     // the stored scale kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        ResetAnalysisState();
        AnalysisState().ChartValues[9] = c.largest;
        AnalysisState().ChartValues[3] = c.largest / 3;
        Settings().AnalysisMode = c.mode;
        Settings().ViewScalePercent = 77;
        SetForecastScale(150, 100);
        EXPECT_EQ(Settings().ViewScalePercent, c.scale);
        if (c.mode == 1) {
            const int room = c.largest < 0 ? 100 : 150;
            EXPECT_LE(std::abs(c.largest) / c.scale, room);
        }
    }
    ResetAnalysisState();
}

}  // namespace
