// The chart screens in the real program: opened from the menu bar, redrawn
// after a resize, a scale press and a period arrow, on tables the test
// writes into the program's data folder.
#include "program_fixture.h"
#include "chart_test_support.h"

#include "wiring/layer_wiring.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/forecast_slots.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "table_test_support.h"
#include "../../money/money_test_support.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/widgets/canvas.h"
#include "lists/lists_state.h"
#include "lists/title_line.h"
#include "money/account_tables.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

constexpr qint32 kCategory = 9001;
constexpr qint32 kPerson = 7;

// Drives the program's window with menu choices and mouse events, then reads the result from the
// analysis state and from canvas pixels. White, 0xFFFFFF, counts as blank.
class ChartScreensTest : public chart_test::ChartProgramTest {
protected:
    // Kind 1 is used with category ids and kind 2 with person ids.
    static void AddSums(int kind, const QList<MSumRecord>& rows) { chart_test::AddSums(kind, rows); }


    // Writes a category with sums of 6000 and 2000 in January and February 2026, negative for sign
    // 2. Two further rows must stay out of the 2026 chart: 99999 of another category, and -2500 in
    // January 2027, which appears once the period is moved on.
    void WriteCategory(quint8 sign)
    {
        CategoryRecord c;
        c.CategoryID = kCategory;
        c.CategorySign = sign;
        c.MonthlyBudget = 10;
        table_test::AddToTable(TableNumber::Categories, c);
        AddSums(1, {MSumRecord{DateSerial(2026, 1, 1), kCategory, 0, Amount(sign == 2 ? -6000 : 6000), 3},
                    MSumRecord{DateSerial(2026, 2, 1), kCategory, 0, Amount(sign == 2 ? -2000 : 2000), 1},
                    MSumRecord{DateSerial(2026, 2, 1), 1, 0, Amount(99999), 1},
                    MSumRecord{DateSerial(2027, 1, 1), kCategory, 0, Amount(-2500), 1}});
    }

    qint32 At(int x, int y) { return Window().MainCanvas->Pixel(x, y); }
    // The middle of the bar's column, just above the axis (or below it).
    int MonthColumnX(int slot) const { return (slot - 1) * LayoutMetrics().MonthColumnWidth[0] + 16; }
    // The height of the slot's bar above the axis, as drawn.
    int BarHeight(int slot)
    {
        int h = 0;
        // Climbs from the pixel above the axis to the first white one. A bar below the axis
        // therefore measures 0 and has to be probed separately.
        while (ChartBottom() - 1 - h > 0 && At(MonthColumnX(slot), ChartBottom() - 1 - h) != 0xFFFFFF) {
            ++h;
        }
        return h;
    }

    void Resize(int width, int height)
    {
        Window().resize(width, height);
        Settle();
    }

    // Presses title item n, then the first category row of each level
    // down to one without children; the category chosen.
    qint32 ChooseFirstLeafCategory(int n)
    {
        // Item n lies between bounds n - 1 and n; the press goes halfway between them.
        const auto& b = TitleLine().TitleItemBounds;
        QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, QPoint((b[std::size_t(n - 1)] + b[std::size_t(n)]) / 2, 5));
        Settle();
        qint32 chosen = 0;
        // Choosing a row with children keeps a list open for the next level, and a leaf hides it,
        // which ends the loop. The cap of 6 levels keeps the test from looping on if the list
        // stays open.
        for (int level = 0; level < 6 && !Window().LS[0]->isHidden(); ++level) {
            const platform::ListControl& rows = Window().PopupList(0);
            int row = -1;
            for (int i = 0; i < rows.count() && row < 0; ++i) {
                // Rows whose data is 0 or less are passed over, as a category id is expected to be
                // positive.
                row = rows.itemData(i) > 0 ? i : -1;
            }
            // A level without such a row gives 0, which the caller's check for a positive leaf
            // reports.
            if (row < 0) {
                return 0;
            }
            chosen = rows.itemData(row);
            QListWidget& widget = *Window().LS[0];
            // visualItemRect is in viewport coordinates, so the press is sent to the viewport and
            // not to the list widget.
            QTest::mousePress(widget.viewport(), Qt::LeftButton, {}, widget.visualItemRect(widget.item(row)).center());
            Settle();
        }
        return chosen;
    }
};

TEST_F(ChartScreensTest, CategoryBarsOpenAtAScaleTheirHighestMonthNearlyFills)
{
    // Two months of a category; the bars' own direction is up (an expense's
    // sums are negative and drawn negated).
    struct Case {
        const char* label;
        quint8 sign;
        double first;
        double second;
    };
    // The first amount falls in March and the second in August. With sign 2 both are negated for
    // drawing, so -3000 rises above the axis and the refund of 700 goes below it.
    const Case cases[] = {
        {"505 of expenses in a month", 2, -505, -101},
        {"an income of 6000", 1, 6000, 2000},
        {"a quarter of a million spent", 2, -250000, -62500},
        {"a refund month below the axis", 2, -3000, 700},
    };
    qint32 id = kCategory + 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new id for each case, from 9101 on, keeps the sums of earlier cases out of the chart.
        ++id;
        CategoryRecord category;
        category.CategoryID = id;
        category.CategorySign = c.sign;
        table_test::AddToTable(TableNumber::Categories, category);
        AddSums(1, {MSumRecord{DateSerial(2026, 3, 1), id, 0, Amount(c.first), 1},
                    MSumRecord{DateSerial(2026, 8, 1), id, 0, Amount(c.second), 1}});
        ListFilterValues().CategoryFilter = id;
        OVCanvas* canvas = Window().MainCanvas;
        // The texts are caught while the screen opens, because the label of the value axis is read
        // from them below.
        const auto texts = chart_test::TextsOn(canvas, [this] { ChooseMenuItem(QStringLiteral("CategoriesBar")); });
        ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesBar);
        // The amounts as the bars show them: above 0 is upwards.
        const double high = c.sign == 2 ? -c.first : c.first;
        const double other = c.sign == 2 ? -c.second : c.second;
        const int room = ChartBottom() - LayoutMetrics().ListTop;
        // A round amount a pixel at or above the fitting one: at worst
        // about half the room.
        const int bar = BarHeight(3);
        EXPECT_GE(bar, room * 45 / 100) << "a month of " << high << " is " << bar << " of " << room << " pixels";
        EXPECT_LE(bar, room);
        if (other > 0) {
            // Bars are proportional to their amounts: 2000 beside 6000 must be a third as high.
            // The 1.5 pixels allow for rounding both bars.
            EXPECT_NEAR(BarHeight(8), bar * other / high, 1.5);
        } else {
            EXPECT_EQ(BarHeight(8), 0);
            // A bar below the axis covers at most three rows, from ChartBottom() to two below it,
            // so this is the last row it can reach.
            EXPECT_NE(At(MonthColumnX(8), ChartBottom() + 2), 0xFFFFFF);
        }
        // The amount at the top of the value axis is of the chart's size.
        const auto label = std::find_if(texts.begin(), texts.end(), [](const auto& t) {
            bool number = false;
            t.first.toDouble(&number);
            return number && t.second.left() == 16 && t.second.top() <= LayoutMetrics().ListTop;
        });
        ASSERT_NE(label, texts.end());
        const double top = label->first.toDouble();
        EXPECT_GE(top, high);
        // The upper bound goes with the least bar height: a bar of 45 % of the room puts the top
        // of the axis at about 1 / 0.45, or 2.2 times, its amount.
        EXPECT_LE(top, 2.2 * high) << label->first.toStdString();
        if (id == kCategory + 101) {
            SaveWindowPicture(QStringLiteral("chart_bars_505.png"));
        }
    }
}

TEST_F(ChartScreensTest, CategoryBarsFromTheMenuRedrawnAfterAResizeAScalePressAndAPeriodArrow)
{
    WriteCategory(1);
    ListFilterValues().CategoryFilter = kCategory;
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesBar);
    // A reference, so the checks after the scale press and the period arrow read the current slots
    // through it.
    const AnalysisStateRecord& a = AnalysisState();
    EXPECT_EQ(a.ChartColumnCount, 12);
    // Slot 1 is January, the first month of the period. February must show 2000 without the other
    // category's 99999.
    EXPECT_EQ(a.ChartValues[1], 6000);
    EXPECT_EQ(a.ChartValues[2], 2000);
    EXPECT_EQ(a.ChartValues[3], 0);
    EXPECT_EQ(BarHeight(3), 0);
    EXPECT_NEAR(BarHeight(2), BarHeight(1) / 3.0, 1.5);
    SaveWindowPicture(QStringLiteral("chart_categories_bars.png"));

    Resize(760, 520);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesBar);
    // Read after the resize, because the step expected from the button depends on the scale in
    // force at that moment.
    const int fitted = Settings().ViewScalePercent;
    const int tall = BarHeight(1);
    EXPECT_GE(tall, (ChartBottom() - LayoutMetrics().ListTop) * 45 / 100);

    // The raising button lowers the bars by one step of the scale.
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(6, ChartMiddle() - 10));
    Settle();
    // The scale moves by 10 below 100 and by 100 from there on: 90 becomes 100, and 100 becomes
    // 200.
    const int raised = fitted < 100 ? fitted + 10 : fitted + 100;
    EXPECT_EQ(Settings().ViewScalePercent, raised);
    // The scale is the amount one pixel stands for: 6000 is 60 pixels high at 100 and 30 at 200.
    EXPECT_NEAR(BarHeight(1), 6000.0 / raised, 1);
    EXPECT_LT(BarHeight(1), tall);

    // The next period holds only January's -2500: a bar below the axis.
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(Shell().ScreenSize.width() - 5, 110));
    Settle();
    EXPECT_EQ(Settings().ListPeriodStart, DateSerial(2027, 1, 1));
    // The move goes a whole period ahead, so slot 1 is now January 2027.
    EXPECT_EQ(a.ChartValues[1], -2500);
    EXPECT_EQ(a.ChartValues[2], 0);
    EXPECT_NE(At(MonthColumnX(1), ChartBottom() + 2), 0xFFFFFF);

    // The list's bottom edge dragged up to y 250: the chart is drawn on the
    // new bottom and its buttons answer where they are drawn.
    const int oldBottom = ChartBottom();
    const int edge = LayoutMetrics().ListBottom;
    // The drag starts exactly on the bottom edge and passes a point halfway, so that the program
    // sees a movement and not just a press and a release.
    QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, QPoint(100, edge));
    QTest::mouseMove(Window().MainCanvas, QPoint(100, (edge + 250) / 2));
    QTest::mouseMove(Window().MainCanvas, QPoint(100, 250));
    QTest::mouseRelease(Window().MainCanvas, Qt::LeftButton, {}, QPoint(100, 250));
    Settle();
    ASSERT_EQ(LayoutMetrics().ListBottom, 250);
    // The chart's axis lies 20 pixels above the list's bottom edge.
    ASSERT_EQ(ChartBottom(), 230);
    ASSERT_LT(ChartBottom(), oldBottom);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesBar);
    // Taken after the drag, since the buttons are placed around the middle and have moved with the
    // bottom.
    const int middle = ChartMiddle();
    EXPECT_EQ(At(4, middle - 11), 0x000000);
    const int before = Settings().ViewScalePercent;
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(6, middle - 14));
    Settle();
    EXPECT_EQ(Settings().ViewScalePercent, before < 100 ? before + 10 : before + 100);
    EXPECT_NE(At(MonthColumnX(1), ChartBottom() + 2), 0xFFFFFF);
    // The depth below the axis is cut off whatever the scale is: -2500 would be 25 pixels at 100,
    // but the row three below the axis stays blank.
    EXPECT_EQ(At(MonthColumnX(1), ChartBottom() + 3), 0xFFFFFF);
}

TEST_F(ChartScreensTest, ACategoryChosenInTheTitleLineIsCharted)
{
    ListFilterValues().CategoryFilter = 0;
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    // No category: the frame without bars.
    EXPECT_EQ(AnalysisState().ChartValues[1], 0);
    // Item 2 of the title line opens the category lists.
    const qint32 leaf = ChooseFirstLeafCategory(2);
    ASSERT_GT(leaf, 0);
    EXPECT_EQ(ListFilterValues().CategoryFilter, leaf);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesBar);
    // The sum can be written only now, when the leaf's id is known. Clearing the filter and
    // opening the screen again then shows that the new sum stays out until the category is chosen.
    AddSums(1, {MSumRecord{DateSerial(2026, 5, 1), leaf, 0, Amount(3000), 1}});
    ListFilterValues().CategoryFilter = 0;
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    EXPECT_EQ(AnalysisState().ChartValues[5], 0);
    // The same first rows are pressed as before, so the same leaf must come back, this time with
    // its 3000 in May's slot.
    EXPECT_EQ(ChooseFirstLeafCategory(2), leaf);
    EXPECT_EQ(AnalysisState().ChartValues[5], 3000);
    EXPECT_NE(At(MonthColumnX(5), ChartBottom() - 25), 0xFFFFFF);
}

TEST_F(ChartScreensTest, AnIncomeCategoryIsDrawnNegated)
{
    WriteCategory(2);
    ListFilterValues().CategoryFilter = kCategory;
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    EXPECT_EQ(AnalysisState().ChartCategorySign, 2);
    // The slot keeps the stored sign; the sum is turned upwards when the bar is drawn, which the
    // pixel above the axis shows.
    EXPECT_EQ(AnalysisState().ChartValues[1], -6000);
    EXPECT_NE(At(MonthColumnX(1), ChartBottom() - 55), 0xFFFFFF);
    SaveWindowPicture(QStringLiteral("chart_income_bars.png"));
}

TEST_F(ChartScreensTest, PersonBarsComeBackAfterAResize)
{
    PersonRecord p;
    p.PersonID = kPerson;
    p.PersonName = QStringLiteral("Dana");
    table_test::AddToTable(TableNumber::Persons, p);
    AddSums(2, {MSumRecord{DateSerial(2026, 4, 1), kPerson, 0, Amount(4000), 2}});
    ListFilterValues().PersonFilter = kPerson;
    // From the category bars, whose title line names the category and the
    // period: the person bars' title line has no items, its band is only
    // cleared (the value axis's head reaches into it on the left).
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    // Counts the pixels that are not white in the band above the list, from x 20 on, to leave out
    // the head of the value axis.
    const auto bandInk = [this] {
        int ink = 0;
        for (int y = 0; y < LayoutMetrics().ListTop - 1; ++y) {
            for (int x = 20; x < Shell().ScreenSize.width(); ++x) {
                ink += At(x, y) != 0xFFFFFF ? 1 : 0;
            }
        }
        return ink;
    };
    // Without ink on the category screen, a count of 0 on the person screen would prove nothing.
    ASSERT_GT(bandInk(), 0);
    // Called straight from the category screen, so that its title is still on the canvas and has
    // to be cleared.
    ShellServices().ShowPersonsBar();
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::PersonsBar);
    EXPECT_EQ(bandInk(), 0);
    EXPECT_TRUE(TitleLine().TitleItems[2].isEmpty());
    EXPECT_EQ(AnalysisState().ChartValues[4], 4000);
    EXPECT_NE(At(MonthColumnX(4), ChartBottom() - 35), 0xFFFFFF);
    SaveWindowPicture(QStringLiteral("chart_person_bars.png"));
    Resize(760, 520);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::PersonsBar);
    EXPECT_NE(At(MonthColumnX(4), ChartBottom() - 35), 0xFFFFFF);
    // The colour level is read when the bars are drawn, so the screen has to be shown again before
    // the bar turns black.
    Shell().DisplayColorLevel = [] { return 2; };
    ShellServices().ShowPersonsBar();
    EXPECT_EQ(At(MonthColumnX(4), ChartBottom() - 35), 0x000000);
    SaveWindowPicture(QStringLiteral("chart_person_bars_mono.png"));
}

TEST_F(ChartScreensTest, ForecastOfTheAccountsOnBothSidesOfZero)
{
    AccountRecord bank;
    bank.AccountID = 501;
    bank.AccountTypeID = 2;
    bank.CurrencyID = currency_;
    bank.Name = QStringLiteral("Bank");
    table_test::AddToTable(TableNumber::Accounts, bank);
    // Copied from the bank account, so that the card differs in id, type and name but keeps the
    // currency.
    AccountRecord card = bank;
    card.AccountID = 502;
    card.AccountTypeID = 1;
    card.Name = QStringLiteral("Card");
    table_test::AddToTable(TableNumber::Accounts, card);
    // The bank holds 3000 from January and 3000 - 5000 = -2000 from July. The card's 90000 is
    // there to be left out: counted in, it would swamp both values.
    for (const auto& [account, date, amount] :
         {std::tuple{501, DateSerial(2026, 1, 1), 3000.0}, std::tuple{501, DateSerial(2026, 7, 1), -5000.0},
          std::tuple{502, DateSerial(2026, 1, 1), 90000.0}}) {
        PaymentRecord pay;
        pay.PaymentTime = date;
        pay.ActionTime = date;
        pay.OrigAmount = amount;
        pay.CurrencyID = currency_;
        money_test::AddPayments(account, {pay});
    }
    // The card chosen in the filter is set back to all accounts.
    ListFilterValues().AccountFilter = 502;
    Settings().AnalysisMode = 1;
    ChooseMenuItem(QStringLiteral("Forecast"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::Forecast);
    EXPECT_EQ(ListFilterValues().AccountFilter, -9999);
    const AnalysisStateRecord& a = AnalysisState();
    EXPECT_EQ(a.ChartColumnCount, 24);
    for (int slot = 1; slot <= 24; ++slot) {
        // Two slots to a month: slots 1 to 12 are January to June and slot 13 is the first of
        // July, where the payment of -5000 takes effect.
        EXPECT_EQ(a.ChartValues[std::size_t(slot)], slot <= 12 ? 3000 : -2000) << slot;
        EXPECT_FALSE(a.ChartValueFailed[std::size_t(slot)]) << slot;
    }
    // The 3000 bar takes most of the room above the middle axis, the -2000
    // bar stays within the room below it.
    const int middle = ChartMiddle();
    const int w = LayoutMetrics().MonthColumnWidth[0];
    const int up = middle - LayoutMetrics().ListTop;
    const int scale = Settings().ViewScalePercent;
    // The height in pixels at the scale the program chose; at 20 a pixel, for example, 3000 would
    // be 150 pixels.
    const int high = int(std::lround(3000.0 / scale));
    EXPECT_GE(high, up * 6 / 10);
    EXPECT_LE(high, up);
    // Below the middle axis a bar may reach three pixels past the chart's bottom, the same limit
    // as for the bars of the other charts.
    EXPECT_LE(2000.0 / scale, ChartBottom() + 3 - middle);
    // Probed two pixels inside the top and, on the next line, three pixels above it, to allow for
    // rounding.
    EXPECT_NE(At(16, middle - high + 2), 0xFFFFFF);
    EXPECT_EQ(At(16, middle - high - 3), 0xFFFFFF);
    // Slot 13 begins after six whole month columns, hence 6 * w.
    EXPECT_NE(At(6 * w + 16, middle + int(2000.0 / scale) - 2), 0xFFFFFF);
    SaveWindowPicture(QStringLiteral("chart_forecast.png"));
    Resize(760, 520);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::Forecast);
    EXPECT_NE(At(16, ChartMiddle() - 40), 0xFFFFFF);
    Shell().DisplayColorLevel = [] { return 2; };
    ChooseMenuItem(QStringLiteral("Forecast"));
    EXPECT_EQ(At(16, ChartMiddle() - 40), 0x000000);
    SaveWindowPicture(QStringLiteral("chart_forecast_mono.png"));
}

TEST_F(ChartScreensTest, TheReportByCategoriesStoresThePeriodTotals)
{
    WriteCategory(1);
    ChooseMenuItem(QStringLiteral("ReportByCategories"));
    ASSERT_EQ(Shell().CurrentScreenType, 4);
    // The report's rows read the stored totals.
    EXPECT_GT(ListPage().RowsPainted, 1);
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    const db::Handle h = DataStore().CategoriesHandle;
    CategoryRecord c;
    // MoveNext runs before the condition is tested, so the handle is already past the match when
    // the loop ends, but c still holds the matching record. If there is none, c is left with the
    // last record read.
    for (bool on = db::MoveFirst(h); on && c.CategoryID != kCategory; on = db::MoveNext(h)) {
        ReadRecordInto(h, c);
    }
    // Closed before the ASSERT, which would leave the test with the table still open.
    CloseCategoriesDatabase();
    ASSERT_EQ(c.CategoryID, kCategory);
    // 6000 + 2000 of 2026; the -2500 of January 2027 lies outside the period.
    EXPECT_EQ(c.TotalAmount, 8000);
    // The action counts of the two rows, 3 + 1.
    EXPECT_EQ(c.TotalActions, 4);
    EXPECT_FALSE(c.TotalAmountCalcProblems);
    // The monthly budget of 10 over the twelve months of the period.
    EXPECT_EQ(c.TotalBudget, 120);
}

}  // namespace
