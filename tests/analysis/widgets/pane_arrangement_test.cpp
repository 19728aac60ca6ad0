// The dashboard's pane arrangement in the real program: each default page
// chosen on the view bar with its controls, rectangles, titles and
// contents; layouts that hide and show panes; a splitter drag; right to
// left and a language change; and the panes only the dashboard draws (the
// series graph, the fund bars and yields grid, web panes, the empty pane)
// probed at their pixels.
#include "program_fixture.h"
#include "chart_test_support.h"
#include "grid_panes_test_support.h"

#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/dashboard_panes.h"
#include "analysis/widgets/grid_panes.h"
#include "analysis/widgets/pane_arrangement.h"

#include "analysis/dashboard_records.h"
#include "analysis/fund_yields.h"
#include "analysis/yield_texts.h"

#include "../../money/money_test_support.h"
#include "../../support/fund_table_support.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/site_address.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "lists/list_texts.h"
#include "lookups/fund_tables.h"
#include "lookups/screen_records.h"
#include "money/rates.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/language_change.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

using platform::FlexGrid;

constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr int kViewButtonPitch = 34;

int Rnd(double v)
{
    return int(RoundHalfEven(v));
}

qint32 Colour(const QImage& picture, int x, int y)
{
    const QRgb rgb = picture.pixel(x, y);
    return qint32(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

// A text wrapped into lines: its first line was drawn.
bool HasStartOf(const QList<std::pair<QString, QRect>>& texts, const QString& text)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&text](const auto& t) { return !t.first.isEmpty() && text.startsWith(t.first); });
}

struct Box {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

Box PaneBox(int pane)
{
    Box b;
    GetPaneRectangle(pane, b.top, b.left, b.width, b.height);
    return b;
}

class PaneArrangementTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        SetClockForTest(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        Window().resize(1000, 720);
        Settle();
    }
    void TearDown() override
    {
        ClearClockForTest();
        FoundationUi().RightToLeftLayout = false;
        ChartProgramTest::TearDown();
    }

    PaneControls& Pane(int n) { return Window().Panes[std::size_t(n - 1)]; }

    QImage Picture(const QString& name) { return QImage(ProgramFolder() + QLatin1Char('/') + name); }

    // Every text drawn on each pane's title bar while the action ran.
    std::map<int, QStringList> TitleTextsOf(const std::function<void()>& action,
                                            std::map<int, QList<QRect>>* places = nullptr)
    {
        std::map<int, QStringList> texts;
        QList<QMetaObject::Connection> connections;
        for (int n = 1; n <= kPanesPerPage; ++n) {
            connections << QObject::connect(Pane(n).WinTitleCanvas, &OVCanvas::TextDrawn, Pane(n).WinTitleCanvas,
                                            [&texts, places, n](const QRect& r, const QString& t) {
                                                texts[n] << t;
                                                if (places != nullptr) {
                                                    (*places)[n] << r;
                                                }
                                            });
        }
        action();
        for (const auto& c : connections) {
            QObject::disconnect(c);
        }
        return texts;
    }

    void ClickViewButton(int view)
    {
        QTest::mouseClick(Window().FB2Canvas, Qt::LeftButton, {}, QPoint((view - 1) * kViewButtonPitch + 10, 10));
        Settle();
    }

    // A page of the pane records given, laid out as the dashboard is.
    void ShowPage(int page)
    {
        Window().MainView = quint8(page);
        SetDefaultSplitterRatios();
        LayoutDashboard(false);
    }

    static void ClearPage(int page)
    {
        for (int n = 1; n <= kPanesPerPage; ++n) {
            SetPaneDefinition(page, n, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
        }
    }

    // The page's controls as the arrangement leaves them: the layout's panes
    // placed by their rectangles with the control of their kind, the others
    // hidden whole.
    void ExpectPagePlaced(int page)
    {
        for (int n = 1; n <= kPanesPerPage; ++n) {
            SCOPED_TRACE(QStringLiteral("page %1 pane %2").arg(page).arg(n).toStdString());
            PaneControls& c = Pane(n);
            const DashboardPaneRecord r = GetPaneRecord(page, n);
            if (!LayoutShowsPane(page, n)) {
                EXPECT_FALSE(c.WinTitleCanvas->isVisible());
                EXPECT_FALSE(c.GCanvas->isVisible());
                EXPECT_FALSE(c.DataFlexGrid->isVisible());
                EXPECT_FALSE(c.DataTreeView->isVisible());
                EXPECT_FALSE(c.WebBrowser->isVisible());
                continue;
            }
            const Box b = PaneBox(n);
            EXPECT_TRUE(c.WinTitleCanvas->isVisible());
            EXPECT_EQ(c.WinTitleCanvas->geometry(), QRect(b.left, b.top - 21, std::max(b.width, 0), 20));
            const bool chart = PaneUsesChartCanvas(r.Kind);
            const bool grid = r.Kind == PaneKind::DataGrid || r.Kind == PaneKind::PaymentsList ||
                              (r.Kind >= PaneKind::RatesGrid && r.Kind <= PaneKind::FundYieldsGrid);
            EXPECT_EQ(c.GCanvas->isVisible(), chart);
            EXPECT_EQ(c.DataFlexGrid->isVisible(), grid);
            EXPECT_EQ(c.DataTreeView->isVisible(), r.Kind == PaneKind::CategoryTree);
            EXPECT_EQ(c.WebBrowser->isVisible(), r.Kind == PaneKind::WebPage);
            if (chart) {
                EXPECT_EQ(c.GCanvas->geometry(), QRect(b.left, b.top, b.width + 2, b.height));
            }
            if (grid) {
                EXPECT_EQ(c.DataFlexGrid->geometry(), QRect(b.left, b.top, b.width, b.height));
            }
            if (r.Kind == PaneKind::WebPage) {
                EXPECT_EQ(c.WebBrowser->geometry(), QRect(b.left, b.top, b.width, b.height));
            }
        }
    }

    QString KeepPicture(const QString& name) { return SaveWindowPicture(name); }
};

// ---------------------------------------------------------------------------
// The default pages on the view bar.

class DefaultPagesTest : public PaneArrangementTest, public ::testing::WithParamInterface<qint32> {};

TEST_P(DefaultPagesTest, EachPageChosenOnTheViewBarIsPlacedTitledAndFilled)
{
    const qint32 country = GetParam();
    Settings().CountryID = country;
    LoadPageStructure();
    // A balance and a payment so that the balances grid has something to show.
    AccountRecord a;
    a.AccountID = 81;
    a.AccountTypeID = 2;
    a.CurrencyID = currency_;
    a.Name = QStringLiteral("Current account");
    table_test::AddToTable(TableNumber::Accounts, a);
    money_test::AddBalance(81, DateSerial(2026, 5, 1), 150);

    if (Window().MainView != 0) {
        ViewEnhancedClick();
    }
    std::map<int, QStringList> titles = TitleTextsOf([] { ViewEnhancedClick(); });
    Settle();
    ASSERT_EQ(Window().MainView, 1);
    ExpectPagePlaced(1);
    // Page 1: two period pies, two monthly bars, balances, the balance chart.
    EXPECT_TRUE(titles[1].contains(GetCategoryName(999)));
    EXPECT_TRUE(titles[4].contains(GetCategoryName(998)));
    EXPECT_TRUE(titles[7].contains(GetResourceText(61, 193) + QLatin1Char(' ') + GetAccountListName(-9999)));
    const QString balancesTitle =
        GetResourceText(0, 27) + QStringLiteral(" - ") + FormatShortDate(GetBalanceDate(1, 0));
    ASSERT_FALSE(titles[6].isEmpty());
    EXPECT_TRUE(titles[6].last().startsWith(balancesTitle)) << titles[6].last().toStdString();
    // The income pie smiles, the expense pie frowns: the pictures' own pixels.
    EXPECT_EQ(Pane(1).WinTitleCanvas->Pixel(10, 4), Colour(Picture(QStringLiteral("ImgHappy.png")), 10, 4));
    EXPECT_EQ(Pane(4).WinTitleCanvas->Pixel(10, 4), Colour(Picture(QStringLiteral("ImgSad.png")), 10, 4));
    EXPECT_NE(Colour(Picture(QStringLiteral("ImgHappy.png")), 10, 4), kWhite);
    // The balances grid holds the account's row under its titles.
    EXPECT_GE(Pane(6).DataFlexGrid->grid().rows(), 2);
    KeepPicture(QStringLiteral("dashboard_page1_country%1.png").arg(country));

    titles = TitleTextsOf([this] { ClickViewButton(2); });
    ASSERT_EQ(Window().MainView, 2);
    ExpectPagePlaced(2);
    const DashboardPaneRecord rates = GetPaneRecord(2, 1);
    ASSERT_EQ(rates.Kind, PaneKind::RatesGraph);
    EXPECT_TRUE(titles[1].contains(GetRatesPaneTitle(rates.P[1], rates.P[2], rates.P[3])));
    const DashboardPaneRecord index = GetPaneRecord(2, 6);
    ASSERT_EQ(index.Kind, PaneKind::IndexGraph);
    EXPECT_TRUE(titles[6].contains(GetResourceText(0, 43) + QLatin1Char(' ') + GetItemName(index.P[1], 42)));
    // No series is kept: the graphs say so, the grids hold only their titles.
    const QList<std::pair<QString, QRect>> noData = chart_test::TextsOn(Pane(1).GCanvas, [] { ArrangePanes(2, 1, 1, false); });
    EXPECT_TRUE(HasStartOf(noData, GetResourceText(61, 197)));
    EXPECT_EQ(Pane(2).DataFlexGrid->grid().rows(), 1);
    KeepPicture(QStringLiteral("dashboard_page2_country%1.png").arg(country));

    titles = TitleTextsOf([this] { ClickViewButton(3); });
    ASSERT_EQ(Window().MainView, 3);
    ExpectPagePlaced(3);
    // No page named yet: the pane says so, and how to name one.
    EXPECT_TRUE(titles[1].contains(GetResourceText(61, 820)));
    EXPECT_TRUE(Pane(1).WebBrowser->isVisible());
    EXPECT_EQ(Pane(1).WebBrowser->text(), GetResourceText(61, 821));
    EXPECT_EQ(GetPaneRecord(3, 4).Kind, country == 4 ? PaneKind::WebPage : PaneKind::Empty);
    KeepPicture(QStringLiteral("dashboard_page3_unset_country%1.png").arg(country));
    // A page the user named: its address as a link, and in the title.
    const QString address = QStringLiteral("https://news.test/markets?a=1&b=2");
    SetPaneDefinition(3, 1, PaneKind::WebPage, 1, 0, 0, 0, 0, address);
    titles = TitleTextsOf([this] {
        ShowPage(3);
        NavigateWebPanes();
    });
    EXPECT_TRUE(titles[1].contains(address));
    EXPECT_TRUE(Pane(1).WebBrowser->text().contains(QStringLiteral("href=\"%1\"").arg(address.toHtmlEscaped())));
    // Nothing of page 2 is left over the web page.
    for (int n = 1; n <= kPanesPerPage; ++n) {
        EXPECT_EQ(Pane(n).DataFlexGrid->isVisible(), false) << n;
    }
    KeepPicture(QStringLiteral("dashboard_page3_country%1.png").arg(country));

    // Back to the classic view: every pane control hidden.
    ViewEnhancedClick();
    for (int n = 1; n <= kPanesPerPage; ++n) {
        EXPECT_FALSE(Pane(n).WinTitleCanvas->isVisible());
        EXPECT_FALSE(Pane(n).GCanvas->isVisible());
        EXPECT_FALSE(Pane(n).WebBrowser->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Countries, DefaultPagesTest, ::testing::Values(4, 1));

// ---------------------------------------------------------------------------
// Layouts and splitters.

TEST_F(PaneArrangementTest, OneRowHidesPanesFourToSevenAndThreeRowsShowThemAgainUnchanged)
{
    ShowPage(1);
    ExpectPagePlaced(1);
    std::array<DashboardPaneRecord, 8> before{};
    for (int n = 1; n <= kPanesPerPage; ++n) {
        before[std::size_t(n)] = GetPaneRecord(1, n);
        ASSERT_TRUE(Pane(n).WinTitleCanvas->isVisible()) << n;
    }
    SetPageLayout(1, {1, 2, 9});
    ShowPage(1);
    for (int n = 4; n <= kPanesPerPage; ++n) {
        PaneControls& c = Pane(n);
        EXPECT_FALSE(c.WinTitleCanvas->isVisible() || c.GCanvas->isVisible() || c.DataFlexGrid->isVisible() ||
                     c.DataTreeView->isVisible() || c.WebBrowser->isVisible())
            << n;
    }
    EXPECT_TRUE(Pane(1).GCanvas->isVisible());
    SetPageLayout(1, {3, 2, 9});
    ShowPage(1);
    ExpectPagePlaced(1);
    for (int n = 1; n <= kPanesPerPage; ++n) {
        const DashboardPaneRecord r = GetPaneRecord(1, n);
        EXPECT_EQ(r.Kind, before[std::size_t(n)].Kind) << n;
        EXPECT_EQ(r.P[1], before[std::size_t(n)].P[1]) << n;
        EXPECT_TRUE(Pane(n).WinTitleCanvas->isVisible()) << n;
    }
}

TEST_F(PaneArrangementTest, PaneThreeBeyondTheRightEdgeUnderTopRowNine)
{
    ClearPage(1);
    SetPaneDefinition(1, 3, PaneKind::BalanceChart, -9999, 0, 0, 0, 0, QString());
    // Row 1 split where the two-pane lower rows are: pane 3 is shown but lies
    // at the window's right edge.
    SetPageLayout(1, {3, 2, 9});
    ShowPage(1);
    const DashboardGeometryRecord& g = Window().DashboardGeometry;
    EXPECT_EQ(g.X12, Window().InnerSize().width());
    const Box b = PaneBox(3);
    EXPECT_EQ(b.left, g.X12 + 7);
    EXPECT_EQ(b.width, 0);
    // Shown by the layout test (TopRowPanes > 2), with no width.
    ASSERT_TRUE(LayoutShowsPane(1, 3));
    EXPECT_EQ(Pane(3).WinTitleCanvas->geometry(), QRect(b.left, b.top - 21, 0, 20));
    EXPECT_EQ(Pane(3).GCanvas->geometry(), QRect(b.left, b.top, 2, b.height));
    EXPECT_GE(Pane(3).GCanvas->x(), Window().InnerSize().width());
}

TEST_F(PaneArrangementTest, ASplitterDraggedWithTheMouseReArrangesItsRow)
{
    ShowPage(1);
    std::vector<std::pair<int, QString>> probed;
    PaneArrangement().Probe = [&probed](int pane, const QString& what) { probed.push_back({pane, what}); };
    QWidget* grip = Window().SplitterGrips[std::size_t(Splitter::X2)];
    const int oldLeft = PaneBox(5).left;
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseMove(grip, QPoint(-60, 5));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(-60, 5));
    Settle();
    PaneArrangement().Probe = nullptr;
    // Row 2 only: pane 4's pie and pane 5's bars drawn again at their new places.
    const std::vector<std::pair<int, QString>> expected = {{4, QStringLiteral("DrawPeriodPiePane")},
                                                           {5, QStringLiteral("DrawMonthlyBarsPane")}};
    EXPECT_EQ(probed, expected);
    EXPECT_EQ(PaneBox(5).left, oldLeft - 60);
    ExpectPagePlaced(1);
    EXPECT_EQ(Pane(4).GCanvas->width(), PaneBox(4).width + 2);
}

// A pane whose record became another kind shows only the new kind's
// control once its page is arranged again (here when the window is
// resized): nothing of the old kind is left under it.
TEST_F(PaneArrangementTest, APaneTurnedIntoAnotherKindShowsNothingOfItsOldKind)
{
    ClearPage(1);
    SetPageLayout(1, {2, 1, 1});
    fund_fixture::WriteFunds({{153, 1, 0, QStringLiteral("Harbor Gold")}});
    fund_fixture::WriteYields({{153, 2003, 0.10f}, {153, 2004, 0.05f}});
    struct Definition {
        quint8 kind;
        qint32 p1;
        QString text;
    };
    struct Change {
        Definition from;
        Definition to;
    };
    const QString site = QStringLiteral("https://news.example/today");
    const Change changes[] = {
        {{PaneKind::DataGrid, 6, {}}, {PaneKind::FundYieldBars, 153, {}}},
        {{PaneKind::FundYieldBars, 153, {}}, {PaneKind::CategoryTree, 0, {}}},
        {{PaneKind::CategoryTree, 0, {}}, {PaneKind::DataGrid, 6, {}}},
        {{PaneKind::WebPage, 1, site}, {PaneKind::PeriodPie, 999, {}}},
    };
    const auto control = [this](quint8 kind) -> QWidget* {
        PaneControls& c = Pane(1);
        if (PaneUsesChartCanvas(kind)) {
            return c.GCanvas;
        }
        if (kind == PaneKind::CategoryTree) {
            return c.DataTreeView;
        }
        return kind == PaneKind::WebPage ? static_cast<QWidget*>(c.WebBrowser) : c.DataFlexGrid;
    };
    // As the layout chooser leaves the page: its splitters where the layout
    // puts them.
    SetDefaultSplitterRatios();
    ViewEnhancedClick();
    Settle();
    int width = 1000;
    for (const Change& change : changes) {
        SCOPED_TRACE(int(change.from.kind) * 1000 + change.to.kind);
        SetPaneDefinition(1, 1, change.from.kind, change.from.p1, 1, 0, 2, 0, change.from.text);
        ClickViewButton(2);
        ClickViewButton(1);
        ASSERT_EQ(Window().MainView, 1);
        ASSERT_TRUE(control(change.from.kind)->isVisible());

        SetPaneDefinition(1, 1, change.to.kind, change.to.p1, 1, 0, 2, 0, change.to.text);
        const int titleWidth = Pane(1).WinTitleCanvas->width();
        width = width == 1000 ? 1040 : 1000;
        Window().resize(width, 720);
        Settle();
        // The resize arranged the page again.
        ASSERT_NE(Pane(1).WinTitleCanvas->width(), titleWidth);
        EXPECT_FALSE(control(change.from.kind)->isVisible());
        EXPECT_TRUE(control(change.to.kind)->isVisible());
        ExpectPagePlaced(1);
        if (change.from.kind == PaneKind::DataGrid) {
            KeepPicture(QStringLiteral("dashboard_grid_turned_chart.png"));
        }
    }
}

// ---------------------------------------------------------------------------
// Right to left and a language change.

TEST_F(PaneArrangementTest, RightToLeftMirrorsTheTitleAndTheChartCanvas)
{
    FoundationUi().RightToLeftLayout = true;
    std::map<int, QList<QRect>> places;
    const std::map<int, QStringList> titles = TitleTextsOf([this] { ShowPage(1); }, &places);
    const QString text = GetCategoryName(999);
    ASSERT_FALSE(places[1].isEmpty());
    const int width = PaneBox(1).width;
    EXPECT_EQ(places[1].last().x(), width - GetTextWidth(text) - 23);
    EXPECT_EQ(titles.at(1).last(), text);
    // The picture at the right end, nothing of it at the left.
    OVCanvas& title = *Pane(1).WinTitleCanvas;
    EXPECT_EQ(title.Pixel(width - 21 + 10, 4), Colour(Picture(QStringLiteral("ImgHappy.png")), 10, 4));
    EXPECT_NE(title.Pixel(10, 4), Colour(Picture(QStringLiteral("ImgHappy.png")), 10, 4));
    EXPECT_TRUE(Pane(1).GCanvas->RightToLeft());
    KeepPicture(QStringLiteral("dashboard_page1_rtl.png"));
    FoundationUi().RightToLeftLayout = false;
    ShowPage(1);
    EXPECT_FALSE(Pane(1).GCanvas->RightToLeft());
    EXPECT_EQ(title.Pixel(10, 4), Colour(Picture(QStringLiteral("ImgHappy.png")), 10, 4));
}

TEST_F(PaneArrangementTest, ALanguageChangePreparesRefillsAndArrangesThePageWithoutReloadingWebPanes)
{
    ClearPage(1);
    SetPaneDefinition(1, 1, PaneKind::DataGrid, 6, 1, 0, 0, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::WebPage, 1, 0, 0, 0, 0, QStringLiteral("https://news.example/today"));
    SetPaneDefinition(1, 4, PaneKind::PeriodPie, 999, 0, 0, 0, 0, QString());
    ShowPage(1);
    std::vector<std::pair<int, QString>> probed;
    PaneArrangement().Probe = [&probed](int pane, const QString& what) { probed.push_back({pane, what}); };
    ApplyLanguageChange();
    Settle();
    PaneArrangement().Probe = nullptr;
    const std::vector<std::pair<int, QString>> expected = {
        // The drawing area laid out again for the menu bar's new face, as
        // after a resize: the page's charts drawn at their places.
        {3, QStringLiteral("DrawEmptyPane")},
        {4, QStringLiteral("DrawPeriodPiePane")},
        {5, QStringLiteral("DrawEmptyPane")},
        {6, QStringLiteral("DrawEmptyPane")},
        {7, QStringLiteral("DrawEmptyPane")},
        // The set-up.
        {1, QStringLiteral("SetupBalancesGridPane")},
        // The grids refilled: the balances pane re-arranged with refresh.
        {1, QStringLiteral("FillBalancesGridPane")},
        // The page arranged without refresh: charts only, the web page kept.
        {3, QStringLiteral("DrawEmptyPane")},
        {4, QStringLiteral("DrawPeriodPiePane")},
        {5, QStringLiteral("DrawEmptyPane")},
        {6, QStringLiteral("DrawEmptyPane")},
        {7, QStringLiteral("DrawEmptyPane")},
    };
    EXPECT_EQ(probed, expected);
}

// ---------------------------------------------------------------------------
// The panes only the dashboard draws.

class DrawnPanesTest : public PaneArrangementTest {
protected:
    void SetUp() override
    {
        PaneArrangementTest::SetUp();
        ClearPage(1);
        SetPageLayout(1, {2, 1, 1});
    }
    OVCanvas& Chart() { return *Pane(1).GCanvas; }
    // The height of bar slot i of n in its middle column, negative below
    // the baseline: to its outline's farthest row, its middle filled with
    // the colour (0 when it is not).
    int BarHeight(int i, int n, qint32 colour)
    {
        const OVCanvas& c = Chart();
        const int x = (c.width() - 3) / n * i + 3 + (c.width() - 3) / n / 2;
        const int baseline = RoundHalfEvenToInt(c.height() / 2.0);
        int height = 0;
        for (int y = 5 + FoundationUi().TextHeight + 1; y < baseline && height == 0; ++y) {
            height = c.Pixel(x, y) != kWhite ? baseline - y : 0;
        }
        for (int y = c.height() - 26; y > baseline && height == 0; --y) {
            height = c.Pixel(x, y) != kWhite ? -(y - baseline + 1) : 0;
        }
        return c.Pixel(x, baseline - height / 2) == colour ? height : 0;
    }
    int InkedPixels(const OVCanvas& canvas, QRect box, qint32 colour)
    {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                n += canvas.Pixel(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(DrawnPanesTest, TheSeriesGraphWithItsDateLabelAndWithout)
{
    money_test::AddRates(QStringLiteral("I0006"), {{DateSerial(2026, 1, 1), 100.0f},
                                                   {DateSerial(2026, 2, 1), 104.0f},
                                                   {DateSerial(2026, 3, 1), 102.0f}});
    SetPaneDefinition(1, 1, PaneKind::IndexGraph, 6, 0, 0, 3, 0, QString());
    QList<std::pair<QString, QRect>> texts;
    texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); });
    const QString label = FormatShortDate(DateSerial(2026, 1, 1)) + QLatin1Char('-') +
                          FormatShortDate(DateSerial(2026, 3, 1));
    const int width = Chart().width();
    ASSERT_TRUE(chart_test::Has(texts, label));
    for (const auto& t : texts) {
        if (t.first == label) {
            EXPECT_EQ(t.second.y(), 3);
            EXPECT_EQ(t.second.x(), Rnd((width - GetTextWidth(label)) / 2.0));
        }
    }
    // Bars in chart colour 3 inside the frame; the frame's dark edge.
    const qint32 colour = ChartColor(3);
    EXPECT_GT(InkedPixels(Chart(), QRect(3, 20, width - 6, Chart().height() - 23), colour), 50);
    EXPECT_EQ(Chart().Pixel(1, Chart().height() / 2), 0x808080);
    // The title names the index's item.
    const std::map<int, QStringList> titles = TitleTextsOf([] { ArrangePanes(1, 1, 1, false); });
    EXPECT_EQ(titles.at(1).last(), GetResourceText(0, 43) + QLatin1Char(' ') + GetItemName(6, 42));
    KeepPicture(QStringLiteral("dashboard_series_graph.png"));

    // A pane narrower than the label: the bars without it.
    Window().SplitterRatios.Main[1] = 0.92;
    texts = chart_test::TextsOn(&Chart(), [this] { LayoutDashboard(false); });
    ASSERT_LT(Chart().width(), GetTextWidth(label));
    EXPECT_FALSE(chart_test::Has(texts, label));
    EXPECT_GT(InkedPixels(Chart(), QRect(3, 3, Chart().width() - 6, Chart().height() - 6), colour), 0);
    Window().SplitterRatios.Main[1] = 0.5;

    // A series with no table: the two texts, no bars.
    SetPaneDefinition(1, 1, PaneKind::IndexGraph, 7, 0, 0, 3, 0, QString());
    texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); });
    EXPECT_TRUE(HasStartOf(texts, GetResourceText(61, 197)));
    EXPECT_FALSE(chart_test::Has(texts, label));
    EXPECT_EQ(InkedPixels(Chart(), QRect(3, 3, Chart().width() - 6, Chart().height() - 6), colour), 0);
    int firstTop = -1;
    int secondTop = -1;
    for (const auto& t : texts) {
        if (firstTop < 0 && GetResourceText(61, 197).startsWith(t.first)) {
            firstTop = t.second.y();
        }
        if (secondTop < 0 && GetResourceText(60, 39).startsWith(t.first)) {
            secondTop = t.second.y();
        }
    }
    EXPECT_EQ(firstTop, 20);
    EXPECT_GT(secondTop, firstTop + 10);
}

TEST_F(DrawnPanesTest, TheFundBarsWithTheMeasuresName)
{
    fund_fixture::WriteFunds({{153, 1, 0, QStringLiteral("Harbor Gold")}});
    fund_fixture::WriteYields({{153, 2003, 0.10f}, {153, 2004, 0.05f}, {153, 2005, 0.08f}});
    SetPaneDefinition(1, 1, PaneKind::FundYieldBars, 153, 1, 0, 2, 0, QString());
    std::map<int, QStringList> titles;
    QList<std::pair<QString, QRect>> texts;
    titles = TitleTextsOf([&] { texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); }); });
    const QString measure = GetResourceText(170, 1);
    bool found = false;
    for (const auto& t : texts) {
        if (t.first == measure) {
            found = true;
            EXPECT_EQ(t.second.x(), 10);
            EXPECT_EQ(t.second.y(), Chart().height() - 22);
        }
    }
    EXPECT_TRUE(found);
    // One pixel a percent point: the bars are 10, 5 and 8 pixels high.
    const qint32 colour = FundChartColor(Shell().ChartColors, 2);
    EXPECT_EQ(BarHeight(0, 3, colour), 10);
    EXPECT_EQ(BarHeight(1, 3, colour), 5);
    EXPECT_EQ(BarHeight(2, 3, colour), 8);
    for (const QString& value : {QStringLiteral("10%"), QStringLiteral("5%"), QStringLiteral("8%")}) {
        EXPECT_TRUE(chart_test::Has(texts, value)) << value.toStdString();
    }
    // The fund's group picture and name.
    EXPECT_EQ(titles.at(1).last(), GetResourceText(0, 46) + QLatin1Char(' ') + GetKupotGemelName(153));
    EXPECT_EQ(Pane(1).WinTitleCanvas->Pixel(6, 12), Colour(Picture(QStringLiteral("ImgCorvane.png")), 6, 12));
    KeepPicture(QStringLiteral("dashboard_fund_bars.png"));

    // Right to left: the name ends 10 pixels from the right edge.
    FoundationUi().RightToLeftLayout = true;
    texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); });
    for (const auto& t : texts) {
        if (t.first == measure) {
            EXPECT_EQ(t.second.x(), Chart().width() - 10 - GetTextWidth(measure));
        }
    }
}

// One pixel a percent point whatever the measure, a loss drawn below the
// baseline; a narrow slot's label is the rounded percentage.
TEST_F(DrawnPanesTest, TheFundBarsArePercentPointsWhateverTheMeasure)
{
    fund_fixture::WriteFunds({{154, 1, 0, QStringLiteral("Harbor Wide")}});
    QList<fund_fixture::Yield> yields;
    for (int year = 1990; year <= 2005; ++year) {
        yields << fund_fixture::Yield{154, year, year == 2000 ? -0.20f : 0.05f};
    }
    fund_fixture::WriteYields(yields);
    const qint32 colour = FundChartColor(Shell().ChartColors, 3);
    struct Case {
        qint32 measure;
        int year;      // the bar probed
        int height;    // in pixels, 0 for a bar below the baseline
        QString label; // its value label
    };
    // Compound: 1990 5 %, ... 1999 62.89 %, 2000 30.31 %, 2005 66.30 %.
    const int top = RoundHalfEvenToInt((std::pow(1.05, 15) * 0.8 - 1) * 100);
    const Case cases[] = {
        {1, 2000, 0, QStringLiteral("-20%")},
        {1, 2001, 5, QStringLiteral("5%")},
        {4, 2005, top, QStringLiteral("%1%").arg(top)},
        {4, 1990, 5, QStringLiteral("5%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measure * 10000 + c.year);
        SetPaneDefinition(1, 1, PaneKind::FundYieldBars, 154, c.measure, 0, 3, 0, QString());
        const auto texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); });
        const int slot = (Chart().width() - 3) / 16;
        ASSERT_GE(slot, 26);
        ASSERT_LE(slot, 40);
        if (c.height > 0) {
            EXPECT_EQ(BarHeight(c.year - 1990, 16, colour), c.height);
        } else {
            // Its value label lies over the lower part of a loss's bar.
            const int x = slot * (c.year - 1990) + 3 + slot / 2;
            const int baseline = RoundHalfEvenToInt(Chart().height() / 2.0);
            EXPECT_EQ(Chart().Pixel(x, baseline + 3), colour);
            EXPECT_EQ(Chart().Pixel(x, baseline - 3), kWhite);
        }
        EXPECT_TRUE(chart_test::Has(texts, c.label)) << c.label.toStdString();
    }
    KeepPicture(QStringLiteral("dashboard_fund_bars_compound.png"));
}

TEST_F(DrawnPanesTest, TheFundYieldsGridByYearWithTheBoldCompoundTotal)
{
    fund_fixture::WriteFunds({{153, 1, 0, QStringLiteral("Harbor Gold")}, {154, 1, 0, QStringLiteral("Other")}});
    fund_fixture::WriteYields({{153, 2003, 0.10f}, {153, 2004, -0.02f}, {153, 2010, 0.05f}, {154, 2004, 0.5f}});
    SetPaneDefinition(1, 1, PaneKind::FundYieldsGrid, 153, 0, 0, 0, 0, QString());
    SetupFinanceGridPane(*Pane(1).DataFlexGrid, 6);
    ShowPage(1);
    const FlexGrid& grid = Pane(1).DataFlexGrid->grid();
    // The price index: 2003 101.31086 -> 99.4 (-1.8862 %), 2004 99.4 -> 100.6 (+1.2072 %), 2010 none.
    const float f2003 = 1.0f + 0.10f - float(99.4 / 101.31086 - 1);
    const float f2004 = 1.0f - 0.02f - float(100.6 / 99.4 - 1);
    const float f2010 = 1.0f + 0.05f;
    const double total = double(f2003) * double(f2004) * double(f2010);
    const QList<QStringList> expected = {
        {QStringLiteral("2003"), FormatYieldPercent(f2003)},
        {QStringLiteral("2004"), FormatYieldPercent(f2004)},
        {QStringLiteral("2010"), FormatYieldPercent(f2010)},
        {GetResourceText(3, 31), FormatYieldPercent(float(total))},
    };
    ASSERT_EQ(grid.rows(), 5);
    for (int r = 1; r < grid.rows(); ++r) {
        EXPECT_EQ((QStringList{grid.textMatrix(r, 0), grid.textMatrix(r, 1)}), expected[r - 1]) << r;
        EXPECT_EQ(grid.cellFontBold(r, 0), r == 4) << r;
        EXPECT_EQ(grid.cellFontBold(r, 1), r == 4) << r;
    }
    // Each arrangement fills it again, never twice over.
    ArrangePanes(1, 1, 1, false);
    EXPECT_EQ(grid.rows(), 5);
    // Every yield shown whole, the bold total's included, and the years
    // given the rest of the pane.
    {
        Settle();
        const platform::FlexGridView& view = *Pane(1).DataFlexGrid;
        QFont bold = view.font();
        bold.setBold(true);
        int widest = QFontMetrics(bold).horizontalAdvance(grid.textMatrix(4, 1));
        for (int r = 1; r < 4; ++r) {
            widest = std::max(widest, view.fontMetrics().horizontalAdvance(grid.textMatrix(r, 1)));
        }
        EXPECT_GE(view.columnWidth(1), widest);
        const QRect cell = view.visualRect(view.model()->index(0, 1));
        EXPECT_TRUE(view.viewport()->rect().contains(cell)) << cell.x() << "+" << cell.width();
        // Within the margin the width rule keeps.
        EXPECT_GE(cell.right(), view.viewport()->width() - 10) << cell.right() << " of " << view.viewport()->width();
        EXPECT_GT(view.columnWidth(0), view.columnWidth(1));
    }
    KeepPicture(QStringLiteral("dashboard_fund_yields_grid.png"));

    // A fund with no yields: only the bold total of 0 %.
    SetPaneDefinition(1, 1, PaneKind::FundYieldsGrid, 999, 0, 0, 0, 0, QString());
    ArrangePanes(1, 1, 1, false);
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(1, 1), FormatYieldPercent(1.0f));
    EXPECT_TRUE(grid.cellFontBold(1, 0));

    // No yields to show, the table emptied or gone: the pane says where
    // they come from in the grid's place, and shows the grid again once
    // yields are there.
    SetPaneDefinition(1, 1, PaneKind::FundYieldsGrid, 153, 0, 0, 0, 0, QString());
    fund_fixture::WriteYields({});
    bool removed = false;
    for (const bool gone : {false, true}) {
        if (gone) {
            AFCoreDatabase::DeleteDatabase(TablePath(kKupotGemelYieldsFileName, true), removed);
            ASSERT_TRUE(removed);
        }
        const auto texts = chart_test::TextsOn(&Chart(), [] { ArrangePanes(1, 1, 1, false); });
        Settle();
        EXPECT_FALSE(Pane(1).DataFlexGrid->isVisible()) << gone;
        EXPECT_TRUE(Chart().isVisible()) << gone;
        QStringList words;
        for (const auto& t : texts) {
            words << t.first;
        }
        const QString drawn = words.join(QLatin1Char(' ')).simplified();
        EXPECT_TRUE(drawn.contains(QStringLiteral("KupotGemelYields.pdb"))) << drawn.toStdString();
        EXPECT_TRUE(drawn.contains(FinanceDataPageAddress())) << drawn.toStdString();
    }
    KeepPicture(QStringLiteral("dashboard_fund_yields_grid_no_yields.png"));
    fund_fixture::WriteYields({{153, 2003, 0.10f}});
    ArrangePanes(1, 1, 1, false);
    Settle();
    EXPECT_TRUE(Pane(1).DataFlexGrid->isVisible());
    EXPECT_FALSE(Chart().isVisible());
    EXPECT_EQ(grid.rows(), 3);
}

TEST_F(DrawnPanesTest, AnAccountsPaneTitleNamesAnAccountTheAccountsListDoesNotHoldYet)
{
    // Added to the table directly, as an import or a sync adds one: the
    // accounts list filled at the start does not hold it.
    grid_panes_test::AddAccount(81, currency_, QStringLiteral("Current account"));
    ASSERT_TRUE(GetAccountListName(81).isEmpty());
    // One the list holds keeps the list's text.
    grid_panes_test::AddAccount(82, currency_, QStringLiteral("Savings in the table"));
    Window().PopupList(2).addItem(QStringLiteral("Savings"), 82);

    const QString payments = GetResourceText(0, 2) + QLatin1Char(' ');
    const QString balances = GetResourceText(61, 193) + QLatin1Char(' ');
    const struct {
        qint32 kind;
        qint32 account;
        QString title;
    } cases[] = {
        {PaneKind::PaymentsList, 81, payments + QStringLiteral("Current account")},
        {PaneKind::PaymentsList, 82, payments + QStringLiteral("Savings")},
        {PaneKind::PaymentsList, 83, payments},  // no such account
        {PaneKind::BalanceChart, 81, balances + QStringLiteral("Current account")},
        {PaneKind::BalanceChart, 82, balances + QStringLiteral("Savings")},
    };
    for (const auto& c : cases) {
        SetPaneDefinition(1, 1, c.kind, c.account, 0, 0, 0, 0, QString());
        EXPECT_EQ(GetPaneTitle(1, 1).Text, c.title) << c.kind << " " << c.account;
    }
    // The title bar drawn with it.
    SetPaneDefinition(1, 1, PaneKind::PaymentsList, 81, 0, 0, 0, 0, QString());
    const std::map<int, QStringList> titles = TitleTextsOf([this] { ShowPage(1); });
    ASSERT_TRUE(titles.count(1));
    EXPECT_TRUE(titles.at(1).contains(payments + QStringLiteral("Current account"))) << titles.at(1).join('|').toStdString();
}

TEST_F(DrawnPanesTest, WebPanesLinkOnlyHttpAndHttpsAndReloadOnlyWhenRefreshing)
{
    struct Case {
        QString address;
        bool link;
    } cases[] = {
        {QStringLiteral("https://bank.example/login"), true},
        {QStringLiteral("http://news.example/?a=1&b=2"), true},
        // Not an address: shown as its text, never as markup.
        {QStringLiteral("https://bank.example/\"><b>x</b>"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("/home/user/page.htm"), false},
    };
    QLabel& browser = *Pane(1).WebBrowser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        SetPaneDefinition(1, 1, PaneKind::WebPage, 1, 0, 0, 0, 0, c.address);
        ShowPage(1);
        ArrangePagePanes(1, true);
        ASSERT_TRUE(browser.isVisible());
        ASSERT_GT(browser.width(), 100);
        EXPECT_EQ(browser.geometry(), QRect(PaneBox(1).left, PaneBox(1).top, PaneBox(1).width, PaneBox(1).height));
        openedUrls_.clear();
        if (c.link) {
            EXPECT_EQ(browser.textFormat(), Qt::RichText);
            EXPECT_EQ(browser.text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(c.address.toHtmlEscaped()));
        } else {
            EXPECT_EQ(browser.textFormat(), Qt::PlainText);
            EXPECT_EQ(browser.text(), c.address);
        }
        // A press on the label: the link opens in the user's browser, any other opens nothing.
        // Painted once, as a shown window is, so that the label has laid its text out.
        browser.grab();
        const QPoint centre = browser.rect().center();
        QTest::mouseClick(&browser, Qt::LeftButton, {}, centre);
        Settle();
        if (c.link) {
            ASSERT_EQ(openedUrls_.size(), 1);
            EXPECT_EQ(openedUrls_[0], QUrl(c.address));
        } else {
            EXPECT_TRUE(openedUrls_.isEmpty());
        }
    }

    // Without refresh the pane moves and keeps what it shows.
    SetPaneDefinition(1, 1, PaneKind::WebPage, 1, 0, 0, 0, 0, QStringLiteral("https://one.example/"));
    ArrangePagePanes(1, true);
    SetPaneDefinition(1, 1, PaneKind::WebPage, 1, 0, 0, 0, 0, QStringLiteral("https://two.example/"));
    browser.setText(QStringLiteral("marker"));
    Window().SplitterRatios.Main[1] = 0.4;
    LayoutDashboard(false);
    EXPECT_EQ(browser.text(), QStringLiteral("marker"));
    EXPECT_EQ(browser.x(), PaneBox(1).left);
    // With refresh it is cleared and loads the pane's address.
    ArrangePagePanes(1, true);
    EXPECT_TRUE(browser.text().contains(QStringLiteral("https://two.example/")));
    // Cleared: nothing; refreshed: the address it was sent to again.
    ClearWebPaneDocument(browser);
    EXPECT_TRUE(browser.text().isEmpty());
    RefreshWebPane(browser);
    EXPECT_TRUE(browser.text().contains(QStringLiteral("https://two.example/")));
    Window().SplitterRatios.Main[1] = 0.5;
}

TEST_F(DrawnPanesTest, AnEmptyPaneShowsItsHintUnlessItIsNarrow)
{
    QList<std::pair<QString, QRect>> texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); });
    EXPECT_FALSE(texts.isEmpty());
    const QString hint = GetResourceText(61, 183);
    EXPECT_TRUE(hint.startsWith(texts.first().first));
    EXPECT_EQ(texts.first().second.y(), 10);
    KeepPicture(QStringLiteral("dashboard_empty_panes.png"));
    // 13 pixels wide: a canvas of 15, the frame only.
    Window().SplitterRatios.Main[1] = 1.0 - 20.0 / Window().InnerSize().width();
    texts = chart_test::TextsOn(&Chart(), [] { LayoutDashboard(false); });
    ASSERT_LT(Chart().width(), 16);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(Chart().Pixel(1, 5), 0x808080);
    Window().SplitterRatios.Main[1] = 0.5;
}

TEST_F(DrawnPanesTest, APeriodPieDrawsUnderItsCategoryAndGivesTheFilterBack)
{
    ListFilterValues().CategoryFilter = 4242;
    SetPaneDefinition(1, 1, PaneKind::PeriodPie, 999, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 4, PaneKind::PeriodPie, 998, 3, 0, 0, 0, QString());
    QList<qint32> filters;
    PaneArrangement().Probe = [&filters](int, const QString& what) {
        if (what == QLatin1String("DrawPeriodPiePane")) {
            filters << ListFilterValues().CategoryFilter;
        }
    };
    ShowPage(1);
    PaneArrangement().Probe = nullptr;
    EXPECT_EQ(filters, (QList<qint32>{999, 998}));
    EXPECT_EQ(ListFilterValues().CategoryFilter, 4242);
}

}  // namespace

namespace {

// The pie's own monthly sums: a power of ten a month, so the total names the
// months of the period it was drawn for.
TEST_F(DrawnPanesTest, APeriodPieAndATreeTitleShowThePeriodOfTheirCodeOnTheClock)
{
    SetClockForTest(QDateTime(QDate(2024, 12, 15), QTime(10, 0)));
    Settings().AnalysisPeriodStart = DateSerial(2024, 7, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2025, 6, 30);
    // January 2026 lies in no period below.
    WritePie(90, 1000000, {1});
    chart_test::AddSums(1, {MSumRecord{DateSerial(2023, 6, 1), 90, 0, Amount(1), 1},
                            MSumRecord{DateSerial(2024, 1, 1), 90, 0, Amount(10), 1},
                            MSumRecord{DateSerial(2024, 11, 1), 90, 0, Amount(100), 1},
                            MSumRecord{DateSerial(2024, 12, 1), 90, 0, Amount(1000), 1},
                            MSumRecord{DateSerial(2025, 3, 1), 90, 0, Amount(10000), 1}});
    struct Case {
        qint32 code;
        qint32 first;
        qint32 last;
        QString title;
        qint64 total;
        int months;
        double start;
        double end;
    };
    const Case cases[] = {
        {1, 0, 0, QStringLiteral("1/2024-12/2024"), 1110, 12, DateSerial(2024, 1, 1), DateSerial(2024, 12, 1)},
        {2, 0, 0, QStringLiteral("1/2023-12/2023"), 1, 12, DateSerial(2023, 1, 1), DateSerial(2023, 12, 1)},
        {3, 0, 0, QStringLiteral("12/2024-12/2024"), 1000, 1, DateSerial(2024, 12, 1), DateSerial(2024, 12, 1)},
        {4, 0, 0, QStringLiteral("11/2024-11/2024"), 100, 1, DateSerial(2024, 11, 1), DateSerial(2024, 11, 1)},
        // The analysis period, for 0 and any code not listed.
        {0, 0, 0, QStringLiteral("7/2024-6/2025"), 11100, 12, DateSerial(2024, 7, 1), DateSerial(2025, 6, 30)},
        {7, 0, 0, QStringLiteral("7/2024-6/2025"), 11100, 12, DateSerial(2024, 7, 1), DateSerial(2025, 6, 30)},
        // Month numbers: June 2023 to January 2024, and from January 2000.
        {5, 2023 * 12 + 5, 2024 * 12, QStringLiteral("6/2023-1/2024"), 11, 8, DateSerial(2023, 6, 1),
         DateSerial(2024, 1, 31)},
        {5, 24 * 12, 24 * 12 + 2, QStringLiteral("1/2024-3/2024"), 10, 3, DateSerial(2024, 1, 1),
         DateSerial(2024, 3, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("code %1 %2..%3").arg(c.code).arg(c.first).arg(c.last).toStdString());
        SetPaneDefinition(1, 1, PaneKind::PeriodPie, 90, c.code, c.first, c.last, 0, QString());
        SetPaneDefinition(1, 4, PaneKind::CategoryTree, 1, c.code, c.first, c.last, 0, QString());
        QList<std::pair<QString, QRect>> texts;
        const std::map<int, QStringList> titles =
            TitleTextsOf([&] { texts = chart_test::TextsOn(&Chart(), [this] { ShowPage(1); }); });
        EXPECT_TRUE(chart_test::Has(texts, c.title));
        // The totals under the pie: T the period's, M its monthly share.
        const auto t = std::find_if(texts.begin(), texts.end(), [](const auto& x) { return x.first == "T"; });
        ASSERT_NE(t, texts.end());
        ASSERT_LT(std::next(t, 3), texts.end());
        EXPECT_EQ(std::next(t)->first, QString::number(c.total));
        EXPECT_EQ(std::next(t, 3)->first, QString::number(c.total / c.months));
        ASSERT_EQ(titles.count(4), 1u);
        EXPECT_TRUE(titles.at(4).last().endsWith(QLatin1Char(' ') + FormatMonthYear(c.start) + QLatin1Char('-') +
                                                 FormatMonthYear(c.end)))
            << titles.at(4).last().toStdString();
    }
}

}  // namespace

namespace {

// The layout chooser opened from the view bar: a two-row pick hides the
// bottom row's panes, a three-row pick brings them back as they were.
TEST_F(PaneArrangementTest, TheChoosersThreeRowPickShowsTheBottomPanesAgain)
{
    LoadPageStructure();
    const auto press = [this](QWidget* on, QPoint at) {
        QTest::mouseClick(on, Qt::LeftButton, {}, at);
        Settle();
    };
    press(Window().FB2Canvas, QPoint(6, 6));
    ASSERT_EQ(Window().MainView, 1);
    press(Window().FB2Canvas, QPoint(6, 6));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    const auto pick = [this, &press](int line, int column) {
        const WizardStateRecord& wz = WizardState();
        press(Window().DetailedCanvas, QPoint(wz.LayoutThumbsX + 40 * column + 10, wz.LayoutThumbsY + 35 * line + 10));
    };
    pick(1, 0);  // two rows of two
    ASSERT_EQ(GetPageLayout(1).Codes(), (std::array<quint8, 3>{2, 2, 9}));
    for (int n : {6, 7}) {
        EXPECT_FALSE(Pane(n).WinTitleCanvas->isVisible()) << n;
    }
    pick(1, 2);  // three rows of two
    ASSERT_EQ(GetPageLayout(1).Codes(), (std::array<quint8, 3>{3, 2, 9}));
    ExpectPagePlaced(1);
    KeepPicture(QStringLiteral("dashboard_three_rows_picked.png"));
}

}  // namespace
