// The period totals, the monthly bars and the forecast of a folder written
// through the program's own save (actions with lines in three currencies on
// the three-level tree, one currency without rates), each figure checked
// against what the test sums from the actions' lines and the accounts' rows.
#include "../../wiring/save_fixture.h"

#include "analysis/analysis_state.h"
#include "analysis/forecast_slots.h"
#include "analysis/monthly_bar_slots.h"
#include "analysis/period_totals.h"
#include "detail/detail_lifecycle.h"
#include "money/linked_amounts.h"
#include "money/rates.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace save_test;

namespace {

constexpr float kRate12 = 4.0f;  // one unit of currency 1 in currency 2

struct Saved {
    qint32 currency;
    double month;  // the first of the action's month
    std::vector<std::pair<qint32, double>> lines;
};

class SavedFolderTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        Settings().DisplayCurrencyID = 1;
        // Currency 2 has rates to currency 1, currency 3 none.
        const QString name = RatesTableName(1, 2, Settings().RatesSource);
        CreateRatesDatabase(name);
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, RateRecord{D(2020, 1, 1), kRate12}));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
        // The bank's stated balance at the start of the year.
        const db::Handle b = OpenBalancesDatabase(kBank, OpenModeReadWrite);
        ASSERT_NE(b, 0);
        ASSERT_TRUE(db::AddNew(b));
        ASSERT_TRUE(WriteRecordFrom(b, BalanceRecord{D(2026, 1, 1), 5000, 0}));
        ASSERT_TRUE(db::UpdateRecord(b));
        db::CloseDatabase(b);

        Save(kBank, D(2026, 2, 10), -300, 1, 1, {{1002, -100}, {1004, -200}});
        Save(kCard, D(2026, 3, 14), -1200, 12, 1, {{1002, -1200}});
        Save(kCash, D(2026, 4, 5), -80, 1, 2, {{1001, -80}});
        Save(kBank, D(2026, 4, 20), -40, 1, 2, {{1004, -40}});
        Save(kBank, D(2026, 9, 20), -50, 1, 3, {{1004, -50}});
        Save(kCash, D(2027, 1, 3), -10, 1, 1, {{1002, -10}});
    }

    void Save(qint32 account, double date, double amount, qint16 instalments, qint32 currency,
              const std::vector<std::pair<qint32, double>>& lines)
    {
        ActionRecord a = Purchase(account, date, amount, instalments);
        a.CurrencyID = currency;
        OpenNew(a, lines);
        AFButtonDetailedOK_Click();
        saved_.push_back({currency, FirstOfMonthOf(date), lines});
    }

    // The category and every one above it in the tree.
    static std::vector<qint32> WithAncestors(qint32 category)
    {
        static const std::map<qint32, qint32> father = {{1000, 0}, {1001, 1000}, {1002, 1001}, {1004, 1000}};
        std::vector<qint32> out;
        for (qint32 c = category; c != 0; c = father.at(c)) {
            out.push_back(c);
        }
        return out;
    }

    // An amount of the currency in currency 1; none for currency 3.
    static std::optional<double> InDisplay(double amount, qint32 currency)
    {
        if (currency == 1) {
            return amount;
        }
        if (currency == 2) {
            return amount / kRate12;
        }
        return std::nullopt;
    }

    std::vector<Saved> saved_;
};

TEST_F(SavedFolderTest, StoredTotalsAreTheLinesOfThePeriodByCategory)
{
    const double start = D(2026, 1, 1);
    const double end = D(2026, 12, 31);
    ASSERT_TRUE(CalcPeriodTotalsData(start, end, kCategoryTotals));

    // The test's own sums: per category, month by month in the order of the
    // months; a month that cannot be converted starts the amount again.
    struct Expected {
        double amount = 0;
        bool problems = false;
        qint32 count = 0;
    };
    std::map<qint32, std::map<double, std::vector<std::pair<double, qint32>>>> byMonth;
    for (const Saved& s : saved_) {
        if (s.month < start || s.month > end) {
            continue;
        }
        for (const auto& [category, amount] : s.lines) {
            for (qint32 c : WithAncestors(category)) {
                byMonth[c][s.month].push_back({amount, s.currency});
            }
        }
    }
    std::map<qint32, Expected> expected;
    for (const auto& [category, months] : byMonth) {
        Expected& e = expected[category];
        for (const auto& [month, parts] : months) {
            double sum = 0;
            bool ok = true;
            for (const auto& [amount, currency] : parts) {
                const auto v = InDisplay(amount, currency);
                ok = ok && v.has_value();
                sum += v.value_or(0);
            }
            e.count += qint32(parts.size());
            if (ok) {
                e.amount += sum;
            } else {
                e.amount = 0;
                e.problems = true;
            }
        }
    }

    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    const db::Handle h = DataStore().CategoriesHandle;
    int checked = 0;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        CategoryRecord c;
        ReadRecordInto(h, c);
        const Expected e = expected.count(c.CategoryID) != 0 ? expected[c.CategoryID] : Expected{};
        EXPECT_NEAR(c.TotalAmount, e.amount, 0.005) << c.CategoryID;
        EXPECT_EQ(c.TotalAmountCalcProblems, e.problems) << c.CategoryID;
        EXPECT_EQ(c.TotalActions, e.count) << c.CategoryID;
        ++checked;
    }
    CloseCategoriesDatabase();
    EXPECT_EQ(checked, 5);
    // The currency without rates reached 1004 and 1000 in September.
    EXPECT_TRUE(expected[1004].problems);
    EXPECT_FALSE(expected[1002].problems);
}

TEST_F(SavedFolderTest, MonthlyBarsOfEachCategory)
{
    for (qint32 category : {1000, 1001, 1002, 1004}) {
        SCOPED_TRACE(category);
        ClearChartSlots(12);
        const bool failed = AddMonthlyBarSlots(1, category, D(2026, 1, 1), D(2026, 12, 31), {});
        std::map<int, double> values;
        std::set<int> failedSlots;
        for (const Saved& s : saved_) {
            const int slot = MonthOf(s.month);
            if (YearOf(s.month) != 2026) {
                continue;
            }
            for (const auto& [line, amount] : s.lines) {
                const auto up = WithAncestors(line);
                if (std::find(up.begin(), up.end(), category) == up.end()) {
                    continue;
                }
                const auto v = InDisplay(amount, s.currency);
                if (!v) {
                    failedSlots.insert(slot);
                }
                values[slot] += v.value_or(0);
            }
        }
        EXPECT_EQ(failed, !failedSlots.empty());
        for (int slot = 1; slot <= 12; ++slot) {
            const bool f = failedSlots.count(slot) != 0;
            EXPECT_EQ(AnalysisState().ChartValueFailed[std::size_t(slot)], f) << slot;
            EXPECT_NEAR(AnalysisState().ChartValues[std::size_t(slot)], f ? 0 : values[slot], 0.005) << slot;
        }
    }
}

TEST_F(SavedFolderTest, ForecastSlotsAreTheAccountsRowsSummed)
{
    struct Row {
        double date;
        std::optional<double> value;
    };
    // Each account's rows valued in its currency (1) as the test reads them.
    const auto rowsOf = [](qint32 account) {
        std::vector<Row> rows;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            if (IsFreeStatus(p.PaymentInfo) || (db::RecordAttributes(h) & db::AttrDeleted) != 0) {
                continue;
            }
            std::optional<double> v;
            if (UsesPaymentAmount(p.PaymentInfo)) {
                v = p.PaymentAmount;
            } else if (!p.AmountFunction.isEmpty()) {
                double value = 0;
                if (!CalcAmountFunction(p.AmountFunction, p.PaymentTime, 1, value)) {
                    v = value;
                }
            } else {
                v = InDisplay(p.OrigAmount, p.CurrencyID);
            }
            rows.push_back({p.PaymentTime, v});
        }
        db::CloseDatabase(h);
        return rows;
    };
    const std::map<qint32, std::pair<double, double>> stated = {{kBank, {D(2026, 1, 1), 5000}}};
    const auto balanceAt = [&](qint32 account, double date) -> std::optional<double> {
        double sum = 0;
        double after = NoBalanceDate - 1;
        if (const auto s = stated.find(account); s != stated.end() && s->second.first <= date) {
            sum = s->second.second;
            after = s->second.first;
        }
        for (const Row& r : rowsOf(account)) {
            if (std::floor(r.date) > after && r.date < date + 1) {
                if (!r.value) {
                    return std::nullopt;
                }
                sum += *r.value;
            }
        }
        return sum;
    };

    for (int payDay : {1, 16, 31}) {
        SCOPED_TRACE(payDay);
        Settings().MonthStartDay = quint8(payDay);
        Settings().ListPeriodStart = D(2026, 1, 1);
        Settings().ListPeriodEnd = D(2026, 12, 31);
        ClearChartSlots(24);
        AnalysisState().ChartColumnCount = 24;
        const bool failed = ForecastAccounts(0);
        EXPECT_TRUE(failed);
        const auto dates = ForecastDates(D(2026, 1, 1), payDay, 24);
        for (int slot = 1; slot <= 24; ++slot) {
            const double date = dates[std::size_t(slot)];
            // The card is left out; the bank comes before the cash.
            const auto bank = balanceAt(kBank, date);
            const auto cash = balanceAt(kCash, date);
            const bool f = !bank || !cash;
            EXPECT_EQ(AnalysisState().ChartValueFailed[std::size_t(slot)], f) << slot;
            EXPECT_EQ(f, date >= D(2026, 9, 20)) << slot;
            const double value = bank ? *bank + cash.value_or(0) : 0;
            EXPECT_NEAR(AnalysisState().ChartValues[std::size_t(slot)], value, 0.005) << slot;
        }
    }
}

}  // namespace
