// Presses on a dashboard pane start the pane wizard with its answers taken
// from the pane and its dialog placed at the press point.
#include "program_fixture.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/pane_clicks.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/shell_state.h"

#include <QTest>

#include <functional>

namespace {

// Makes the pane record that the tests either store with Keep and then press, or hand straight to
// the functions that work out answers and months. P[0] is given as 0 throughout, since Keep passes
// on only P[1] to P[5]; what those five mean depends on the kind.
DashboardPaneRecord Pane(quint8 kind, std::array<qint32, 6> p = {}, const QString& text = QString())
{
    DashboardPaneRecord pane;
    pane.Kind = kind;
    pane.P = p;
    pane.Text = text;
    return pane;
}

class PaneClicksTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        // Keep stores its panes on page 2, so that page has to be the one in view. With view 0 no
        // answers are filled, as a later test shows.
        Window().MainView = 2;
        // Periods such as "last month" are worked out from the clock, so it is held at 20 May
        // 2026.
        SetClockForTest(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    }

    void TearDown() override
    {
        // The layout direction and the test clock outlive a single test, so both are put back
        // before the program is taken down.
        FoundationUi().RightToLeftLayout = false;
        ClearClockForTest();
        StartedProgramTest::TearDown();
    }

    // The pane as the dashboard's record of page 2, every other pane of the
    // page empty.
    void Keep(const DashboardPaneRecord& pane, int number = 3)
    {
        // All panes are emptied first, so nothing from an earlier case is left beside the one
        // under test.
        for (int n = 1; n <= kPanesPerPage; ++n) {
            SetPaneDefinition(2, n, 0, 0, 0, 0, 0, 0, QString());
        }
        SetPaneDefinition(2, number, pane.Kind, pane.P[1], pane.P[2], pane.P[3], pane.P[4], pane.P[5], pane.Text);
    }
};

TEST_F(PaneClicksTest, EachPaneKindFillsItsAnswers)
{
    const double today = DateSerial(2026, 5, 20);
    struct Case {
        const char* name;
        PaneControl control;
        DashboardPaneRecord pane;
        // Sets the expected fields on answers that are otherwise at their defaults, so a field not
        // named here is expected to stay at its default.
        std::function<void(PaneWizardAnswers&)> expect;
    };
    const QList<Case> cases{
        {"all actions grid", PaneControl::Grid, Pane(100, {0, 3, 0, 0, 17, 0}),
         [](PaneWizardAnswers& a) {
             // The 3 in P[1] with a 0 in P[2] gives table type 1, and P[4] is the currency choice.
             a.PaneType = 2;
             a.TableType = 1;
             a.CurrencyChoice = 17;
         }},
        {"last week's actions", PaneControl::Grid, Pane(100, {0, 3, 7, 0, 4, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 2;
             // Only the 7 in P[2] sets this table apart from the one above.
             a.TableType = 2;
             a.CurrencyChoice = 4;
         }},
        {"accounts grid by its title bar", PaneControl::Title, Pane(100, {0, 6, 0, 0, 2, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 2;
             a.TableType = 3;
             a.CurrencyChoice = 2;
         }},
        {"fund yields grid", PaneControl::Title, Pane(206, {0, 55, 0, 0, 0, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 2;
             a.TableType = 4;
             // The series kind agrees with the last digit of the pane's kind: 206 gives 6, as 101
             // gives 1 and 104 gives 4 below.
             a.SeriesKind = 6;
             a.FundID = 55;
         }},
        {"web page", PaneControl::Title, Pane(120, {}, QStringLiteral("https://example.org/a")),
         [](PaneWizardAnswers& a) {
             a.PaneType = 3;
             a.WebAddress = QStringLiteral("https://example.org/a");
         }},
        {"category tree this year", PaneControl::Title, Pane(4, {0, 0, 1, 0, 0, 9}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 4;
             a.Period = 1;
             // Months are counted as 12 * year plus a month from 0 to 11, so 2026 runs from 24312
             // for January to 24323 for December.
             a.FirstMonth = 12 * 2026;
             a.LastMonth = 12 * 2026 + 11;
             a.CurrencyChoice = 9;
         }},
        {"period pie last month", PaneControl::Graph, Pane(32, {0, 27, 4, 0, 0, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 1;
             a.Category = 27;
             a.Period = 4;
             // The month before May 2026 is April, which is month 3 when counted from 0, so both
             // ends are 24315.
             a.FirstMonth = 12 * 2026 + 3;
             a.LastMonth = 12 * 2026 + 3;
         }},
        {"monthly bars with an option out of range", PaneControl::Graph, Pane(34, {0, 5, 2, 300, 0, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 2;
             a.Category = 5;
             // P[2] is the colour for this kind, not a period as for the pie. The 300 in P[3] is
             // out of range, so the bar style is expected to keep its default.
             a.Colour = 2;
         }},
        {"balance chart of the last 90 days", PaneControl::Title, Pane(31, {0, 8, 2, 0, 0, 0}),
         [today](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 3;
             a.Account = 8;
             a.ChartStart = 2;
             // Start choice 2 counts back from the held clock: 90 days before 20 May 2026 is 19
             // February 2026.
             a.ChartStartDate = today - 90;
         }},
        {"rates graph", PaneControl::Graph, Pane(101, {0, 3, 4, 2, 1, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 4;
             // The four values are spread over separate answers: P[1] and P[2] are the two
             // currencies, P[3] the rate source and P[4] the colour.
             a.SeriesKind = 1;
             a.Colour = 1;
             a.Currency1 = 3;
             a.Currency2 = 4;
             a.RateSourceChoice = 2;
         }},
        {"stock graph", PaneControl::Graph, Pane(104, {0, 1007, 0, 0, 3, 0}),
         [](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 4;
             a.SeriesKind = 4;
             a.Colour = 3;
             // For series kind 4 the item in P[1] goes to the stock answer, and the index,
             // interest and goods items stay at their defaults.
             a.StockItem = 1007;
         }},
        {"empty pane", PaneControl::Graph, Pane(0), [](PaneWizardAnswers& a) { a.PaneType = 99; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keep(c.pane);
        RecordedPaneWizardStarts().clear();
        // A press overwrites just the answers its pane names, so leftovers from the case before
        // would show up as differences.
        ListsState().PaneWizard = PaneWizardAnswers();
        // The pane index counts from 0, so 2 is the third pane, where Keep put the record.
        PanePress(c.control, 2, 5, 6);
        ASSERT_EQ(RecordedPaneWizardStarts().size(), 1u);
        const RecordedPaneWizardStart& start = RecordedPaneWizardStarts().front();
        PaneWizardAnswers want;
        c.expect(want);
        const PaneWizardAnswers& got = start.answers;
        // All these fields are compared, not just those the case sets, so an answer filled by
        // mistake fails too.
        EXPECT_EQ(got.PaneType, want.PaneType);
        EXPECT_EQ(got.ChartType, want.ChartType);
        EXPECT_EQ(got.TableType, want.TableType);
        EXPECT_EQ(got.SeriesKind, want.SeriesKind);
        EXPECT_EQ(got.Category, want.Category);
        EXPECT_EQ(got.Period, want.Period);
        EXPECT_EQ(got.FirstMonth, want.FirstMonth);
        EXPECT_EQ(got.LastMonth, want.LastMonth);
        EXPECT_EQ(got.BarStyle, want.BarStyle);
        EXPECT_EQ(got.Colour, want.Colour);
        EXPECT_EQ(got.Account, want.Account);
        EXPECT_EQ(got.ChartStart, want.ChartStart);
        EXPECT_EQ(got.ChartStartDate, want.ChartStartDate);
        EXPECT_EQ(got.Currency1, want.Currency1);
        EXPECT_EQ(got.Currency2, want.Currency2);
        EXPECT_EQ(got.RateSourceChoice, want.RateSourceChoice);
        EXPECT_EQ(got.IndexItem, want.IndexItem);
        EXPECT_EQ(got.InterestItem, want.InterestItem);
        EXPECT_EQ(got.StockItem, want.StockItem);
        EXPECT_EQ(got.GoodsItem, want.GoodsItem);
        EXPECT_EQ(got.FundID, want.FundID);
        EXPECT_EQ(got.FundMeasure, want.FundMeasure);
        EXPECT_EQ(got.CurrencyChoice, want.CurrencyChoice);
        EXPECT_EQ(got.WebAddress, want.WebAddress);
        // A new pane starts at the wizard's second page, an existing one at its first.
        EXPECT_EQ(start.firstPage, c.pane.Kind == 0 ? 2 : 1);
        // EditedPane counts from 1, unlike the index passed to PanePress.
        EXPECT_EQ(ListsState().EditedPane, 3);
    }
}

TEST_F(PaneClicksTest, PeriodCodesGiveTheirMonths)
{
    // February to July, months 1 to 6 when counted from 0, which codes 0 and 9 should both give.
    Settings().AnalysisPeriodStart = DateSerial(2026, 2, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2026, 7, 31);
    // Stored month 300 is 25 years of 12 after January 2000, so it stands for January 2025, and
    // 311 for December 2025.
    const DashboardPaneRecord pane = Pane(4, {0, 0, 5, 300, 311, 0});
    // 12 * 2024 + 2 is 24290, well above 12,000, so it is already in the full form and must come
    // back unchanged.
    const DashboardPaneRecord yearZero = Pane(4, {0, 0, 5, 12 * 2024 + 2, 12 * 2024 + 5, 0});
    struct Case {
        qint32 code;
        qint32 from;
        qint32 to;
    };
    // One pane serves all the codes, but only code 5 reads its stored months. The others go by the
    // clock or by the analysis period.
    const QList<Case> cases{
        {1, 12 * 2026, 12 * 2026 + 11}, {2, 12 * 2025, 12 * 2025 + 11}, {3, 12 * 2026 + 4, 12 * 2026 + 4},
        {4, 12 * 2026 + 3, 12 * 2026 + 3},
        // Stored months below 12,000 counted from January 2000.
        {5, 12 * 2025 + 0, 12 * 2025 + 11},
        // The analysis period in the same form as the others.
        {0, 12 * 2026 + 1, 12 * 2026 + 6},
        {9, 12 * 2026 + 1, 12 * 2026 + 6},
    };
    for (const Case& c : cases) {
        // No expected month is -1, so an end that is left unset fails the check.
        qint32 from = -1;
        qint32 to = -1;
        SetPanePeriodMonths(c.code, pane, from, to);
        EXPECT_EQ(from, c.from) << c.code;
        EXPECT_EQ(to, c.to) << c.code;
    }
    qint32 from = -1;
    qint32 to = -1;
    SetPanePeriodMonths(5, yearZero, from, to);
    EXPECT_EQ(from, 12 * 2024 + 2);
    EXPECT_EQ(to, 12 * 2024 + 5);
}

TEST_F(PaneClicksTest, APressLoadsOnlyItsPanesFieldsAndKeepsTheRest)
{
    RecordedPaneWizardStarts().clear();
    // A reference to the shared answers, so the checks see what each press changes and the second
    // press works on the result of the first.
    PaneWizardAnswers& a = ListsState().PaneWizard;
    a = PaneWizardAnswers();
    // The values set here differ from what the panes below would load, so an answer that is kept
    // can be told from one that is overwritten.
    a.ScheduleDownload = 1;
    a.BarStyle = 2;
    a.RateSourceChoice = 7;
    a.FundID = 44;
    a.Colour = 9;
    a.ChartType = 3;
    // A monthly bars pane with a style out of range and a colour of 0.
    Keep(Pane(34, {0, 5, 0, 300, 0, 0}));
    PanePress(PaneControl::Graph, 2, 5, 6);
    EXPECT_EQ(a.PaneType, 1);
    // The 3 set above gives way to the chart type of a monthly bars pane.
    EXPECT_EQ(a.ChartType, 2);
    EXPECT_EQ(a.Category, 5);
    EXPECT_EQ(a.Colour, 0) << "a zero the pane names is loaded";
    EXPECT_EQ(a.BarStyle, 2) << "a style out of range is not loaded";
    EXPECT_EQ(a.ScheduleDownload, 1);
    EXPECT_EQ(a.RateSourceChoice, 7);
    EXPECT_EQ(a.FundID, 44);
    // A grid press names no chart type: the earlier one stays.
    Keep(Pane(202, {0, 12, 0, 0, 0, 0}));
    PanePress(PaneControl::Grid, 2, 5, 6);
    EXPECT_EQ(a.PaneType, 2);
    EXPECT_EQ(a.TableType, 4);
    EXPECT_EQ(a.SeriesKind, 2);
    EXPECT_EQ(a.ChartType, 2);
    EXPECT_EQ(a.IndexItem, 0) << "a grid press does not load the series";
    ASSERT_EQ(RecordedPaneWizardStarts().size(), 2u);
    // The grid pane names no category, so the 5 loaded by the first press is still among the
    // answers handed over with the second.
    EXPECT_EQ(RecordedPaneWizardStarts()[1].answers.Category, 5);
}

TEST_F(PaneClicksTest, OutsideTheDashboardPagesNoAnswersAreFilled)
{
    // The two panes below are of kinds that do fill answers on page 2, so the zeros checked here
    // come from the view alone.
    Window().MainView = 0;
    PaneWizardAnswers answers;
    PrepareGridPaneAnswers(Pane(100, {0, 3, 0, 0, 1, 0}), answers);
    PrepareGraphPaneAnswers(Pane(32, {0, 2, 1, 0, 0, 0}), answers);
    EXPECT_EQ(answers.PaneType, 0);
    EXPECT_EQ(answers.TableType, 0);
    EXPECT_EQ(answers.ChartType, 0);
}

TEST_F(PaneClicksTest, TheDialogOpensAtThePressedPointInTheWindow)
{
    Keep(Pane(32, {0, 2, 1, 0, 0, 0}), 2);
    // Pane number 2 is at index 1, since the window's array counts from 0.
    PaneControls& pane = Window().Panes[1];
    // The three controls get different corners, so a place worked out from the wrong control would
    // not match.
    pane.GCanvas->setGeometry(40, 60, 120, 90);
    pane.WinTitleCanvas->setGeometry(40, 45, 120, 15);
    pane.DataFlexGrid->setGeometry(170, 60, 150, 90);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        pane.GCanvas->show();
        pane.WinTitleCanvas->show();
        pane.DataFlexGrid->show();
        // Cleared on each turn, so entries 0 to 2 are this turn's presses on the graph, the title
        // and the grid, in that order.
        RecordedPaneWizardStarts().clear();
        // Real presses on the controls, as the user makes them.
        QTest::mousePress(pane.GCanvas, Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mousePress(pane.WinTitleCanvas, Qt::LeftButton, {}, QPoint(7, 3));
        QTest::mousePress(pane.DataFlexGrid->viewport(), Qt::LeftButton, {}, QPoint(12, 14));
        ASSERT_EQ(RecordedPaneWizardStarts().size(), 3u);
        // The control's corner plus the point pressed in it: 40 + 10 and 60 + 20 here, 40 + 7 and
        // 45 + 3 for the title. The same places are expected in both directions, so nothing is
        // mirrored from right to left.
        EXPECT_EQ(RecordedPaneWizardStarts()[0].place, QPoint(50, 80));
        EXPECT_EQ(RecordedPaneWizardStarts()[1].place, QPoint(47, 48));
        // The press goes to the grid's viewport, which may start inside the grid's frame, so the
        // point is turned into the grid's own coordinates before its corner is added.
        const QPoint inGrid = pane.DataFlexGrid->viewport()->mapTo(pane.DataFlexGrid, QPoint(12, 14));
        EXPECT_EQ(RecordedPaneWizardStarts()[2].place, QPoint(170, 60) + inGrid);
        EXPECT_EQ(RecordedPaneWizardStarts()[2].answers.PaneType, 2);
        EXPECT_EQ(RecordedPaneWizardStarts()[0].answers.PaneType, 1);
        // Ends the presses on the two canvases before the next turn presses them again.
        QTest::mouseRelease(pane.GCanvas, Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseRelease(pane.WinTitleCanvas, Qt::LeftButton, {}, QPoint(7, 3));
    }
}

}  // namespace
