// Hints on empty screens, the next step after the first account and action,
// the arrow and pointer they start, and the usage tips.
#include "program_fixture.h"

#include "bars_test_support.h"

#include "datastore/settings_state.h"
#include "foundation/pixel_shapes.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "money/account_tables.h"
#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace bars_test;

class ScreenHintsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        PlaceholderShellCalls().clear();
    }

    // Shows the screen on a blank drawing area; true when it listed rows.
    bool Show(qint32 screen, quint8 sub = 0)
    {
        ClearMainCanvas();
        PlaceholderShellCalls().clear();
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        ShowScreen();
        return PlaceholderShellCalls().contains(QStringLiteral("RefreshList(0,1)")) ||
               PlaceholderShellCalls().contains(QStringLiteral("ShowAccountPayments"));
    }

    // The drawing area as it shows now.
    QImage Drawn() const { return MainWindow()->MainCanvas->Surface().copy(); }

    // The drawing area with only the text drawn as a hint at y.
    QImage HintAlone(int y, const QString& text)
    {
        ClearMainCanvas();
        DrawHintText(y, text, kBlack, 0);
        return Drawn();
    }

    QString Hint(int n) const { return GetResourceText(60, n); }

    int BottomButtonCentre(int n) const
    {
        const auto& b = Fonts().BottomBarBounds;
        // Halves go to the even neighbour.
        return RoundPixel((b[std::size_t(n - 1)] + b[std::size_t(n)]) / 2.0);
    }

    const HelpArrowState& Arrow() const { return ButtonBars().HelpArrow; }
    const MenuPointerState& Pointer() const { return ButtonBars().MenuPointer; }
};

TEST_F(ScreenHintsTest, ActionsWithoutAnAccountPointAtDataAccounts)
{
    FrmMain& w = Window();
    EXPECT_FALSE(Show(3));
    const QImage drawn = Drawn();
    EXPECT_EQ(drawn, HintAlone(30, Hint(0) + QLatin1Char(' ') + Hint(13)));
    // No arrow moves: the menu pointer blinks Data and marks Accounts.
    EXPECT_FALSE(w.AFTimerHelpArrow.Enabled());
    EXPECT_TRUE(w.TimerMenu.Enabled());
    EXPECT_EQ(Pointer().PointerMenu, 2);
    EXPECT_EQ(Pointer().PointerItem, 3);
    timers_.Advance(1000);
    EXPECT_TRUE(IsMenuMarked(2));
    EXPECT_FALSE(w.MenuItem(QStringLiteral("Accounts"))->icon().isNull());
    EXPECT_TRUE(w.MenuItem(QStringLiteral("Actions"))->icon().isNull());
    // The row buttons are off while a hint shows.
    EXPECT_EQ(ListPage().ToolbarButtonStates[7], 2);

    // Balances and Payments: the same hint with its own first part.
    for (const qint32 screen : {6, 9}) {
        EXPECT_FALSE(Show(screen));
        EXPECT_EQ(Drawn(), HintAlone(30, Hint(9) + QLatin1Char(' ') + Hint(13))) << screen;
        EXPECT_TRUE(w.TimerMenu.Enabled());
    }

    // Another screen stops the pointer and puts the item's look back.
    Show(14);
    EXPECT_FALSE(IsMenuMarked(2));
}

TEST_F(ScreenHintsTest, AfterTheFirstAccountTheHintsLeadOnToTheFirstAction)
{
    FrmMain& w = Window();
    AddAccount(1, QStringLiteral("Bank"));

    // Accounts lists its one account and suggests the next step.
    EXPECT_TRUE(Show(1));
    int y = 40 + (Settings().ShowHints ? LayoutMetrics().RowMetrics[0] : 0);
    const QImage next = Drawn();
    ClearMainCanvas();
    DrawHintText(y, Hint(34), kBlack, Shell().WorkHeight - LayoutMetrics().ListBottom);
    EXPECT_EQ(next, Drawn());
    EXPECT_EQ(Pointer().PointerMenu, 2);
    EXPECT_EQ(Pointer().PointerItem, 0);
    EXPECT_TRUE(w.TimerMenu.Enabled());
    EXPECT_FALSE(w.AFTimerHelpArrow.Enabled());

    // Actions without actions: a box above the bottom bar, the arrow moving
    // down to the New button.
    EXPECT_FALSE(Show(3));
    EXPECT_FALSE(w.TimerMenu.Enabled());
    ASSERT_TRUE(w.AFTimerHelpArrow.Enabled());
    EXPECT_EQ(w.AFTimerHelpArrow.Interval(), 200);
    const LayoutMetricsState& m = LayoutMetrics();
    const int top = m.ListBottom - (m.RowMetrics[3] + MeasureHintText(Hint(35), 140) + 40);
    ASSERT_GE(top, m.ListTop + 10);
    EXPECT_EQ(Arrow().HelpArrowX, BottomButtonCentre(3));
    EXPECT_EQ(Arrow().HelpArrowStartY, top + 10);
    EXPECT_EQ(Arrow().HelpArrowStep, 10);
    EXPECT_EQ(Arrow().HelpArrowLength, 10);
    EXPECT_EQ(Arrow().HelpArrowLimit, m.ListBottom - m.RowMetrics[3]);
    EXPECT_GT(InkedPixels(*w.MainCanvas, 15, top, 140, m.ListBottom - top), 0);
    EXPECT_EQ(InkedPixels(*w.MainCanvas, 0, m.ListTop, w.MainCanvas->width(), top - m.ListTop), 0);
    // Tick by tick down to the limit, then from the start again.
    const int limit = Arrow().HelpArrowLimit;
    int expected = top + 10;
    for (int tick = 0; tick < 30; ++tick) {
        expected += 10;
        if (expected + 10 > limit) {
            expected = top + 10;
        }
        timers_.Advance(200);
        ASSERT_EQ(Arrow().HelpArrowY, expected) << tick;
        EXPECT_EQ(w.MainCanvas->Pixel(Arrow().HelpArrowX, expected + 9), kBlack) << tick;
    }

    // The first action: the next step points at Data > Payments.
    AddAction(1, 1);
    EXPECT_TRUE(Show(3));
    EXPECT_FALSE(w.AFTimerHelpArrow.Enabled());
    EXPECT_TRUE(w.TimerMenu.Enabled());
    EXPECT_EQ(Pointer().PointerItem, 1);
    EXPECT_TRUE(HasExactlyOneAction());

    // A second action: no hint.
    AddAction(2, 1);
    EXPECT_TRUE(Show(3));
    EXPECT_FALSE(HasExactlyOneAction());
    EXPECT_FALSE(w.TimerMenu.Enabled());
    EXPECT_EQ(InkedPixels(*w.MainCanvas, 0, 0, w.MainCanvas->width(), m.ListBottom), 0);

    // And Accounts says nothing more once an action exists.
    EXPECT_TRUE(Show(1));
    EXPECT_FALSE(w.TimerMenu.Enabled());
}

TEST_F(ScreenHintsTest, PaymentsHintsFollowTheChosenAccount)
{
    FrmMain& w = Window();
    AddAccount(4, QStringLiteral("Card"));
    ListPage().TitleSelectorBounds = {0, 30, 90, 150, 200, 0, 0, 0};

    ListPage().PaymentsAccount = 0;
    EXPECT_FALSE(Show(9));
    EXPECT_EQ(Drawn(), HintAlone(60, Hint(12)));
    EXPECT_EQ(Arrow().HelpArrowX, 60);
    EXPECT_EQ(Arrow().HelpArrowStartY, 45);
    EXPECT_EQ(Arrow().HelpArrowLimit, 10);
    EXPECT_EQ(Arrow().HelpArrowStep, -10);
    EXPECT_TRUE(w.AFTimerHelpArrow.Enabled());

    // An account whose tables are empty: the box with text 60/11.
    ListPage().PaymentsAccount = 4;
    EXPECT_FALSE(Show(9));
    EXPECT_EQ(Arrow().HelpArrowX, BottomButtonCentre(3));
    EXPECT_EQ(Arrow().HelpArrowStep, 10);

    // A wide font keeps only the text's first sentence.
    const LayoutMetricsState& m = LayoutMetrics();
    const auto boxInk = [&w, &m] {
        return InkedPixels(*w.MainCanvas, 0, m.ListTop, w.MainCanvas->width(), m.ListBottom - m.ListTop);
    };
    ASSERT_NE(TextUpToFirstDot(Hint(11)), Hint(11));
    Fonts().TemplateWidths[3] = 35;
    EXPECT_FALSE(Show(9));
    const int whole = boxInk();
    const int wholeStart = Arrow().HelpArrowStartY;
    Fonts().TemplateWidths[3] = 36;
    EXPECT_FALSE(Show(9));
    const int cut = boxInk();
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, whole);
    // The shorter text needs a lower box.
    EXPECT_GT(Arrow().HelpArrowStartY, wholeStart);

    // With a payment the list shows.
    const db::Handle h = OpenPaymentsDatabase(4, db::ModeReadWrite);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    EXPECT_TRUE(Show(9));
    EXPECT_FALSE(w.AFTimerHelpArrow.Enabled());
}

TEST_F(ScreenHintsTest, EachEmptyScreenGetsItsRule)
{
    FrmMain& w = Window();
    AddAccount(1, QStringLiteral("Bank"));
    const struct {
        qint32 screen;
        quint8 sub;
        bool hint;
        int arrowStep;  // 0: no arrow
        int pointerMenu;  // 0: no pointer
        int pointerItem;
    } cases[] = {
        {14, 0, true, 0, 5, -1},    // internet sync: the Finance menu blinks
        {8, 0, true, 10, 0, 0},     // Persons
        {2, 0, true, 10, 0, 0},     // Vendors
        {4, 1, false, 0, 0, 0},     // Categories exist
        {7, 2, true, -10, 0, 0},    // an index sub-screen with no item chosen
        {7, 6, true, 0, 0, 0},      // yields with none loaded: where they come from, no arrow
    };
    for (const auto& c : cases) {
        ListPage().MyFavoritesSubScreen = 1;
        EXPECT_EQ(Show(c.screen, c.sub), !c.hint) << c.screen << "/" << int(c.sub);
        EXPECT_EQ(w.AFTimerHelpArrow.Enabled(), c.arrowStep != 0) << c.screen;
        if (c.arrowStep != 0) {
            EXPECT_EQ(Arrow().HelpArrowStep, c.arrowStep) << c.screen;
        }
        EXPECT_EQ(w.TimerMenu.Enabled(), c.pointerMenu != 0) << c.screen;
        if (c.pointerMenu != 0) {
            EXPECT_EQ(Pointer().PointerMenu, c.pointerMenu);
            EXPECT_EQ(Pointer().PointerItem, c.pointerItem);
        }
    }
    // Favourites of a kind that has no item.
    ListPage().MyFavoritesSubScreen = 7;
    EXPECT_FALSE(Show(5));
    EXPECT_EQ(Arrow().HelpArrowX, BottomButtonCentre(3));
}

TEST_F(ScreenHintsTest, TheAccountsScreenWithoutAccountsStopsThePointer)
{
    FrmMain& w = Window();
    StartMenuPointer(2, 3);
    timers_.Advance(1000);
    EXPECT_FALSE(Show(1));
    EXPECT_FALSE(w.TimerMenu.Enabled());
    EXPECT_FALSE(IsMenuMarked(2));
    EXPECT_EQ(Arrow().HelpArrowStep, 10);
    EXPECT_GT(InkedPixels(*w.MainCanvas, 15, LayoutMetrics().ListTop, 220,
                          LayoutMetrics().ListBottom - LayoutMetrics().ListTop),
              0);
}

TEST_F(ScreenHintsTest, ExchangeRateHintsPointAtTheMissingCurrency)
{
    FrmMain& w = Window();
    ListPage().TitleSelectorBounds = {0, 30, 90, 150, 210, 0, 0, 0};
    const auto pair = [](qint32 a, qint32 b) {
        ShellServices().ChosenRatesPair = [a, b](qint32& c1, qint32& c2, qint32& source) {
            c1 = a;
            c2 = b;
            source = 0;
        };
    };
    const struct {
        qint32 first;
        qint32 second;
        bool rightToLeft;
        int arrowX;  // 0: no arrow
    } cases[] = {{0, 2, false, 60}, {3, 0, false, 180}, {0, 2, true, 180}, {3, 0, true, 60}, {5, 5, false, 0}};
    for (const auto& c : cases) {
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        pair(c.first, c.second);
        ListPage().ToolbarButtonStates[3] = 0;
        EXPECT_FALSE(Show(7, 1));
        EXPECT_EQ(w.AFTimerHelpArrow.Enabled(), c.arrowX != 0);
        if (c.arrowX != 0) {
            EXPECT_EQ(Arrow().HelpArrowX, c.arrowX) << c.first << "," << c.second << "," << c.rightToLeft;
            EXPECT_EQ(Arrow().HelpArrowLimit, 15);
        }
        EXPECT_EQ(ListPage().ToolbarButtonStates[3], 2);
    }
    FoundationUi().RightToLeftLayout = false;
    // The same currency twice: the message and the explanatory line.
    const QImage drawn = Drawn();
    ClearMainCanvas();
    int y = 60;
    DrawHintText(y, GetResourceText(61, 27), kBlack, 0);
    DrawHintText(y, Hint(36) + QLatin1Char(' ') + GetResourceText(189, 1) + QLatin1Char(' ') + Hint(37), kBlack,
                 Shell().WorkHeight - LayoutMetrics().ListBottom);
    EXPECT_EQ(drawn, Drawn());
}

TEST_F(ScreenHintsTest, PiesPointAtActionsThenAtTheCategory)
{
    FrmMain& w = Window();
    ListPage().TitleSelectorBounds = {0, 30, 90, 150, 210, 0, 0, 0};
    ListPage().BottomBarDrawn = true;
    Shell().CurrentScreenType = 32;
    EXPECT_TRUE(ShowEmptyScreenHints());
    EXPECT_FALSE(ListPage().BottomBarDrawn);
    EXPECT_EQ(Pointer().PointerItem, 0);
    EXPECT_FALSE(w.AFTimerHelpArrow.Enabled());

    AddAccount(1, QStringLiteral("Bank"));
    AddAction(1, 1);
    StopMenuTimer();
    Shell().CurrentScreenType = 33;
    EXPECT_TRUE(ShowEmptyScreenHints());
    EXPECT_FALSE(w.TimerMenu.Enabled());
    EXPECT_EQ(Arrow().HelpArrowX, 60);
    EXPECT_EQ(Arrow().HelpArrowStartY, 45);
    EXPECT_EQ(Arrow().HelpArrowLimit, 15);

    ShellServices().CategoryFilter = [] { return qint32(12); };
    EXPECT_FALSE(ShowEmptyScreenHints());
}

TEST_F(ScreenHintsTest, TheReportByCategoriesHintCountsTheHintRow)
{
    int rows = 0;
    ShellServices().RefreshList = [&rows](int, int) { ListPage().RowsPainted = rows; };
    const struct {
        bool showHints;
        int rows;
        bool hint;
    } cases[] = {{false, 0, true}, {false, 1, false}, {true, 1, true}, {true, 0, false}, {true, 2, false}};
    for (const auto& c : cases) {
        Settings().ShowHints = c.showHints;
        rows = c.rows;
        ClearMainCanvas();
        Shell().CurrentScreenType = 4;
        Shell().CurrentScreenSubType = 2;
        ShowScreen();
        const QImage drawn = Drawn();
        EXPECT_EQ(drawn == HintAlone(40, GetResourceText(61, 16)), c.hint) << c.showHints << " " << c.rows;
    }
}

TEST_F(ScreenHintsTest, AHintBoxThatDoesNotFitStartsAtTheListTop)
{
    LayoutMetricsState& m = LayoutMetrics();
    Shell().CurrentScreenType = 1;
    // So little room that no width helps.
    m.ListBottom = qint16(m.ListTop + m.RowMetrics[3] + 45);
    ShowHintBox(8, 3);
    EXPECT_EQ(Arrow().HelpArrowStartY, m.ListTop + 10);
    EXPECT_EQ(Arrow().HelpArrowLimit, m.ListBottom);
    // An empty text: only the arrow.
    ShowHintBox(0, 5);
    EXPECT_EQ(Arrow().HelpArrowX, BottomButtonCentre(5));

    EXPECT_EQ(TextUpToFirstDot(QStringLiteral("One. Two.")), QStringLiteral("One."));
    EXPECT_EQ(TextUpToFirstDot(QStringLiteral("No dot")), QStringLiteral("No dot"));
}

TEST_F(ScreenHintsTest, StoppingTheArrowErasesItAndTheHint)
{
    FrmMain& w = Window();
    AddAccount(1, QStringLiteral("Bank"));
    EXPECT_FALSE(Show(3));
    const QImage hintAlone = Drawn();
    timers_.Advance(200);
    const int y = Arrow().HelpArrowY;
    EXPECT_EQ(w.MainCanvas->Pixel(Arrow().HelpArrowX, y + 5), kBlack);
    w.InstructionsCanvas->show();
    HideHelpArrowAndInstructions();
    EXPECT_FALSE(w.AFTimerHelpArrow.Enabled());
    EXPECT_FALSE(w.InstructionsCanvas->isVisible());
    // The arrow is gone and what stood under it is back.
    EXPECT_EQ(Drawn(), hintAlone);
    timers_.Advance(1000);
    EXPECT_EQ(Drawn(), hintAlone);

    // StopHelpArrow does nothing without a running arrow...
    const LayoutMetricsState& m = LayoutMetrics();
    const int hint = InkedPixels(*w.MainCanvas, 0, m.ListTop, w.MainCanvas->width(), m.ListBottom - m.ListTop);
    ASSERT_GT(hint, 0);
    StopHelpArrow();
    EXPECT_EQ(InkedPixels(*w.MainCanvas, 0, m.ListTop, w.MainCanvas->width(), m.ListBottom - m.ListTop), hint);
    // ...and with one clears the hint and draws the screen's picture again.
    EXPECT_FALSE(Show(3));
    PlaceholderShellCalls().clear();
    StopHelpArrow();
    EXPECT_EQ(InkedPixels(*w.MainCanvas, 0, m.ListTop, w.MainCanvas->width(), m.ListBottom - m.ListTop), 0);
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("DrawScreenPicture")));
}

TEST_F(ScreenHintsTest, AnArrowOverTheScreenPictureGivesThePictureBack)
{
    FrmMain& w = Window();
    OVCanvas& canvas = *w.MainCanvas;
    Settings().ShowScreenPictures = true;
    QImage picture(100, 60, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 0));
    ShellServices().ScreenPicture = [&picture](qint32 screen, int& bottomMargin) {
        bottomMargin = 5;
        return screen == 3 ? picture : QImage();
    };
    Shell().CurrentScreenType = 3;
    ClearMainCanvas();
    const int left = RoundPixel((Shell().ScreenSize.width() - 100) / 2.0);
    const int top = Shell().WorkHeight - 60 - 5;
    ASSERT_LT(top + 30, LayoutMetrics().ListBottom - 12);
    canvas.DrawImage(left, top, 100, 60, picture, 0, 0, 0);
    // An arrow halfway down the picture, moving down.
    HelpArrowState& a = ButtonBars().HelpArrow;
    a = HelpArrowState{qint16(left + 50), qint16(top + 10), qint16(top + 10), 10, qint16(top + 40), 10, {}, {}, {}};
    w.AFTimerHelpArrow.SetInterval(200);
    w.AFTimerHelpArrow.SetEnabled(true);
    const qint32 red = 0x0000C8;
    timers_.Advance(200);
    EXPECT_EQ(canvas.Pixel(left + 50, top + 22), kBlack);
    timers_.Advance(200);
    // Where the arrow stood the picture shows again.
    EXPECT_EQ(canvas.Pixel(left + 50, top + 22), red);
    EXPECT_EQ(canvas.Pixel(left + 48, top + 28), red);
    EXPECT_EQ(canvas.Pixel(left + 50, top + 32), kBlack);

    // Stopped, the arrow leaves the picture whole.
    HideHelpArrowAndInstructions();
    EXPECT_EQ(canvas.Pixel(left + 50, top + 32), red);
    EXPECT_EQ(canvas.Pixel(left + 52, top + 38), red);
}

TEST_F(ScreenHintsTest, TheArrowPassesOverTheHintTextAndLeavesItWhole)
{
    FrmMain& w = Window();
    OVCanvas& canvas = *w.MainCanvas;
    // Accounts without accounts: the hint box above the bottom bar, the
    // arrow moving down through it to the New button.
    EXPECT_FALSE(Show(1));
    ASSERT_TRUE(w.AFTimerHelpArrow.Enabled());
    const QImage hint = Drawn();
    const HelpArrowState& a = Arrow();
    const int travel = a.HelpArrowLimit - a.HelpArrowStartY;
    ASSERT_GT(InkedPixels(canvas, a.HelpArrowX - 3, a.HelpArrowStartY, 7, travel), 0)
        << "the arrow's path crosses no text";
    SaveWindowPicture(QStringLiteral("arrow_over_hint.png"));
    const int ticks = travel / a.HelpArrowStep + 2;
    for (int tick = 0; tick < ticks; ++tick) {
        timers_.Advance(200);
        // Only the arrow's own box differs from the hint as drawn.
        QImage now = Drawn();
        QImage expected = hint;
        const QRect box(a.HelpArrowX - 3, a.HelpArrowY, 7, a.HelpArrowLength + 1);
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                expected.setPixel(x, y, now.pixel(x, y));
            }
        }
        ASSERT_EQ(now, expected) << "tick " << tick << " at y " << a.HelpArrowY;
    }
    HideHelpArrowAndInstructions();
    EXPECT_EQ(Drawn(), hint);
}

TEST_F(ScreenHintsTest, AUsageTipShowsUntilItsBitIsSet)
{
    MessagePanelState& panel = MessagePanel();
    panel.PendingMsgAction = QStringLiteral("EA");
    Settings().UsageTipMask = 1 << 5;  // tip 6 seen
    EXPECT_EQ(ShowUsageTip(6, 5, 0), -1);
    EXPECT_EQ(panel.PendingMsgAction, QStringLiteral("EA"));

    EXPECT_EQ(ShowUsageTip(5, 4, 3), 0);
    EXPECT_EQ(panel.PendingMsgAction, QStringLiteral("UT"));
    EXPECT_EQ(panel.UsageTipNumber, 5);
    EXPECT_EQ(panel.UsageTipExtra, 3);
    EXPECT_EQ(GetTipTitle(), GetResourceText(62, 6));
    EXPECT_FALSE(GetTipTitle().isEmpty());

    Settings().UsageTipMask = 0x7FFFFFFF;
    panel.PendingMsgAction.clear();
    EXPECT_EQ(ShowUsageTip(1, 4, 0), -1);
    EXPECT_TRUE(panel.PendingMsgAction.isEmpty());
    // A negative mask reads as no tip seen.
    Settings().UsageTipMask = -1;
    EXPECT_EQ(ShowUsageTip(1, 4, 0), 0);
}

TEST_F(ScreenHintsTest, TheMainWindowOfAFreshDataSet)
{
    FrmMain& w = Window();
    ViewEnhancedClick();
    ASSERT_EQ(w.MainView, 1);
    EXPECT_FALSE(Show(3));
    Settle();
    EXPECT_TRUE(w.FB2Canvas->isVisible());
    EXPECT_TRUE(w.FBCanvas->isVisible());
    const QString path = SaveWindowPicture(QStringLiteral("fresh_main_window.png"));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    // A second later the Data menu carries the pointer's mark.
    timers_.Advance(1000);
    Settle();
    EXPECT_TRUE(IsMenuMarked(2));
    const QString blinking = SaveWindowPicture(QStringLiteral("fresh_main_window_pointer.png"));
    EXPECT_TRUE(QFileInfo(blinking).size() > 0);
    // The bars enlarged, to look at the pictures.
    const QImage bars = QImage(path).copy(0, w.Inner->y(), 620, 38);
    EXPECT_TRUE(bars.scaled(bars.size() * 3).save(QFileInfo(path).absolutePath() + QStringLiteral("/fresh_bars_x3.png")));
}
