// The period totals of categories and persons as stored in their records.
#include "analysis_test_support.h"

#include "analysis/chart_periods.h"
#include "analysis/period_totals.h"
#include "foundation/clock.h"
#include "platform/tablestore/content_generation.h"

#include <cmath>
#include <map>

using namespace analysis_test;

namespace {

struct Stored {
    double amount = -1;
    bool problems = true;
    qint32 count = -1;
    double budget = -1;
};

class PeriodTotalsTest : public AnalysisTest {
protected:
    static CategoryRecord Category(qint32 id, double monthlyBudget)
    {
        CategoryRecord c;
        c.CategoryID = id;
        c.MonthlyBudget = monthlyBudget;
        // Stale totals of an earlier period, which the call must replace.
        c.TotalAmount = 999;
        c.TotalAmountCalcProblems = true;
        c.TotalActions = 99;
        c.TotalBudget = 999;
        return c;
    }
    static CategoryBudgetRecord BudgetRow(qint32 id, qint16 order, double from, double to, double amount)
    {
        CategoryBudgetRecord r;
        r.CategoryID = id;
        r.Order = order;
        r.DateStart = from;
        r.DateEnd = to;
        r.Amount = amount;
        return r;
    }

    // Every record's stored totals by its ID.
    std::map<qint32, Stored> Totals(int subject)
    {
        std::map<qint32, Stored> result;
        TotalsTable t;
        EXPECT_TRUE(OpenTotalsTable(subject, OpenModeRead, t));
        for (bool on = db::MoveFirst(t.handle); on; on = db::MoveNext(t.handle)) {
            Stored s;
            s.amount = db::GetField(t.handle, t.amountColumn).toDouble();
            s.problems = db::GetField(t.handle, t.problemsColumn).toBool();
            s.count = db::GetField(t.handle, t.countColumn).toInt();
            if (subject == kCategoryTotals) {
                s.budget = db::GetField(t.handle, 15).toDouble();
            }
            result[db::GetField(t.handle, 0).toInt()] = s;
        }
        CloseTotalsTable(subject);
        return result;
    }

    void WriteCategories()
    {
        Write<CategoryRecord>(QStringLiteral("Categories"), CategoriesSchema,
                              {Category(10, 100), Category(20, 100), Category(30, 50), Category(40, 0)});
        // Category 20: 250 a month from March to December; category 30: two
        // rows over June.
        Write<CategoryBudgetRecord>(QStringLiteral("CategoriesBudget"), CategoriesBudgetSchema,
                                    {BudgetRow(20, 1, Day(2026, 3, 1), Day(2026, 12, 31), 250),
                                     BudgetRow(30, 1, Day(2026, 6, 1), Day(2026, 6, 30), 80),
                                     BudgetRow(30, 2, Day(2026, 5, 10), Day(2026, 7, 3), 10)});
        // One unit of currency 1 is 4 of currency 2; currency 3 has no table.
        AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 4.0f}});
        WriteSums(1, {
                         Sum(Day(2025, 12, 1), 40, QStringLiteral("c 1 t0 1000")),  // before the period
                         Sum(Day(2026, 1, 1), 40, QStringLiteral("c 1 t0 100"), 2),
                         Sum(Day(2026, 1, 1), 10, QStringLiteral("c 1 t0 7")),
                         Sum(Day(2026, 2, 1), 40, QStringLiteral("c 1 t0 50")),
                         Sum(Day(2026, 3, 1), 40, QStringLiteral("c 3 t0 20")),  // no rate
                         Sum(Day(2026, 4, 1), 40, QStringLiteral("c 2 t0 10"), 3),
                         Sum(Day(2026, 5, 1), 40, QStringLiteral("c 1 t0 5000")),  // deleted
                         Sum(Day(2026, 6, 1), 999, QStringLiteral("c 1 t0 5")),  // no such record
                         Sum(Day(2027, 1, 1), 40, QStringLiteral("c 1 t0 3000")),  // after the period
                     },
                  {6});
    }
};

TEST_F(PeriodTotalsTest, MonthsCountWithoutTheirDays)
{
    EXPECT_EQ(MonthsInPeriod(Day(2026, 1, 1), Day(2026, 12, 31)), 12);
    EXPECT_EQ(MonthsInPeriod(Day(2026, 1, 31), Day(2026, 2, 1)), 2);
    EXPECT_EQ(MonthsInPeriod(Day(2025, 11, 15), Day(2026, 2, 14)), 4);
    EXPECT_EQ(MonthsInPeriod(Day(2026, 7, 1), Day(2026, 6, 30)), 0);
}

TEST_F(PeriodTotalsTest, CategoryTotalsBudgetsAndProblems)
{
    WriteCategories();
    ASSERT_TRUE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), kCategoryTotals));
    const auto totals = Totals(kCategoryTotals);
    ASSERT_EQ(totals.size(), 4u);
    // 12 months of the monthly budget.
    EXPECT_EQ(totals.at(10).budget, 1200);
    EXPECT_EQ(totals.at(10).amount, 7);
    EXPECT_EQ(totals.at(10).count, 1);
    EXPECT_FALSE(totals.at(10).problems);
    // 10 months of 250 and 2 of 100.
    EXPECT_EQ(totals.at(20).budget, 2700);
    EXPECT_EQ(totals.at(20).amount, 0);
    EXPECT_EQ(totals.at(20).count, 0);
    // June counted by both rows (80 + 3 x 10) and twice against the
    // monthly budget: 8 months of 50 left.
    EXPECT_EQ(totals.at(30).budget, 80 + 30 + 8 * 50);
    // January 100 and February 50, then March cannot be converted: the
    // amount starts again from 0 with the problem kept, and April's 10 of
    // currency 2 add 2.5.
    EXPECT_DOUBLE_EQ(totals.at(40).amount, 2.5);
    EXPECT_TRUE(totals.at(40).problems);
    EXPECT_EQ(totals.at(40).count, 2 + 1 + 1 + 3);
    EXPECT_EQ(totals.at(40).budget, 0);
}

TEST_F(PeriodTotalsTest, TotalsComputedAgainWriteOnlyWhatChanged)
{
    WriteCategories();
    const auto generation = [] {
        TotalsTable t;
        EXPECT_TRUE(OpenTotalsTable(kCategoryTotals, OpenModeRead, t));
        const quint64 g = db::TableGeneration(db::TableKey(t.handle));
        CloseTotalsTable(kCategoryTotals);
        return g;
    };
    const double start = Day(2026, 1, 1);
    const double end = Day(2026, 12, 31);
    ASSERT_TRUE(CalcPeriodTotalsData(start, end, kCategoryTotals));
    const auto first = Totals(kCategoryTotals);
    const quint64 written = generation();
    // The same period again: nothing to write, the table is not touched.
    ASSERT_TRUE(CalcPeriodTotalsData(start, end, kCategoryTotals));
    EXPECT_EQ(generation(), written);
    EXPECT_EQ(Totals(kCategoryTotals).at(10).amount, first.at(10).amount);

    // One sum changed: its category takes the new total, the others keep theirs.
    WriteSums(1, {Sum(Day(2026, 1, 1), 10, QStringLiteral("c 1 t0 8")),
                  Sum(Day(2026, 4, 1), 40, QStringLiteral("c 2 t0 10"), 3)});
    ASSERT_TRUE(CalcPeriodTotalsData(start, end, kCategoryTotals));
    EXPECT_NE(generation(), written);
    const auto second = Totals(kCategoryTotals);
    EXPECT_EQ(second.at(10).amount, 8);
    EXPECT_DOUBLE_EQ(second.at(40).amount, 2.5);
    EXPECT_FALSE(second.at(40).problems);
    EXPECT_EQ(second.at(40).count, 3);
    EXPECT_EQ(second.at(20).budget, 2700);
}

TEST_F(PeriodTotalsTest, AStoredMinusZeroIsWrittenAsTheComputedZero)
{
    // Every total as the computation leaves it but the amount's sign.
    CategoryRecord c = Category(20, 100);
    c.TotalAmount = -0.0;
    c.TotalAmountCalcProblems = false;
    c.TotalActions = 0;
    c.TotalBudget = 1200;
    Write<CategoryRecord>(QStringLiteral("Categories"), CategoriesSchema, {c});
    ASSERT_TRUE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), kCategoryTotals));
    const double amount = Totals(kCategoryTotals).at(20).amount;
    EXPECT_EQ(amount, 0);
    EXPECT_FALSE(std::signbit(amount));
}

TEST_F(PeriodTotalsTest, ABudgetLineUnderEditCountsAsCommitted)
{
    WriteCategories();
    // Category 20's editor is open: its committed row of 250 hidden by the
    // edit (still counted), the edited copy of 300 not yet saved.
    CategoryBudgetRecord hidden = BudgetRow(20, 1, Day(2026, 3, 1), Day(2026, 12, 31), 250);
    hidden.WorkEria = 2;
    CategoryBudgetRecord copy = BudgetRow(20, 1, Day(2026, 3, 1), Day(2026, 12, 31), 300);
    copy.WorkEria = 1;
    Write<CategoryBudgetRecord>(QStringLiteral("CategoriesBudget"), CategoriesBudgetSchema, {hidden, copy});
    ASSERT_TRUE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), kCategoryTotals));
    EXPECT_EQ(Totals(kCategoryTotals).at(20).budget, 2700);
}

TEST_F(PeriodTotalsTest, AMidMonthPeriodCountsBothEndMonthsInTheBudgetOnly)
{
    WriteCategories();
    ASSERT_TRUE(CalcPeriodTotalsData(Day(2026, 1, 15), Day(2026, 12, 14), kCategoryTotals));
    const auto totals = Totals(kCategoryTotals);
    EXPECT_EQ(totals.at(10).budget, 1200);
    EXPECT_EQ(totals.at(20).budget, 2700);
    // The sums dated the 1st of January are before the period's start.
    EXPECT_EQ(totals.at(10).amount, 0);
    EXPECT_EQ(totals.at(10).count, 0);
    EXPECT_DOUBLE_EQ(totals.at(40).amount, 2.5);
    EXPECT_EQ(totals.at(40).count, 1 + 1 + 3);
}

TEST_F(PeriodTotalsTest, TheTotalsFollowTheDisplayCurrency)
{
    WriteCategories();
    Settings().DisplayCurrencyID = 2;
    ASSERT_TRUE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), kCategoryTotals));
    const auto totals = Totals(kCategoryTotals);
    EXPECT_DOUBLE_EQ(totals.at(10).amount, 28);
    EXPECT_FALSE(totals.at(10).problems);
    // Currency 3 has no table to currency 2 either; April's row is already
    // in currency 2.
    EXPECT_DOUBLE_EQ(totals.at(40).amount, 10);
    EXPECT_TRUE(totals.at(40).problems);
}

TEST_F(PeriodTotalsTest, PersonTotalsAndAPersonWithoutSums)
{
    PersonRecord p1;
    p1.PersonID = 1;
    p1.TotalAmount = 5;
    p1.TotalAmountCalcProblems = true;
    PersonRecord p2 = p1;
    p2.PersonID = 2;
    p2.TotalActions = 4;
    Write<PersonRecord>(QStringLiteral("Persons"), PersonsSchema, {p1, p2});
    WriteSums(2, {Sum(Day(2026, 3, 1), 1, QStringLiteral("c 1 t0 40"), 2),
                  Sum(Day(2026, 3, 1), 1, QStringLiteral("c 1 t0 -15"), 1)});
    ASSERT_TRUE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), kPersonTotals));
    const auto totals = Totals(kPersonTotals);
    EXPECT_EQ(totals.at(1).amount, 25);
    EXPECT_EQ(totals.at(1).count, 3);
    EXPECT_FALSE(totals.at(1).problems);
    EXPECT_EQ(totals.at(2).amount, 0);
    EXPECT_EQ(totals.at(2).count, 0);
    EXPECT_FALSE(totals.at(2).problems);
}

TEST_F(PeriodTotalsTest, NoTableOrAnotherSubjectChangesNothing)
{
    TotalsTable t;
    EXPECT_FALSE(OpenTotalsTable(3, OpenModeRead, t));
    EXPECT_FALSE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), 3));
    // No Persons table in the folder.
    EXPECT_FALSE(CalcPeriodTotalsData(Day(2026, 1, 1), Day(2026, 12, 31), kPersonTotals));
}

TEST_F(PeriodTotalsTest, DamagedPeriodsBecomeTheCurrentYear)
{
    Settings().AnalysisPeriodStart = -700000;
    Settings().AnalysisPeriodEnd = Day(2026, 12, 31);
    EXPECT_TRUE(RepairAnalysisPeriod());
    const int year = YearOf(TodaySerial());
    EXPECT_EQ(Settings().AnalysisPeriodStart, Day(year, 1, 1));
    EXPECT_EQ(Settings().AnalysisPeriodEnd, Day(year, 12, 31));
    Settings().ListPeriodEnd = Day(10000, 1, 1);
    EXPECT_TRUE(RepairChartPeriod());
    EXPECT_EQ(Settings().ListPeriodStart, Day(year, 1, 1));
    EXPECT_FALSE(RepairChartPeriod());
}

}  // namespace
