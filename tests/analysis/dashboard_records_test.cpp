// The dashboard's pane records and page layouts (the built-in pages by
// country, the stored values and their reading), the dates of a pane's
// period, the balance chart's range, the monthly bars' axis and the day
// totals of the balance chart.
#include "analysis_test_support.h"

#include "analysis/dashboard_records.h"
#include "analysis/pane_chart_values.h"

#include "foundation/clock.h"
#include "foundation/registry.h"

#include <QDateTime>

#include <limits>

using namespace analysis_test;

namespace {

// Adds two things to the analysis fixture: a clock pinned to a chosen day, and a text form of pane
// records, which lets a whole record be compared in one expectation and printed readably when it
// differs.
class DashboardRecordsTest : public AnalysisTest {
protected:
    // The clock is released after every test, pinned or not, so that no chosen day reaches a later
    // test.
    void TearDown() override
    {
        ClearClockForTest();
        AnalysisTest::TearDown();
    }

    // Half past ten and not midnight: a date computed with its time of day left in would carry a
    // fraction and miss the whole day numbers the tests expect.
    static void Today(int year, int month, int day)
    {
        SetClockForTest(QDateTime(QDate(year, month, day), QTime(10, 30)));
    }

    // "kind p1 p2 p3 p4 p5 text" of a record.
    static QString Describe(const DashboardPaneRecord& r)
    {
        // The parameters count from 1, so P[0] is left out of the text and a change in it would
        // not show in a comparison.
        QStringList parts{QString::number(r.Kind)};
        for (int n = 1; n <= 5; ++n) {
            parts << QString::number(r.P[std::size_t(n)]);
        }
        // An empty text adds no piece, so such a record is exactly six numbers without a trailing
        // space.
        if (!r.Text.isEmpty()) {
            parts << r.Text;
        }
        return parts.join(QLatin1Char(' '));
    }
};

// Each value is read over a record that is already filled. That shows both outcomes: an accepted
// value replaces the kind and all five parameters but not the text, and a rejected one changes
// nothing at all.
TEST_F(DashboardRecordsTest, StoredRecordsAreReadByTheirRules)
{
    struct Case {
        const char* value;
        bool accepted;
        const char* read;  // kind and P1 to P5
    };
    // The first field must be exactly "V4", so another case or a trailing blank rejects the value.
    // A kind of 300, -1 or "12abc" is accepted as 0, while 7, 107 and 207 are rejected. Kind 100
    // takes 3 and 6 as its first parameter but not 4. A parameter that is no number, or one past
    // the range such as 2147483648, reads as 0, whereas -2147483648 still fits.
    const Case cases[] = {
        {"V4|34|998|1|0|0|0", true, "34 998 1 0 0 0"},
        {"V4|100|3|0|55|0|0", true, "100 3 0 55 0 0"},
        {"V4|100|6|1|0|0|0", true, "100 6 1 0 0 0"},
        {"V4|100|4|0|0|0|0", false, ""},
        {"V4|7|0|0|0|0|0", false, ""},
        {"v4|32|998|0|0|0|0", false, ""},
        {"V4 |32|998|0|0|0|0", false, ""},
        {"", false, ""},
        {"V3|32|998|0|0|0|0", false, ""},
        {"V4|32|abc|0|0|0|0", true, "32 0 0 0 0 0"},
        {"V4|300|5|0|0|0|0", true, "0 5 0 0 0 0"},
        {"V4|-1|5|0|0|0|0", true, "0 5 0 0 0 0"},
        {"V4|12abc|0|0|0|0|0", true, "0 0 0 0 0 0"},
        // Fewer fields read as 0, later fields are ignored.
        {"V4|31|-9999|3", true, "31 -9999 3 0 0 0"},
        {"V4", true, "0 0 0 0 0 0"},
        {"V4|32|1|5|24192|24195|9|9", true, "32 1 5 24192 24195 9"},
        // Beyond the signed 32-bit range.
        {"V4|32|2147483648|-2147483648|0|0|0", true, "32 0 -2147483648 0 0 0"},
        {"V4|206|17|0|0|0|0", true, "206 17 0 0 0 0"},
        {"V4|207|17|0|0|0|0", false, ""},
        {"V4|107|17|0|0|0|0", false, ""},
        {"V4|120|1|0|0|0|0", true, "120 1 0 0 0 0 kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DashboardPaneRecord pane;
        // Start values that differ from every expected row, so a field the reader forgot to
        // overwrite shows up.
        pane.Kind = 9;
        pane.P = {0, 1, 2, 3, 4, 5};
        pane.Text = QStringLiteral("kept");
        const DashboardPaneRecord before = pane;
        EXPECT_EQ(ParsePaneRecord(QString::fromLatin1(c.value), pane), c.accepted);
        if (c.accepted) {
            QString read = QString::fromLatin1(c.read);
            // The row of kind 120 already ends in "kept" and the others get it here. Either way
            // the old text must survive, since the value read holds numbers only.
            if (!read.endsWith(QLatin1String("kept"))) {
                read += QStringLiteral(" kept");
            }
            EXPECT_EQ(Describe(pane), read);
        } else {
            EXPECT_EQ(Describe(pane), Describe(before));
        }
    }
}

// A layout is three digits after "V4", each from 1 up and capped at 3: "V4219" gives 2, 1 and 3.
// One zero, missing or non-digit code rejects the whole value, while characters after the third
// digit are ignored.
TEST_F(DashboardRecordsTest, StoredLayoutsAreReadByTheirRules)
{
    struct Case {
        const char* value;
        bool accepted;
        // Left empty in the rejected rows, where the comparison uses the unchanged start codes
        // instead.
        std::array<quint8, 3> codes;
    };
    const Case cases[] = {
        {"V4329", true, {3, 2, 3}},  // 9 is capped to 3
        {"V4219", true, {2, 1, 3}},
        {"V4111", true, {1, 1, 1}},
        {"V4999x", true, {3, 3, 3}},
        {"V4", false, {}},      // 0, 0, 0: the default
        {"V432", false, {}},    // a missing code
        {"V4x21", false, {}},   // not a digit
        {"V4029", false, {}},
        {"v4329", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PageLayoutRecord layout{1, 1, 1};
        EXPECT_EQ(ParsePageLayout(QString::fromLatin1(c.value), layout), c.accepted);
        const std::array<quint8, 3> unchanged{1, 1, 1};
        EXPECT_EQ(layout.Codes(), c.accepted ? c.codes : unchanged);
    }
}

// Loads the built-in pages for each country with no stored panes, then loads page 3 again for two
// countries once the sites have been named.
TEST_F(DashboardRecordsTest, TheBuiltInPagesFollowTheCountry)
{
    // Page 1 is the same for every country.
    const QStringList pageOne{"32 999 0 0 0 0", "34 999 4 0 0 0", "0 0 0 0 0 0", "32 998 0 0 0 0",
                              "34 998 1 0 0 0", "100 6 1 0 0 0", "31 -9999 0 0 0 0"};
    struct Case {
        qint32 country;
        QStringList pageTwo;  // panes 1, 2, 4, 5, 6, 7
    };
    // Countries 4, 1 and 2 have page sets of their own. The others share one set and differ only
    // in pane 6, whose first parameter is 13 for countries 0 and 7 and otherwise the country
    // number followed by a 1: country 12 gives 121, country 31 gives 311.
    const QList<Case> cases{
        {4,
         {"101 1 3 41 0 0", "201 1 3 41 0 0", "101 2 3 41 0 0", "201 2 3 41 0 0", "102 1 0 0 0 0",
          "103 2 0 0 0 0"}},
        {1,
         {"101 1 2 1 0 0", "201 1 2 1 0 0", "101 1 7 1 0 0", "201 1 7 1 0 0", "102 14 0 0 0 0",
          "103 13 0 0 0 0"}},
        {2,
         {"101 1 7 1 0 0", "201 1 7 1 0 0", "101 2 7 1 0 0", "201 2 7 1 0 0", "102 22 0 0 0 0",
          "202 22 0 0 0 0"}},
        {0,
         {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 13 0 0 0 0",
          "0 0 0 0 0 0"}},
        {12, {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 121 0 0 0 0", "0 0 0 0 0 0"}},
        {13, {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 131 0 0 0 0", "0 0 0 0 0 0"}},
        {17, {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 171 0 0 0 0", "0 0 0 0 0 0"}},
        {21, {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 211 0 0 0 0", "0 0 0 0 0 0"}},
        {31, {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 311 0 0 0 0", "0 0 0 0 0 0"}},
        {7, {"101 1 2 1 0 0", "201 1 2 1 0 0", "102 11 0 0 0 0", "102 12 0 0 0 0", "102 13 0 0 0 0", "0 0 0 0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        // The previous country's pages are dropped first, and the country is set before the load
        // because the load picks the built-in panes by it.
        ResetAnalysisState();
        Settings().CountryID = c.country;
        LoadPageStructure();
        for (int pane = 1; pane <= 7; ++pane) {
            EXPECT_EQ(Describe(GetPaneRecord(1, pane)), pageOne[pane - 1]) << "page 1 pane " << pane;
        }
        // Pane 3 is missing from the list because it is empty for every country; it is checked by
        // itself after the loop.
        const int pageTwoPanes[] = {1, 2, 4, 5, 6, 7};
        for (int n = 0; n < 6; ++n) {
            EXPECT_EQ(Describe(GetPaneRecord(2, pageTwoPanes[n])), c.pageTwo[n]) << "page 2 pane " << pageTwoPanes[n];
        }
        EXPECT_EQ(GetPaneRecord(2, 3).Kind, PaneKind::Empty);
        // Page 3: two bank login pages for country 4, one news page else,
        // each without an address until the user names one.
        const DashboardPaneRecord web = GetPaneRecord(3, 1);
        EXPECT_EQ(web.Kind, PaneKind::WebPage);
        EXPECT_EQ(web.P[1], 1);
        EXPECT_TRUE(web.Text.isEmpty()) << web.Text.toStdString();
        if (c.country == 4) {
            EXPECT_EQ(GetPaneRecord(3, 4).Kind, PaneKind::WebPage);
            EXPECT_TRUE(GetPaneRecord(3, 4).Text.isEmpty());
        } else {
            EXPECT_EQ(GetPaneRecord(3, 4).Kind, PaneKind::Empty);
        }
        for (int pane : {2, 3, 5, 6, 7}) {
            EXPECT_EQ(Describe(GetPaneRecord(3, pane)), QStringLiteral("0 0 0 0 0 0"));
        }
        // The built-in layouts carry 9 as their third code. The cap to 3 belongs to the reading of
        // stored values, so these must not be expected as 3, 2, 3.
        EXPECT_EQ(GetPageLayout(1).Codes(), (std::array<quint8, 3>{3, 2, 9}));
        EXPECT_EQ(GetPageLayout(2).Codes(), (std::array<quint8, 3>{3, 2, 9}));
        EXPECT_EQ(GetPageLayout(3).Codes(), (std::array<quint8, 3>{2, 1, 9}));
    }
    // The sites the user named give the built-in panes their pages.
    SetRegValue(QStringLiteral("PaneBankAddress1"), QStringLiteral(" https://login.mybank.test/ "));
    SetRegValue(QStringLiteral("PaneBankAddress2"), QStringLiteral("https://cards.mybank.test"));
    SetRegValue(QStringLiteral("PaneNewsAddress"), QStringLiteral("https://news.test"));
    // Country 4 stands for the two login pages and country 1 for the single news page. The state
    // is reset again because the panes loaded above have empty texts.
    for (const qint32 country : {4, 1}) {
        SCOPED_TRACE(country);
        ResetAnalysisState();
        Settings().CountryID = country;
        LoadPageStructure();
        if (country == 4) {
            // The blanks and the closing slash of the first address are gone before the path is
            // added, and the second address had neither. Both end up with exactly one slash before
            // their path, and the news site gets one at its end.
            EXPECT_EQ(GetPaneRecord(3, 1).Text, QStringLiteral("https://login.mybank.test/cgi-bin/poalwwwc?dt=924&nls=HE"));
            EXPECT_EQ(GetPaneRecord(3, 4).Text, QStringLiteral("https://cards.mybank.test/H/Login.html"));
        } else {
            EXPECT_EQ(GetPaneRecord(3, 1).Text, QStringLiteral("https://news.test/"));
        }
    }
    // The names are emptied again so that the sites do not stay behind in the stored settings.
    for (const char* name : {"PaneBankAddress1", "PaneBankAddress2", "PaneNewsAddress"}) {
        SetRegValue(QString::fromLatin1(name), QString());
    }
}

// A pane's key is "Win" with two digits for the page and two for the pane, its text is under
// "Wins" with the same digits, and a page's layout is under "Page" with two digits. Accepted
// values replace the built-in ones pane by pane; rejected or absent ones leave them standing.
TEST_F(DashboardRecordsTest, StoredValuesReplaceTheDefaults)
{
    Settings().CountryID = 4;
    SetRegValue(QStringLiteral("Win0202"), QStringLiteral("V4|34|998|1|0|0|0"));
    SetRegValue(QStringLiteral("Win0101"), QStringLiteral("V4|100|4|0|0|0|0"));  // rejected
    // The text belongs to a record that is rejected, so it is ignored too: the pane is expected
    // below as the built-in one, without any text.
    SetRegValue(QStringLiteral("Wins0101"), QStringLiteral("https://ignored.example"));
    SetRegValue(QStringLiteral("Win0307"), QStringLiteral("V4|120|0|0|0|0|0"));
    SetRegValue(QStringLiteral("Wins0307"), QStringLiteral("https://pages.example/p"));
    SetRegValue(QStringLiteral("Page01"), QStringLiteral("V4329"));
    SetRegValue(QStringLiteral("Page03"), QStringLiteral("V4"));
    // Blanks on both sides and two closing slashes, all of which must go before the login path is
    // added with a single slash.
    SetRegValue(QStringLiteral("PaneBankAddress2"), QStringLiteral(" https://my-bank.example// "));
    LoadPageStructure();
    EXPECT_EQ(Describe(GetPaneRecord(2, 2)), QStringLiteral("34 998 1 0 0 0"));
    EXPECT_EQ(Describe(GetPaneRecord(1, 1)), QStringLiteral("32 999 0 0 0 0"));
    EXPECT_EQ(Describe(GetPaneRecord(3, 7)), QStringLiteral("120 0 0 0 0 0 https://pages.example/p"));
    EXPECT_EQ(GetPaneRecord(3, 4).Text, QStringLiteral("https://my-bank.example/H/Login.html"));
    EXPECT_EQ(GetPageLayout(1).Codes(), (std::array<quint8, 3>{3, 2, 3}));
    // Nothing is stored for page 2, so its built-in layout stays, third code 9 included. Page 3
    // keeps its own because "V4" holds no codes.
    EXPECT_EQ(GetPageLayout(2).Codes(), (std::array<quint8, 3>{3, 2, 9}));
    EXPECT_EQ(GetPageLayout(3).Codes(), (std::array<quint8, 3>{2, 1, 9}));

    // A record saved is the exact format, and loads back.
    SetPaneDefinition(1, 5, PaneKind::BalanceChart, -9999, 3, 46000, 0, -7, QString());
    SavePaneRecord(1, 5);
    EXPECT_EQ(GetRegValue(QStringLiteral("Win0105")), QStringLiteral("V4|31|-9999|3|46000|0|-7"));
    EXPECT_EQ(GetRegValue(QStringLiteral("Wins0105")), QString());
    // The record is still in memory after the save. The reset makes sure that what is compared
    // next was read back from the stored value.
    ResetAnalysisState();
    LoadPageStructure();
    EXPECT_EQ(Describe(GetPaneRecord(1, 5)), QStringLiteral("31 -9999 3 46000 0 -7"));
    // Out of range: nothing stored, an empty pane answered.
    SetPaneDefinition(4, 1, PaneKind::PeriodPie, 1, 0, 0, 0, 0, QString());
    // There are three pages of seven panes, so page 4 and pane 8 lie just past the ends and page 0
    // just before the first. Setting and reading there must do no harm to the arrays.
    SetPaneDefinition(1, 8, PaneKind::PeriodPie, 1, 0, 0, 0, 0, QString());
    EXPECT_EQ(GetPaneRecord(4, 1).Kind, PaneKind::Empty);
    EXPECT_EQ(GetPaneRecord(0, 1).Kind, PaneKind::Empty);
    EXPECT_EQ(GetPaneRegistryPrefix(), QStringLiteral("Win"));
}

// Codes 1 to 4 are this year, last year, this month and last month, each given by the first days
// of its first and last month. Code 5 takes two month numbers and ends on the last day of the
// second. Other codes give the analysis period.
TEST_F(DashboardRecordsTest, PeriodCodesGiveTheirDates)
{
    // The period runs across two years, so a fall back to it cannot be mistaken for the result of
    // code 1 or 2.
    Settings().AnalysisPeriodStart = Day(2025, 7, 1);
    Settings().AnalysisPeriodEnd = Day(2026, 6, 30);
    struct Case {
        QDate today;
        qint32 code;
        // Month numbers used by code 5, and 0 in the rows of the other codes.
        qint32 first;
        qint32 last;
        double start;
        double end;
    };
    // A month number is the year times 12 plus the month counted from 0: 24192 is 2016 * 12,
    // January 2016, and 24195 is April. Below 12,000 the years count from 2000, so 312 is January
    // 2026 and -1 is December 1999. 22799 and -1201 are both December 1899 and 120000 is January
    // 10000, each one month outside the range; one such end is enough to drop both.
    const Case cases[] = {
        {{2026, 1, 15}, 1, 0, 0, Day(2026, 1, 1), Day(2026, 12, 1)},
        {{2026, 1, 15}, 2, 0, 0, Day(2025, 1, 1), Day(2025, 12, 1)},
        {{2026, 1, 15}, 3, 0, 0, Day(2026, 1, 1), Day(2026, 1, 1)},
        {{2026, 1, 15}, 4, 0, 0, Day(2025, 12, 1), Day(2025, 12, 1)},
        {{2026, 6, 30}, 3, 0, 0, Day(2026, 6, 1), Day(2026, 6, 1)},
        {{2026, 6, 30}, 4, 0, 0, Day(2026, 5, 1), Day(2026, 5, 1)},
        {{2026, 12, 31}, 1, 0, 0, Day(2026, 1, 1), Day(2026, 12, 1)},
        {{2026, 12, 31}, 2, 0, 0, Day(2025, 1, 1), Day(2025, 12, 1)},
        {{2026, 12, 31}, 4, 0, 0, Day(2026, 11, 1), Day(2026, 11, 1)},
        {{2026, 12, 31}, 0, 0, 0, Day(2025, 7, 1), Day(2026, 6, 30)},
        {{2026, 12, 31}, 9, 0, 0, Day(2025, 7, 1), Day(2026, 6, 30)},
        // Month numbers from year 0, and from January 2000 below 12,000.
        {{2026, 6, 30}, 5, 24192, 24195, Day(2016, 1, 1), Day(2016, 4, 30)},
        {{2026, 6, 30}, 5, 312, 313, Day(2026, 1, 1), Day(2026, 2, 28)},
        {{2026, 6, 30}, 5, -1, 0, Day(1999, 12, 1), Day(2000, 1, 31)},
        {{2026, 6, 30}, 5, 24193, 24193, Day(2016, 2, 1), Day(2016, 2, 29)},
        // Months outside the years 1900 to 9999: the analysis period.
        {{2026, 6, 30}, 5, 12000, 24195, Day(2025, 7, 1), Day(2026, 6, 30)},
        {{2026, 6, 30}, 5, 24192, 120000, Day(2025, 7, 1), Day(2026, 6, 30)},
        {{2026, 6, 30}, 5, 22799, 24195, Day(2025, 7, 1), Day(2026, 6, 30)},
        {{2026, 6, 30}, 5, -1200, -1200, Day(1900, 1, 1), Day(1900, 1, 31)},
        {{2026, 6, 30}, 5, -1201, 24195, Day(2025, 7, 1), Day(2026, 6, 30)},
        {{2026, 6, 30}, 5, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), Day(2025, 7, 1),
         Day(2026, 6, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 code %2 %3..%4")
                         .arg(c.today.toString(Qt::ISODate))
                         .arg(c.code)
                         .arg(c.first)
                         .arg(c.last)
                         .toStdString());
        // Pinned before the call in each case, since codes 1 to 4 are worked out from the current
        // day.
        Today(c.today.year(), c.today.month(), c.today.day());
        double start = 0;
        double end = 0;
        GetPeriodDates(c.code, c.first, c.last, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Every range ends three calendar months after its start; what the mode changes is the start. Mode
// 1 begins 45 days before today, mode 2 begins 90 days before, mode 3 on the given day, and the
// other modes today.
TEST_F(DashboardRecordsTest, TheBalanceChartCoversThreeMonthsFromItsStart)
{
    Today(2026, 6, 15);
    struct Case {
        qint32 mode;
        // Used by mode 3 only, as a day number; 0 in the other rows.
        qint32 day;
        double start;
        double end;
    };
    // A day the end month lacks runs over into the next month and is not cut back: 30 November
    // 2026 leads to 30 February 2027, which is 2 March, and a year later, with a leap day, to 1
    // March. Day 1 is 31 December 1899 and day 2958466 is 1 January 10000, each one day outside
    // the years allowed.
    const Case cases[] = {
        {1, 0, Day(2026, 6, 15) - 45, Day(2026, 8, 1)},  // 1 May 2026
        {2, 0, Day(2026, 6, 15) - 90, Day(2026, 6, 17)},  // 17 March 2026
        {0, 0, Day(2026, 6, 15), Day(2026, 9, 15)},
        {7, 0, Day(2026, 6, 15), Day(2026, 9, 15)},
        {3, qint32(Day(2026, 10, 31)), Day(2026, 10, 31), Day(2027, 1, 31)},
        {3, qint32(Day(2026, 11, 30)), Day(2026, 11, 30), Day(2027, 3, 2)},
        {3, qint32(Day(2027, 11, 30)), Day(2027, 11, 30), Day(2028, 3, 1)},
        // A day number outside the years 1900 to 9999 starts today.
        {3, 1, Day(2026, 6, 15), Day(2026, 9, 15)},
        {3, -700000, Day(2026, 6, 15), Day(2026, 9, 15)},
        {3, 2958466, Day(2026, 6, 15), Day(2026, 9, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 day %2").arg(c.mode).arg(c.day).toStdString());
        double start = 0;
        double end = 0;
        BalanceChartDates(c.mode, c.day, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// V is a round value beyond the largest absolute month, with that month's sign, and S is the
// number of pixels per unit. BaseRaise lifts the zero line when bars go both ways.
TEST_F(DashboardRecordsTest, TheMonthlyBarsAxisFollowsTheSignAndTheLargestMonth)
{
    struct Case {
        const char* name;
        quint8 sign;
        // From January on; the months not listed stay 0.
        std::vector<double> months;
        double v;
        float s;
        int raise;
    };
    const int plot = 200;
    // With one sign the plot is divided by V: 4321 gives 5000 and 200 / 5000 pixels per unit. With
    // both signs it is divided by V's size plus the largest month of the other side: 1000 + 300 =
    // 1300, and the zero line rises by 300 * 200 / 1300, about 46. With -1000 the step is already
    // 5000, so the line rises by 5000 * 200 / 5300, about 189. All zeros still give 5, which keeps
    // the division possible.
    const Case cases[] = {
        {"income 4321", 1, {100, 4321, 0}, 5000, 200.0f / 5000, 0},
        {"income 6000", 1, {6000, 10}, 10000, 200.0f / 10000, 0},
        {"income all zero", 1, {0}, 5, 200.0f / 5, 0},
        {"expense -6000", 2, {-6000, -100}, -10000, 200.0f / -10000, 0},
        {"expense -4321", 2, {-4321}, -5000, 200.0f / -5000, 0},
        // Both signs: V by the largest absolute month, at the end of its side.
        {"mixed, positive larger", 1, {800, -300}, 1000, 200.0f / 1300, 46},
        {"mixed, negative larger", 2, {300, -1000}, -5000, 200.0f / 5300, 189},
        {"no sign", 0, {400}, 500, 200.0f / 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists differ in length, so months left from a longer one would otherwise count in
        // the next case.
        ClearPaneMonths();
        for (std::size_t m = 0; m < c.months.size(); ++m) {
            // The sums are kept by month number from 1, while the list counts from 0.
            AnalysisState().PaneMonthSums[m + 1] = c.months[m];
        }
        const MonthlyBarsAxis axis = MonthlyBarsScale(c.sign, plot);
        EXPECT_EQ(axis.V, c.v);
        EXPECT_FLOAT_EQ(axis.S, c.s);
        EXPECT_EQ(axis.BaseRaise, c.raise);
    }
}

}  // namespace
