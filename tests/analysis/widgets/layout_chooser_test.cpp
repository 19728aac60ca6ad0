// The dashboard page-layout chooser on the running program: opened by a
// press on the view bar's button of the page shown, its thumbnails probed
// at their pixels, and presses on its page laying the dashboard out.
#include "program_fixture.h"
#include "chart_test_support.h"

#include "analysis/widgets/layout_chooser.h"

#include "analysis/dashboard_records.h"
#include "analysis/widgets/pane_arrangement.h"

#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_layout.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Codes = std::array<quint8, 3>;

constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;

// The helpers share one order of calls. OpenChooser comes first, since Thumb, Marked and PressPage
// depend on the thumbnail corner kept in the wizard's state and on the canvas that carries the
// chooser's page.
class LayoutChooserTest : public chart_test::ChartProgramTest {
protected:
    // MainView is set to 0 after the base set-up, so that the first press on the bar chooses page
    // 1. With page 1 already shown, that press would open the chooser and the checks in
    // OpenChooser would fail.
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        Window().MainView = 0;
        Settle();
    }

    void PressViewBar(int x)
    {
        QTest::mouseClick(Window().FB2Canvas, Qt::LeftButton, {}, QPoint(x, 6));
        Settle();
    }

    // Dashboard page 1 shown through the bar, then its button pressed again.
    void OpenChooser()
    {
        // The same spot is pressed twice with different results: the first press leaves view 0 for
        // page 1, the second falls on the button of the page already shown.
        PressViewBar(6);
        ASSERT_EQ(Window().MainView, 1);
        ASSERT_NE(Shell().CurrentScreenType, ShellScreen::WizardPage);
        // Kept before the second press, because opening the chooser replaces CurrentScreenType
        // with WizardPage. The closing test compares against it.
        returnScreen_ = Shell().CurrentScreenType;
        PressViewBar(6);
        ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
        ASSERT_EQ(WizardState().Kind, kPageLayoutWizard);
    }

    void PressPage(QPoint at)
    {
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {}, at);
        Settle();
    }

    qint32 At(int x, int y) { return Window().DetailedCanvas->Pixel(x, y); }

    // The top-left corner of thumbnail (line 0-1, column 0-3).
    static QPoint Thumb(int line, int column)
    {
        const WizardStateRecord& wz = WizardState();
        return {wz.LayoutThumbsX + 40 * column, wz.LayoutThumbsY + 35 * line};
    }

    // The thumbnails that stand on the white square of the current layout.
    std::vector<int> Marked()
    {
        std::vector<int> marked;
        for (int n = 0; n < 8; ++n) {
            const QPoint t = Thumb(n / 4, n % 4);
            // One pixel up and left of the corner lies outside the thumbnail's own outline, so
            // only the square behind it can make it white. A list is returned so that a test can
            // tell no mark, or several, from exactly one.
            if (At(t.x() - 1, t.y() - 1) == kWhite) {
                marked.push_back(n + 1);
            }
        }
        return marked;
    }

    qint32 returnScreen_ = 0;
};

TEST_F(LayoutChooserTest, TheViewBarOpensTheChooserAtThePressAndNextClosesIt)
{
    OpenChooser();
    FrmMain& w = Window();
    // Both corners are mapped to the window, as the bar and the canvas each count from their own
    // origin.
    const QPoint bar = w.FB2Canvas->mapTo(&w, QPoint(6, 6));
    EXPECT_EQ(w.DetailedCanvas->mapTo(&w, QPoint(0, 0)), bar);
    EXPECT_TRUE(w.DetailedCanvas->isVisible());
    // Four thumbnails take 3 * 40 + 30 = 150 pixels, and the rest is halved. Halves round to the
    // even number: a width of 301 gives 75.5 and so 76, and 303 gives 76.5 and so 76 too.
    EXPECT_EQ(WizardState().LayoutThumbsX, RoundHalfEvenToInt((w.DetailedCanvas->MyWidth() - 150) / 2.0));
    SaveWindowPicture(QStringLiteral("layout_chooser.png"));

    const WizardStateRecord& wz = WizardState();
    QTest::mouseClick(w.DetailedCanvas, Qt::LeftButton, {}, QPoint(wz.NextLeft + 17, wz.ButtonsTop + 7));
    Settle();
    EXPECT_EQ(Shell().CurrentScreenType, returnScreen_);
    EXPECT_FALSE(w.DetailedCanvas->isVisible());
    EXPECT_EQ(GetPageLayout(1).Codes(), (Codes{3, 2, 9})) << "closing changes nothing";
}

TEST_F(LayoutChooserTest, EachThumbnailIsDrawnByItsLayout)
{
    OpenChooser();
    // For each thumbnail: points on its lines, then points inside a pane.
    struct Probe {
        std::vector<QPoint> lines;
        std::vector<QPoint> inside;
    };
    // Offsets run from 0 to 30, so 15 is the middle and 10 and 20 are the thirds. The codes are
    // the rows, the panes in a lower row and the panes in the top row, where 9 splits the top row
    // like the others. Thus (2, 1, 2) has a line at (15, 5) but none at (15, 25).
    const std::array<Probe, 8> probes{{
        {{{0, 0}, {15, 0}, {30, 15}, {15, 30}, {0, 15}}, {{15, 15}, {5, 5}}},        // (1, 1, 9)
        {{{5, 15}, {25, 15}}, {{15, 5}, {15, 25}}},                                    // (2, 1, 9)
        {{{15, 5}, {15, 25}}, {{5, 15}, {25, 15}}},                                    // (1, 2, 9)
        {{{15, 5}, {5, 15}, {25, 15}}, {{15, 25}, {5, 5}}},                            // (2, 1, 2)
        {{{15, 5}, {15, 25}, {5, 15}}, {{5, 5}, {25, 25}}},                            // (2, 2, 9)
        {{{5, 10}, {5, 20}}, {{15, 5}, {15, 25}, {5, 15}}},                            // (3, 1, 9)
        {{{5, 10}, {5, 20}, {15, 5}, {15, 25}}, {{5, 5}, {25, 15}}},                   // (3, 2, 9)
        {{{10, 5}, {20, 5}, {15, 25}, {5, 15}}, {{15, 5}, {10, 25}, {25, 5}}},         // (2, 2, 3)
    }};
    for (int n = 0; n < 8; ++n) {
        const QPoint t = Thumb(n / 4, n % 4);
        for (const QPoint& p : probes[std::size_t(n)].lines) {
            EXPECT_EQ(At(t.x() + p.x(), t.y() + p.y()), kBlack) << "thumbnail " << n + 1 << " line at " << p.x()
                                                                 << "," << p.y();
        }
        for (const QPoint& p : probes[std::size_t(n)].inside) {
            EXPECT_NE(At(t.x() + p.x(), t.y() + p.y()), kBlack) << "thumbnail " << n + 1 << " inside at " << p.x()
                                                                 << "," << p.y();
        }
    }
    EXPECT_EQ(Marked(), std::vector<int>{7}) << "the default (3, 2, 9)";
    const QPoint seventh = Thumb(1, 2);
    // The thumbnail's outline ends at offset 30, so white at 31 comes from the square, while 33 is
    // already past its far edge.
    EXPECT_EQ(At(seventh.x() + 31, seventh.y() + 31), kWhite);
    EXPECT_EQ(At(seventh.x() + 33, seventh.y() + 33), WizardPageColor) << "the square is 34 across";
}

TEST_F(LayoutChooserTest, AStoredLayoutOutsideTheEightMarksNoneAndNoPageDrawsNothing)
{
    OpenChooser();
    SetPageLayout(1, {3, 1, 2});
    // Marked reads pixels, so the step is shown again after the stored layout changes.
    ShellServices().ShowWizardStep(true, false);
    EXPECT_TRUE(Marked().empty());

    // Outside a dashboard page a thumbnail draws nothing.
    const QPoint t = Thumb(0, 0);
    OVCanvas& c = *Window().DetailedCanvas;
    // The first thumbnail is painted over, pen and brush alike in the page's colour, so that
    // anything the later call drew there would stand out.
    c.SetBrushStyle(0);
    c.SetBrushColor(WizardPageColor);
    c.SetPenColor(WizardPageColor);
    c.DrawRectangle(t.x() - 2, t.y() - 2, 34, 34);
    Window().MainView = 0;
    DrawLayoutThumbnail(0, t.y(), 1, 1, 9);
    for (int y = -2; y < 32; ++y) {
        for (int x = -2; x < 32; ++x) {
            // ASSERT stops at the first wrong pixel instead of reporting up to 34 * 34 of them.
            ASSERT_EQ(At(t.x() + x, t.y() + y), WizardPageColor) << x << "," << y;
        }
    }
}

TEST_F(LayoutChooserTest, APressOnThePagePicksTheLayoutUnderIt)
{
    OpenChooser();
    // Panes 1 to 3 belong to the top row, 4 and 5 to the second and 6 and 7 to the third, so (3,
    // 1, 9) shows 1, 4 and 6.
    struct Case {
        const char* where;
        QPoint offset;  // from the first thumbnail's corner
        Codes layout;
        int marked;
        std::vector<int> shown;  // the panes laid out, the others hidden
    };
    // A grid and a chart in the bottom row.
    SetPaneDefinition(1, 6, PaneKind::DataGrid, 6, 1, 0, 0, 0, QString());
    SetPaneDefinition(1, 7, PaneKind::MonthlyBars, 0, 0, 0, 0, 0, QString());
    // In this order: a pick after one that hid panes shows them again.
    const Case cases[] = {
        {"on the fourth", {45 + 80, 10}, {2, 1, 2}, 4, {1, 2, 4}},
        {"above the first line", {5, -20}, {1, 1, 9}, 1, {1}},
        {"left of the second line", {-30, 40}, {2, 2, 9}, 5, {1, 4, 5}},
        {"right of the first line", {300, 5}, {2, 1, 2}, 4, {1, 2, 4}},
        {"below the second line", {45, 120}, {3, 1, 9}, 6, {1, 4, 6}},
        {"in the gap after the first", {35, 32}, {1, 1, 9}, 1, {1}},
        {"in the gap after the seventh", {80 + 38, 35 + 33}, {3, 2, 9}, 7, {1, 4, 5, 6, 7}},
        {"on the eighth", {125, 40}, {2, 2, 3}, 8, {1, 2, 3, 4, 5}},
    };
    FrmMain& w = Window();
    for (const Case& c : cases) {
        PressPage(Thumb(0, 0) + c.offset);
        // A pick leaves the chooser open, which lets the next case press again without reopening
        // it.
        EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage) << c.where;
        EXPECT_EQ(GetPageLayout(1).Codes(), c.layout) << c.where;
        EXPECT_EQ(Marked(), std::vector<int>{c.marked}) << c.where << ": the square moves";
        // Panes 2 and 3 of a top row split as the lower ones are laid out
        // with no width, so the lower rows' panes tell.
        for (int pane = 4; pane <= 7; ++pane) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), pane) != c.shown.end();
            const PaneControls& controls = w.Panes[std::size_t(pane - 1)];
            EXPECT_EQ(controls.WinTitleCanvas->isVisible(), shown) << c.where << ": pane " << pane;
            const bool chart = PaneUsesChartCanvas(GetPaneRecord(1, pane).Kind);
            EXPECT_EQ(controls.GCanvas->isVisible(), shown && chart) << c.where << ": pane " << pane;
            // This holds while panes 4 to 7 are charts or grids. A category tree or web page uses
            // another control, and would need its own check here.
            EXPECT_EQ(controls.DataFlexGrid->isVisible(), shown && !chart) << c.where << ": pane " << pane;
        }
    }
    SaveWindowPicture(QStringLiteral("layout_chooser_picked.png"));
}

}  // namespace
