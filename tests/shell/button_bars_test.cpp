// The shortcut bar and the view bar: their pictures, marks, tooltips and
// clicks; the menu pointer; the help arrow; the insurance page.
#include "program_fixture.h"

#include "bars_test_support.h"

#include "datastore/settings_state.h"
#include "shell/canvas_accessors.h"
#include "foundation/widgets/balloon_tip.h"
#include "foundation/widgets/widgets_state.h"
#include "foundation/registry.h"
#include "foundation/site_address.h"
#include "shell/button_bars.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <utility>
#include <vector>

using namespace bars_test;

// Checks the two button bars, the menu pointer, the help arrow and the opening of web and local
// pages in a started program. A test sets up shared state such as the shell, the settings or the
// arrow, then draws, calls a handler, sends mouse events or advances the fake timers. The result
// is read back from canvas pixels, the tooltip window, the navigation log, the recorded shell
// calls and the recorded addresses. Buttons are 34 pixels wide unless the work area is narrow, so
// x / 34 gives the button number from 0. Tests that use the view bar first call ViewEnhancedClick.
class ButtonBarsTest : public StartedProgramTest {
protected:
    // True when the button's tab is drawn open at the bottom (marked).
    static bool Marked(const OVCanvas& bar, int n, int width = 34)
    {
        // Samples the middle column of button n in the row just below a 32-pixel picture that
        // starts at row 1. For n = 2 and width 34 this is the pixel (85, 33). Black there is the
        // base line running under the button.
        return bar.Pixel(n * width + width / 2, 33) == kWhite;
    }

    QImage Picture(const QString& name) const { return QImage(ProgramFolder() + QLatin1Char('/') + name); }

    static const BalloonTip* Tip()
    {
        // The cast gives null both when there is no tooltip window and when the window is of
        // another class. Ask again after each move or click instead of keeping the pointer, since
        // the window can be taken away in between.
        return qobject_cast<const BalloonTip*>(FoundationWidgets().ToolTipWindow.data());
    }
};

TEST_F(ButtonBarsTest, TheShortcutBarShowsItsPicturesAndMarksTheShownScreen)
{
    OVCanvas& bar = *Window().FBCanvas;
    Show(3);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.width(), Shell().ScreenSize.width());
    EXPECT_EQ(ButtonBars().ShortcutButtonWidth, 34);
    // Each picture stands at (n x 34 + 1, 1), as the shipped file has it.
    for (int n = 0; n <= 6; ++n) {
        const QImage picture = Picture(QStringLiteral("FB%1_32x32.bmp").arg(n));
        ASSERT_FALSE(picture.isNull()) << n;
        // Three spread points tell a shifted or wrong picture from the right one. For button 2 the
        // point (10, 20) of the picture is expected at (2 x 34 + 1 + 10, 1 + 20) = (79, 21) on the
        // bar.
        for (const QPoint p : {QPoint(16, 16), QPoint(10, 20), QPoint(24, 8)}) {
            EXPECT_EQ(bar.Pixel(n * 34 + 1 + p.x(), 1 + p.y()), PictureColour(picture, p.x(), p.y())) << n;
        }
    }
    // The base line from x 205 on.
    EXPECT_EQ(bar.Pixel(204, 33) == kBlack, false);
    EXPECT_EQ(bar.Pixel(300, 33), kBlack);

    // Screen 4 marks button 2 with subtype 2 but nothing with subtype 1, so the subtype matters as
    // well as the screen. A marked value of -1 equals no button number, which makes the loop
    // expect seven unmarked buttons.
    const struct {
        qint32 screen;
        quint8 sub;
        int marked;  // -1 none
    } cases[] = {{3, 0, 0}, {9, 0, 1}, {4, 2, 2}, {4, 1, -1}, {32, 0, 3}, {34, 0, 4}, {31, 0, 5}, {1, 0, -1}};
    // The state is set directly and the bar redrawn on the same canvas. Looking at the seven
    // buttons in each case also catches a mark left over from the case before.
    for (const auto& c : cases) {
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        DrawButtonBar();
        for (int n = 0; n <= 6; ++n) {
            EXPECT_EQ(Marked(bar, n), n == c.marked) << c.screen << "/" << int(c.sub) << " button " << n;
        }
    }
}

TEST_F(ButtonBarsTest, ANarrowWorkAreaHasSixNarrowerButtons)
{
    OVCanvas& bar = *Window().FBCanvas;
    Shell().ScreenSize.setWidth(160);
    DrawButtonBar();
    EXPECT_EQ(ButtonBars().ShortcutButtonWidth, 32);
    const QImage bars = Picture(QStringLiteral("FB4_32x32.bmp"));
    // With 32 pixels a button this is x = 4 x 32 + 1 + 12 = 141. At the usual 34 the same point of
    // the picture would stand at x = 149, so the check depends on the narrower spacing.
    EXPECT_EQ(bar.Pixel(4 * 32 + 1 + 12, 25), PictureColour(bars, 12, 24));
    // No seventh button; the bar is as wide as the work area.
    EXPECT_EQ(bar.width(), 160);
    EXPECT_EQ(InkedPixels(bar, 6 * 32 + 1, 0, 40, 33), 0);

    // The hover counts 32 pixels a button, the tooltip's rectangle 34.
    FBCanvas_MouseMove(33, 10);
    ASSERT_NE(Tip(), nullptr);
    // 33 / 32 is 1, the Payments button, while 33 / 34 would be 0 and name Actions.
    EXPECT_EQ(Tip()->Text(), QStringLiteral("Payments"));
    EXPECT_EQ(Tip()->ToolRect(), QRect(34, 0, 34, 34));
}

TEST_F(ButtonBarsTest, WithoutTheButtonBarBothBarsArePlainButClicksStillCount)
{
    // Set before either bar is drawn by the two calls below, so that both are drawn under the new
    // setting.
    Settings().ShowButtonBar = false;
    ViewEnhancedClick();
    Show(3);
    OVCanvas& bar = *Window().FBCanvas;
    OVCanvas& views = *Window().FB2Canvas;
    // The box ends at x 204, just before the base line begins, so the line does not count as ink.
    // The next check finds the line still drawn further right.
    EXPECT_EQ(InkedPixels(bar, 0, 0, 205, 38), 0);
    EXPECT_EQ(bar.Pixel(250, 33), kBlack);
    EXPECT_EQ(InkedPixels(views, 0, 0, views.width(), views.height()), 0);

    QStringList triggered;
    QObject::connect(Window().MenuItem(QStringLiteral("Forecast")), &QAction::triggered, &Window(),
                     [&triggered] { triggered << QStringLiteral("Forecast"); });
    // x = 180 falls on button 5. Listening to the menu item's own signal shows that the click goes
    // through the menu command.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5 * 34 + 10, 12));
    EXPECT_EQ(triggered, QStringList{QStringLiteral("Forecast")});
}

TEST_F(ButtonBarsTest, AShortcutClickRunsItsMenuItemAndIsLogged)
{
    // The order is that of the buttons: items[n] is the menu item that button n must run.
    const QStringList items = {QStringLiteral("Actions"),       QStringLiteral("Payments"),
                               QStringLiteral("ReportByCategories"), QStringLiteral("CategoriesPie"),
                               QStringLiteral("CategoriesBar"), QStringLiteral("Forecast"),
                               QStringLiteral("ThisScreenHelp")};
    QStringList triggered;
    for (const QString& item : items) {
        QObject::connect(Window().MenuItem(item), &QAction::triggered, &Window(),
                         [&triggered, item] { triggered << item; });
    }
    OVCanvas& bar = *Window().FBCanvas;
    for (int n = 0; n <= 6; ++n) {
        triggered.clear();
        // Shown again in each round, because the click is expected to hide it and a picker that
        // was already hidden would prove nothing.
        Window().AFDatePicker1->show();
        // Hovering first puts up a tooltip, so that its absence after the click is the work of the
        // click.
        FBCanvas_MouseMove(n * 34 + 5, 5);
        ASSERT_NE(Tip(), nullptr);
        // The log keeps growing over the rounds. Remembering its length lets the check below look
        // at just the text added by this click, and not at an entry from an earlier button.
        const int logged = int(Shell().NavigationLog.size());
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(n * 34 + 20, 15));
        EXPECT_EQ(triggered, QStringList{items[n]}) << n;
        // Logged before the item runs (which may log its screen after it).
        EXPECT_TRUE(Shell().NavigationLog.mid(logged).startsWith(QStringLiteral("S%1").arg(n))) << n;
        EXPECT_FALSE(Window().AFDatePicker1->isVisible());
        // The click took the tooltip away.
        EXPECT_EQ(Tip(), nullptr);
    }
    // Beyond the last button: logged, nothing runs.
    triggered.clear();
    // x = 241 gives 241 / 34 = 7, one past the last button number.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(7 * 34 + 3, 15));
    EXPECT_TRUE(Shell().NavigationLog.endsWith(QStringLiteral("S7")));
    EXPECT_TRUE(triggered.isEmpty());
}

TEST_F(ButtonBarsTest, TooltipsNameTheButtonsCommand)
{
    const QStringList shortcut = {QStringLiteral("Actions"),          QStringLiteral("Payments"),
                                  QStringLiteral("Report by categories"), QStringLiteral("Categories pie"),
                                  QStringLiteral("Categories bars"),  QStringLiteral("Forecast"),
                                  QStringLiteral("Help")};
    for (int n = 0; n <= 6; ++n) {
        QTest::mouseMove(Window().FBCanvas, QPoint(n * 34 + 17, 20));
        ASSERT_NE(Tip(), nullptr) << n;
        EXPECT_EQ(Tip()->Text(), shortcut[n]);
        EXPECT_EQ(Tip()->ToolOwner(), Window().FBCanvas);
        EXPECT_EQ(Tip()->ToolRect(), QRect(n * 34, 0, 34, 34));
    }
    // A pointer standing still rebuilds nothing.
    DestroyToolTip();
    // This is the same point, (221, 20), as in the last round of the loop. The tooltip was
    // destroyed in between, so a handler that rebuilt it for an unmoved pointer would be noticed.
    FBCanvas_MouseMove(6 * 34 + 17, 20);
    EXPECT_EQ(Tip(), nullptr);

    ViewEnhancedClick();
    const QStringList views = {QStringLiteral("Dashboard page"),  QStringLiteral("Dashboard page"),
                               QStringLiteral("Dashboard page"),  QStringLiteral("Search"),
                               QStringLiteral("Coinharbor university"), QStringLiteral("Previous questions"),
                               QStringLiteral("Ask a question")};
    for (int n = 0; n <= 6; ++n) {
        FB2Canvas_MouseMove(n * 34 + 3, 7);
        ASSERT_NE(Tip(), nullptr) << n;
        EXPECT_EQ(Tip()->Text(), views[n]);
        EXPECT_EQ(Tip()->ToolOwner(), Window().FB2Canvas);
    }
    DestroyToolTip();
    // The pointer does move here, from x 207 to x 241, so the lack of a tooltip comes from being
    // past the last button and not from standing still.
    FB2Canvas_MouseMove(7 * 34 + 3, 7);
    EXPECT_EQ(Tip(), nullptr);
}

TEST_F(ButtonBarsTest, TheViewBarSwitchesViewsAndOpensTheSitePages)
{
    FrmMain& w = Window();
    ViewEnhancedClick();
    ASSERT_EQ(w.MainView, 1);
    OVCanvas& views = *w.FB2Canvas;
    EXPECT_TRUE(views.isVisible());
    EXPECT_EQ(views.x(), w.DashboardGeometry.MainX);
    EXPECT_EQ(views.width(), w.InnerSize().width() - w.DashboardGeometry.MainX);
    const QImage search = Picture(QStringLiteral("PCFB3_32x32.jpg"));
    EXPECT_EQ(views.Pixel(3 * 34 + 1 + 16, 17), PictureColour(search, 16, 16));
    EXPECT_TRUE(Marked(views, 0));

    // Another dashboard page.
    Shell().NavigationLog.clear();
    // x = 44 is button 1. Views are numbered from 1, so the press shows view 2 and logs S2,
    // whereas the shortcut bar logs its button number from 0.
    QTest::mouseClick(&views, Qt::LeftButton, {}, QPoint(34 + 10, 10));
    EXPECT_EQ(w.MainView, 2);
    EXPECT_TRUE(Shell().NavigationLog.startsWith(QStringLiteral("S2")));
    EXPECT_TRUE(Marked(views, 1));
    EXPECT_FALSE(Marked(views, 0));
    EXPECT_TRUE(openedUrls_.isEmpty());

    // The shown page again: its layout wizard, at the click.
    PlaceholderShellCalls().clear();
    // View 2 is already shown, so the press on its button does not switch. The wizard gets the
    // point of the click on the bar, 34 + 12 = 46 across and 9 down.
    QTest::mouseClick(&views, Qt::LeftButton, {}, QPoint(34 + 12, 9));
    EXPECT_EQ(w.MainView, 2);
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("StartPageLayoutWizard(46,9)")));

    // A site page: the user's browser over HTTPS, and the site pane.
    Shell().NavigationLog.clear();
    // x = 141 is button 4, hence view 5. Views 1 to 3 are dashboard pages and 4 to 7 are site
    // pages.
    QTest::mouseClick(&views, Qt::LeftButton, {}, QPoint(4 * 34 + 5, 10));
    EXPECT_EQ(w.MainView, 5);
    ASSERT_EQ(openedUrls_.size(), 1);
    EXPECT_EQ(openedUrls_[0], QUrl(MakerSiteAddress() + QStringLiteral("/csl/CoinharborUniversity.asp")));
    EXPECT_EQ(openedUrls_[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(w.WebBrowserSite->isVisible());
    EXPECT_TRUE(w.FB2Canvas->isVisible());
    EXPECT_TRUE(Marked(*w.FB2Canvas, 4));
    EXPECT_TRUE(Shell().NavigationLog.startsWith(QStringLiteral("S5")));
}

TEST_F(ButtonBarsTest, SitePagesAreInTheInterfaceLanguagesFolder)
{
    // English uses the folder csl and Hebrew csr, while Russian and Finnish use their own names.
    // ChineseSim maps to a longer folder name, and Korean falls back to csl.
    const struct {
        const char* language;
        int view;
        const char* path;
    } cases[] = {{"English", 4, "/csl/CSearch.asp"},
                 {"Hebrew", 5, "/csr/CoinharborUniversity.asp"},
                 {"Russian", 6, "/Russian/PrevQuestions.asp"},
                 {"ChineseSim", 7, "/ChineseSimplified/AskQuestion.asp"},
                 {"Finnish", 4, "/Finnish/CSearch.asp"},
                 {"Korean", 4, "/csl/CSearch.asp"}};
    for (const auto& c : cases) {
        Settings().LanguageName = QString::fromLatin1(c.language);
        EXPECT_EQ(SitePageAddress(c.view), MakerSiteAddress() + QString::fromLatin1(c.path)) << c.language;
    }
    // View 3 is a dashboard page and has no site address, which is told by an empty string.
    EXPECT_TRUE(SitePageAddress(3).isEmpty());
    // The build's query follows the script; a plain address setting still
    // reaches the site over HTTPS.
    ShellServices().GetRefSiteQuery = [] { return QStringLiteral("?RefSite=Main"); };
    SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("http://site.example"));
    Settings().LanguageName = QStringLiteral("English");
    EXPECT_EQ(SitePageAddress(7), QStringLiteral("https://site.example/csl/AskQuestion.asp?RefSite=Main"));
}

TEST_F(ButtonBarsTest, AMissingPictureLeavesItsButtonEmptyAndIsReportedOnce)
{
    ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("/FB3_32x32.bmp")));
    ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("/PCFB1_32x32.jpg")));
    // Dropping earlier messages makes the exact list below cover just the draws that follow. Both
    // bars are drawn with a picture gone, yet one message is expected: the view bar's missing
    // picture adds none.
    messages_.Clear();
    Show(3);
    ViewEnhancedClick();
    Show(9);
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("File FB3_32x32.bmp is missing.")});
    EXPECT_FALSE(programEnded_);
    OVCanvas& bar = *Window().FBCanvas;
    // The box covers x 105 to 132 and rows 4 to 30, inside button 3 and clear of the base line at
    // row 33. The same box on button 2 must hold ink, which shows that it would catch a picture.
    EXPECT_EQ(InkedPixels(bar, 3 * 34 + 3, 4, 28, 27), 0);
    EXPECT_GT(InkedPixels(bar, 2 * 34 + 3, 4, 28, 27), 0);
    EXPECT_EQ(InkedPixels(*Window().FB2Canvas, 34 + 3, 4, 28, 27), 0);
}

TEST_F(ButtonBarsTest, TheInsurancePageOpensOnlyFromTheProgramFolder)
{
    // Only in the current folder: nothing opens.
    const QString before = QDir::currentPath();
    const QString elsewhere = TempPath() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    // A relative name is resolved against the current folder, which was just changed, so this file
    // lands outside the program folder.
    QFile stray(QStringLiteral("Insurance1.htm"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    OpenInsurancePage();
    QDir::setCurrent(before);
    EXPECT_TRUE(openedUrls_.isEmpty());

    QFile page(ProgramFolder() + QStringLiteral("/Insurance1.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    OpenInsurancePage();
    ASSERT_EQ(openedUrls_.size(), 1);
    EXPECT_EQ(openedUrls_[0], QUrl::fromLocalFile(QDir(ProgramFolder()).absoluteFilePath(QStringLiteral("Insurance1.htm"))));
}

TEST_F(ButtonBarsTest, TheMenuPointerBlinksTheMenuAndMarksTheItem)
{
    FrmMain& w = Window();
    QMenuBar& bar = *w.menuBar();
    QMenu& data = *w.Menus[QStringLiteral("Data")];
    QAction& accounts = *w.MenuItem(QStringLiteral("Accounts"));
    // Every title and where it stands, and the bar as drawn, unmarked.
    std::vector<std::pair<QString, QRect>> layout;
    for (QAction* item : bar.actions()) {
        if (item->isVisible()) {
            layout.emplace_back(item->text(), bar.actionGeometry(item));
        }
    }
    // Takes the visible titles and their rectangles anew at each call and compares them with those
    // kept at the start. A mark made by changing a caption would alter the text or move the titles
    // after it.
    const auto sameLayout = [&] {
        std::vector<std::pair<QString, QRect>> now;
        for (QAction* item : bar.actions()) {
            if (item->isVisible()) {
                now.emplace_back(item->text(), bar.actionGeometry(item));
            }
        }
        return now == layout;
    };
    const QRect dataAt = bar.actionGeometry(data.menuAction());
    ASSERT_FALSE(dataAt.isEmpty());
    // Must be taken before the pointer starts, as the marked and unmarked bars are both compared
    // with it.
    const QImage plain = bar.grab().toImage();
    StartMenuPointer(2, 3);
    EXPECT_TRUE(w.TimerMenu.Enabled());
    EXPECT_EQ(w.TimerMenu.Interval(), 1000);
    // Starting the pointer marks nothing yet; the first tick, one second later, does.
    EXPECT_FALSE(IsMenuMarked(2));

    timers_.Advance(1000);
    EXPECT_TRUE(IsMenuMarked(2));
    EXPECT_TRUE(ButtonBars().MenuPointer.PointerPhase);
    // The title is highlighted where it stands: no caption moves.
    EXPECT_TRUE(sameLayout());
    const QImage marked = bar.grab().toImage();
    EXPECT_NE(marked.copy(dataAt), plain.copy(dataAt));
    // QRect::right() is the last column inside the title, so the rest of the bar begins one column
    // further. The title's own area must differ from the plain picture while this part must stay
    // the same.
    const QRect rest(dataAt.right() + 1, 0, bar.width() - dataAt.right() - 1, bar.height());
    EXPECT_EQ(marked.copy(rest), plain.copy(rest));
    ASSERT_FALSE(accounts.icon().isNull());
    const QImage arrow = accounts.icon().pixmap(16, 16).toImage();
    EXPECT_EQ(arrow.pixelColor(12, 8).alpha(), 255);  // the arrow's head

    timers_.Advance(1000);
    EXPECT_FALSE(IsMenuMarked(2));
    EXPECT_FALSE(ButtonBars().MenuPointer.PointerPhase);
    EXPECT_TRUE(sameLayout());
    // In the unmarked phase the whole bar is back to its first look, but the item keeps its arrow:
    // the title blinks and the item does not.
    EXPECT_EQ(bar.grab().toImage(), plain);
    EXPECT_FALSE(accounts.icon().isNull());

    timers_.Advance(1000);
    EXPECT_TRUE(IsMenuMarked(2));
    // The third tick has just marked the title, so stopping must itself remove the mark and reset
    // the phase instead of relying on another tick.
    StopMenuTimer();
    EXPECT_FALSE(w.TimerMenu.Enabled());
    EXPECT_FALSE(IsMenuMarked(2));
    EXPECT_FALSE(ButtonBars().MenuPointer.PointerPhase);
    // The blank picture in place of the arrow.
    const QImage blank = accounts.icon().pixmap(16, 16).toImage();
    // The same point was opaque in the arrow. The item still has an icon, but a transparent one.
    EXPECT_EQ(blank.pixelColor(12, 8).alpha(), 0);
    timers_.Advance(3000);
    EXPECT_FALSE(IsMenuMarked(2));
    EXPECT_TRUE(sameLayout());
}

TEST_F(ButtonBarsTest, TheFinanceMenuWithoutAnItemOnlyBlinks)
{
    FrmMain& w = Window();
    QMenu& finance = *w.Menus[QStringLiteral("Finance")];
    const QString title = finance.title();
    // An item of -1 means that no item gets an arrow, which the loop over the menu's actions
    // confirms.
    StartMenuPointer(5, -1);
    timers_.Advance(1000);
    EXPECT_TRUE(IsMenuMarked(5));
    EXPECT_FALSE(IsMenuMarked(2));
    EXPECT_EQ(finance.title(), title);
    for (QAction* item : finance.actions()) {
        EXPECT_TRUE(item->icon().isNull()) << item->objectName().toStdString();
    }
    StopMenuTimer();
    EXPECT_FALSE(IsMenuMarked(5));
}

TEST_F(ButtonBarsTest, TheHelpArrowMovesTickByTick)
{
    FrmMain& w = Window();
    OVCanvas& canvas = *w.MainCanvas;
    ClearMainCanvas();
    ASSERT_GT(LayoutMetrics().ListBottom, 170);
    HelpArrowState& a = ButtonBars().HelpArrow;
    // The arrow stands at x 60, starts at y 100 and moves down 10 a tick with its limit at 150.
    // After 140 the next step would reach 150, so it goes back to 100 and then on to 110.
    a = HelpArrowState{60, 100, 100, 10, 150, 10, {}, {}, {}};
    w.AFTimerHelpArrow.SetInterval(200);
    w.AFTimerHelpArrow.SetEnabled(true);
    const int expected[] = {110, 120, 130, 140, 100, 110};
    int previous = -1;
    for (int y : expected) {
        timers_.Advance(200);
        EXPECT_EQ(a.HelpArrowY, y);
        // The shaft and the downward head at the tip.
        EXPECT_EQ(canvas.Pixel(60, y + 2), kBlack) << y;
        EXPECT_EQ(canvas.Pixel(58, y + 8), kBlack) << y;
        EXPECT_EQ(canvas.Pixel(62, y + 8), kBlack) << y;
        // Two columns beside the shaft, the row y + 8 is black and y + 2 is white, so the head is
        // at the lower end. The upward arrow further down has black at y + 2.
        EXPECT_EQ(canvas.Pixel(58, y + 2), kWhite) << y;
        // An arrow is 11 rows high and a step is 10, so the old and new places normally share a
        // row and the old box cannot be expected empty. Here the jump from 140 back to 100 is the
        // one that gets checked.
        if (previous >= 0 && (previous < y - 11 || previous > y + 11)) {
            EXPECT_EQ(InkedPixels(canvas, 57, previous, 7, 11), 0) << previous;
        }
        previous = y;
    }
    // Nothing else on the canvas: every earlier arrow was erased.
    EXPECT_EQ(InkedPixels(canvas, 0, 60, canvas.width(), 120), InkedPixels(canvas, 57, previous, 7, 11));

    // Upward: the head at the upper end, restarting below its limit.
    ClearMainCanvas();
    // Moving up 10 a tick with the limit at 5, the arrow still stands at 10, but the next step
    // would pass the limit, so it restarts at 70.
    a = HelpArrowState{30, 70, 70, -10, 5, 10, {}, {}, {}};
    const int upward[] = {60, 50, 40, 30, 20, 10, 70};
    for (int y : upward) {
        timers_.Advance(200);
        EXPECT_EQ(a.HelpArrowY, y);
        EXPECT_EQ(canvas.Pixel(28, y + 2), kBlack) << y;
        EXPECT_EQ(canvas.Pixel(32, y + 2), kBlack) << y;
    }

    // An arrow that would reach the bottom bar is not drawn.
    ClearMainCanvas();
    const int bottom = LayoutMetrics().ListBottom;
    // One tick puts the arrow at bottom - 10, and its 11 rows would then touch the bottom. The
    // limit lies 40 beyond the bottom, so a restart is not what keeps it away. The casts are
    // needed because braces do not allow an int to be narrowed.
    a = HelpArrowState{80, qint16(bottom - 20), qint16(bottom - 20), 10, qint16(bottom + 40), 10, {}, {}, {}};
    timers_.Advance(200);
    EXPECT_EQ(InkedPixels(canvas, 75, bottom - 12, 11, 12), 0);
}

TEST_F(ButtonBarsTest, EachViewBarPressHasItsEffectWithoutSavingTheView)
{
    FrmMain& w = Window();
    ViewEnhancedClick();
    ASSERT_EQ(w.MainView, 1);
    SetRegistryValue(QStringLiteral("ViewType"), QStringLiteral("1"));
    int hidden = 0;
    // The present function is copied into the lambda before the assignment replaces it. Calling
    // through ShellServices() inside the lambda would make it call itself without end.
    ShellServices().HideAllPanes = [&hidden, hide = ShellServices().HideAllPanes] {
        ++hidden;
        hide();
    };
    ShellServices().GetRefSiteQuery = [] { return QStringLiteral("?RefSite=Main"); };

    enum class Effect { Nothing, Layout, Page, Site };
    // The rows form a chain: each starts from the view the one before left, so a row cannot be
    // moved or removed alone. They also test the edges: x 33 and 34 part buttons 0 and 1, 237 is
    // the last pixel of button 6, and 238 = 7 x 34 is past the bar's buttons.
    const struct {
        int fromView;
        int x;
        int y;
        const char* language;
        Effect effect;
        int view;          // the view after the press
        const char* path;  // the site page opened
    } cases[] = {
        {1, 0, 5, "English", Effect::Layout, 1, ""},
        {1, 33, 7, "English", Effect::Layout, 1, ""},
        {1, 34, 7, "English", Effect::Page, 2, ""},
        {2, 2 * 34 + 20, 7, "English", Effect::Page, 3, ""},
        {3, 3 * 34, 7, "English", Effect::Site, 4, "/csl/CSearch.asp?RefSite=Main"},
        {4, 4 * 34 + 1, 7, "Hebrew", Effect::Site, 5, "/csr/CoinharborUniversity.asp?RefSite=Main"},
        {5, 5 * 34 + 2, 7, "Arabic", Effect::Site, 6, "/Arabic/PrevQuestions.asp?RefSite=Main"},
        {6, 237, 7, "ChineseSim", Effect::Site, 7, "/ChineseSimplified/AskQuestion.asp?RefSite=Main"},
        {7, 6 * 34 + 3, 7, "English", Effect::Nothing, 7, ""},
        {7, 34 + 3, 7, "English", Effect::Page, 2, ""},
        {2, 238, 7, "English", Effect::Nothing, 2, ""},
        {2, 5000, 7, "English", Effect::Nothing, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.fromView << " x " << c.x);
        ASSERT_EQ(w.MainView, c.fromView);
        Settings().LanguageName = QString::fromLatin1(c.language);
        PlaceholderShellCalls().clear();
        Shell().NavigationLog.clear();
        openedUrls_.clear();
        hidden = 0;
        // A marker text that shows afterwards whether the press touched the site pane.
        w.WebBrowserSite->setText(QStringLiteral("old page"));
        FB2Canvas_MouseDown(float(c.x), float(c.y));

        const QStringList& calls = PlaceholderShellCalls();
        EXPECT_EQ(w.MainView, c.view);
        // Stored as 1 before the loop and expected unchanged after each press, though the shown
        // view changes.
        EXPECT_EQ(GetRegValue(QStringLiteral("ViewType")), QStringLiteral("1"));
        // Pressing the button of a site page already shown has no further effect, but it still
        // counts as a press: the title line is redrawn and the view number logged.
        const bool pressed = c.x < 238;
        // Every press on a button: the title line drawn again and "S" logged.
        EXPECT_EQ(calls.contains(QStringLiteral("RedrawTitleLine")), pressed);
        EXPECT_EQ(Shell().NavigationLog.startsWith(QStringLiteral("S%1").arg(c.x / 34 + 1)), pressed);
        EXPECT_EQ(calls.contains(QStringLiteral("StartPageLayoutWizard(%1,%2)").arg(c.x).arg(c.y)),
                  c.effect == Effect::Layout);
        const bool page = c.effect == Effect::Page;
        EXPECT_EQ(calls.contains(QStringLiteral("SetupDashboardPanes")), page);
        EXPECT_EQ(calls.contains(QStringLiteral("ArrangePagePanes(%1,1)").arg(c.view)), page);
        EXPECT_EQ(calls.contains(QStringLiteral("RefreshActionsGridPanes(0)")), page);
        if (page) {
            EXPECT_GE(hidden, 1);
            EXPECT_FALSE(w.WebBrowserSite->isVisible());
            for (int i = 1; i < 5; ++i) {
                EXPECT_FALSE(w.SplitterGrips[std::size_t(i)]->isHidden()) << i;
            }
        }
        if (c.effect == Effect::Site) {
            ASSERT_EQ(openedUrls_.size(), 1);
            EXPECT_EQ(openedUrls_[0], QUrl(MakerSiteAddress() + QString::fromLatin1(c.path)));
            EXPECT_TRUE(w.WebBrowserSite->isVisible());
            EXPECT_TRUE(w.WebBrowserSite->text().contains(QString::fromLatin1(c.path).toHtmlEscaped()));
            // A site page hides the grip at index 1, while the one at index 0 stays. Going back to
            // a dashboard page must bring the grips 1 to 4 back.
            EXPECT_TRUE(w.SplitterGrips[1]->isHidden());
            EXPECT_FALSE(w.SplitterGrips[0]->isHidden());
        } else {
            EXPECT_TRUE(openedUrls_.isEmpty());
        }
        if (c.effect == Effect::Nothing || c.effect == Effect::Layout) {
            // The site pane keeps its page.
            EXPECT_EQ(w.WebBrowserSite->text(), QStringLiteral("old page"));
        }
        EXPECT_TRUE(w.FB2Canvas->isVisible());
        EXPECT_TRUE(Marked(*w.FB2Canvas, w.MainView - 1));
    }

    // A page whose main splitter stands elsewhere changes the work area: the
    // window is laid out again; the same splitter place does not.
    ASSERT_EQ(w.MainView, 2);
    // The ratios are indexed by view number. Views 1 and 2 now share a splitter place and view 3
    // has half of it, so going 2 to 3 and 3 to 1 changes the work area, while 1 to 2 does not.
    w.SplitterRatios.Main[1] = w.SplitterRatios.Main[2];
    w.SplitterRatios.Main[3] = w.SplitterRatios.Main[2] / 2;
    for (const auto& [x, relaid] : {std::pair{2 * 34 + 5, true}, std::pair{5, true}, std::pair{34 + 5, false}}) {
        PlaceholderShellCalls().clear();
        FB2Canvas_MouseDown(float(x), 7);
        EXPECT_EQ(PlaceholderShellCalls().contains(QStringLiteral("SetMaxRecInPage")), relaid) << x;
        EXPECT_EQ(PlaceholderShellCalls().contains(QStringLiteral("ForgetCurrencyLine")), relaid) << x;
    }
}
