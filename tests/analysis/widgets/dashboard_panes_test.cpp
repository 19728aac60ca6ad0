// The dashboard's drawn panes on a pane's own canvas in the real program:
// the frame, the period pie, the balance chart and the monthly bars probed
// at their pixels, the category tree pane's nodes, the blanking of the
// panes when a data folder is reopened under the detail window, the pane
// rectangles, and the records and layouts across a restart.
#include "program_fixture.h"
#include "chart_test_support.h"

#include "analysis/widgets/category_tree_pane.h"
#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/dashboard_panes.h"

#include "analysis/analysis_state.h"
#include "analysis/dashboard_records.h"
#include "analysis/pie_slices.h"

#include "../../money/money_test_support.h"

#include "datastore/settings_state.h"
#include "detail/detail_seams.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "platform/widgets/flex_grid_view.h"
#include "platform/widgets/tree_nodes.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;
using chart_test::AddCategoryName;
using chart_test::AddSums;
using chart_test::Has;
using chart_test::TextsOn;

// Colours are numbers with red in the low byte and blue in the high one, so 0x0000FF is red and
// the light frame colour 0xCCD4D7 has red D7, green D4 and blue CC. Canvas pixels are compared
// with these numbers directly, so a constant typed in the usual RGB order would match the wrong
// colour.
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kRed = 0x0000FF;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kFrameLight = 0xCCD4D7;
constexpr qint32 kFrameGrey = 0x808080;
constexpr qint32 kFrameDark = 0x494949;

// Expected positions go through the foundation's rounding because many are halves of odd numbers:
// a tie goes to the even neighbour, so 52.5 becomes 52, where std::lround would give 53 and move a
// probe by a pixel.
int Rnd(double v)
{
    return int(RoundHalfEven(v));
}

// "kind P1 P2" of the record.
QString Describe(int page, int pane)
{
    // Reading P from index 1 puts the first parameter second in the text: a stored kind 34 with
    // parameters 998 and 1 gives "34 998 1".
    const DashboardPaneRecord r = GetPaneRecord(page, pane);
    return QStringLiteral("%1 %2 %3").arg(r.Kind).arg(r.P[1]).arg(r.P[2]);
}

// Tests of panes drawn straight onto the controls of the started main window. The fixed day, 15
// June 2026, lies inside the periods the base sets, so panes that count from today find the rows
// the tests write for 2026.
class DashboardPanesTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        // The clock is fixed only after the base's SetUp, which starts the program and lets it
        // settle, so the date governs the drawing calls of the test.
        SetClockForTest(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The test clock and the reading direction are shared program state. They are reset here
        // and not at the end of a test, because a failed ASSERT leaves the test body early but
        // TearDown still runs.
        ClearClockForTest();
        FoundationUi().RightToLeftLayout = false;
        ChartProgramTest::TearDown();
    }

    // Pane 1's canvas at the size.
    OVCanvas& Canvas(int width, int height)
    {
        // Each call hands out the same widget at a new size, so two references taken in one test
        // are the same canvas, and a later call changes what an earlier reference shows.
        OVCanvas& canvas = *Window().Panes[0].GCanvas;
        canvas.setGeometry(400, 60, width, height);
        canvas.show();
        return canvas;
    }

    // The canvas's picture, kept where the window pictures are.
    void SaveCanvasPicture(const OVCanvas& canvas, const QString& name)
    {
        // With the environment variable set, the pictures go to that folder and can be looked at
        // after the run; without it they go to the test's temporary folder.
        const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
        const QString folder = keep.isEmpty() ? TempPath() : keep;
        QDir().mkpath(folder);
        // An ASSERT in a helper leaves only the helper: a picture that cannot be written marks the
        // test failed, but the probes after the call still run.
        ASSERT_TRUE(canvas.Surface().save(folder + QLatin1Char('/') + name));
    }

    // The type decides whether the balance chart counts the account: the tests use 1 for a credit
    // card and 2 for an account that is counted.
    void AddAccount(qint32 id, quint8 type, qint32 currency)
    {
        AccountRecord a;
        a.AccountID = id;
        a.AccountTypeID = type;
        a.CurrencyID = currency;
        a.Name = QStringLiteral("Account %1").arg(id);
        table_test::AddToTable(TableNumber::Accounts, a);
    }

    void AddPayment(qint32 account, double date, double amount, qint32 currency)
    {
        PaymentRecord pay;
        // Both times get the same date, so the day on which the balance changes does not depend on
        // which of the two is read.
        pay.PaymentTime = date;
        pay.ActionTime = date;
        pay.OrigAmount = amount;
        pay.CurrencyID = currency;
        money_test::AddPayments(account, {pay});
    }

    // Categories and their names emptied of the built-in tree.
    static void ClearCategories()
    {
        // The category rows and their names lie in two tables. Both must be emptied before a test
        // compares the tree's whole list of nodes, or built-in categories would stand among its
        // own.
        for (const int table : {TableNumber::Categories, TableNumber::UserCategories}) {
            db::Handle h = 0;
            ASSERT_TRUE(OpenTableByNumber(table, h, OpenModeReadWrite));
            ASSERT_TRUE(db::DeleteAllRecords(h));
            db::CloseDatabase(h);
        }
    }

    // Father 0 makes a top-level category, and the order number places it among its siblings. A
    // sign of 1 marks income and 2 an expense. The name goes to its own table as "Cat " and the
    // ID, which the tree test expects in the node texts.
    void AddCategory(qint32 id, qint32 father, qint16 order, quint8 sign = 0)
    {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        c.Order = order;
        c.CategorySign = sign;
        table_test::AddToTable(TableNumber::Categories, c);
        AddCategoryName(id, QStringLiteral("Cat %1").arg(id));
    }
};

// The canvas is painted red before each frame, so a pixel the frame drew, one it cleared and one
// it left alone can be told apart.
TEST_F(DashboardPanesTest, TheFrameIsSunkenInItsFourColours)
{
    OVCanvas& canvas = Canvas(200, 120);
    ResetCanvasPens(canvas);
    canvas.SetBrushColor(kRed);
    canvas.DrawRectangle(0, 0, 200, 120);
    DrawPaneFrame(canvas, 200, 120, true);
    struct Probe {
        int x;
        int y;
        qint32 colour;
    };
    // From the left and top edges inwards the frame is light, grey, dark at 0, 1, 2. On the right
    // and bottom it is light, white, light counted from the edge: x 199, 198, 197 of a width of
    // 200, and y 119, 118, 117 of a height of 120.
    const Probe probes[] = {
        {0, 60, kFrameLight},   {100, 0, kFrameLight},  {199, 60, kFrameLight}, {100, 119, kFrameLight},
        {197, 60, kFrameLight}, {100, 117, kFrameLight}, {198, 60, kWhite},     {100, 118, kWhite},
        {1, 60, kFrameGrey},    {100, 1, kFrameGrey},   {2, 60, kFrameDark},    {100, 2, kFrameDark},
        {100, 60, kWhite},  // cleared
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(canvas.Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    // Without clearing, the inside stays.
    canvas.SetBrushColor(kRed);
    // Drawing the first frame may have changed the pen and brush, so style, fill and outline are
    // set again; without a filled rectangle the probe at the centre would say nothing about
    // clearing.
    canvas.SetBrushStyle(0);
    canvas.SetPenColor(kRed);
    canvas.DrawRectangle(0, 0, 200, 120);
    DrawPaneFrame(canvas, 200, 120, false);
    EXPECT_EQ(canvas.Pixel(100, 60), kRed);
    EXPECT_EQ(canvas.Pixel(1, 60), kFrameGrey);
}

// The pie's measures are shared with the main screen. The odd values set here would show any that
// the pane's drawing changes and does not put back, and they are checked again after every size.
TEST_F(DashboardPanesTest, ThePeriodPieIsTitledAndLeavesTheMainPieAsItWas)
{
    Settings().AnalysisMarginPercent = 100;  // no labels over the probes
    WritePie(90, 100, {30, 20, 10});
    LayoutMetrics().PieRadius = 77;
    LayoutMetrics().PieDiameter = 154;
    LayoutMetrics().PieCenterY = 211;
    Shell().CenterX = 333;
    FoundationUi().CenterX = 334;
    ListDrawing().ColumnCount = 5;
    struct Size {
        int w;
        int h;
        bool titled;
    };
    const QString title = QStringLiteral("1/2026-12/2026");
    // The last size is exactly as wide as the title, which leaves no room beside the frame, so the
    // title must be missing while the pie is still drawn.
    for (const Size& size : {Size{400, 250, true}, Size{180, 300, true}, Size{GetTextWidth(title), 200, false}}) {
        SCOPED_TRACE(size.w);
        OVCanvas& canvas = Canvas(size.w, size.h);
        int radius = 0;
        int centreY = 0;
        const auto texts = TextsOn(&canvas, [&] {
            // Code 5 with the months of 2026 from year 0.
            DrawPeriodPiePane(canvas, size.w, size.h, 5, 2026 * 12, 2026 * 12 + 11);
        });
        // The smaller of the two rooms sets the radius. At 400 x 250 it is min(105, 194) = 105, at
        // 180 x 300 it is min(130, 84) = 84.
        radius = std::max(0, std::min(Rnd(size.h / 2.0 - 20), Rnd(size.w / 2.0 - 6)));
        // The centre is the pane's middle, but at least 30 pixels plus the radius from the top so
        // that the title has room: at 400 x 250 max(125, 135) = 135, at 180 x 300 max(150, 114) =
        // 150.
        centreY = std::max(Rnd(size.h / 2.0), radius + 30);
        EXPECT_EQ(Has(texts, title), size.titled);
        if (size.titled) {
            const auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == title; });
            EXPECT_EQ(it->second.left(), Rnd((size.w - GetTextWidth(title)) / 2.0));
            EXPECT_EQ(it->second.top(), 3);
        }
        // The black rim right of the disc, the first slice inside it.
        const int cx = Rnd(size.w / 2.0);
        EXPECT_EQ(canvas.Pixel(cx + radius + 1, centreY), kBlack);
        // Half a radius right and a quarter down is about 0.56 of the radius from the centre, well
        // inside the disc and clear of both the rim and the line at angle 0.
        EXPECT_EQ(canvas.Pixel(cx + radius / 2, centreY + radius / 4), Shell().ChartColors[1]);
        EXPECT_EQ(canvas.Pixel(1, size.h / 2), kFrameGrey);
        EXPECT_EQ(LayoutMetrics().PieRadius, 77);
        EXPECT_EQ(LayoutMetrics().PieDiameter, 154);
        EXPECT_EQ(LayoutMetrics().PieCenterY, 211);
        EXPECT_EQ(Shell().CenterX, 333);
        EXPECT_EQ(FoundationUi().CenterX, 334);
        EXPECT_EQ(ListDrawing().ColumnCount, 5);
        if (size.w == 400) {
            SaveCanvasPicture(canvas, QStringLiteral("pane_period_pie_wide.png"));
        } else if (size.w == 180) {
            SaveCanvasPicture(canvas, QStringLiteral("pane_period_pie_narrow.png"));
        }
    }
}

// Right to left a pane's pie mirrors its totals and legend about the
// pane's own disc, not the main screen's: every text stays in the pane.
TEST_F(DashboardPanesTest, ThePeriodPiesTotalsAndLegendStandOnTheReadingStartsSideOfThePane)
{
    Settings().AnalysisMarginPercent = 100;  // no labels over the disc
    WritePie(90, 100, {30, 20, 10});
    constexpr int kWidth = 400;
    constexpr int kHeight = 250;
    // On a screen as narrow as the pane, mirroring about either would give nearly the same places
    // and the test could not tell them apart.
    ASSERT_GT(Shell().ScreenSize.width(), kWidth + 100) << "the pane must be narrower than the screen";
    // With these sizes the centre is x 200 and the radius 105, so the totals and the legend must
    // end left of x 95, or start right of x 305 when read right to left.
    const int cx = Rnd(kWidth / 2.0);
    const int radius = std::min(Rnd(kHeight / 2.0 - 20), Rnd(kWidth / 2.0 - 6));
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        OVCanvas& canvas = Canvas(kWidth, kHeight);
        const auto texts =
            TextsOn(&canvas, [&] { DrawPeriodPiePane(canvas, kWidth, kHeight, 5, 2026 * 12, 2026 * 12 + 11); });
        int beside = 0;
        for (const auto& [text, box] : texts) {
            EXPECT_GE(box.left(), 0) << text.toStdString();
            EXPECT_LE(box.right(), kWidth) << text.toStdString();
            // The totals are recognised by the text "T" and the legend by its per cent texts; the
            // title and other texts need only stay within the pane's width.
            if (text == QStringLiteral("T") || text.endsWith(QLatin1Char('%'))) {
                ++beside;
                EXPECT_TRUE(rtl ? box.left() > cx + radius : box.right() < cx - radius) << text.toStdString();
            }
        }
        // Without this count the side check would pass when no such text was drawn at all.
        EXPECT_GE(beside, 2) << "neither the totals nor the legend were drawn";
        SaveCanvasPicture(canvas, rtl ? QStringLiteral("pane_period_pie_rtl.png") : QStringLiteral("pane_period_pie_ltr.png"));
    }
}

// Every slice's label reads whole inside the pane's frame, whatever the
// pane's size: moved in from the edges, a long name wrapped in its box.
TEST_F(DashboardPanesTest, ThePeriodPiesSliceLabelsStayWholeInsideThePane)
{
    // A margin of 0 lets every slice have a label, where the other pie tests use 100 to keep
    // labels away from their probes.
    Settings().AnalysisMarginPercent = 0;
    Settings().ColorDisplay = false;  // no legend repeating the names
    const QStringList names = {QStringLiteral("Groceries and household goods"), QStringLiteral("Rent"),
                               QStringLiteral("Holidays abroad with the children")};
    WritePie(90, 100, {30, 25, 45}, names);
    struct Size {
        int w;
        int h;
    };
    for (const Size size : {Size{400, 250}, Size{180, 300}, Size{150, 120}, Size{260, 140}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.w).arg(size.h).toStdString());
        OVCanvas& canvas = Canvas(size.w, size.h);
        const auto texts =
            TextsOn(&canvas, [&] { DrawPeriodPiePane(canvas, size.w, size.h, 5, 2026 * 12, 2026 * 12 + 11); });
        // The frame takes 3 pixels on each side, so at 400 x 250 a text box must lie within x 3 to
        // 396 and y 3 to 246.
        const QRect inside(3, 3, size.w - 6, size.h - 6);
        QString drawn;
        std::vector<QRect> labels;
        for (const auto& [text, box] : texts) {
            EXPECT_TRUE(inside.contains(box)) << text.toStdString() << " at " << box.x() << "," << box.y() << " "
                                              << box.width() << "x" << box.height();
            // The lines are joined with one space in the order drawn, so a name wrapped after any
            // word reads as the full name again and can be searched for.
            drawn += text.trimmed() + QLatin1Char(' ');
            // A drawn line counts as part of a label when one of the names contains it. Only these
            // boxes are compared with each other; the title is left out.
            if (std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(text.trimmed()); })) {
                // No label's line drawn over another's.
                for (const QRect& other : labels) {
                    EXPECT_FALSE(other.intersects(box)) << text.toStdString() << " covers another label";
                }
                labels.push_back(box);
            }
        }
        // Each name's words, in order, once the lines are joined; a pane
        // without room for every label leaves one out rather than covering
        // another, but shows the others whole.
        int whole = 0;
        for (const QString& name : names) {
            whole += drawn.contains(name) ? 1 : 0;
            for (const QString& word : name.split(QLatin1Char(' '))) {
                // A label is all or nothing: once a name's first word was drawn, its other words
                // must be there too. A name whose first word is missing counts as left out and
                // passes here; the count below limits how many may be.
                EXPECT_TRUE(drawn.contains(word) || !drawn.contains(name.section(QLatin1Char(' '), 0, 0)))
                    << name.toStdString() << " is cut in: " << drawn.toStdString();
            }
        }
        // Only the 150 x 120 pane is too low for three labels and may leave one out; the lowest of
        // the others is 140 high and must show all three.
        EXPECT_EQ(whole, size.h >= 140 ? 3 : 2) << drawn.toStdString();
        SaveCanvasPicture(canvas, QStringLiteral("pane_period_pie_labels_%1x%2.png").arg(size.w).arg(size.h));
    }
}

// A category without a name gets no label: an empty box says nothing.
TEST_F(DashboardPanesTest, ANamelessSliceDrawsNoEmptyLabelBox)
{
    Settings().AnalysisMarginPercent = 0;
    Settings().ColorDisplay = false;  // the disc stays grey under the label's place
    WritePie(90, 100, {100}, {QString()});
    OVCanvas& canvas = Canvas(400, 250);
    DrawPeriodPiePane(canvas, 400, 250, 5, 2026 * 12, 2026 * 12 + 11);
    // Where the label's box would stand: 0.6 of the radius along the
    // slice's middle, its inside 3 pixels right of its left edge.
    const int radius = std::min(Rnd(250 / 2.0 - 20), Rnd(400 / 2.0 - 6));
    const int cx = Rnd(400 / 2.0);
    const int cy = std::max(Rnd(250 / 2.0), radius + 30);
    const float middle = PieAngle(100, 200);
    // The shift to the right is capped at half the radius, here 52 (52.5 rounded to even), while
    // shifts to the left and downwards are not capped.
    const int dx = std::min(Rnd(radius * 0.6 * std::cos(middle)), Rnd(radius * 0.5));
    const int dy = Rnd(radius * 0.6 * std::sin(middle));
    const int h = LayoutMetrics().RowMetrics[1];
    // The probe lies half a row below the top of the place where the box would stand. The disc's
    // grey there shows that no box was painted over it.
    EXPECT_EQ(canvas.Pixel(cx + dx - 1, cy + dy + h / 2), Shell().LightGreyColor);
    SaveCanvasPicture(canvas, QStringLiteral("pane_period_pie_nameless.png"));
}

// One amount that cannot be converted must replace the whole pie with a message, not draw a pie
// that lacks a slice.
TEST_F(DashboardPanesTest, APieWithoutARateShowsTheMissingRateText)
{
    WritePie(90, 100, {30});
    // A sub-category amount in a currency without rates.
    AddSums(1, {MSumRecord{DateSerial(2026, 1, 1), 9001, 0, QStringLiteral("c 977 t0 50"), 1}});
    Settings().AnalysisPeriodStart = DateSerial(2026, 1, 1);
    OVCanvas& canvas = Canvas(300, 200);
    const auto texts = TextsOn(&canvas, [&] { DrawPeriodPiePane(canvas, 300, 200, 0, 0, 0); });
    // The text's first line, word-wrapped from x 10 after the busy title.
    const QString missing = GetMissingRateText(Settings().DisplayCurrencyID);
    const auto line = std::find_if(texts.begin(), texts.end(), [&](const auto& t) {
        // The missing-rate text is wrapped, so only its first line can be looked for: a drawn text
        // that the full message starts with. Asking for more than 5 characters keeps short texts
        // from matching by chance.
        return t.first.trimmed().size() > 5 && missing.startsWith(t.first.trimmed());
    });
    ASSERT_NE(line, texts.end());
    EXPECT_GE(line->second.left(), 10);
    EXPECT_LT(line->second.top(), 25);
    EXPECT_FALSE(Has(texts, QStringLiteral("1/2026-12/2026")));
    EXPECT_EQ(canvas.Pixel(1, 100), kFrameGrey);
    // A pie in a 300 x 200 pane would have its centre at 150, 110 and a radius of 80, so this
    // point would lie on the disc; white shows that none was drawn.
    EXPECT_EQ(canvas.Pixel(150, 150), kWhite);
    SaveCanvasPicture(canvas, QStringLiteral("pane_period_pie_missing_rate.png"));
}

// Checks the day totals first and then the bars drawn from them. Account -9999 stands for all
// accounts that are not cards, so the card's 90000 must not appear, neither in the totals nor in
// the scale.
TEST_F(DashboardPanesTest, TheBalanceChartDrawsGreenAndRedDaysOfTheAccountsThatAreNotCards)
{
    AddAccount(501, 2, currency_);
    AddAccount(502, 1, currency_);  // a credit card
    AddPayment(501, DateSerial(2026, 5, 1), 3000, currency_);
    AddPayment(501, DateSerial(2026, 6, 10), -5000, currency_);
    AddPayment(502, DateSerial(2026, 5, 1), 90000, currency_);
    const qint32 start = qint32(DateSerial(2026, 5, 20));
    const QString title = FormatShortDate(start) + QLatin1Char('-') + FormatShortDate(DateSerial(2026, 8, 20));

    OVCanvas& canvas = Canvas(400, 250);
    const auto texts = TextsOn(&canvas, [&] { DrawBalanceChartPane(canvas, 400, 250, -9999, true, 3, start); });
    // This refers to the shared state and is no copy, so the last loop of the test reads the
    // totals of the card's drawing through it.
    const AnalysisStateRecord& a = AnalysisState();
    for (int k = 1; k <= kPaneDaySlots; ++k) {
        // Slot 1 is 20 May, so 10 June is slot 22 and the total falls there from 3000 to -2000.
        // Three months from 20 May end with 19 August, slot 92: the date 20 August in the title
        // has no total of its own, and the later slots hold 0.
        const double want = k <= 21 ? 3000 : k <= 92 ? -2000 : 0;
        EXPECT_EQ(a.PaneDayTotals[std::size_t(k)], want) << k;
        EXPECT_FALSE(a.PaneDayFailed[std::size_t(k)]) << k;
    }
    // Range 3000 over the room from y 125 up to 2 pixels under the period's
    // title (drawn at y 3): the whole room up, two thirds of it down.
    const int room = 125 - 3 - GetCurrentFontTextHeight(title) - 2;
    ASSERT_GT(room, 60);
    const int down = int(std::lround(2000.0 * room / 3000.0));
    // Day k has a bar one pixel wide at x 20 + 2k: day 1 at 22, day 22 at 64. Positive bars end at
    // y 124, just above the axis at 125, and negative ones start on it.
    EXPECT_EQ(canvas.Pixel(22, 124), kGreen);
    EXPECT_EQ(canvas.Pixel(22, 125 - room), kGreen);
    EXPECT_EQ(canvas.Pixel(22, 124 - room), kWhite);
    EXPECT_EQ(canvas.Pixel(20 + 2 * 22, 125), kRed);
    EXPECT_EQ(canvas.Pixel(20 + 2 * 22, 124 + down), kRed);
    EXPECT_EQ(canvas.Pixel(20 + 2 * 22, 125 + down), kWhite);
    EXPECT_EQ(canvas.Pixel(20 + 2 * 22, 124), kWhite);
    EXPECT_EQ(canvas.Pixel(23, 100), kWhite);  // between two days
    // Slot 93, at x 206, is the first after the period and must stay empty below the axis too.
    EXPECT_EQ(canvas.Pixel(20 + 2 * 93, 130), kWhite);
    // The axes and their arrowheads.
    EXPECT_EQ(canvas.Pixel(20, 200), kBlack);
    EXPECT_EQ(canvas.Pixel(17, 13), kBlack);
    EXPECT_EQ(canvas.Pixel(21, 125), kBlack);
    EXPECT_EQ(canvas.Pixel(389, 125), kBlack);
    EXPECT_EQ(canvas.Pixel(387, 122), kBlack);
    EXPECT_EQ(canvas.Pixel(1, 100), kFrameGrey);
    ASSERT_TRUE(Has(texts, title));
    SaveCanvasPicture(canvas, QStringLiteral("pane_balance_chart_wide.png"));

    // Narrow: the title does not fit and is left out, the days still drawn.
    OVCanvas& narrow = Canvas(GetTextWidth(title), 160);
    const auto narrowTexts =
        TextsOn(&narrow, [&] { DrawBalanceChartPane(narrow, GetTextWidth(title), 160, -9999, true, 3, start); });
    EXPECT_FALSE(Has(narrowTexts, title));
    EXPECT_EQ(narrow.Pixel(22, 79), kGreen);
    SaveCanvasPicture(narrow, QStringLiteral("pane_balance_chart_narrow.png"));

    // The card alone draws no bars.
    OVCanvas& card = Canvas(400, 250);
    // Naming the card as the account does not bring its balance in: the totals become 0, and the
    // white pixels on both sides of the axis also show that the earlier bars are gone.
    DrawBalanceChartPane(card, 400, 250, 502, true, 3, start);
    for (int k = 1; k <= kPaneDaySlots; ++k) {
        EXPECT_EQ(a.PaneDayTotals[std::size_t(k)], 0) << k;
    }
    EXPECT_EQ(card.Pixel(22, 124), kWhite);
    EXPECT_EQ(card.Pixel(22, 126), kWhite);
}

TEST_F(DashboardPanesTest, ADayWithoutARateHasNoBar)
{
    AddAccount(501, 2, currency_);
    AddAccount(503, 2, 977);  // a currency without rates
    AddPayment(501, DateSerial(2026, 5, 1), 3000, currency_);
    AddPayment(503, DateSerial(2026, 6, 10), 100, 977);
    // The flag is cleared first, so finding it set afterwards proves that this drawing met the
    // missing rate.
    ListsState().ConversionFailed = false;
    OVCanvas& canvas = Canvas(400, 250);
    DrawBalanceChartPane(canvas, 400, 250, -9999, true, 3, qint32(DateSerial(2026, 5, 20)));
    const AnalysisStateRecord& a = AnalysisState();
    EXPECT_TRUE(ListsState().ConversionFailed);
    EXPECT_FALSE(a.PaneDayFailed[21]);
    // Day 22 is 10 June, when the account without a rate gets its first payment. Day 21 must still
    // convert, since that account has held nothing until then.
    EXPECT_TRUE(a.PaneDayFailed[22]);
    EXPECT_EQ(canvas.Pixel(20 + 2 * 21, 100), kGreen);
    // The other account still holds 3000 on this day, so a bar that merely skipped the failed
    // amount would be green here. White shows that the whole day is left out.
    EXPECT_EQ(canvas.Pixel(20 + 2 * 22, 100), kWhite);
}

TEST_F(DashboardPanesTest, MonthlyBarsOfAnIncomeAndAnExpenseCategory)
{
    // Category 70 has sign 1 and 71 sign 2: the first gives positive bars, the second checks that
    // negative sums are drawn upwards.
    AddCategory(70, 0, 1, 1);
    AddCategory(71, 0, 2, 2);
    AddSums(1, {
                   MSumRecord{DateSerial(2025, 12, 31), 70, 0, Amount(9000), 1},  // last year
                   MSumRecord{DateSerial(2026, 1, 1), 70, 0, Amount(4321), 1},
                   MSumRecord{DateSerial(2026, 3, 1), 70, 0, Amount(1000), 1},
                   MSumRecord{DateSerial(2027, 1, 1), 70, 0, Amount(9000), 1},  // next year
                   MSumRecord{DateSerial(2026, 2, 1), 71, 0, Amount(-6000), 1},
               });
    // 400 x 250: margins 40, 10, 12, 50; V 5000 over 188 pixels; columns 29.
    for (const qint32 style : {1, 2}) {
        SCOPED_TRACE(style);
        OVCanvas& canvas = Canvas(400, 250);
        const auto texts = TextsOn(&canvas, [&] { DrawMonthlyBarsPane(canvas, 400, 250, 70, 0, style); });
        const AnalysisStateRecord& a = AnalysisState();
        EXPECT_EQ(a.PaneMonthSums[1], 4321);
        EXPECT_EQ(a.PaneMonthSums[3], 1000);
        EXPECT_EQ(a.PaneMonthSums[12], 0);
        const float s = 188.0f / 5000;
        // The scale runs to 5000, the step above the largest month, 4321. At 0.0376 pixels a unit
        // that month is 162.47 high, so its top is 200 - 162.47, rounded to y 38.
        const int top = Rnd(200 - 4321 * double(s));
        // Colour 0 draws red bars with a black outline.
        EXPECT_EQ(canvas.Pixel(54, 150), kRed);
        EXPECT_EQ(canvas.Pixel(54, top), kBlack);
        // January's column runs from x 40 to 68 with 54 in its middle. Style 2 also colours the
        // pixel above the bar's top and the column's right edge at 68; style 1 leaves both white.
        EXPECT_EQ(canvas.Pixel(54, top - 1), style == 2 ? kRed : kWhite);
        EXPECT_EQ(canvas.Pixel(68, 150), style == 2 ? kRed : kWhite);
        EXPECT_EQ(canvas.Pixel(54 + 29, 150), kWhite);  // February
        // March starts two columns on, at 40 + 58 = 98, and its middle is 14 further, at 112. Its
        // 1000 is about 38 pixels high, so y 190 lies inside the bar.
        EXPECT_EQ(canvas.Pixel(40 + 58 + 14, 190), kRed);  // March
        // The axes.
        EXPECT_EQ(canvas.Pixel(40, 220), kBlack);
        EXPECT_EQ(canvas.Pixel(300, 200), kBlack);
        EXPECT_EQ(canvas.Pixel(37, 13), kBlack);
        for (const char* label : {"1", "2", "11", "12", "5000", "2500"}) {
            EXPECT_TRUE(Has(texts, QString::fromLatin1(label))) << label;
        }
        const auto half = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == "2500"; });
        // The label of half the scale is centred on its height: 2500 is 94 pixels above the base
        // line at 200, so the text's middle stands at y 106.
        EXPECT_EQ(half->second.top(), Rnd(200 - double(s) * 2500 - GetCurrentFontTextHeight(QStringLiteral("2500")) / 2.0));
        if (style == 1) {
            SaveCanvasPicture(canvas, QStringLiteral("pane_monthly_bars_wide.png"));
        }
    }

    // The expense category's negative month rises above the base line in
    // chart colour 3; a narrow pane labels every other month.
    OVCanvas& canvas = Canvas(150, 200);
    const auto texts = TextsOn(&canvas, [&] { DrawMonthlyBarsPane(canvas, 150, 200, 71, 3, 1); });
    EXPECT_TRUE(Has(texts, QStringLiteral("-10000")));
    EXPECT_TRUE(Has(texts, QStringLiteral("-5000")));
    EXPECT_TRUE(Has(texts, QStringLiteral("3")));
    EXPECT_FALSE(Has(texts, QStringLiteral("2")));
    // The left margin follows the widest scale label, here the one with the minus sign, so the
    // columns are worked out from the measured text and not from a fixed 40.
    const int left = GetCurrentFontTextWidth(QStringLiteral("-10000")) + 5;
    const int column = (150 - left - 8) / 12;
    const int baseY = 200 - 40;
    // The probe in the middle of a column needs some width to hit the bar; a wide font could
    // otherwise shrink the columns until it meets the gap.
    ASSERT_GT(column, 2);
    // February is the second column, so its middle is one and a half columns from the left margin,
    // and y 140 is 20 above the base line.
    EXPECT_EQ(canvas.Pixel(left + column + column / 2, baseY - 20), Shell().ChartColors[3]);
    EXPECT_EQ(canvas.Pixel(left + column + column / 2, baseY + 5), kWhite);
    SaveCanvasPicture(canvas, QStringLiteral("pane_monthly_bars_narrow.png"));
}

TEST_F(DashboardPanesTest, TheTreePaneListsTheCategoriesWithTheirAmounts)
{
    ClearCategories();
    // The categories are written out of their order on purpose: 999 has order 1 and 998 order 2,
    // and likewise 9982 comes before 9981, so neither the IDs nor the order of writing gives the
    // expected list.
    AddCategory(998, 0, 2);
    AddCategory(999, 0, 1);
    AddCategory(9991, 999, 1);
    AddCategory(9981, 998, 2);
    AddCategory(9982, 998, 1);
    AddCategory(99821, 9982, 1);
    AddSums(1, {
                   MSumRecord{DateSerial(2026, 6, 1), 9991, 0, Amount(100), 1},
                   MSumRecord{DateSerial(2026, 5, 1), 9991, 0, Amount(7), 1},  // not this month
                   MSumRecord{DateSerial(2026, 6, 1), 9982, 0, QStringLiteral("c 977 t0 50"), 1},
                   MSumRecord{DateSerial(2026, 6, 1), 99821, 0, Amount(40.5), 1},
               });
    // Another display currency, without rates: the pane's currency 0 is the
    // home currency, and the display currency is the same afterwards.
    Settings().HomeCurrencyID = currency_;
    Settings().DisplayCurrencyID = 977;
    // Filling the tree may switch the screen type, its sub-type and the display currency while it
    // works; the values kept here show that the program's screen gets them back.
    const qint32 screen = Shell().CurrentScreenType;
    const quint8 sub = Shell().CurrentScreenSubType;
    QTreeWidget& tree = *Window().Panes[0].DataTreeView;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        // The same tree is filled twice. Nodes left from the first round would double the list and
        // fail the comparison of the order in the second.
        FoundationUi().RightToLeftLayout = rtl;
        // This month only.
        FillCategoryTreePane(tree, 0, 3, 0, 0, 0);
        EXPECT_EQ(Settings().DisplayCurrencyID, 977);
        EXPECT_EQ(Shell().CurrentScreenType, screen);
        EXPECT_EQ(Shell().CurrentScreenSubType, sub);
        EXPECT_EQ(tree.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_TRUE(tree.rootIsDecorated());
        QStringList order;
        QStringList texts;
        // The iterator visits a node before its children, so the list holds both the order of the
        // siblings and the nesting.
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            order << platform::TreeNodes::KeyOf(**it);
            texts << (*it)->text(0);
            const QTreeWidgetItem* parent = (*it)->parent();
            const QString father = parent != nullptr ? platform::TreeNodes::KeyOf(*parent) : QString();
            if (order.last() == QLatin1String("C9991")) {
                EXPECT_EQ(father, QStringLiteral("C999"));
            } else if (order.last() == QLatin1String("C99821")) {
                EXPECT_EQ(father, QStringLiteral("C9982"));
            } else if (order.last().startsWith(QLatin1String("C998")) && order.last().size() == 5) {
                EXPECT_EQ(father, QStringLiteral("C998"));
            }
        }
        EXPECT_EQ(order, (QStringList{"C999", "C9991", "C998", "C9982", "C99821", "C9981"}));
        EXPECT_EQ(texts[1], QStringLiteral("Cat 9991 ") + FormatAmount(100));
        // The question mark stands for an amount that cannot be converted. It stays with this
        // category: the child 99821 still shows its own 40.5.
        EXPECT_EQ(texts[3], QStringLiteral("Cat 9982 ?"));
        EXPECT_EQ(texts[4], QStringLiteral("Cat 99821 ") + FormatAmount(40.5));
        EXPECT_EQ(texts[5], QStringLiteral("Cat 9981 ") + FormatAmount(0));
    }
    // The loop ended right to left, so the first picture shows that layout. The tree is filled
    // again for the second because the direction is set while filling.
    tree.setGeometry(400, 60, 250, 200);
    tree.expandAll();
    tree.show();
    Settle();
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    const QString folder = keep.isEmpty() ? TempPath() : keep;
    QDir().mkpath(folder);
    tree.grab().save(folder + QStringLiteral("/pane_category_tree_rtl.png"));
    FoundationUi().RightToLeftLayout = false;
    FillCategoryTreePane(tree, 0, 3, 0, 0, 0);
    tree.expandAll();
    Settle();
    tree.grab().save(folder + QStringLiteral("/pane_category_tree.png"));
}

TEST_F(DashboardPanesTest, TheTreePaneShowsFutureValuesWhenAsked)
{
    ClearCategories();
    // A budget of 100 a month: the whole budget of this year's twelve
    // months, not the period's total of 0.
    CategoryRecord c;
    c.CategoryID = 7060;
    c.BudgetType = 1;
    c.MonthlyBudget = 100;
    table_test::AddToTable(TableNumber::Categories, c);
    AddCategoryName(7060, QStringLiteral("Planned"));
    QTreeWidget& tree = *Window().Panes[2].DataTreeView;
    // The second argument of 1 asks for the planned values, 12 times 100 = 1200. The same call
    // with 0 below shows the recorded total, which is 0 because no sums were written.
    FillCategoryTreePane(tree, 1, 1, 0, 0, 0);
    platform::TreeNodes nodes(tree);
    ASSERT_EQ(nodes.Count(), 1);
    ASSERT_NE(nodes.Find(QStringLiteral("C7060")), nullptr);
    EXPECT_EQ(nodes.Find(QStringLiteral("C7060"))->text(0), QStringLiteral("Planned ") + FormatAmount(1200));
    FillCategoryTreePane(tree, 0, 1, 0, 0, 0);
    EXPECT_EQ(platform::TreeNodes(tree).Find(QStringLiteral("C7060"))->text(0),
              QStringLiteral("Planned ") + FormatAmount(0));
}

TEST_F(DashboardPanesTest, AFolderReopenedUnderTheDetailWindowBlanksThePanes)
{
    OVCanvas& canvas = Canvas(200, 120);
    canvas.SetBrushColor(kRed);
    canvas.SetBrushStyle(0);
    canvas.DrawRectangle(0, 0, 200, 120);
    platform::FlexGridView& grid = *Window().Panes[1].DataFlexGrid;
    // Three rows, so that the single row found after the reopening shows that the grid was emptied
    // and was not just empty from the start.
    grid.grid().setRows(3);
    grid.show();
    QTreeWidget& tree = *Window().Panes[2].DataTreeView;
    platform::TreeNodes(tree).Add(QString(), platform::kTreeChild, QStringLiteral("C1"), QStringLiteral("kept"));
    tree.show();
    // The start road ends on a wizard page over the detail window, the
    // page's panes still shown beside it.
    const auto showStep = ShellServices().ShowWizardStep;
    // The program's own wizard step still runs first; the wrapper then shows the detail canvas and
    // the panes again, in case that step hid them. Without this the reopening might find nothing
    // to blank.
    ShellServices().ShowWizardStep = [showStep, this, &canvas, &grid, &tree](bool forward, bool keepScroll) {
        showStep(forward, keepScroll);
        Window().DetailedCanvas->show();
        canvas.show();
        grid.show();
        tree.show();
    };
    ReopenDataFolder();
    // The case under test is a visible detail window; with it hidden, the checks below would prove
    // something else.
    ASSERT_FALSE(Window().DetailedCanvas->isHidden());
    EXPECT_EQ(canvas.Pixel(100, 60), kWhite);
    EXPECT_EQ(canvas.Pixel(1, 60), kFrameGrey);
    // Down to the titles' row.
    EXPECT_EQ(grid.grid().rows(), 1);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // Only the canvas and the grid are blanked. The tree keeps the node it had.
    EXPECT_EQ(tree.topLevelItemCount(), 1);
}

TEST_F(DashboardPanesTest, PaneRectanglesFromTheDashboardGeometry)
{
    DashboardGeometryRecord& g = Window().DashboardGeometry;
    // The values place the splitters: the column edges 300, 420, 560 for the upper row, 450 for
    // the middle one, 500 for the lower one, and the row edges 40, 200, 330, 470.
    g = {300, 420, 560, 450, 500, 40, 200, 330, 470};
    const int sw = Window().InnerSize().width();
    struct Case {
        int pane;
        int top;
        int left;
        int width;
        int height;
    };
    // A pane starts 7 right of its left edge and 19 below its top edge, ends at the next column
    // edge and stops 2 above the next row edge. Pane 1: left 307, width 420 - 307 = 113, top 59,
    // height 200 - 59 - 2 = 139. The last pane of each row runs to the window's inner width.
    const Case cases[] = {
        {1, 59, 307, 113, 139}, {2, 59, 427, 133, 139}, {3, 59, 567, sw - 567, 139},
        {4, 219, 307, 143, 109}, {5, 219, 457, sw - 457, 109}, {6, 349, 307, 193, 119},
        {7, 349, 507, sw - 507, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        int top = -1;
        int left = -1;
        int width = -1;
        int height = -1;
        GetPaneRectangle(c.pane, top, left, width, height);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(width, std::max(c.width, 0));
        EXPECT_EQ(height, c.height);
    }
    // Splitters crossed: sizes below 0 are 0; other pane numbers leave the
    // outputs.
    g = {300, 290, 560, 450, 500, 40, 50, 330, 470};
    int top = -1;
    int left = -1;
    int width = -1;
    int height = -1;
    GetPaneRectangle(1, top, left, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    top = left = width = height = -5;
    GetPaneRectangle(8, top, left, width, height);
    GetPaneRectangle(0, top, left, width, height);
    EXPECT_EQ(top + left + width + height, -20);
}

// The records and layouts as the program loads them at its start, saves a
// pane and takes a chosen layout.
class PageStructureTest : public ProgramTest {
protected:
    // Only the layers are installed here. The tests start the program themselves, because the
    // registry values have to be written before the start that loads them.
    void InstallLayers() override { InstallProgramLayers(); }
};

TEST_F(PageStructureTest, StoredValuesAreLoadedAtTheStartAndASavedPaneAtTheNext)
{
    // The fields after the leading mark are the kind and then the parameters, so this is kind 34
    // with 998 and 1 for page 2, pane 2.
    SetRegistryValue(QStringLiteral("Win0202"), QStringLiteral("V4|34|998|1|0|0|0"));
    SetRegistryValue(QStringLiteral("Page02"), QStringLiteral("V4219"));
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Describe(2, 2), QStringLiteral("34 998 1"));
    EXPECT_EQ(ShellServices().PageLayout(2), (std::array<quint8, 3>{2, 1, 3}));
    EXPECT_EQ(ShellServices().PageLayout(1), (std::array<quint8, 3>{3, 2, 9}));
    // Row 1 in thirds, the lower row whole.
    EXPECT_DOUBLE_EQ(Window().SplitterRatios.X11[2], 1.0 / 3);
    EXPECT_DOUBLE_EQ(Window().SplitterRatios.X2[2], 1.0);

    // The chooser's pick applies in memory; a pane saved by the wizard's
    // finish is written for the page shown and the pane edited.
    DetailServices().SetPageLayout(1, {1, 2, 9});
    EXPECT_EQ(ShellServices().PageLayout(1), (std::array<quint8, 3>{1, 2, 9}));
    // Saving takes no arguments: it writes the pane named by the shown page and the edited pane,
    // so both must be set first and must match the definition below.
    Window().MainView = 3;
    ListsState().EditedPane = 6;
    // The address holds a "|", the sign that separates the stored fields, so reading it back shows
    // that the text is not cut there.
    SetPaneDefinition(3, 6, PaneKind::WebPage, 0, 0, 0, 0, 0, QStringLiteral("https://pages.example/a|b"));
    SavePaneToRegistry();

    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Describe(3, 6), QStringLiteral("120 0 0"));
    EXPECT_EQ(GetPaneRecord(3, 6).Text, QStringLiteral("https://pages.example/a|b"));
    EXPECT_EQ(Describe(2, 2), QStringLiteral("34 998 1"));
    // Nothing stores a chosen layout.
    EXPECT_EQ(ShellServices().PageLayout(1), (std::array<quint8, 3>{3, 2, 9}));
    EXPECT_EQ(ShellServices().PageLayout(2), (std::array<quint8, 3>{2, 1, 3}));
}

}  // namespace
