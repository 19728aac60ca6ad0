// The message panel on the popup canvas, end to end: the question's layout
// and buttons, the check box, the close box, right-to-left places, the
// notices and pointer tips, dragging, closing at mouse-up, the wait label,
// and the lower layers' seams that reach it.
#include "program_fixture.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/widgets/soft_keyboard.h"
#include "shell/canvas_accessors.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <functional>

namespace {

constexpr qint32 kButtonFace = 0xFFEAEA;  // RGB 234, 234, 255

}  // namespace

class PanelTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        ListPage().BottomBarActive = true;
    }

    OVCanvas& Canvas() { return *Window().AboutCanvas; }
    bool Shown() { return !Canvas().isHidden(); }

    QString Ask(const QString& action, const QString& text, qint32 buttons, quint8 box, QString title = QString())
    {
        MessagePanel().PendingMsgAction = action;
        MyMsgGBox(text, buttons, title, box);
        return title;
    }

    void Press(int x, int y) { QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(x, y)); }
    void Click(int x, int y) { QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(x, y)); }
    // A move with the left button held, at the canvas's own point.
    void DragTo(int x, int y)
    {
        const QPointF local(x, y);
        QMouseEvent move(QEvent::MouseMove, local, Canvas().mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Canvas(), &move);
    }

    // The middle of the box's hot area.
    int BoxY() const { return MessagePanel().MsgButtonTop - LayoutMetrics().RowMetrics[0] / 2; }
    int TitleY() const { return FoundationUi().EditRowHeight / 2; }
};

TEST_F(PanelTest, AQuestionIsDrawnCentredWithTwoButtonsAndTheBarOff)
{
    const QString title = Ask(QStringLiteral("D"), QStringLiteral("Delete it?"), 4, 1);
    const MessagePanelState& p = MessagePanel();
    // It returned with the question open: nothing was answered.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(p.PendingMsgAction, QStringLiteral("D"));
    EXPECT_FALSE(ListPage().BottomBarActive);
    EXPECT_EQ(title, GetResourceText(62, 4));
    // The window's smallest drawing area (373 wide): 200 wide, centred
    // (86.5 halves to 86), top 60.
    ASSERT_EQ(Shell().ScreenSize.width(), 373);
    EXPECT_EQ(Canvas().geometry().left(), 86);
    EXPECT_EQ(Canvas().geometry().top(), 60);
    EXPECT_EQ(Canvas().width(), 200);

    EXPECT_EQ(p.MsgButtonCount, 2);
    EXPECT_EQ(p.MsgButtonWidth, 50);
    EXPECT_EQ(p.MsgButton1Left, 44);  // (200 - 51) / 2 - 30 = 44.5, halves to even
    EXPECT_EQ(p.MsgButton2Left, 104);
    EXPECT_EQ(p.MsgButtonTop, Canvas().height() - LayoutMetrics().DetailLineHeight - 9);
    EXPECT_EQ(p.MsgButtonHeight, LayoutMetrics().DetailLineHeight - 1);
    // The buttons' frames and faces.
    for (int left : {44, 104}) {
        EXPECT_EQ(Canvas().Pixel(left, p.MsgButtonTop + 3), 0) << left;  // black left edge
        EXPECT_EQ(Canvas().Pixel(left + 2, p.MsgButtonTop + 1), kButtonFace) << left;
        EXPECT_EQ(Canvas().Pixel(left + 3, p.MsgButtonTop + p.MsgButtonHeight), 0) << left;  // bottom edge
    }
    // The close box: a white square with its diagonals, at the right end.
    const int y = int(RoundHalfEven((FoundationUi().EditRowHeight - 15) / 2.0));
    EXPECT_EQ(Canvas().Pixel(200 - 19, y), 0xFFFFFF);
    EXPECT_EQ(Canvas().Pixel(200 - 18, y + 1), 0);
    EXPECT_EQ(Canvas().Pixel(200 - 6, y + 1), 0);
    // The box is shown, unticked.
    EXPECT_TRUE(p.DontAskShown);
    EXPECT_FALSE(p.DontAskTicked);
    EXPECT_EQ(p.DontAskKind, 1);

    // The window as designed, 364 wide: left 82.
    Shell().ScreenSize.setWidth(364);
    Ask(QStringLiteral("D"), QStringLiteral("Delete it?"), 4, 1);
    EXPECT_EQ(Canvas().geometry(), QRect(82, 60, 200, Canvas().height()));
}

TEST_F(PanelTest, TheButtonsCodeChoosesButtonsTitleAndWhetherTheActionStays)
{
    const struct {
        qint32 buttons;
        int count;
        bool keepsAction;
        QString title;  // the given title is "Given"
    } cases[] = {
        {0, 1, false, GetResourceText(62, 0)},
        {1, 1, false, GetResourceText(62, 1)},
        {4, 2, true, QStringLiteral("Given")},
        {64, 2, true, GetResourceText(62, 64)},
        {255, 1, true, QStringLiteral("Given")},
        {256, 1, true, QStringLiteral("Given")},
        {3, 2, true, QStringLiteral("Given")},
    };
    for (const auto& c : cases) {
        const QString title = Ask(QStringLiteral("RAP"), QStringLiteral("Text"), c.buttons, 0, QStringLiteral("Given"));
        EXPECT_EQ(MessagePanel().MsgButtonCount, c.count) << c.buttons;
        EXPECT_EQ(MessagePanel().PendingMsgAction.isEmpty(), !c.keepsAction) << c.buttons;
        EXPECT_EQ(title, c.title) << c.buttons;
        EXPECT_FALSE(MessagePanel().DontAskShown);
        // One button sits in the middle, two around it.
        EXPECT_EQ(MessagePanel().MsgButton1Left, c.count == 1 ? 74 : 44);  // 74.5 and 44.5 to even
    }
    // An empty title of buttons 4 takes 62/4; buttons 1 with an empty 62/1
    // says "Pay Attention".
    EXPECT_EQ(Ask(QStringLiteral("RAP"), QStringLiteral("Text"), 4, 0), GetResourceText(62, 4));
}

TEST_F(PanelTest, PressingTheOnlyButtonOfANoticeOnlyClosesIt)
{
    Ask(QStringLiteral("D"), QStringLiteral("Just so you know"), 0, 0);
    const int x = MessagePanel().MsgButton1Left + 25;
    Click(x, MessagePanel().MsgButtonTop + 3);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(ListPage().BottomBarActive);
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("DeleteRecord")));
}

TEST_F(PanelTest, ALongTextWidensThePanelOnceAndThenMakesItTaller)
{
    // A line too many: only taller.
    const QString words = QStringLiteral("word ");
    Ask(QStringLiteral("RAP"), words.repeated(3), 4, 0);
    EXPECT_EQ(Canvas().width(), 200);
    const int smallHeight = Canvas().height();
    EXPECT_GT(smallHeight, 60);
    EXPECT_LT(smallHeight, 60 + 50 + 5);

    // Fifty pixels or more over: laid out again at 220.
    Ask(QStringLiteral("RAP"), words.repeated(80), 4, 0);
    EXPECT_EQ(Canvas().width(), 220);
    EXPECT_EQ(Canvas().geometry().left(), 76);  // (373 - 220) / 2
    EXPECT_GT(Canvas().height(), smallHeight);

    // Never taller than the drawing area.
    Ask(QStringLiteral("RAP"), words.repeated(2000), 4, 0);
    EXPECT_EQ(Canvas().width(), 220);
    EXPECT_LE(Canvas().geometry().bottom(), Shell().ScreenBottom);
    EXPECT_GE(Canvas().geometry().top(), 0);
    // The buttons still sit at the bottom of the taller panel.
    EXPECT_EQ(MessagePanel().MsgButtonTop, Canvas().height() - LayoutMetrics().DetailLineHeight - 9);
}

TEST_F(PanelTest, AUsageTipOpensTickedAndTheBoxTogglesOnItsHotArea)
{
    MessagePanel().UsageTipNumber = 3;
    Ask(QStringLiteral("UT"), QStringLiteral("A tip"), 256, 1);
    EXPECT_TRUE(MessagePanel().DontAskTicked);
    const int top = MessagePanel().MsgButtonTop - LayoutMetrics().RowMetrics[0];
    // The tick is drawn inside the box at (3, top).
    EXPECT_EQ(Canvas().Pixel(3 + 3, top + 4), 0);

    Click(6, BoxY());
    EXPECT_FALSE(MessagePanel().DontAskTicked);
    EXPECT_NE(Canvas().Pixel(3 + 3, top + 4), 0);
    // Beside the box nothing happens.
    Click(20, BoxY());
    EXPECT_FALSE(MessagePanel().DontAskTicked);
    Click(9, BoxY());
    EXPECT_TRUE(MessagePanel().DontAskTicked);
    EXPECT_TRUE(Shown());

    // Any other question with a box opens unticked.
    Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 1);
    EXPECT_FALSE(MessagePanel().DontAskTicked);
}

TEST_F(PanelTest, ADoubleClickActsAgainAtTheLastPressPoint)
{
    Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 1);
    // The click ticks the box and the double click unticks it.
    Click(6, BoxY());
    EXPECT_TRUE(MessagePanel().DontAskTicked);
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, QPoint(6, BoxY()));
    EXPECT_FALSE(MessagePanel().DontAskTicked);
    // On the first button the click answers; the double click finds the
    // panel gone and answers nothing again.
    const int y = MessagePanel().MsgButtonTop + 3;
    Click(MessagePanel().MsgButton1Left + 25, y);
    EXPECT_FALSE(Shown());
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, QPoint(MessagePanel().MsgButton1Left + 25, y));
    EXPECT_EQ(PlaceholderShellCalls().count(QStringLiteral("DeleteRecord")), 1);
}

TEST_F(PanelTest, TheHelpMarkAndTheTickAreDrawnWhereTheirOwnersPutThem)
{
    OVCanvas& c = *Window().DetailedCanvas;
    c.setGeometry(0, 100, 200, 120);
    c.SetBrushColor(0xFFFFFF);
    c.SetBrushStyle(0);
    c.Cls();
    const int y = int(RoundHalfEven((FoundationUi().EditRowHeight - 15) / 2.0));
    // Left of the close box: the square from r - 19 with r = width - 16.
    c.SetBrushColor(0);
    c.SetPenColor(0);
    c.DrawRectangle(0, 0, 200, FoundationUi().EditRowHeight);
    DrawHelpMark(c, 200);
    EXPECT_EQ(c.Pixel(200 - 16 - 19, y), 0xFFFFFF);
    EXPECT_EQ(c.Pixel(200 - 16 - 19 + 14, y + 14), 0xFFFFFF);
    EXPECT_EQ(c.Pixel(200 - 16 - 19 + 15, y), 0);
    // The tick: (x + 3, y + 3) down to (x + 5, y + 7), up to (x + 8, y).
    c.SetBrushColor(0xFFFFFF);
    c.Cls();
    DrawTick(c, 50, 60);
    EXPECT_EQ(c.Pixel(53, 63), 0);
    EXPECT_EQ(c.Pixel(55, 67), 0);
    EXPECT_EQ(c.Pixel(57, 62), 0);
    EXPECT_EQ(c.Pixel(52, 63), 0xFFFFFF);
}

TEST_F(PanelTest, RightToLeftPutsTheCloseBoxLeftAndTheCheckBoxRight)
{
    FoundationUi().RightToLeftLayout = true;
    Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 1);
    const int y = int(RoundHalfEven((FoundationUi().EditRowHeight - 15) / 2.0));
    // The close box spans x 6 to 21 at the left edge.
    EXPECT_EQ(Canvas().Pixel(6, y), 0xFFFFFF);
    EXPECT_EQ(Canvas().Pixel(7, y + 1), 0);
    // The check box at the right: a click at the left does nothing.
    Click(6, BoxY());
    EXPECT_FALSE(MessagePanel().DontAskTicked);
    Click(200 - 6, BoxY());
    EXPECT_TRUE(MessagePanel().DontAskTicked);
    // The right end of the title strip is no close box here.
    Click(200 - 5, TitleY());
    EXPECT_TRUE(Shown());
    Click(10, TitleY());
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("CancelDeleteRecord")));
}

TEST_F(PanelTest, TheCloseBoxOfAStepDialogPageRedrawsTheStepArrows)
{
    Shell().CurrentScreenType = ShellScreen::WizardPage;
    Ask(QStringLiteral("FE"), QStringLiteral("Replace the file?"), 4, 0);
    Click(200 - 10, TitleY());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(PlaceholderShellCalls(), QStringList{QStringLiteral("DrawWizardStepArrows")});
}

TEST_F(PanelTest, APanelFollowsTheMouseButANumericKeyboardDoesNot)
{
    Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 1);
    const QPoint start = Canvas().pos();
    Press(100, 30);
    DragTo(115, 37);
    EXPECT_EQ(Canvas().pos(), start + QPoint(15, 7));
    // The points are the moved panel's own: the press point stays under
    // the pointer.
    DragTo(120, 40);
    Release(120, 40);
    EXPECT_EQ(Canvas().pos(), start + QPoint(35, 17));
    // The moved panel keeps its rounded shape.
    EXPECT_FALSE(Canvas().WindowShape().isEmpty());
    EXPECT_TRUE(Shown());
    // No move without a press.
    DragTo(150, 50);
    EXPECT_EQ(Canvas().pos(), start + QPoint(35, 17));

    MessagePanel().PendingMsgAction = QStringLiteral("NKB");
    const QPoint at = Canvas().pos();
    ListPage().PanelPressed = true;
    DragTo(130, 60);
    EXPECT_EQ(Canvas().pos(), at);
    EXPECT_FALSE(ListPage().PanelPressed);
}

TEST_F(PanelTest, TipsHangFromThePointByTheThirdOfTheWindow)
{
    const struct {
        int x;
        int shape;
        std::function<int(int width)> left;
        std::function<QPoint(int width)> pointer;
    } cases[] = {
        {50, 2, [](int) { return 30; }, [](int) { return QPoint(19, 3); }},
        {182, 3, [](int w) { return 182 - int(RoundHalfEven(w / 2.0)); }, [](int w) { return QPoint(w / 2, 3); }},
        {330, 4, [](int w) { return 330 - w + 20; }, [](int w) { return QPoint(w - 19, 3); }},
        {5, 2, [](int) { return 0; }, [](int) { return QPoint(19, 3); }},
    };
    for (const auto& c : cases) {
        ShowTipPanel(QStringLiteral("The amount in the account's currency"), QStringLiteral("Amount"), c.x, 100);
        const int w = Canvas().width();
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("TT"));
        EXPECT_EQ(MessagePanel().MsgButtonCount, 0);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(Canvas().pos(), QPoint(c.left(w), 100)) << c.x;
        EXPECT_TRUE(Canvas().WindowShape().contains(c.pointer(w))) << c.x;
        // The pointer is the only part of the top band that shows.
        EXPECT_FALSE(Canvas().WindowShape().contains(QPoint(c.shape == 4 ? 10 : w - 10, 3))) << c.x;
        // The tip leaves the bottom bar alone and closes at the next release.
        EXPECT_TRUE(ListPage().BottomBarActive);
        Click(w / 2, 40);
        EXPECT_FALSE(Shown()) << c.x;
    }
}

TEST_F(PanelTest, ATipsTitleCornerIsNoCloseBoxAndLeavesTheBarAlone)
{
    // A question answered while the bar was off leaves that in its copy.
    ListPage().BottomBarActive = false;
    Ask(QStringLiteral("RP"), QStringLiteral("Save?"), 4, 0);
    Click(MessagePanel().MsgButton2Left + 25, MessagePanel().MsgButtonTop + 3);
    ListPage().BottomBarActive = true;

    ShowNoticePanel(QStringLiteral("Saved."), QStringLiteral("Notice"));
    Press(Canvas().width() - 10, TitleY());
    EXPECT_TRUE(Shown());
    Release(Canvas().width() - 10, TitleY());
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(ListPage().BottomBarActive);
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
}

TEST_F(PanelTest, TheDetailWindowsCheckBoxLineIsPink)
{
    OVCanvas& detail = *Window().DetailedCanvas;
    detail.setGeometry(0, 100, 200, 120);
    const int r = LayoutMetrics().RowMetrics[0];
    DrawDetailCheckBoxLine(100, true);
    EXPECT_EQ(detail.Pixel(150, 100 - r), 0xC0C0FF);  // RGB 255, 192, 192
    EXPECT_EQ(detail.Pixel(3, 100 - r + 3), 0);      // the box's left side
    EXPECT_EQ(detail.Pixel(3 + 3, 100 - r + 4), 0);  // the tick
}

TEST_F(PanelTest, ANoticeAfterAQuestionWithABoxOnlyClosesAtTheRelease)
{
    Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 1);
    const int boxY = BoxY();
    ShowNoticePanel(QStringLiteral("Saved."), QStringLiteral("Notice"));
    EXPECT_EQ(Canvas().width(), 200);
    EXPECT_FALSE(MessagePanel().DontAskShown);
    Press(6, boxY);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(MessagePanel().DontAskTicked);
    Release(6, boxY);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());

    // A release on the detail window closes a tip too.
    ShowTipPanel(QStringLiteral("Tip"), QString(), 100, 100);
    ListPage().DetailPressed = true;
    QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(ListPage().DetailPressed);
}

TEST_F(PanelTest, AQuestionStaysOpenUntilAButtonOrTheCloseBox)
{
    Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 1);
    // The text, the gap between the buttons, the edge beside a button.
    Click(100, 30);
    Click(100, MessagePanel().MsgButtonTop + 3);
    Click(MessagePanel().MsgButton1Left, MessagePanel().MsgButtonTop + 3);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(ListPage().BottomBarActive);
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
}

TEST_F(PanelTest, TheHelpPanelPagesFromItsTitleStripAndClosesFromItsBox)
{
    Ask(QStringLiteral("D"), QStringLiteral("x"), 4, 0);
    MessagePanel().PendingMsgAction = QStringLiteral("TS");
    Click(10, TitleY());
    EXPECT_EQ(MessagePanel().HelpHitCode, 2);
    Click(200 - 30, TitleY());
    EXPECT_EQ(MessagePanel().HelpHitCode, 3);
    Click(100, TitleY());
    EXPECT_EQ(MessagePanel().HelpHitCode, 255);
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
    EXPECT_TRUE(Shown());
    Click(200 - 10, TitleY());
    EXPECT_EQ(MessagePanel().HelpHitCode, 0);
    EXPECT_FALSE(Shown());
}

// A press on the help panel's close box closes it where it is; dragged by
// its title strip, a panel stays below the shortcut bar and inside the
// window, its close box within reach.
TEST_F(PanelTest, ThePanelsCloseBoxStaysReachable)
{
    ShowHelpContents(QStringLiteral("H"), 2);
    ASSERT_TRUE(Shown());
    const int width = AboutCanvasWidth();
    const QPoint start(AboutCanvasLeft(), AboutCanvasTop());
    Press(width - 10, TitleY());
    DragTo(width - 60, TitleY() - 400);
    EXPECT_EQ(QPoint(AboutCanvasLeft(), AboutCanvasTop()), start);
    Release(width - 60, TitleY() - 400);
    EXPECT_FALSE(Shown());

    ShowHelpContents(QStringLiteral("H"), 2);
    const QSize area = Shell().ScreenSize;
    ASSERT_LT(width, area.width());
    Press(100, TitleY());
    DragTo(100 - 5000, TitleY() - 5000);
    EXPECT_EQ(AboutCanvasTop(), Shell().HeaderHeight);
    EXPECT_EQ(AboutCanvasLeft(), 0);
    DragTo(100 + 5000, TitleY() + 5000);
    EXPECT_EQ(AboutCanvasTop(), area.height() - FoundationUi().EditRowHeight);
    EXPECT_EQ(AboutCanvasLeft(), area.width() - width);
    Release(100, TitleY());
    EXPECT_TRUE(Shown());
}

// A tip or help panel belongs to the screen it was opened over: showing
// another screen closes it, drawing the same screen again does not, and a
// question waiting for its answer stays.
TEST_F(PanelTest, ATipOrHelpPanelGoesWithItsScreen)
{
    struct Case {
        const char* label;
        std::function<void()> open;
        qint32 nextScreen;
        quint8 nextSub;
        bool staysOpen;
    };
    const auto tip = [] { ShowTipPanel(QStringLiteral("-505.00"), QStringLiteral("December"), 200, 150); };
    const Case cases[] = {
        {"a tip, another screen", tip, ScreenType::Persons, 0, false},
        {"a tip, another sub-screen", tip, ScreenType::Accounts, 2, false},
        {"help contents, System Status", [] { ShowHelpContents(QStringLiteral("H"), 2); },
         ShellScreen::SystemStatus, 0, false},
        {"this screen's help, another screen", [] { ThisScreenHelpClick(); }, ScreenType::Categories, 1, false},
        {"a tip, the same screen drawn again", tip, ScreenType::Accounts, 0, true},
        {"a question", [this] { Ask(QStringLiteral("D"), QStringLiteral("Delete?"), 4, 0); }, ScreenType::Persons, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Show(ScreenType::Accounts);
        c.open();
        ASSERT_TRUE(Shown());
        if (c.nextScreen == ShellScreen::SystemStatus) {
            ChooseMenuItem(QStringLiteral("SystemStatus"));
        } else {
            Show(c.nextScreen, c.nextSub);
        }
        EXPECT_EQ(Shown(), c.staysOpen);
        CloseMessagePanel();
    }
}

TEST_F(PanelTest, TheWaitLabelShowsTheTextAndTheWaitSuffixCentred)
{
    QLabel* label = Window().findChild<QLabel*>(QStringLiteral("WaitLabel"));
    ASSERT_NE(label, nullptr);
    DataStoreServices().ShowWaitLabel(QStringLiteral("40% "));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("40% ") + GetResourceText(200, 12));
    EXPECT_EQ(label->y(), 70);
    EXPECT_LE(std::abs(label->geometry().center().x() - Shell().CenterX), 1);
    DataStoreServices().HideWaitLabel();
    EXPECT_FALSE(label->isVisible());
}

TEST_F(PanelTest, TheLowerLayersReachThePanelThroughTheirSeams)
{
    DataStoreServices().OpenMessagePanel(QStringLiteral("RAP"), QStringLiteral("Recalculate?"),
                                         GetResourceText(62, 1), 4, false);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("RAP"));
    EXPECT_EQ(MessagePanel().MsgButtonCount, 2);
    TextDirectionServices().CloseMessagePanel();
    EXPECT_FALSE(Shown());

    DataStoreServices().ShowNoticePanel(QStringLiteral("Updating the categories"), QStringLiteral("Wait"));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(MessagePanel().MsgButtonCount, 0);
    DataStoreServices().HideNoticePanel();
    EXPECT_FALSE(Shown());

    // The keyboards keep their display code in the panel's pending action.
    SoftKeyboard().Services.SetPendingMsgAction(QStringLiteral("NKB"));
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("NKB"));
    EXPECT_EQ(SoftKeyboard().Services.PendingMsgAction(), QStringLiteral("NKB"));
    EXPECT_FALSE(IsSoftKeyboardShown());
}

TEST_F(PanelTest, AQuestionWithItsBoxRendersAsAPicture)
{
    Ask(QStringLiteral("D"), QStringLiteral("Delete this record? Its category and person lines go with it."), 4, 1);
    const QString png = SaveWindowPicture(QStringLiteral("question-panel.png"));
    EXPECT_TRUE(QFile::exists(png));
    ShowTipPanel(QStringLiteral("The amount in the account's currency."), QStringLiteral("Amount"), 300, 150);
    EXPECT_TRUE(QFile::exists(SaveWindowPicture(QStringLiteral("tip-panel.png"))));
    FoundationUi().RightToLeftLayout = true;
    Ask(QStringLiteral("D"), QStringLiteral("Delete this record? Its category and person lines go with it."), 4, 1);
    EXPECT_TRUE(QFile::exists(SaveWindowPicture(QStringLiteral("question-panel-rtl.png"))));
}
