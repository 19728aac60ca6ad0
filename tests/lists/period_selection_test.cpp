// The two periods kept consistent and saved, and the month lists' choices
// of a period's start or end.
#include "lists_test_support.h"

#include "lists/date_selection.h"

#include "datastore/settings_store.h"
#include "foundation/dates.h"
#include "shell/shell_state.h"

using namespace lists_test;

namespace {

// The four dates of both periods as day serials. The tests use one value of this type for what
// they set, what memory holds afterwards and what the settings table holds, so a single comparison
// covers a whole case.
struct Period {
    double listStart;
    double listEnd;
    double analysisStart;
    double analysisEnd;
};

// Exact comparison of doubles is enough here: the dates are whole days, which survive the round
// trip through the table's integers unchanged.
bool operator==(const Period& a, const Period& b)
{
    return a.listStart == b.listStart && a.listEnd == b.listEnd && a.analysisStart == b.analysisStart &&
           a.analysisEnd == b.analysisEnd;
}

// Lets a failed EXPECT_EQ print dates instead of raw serials: list period first, then analysis
// period, unpadded, as in 2026-2-28.
std::ostream& operator<<(std::ostream& os, const Period& p)
{
    const auto text = [](double d) { return QStringLiteral("%1-%2-%3").arg(YearOf(d)).arg(MonthOf(d)).arg(DayOf(d)); };
    return os << text(p.listStart).toStdString() << ".." << text(p.listEnd).toStdString() << " / "
              << text(p.analysisStart).toStdString() << ".." << text(p.analysisEnd).toStdString();
}

class PeriodSelectionTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        // The settings table of the folder (ValidatePeriod never creates it).
        ASSERT_TRUE(SaveDefault(5, 0));
    }

    static void SetPeriods(const Period& p)
    {
        SettingsState& s = Settings();
        s.ListPeriodStart = p.listStart;
        s.ListPeriodEnd = p.listEnd;
        s.AnalysisPeriodStart = p.analysisStart;
        s.AnalysisPeriodEnd = p.analysisEnd;
    }
    static Period Periods()
    {
        const SettingsState& s = Settings();
        return {s.ListPeriodStart, s.ListPeriodEnd, s.AnalysisPeriodStart, s.AnalysisPeriodEnd};
    }
    // Reads the saved periods back from settings 5 to 8, which follow the order of Period's
    // fields: list start, list end, analysis start, analysis end.
    static Period Stored()
    {
        qint32 v[4] = {};
        for (int i = 0; i < 4; ++i) {
            ReadDefaultLng(5 + i, v[i]);
        }
        return {double(v[0]), double(v[1]), double(v[2]), double(v[3])};
    }
};

double D(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

TEST_F(PeriodSelectionTest, ValidatePeriodKeepsBothPeriodsConsistentAndSavesThem)
{
    struct Case {
        const char* name;
        Period before;
        bool startChanged;
        Period after;
    };
    // Twelve months count both ends: from 15 April 2026 the twelfth month is March 2027, so the
    // end is the 31st; from 20 August 2026, eleven months back is September 2025, so the start is
    // the 1st. The last two cases have the same dates before, and only startChanged decides which
    // analysis date gives way.
    const Case cases[] = {
        {"a chart start moved: the end is the 12th month's last day, the start keeps its day",
         {D(2026, 4, 15), D(2026, 12, 31), D(2026, 1, 1), D(2026, 1, 31)}, true,
         {D(2026, 4, 15), D(2027, 3, 31), D(2026, 1, 1), D(2026, 1, 31)}},
        {"a chart end moved: the start is the first day 11 months before",
         {D(2026, 1, 1), D(2026, 8, 20), D(2026, 1, 1), D(2026, 1, 31)}, false,
         {D(2025, 9, 1), D(2026, 8, 20), D(2026, 1, 1), D(2026, 1, 31)}},
        {"a chart start after the end moves the end",
         {D(2027, 2, 1), D(2026, 1, 31), D(2026, 1, 1), D(2026, 1, 31)}, true,
         {D(2027, 2, 1), D(2028, 1, 31), D(2026, 1, 1), D(2026, 1, 31)}},
        {"mid-month analysis ends go to the month's first and last days",
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 3, 14), D(2026, 5, 2)}, true,
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 3, 1), D(2026, 5, 31)}},
        {"an analysis end before its start sets the start to it, not moved to the 1st again",
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 6, 1), D(2026, 2, 28)}, false,
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 2, 28), D(2026, 2, 28)}},
        {"an analysis start after its end sets the end to it",
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 6, 1), D(2026, 2, 28)}, true,
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 6, 1), D(2026, 6, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes memory only, so the Stored check below can pass only if ValidatePeriod itself
        // wrote the dates.
        SetPeriods(c.before);
        ValidatePeriod(c.startChanged);
        EXPECT_EQ(Periods(), c.after);
        EXPECT_EQ(Stored(), c.after);
    }
}

TEST_F(PeriodSelectionTest, ASettingsTableThatDoesNotOpenLeavesThePeriodsInMemoryOnly)
{
    // Already consistent, twelve full months and one full month, so validating saves it unchanged
    // and proves the table works before it is deleted.
    const Period saved{D(2026, 1, 1), D(2026, 12, 31), D(2026, 1, 1), D(2026, 1, 31)};
    SetPeriods(saved);
    ValidatePeriod(true);
    ASSERT_EQ(Stored(), saved);
    bool removed = false;
    db::DeleteDatabase(TablePath(GetDefTableName(kUseDef)), removed);
    // Without this check a failed delete would leave the table in place and the rest would test
    // the ordinary path.
    ASSERT_TRUE(removed);
    SetPeriods({D(2026, 5, 1), D(2026, 6, 30), D(2026, 1, 1), D(2026, 1, 31)});
    ValidatePeriod(true);
    // The end of 30 June 2026 gives way to the twelfth month's last day, although nothing can be
    // saved. The parentheses around Period keep the macro from splitting its braces at the commas.
    EXPECT_EQ(Periods(), (Period{D(2026, 5, 1), D(2027, 4, 30), D(2026, 1, 1), D(2026, 1, 31)}));
}

TEST_F(PeriodSelectionTest, TheMonthListSetsAStartOrAnEndOfEitherPeriod)
{
    struct Case {
        const char* name;
        qint32 screen;
        // Which date the list changes: 3 for a start, 5 for an end.
        quint8 tag;
        // The chosen row; row 6 stands for the month already set, so the shift is index - 6
        // months.
        int index;
        Period before;
        Period after;
    };
    // Row 0 moves the analysis end of 31 May 2026 back six months to 30 November 2025; that lies
    // before the start of 1 March, so the start becomes 30 November too.
    const Case cases[] = {
        {"chart start a month on from the 31st stays in February", 31, 3, 7,
         {D(2026, 1, 31), D(2027, 1, 31), D(2026, 1, 1), D(2026, 1, 31)},
         {D(2026, 2, 28), D(2027, 1, 31), D(2026, 1, 1), D(2026, 1, 31)}},
        {"chart start three months on", 34, 3, 9, {D(2026, 1, 15), D(2026, 12, 31), D(2026, 1, 1), D(2026, 1, 31)},
         {D(2026, 4, 15), D(2027, 3, 31), D(2026, 1, 1), D(2026, 1, 31)}},
        {"chart end two months back", 35, 5, 4, {D(2026, 1, 1), D(2026, 12, 31), D(2026, 1, 1), D(2026, 1, 31)},
         {D(2025, 11, 1), D(2026, 10, 31), D(2026, 1, 1), D(2026, 1, 31)}},
        {"analysis end six months back passes the start", 32, 5, 0,
         {D(2026, 1, 1), D(2026, 12, 31), D(2026, 3, 1), D(2026, 5, 31)},
         {D(2026, 1, 1), D(2026, 12, 31), D(2025, 11, 30), D(2025, 11, 30)}},
        {"analysis start six months back", 33, 3, 0, {D(2026, 1, 1), D(2026, 12, 31), D(2026, 3, 1), D(2026, 5, 31)},
         {D(2026, 1, 1), D(2026, 12, 31), D(2025, 9, 1), D(2026, 5, 31)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        SetPeriods(c.before);
        // SetPeriodFromMonthList is given only the row; the screen and this tag tell it which
        // period and which end to move, so both are set before the call.
        ListsState().MonthListTag = c.tag;
        // Drops the calls of earlier cases, so the last recorded call below belongs to this one.
        RecordedListCalls().clear();
        SetPeriodFromMonthList(c.index);
        EXPECT_EQ(Periods(), c.after);
        EXPECT_EQ(Stored(), c.after);
        // The bar charts are drawn again for the new period (the other
        // charts through their menu items, which need the window).
        if (c.screen == ShellScreen::CategoriesBar || c.screen == ShellScreen::PersonsBar) {
            ASSERT_FALSE(RecordedListCalls().empty());
            EXPECT_EQ(RecordedListCalls().back().what, QStringLiteral("DrawMonthlyBars"));
        }
    }
}

}  // namespace
