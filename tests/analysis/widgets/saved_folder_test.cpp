// The period totals, the monthly bars and the forecast of a folder written
// through the program's own save (actions with lines in three currencies on
// the three-level tree, one currency without rates), each figure checked
// against what the test sums from the actions' lines and the accounts' rows.
#include "../../wiring/save_fixture.h"

#include "analysis/analysis_state.h"
#include "analysis/forecast_slots.h"
#include "analysis/monthly_bar_slots.h"
#include "analysis/pane_chart_values.h"
#include "analysis/widgets/category_tree_pane.h"
#include "analysis/period_totals.h"
#include "analysis/pie_slices.h"
#include "detail/detail_lifecycle.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "platform/widgets/tree_nodes.h"
#include "shell/shell_seams.h"
#include "table_test_support.h"
#include "money/linked_amounts.h"
#include "money/rates.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <map>
#include <set>

using namespace save_test;

namespace {

constexpr float kRate12 = 4.0f;  // one unit of currency 1 in currency 2

// One entry per call of Save, kept in memory as the test's own ledger. The lines stay in the
// action's currency and are converted only when an expected figure is built, and the day is
// dropped because the totals and bars are summed by month.
struct Saved {
    qint32 currency;
    double month;  // the first of the action's month
    std::vector<std::pair<qint32, double>> lines;
};

// Each test starts from the same small folder, saved through the detail window, while saved_ and
// withPersons_ remember what went in. The expected figures come from those two lists or from the
// accounts' payment rows, not from the analysis results under test.
class SavedFolderTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // InDisplay converts to currency 1, so the displayed currency has to be the same one for
        // the stored figures to match.
        Settings().DisplayCurrencyID = 1;
        // Currency 2 has rates to currency 1, currency 3 none.
        const QString name = RatesTableName(1, 2, Settings().RatesSource);
        CreateRatesDatabase(name);
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
        ASSERT_TRUE(db::AddNew(h));
        // The only rate is dated years before the first action, so the one constant kRate12 serves
        // for every month tested.
        ASSERT_TRUE(WriteRecordFrom(h, RateRecord{D(2020, 1, 1), kRate12}));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
        // The bank's stated balance at the start of the year.
        const db::Handle b = OpenBalancesDatabase(kBank, OpenModeReadWrite);
        ASSERT_NE(b, 0);
        ASSERT_TRUE(db::AddNew(b));
        // BalanceAt repeats this date and the 5000 as literals; a change here has to be made there
        // too.
        ASSERT_TRUE(WriteRecordFrom(b, BalanceRecord{D(2026, 1, 1), 5000, 0}));
        ASSERT_TRUE(db::UpdateRecord(b));
        db::CloseDatabase(b);

        // In each call the lines add up to the amount, here -100 and -200 to -300. The set covers
        // a split purchase, a purchase in instalments, a convertible currency, one without rates,
        // and a date after 2026.
        Save(kBank, D(2026, 2, 10), -300, 1, 1, {{1002, -100}, {1004, -200}});
        // The expected figures put the whole -1200 in March, the month of the action, and not a
        // twelfth in each month.
        Save(kCard, D(2026, 3, 14), -1200, 12, 1, {{1002, -1200}});
        Save(kCash, D(2026, 4, 5), -80, 1, 2, {{1001, -80}});
        Save(kBank, D(2026, 4, 20), -40, 1, 2, {{1004, -40}});
        // The only action in currency 3. The failure checks in the tests rest on it: category 1004
        // and its parent 1000 fail in September, and the bank's balance is unknown from the 20th
        // on.
        Save(kBank, D(2026, 9, 20), -50, 1, 3, {{1004, -50}});
        // Lies outside the 2026 period, so a total that ignores the period's end would show -10
        // too much in category 1002.
        Save(kCash, D(2027, 1, 3), -10, 1, 1, {{1002, -10}});
    }

    void Save(qint32 account, double date, double amount, qint16 instalments, qint32 currency,
              const std::vector<std::pair<qint32, double>>& lines)
    {
        ActionRecord a = Purchase(account, date, amount, instalments);
        a.CurrencyID = currency;
        // OpenNew puts the action and its lines into the detail window, and the OK handler then
        // stores what the window holds, so the action must be complete before this call.
        OpenNew(a, lines);
        AFButtonDetailedOK_Click();
        saved_.push_back({currency, FirstOfMonthOf(date), lines});
    }

    // The category and every one above it in the tree.
    static std::vector<qint32> WithAncestors(qint32 category)
    {
        // A copy of the tree as child and parent, with 0 above the root: 1002 gives 1002, 1001,
        // 1000. The lookup with at() throws for a category not listed, so a line in a new category
        // needs an entry here.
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
        // No value is kept apart from zero, so that callers can tell an amount that cannot be
        // converted from one that is nothing.
        if (currency == 1) {
            return amount;
        }
        if (currency == 2) {
            // The rate counts units of currency 2 for one of currency 1, hence the division: -80
            // becomes -20.
            return amount / kRate12;
        }
        return std::nullopt;
    }

    // A standing order or a single action with person lines, saved as the
    // detail window saves it.
    struct WithPersons {
        double date;
        double end;
        // As Occurrences reads it: 255 repeats weekly, 254 every two weeks, 2 and above every
        // special - 1 months, and 0 or 1 not at all.
        quint8 special;
        double amount;
        qint32 currency;
        std::vector<std::pair<qint32, double>> lines;
        std::vector<std::pair<qint32, double>> persons;
    };
    void SaveWithPersons(const WithPersons& w)
    {
        ActionRecord a = Purchase(kBank, w.date, w.amount, 1);
        a.CurrencyID = w.currency;
        a.SpecialID = w.special;
        a.ActionEndTime = w.end;
        OpenNew(a, w.lines);
        // The person lines go into the window opened by OpenNew, so they have to be added before
        // OK stores the action.
        for (const auto& [person, amount] : w.persons) {
            AddLine(ChildTableKind::PersonLines, {0, 1, person, amount});
        }
        AFButtonDetailedOK_Click();
        // Kept apart from saved_, because ExpectedTotals and the monthly bars count each entry of
        // saved_ once, while these may repeat.
        withPersons_.push_back(w);
    }

    // The occurrences of a saved action, each counted from its own day.
    static std::vector<double> Occurrences(const WithPersons& w, double until)
    {
        std::vector<double> dates;
        int y = 0, m = 0, d = 0;
        DateParts(w.date, y, m, d);
        for (int k = 0; k < 1000; ++k) {
            // Counting from the first date keeps a short month from shifting the later ones: from
            // 31 December, the third step is again the 31st of March. Month numbers run past 12
            // here, so December plus one step is month 13, January of the next year.
            const double date = w.special == 255   ? w.date + 7 * k
                                : w.special == 254 ? w.date + 14 * k
                                                   : DateSerial(y, m + k * std::max(w.special - 1, 0), d);
            // The first date is returned whatever the end or limit, so callers still have to
            // filter by period. With special 0 or 1 the loop stops at the second step, which would
            // only repeat the same day.
            if (k > 0 && (w.special <= 1 || date > w.end || date > until)) {
                break;
            }
            dates.push_back(date);
        }
        return dates;
    }

    // The test's own period totals: per category, month by month in the
    // order of the months; a month that cannot be converted starts the
    // amount again.
    struct Expected {
        // The defaults are also the result expected for a category without any line in the period.
        double amount = 0;
        bool problems = false;
        qint32 count = 0;
    };
    std::map<qint32, Expected> ExpectedTotals(double start, double end) const
    {
        // Ordered by month, which matters because a failed month wipes out what the earlier ones
        // added.
        std::map<qint32, std::map<double, std::vector<std::pair<double, qint32>>>> byMonth;
        for (const Saved& s : saved_) {
            // A month is compared by its first day, so the start has to be the first of a month
            // for that month to be counted.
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
                    // One line without a rate fails the whole month for the category, including
                    // the lines that could be converted.
                    ok = ok && v.has_value();
                    sum += v.value_or(0);
                }
                // Lines are counted even in a month that fails. Category 1004 has -200 in
                // February, -10 in April and a failure in September, which gives amount 0,
                // problems set and a count of 3.
                e.count += qint32(parts.size());
                if (ok) {
                    e.amount += sum;
                } else {
                    // Later months add to the amount again from zero, but the problem mark stays
                    // set.
                    e.amount = 0;
                    e.problems = true;
                }
            }
        }
        return expected;
    }

    // An account's balance at the end of the day from its payment rows
    // (valued in currency 1 as the test reads them) and the bank's stated
    // balance; none when a row cannot be valued.
    static std::optional<double> BalanceAt(qint32 account, double date)
    {
        double sum = 0;
        // Rows up to and including this day are skipped. For the bank that is the day of the
        // stated balance, which already contains them.
        double after = NoBalanceDate - 1;
        if (account == kBank && D(2026, 1, 1) <= date) {
            sum = 5000;
            after = D(2026, 1, 1);
        }
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        bool known = true;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            // Times carry the hour as a fraction of the day, so the floor compares whole days at
            // the lower end, and date + 1 lets in every payment made during the day asked for.
            if (IsFreeStatus(p.PaymentInfo) || (db::RecordAttributes(h) & db::AttrDeleted) != 0 ||
                std::floor(p.PaymentTime) <= after || p.PaymentTime >= date + 1) {
                continue;
            }
            std::optional<double> v;
            // A row is valued by the first way that applies: its payment amount, then its amount
            // function, then its original amount converted to currency 1.
            if (UsesPaymentAmount(p.PaymentInfo)) {
                v = p.PaymentAmount;
            } else if (!p.AmountFunction.isEmpty()) {
                double value = 0;
                // CalcAmountFunction returns true on failure, so the value is taken only when it
                // returns false.
                if (!CalcAmountFunction(p.AmountFunction, p.PaymentTime, 1, value)) {
                    v = value;
                }
            } else {
                v = InDisplay(p.OrigAmount, p.CurrencyID);
            }
            // One row without a value makes the whole balance unknown. The loop still runs to its
            // end, so the handle is closed on the same path.
            known = known && v.has_value();
            sum += v.value_or(0);
        }
        db::CloseDatabase(h);
        return known ? std::optional<double>(sum) : std::nullopt;
    }

    std::vector<Saved> saved_;
    std::vector<WithPersons> withPersons_;
};

TEST_F(SavedFolderTest, StoredTotalsAreTheLinesOfThePeriodByCategory)
{
    const double start = D(2026, 1, 1);
    const double end = D(2026, 12, 31);
    // The totals are written into the category records, so the table is opened and read only after
    // this call.
    ASSERT_TRUE(CalcPeriodTotalsData(start, end, kCategoryTotals));

    std::map<qint32, Expected> expected = ExpectedTotals(start, end);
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
    // The four categories of the tree and category 27, which has no lines. The count also keeps
    // the loop from passing without having compared anything.
    EXPECT_EQ(checked, 5);
    // The currency without rates reached 1004 and 1000 in September.
    EXPECT_TRUE(expected[1004].problems);
    EXPECT_FALSE(expected[1002].problems);
}

TEST_F(SavedFolderTest, MonthlyBarsOfEachCategory)
{
    for (qint32 category : {1000, 1001, 1002, 1004}) {
        SCOPED_TRACE(category);
        // The slots are shared state, so they are cleared for each category to keep the previous
        // one's sums out.
        ClearChartSlots(12);
        const bool failed = AddMonthlyBarSlots(1, category, D(2026, 1, 1), D(2026, 12, 31), {});
        std::map<int, double> values;
        std::set<int> failedSlots;
        for (const Saved& s : saved_) {
            const int slot = MonthOf(s.month);
            // The slot is only the month's number, so January 2027 would fall into slot 1 without
            // this check.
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
        // The dashboard's monthly bars pane sums the same months of the year.
        bool paneFailed = false;
        // The pane fills its own arrays, PaneMonthSums and PaneMonthFailed, so both results can be
        // compared side by side below.
        ASSERT_TRUE(CollectPaneMonthSums(category, 2026, paneFailed));
        EXPECT_EQ(paneFailed, failed);
        const AnalysisStateRecord& a = AnalysisState();
        for (int slot = 1; slot <= 12; ++slot) {
            const bool f = failedSlots.count(slot) != 0;
            const auto i = std::size_t(slot);
            EXPECT_EQ(a.ChartValueFailed[i], f) << slot;
            // A failed month shows 0 and leaves the other bars alone, unlike the period totals,
            // where it also clears the months before. For 1004, slot 9 fails while February keeps
            // its -200 and April its -10.
            EXPECT_NEAR(a.ChartValues[i], f ? 0 : values[slot], 0.005) << slot;
            EXPECT_EQ(a.PaneMonthFailed[i], f) << slot;
            EXPECT_NEAR(a.PaneMonthSums[i], f ? 0 : values[slot], 0.005) << slot;
        }
    }
}

TEST_F(SavedFolderTest, ForecastSlotsAreTheAccountsRowsSummed)
{
    for (int payDay : {1, 16, 31}) {
        SCOPED_TRACE(payDay);
        Settings().MonthStartDay = quint8(payDay);
        Settings().ListPeriodStart = D(2026, 1, 1);
        Settings().ListPeriodEnd = D(2026, 12, 31);
        // The slots and the column count are set by hand because ForecastAccounts is called
        // directly here, without opening the forecast screen.
        ClearChartSlots(24);
        AnalysisState().ChartColumnCount = 24;
        const bool failed = ForecastAccounts(0);
        EXPECT_TRUE(failed);
        const auto dates = ForecastDates(D(2026, 1, 1), payDay, 24);
        for (int slot = 1; slot <= 24; ++slot) {
            const double date = dates[std::size_t(slot)];
            // The card is left out; the bank comes before the cash.
            const auto bank = BalanceAt(kBank, date);
            const auto cash = BalanceAt(kCash, date);
            const bool f = !bank || !cash;
            EXPECT_EQ(AnalysisState().ChartValueFailed[std::size_t(slot)], f) << slot;
            // Ties the failures to a fixed date, so that an error shared by BalanceAt and the
            // forecast would still be noticed.
            EXPECT_EQ(f, date >= D(2026, 9, 20)) << slot;
            // The sum stops at the first account that fails. An unknown bank leaves 0 without the
            // cash, whereas an unknown cash would leave the bank's balance standing.
            const double value = bank ? *bank + cash.value_or(0) : 0;
            EXPECT_NEAR(AnalysisState().ChartValues[std::size_t(slot)], value, 0.005) << slot;
        }
    }
}

TEST_F(SavedFolderTest, BalanceChartPaneDaysAreTheAccountsRowsSummed)
{
    // August to October: the bank's row without a rate on 20 September
    // fails every day from then on.
    const double start = D(2026, 8, 1);
    // The end is exclusive: August to October are 92 days, and the slots after them must stay zero
    // and not failed.
    const double end = D(2026, 11, 1);
    bool failed = false;
    ASSERT_TRUE(SumBalanceChartDays(-9999, start, end, failed));
    EXPECT_TRUE(failed);
    const AnalysisStateRecord& a = AnalysisState();
    for (int k = 1; k <= kPaneDaySlots; ++k) {
        const auto i = std::size_t(k);
        // Slot 1 is the first day, so 20 September, the first failing day, is slot 31 + 20 = 51.
        const double day = start + k - 1;
        if (day >= end) {
            EXPECT_EQ(a.PaneDayTotals[i], 0) << k;
            EXPECT_FALSE(a.PaneDayFailed[i]) << k;
            continue;
        }
        // The card is left out; the bank comes before the cash.
        const auto bank = BalanceAt(kBank, day);
        const auto cash = BalanceAt(kCash, day);
        EXPECT_EQ(a.PaneDayFailed[i], !bank || !cash) << k;
        EXPECT_EQ(a.PaneDayFailed[i], day >= D(2026, 9, 20)) << k;
        EXPECT_NEAR(a.PaneDayTotals[i], bank ? *bank + cash.value_or(0) : 0, 0.005) << k;
    }
    // One account alone.
    ASSERT_TRUE(SumBalanceChartDays(kCash, start, end, failed));
    EXPECT_FALSE(failed);
    EXPECT_NEAR(a.PaneDayTotals[1], *BalanceAt(kCash, start), 0.005);
    EXPECT_NE(a.PaneDayTotals[1], 0);
}

TEST_F(SavedFolderTest, TreePaneAmountsAreTheLinesOfThePeriod)
{
    const double start = D(2026, 1, 1);
    const double end = D(2026, 12, 31);
    const std::map<qint32, Expected> expected = ExpectedTotals(start, end);
    // The pane's currency 1 while another currency is displayed.
    Settings().DisplayCurrencyID = 2;
    QTreeWidget& tree = *Window().Panes[3].DataTreeView;
    // Months are passed as year * 12 plus the month counted from 0, both ends included: 24312 is
    // January 2026 and 24323 December. The last argument is the pane's currency.
    FillCategoryTreePane(tree, 0, 5, 2026 * 12, 2026 * 12 + 11, 1);
    // Filling the pane in another currency must leave the user's display setting as it was.
    EXPECT_EQ(Settings().DisplayCurrencyID, 2);
    platform::TreeNodes nodes(tree);
    EXPECT_EQ(nodes.Count(), 5);
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    for (const qint32 category : {1000, 1001, 1002, 1004, 27}) {
        SCOPED_TRACE(category);
        const QTreeWidgetItem* node = nodes.Find(QStringLiteral("C%1").arg(category));
        ASSERT_NE(node, nullptr);
        const auto it = expected.find(category);
        const Expected e = it != expected.end() ? it->second : Expected{};
        const QString text = node->text(0);
        const QString name = FindCategoryName(category);
        // A node's text is the name, a blank and the amount. The name is checked first so that the
        // cut below falls exactly at the amount.
        ASSERT_TRUE(text.startsWith(name + QLatin1Char(' '))) << text.toStdString();
        const QString amount = text.mid(name.size() + 1);
        if (e.problems) {
            EXPECT_EQ(amount, QStringLiteral("?"));
        } else {
            EXPECT_EQ(amount, FormatAmount(e.amount));
        }
    }
    CloseUserCategoriesDatabase();
    EXPECT_TRUE(expected.at(1004).problems);
    EXPECT_NE(expected.at(1002).amount, 0);
}

TEST_F(SavedFolderTest, PersonsPieOfSavedActionsWithPersonLines)
{
    static constexpr qint32 kCategory = 1001;  // with 1002 below it
    const double start = D(2026, 1, 1);
    const double end = D(2026, 12, 31);
    for (qint32 id = 501; id <= 522; ++id) {
        PersonRecord p;
        p.PersonID = id;
        p.PersonName = QStringLiteral("P%1").arg(id);
        table_test::AddToTable(TableNumber::Persons, p);
    }
    // Seventeen persons at -10 each make up the -170 of the June action. With the five of the
    // other actions there are 22 persons, two more than the pie has groups.
    std::vector<std::pair<qint32, double>> many;
    for (qint32 id = 506; id <= 522; ++id) {
        many.push_back({id, -10});
    }
    // Weekly, every two weeks and monthly, each started before the period
    // and ended inside it; one on the period's first day; the 21st and
    // 22nd persons.
    SaveWithPersons({D(2025, 12, 20), D(2026, 1, 20), 255, -70, 1, {{1002, -70}}, {{501, -35}, {502, -35}}});
    // Only the -30 in category 1002 belongs to the pie, as 1004 is not below 1001. The period
    // holds three occurrences: 8 and 22 January and 5 February.
    SaveWithPersons({D(2025, 12, 25), D(2026, 2, 10), 254, -50, 1, {{1002, -30}, {1004, -20}}, {{503, -50}}});
    SaveWithPersons({D(2025, 12, 31), D(2026, 5, 31), 2, -200, 2, {{1001, -200}}, {{504, -200}}});
    SaveWithPersons({start, start, 0, -100, 1, {{1002, -100}}, {{505, -100}}});
    SaveWithPersons({D(2026, 6, 1), D(2026, 6, 1), 0, -170, 1, {{1001, -170}}, many});

    // The filter and the period are set before the screen is shown, since the pie is computed from
    // them.
    ListFilterValues().CategoryFilter = kCategory;
    Settings().AnalysisPeriodStart = start;
    Settings().AnalysisPeriodEnd = end;
    ShellServices().ShowChartScreen(33);
    ASSERT_EQ(Shell().CurrentScreenType, 33);

    // The test's own sums: the whole from every line in the category's
    // subtree per occurrence (the saved actions without persons once, in
    // their month), the groups in the order of the actions' dates.
    const auto inCategory = [](qint32 line) {
        const auto up = WithAncestors(line);
        return std::find(up.begin(), up.end(), kCategory) != up.end();
    };
    double whole = 0;
    for (const Saved& s : saved_) {
        for (const auto& [line, amount] : s.lines) {
            if (s.month >= start && s.month <= end && inCategory(line)) {
                // value() throws when there is no rate. That cannot happen here, because the only
                // line in currency 3 is in category 1004, outside this subtree.
                whole += InDisplay(amount, s.currency).value();
            }
        }
    }
    std::vector<WithPersons> byDate = withPersons_;
    // Groups are numbered by first appearance, so this order decides both their places and which
    // persons are left out. The stable sort keeps actions of the same date as they were saved.
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const WithPersons& a, const WithPersons& b) { return a.date < b.date; });
    std::vector<std::tuple<qint32, double, int>> groups;
    for (const WithPersons& w : byDate) {
        double share = 0;
        for (const auto& [line, amount] : w.lines) {
            share += inCategory(line) ? amount : 0;
        }
        std::vector<double> inPeriod;
        for (double date : Occurrences(w, end)) {
            if (date >= start && date <= end) {
                inPeriod.push_back(date);
                // Added once per occurrence and before the persons are looked at, so the whole
                // also contains the shares of persons who get no group.
                whole += InDisplay(share, w.currency).value();
            }
        }
        for (const auto& [person, amount] : w.persons) {
            auto g = std::find_if(groups.begin(), groups.end(), [p = person](const auto& t) { return std::get<0>(t) == p; });
            if (g == groups.end()) {
                // After 20 groups a new person is passed over, while one who already has a group
                // still gets more added. Here 521 and 522 are dropped.
                if (groups.size() == 20) {
                    continue;
                }
                groups.push_back({person, 0.0, 0});
                g = groups.end() - 1;
            }
            for (std::size_t i = 0; i < inPeriod.size(); ++i) {
                // A person's amount is scaled by the part of the action inside the category: for
                // 503, -50 * -30 / -50 = -30 per occurrence. The result is then converted, so 504
                // gets -200 / 4 = -50.
                std::get<1>(*g) += InDisplay(amount * share / w.amount, w.currency).value();
                ++std::get<2>(*g);
            }
        }
    }

    const AnalysisStateRecord& a = AnalysisState();
    EXPECT_NEAR(a.PieTotal, whole, 0.005);
    ASSERT_EQ(a.PieGroupCount, 20);
    ASSERT_EQ(groups.size(), 20u);
    for (int g = 1; g <= 20; ++g) {
        // The pie's arrays count groups from 1, the test's vector from 0.
        const auto& [person, total, count] = groups[std::size_t(g - 1)];
        EXPECT_EQ(a.PieGroupIDs[std::size_t(g)], person) << g;
        EXPECT_NEAR(a.PieGroupTotals[std::size_t(g)], total, 0.005) << g;
        EXPECT_EQ(a.PieGroupCounts[std::size_t(g)], count) << g;
    }
    // The first day's action and the last monthly occurrence are in.
    EXPECT_EQ(std::get<2>(groups[4]), 1);
    EXPECT_EQ(std::get<0>(groups[3]), 504);
    // The last day of each month from January to May; the start on 31 December 2025 lies before
    // the period.
    EXPECT_EQ(std::get<2>(groups[3]), 5);
}

}  // namespace
