// Dashboard pages on the X server, chosen with presses on the view bar: a
// page of seven panes of different kinds (a pie, monthly bars, a category
// tree, a balance chart, the balances, a web page and an index graph) and a
// second one with the remaining kinds (the payments, actions, rates and fund
// yields grids, fund bars, a graph without data and an empty pane). The
// window shows what the panes drew, each pane's title and content in its
// place. Page 1's Expenses pie in five languages, at the first run's window
// and at 900 pixels wide: every slice label drawn reaches the window whole.
#include "display_fixture.h"
#include "screen_reader.h"

#include "../analysis/widgets/chart_test_support.h"
#include "../analysis/widgets/grid_panes_test_support.h"
#include "../money/money_test_support.h"
#include "../support/fund_table_support.h"
#include "../support/language_table_support.h"

#include "analysis/dashboard_records.h"
#include "analysis/fund_yields.h"
#include "analysis/widgets/chart_frame.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "money/rates.h"
#include "platform/ui/flex_grid.h"
#include "platform/widgets/flex_grid_view.h"
#include "foundation/ui_state.h"
#include "shell/frm_main.h"
#include "shell/language_change.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include <QDateTime>
#include <QLabel>
#include <QTreeWidget>

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

constexpr qint32 kHousehold = 1090;
constexpr qint32 kCurrent = 81;
constexpr qint32 kFund = 153;
constexpr int kViewButtonPitch = 34;

class DashboardDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        SetClockForTest(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        ResizeWindow(1200, 800);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        SettingsState& s = Settings();
        currency_ = s.DisplayCurrencyID;
        s.HomeCurrencyID = s.SecondAmountCurrencyID = currency_;
        s.AnalysisPeriodStart = DateSerial(2026, 1, 1);
        s.AnalysisPeriodEnd = DateSerial(2026, 12, 31);
        s.ColorDisplay = true;
    }
    void TearDown() override
    {
        ClearClockForTest();
        DisplayTest::TearDown();
    }

    PaneControls& Pane(int n) { return Window().Panes[std::size_t(n - 1)]; }

    void ChoosePage(int page)
    {
        // Right to left the view bar runs from the right.
        const int x = (page - 1) * kViewButtonPitch + 10;
        Click(Window().FB2Canvas,
              QPoint(FoundationUi().RightToLeftLayout ? Window().FB2Canvas->width() - 1 - x : x, 10));
        ASSERT_EQ(Window().MainView, page);
    }

    // The control's pixels in the server's picture of the window.
    QImage ShownOf(const QWidget* control)
    {
        return LastShown().copy(QRect(control->mapTo(&Window(), QPoint(0, 0)), control->size()));
    }

    static int PixelsOf(const QImage& picture, qint32 colour)
    {
        const QRgb rgb = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                n += (picture.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) ? 1 : 0;
            }
        }
        return n;
    }

    // Pixels neither white nor the frame's grey: drawn text, lines or bars.
    static int InkOf(const QImage& picture)
    {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                n += qGray(p) < 100 ? 1 : 0;
            }
        }
        return n;
    }

    // Every pane of the page shown with its title bar and the title's
    // picture at the left end; the pictures as shown.
    std::vector<QImage> ExpectEveryPaneShownWithATitle(int page)
    {
        std::vector<QImage> pictures;
        for (int n = 1; n <= kPanesPerPage; ++n) {
            SCOPED_TRACE(QStringLiteral("page %1 pane %2").arg(page).arg(n).toStdString());
            PaneControls& c = Pane(n);
            EXPECT_TRUE(c.WinTitleCanvas->isVisible());
            EXPECT_GT(c.WinTitleCanvas->width(), 100);
            pictures.push_back(ShownOf(c.WinTitleCanvas).copy(0, 0, 21, 20));
            EXPECT_GT(InkOf(pictures.back()), 5);
        }
        return pictures;
    }

    // The household's categories with their monthly sums, an account with
    // its payments and actions, an index, rates and a fund's yields.
    void WriteHousehold()
    {
        // The household's categories and their monthly sums, January to June.
        CategoryRecord root;
        root.CategoryID = kHousehold;
        table_test::AddToTable(TableNumber::Categories, root);
        chart_test::AddCategoryName(kHousehold, QStringLiteral("Household"));
        const QStringList subs = {QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Travel")};
        QList<MSumRecord> sums;
        for (int month = 1; month <= 6; ++month) {
            double own = 0;
            for (int i = 0; i < subs.size(); ++i) {
                const qint32 id = kHousehold * 100 + i + 1;
                const double amount = 100.0 * (i + 1) + 20 * month;
                own += amount;
                sums << MSumRecord{DateSerial(2026, month, 1), id, 0,
                                   QStringLiteral("c %1 t0 %2").arg(currency_).arg(amount), 1};
            }
            sums << MSumRecord{DateSerial(2026, month, 1), kHousehold, 0,
                               QStringLiteral("c %1 t0 %2").arg(currency_).arg(own), 3};
        }
        for (int i = 0; i < subs.size(); ++i) {
            CategoryRecord sub;
            sub.CategoryID = kHousehold * 100 + i + 1;
            sub.CategoryFatherID = kHousehold;
            sub.Order = qint16(i + 1);
            table_test::AddToTable(TableNumber::Categories, sub);
            chart_test::AddCategoryName(sub.CategoryID, subs[i]);
        }
        chart_test::AddSums(1, sums);

        // An account with a balance and a payment every nine days.
        grid_panes_test::AddAccount(kCurrent, currency_, QStringLiteral("Current account"));
        QList<PaymentRecord> payments;
        for (int k = 0; k < 20; ++k) {
            payments << money_test::Payment(DateSerial(2026, 4, 3) + 9 * k, k % 3 == 0 ? 2500 : -610.5 - 10 * k,
                                            currency_);
        }
        money_test::AddPayments(kCurrent, payments);
        money_test::AddBalance(kCurrent, DateSerial(2026, 4, 1), 1500);
        grid_panes_test::AddAction(1, DateSerial(2026, 4, 3), 2500, currency_, kCurrent, QStringLiteral("Salary"));
        grid_panes_test::AddAction(2, DateSerial(2026, 4, 12), -620.5, currency_, kCurrent, QStringLiteral("Rent"));
        money_test::AddRates(QStringLiteral("I0006"), {{DateSerial(2026, 1, 1), 100.0f},
                                                       {DateSerial(2026, 2, 1), 104.0f},
                                                       {DateSerial(2026, 3, 1), 102.0f},
                                                       {DateSerial(2026, 4, 1), 107.5f}});
        money_test::AddRates(RatesTableName(currency_, 978, 1),
                             {{DateSerial(2026, 5, 1), 3.75f}, {DateSerial(2026, 5, 8), 3.8125f}});
        fund_fixture::WriteFunds({{kFund, 1, 0, QStringLiteral("Harbor Gold")}});
        fund_fixture::WriteYields({{kFund, 2003, 0.10f}, {kFund, 2004, 0.05f}, {kFund, 2005, 0.08f}});
    }

    // Page 1: a pie, monthly bars, a category tree, a balance chart, the
    // balances, a web page and an index graph; page 2: the payments,
    // actions, rates and fund yields grids, fund bars, a graph without data
    // and an empty pane; three panes in the top row of each.
    void SetTwoPages()
    {
        using namespace PaneKind;
        const std::array<quint8, 3> sevenPanes = {3, 2, 3};
        SetPaneDefinition(1, 1, PeriodPie, kHousehold, 1, 0, 0, 0, QString());
        SetPaneDefinition(1, 2, MonthlyBars, kHousehold, 3, 2, 0, 0, QString());
        SetPaneDefinition(1, 3, CategoryTree, 2, 1, 0, 0, 0, QString());
        SetPaneDefinition(1, 4, BalanceChart, -9999, 3, qint32(DateSerial(2026, 4, 1)), 0, 0, QString());
        SetPaneDefinition(1, 5, DataGrid, 6, 1, 0, 0, 0, QString());
        SetPaneDefinition(1, 6, WebPage, 1, 0, 0, 0, 0, QStringLiteral("https://finance-news.example/today"));
        SetPaneDefinition(1, 7, IndexGraph, 6, 0, 0, 5, 0, QString());
        SetPageLayout(1, sevenPanes);
        SetPaneDefinition(2, 1, PaymentsList, kCurrent, 0, 0, 0, 0, QString());
        SetPaneDefinition(2, 2, DataGrid, 3, 0, 0, 0, 0, QString());
        SetPaneDefinition(2, 3, Empty, 0, 0, 0, 0, 0, QString());
        SetPaneDefinition(2, 4, RatesGrid, currency_, 978, 1, 0, 0, QString());
        SetPaneDefinition(2, 5, FundYieldBars, kFund, 1, 0, 2, 0, QString());
        SetPaneDefinition(2, 6, FundYieldsGrid, kFund, 0, 0, 0, 0, QString());
        SetPaneDefinition(2, 7, StockGraph, 77, 0, 0, 4, 0, QString());
        SetPageLayout(2, sevenPanes);
        // As the layout chooser leaves them: three panes in the top row.
        SetDefaultSplitterRatios();
    }

    qint32 currency_ = 0;
};

TEST_F(DashboardDisplayTest, TwoPagesOfEveryPaneKindReachTheWindowAsTheyAreDrawn)
{
    WriteHousehold();
    SetTwoPages();

    ChoosePage(1);
    ASSERT_TRUE(Shows(QStringLiteral("page 1")));
    SaveServerPicture(QStringLiteral("dashboard_page_of_seven_kinds"));
    ExpectEveryPaneShownWithATitle(1);
    // What a person sees in each pane: the pie's slices, the bars, the
    // tree's and the grid's rows, the green days, the link, the index.
    EXPECT_GT(PixelsOf(ShownOf(Pane(1).GCanvas), ChartColor(1)), 100);
    EXPECT_GT(PixelsOf(ShownOf(Pane(2).GCanvas), ChartColor(3)), 100);
    ASSERT_TRUE(Pane(3).DataTreeView->isVisible());
    // The household's total of the year: 6 x (100 + 200 + 300) + 3 x 20 x 21.
    const QList<QTreeWidgetItem*> household =
        Pane(3).DataTreeView->findItems(QStringLiteral("Household"), Qt::MatchStartsWith);
    ASSERT_EQ(household.size(), 1);
    EXPECT_TRUE(household[0]->text(0).contains(QStringLiteral("4860"))) << household[0]->text(0).toStdString();
    EXPECT_GT(InkOf(ShownOf(Pane(3).DataTreeView)), 50);
    EXPECT_GT(PixelsOf(ShownOf(Pane(4).GCanvas), 0x00FF00), 50);
    ASSERT_TRUE(Pane(5).DataFlexGrid->isVisible());
    EXPECT_EQ(Pane(5).DataFlexGrid->grid().textMatrix(1, 0), QStringLiteral("Current account"));
    EXPECT_GT(InkOf(ShownOf(Pane(5).DataFlexGrid)), 50);
    ASSERT_TRUE(Pane(6).WebBrowser->isVisible());
    EXPECT_TRUE(Pane(6).WebBrowser->text().contains(QStringLiteral("https://finance-news.example/today")));
    EXPECT_GT(InkOf(ShownOf(Pane(6).WebBrowser)), 20);
    EXPECT_GT(PixelsOf(ShownOf(Pane(7).GCanvas), ChartColor(5)), 50);

    ChoosePage(2);
    ASSERT_TRUE(Shows(QStringLiteral("page 2")));
    SaveServerPicture(QStringLiteral("dashboard_page_of_the_other_kinds"));
    ExpectEveryPaneShownWithATitle(2);
    // Nothing of page 1 stays over page 2.
    EXPECT_FALSE(Pane(3).DataTreeView->isVisible());
    EXPECT_FALSE(Pane(6).WebBrowser->isVisible());
    for (int n : {1, 2, 4, 6}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Pane(n).DataFlexGrid->isVisible());
        EXPECT_GE(Pane(n).DataFlexGrid->grid().rows(), 2);
        EXPECT_GT(InkOf(ShownOf(Pane(n).DataFlexGrid)), 50);
    }
    EXPECT_GT(InkOf(ShownOf(Pane(3).GCanvas)), 20) << "the empty pane's hint";
    EXPECT_GT(PixelsOf(ShownOf(Pane(5).GCanvas), FundChartColor(Shell().ChartColors, 2)), 50);
    EXPECT_GT(InkOf(ShownOf(Pane(7).GCanvas)), 50) << "the no-data texts";
}

TEST_F(DashboardDisplayTest, PageOneInARightToLeftLanguageReachesTheWindowMirrored)
{
    WriteHousehold();
    SetTwoPages();
    table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    ChoosePage(1);
    ASSERT_TRUE(Shows(QStringLiteral("page 1")));
    const std::vector<QImage> pictures = ExpectEveryPaneShownWithATitle(1);
    Settings().LanguageName = QStringLiteral("Hebrew");
    ApplyLanguageChange();
    ASSERT_TRUE(FoundationUi().RightToLeftLayout);
    ASSERT_TRUE(Shows(QStringLiteral("page 1 in Hebrew")));
    SaveServerPicture(QStringLiteral("dashboard_page_of_seven_kinds_rtl"));
    // Each title's picture at the right end now, the text left of it.
    for (int n = 1; n <= kPanesPerPage; ++n) {
        SCOPED_TRACE(n);
        const QImage title = ShownOf(Pane(n).WinTitleCanvas);
        EXPECT_EQ(title.copy(title.width() - 21, 0, 21, 20), pictures[std::size_t(n - 1)]);
        EXPECT_NE(title.copy(0, 0, 21, 20), pictures[std::size_t(n - 1)]);
    }
    for (int n : {1, 2, 4, 7}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Pane(n).GCanvas->RightToLeft());
    }
    EXPECT_EQ(Pane(5).DataFlexGrid->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(Pane(3).DataTreeView->layoutDirection(), Qt::RightToLeft);
    // The pie and the bars are drawn as before, in their colours.
    EXPECT_GT(PixelsOf(ShownOf(Pane(1).GCanvas), ChartColor(1)), 100);
    EXPECT_GT(PixelsOf(ShownOf(Pane(2).GCanvas), ChartColor(3)), 100);

    Settings().LanguageName = QStringLiteral("English");
    ApplyLanguageChange();
    ASSERT_TRUE(Shows(QStringLiteral("page 1 in English again")));
    EXPECT_EQ(ExpectEveryPaneShownWithATitle(1), pictures);
}

struct PieLanguage {
    const char* language;
    bool defaultSize;  // the first run's window, else 900 pixels wide
};

class DashboardPieLanguagesTest : public DashboardDisplayTest, public ::testing::WithParamInterface<PieLanguage> {
protected:
    // The first sub-categories of the built-in expenses, each with a
    // year's sum in the display currency, and the root with their total.
    std::vector<qint32> WriteExpenses()
    {
        constexpr qint32 kExpenseRoot = 998;
        std::vector<qint32> children;
        EXPECT_TRUE(OpenCategoriesDatabase(OpenModeRead));
        for (bool on = db::MoveFirst(DataStore().CategoriesHandle); on && children.size() < 4;
             on = db::MoveNext(DataStore().CategoriesHandle)) {
            CategoryRecord c;
            if (ReadCategoryRecord(c) && c.CategoryFatherID == kExpenseRoot) {
                children.push_back(c.CategoryID);
            }
        }
        CloseCategoriesDatabase();
        QList<MSumRecord> sums;
        double total = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const double amount = -100.0 * double(children.size() - i);
            total += amount;
            sums << MSumRecord{DateSerial(2026, 3, 1), children[i], 0,
                               QStringLiteral("c %1 t0 %2").arg(currency_).arg(amount), 1};
        }
        sums << MSumRecord{DateSerial(2026, 3, 1), kExpenseRoot, 0,
                           QStringLiteral("c %1 t0 %2").arg(currency_).arg(total), int(children.size())};
        chart_test::AddSums(1, sums);
        SetPaneDefinition(1, 1, PaneKind::PeriodPie, kExpenseRoot, 1, 0, 0, 0, QString());
        return children;
    }
};

// The Expenses pie of page 1 in each language, at the window's first size
// and at 900 pixels: every slice label drawn reaches the window whole.
TEST_P(DashboardPieLanguagesTest, TheExpensesPiesLabelsReadWhole)
{
    const PieLanguage& l = GetParam();
    const QString language = QString::fromLatin1(l.language);
    const std::vector<qint32> children = WriteExpenses();
    ASSERT_EQ(children.size(), 4u);
    ASSERT_NO_FATAL_FAILURE(ShowInLanguageAt(language, l.defaultSize));
    OVCanvas& pie = *Pane(1).GCanvas;
    ScreenReader reader(pie);
    QStringList drawn;
    QObject::connect(&pie, &OVCanvas::TextDrawn, &pie, [&drawn](const QRect&, const QString& t) { drawn << t; });
    ChoosePage(1);
    ASSERT_TRUE(Shows(QStringLiteral("page 1")));
    const QString stem = QStringLiteral("dashboard_expenses_pie_%1_%2").arg(language, l.defaultSize ? u"default" : u"900");
    SaveServerPicture(stem);
    ASSERT_TRUE(pie.isVisible());
    QStringList read;
    for (const ShownText& t : reader.Read(LastShown(), Window().Inner->pos() + pie.mapTo(Window().Inner, QPoint(0, 0)))) {
        read << t.text;
    }
    // The labels drawn: lines of the sub-categories' names.
    QStringList names;
    for (const qint32 id : children) {
        names << GetCategoryName(id);
    }
    int labels = 0;
    for (const QString& text : drawn) {
        const QString line = text.trimmed();
        if (line.isEmpty() || !std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(line); })) {
            continue;
        }
        ++labels;
        EXPECT_TRUE(read.contains(text)) << line.toStdString() << " is drawn but not read whole; read: "
                                         << read.join(u'|').toStdString();
    }
    EXPECT_GE(labels, 1) << "no label drawn; drawn: " << drawn.join(u'|').toStdString();
    for (const QString& text : read) {
        EXPECT_FALSE(text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026))) << text.toStdString();
    }
}

const PieLanguage kPieLanguages[] = {
    {"English", true},  {"English", false}, {"German", true}, {"German", false}, {"Hebrew", true},
    {"Hebrew", false},  {"Japanese", true}, {"Japanese", false}, {"Arabic", true}, {"Arabic", false},
};

INSTANTIATE_TEST_SUITE_P(Languages, DashboardPieLanguagesTest, ::testing::ValuesIn(kPieLanguages),
                         [](const ::testing::TestParamInfo<PieLanguage>& info) {
                             return std::string(info.param.language) + (info.param.defaultSize ? "_default" : "_900");
                         });

}  // namespace
