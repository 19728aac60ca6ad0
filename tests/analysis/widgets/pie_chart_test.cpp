// The pies in the real program: opened from the menu bar and the category
// row menu, probed at the pixels their geometry gives, and pressed for their
// tips; the bars' tips and the floating label as the mouse handler reaches
// them.
#include "program_fixture.h"
#include "chart_test_support.h"

#include "wiring/layer_wiring.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/pie_slices.h"
#include "analysis/widgets/pie_chart.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "lists/currency_line.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

namespace db = AFCoreDatabase;
using chart_test::AddCategoryName;
using chart_test::AddSums;
using chart_test::Has;
using chart_test::TextsOn;

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kGrey = 0xC0C0C0;
constexpr qint32 kPenOne = 1;

class PieChartTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        Settings().AnalysisMarginPercent = 10;
        // The pies show hints instead on a folder without actions.
        ActionRecord a;
        a.ActionID = 1;
        a.ActionTime = a.ActionEndTime = DateSerial(2025, 1, 1);
        table_test::AddToTable(TableNumber::Actions, a);
    }

    static int R() { return LayoutMetrics().PieRadius; }
    static QPoint Centre() { return {Shell().CenterX, LayoutMetrics().PieCenterY}; }
    // The point at the fraction of the radius in the direction of the angle.
    static QPoint At(double angle, double fraction)
    {
        const double r = R() * fraction;
        return Centre() + QPoint(int(std::lround(r * std::cos(angle))), int(std::lround(r * std::sin(angle))));
    }
    // The middle angle of the slice from the running sum before it.
    static double Middle(double before, double amount, double total)
    {
        return (double(PieAngle(before, total)) + double(PieAngle(before + amount, total))) / 2;
    }
    qint32 Pixel(const QPoint& p) { return Window().MainCanvas->Pixel(p.x(), p.y()); }
    // Whether the colour is within a pixel of the point (a line's pixels).
    bool Near(const QPoint& p, qint32 colour)
    {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (Pixel(p + QPoint(dx, dy)) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    static qint32 Colour(int n) { return Shell().ChartColors[std::size_t(n)]; }

    // A press on the main canvas; the texts of the tip it showed (none when
    // no tip opened).
    QList<std::pair<QString, QRect>> Press(const QPoint& p)
    {
        CloseMessagePanel();
        MessagePanel().PendingMsgAction.clear();
        MessagePanel().MessageText.clear();
        auto texts = TextsOn(Window().AboutCanvas, [&] {
            QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, p);
            Settle();
        });
        if (MessagePanel().PendingMsgAction != QStringLiteral("TT")) {
            texts.clear();
        }
        QTest::mouseRelease(Window().MainCanvas, Qt::LeftButton, {}, p);
        Settle();
        return texts;
    }

    void DrawOnMainCanvas()
    {
        const SettingsState& s = Settings();
        ASSERT_TRUE(DrawPie(1, *Window().MainCanvas, true, false, 0, true, s.AnalysisPeriodStart,
                            s.AnalysisPeriodEnd));
    }
};

TEST_F(PieChartTest, CategoriesPieSlicesRadiiRimAndTheGreyRemainder)
{
    Settings().AnalysisMarginPercent = 100;  // no labels over the probes
    WritePie(90, 100, {30, 20, 10});
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesPie);
    EXPECT_EQ(AnalysisState().PieTotal, 100);
    double before = 0;
    int n = 1;
    for (double amount : {30.0, 20.0, 10.0}) {
        EXPECT_EQ(Pixel(At(Middle(before, amount, 100), 0.8)), Colour(n)) << "slice " << n;
        before += amount;
        // The radius between this slice and the next.
        EXPECT_TRUE(Near(At(PieAngle(before, 100), 0.5), kPenOne)) << "radius after slice " << n;
        ++n;
    }
    EXPECT_EQ(Pixel(At(Middle(60, 40, 100), 0.8)), kGrey);
    // The radius at angle 0 and the black rim around the disc.
    const QPoint c = Centre();
    EXPECT_EQ(Pixel(c + QPoint(R() / 2, 0)), kPenOne);
    // The slices reach R + 1 to the left and top, over the rim's inner
    // pixel there.
    for (const QPoint& rim : {c + QPoint(-R() - 2, 0), c + QPoint(0, -R() - 2), c + QPoint(R() + 1, 0),
                              c + QPoint(0, R() + 1)}) {
        EXPECT_EQ(Pixel(rim), 0x000000) << rim.x() - c.x() << "," << rim.y() - c.y();
    }
    EXPECT_EQ(Pixel(c + QPoint(-R() - 4, 0)), kWhite);
}

TEST_F(PieChartTest, LabelsAboveTheMarginAndTheLegend)
{
    WritePie(91, 120, {60, 12, 13.2});
    const auto texts = TextsOn(Window().MainCanvas, [this] { ChooseMenuItem(QStringLiteral("CategoriesPie")); });
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesPie);
    // 50 % and 11 % are labelled; exactly 10 % is not.
    EXPECT_TRUE(Has(texts, QStringLiteral("Sub 1")));
    EXPECT_FALSE(Has(texts, QStringLiteral("Sub 2")));
    EXPECT_TRUE(Has(texts, QStringLiteral("Sub 3")));
    const int r = R();
    const QPoint c = Centre();
    const auto boxCorner = [&](double angle) {
        int dx = int(RoundHalfEven(r * 0.6 * std::cos(float(angle))));
        const int dy = int(RoundHalfEven(r * 0.6 * std::sin(float(angle))));
        if (dx > r * 0.5) {
            dx = int(RoundHalfEven(r * 0.5));
        }
        return c + QPoint(dx - 4, dy);
    };
    const QPoint first = boxCorner(Middle(0, 60, 120));
    EXPECT_EQ(Pixel(first), 0x000000) << "the box's frame";
    EXPECT_EQ(Pixel(first + QPoint(2, 2)), kWhite);
    EXPECT_EQ(Pixel(boxCorner(Middle(72, 13.2, 120)) + QPoint(2, 2)), kWhite);
    EXPECT_EQ(Pixel(boxCorner(Middle(60, 12, 120)) + QPoint(2, 2)), Colour(2)) << "no box on the 10 % slice";

    // The legend: the total and the monthly average right-aligned after "T"
    // and "M" from x 2 at the top of the list area.
    const int y = LayoutMetrics().ListTop - 1;
    const int d = std::max(GetTextWidth(QStringLiteral("120")), GetTextWidth(QStringLiteral("10"))) +
                  GetTextWidth(QStringLiteral("M")) + 2;
    const auto find = [&texts](const QString& t) {
        for (const auto& [text, rect] : texts) {
            if (text == t) {
                return rect;
            }
        }
        return QRect();
    };
    EXPECT_EQ(find(QStringLiteral("T")).topLeft(), QPoint(2, y));
    EXPECT_EQ(find(QStringLiteral("M")).topLeft(), QPoint(2, y + 12));
    EXPECT_EQ(find(QStringLiteral("120")).topLeft(), QPoint(d + 2 - GetTextWidth(QStringLiteral("120")), y));
    EXPECT_EQ(find(QStringLiteral("10")).topLeft(), QPoint(d + 2 - GetTextWidth(QStringLiteral("10")), y + 12));
    SaveWindowPicture(QStringLiteral("pie_categories.png"));
}

// A slice's name longer than the room left of the disc is wrapped, not
// cut: every word stands in the legend, the share after the last, and no
// line reaches past the room, in either direction.
TEST_F(PieChartTest, ALongLegendNameWrapsWholeBesideTheDisc)
{
    const QString longName = QStringLiteral("Holidays and travel abroad with the whole family");
    WritePie(96, 100, {60, 30}, {longName, QStringLiteral("Household goods")});
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        FoundationUi().RightToLeftLayout = rtl;
        const auto texts = TextsOn(Window().MainCanvas, [this] { ChooseMenuItem(QStringLiteral("CategoriesPie")); });
        ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesPie);
        // The legend's room: from 16 pixels in to 4 short of the disc,
        // mirrored about the centre right to left.
        const int centre = Shell().CenterX;
        const int roomLeft = rtl ? centre + R() + 4 : 16;
        const int roomRight = rtl ? 2 * centre - 16 : centre - R() - 4;
        const int legendTop = LayoutMetrics().ListTop + 30;
        const int currencyLine = CurrencyLine().CurrencyLineY;
        QStringList legend;
        for (const auto& [text, rect] : texts) {
            const bool beside = rtl ? rect.left() > centre + R() : rect.right() < centre - R();
            if (beside && rect.top() >= legendTop && rect.bottom() < currencyLine) {
                legend << text.trimmed();
                EXPECT_GE(rect.left(), roomLeft) << text.toStdString();
                EXPECT_LE(rect.right(), roomRight) << text.toStdString();
            }
        }
        const QString joined = legend.join(QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_TRUE(joined.contains(longName + QStringLiteral(" 60%"))) << joined.toStdString();
        EXPECT_TRUE(joined.contains(QStringLiteral("Household goods 30%"))) << joined.toStdString();
        // The long name took more than one line.
        EXPECT_GT(legend.size(), 2) << joined.toStdString();
    }
    FoundationUi().RightToLeftLayout = false;
}

// A last word that fits its line alone but not with the share beside it:
// the share takes the next line whole, never broken inside its figure
// ("10" over "0%" reads as a share of 10).
TEST_F(PieChartTest, AShareThatDoesNotFitBesideTheLastWordTakesALineOfItsOwn)
{
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    const OVCanvas& canvas = *Window().MainCanvas;
    const int textWidth = Shell().CenterX - R() - 4 - 16 - 10 - 4;
    QString word = QStringLiteral("G");
    while (canvas.TextWidth(word + QChar(0x00A0) + QStringLiteral("100%")) <= textWidth) {
        word += QLatin1Char('e');
    }
    ASSERT_LE(canvas.TextWidth(word), textWidth);
    WritePie(97, 100, {100}, {word});
    const auto texts = TextsOn(Window().MainCanvas, [this] { ChooseMenuItem(QStringLiteral("CategoriesPie")); });
    QStringList legend;
    for (const auto& [text, rect] : texts) {
        if (rect.right() < Shell().CenterX - R() && rect.top() >= LayoutMetrics().ListTop + 30) {
            legend << text.trimmed();
        }
    }
    EXPECT_TRUE(legend.contains(word)) << legend.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(legend.contains(QStringLiteral("100%"))) << legend.join(QLatin1Char('|')).toStdString();
}

TEST_F(PieChartTest, ColoursPassOverWhiteAndGreyWrapAfterTwelveAndSkipAnEmptySlice)
{
    Settings().AnalysisMarginPercent = 100;
    WritePie(92, 130, std::vector<double>(13, 10));
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    // White is the ground and light grey the uncovered rest: the ninth slice
    // takes dark grey.
    EXPECT_EQ(Pixel(At(Middle(70, 10, 130), 0.8)), Colour(8));
    EXPECT_EQ(Pixel(At(Middle(80, 10, 130), 0.8)), Colour(11)) << "the 9th slice";
    EXPECT_EQ(Pixel(At(Middle(90, 10, 130), 0.8)), Colour(12));
    EXPECT_EQ(Pixel(At(Middle(100, 10, 130), 0.8)), Colour(1)) << "the 11th slice";
    EXPECT_EQ(Pixel(At(Middle(120, 10, 130), 0.8)), Colour(3)) << "the 13th slice";

    WritePie(93, 100, {50, 0, 30});
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    EXPECT_EQ(Pixel(At(Middle(0, 50, 100), 0.8)), Colour(1));
    EXPECT_EQ(Pixel(At(Middle(50, 30, 100), 0.8)), Colour(2)) << "the empty slice used no colour";
    EXPECT_EQ(Pixel(At(Middle(80, 20, 100), 0.8)), kGrey);
}

TEST_F(PieChartTest, SmallRadiiMonochromeAndALegendTooWide)
{
    WritePie(94, 100, {40, 35});
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    // The pie geometry set around the call, as the dashboard's pane does:
    // radius 60 is filled in steps of 0.3, 61 in steps of 0.2; both reach
    // the rim.
    LayoutMetricsState& m = LayoutMetrics();
    const auto saved = std::tuple{m.PieRadius, m.PieDiameter, m.PieCenterY};
    Settings().AnalysisMarginPercent = 100;
    for (qint16 radius : {qint16(60), qint16(61)}) {
        SCOPED_TRACE(radius);
        m.PieRadius = radius;
        m.PieDiameter = qint16(2 * radius);
        m.PieCenterY = qint16(m.ListTop + radius + 2);
        DrawOnMainCanvas();
        for (double fraction : {0.5, (radius - 2.0) / radius}) {
            EXPECT_EQ(Pixel(At(Middle(0, 40, 100), fraction)), Colour(1)) << fraction;
            EXPECT_EQ(Pixel(At(Middle(40, 35, 100), fraction)), Colour(2)) << fraction;
        }
        EXPECT_EQ(Pixel(At(Middle(75, 25, 100), 0.9)), kGrey);
        EXPECT_EQ(Pixel(Centre() + QPoint(0, -radius - 1)), 0x000000);
    }
    std::tie(m.PieRadius, m.PieDiameter, m.PieCenterY) = saved;
    Settings().AnalysisMarginPercent = 10;

    // Monochrome: the grey disc divided by radii, with its labels.
    Shell().DisplayColorLevel = [] { return 2; };
    const auto texts = TextsOn(Window().MainCanvas, [this] { ChooseMenuItem(QStringLiteral("CategoriesPie")); });
    EXPECT_EQ(Pixel(At(Middle(0, 40, 100), 0.9)), kGrey);
    EXPECT_EQ(Pixel(At(Middle(40, 35, 100), 0.9)), kGrey);
    EXPECT_TRUE(Near(At(PieAngle(40, 100), 0.8), kPenOne));
    EXPECT_TRUE(Has(texts, QStringLiteral("Sub 1")));
    SaveWindowPicture(QStringLiteral("pie_categories_mono.png"));

    // A pie area narrower than the legend: no legend.
    const int centre = Shell().CenterX;
    Shell().CenterX = 3;
    const auto narrow = TextsOn(Window().MainCanvas, [this] { DrawOnMainCanvas(); });
    Shell().CenterX = centre;
    EXPECT_FALSE(Has(narrow, QStringLiteral("T")));
    EXPECT_FALSE(Has(narrow, QStringLiteral("100")));
}

TEST_F(PieChartTest, APressOnASliceShowsItsTipAndAMissShowsNothing)
{
    Settings().AnalysisMarginPercent = 100;
    WritePie(95, 200, {50, 0, 30});
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    struct Case {
        const char* name;
        QPoint at;
        QString title;  // empty: no tip
        QString body;
    };
    const QPoint c = Centre();
    const Case cases[] = {
        {"straight below: the first slice", c + QPoint(0, R() / 2), QStringLiteral("Sub 1"),
         FormatAmount(50) + QStringLiteral(",%25,1")},
        {"the third slice (the empty one is never picked)", At(Middle(50, 30, 200), 0.5), QStringLiteral("Sub 3"),
         FormatAmount(30) + QStringLiteral(",%15,3")},
        {"outside the disc, in the first slice's direction", c + QPoint(R() + 20, 5), QStringLiteral("Sub 1"),
         FormatAmount(50) + QStringLiteral(",%25,1")},
        {"the grey remainder", At(Middle(80, 120, 200), 0.5), QString(), QString()},
        {"straight above: grey", c + QPoint(0, -R() / 2), QString(), QString()},
    };
    for (const Case& k : cases) {
        const auto texts = Press(k.at);
        if (k.title.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << k.name;
            continue;
        }
        EXPECT_TRUE(Has(texts, k.title)) << k.name;
        EXPECT_EQ(MessagePanel().MessageText, k.body) << k.name;
    }
    QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, At(Middle(50, 30, 200), 0.5));
    Settle();
    SaveWindowPicture(QStringLiteral("pie_tip.png"));
}

TEST_F(PieChartTest, PersonsPieFromTheMenuWithItsTip)
{
    constexpr qint32 kCategory = 96;
    WritePie(kCategory, -300, {});
    for (const auto& [id, name] : {std::pair{301, "Ann"}, {302, "Ben"}}) {
        PersonRecord p;
        p.PersonID = id;
        p.PersonName = QString::fromLatin1(name);
        table_test::AddToTable(TableNumber::Persons, p);
    }
    // Ann pays 200 in March; Ann and Ben share an action of 100 in May.
    const auto action = [this](qint32 id, double date, double amount,
                               const std::vector<std::pair<qint32, double>>& persons) {
        ActionRecord a;
        a.ActionID = id;
        a.ActionTime = a.ActionEndTime = date;
        a.Amount = amount;
        a.CurrencyID = currency_;
        table_test::AddToTable(TableNumber::Actions, a);
        table_test::AddToTable(TableNumber::ActionCategories,
                               ActionCategoryRecord{id, 1, 0, kCategory, amount, 1, 0, 0, 0});
        qint16 order = 0;
        for (const auto& [person, share] : persons) {
            table_test::AddToTable(TableNumber::ActionPersons, ActionPersonRecord{id, ++order, 0, person, share, 0, 0, 0});
        }
    };
    action(9601, DateSerial(2026, 3, 10), -200, {{301, -200}});
    action(9602, DateSerial(2026, 5, 10), -100, {{301, -50}, {302, -50}});
    ChooseMenuItem(QStringLiteral("PersonsPie"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::PersonsPie);
    const AnalysisStateRecord& a = AnalysisState();
    EXPECT_EQ(a.PieTotal, -300);
    ASSERT_EQ(a.PieGroupCount, 2);
    EXPECT_EQ(a.PieGroupTotals[1], -250);
    EXPECT_EQ(a.PieGroupCounts[1], 2);
    EXPECT_EQ(a.PieGroupTotals[2], -50);
    EXPECT_EQ(Pixel(At(Middle(0, -250, -300), 0.85)), Colour(1));
    EXPECT_EQ(Pixel(At(Middle(-250, -50, -300), 0.85)), Colour(2));
    SaveWindowPicture(QStringLiteral("pie_persons.png"));

    const auto texts = Press(At(Middle(-250, -50, -300), 0.85));
    EXPECT_TRUE(Has(texts, QStringLiteral("Ben")));
    EXPECT_EQ(MessagePanel().MessageText, FormatAmount(-50) + QStringLiteral(",%17,1"));
}

TEST_F(PieChartTest, BarTipsOnTheMonthlyBarsAndTheForecast)
{
    WritePie(97, 6000, {});
    ChooseMenuItem(QStringLiteral("CategoriesBar"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesBar);
    const int w = LayoutMetrics().MonthColumnWidth[0];
    const int y = ChartBottom() - 10;
    auto texts = Press(QPoint(14 + w / 2, y));
    EXPECT_TRUE(Has(texts, QStringLiteral("6000")));
    EXPECT_TRUE(MessagePanel().MessageText.isEmpty());
    AnalysisState().ChartValueFailed[2] = true;
    AnalysisState().ChartValues[2] = 1234;
    EXPECT_TRUE(Has(Press(QPoint(14 + w + w / 2, y)), QStringLiteral("?")));
    // A list part dragged down to nothing: no column width, no tip.
    LayoutMetrics().MonthColumnWidth[0] = 0;
    EXPECT_TRUE(Press(QPoint(14 + w / 2, y)).isEmpty());

    ChooseMenuItem(QStringLiteral("Forecast"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::Forecast);
    AnalysisState().ChartValues[3] = -2500.5;
    const int fw = LayoutMetrics().MonthColumnWidth[0];
    texts = Press(QPoint(14 + fw + fw / 8, ChartMiddle() - 20));
    EXPECT_TRUE(Has(texts, QStringLiteral("-2500"))) << "slot 3, the stored value rounded half to even";
}

TEST_F(PieChartTest, TheFloatingLabelHidesOnAReleaseAndWhenPressed)
{
    ChooseMenuItem(QStringLiteral("Forecast"));
    auto* label = Window().findChild<QLabel*>(QStringLiteral("WaitLabel"));
    ASSERT_NE(label, nullptr);
    ShowWaitLabel(QStringLiteral("3000"));
    ASSERT_TRUE(label->isVisible());
    QTest::mouseRelease(Window().MainCanvas, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_FALSE(label->isVisible());
    ShowWaitLabel(QStringLiteral("3000"));
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(label->isVisible());
}

TEST_F(PieChartTest, TheCategoryRowMenuDrawsThePieOfTheSelectedCategory)
{
    WritePie(98, 100, {70});
    ListFilterValues().CategoryFilter = 0;
    ChooseMenuItem(QStringLiteral("Categories"));
    ASSERT_EQ(Shell().CurrentScreenType, 4);
    // The row showing the category's record.
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    ASSERT_TRUE(db::FindFirst(DataStore().CategoriesHandle, 0, 98));
    const qint32 record = db::CurrentRecordID(DataStore().CategoriesHandle);
    CloseCategoriesDatabase();
    int row = -1;
    for (int r = 0; r < ListPage().RowsPainted && row < 0; ++r) {
        row = ListsState().RowRecordID[std::size_t(r)] == record ? r : -1;
    }
    ASSERT_GE(row, 0);
    SelectListRow(row, true);
    QListWidget& menu = *Window().LS[0];
    ASSERT_TRUE(menu.isVisible());
    int pieItem = -1;
    for (int i = 0; i < menu.count(); ++i) {
        if (Window().PopupList(0).itemData(i) == 19) {
            pieItem = i;
        }
    }
    ASSERT_GE(pieItem, 0);
    QTest::mousePress(menu.viewport(), Qt::LeftButton, {}, menu.visualItemRect(menu.item(pieItem)).center());
    Settle();
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::CategoriesPie);
    EXPECT_EQ(ListFilterValues().CategoryFilter, 98);
    EXPECT_EQ(AnalysisState().PieTotal, 100);
    EXPECT_EQ(Pixel(At(Middle(0, 70, 100), 0.8)), Colour(1));
}

}  // namespace

namespace {

// The chart screens in a right-to-left interface: the charts keep their
// geometry (nothing in them is mirrored, as on the pie's and bars' own
// coordinates); the title line and the currency line follow the interface.
TEST_F(PieChartTest, ChartScreensRightToLeft)
{
    WritePie(99, 4000, {1600, 1400});
    ActionRecord a;
    a.ActionID = 9901;
    a.ActionTime = a.ActionEndTime = DateSerial(2026, 1, 5);
    a.Amount = 4000;
    a.CurrencyID = currency_;
    table_test::AddToTable(TableNumber::Actions, a);
    table_test::AddToTable(TableNumber::ActionCategories, ActionCategoryRecord{9901, 1, 0, 99, 4000, 1, 0, 0, 0});
    table_test::AddToTable(TableNumber::ActionPersons, ActionPersonRecord{9901, 1, 0, 7, 3000, 0, 0, 0});
    AddSums(2, {MSumRecord{DateSerial(2026, 4, 1), 7, 0, Amount(4000), 2}});
    PersonRecord p;
    p.PersonID = 7;
    p.PersonName = QStringLiteral("Dana");
    table_test::AddToTable(TableNumber::Persons, p);
    ListFilterValues().PersonFilter = 7;
    struct Case {
        const char* item;
        qint32 screen;
        const char* png;
    } const cases[] = {
        {"CategoriesPie", ShellScreen::CategoriesPie, "chart_rtl_categories_pie.png"},
        {"PersonsPie", ShellScreen::PersonsPie, "chart_rtl_persons_pie.png"},
        {"CategoriesBar", ShellScreen::CategoriesBar, "chart_rtl_categories_bars.png"},
        {"Forecast", ShellScreen::Forecast, "chart_rtl_forecast.png"},
        {nullptr, ShellScreen::PersonsBar, "chart_rtl_person_bars.png"},
    };
    for (const Case& c : cases) {
        std::array<QImage, 2> charts;
        for (const bool rightToLeft : {false, true}) {
            FoundationUi().RightToLeftLayout = rightToLeft;
            if (c.item != nullptr) {
                ChooseMenuItem(QString::fromLatin1(c.item));
            } else {
                ShellServices().ShowPersonsBar();
            }
            ASSERT_EQ(Shell().CurrentScreenType, c.screen) << c.png;
            const LayoutMetricsState& m = LayoutMetrics();
            const int bottom = m.ListBottom - m.RowMetrics[3];
            // A pie's legend moves to the reading start's side of the disc:
            // the disc itself is the chart kept.
            const bool pie = c.screen == ShellScreen::CategoriesPie || c.screen == ShellScreen::PersonsPie;
            const int r = LayoutMetrics().PieRadius + 1;
            const int left = pie ? Shell().CenterX - r : 0;
            const int width = pie ? 2 * r + 1 : Shell().ScreenSize.width();
            charts[rightToLeft ? 1 : 0] = Window().MainCanvas->Surface().copy(left, m.ListTop, width, bottom - m.ListTop);
        }
        SaveWindowPicture(QString::fromLatin1(c.png));
        EXPECT_EQ(charts[0], charts[1]) << c.png;
    }
    FoundationUi().RightToLeftLayout = false;
}

}  // namespace
