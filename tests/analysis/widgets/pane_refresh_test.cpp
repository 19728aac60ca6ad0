// The passes over the dashboard page shown, in the real program: which pane
// each pass prepares, fills or draws again, for each of its callers (the
// view change, the record editor's notice, the recalculations), recorded by
// the probe on the fills.
#include "program_fixture.h"
#include "chart_test_support.h"

#include "analysis/widgets/pane_arrangement.h"
#include "analysis/widgets/pane_refresh.h"

#include "analysis/dashboard_records.h"

#include "datastore/settings_state.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "lists/lists_state.h"
#include "money/money_seams.h"
#include "money/money_state.h"
#include "money/recalculation.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"
#include "platform/widgets/flex_grid_view.h"

#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Probed = std::vector<std::pair<int, QString>>;

// The index in p is the number of the record's P field, so p[0] goes unused and p[1] is P1. A
// default PaneDef describes an empty pane.
struct PaneDef {
    quint8 kind = 0;
    std::array<qint32, 6> p{};
    QString text;
};

// The probe on the pane arrangement appends each reported pane number and fill name to probed_. A
// test sets up a page, runs one pass and compares the complete list, so order and repeats count as
// well.
class PaneRefreshTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        // A fixed day keeps panes whose content depends on the date from changing with the day the
        // test runs.
        SetClockForTest(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        Window().resize(1000, 720);
        Settle();
        // Set only after the start has settled, so the fills of the start are not recorded.
        PaneArrangement().Probe = [this](int pane, const QString& what) { probed_.push_back({pane, what}); };
    }
    void TearDown() override
    {
        // The probe captures this fixture, so it has to go before the base class closes the
        // program down and the fixture is destroyed.
        PaneArrangement().Probe = nullptr;
        ClearClockForTest();
        ChartProgramTest::TearDown();
    }

    // Page 1 shown with these panes (the rest empty), nothing probed yet.
    void ShowPage(const std::map<int, PaneDef>& panes)
    {
        // All panes of the page are written, including those not in the map; otherwise a pane from
        // an earlier ShowPage in the same test would stay and be recorded.
        for (int n = 1; n <= kPanesPerPage; ++n) {
            const auto found = panes.find(n);
            const PaneDef d = found == panes.end() ? PaneDef{} : found->second;
            SetPaneDefinition(1, n, d.kind, d.p[1], d.p[2], d.p[3], d.p[4], d.p[5], d.text);
        }
        Window().MainView = 1;
        SetDefaultSplitterRatios();
        LayoutDashboard(false);
        // The layout above calls fills of its own, so the record is emptied last and a test sees
        // only the pass it runs.
        probed_.clear();
    }

    // Hands the records over and leaves the log empty, so two calls in a row each return only what
    // happened since the one before.
    Probed Take()
    {
        Probed out;
        std::swap(out, probed_);
        return out;
    }

    // The probes of the passes' own fills, without the empty panes' hints.
    Probed TakeFills()
    {
        Probed out;
        for (const auto& p : Take()) {
            if (p.second != QLatin1String("DrawEmptyPane")) {
                out.push_back(p);
            }
        }
        return out;
    }

    Probed probed_;
};

// P1 picks the list, 3 for actions and 6 for balances. P2 is then the type of actions list, or the
// date mode of the balances.
PaneDef Grid(qint32 p1, qint32 p2 = 0, qint32 p3 = 0)
{
    return {PaneKind::DataGrid, {0, p1, p2, p3, 0, 0}, {}};
}

PaneDef Kind(quint8 kind, qint32 p1 = 0, qint32 p2 = 0)
{
    return {kind, {0, p1, p2, 0, 0, 0}, {}};
}

const QString kWeb = QStringLiteral("https://news.example/");

TEST_F(PaneRefreshTest, InTheClassicViewAndTheSiteViewsEveryPassReturnsAtOnce)
{
    // The page holds panes for the different passes, so an empty record can only come from the
    // view and not from a lack of panes to work on.
    ShowPage({{1, Grid(3, 0)}, {2, Grid(6, 1)}, {3, Kind(PaneKind::CategoryTree)}, {4, Kind(PaneKind::PeriodPie, 999)},
              {5, Kind(PaneKind::BalanceChart, -9999)}, {6, {PaneKind::WebPage, {0, 1, 0, 0, 0, 0}, kWeb}},
              {7, Kind(PaneKind::RatesGrid, 1, 2)}});
    for (const quint8 view : {quint8(0), quint8(4), quint8(5), quint8(7)}) {
        Window().MainView = view;
        SetupDashboardPanes();
        RefreshGridPanes();
        RefreshActionsGridPanes(false);
        RefreshActionsGridPanes(true);
        RefreshCategoryTreePanes();
        RefreshChartPanes();
        RefreshBalancePanes();
        NavigateWebPanes();
        // Take, not TakeFills: even the hints of empty panes must not be drawn in these views.
        EXPECT_TRUE(Take().empty()) << int(view);
    }
}

TEST_F(PaneRefreshTest, TheSetUpPreparesEachGridKindAndFillsTheTrees)
{
    ShowPage({{1, Grid(3, 0)}, {2, Grid(3, 7)}, {3, Grid(3, 5)}, {4, Grid(6, 1)}, {5, Kind(PaneKind::CategoryTree)},
              {6, Kind(PaneKind::PaymentsList, 81)}, {7, Kind(PaneKind::FundYieldsGrid, 153)}});
    // Gives pane 3 rows to lose. Its actions type 5 has no set-up the probe reports, so it is
    // missing from the expected list and only its row count shows that it was emptied.
    Window().Panes[2].DataFlexGrid->grid().setRows(4);
    SetupDashboardPanes();
    const Probed expected = {{1, QStringLiteral("SetupActionsGridPane")},  {2, QStringLiteral("SetupActionsGridPane")},
                             {4, QStringLiteral("SetupBalancesGridPane")}, {5, QStringLiteral("FillCategoryTreePane")},
                             {6, QStringLiteral("SetupPaymentsGridPane")}, {7, QStringLiteral("SetupFinanceGridPane")}};
    EXPECT_EQ(Take(), expected);
    // An actions list of another type is emptied to its titles all the same.
    EXPECT_EQ(Window().Panes[2].DataFlexGrid->grid().rows(), 1);
    // The payments-list set-up gives the grid its four columns' titles.
    EXPECT_EQ(Window().Panes[5].DataFlexGrid->grid().cols(), 4);
}

TEST_F(PaneRefreshTest, TheActionsListsAreFilledByTheirTypesAndThePaymentsOnlyFlag)
{
    struct Case {
        std::map<int, PaneDef> panes;
        bool paymentsOnly;
        // As the rows below show, the first two numbers tell whether payment lists (types 7 and 4)
        // and category lists (type 0) are present, and the last two are the lowest and highest
        // pane among them. Panes 3 of type 7 and 5 of type 4 give 1,0,3,5. With the flag set, a
        // category list alone brings no fill, but it is filled along with a payment list.
        QString call;  // empty: no fill
    } cases[] = {
        {{{2, Grid(3, 0)}, {6, Grid(3, 7)}}, false, QStringLiteral("FillActionsGridPanes(1,1,2,6)")},
        {{{2, Grid(3, 0)}, {6, Grid(3, 7)}}, true, QStringLiteral("FillActionsGridPanes(1,1,2,6)")},
        {{{2, Grid(3, 0)}}, false, QStringLiteral("FillActionsGridPanes(0,1,2,2)")},
        {{{2, Grid(3, 0)}}, true, QString()},
        {{{3, Grid(3, 7)}, {5, Grid(3, 4)}}, true, QStringLiteral("FillActionsGridPanes(1,0,3,5)")},
        {{{1, Grid(3, 5)}, {4, Grid(3, 2)}}, false, QString()},
        {{{1, Grid(6, 1)}, {4, Kind(PaneKind::PeriodPie, 999)}}, false, QString()},
    };
    for (const Case& c : cases) {
        ShowPage(c.panes);
        RefreshActionsGridPanes(c.paymentsOnly);
        const Probed got = Take();
        if (c.call.isEmpty()) {
            // The first record is read for the message only when there is one, since got is empty
            // when the check passes.
            EXPECT_TRUE(got.empty()) << (got.empty() ? "" : got[0].second.toStdString());
        } else {
            ASSERT_EQ(got.size(), 1u) << c.call.toStdString();
            EXPECT_EQ(got[0].second, c.call);
        }
    }
}

TEST_F(PaneRefreshTest, TheGridRefreshReArrangesBalancesAndSeriesGridsButNotTheFundYields)
{
    ShowPage({{1, Grid(3, 0)}, {2, Grid(6, 1)}, {3, Kind(PaneKind::IndexGrid, 6)}, {4, Kind(PaneKind::FundYieldsGrid, 153)},
              {5, Kind(PaneKind::PeriodPie, 999)}, {6, Kind(PaneKind::CategoryTree)},
              {7, {PaneKind::WebPage, {0, 1, 0, 0, 0, 0}, kWeb}}});
    RefreshGridPanes();
    // The fund yields in pane 4 are left alone although they are a grid too, and so are the pie,
    // the tree and the web page.
    const Probed expected = {{1, QStringLiteral("FillActionsGridPanes(0,1,1,1)")},
                             {2, QStringLiteral("FillBalancesGridPane")},
                             {3, QStringLiteral("FillRatesGridPane")}};
    EXPECT_EQ(TakeFills(), expected);
}

TEST_F(PaneRefreshTest, TheChartRefreshRedrawsPiesAndBarsWithoutRefreshingTheOthers)
{
    ShowPage({{1, Kind(PaneKind::PeriodPie, 999)}, {2, Kind(PaneKind::MonthlyBars, 998, 1)},
              {3, Kind(PaneKind::CategoryTree)}, {4, {PaneKind::WebPage, {0, 1, 0, 0, 0, 0}, kWeb}},
              {5, Grid(6, 1)}, {6, Kind(PaneKind::BalanceChart, -9999)}, {7, Kind(PaneKind::RatesGrid, 1, 2)}});
    QLabel& web = *Window().Panes[3].WebBrowser;
    // A marker in the web pane's label: if the chart refresh reached that pane, the text would not
    // be expected to survive.
    web.setText(QStringLiteral("kept"));
    RefreshChartPanes();
    // The balance chart in pane 6 is missing on purpose: it is redrawn by the balance refresh, not
    // by this pass.
    const Probed expected = {{1, QStringLiteral("DrawPeriodPiePane")}, {2, QStringLiteral("DrawMonthlyBarsPane")}};
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(web.text(), QStringLiteral("kept"));
}

TEST_F(PaneRefreshTest, TheBalanceRefreshFillsTheGridsKeepingTheResolvedCurrencyAndRedrawsTheCharts)
{
    ShowPage({{2, Grid(6, 1)}, {3, Kind(PaneKind::BalanceChart, -9999)}, {5, Kind(PaneKind::PeriodPie, 999)},
              {6, {PaneKind::DataGrid, {0, 6, 1, 0, 978, 0}, {}}}});
    // Pane 2 starts without a currency, pane 6 with 978. The fill puts a real currency into the
    // record of the first and must leave the second as it is.
    ASSERT_EQ(GetPaneRecord(1, 2).P[4], 0);
    RefreshBalancePanes();
    const Probed expected = {{2, QStringLiteral("FillBalancesGridPane")},
                             {3, QStringLiteral("DrawBalanceChartPane")},
                             {6, QStringLiteral("FillBalancesGridPane")}};
    EXPECT_EQ(Take(), expected);
    EXPECT_NE(GetPaneRecord(1, 2).P[4], 0);
    // With a home currency set, 0 resolves to exactly that one; without it, only the check for a
    // currency other than 0 applies.
    EXPECT_EQ(GetPaneRecord(1, 2).P[4], Settings().HomeCurrencyID != 0 ? Settings().HomeCurrencyID
                                                                     : GetPaneRecord(1, 2).P[4]);
    EXPECT_EQ(GetPaneRecord(1, 6).P[4], 978);
}

// The callers of the passes, each with the panes it reaches.
TEST_F(PaneRefreshTest, EachCallerReachesItsPanes)
{
    // Every group of passes has a pane here, so each caller leaves its own pattern: 1 actions, 2
    // and 6 balances, 3 tree, 4 and 5 charts, 7 web page.
    const std::map<int, PaneDef> page = {
        {1, Grid(3, 0)}, {2, Grid(6, 1)}, {3, Kind(PaneKind::CategoryTree)}, {4, Kind(PaneKind::PeriodPie, 999)},
        {5, Kind(PaneKind::MonthlyBars, 998, 1)}, {6, Kind(PaneKind::BalanceChart, -9999)},
        {7, {PaneKind::WebPage, {0, 1, 0, 0, 0, 0}, kWeb}}};
    const QString actions = QStringLiteral("FillActionsGridPanes(0,1,1,1)");
    const Probed charts = {{4, QStringLiteral("DrawPeriodPiePane")}, {5, QStringLiteral("DrawMonthlyBarsPane")}};
    const Probed balances = {{2, QStringLiteral("FillBalancesGridPane")}, {6, QStringLiteral("DrawBalanceChartPane")}};
    const Probed tree = {{3, QStringLiteral("FillCategoryTreePane")}};
    // Joins the groups in the order given. The order matters, because the comparison with the
    // recorded list is exact.
    const auto join = [](std::initializer_list<Probed> parts) {
        Probed all;
        for (const Probed& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };

    // The record editor's notice, by screen and change.
    struct Notice {
        qint32 screen;
        int kind;
        quint8 cursor;
        qint32 recordScreen;
        Probed expected;
    } notices[] = {
        {ScreenType::Actions, RecordChangeKind::Edited, 0, 0, join({{{1, actions}}, tree, charts, balances})},
        {ScreenType::Actions, RecordChangeKind::Added, 0, 0, join({{{1, actions}}, tree, charts, balances})},
        {ScreenType::Categories, RecordChangeKind::Added, 0, 0, {}},
        {ScreenType::Categories, RecordChangeKind::Deleted, 0, 0, join({{{1, actions}}, tree, charts})},
        {ScreenType::Accounts, RecordChangeKind::Edited, 0, 0, join({{{1, actions}}, tree, balances})},
        {ScreenType::Payments, RecordChangeKind::Edited, 1, 0, balances},
        {ScreenType::Payments, RecordChangeKind::Edited, 0, ScreenType::Actions, join({{{1, actions}}, tree, balances})},
        // Only payments changed: the lists only when a payment check is shown.
        {ScreenType::Payments, RecordChangeKind::Edited, 0, 0, balances},
    };
    for (const Notice& n : notices) {
        // The page is shown anew for each notice, which empties the record and puts back the
        // panes' definitions, among them the balances pane's currency of 0.
        ShowPage(page);
        Shell().CurrentScreenType = n.screen;
        RefreshPanesAfterChange(n.kind, n.cursor, n.recordScreen);
        EXPECT_EQ(Take(), n.expected) << "screen " << n.screen << " kind " << n.kind << " cursor " << int(n.cursor);
    }

    // The money engine's ends: all payments recalculated, the sums rebuilt.
    ShowPage(page);
    Money().RecalcAccountID = -1;
    RecalculateAllPayments();
    EXPECT_EQ(Take(), balances);
    // The Take above emptied the record, so what follows belongs to the rebuilt sums alone.
    RebuildMonthlySums();
    EXPECT_EQ(Take(), charts);

    // Entering the page from the classic view: laid out without refresh,
    // then set up, the grids refilled and the web pages loaded.
    ShowPage(page);
    Window().MainView = 0;
    ApplyViewType(true);
    // Drops whatever leaving the page recorded, so that only the entry is compared.
    Take();
    Window().MainView = 1;
    ApplyViewType(true);
    const Probed entered = Take();
    const Probed expectedEntry = {
        // The layout without refresh: the charts only (the tree and the web page wait).
        {4, QStringLiteral("DrawPeriodPiePane")},
        {5, QStringLiteral("DrawMonthlyBarsPane")},
        {6, QStringLiteral("DrawBalanceChartPane")},
        // The set-up.
        {1, QStringLiteral("SetupActionsGridPane")},
        {2, QStringLiteral("SetupBalancesGridPane")},
        {3, QStringLiteral("FillCategoryTreePane")},
        // The grids refilled.
        {1, actions},
        {2, QStringLiteral("FillBalancesGridPane")},
        // The web pages loaded.
        {7, QStringLiteral("NavigateWebPane")},
    };
    EXPECT_EQ(entered, expectedEntry);
    // The tree and the web page were held back by the layout, so this makes sure that the later
    // steps did bring them into view.
    EXPECT_TRUE(Window().Panes[6].WebBrowser->isVisible());
    EXPECT_TRUE(Window().Panes[2].DataTreeView->isVisible());
}

}  // namespace
