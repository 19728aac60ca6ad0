// The main window's frame: minimum sizes, screen density, views and
// splitters, the relayout of the shown screen, the recorded window state,
// the start screen and the view of the registry.
#include "program_fixture.h"

#include "datastore/settings_store.h"
#include "foundation/registry.h"
#include "language/widgets/soft_keyboard.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_frame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindowStateChangeEvent>

// Each test gets a program that has already run through its start, and its expectations begin from
// that settled state.
class FrameTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // half-started window.
        ASSERT_TRUE(StartAndSettle());
    }

    // Settles before returning, so that expectations read the layout after the resize has been
    // worked through. Qt sends no resize event when the size stays the same, so a caller that
    // wants a relayout must pass a different size.
    void ResizeWindow(int width, int height)
    {
        Window().resize(width, height);
        Settle();
    }

    // Sets the view directly and applies it, without the menu item and its toggling. The number is
    // narrowed to eight bits, so callers must stay within 0 to 255.
    void ChooseView(int view)
    {
        Window().MainView = quint8(view);
        ApplyViewType(true);
        Settle();
    }
};

// The minimum widths are cut down, not rounded: 5600 / 15 = 373.3 gives 373, and 11200 / 15 =
// 746.7 gives 746. The height 6500 / 15 = 433.3 gives 433.
TEST_F(FrameTest, AWindowBelowTheMinimumIsEnlargedAtTheNextResize)
{
    // 5600 and 11200 twips wide, 6500 high, at 15 twips a pixel.
    ResizeWindow(267, 300);
    EXPECT_EQ(Window().width(), 373);
    EXPECT_EQ(Window().height(), 433);
    // The same menu item switches both ways: the first trigger goes from view 0 to 1 and widens
    // the window, the second goes back to 0.
    Window().MenuItem(QStringLiteral("ViewEnhanced"))->trigger();
    Settle();
    EXPECT_EQ(Window().MainView, 1);
    EXPECT_EQ(Window().width(), 746);
    EXPECT_EQ(GetRegValue(QStringLiteral("ViewType")), QStringLiteral("1"));
    Window().MenuItem(QStringLiteral("ViewEnhanced"))->trigger();
    Settle();
    EXPECT_EQ(Window().MainView, 0);
    // In view 0 the drawing area takes the whole inner width, with nothing kept for a dashboard.
    EXPECT_EQ(Shell().ScreenSize.width(), Window().InnerSize().width());
}

TEST_F(FrameTest, DenserScreensKeepAMarginUnderTheDrawingArea)
{
    // Fewer twips a pixel means a denser screen. The margin is in pixels and stops growing at 20:
    // both 10 and 8 twips expect it.
    const struct {
        double twips;
        int margin;
    } cases[] = {{15, 0}, {13, 4}, {12, 10}, {10, 20}, {8, 20}};
    // Grows by one for each case, because a repeated size would cause no resize and the new
    // density would not be laid out.
    int width = 900;
    for (const auto& c : cases) {
        Shell().TwipsPerPixel = [&c] { return c.twips; };
        ResizeWindow(++width, 900);
        EXPECT_EQ(Shell().ScreenSize.height(), Window().InnerSize().height() - c.margin) << c.twips;
        // The work height lies 38 pixels below the already reduced height: at 12 twips it is the
        // inner height less 10 and less 38, so 48 less in all.
        EXPECT_EQ(Shell().WorkHeight, Shell().ScreenSize.height() - 38);
        EXPECT_EQ(Window().MainCanvas->height(), Shell().WorkHeight);
    }
}

TEST_F(FrameTest, PageLayoutsGiveTheSplitterDefaults)
{
    // The row ratios are parts of the height B and the x ratios parts of the width D, both worked
    // out below. A first number of 3 gives rows ending at 1/3 and 2/3; a third number of 3 splits
    // the width the same way. With a third number of 9, X11 has the ratio of X2: 0.5 for {3, 2, 9}
    // and 1.0 for {2, 1, 9}.
    const struct {
        std::array<quint8, 3> layout;
        double row1, row2, x2, x11, x12;
    } cases[] = {
        {{3, 2, 9}, 1.0 / 3, 2.0 / 3, 0.5, 0.5, 1.0},
        {{2, 1, 9}, 0.5, 1.0, 1.0, 1.0, 1.0},
        {{1, 2, 2}, 1.0, 1.0, 0.5, 0.5, 1.0},
        {{3, 2, 3}, 1.0 / 3, 2.0 / 3, 0.5, 1.0 / 3, 2.0 / 3},
    };
    for (const auto& c : cases) {
        ShellServices().PageLayout = [&c](int) { return c.layout; };
        // The ratios are taken from the layout stub, so this has to follow its replacement and
        // come before the view is laid out.
        SetDefaultSplitterRatios();
        ChooseView(1);
        const QSize inner = Window().InnerSize();
        // The dashboard's usable height: the inner height without the 20 pixel status line and the
        // 34 pixels above the first row. Rows are therefore measured from 34, and Bottom ends 20
        // pixels above the inner edge.
        const int B = inner.height() - 20 - 34;
        const DashboardGeometryRecord& g = Window().DashboardGeometry;
        const int D = inner.width() - g.MainX;
        EXPECT_EQ(g.MainX, qRound(inner.width() * 0.5));
        // Half a pixel of tolerance covers the rounding to whole pixels. With an inner width of
        // 746, MainX is 373 and D is 373, so a ratio of 0.5 gives 559.5, and both 559 and 560
        // pass.
        EXPECT_NEAR(g.Row1End, B * c.row1 + 34, 0.5);
        EXPECT_NEAR(g.Row2End, B * c.row2 + 34, 0.5);
        EXPECT_EQ(g.Bottom, B + 34);
        EXPECT_NEAR(g.X2, g.MainX + c.x2 * D, 0.5);
        EXPECT_NEAR(g.X11, c.x11 >= 1 ? inner.width() : g.MainX + c.x11 * D, 0.5);
        EXPECT_NEAR(g.X12, c.x12 >= 1 ? inner.width() : g.MainX + c.x12 * D, 0.5);
        // The status line lies under the dashboard, right of the main splitter.
        EXPECT_EQ(Window().Text1->geometry(), QRect(g.MainX + 7, g.Bottom, inner.width() - g.MainX - 7, 20));
    }
}

TEST_F(FrameTest, AGripDroppedLeftOfTheMainSplitterStaysRightOfIt)
{
    ChooseView(1);
    QWidget* grip = Window().SplitterGrips[std::size_t(Splitter::X2)];
    const int mainX = Window().DashboardGeometry.MainX;
    ASSERT_TRUE(grip->isVisible());
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_TRUE(Window().SplitterDragging);
    EXPECT_TRUE(Window().PicSplitter->isVisible());
    // Mouse positions are relative to the grip, so the target is converted from window
    // coordinates. With the main splitter at 373 and the grip at 560, drop is -227, which is 333
    // in the window, 40 pixels left of the main splitter.
    const int drop = mainX - grip->x() - 40;
    QTest::mouseMove(grip, QPoint(drop, 5));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(drop, 5));
    EXPECT_FALSE(Window().SplitterDragging);
    EXPECT_FALSE(Window().PicSplitter->isVisible());
    // The grip is held at the first place right of the main splitter, seven pixels past the
    // drawing area's edge, and the stored geometry must agree with the widget.
    EXPECT_EQ(grip->x(), Shell().ScreenSize.width() + 7);
    EXPECT_EQ(Window().DashboardGeometry.X2, Shell().ScreenSize.width() + 7);
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("ArrangePanes(1,4,5,0)")));
}

TEST_F(FrameTest, DraggingTheMainGripMovesTheListEdgeAndASiteViewShowsItsPageAsALink)
{
    ChooseView(4);
    EXPECT_EQ(Shell().ScreenSize.width(), 0);
    QWidget* grip = Window().SplitterGrips[std::size_t(Splitter::Main)];
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(3, 5));
    // No move is sent in between: the release alone must carry the new position. Released at 300,
    // the list becomes 300 wide and the site begins seven pixels further on, at 307.
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(300, 5));
    Settle();
    EXPECT_EQ(Shell().ScreenSize.width(), 300);
    EXPECT_EQ(Window().MainCanvas->width(), 300);
    QLabel& site = *Window().WebBrowserSite;
    ASSERT_TRUE(site.isVisible());
    EXPECT_EQ(site.x(), 307);
    EXPECT_TRUE(site.text().startsWith(QStringLiteral("<a href=\"https://")));
    // Raises the label's signal directly, so the test does not depend on where the link text is
    // drawn.
    emit site.linkActivated(QStringLiteral("https://www.orvantec.example/?view=4"));
    ASSERT_EQ(openedUrls_.size(), 1);
    EXPECT_EQ(openedUrls_[0].scheme(), QStringLiteral("https"));
    SaveWindowPicture(QStringLiteral("site-view.png"));
}

TEST_F(FrameTest, TheRelayoutShowsTheShownScreenAgainByItsKind)
{
    // An empty log means that the navigation log is not checked for that screen.
    const struct {
        qint32 screen;
        int wizardKind;
        QString call;
        // The settings screens come back through their menu handlers, which
        // log their bottom bar.
        QString log;
    } cases[] = {
        {10, 0, QStringLiteral("RedrawTitleLine"), QStringLiteral("I10")},
        {11, 0, QStringLiteral("RedrawTitleLine"), QStringLiteral("I11")},
        {32, 0, QStringLiteral("ShowChartScreen(32)"), {}},
        {15, 0, QStringLiteral("DrawYieldsComparison"), {}},
        {20, 14, QStringLiteral("WizardFinished"), {}},
        // Categories: a fresh data set has them, so the list shows.
        {4, 0, QStringLiteral("RefreshList(0,1)"), {}},
    };
    for (const auto& c : cases) {
        // The screen type is only set, not navigated to, so the calls recorded after the clearing
        // below come from the relayout.
        Shell().CurrentScreenType = c.screen;
        WizardState().Kind = c.wizardKind;
        ShellServices().WizardFinished = [](bool, bool) { PlaceholderShellCalls() << QStringLiteral("WizardFinished"); };
        PlaceholderShellCalls().clear();
        Shell().NavigationLog.clear();
        // Ten pixels wider each time, so that every case is a real resize.
        ResizeWindow(Window().width() + 10, Window().height());
        EXPECT_TRUE(PlaceholderShellCalls().contains(c.call)) << c.screen;
        if (!c.log.isEmpty()) {
            EXPECT_EQ(Shell().NavigationLog, c.log) << c.screen;
        }
    }
    // The first-run wizard is not ended by a resize.
    Shell().CurrentScreenType = 20;
    WizardState().Kind = 1;
    PlaceholderShellCalls().clear();
    // The recording stub from the loop is still installed, so a wizard ended by this resize would
    // appear in the calls.
    ResizeWindow(Window().width() + 10, Window().height());
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("WizardFinished")));
}

TEST_F(FrameTest, TheWindowStateIsRecordedOnlyFromTheStageThatRestoresIt)
{
    Window().StartupStage = 8.1f;
    // The value x is a marker that differs from the recorded states 0 and 2, so any write at stage
    // 8.1 would show.
    SetRegValue(QStringLiteral("WindowsState"), QStringLiteral("x"));
    ResizeWindow(800, 600);
    EXPECT_EQ(GetRegValue(QStringLiteral("WindowsState")), QStringLiteral("x"));
    Window().StartupStage = 8.2f;
    ResizeWindow(810, 600);
    EXPECT_EQ(GetRegValue(QStringLiteral("WindowsState")), QStringLiteral("0"));

    // Maximised when last sized: it comes up maximised and says so again.
    SetRegValue(QStringLiteral("WindowsState"), QStringLiteral("2"));
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_TRUE(Window().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(GetRegValue(QStringLiteral("WindowsState")), QStringLiteral("2"));
}

// A window manager may report the maximised state after the resize that
// comes with it: the state change itself records it. A window left in its
// normal state starts again at the designed size.
TEST_F(FrameTest, AMaximiseIsKeptWhenItsStateComesAfterItsResize)
{
    Window().setWindowState(Qt::WindowMaximized);
    Settle();
    ASSERT_TRUE(Window().windowState() & Qt::WindowMaximized);
    // The resize recorded before the state was known.
    SetRegValue(QStringLiteral("WindowsState"), QStringLiteral("0"));
    // The event carries the old state; the new one has to be read from the window, which is
    // already maximised. sendEvent delivers at once, so no settling is needed before the check.
    QWindowStateChangeEvent change(Qt::WindowNoState);
    QApplication::sendEvent(&Window(), &change);
    EXPECT_EQ(GetRegValue(QStringLiteral("WindowsState")), QStringLiteral("2"));

    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_TRUE(Window().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Shell().ScreenSize.width(), Window().InnerSize().width());
    // The flag alone is not enough: the window must also be wider than its designed 373 pixels.
    EXPECT_GT(Window().width(), 373);

    // Minimised and back: still maximised. Then normal: the next start
    // opens at the designed 5600 x 6500 twips.
    Window().setWindowState(Qt::WindowMinimized);
    Settle();
    // Setting the minimised state replaces the maximised flag, yet the record must stay at 2.
    EXPECT_EQ(GetRegValue(QStringLiteral("WindowsState")), QStringLiteral("2"));
    Window().setWindowState(Qt::WindowNoState);
    Settle();
    EXPECT_EQ(GetRegValue(QStringLiteral("WindowsState")), QStringLiteral("0"));
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_FALSE(Window().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Window().size(), QSize(373, 433));
}

TEST_F(FrameTest, TheStartScreenAndTheViewComeFromTheSettingsAndTheRegistry)
{
    // Start screens 2 and 5 lead to screens 9 and 15; the other values here lead to 3. An empty,
    // non-numeric or out-of-range view type falls back to view 0, including 300, which would not
    // fit the eight bits of MainView.
    const struct {
        qint32 startScreen;
        QString viewType;
        qint32 screen;
        int view;
    } cases[] = {
        {2, QStringLiteral("0"), 9, 0},  {5, QStringLiteral(""), 15, 0},   {1, QStringLiteral("2"), 3, 2},
        {3, QStringLiteral("9"), 3, 0},  {0, QStringLiteral("abc"), 3, 0}, {7, QStringLiteral("300"), 3, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SaveDefault(119, c.startScreen));
        SetRegValue(QStringLiteral("ViewType"), c.viewType);
        // Both values must be stored before the restart, since they are read while the program
        // starts.
        Restart();
        ASSERT_TRUE(StartAndSettle());
        EXPECT_EQ(Shell().CurrentScreenType, c.screen) << c.startScreen;
        EXPECT_EQ(Window().MainView, c.view) << c.viewType.toStdString();
        EXPECT_EQ(Window().StartupStage, 11.0f);
        if (c.view != 0) {
            EXPECT_GE(Window().width(), 746);
        }
    }
}

TEST_F(FrameTest, TheStagesArmTheSyncTimersAsTheyShould)
{
    // Counts calls made during the start in SetUp, so the list must not be cleared first.
    EXPECT_EQ(PlaceholderShellCalls().count(QStringLiteral("SchedulerRun")), 1);
    EXPECT_TRUE(Window().AFTimerSync.Enabled());
    EXPECT_TRUE(Window().InputReady);
    EXPECT_EQ(SoftKeyboard().KeyboardLetterMode, 1);
    // The finishing step runs once, a second after the window was made.
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("FinishRun")));
    timers_.Advance(1000);
    EXPECT_EQ(PlaceholderShellCalls().count(QStringLiteral("FinishRun")), 1);
    // Five more seconds show that the finishing timer does not fire again.
    timers_.Advance(5000);
    EXPECT_EQ(PlaceholderShellCalls().count(QStringLiteral("FinishRun")), 1);
    EXPECT_FALSE(Window().AFTimerSyncFinish.Enabled());
}
