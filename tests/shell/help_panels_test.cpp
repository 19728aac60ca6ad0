// The help panel and the About panel, end to end: the Help menu's items on
// the started program, the panel's place, title and texts, paging from its
// title strip, the close box, and the About panel's growing on the timer.
#include "program_fixture.h"

#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/text_measure.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/language_tables.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QAction>
#include <QFileInfo>
#include <QTest>

namespace {

constexpr qint32 kWhite = 0xFFFFFF;

int Whole(double value)
{
    return int(RoundHalfEven(value));
}

}  // namespace

class HelpPanelTest : public StartedProgramTest {
protected:
    // Wide enough for the Help menu's title to stand on the bar.
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Window().resize(801, Window().height());
        Settle();
        PlaceholderShellCalls().clear();
    }
    OVCanvas& Canvas() { return *Window().AboutCanvas; }
    bool Shown() { return !Canvas().isHidden(); }
    void Choose(const char* item) { ChooseMenuItem(QString::fromLatin1(item)); }
    void Click(int x, int y) { QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(x, y)); }
    int R() const { return FoundationUi().EditRowHeight; }
    int ArrowY() const { return Whole((R() - 4) / 2.0); }
    // The middle of an arrow's bar: white only where the arrow is drawn.
    bool LeftArrowShown() { return Canvas().Pixel(25 + 4, ArrowY()) == kWhite; }
    bool RightArrowShown() { return Canvas().Pixel(260 - 30 + 4, ArrowY()) == kWhite; }
    // The height the help panel's writer gives a paragraph.
    int ParagraphHeight(const QString& text)
    {
        int y = -10000;
        DrawWrappedText(Canvas(), y, 250, 5, 0, false, text, 0, 0);
        return y + 10000;
    }
    // The title with the suffix text 0/30 when there is room for it.
    static QString Titled(const QString& title)
    {
        const QString suffix = GetResourceText(0, 30);
        return GetTextWidth(title) < 260 - GetTextWidth(suffix + QLatin1Char(' ')) - 60
                   ? title + QLatin1Char(' ') + suffix
                   : title;
    }
    // Presses on the title strip's paging zones, never twice on one point
    // (two presses there in a row would make a double click, which pages
    // again).
    void PageForward()
    {
        forwardX_ = forwardX_ == 222 ? 236 : 222;
        Click(forwardX_, R() / 2);
    }
    void PageBack()
    {
        backX_ = backX_ == 4 ? 34 : 4;
        Click(backX_, R() / 2);
    }
    int forwardX_ = 0;
    int backX_ = 0;
    bool TextAreaHasInk()
    {
        for (int y = R() + 1; y < 195; ++y) {
            for (int x = 5; x < 255; ++x) {
                if (Canvas().Pixel(x, y) == 0) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(HelpPanelTest, ThisScreenHelpShowsTheScreensTextInThePanelUnderTheTitleLine)
{
    Show(1);
    Shell().NavigationLog.clear();
    PlaceholderShellCalls().clear();
    Window().InstructionsCanvas->show();
    Choose("ThisScreenHelp");
    EXPECT_TRUE(Window().InstructionsCanvas->isHidden());
    ASSERT_TRUE(Shown());
    const MessagePanelState& panel = MessagePanel();
    EXPECT_EQ(panel.PendingMsgAction, QStringLiteral("TS"));
    EXPECT_EQ(panel.MsgButtonCount, 0);
    EXPECT_EQ(HelpPanel().HelpKind, 1);
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("H1"));
    // 260 by 200, centred in the 801-pixel drawing area (270.5 halves to 270),
    // its top at the list area's top.
    ASSERT_EQ(Shell().ScreenSize.width(), 801);
    EXPECT_EQ(Canvas().geometry(),
              QRect(270, LayoutMetrics().ListTop + Shell().HeaderHeight, 260, 200));
    // "Accounts" leaves room for the suffix.
    EXPECT_EQ(HelpPanel().HelpTitle, GetResourceText(100, 201) + QLatin1Char(' ') + GetResourceText(0, 30));
    EXPECT_EQ(HelpPanel().HelpWriteY, ParagraphHeight(GetResourceText(72, 1)));
    EXPECT_TRUE(TextAreaHasInk());
    // A short text: no page arrows.
    EXPECT_FALSE(LeftArrowShown());
    EXPECT_FALSE(RightArrowShown());
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
}

TEST_F(HelpPanelTest, EachScreenGetsItsOwnHelpTextAndTitle)
{
    struct Case {
        qint32 screen;
        quint8 sub;
        qint32 text;
        qint32 title;
    };
    const Case cases[] = {
        {3, 0, 3, 100203},  {9, 0, 9, 100209},  {7, 1, 51, 100251},  {7, 4, 54, 100254},
        {4, 1, 4, 100204},  {4, 2, 4, 61015},   {4, 3, 4, 61094},    {32, 0, 32, 100232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << "/" << int(c.sub));
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        qint32 text = -1;
        qint32 title = -1;
        GetScreenHelpKeys(text, title);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(title, c.title);
        Choose("ThisScreenHelp");
        EXPECT_EQ(HelpPanel().HelpTitle, Titled(GetResourceText(c.title / 1000, c.title % 1000)));
        // The Categories screen adds the paragraph of its sub-screen.
        int height = ParagraphHeight(GetResourceText(72, c.text));
        if (c.screen == 4) {
            height += ParagraphHeight(GetResourceText(72, 100 + c.sub));
        }
        EXPECT_EQ(HelpPanel().HelpWriteY, height);
    }
    // A step-dialog page leaves the keys as they were.
    Shell().CurrentScreenType = 20;
    qint32 text = -7;
    qint32 title = -8;
    GetScreenHelpKeys(text, title);
    EXPECT_EQ(text, -7);
    EXPECT_EQ(title, -8);
}

TEST_F(HelpPanelTest, AStepDialogPageGetsTheGeneralTextUnderTheDialogsTitle)
{
    Shell().CurrentScreenType = 20;
    QString wizardTitle = QStringLiteral("Budget");
    ShellServices().GetWizardTitle = [&wizardTitle] { return wizardTitle; };
    for (const int kind : {3, 9}) {
        WizardState().Kind = kind;
        Choose("ThisScreenHelp");
        EXPECT_EQ(HelpPanel().HelpWriteY, ParagraphHeight(GetResourceText(61, 157))) << kind;
        EXPECT_EQ(HelpPanel().HelpTitle, QStringLiteral("Budget ") + GetResourceText(0, 30));
    }
    WizardState().Kind = 17;
    // A title too wide to take the suffix stays alone.
    wizardTitle = QStringLiteral("A very long title of a step dialog page");
    Choose("ThisScreenHelp");
    EXPECT_EQ(HelpPanel().HelpWriteY, ParagraphHeight(GetResourceText(61, 326)));
    EXPECT_EQ(HelpPanel().HelpTitle, wizardTitle);
}

TEST_F(HelpPanelTest, ContentsPageForwardAndBackFromTheTitleStrip)
{
    Shell().NavigationLog.clear();
    Choose("ContentHelp");
    ASSERT_TRUE(Shown());
    const HelpPanelState& help = HelpPanel();
    EXPECT_EQ(help.HelpKind, 2);
    EXPECT_EQ(help.HelpTitle, GetResourceText(0, 30));
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("H2"));
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("TS"));
    const int step = HelpPageStep();
    const int textHeight = FoundationUi().TextHeight;
    ASSERT_GT(textHeight, 0);
    EXPECT_EQ(step, (200 - R() - 6) / textHeight * textHeight);
    // The contents run past the panel: only the forward arrow.
    const int whole = help.HelpWriteY;
    ASSERT_GT(whole, 200 - R());
    EXPECT_FALSE(LeftArrowShown());
    EXPECT_TRUE(RightArrowShown());
    const QImage firstPage = Canvas().Surface().copy();

    // Back on the first page changes nothing.
    PageBack();
    EXPECT_EQ(MessagePanel().HelpHitCode, 2);
    EXPECT_EQ(help.HelpScroll, 0);
    EXPECT_EQ(Canvas().Surface(), firstPage);

    // Forward: one step down, both arrows; the text ends one step higher.
    PageForward();
    EXPECT_EQ(MessagePanel().HelpHitCode, 3);
    EXPECT_EQ(help.HelpScroll, -step);
    EXPECT_EQ(help.HelpWriteY, whole - step);
    EXPECT_TRUE(LeftArrowShown());
    EXPECT_NE(Canvas().Surface(), firstPage);
    EXPECT_FALSE(ListPage().PanelPressed);

    // Forward to the last page; one more does nothing.
    int forwards = 1;
    while (help.HelpWriteY > 200 - R() && forwards < 20) {
        PageForward();
        ++forwards;
    }
    ASSERT_LT(forwards, 20);
    EXPECT_EQ(help.HelpScroll, -forwards * step);
    EXPECT_EQ(help.HelpWriteY, whole - forwards * step);
    EXPECT_TRUE(LeftArrowShown());
    EXPECT_FALSE(RightArrowShown());
    const QImage lastPage = Canvas().Surface().copy();
    PageForward();
    EXPECT_EQ(help.HelpScroll, -forwards * step);
    EXPECT_EQ(Canvas().Surface(), lastPage);

    // Back to the first page: as it was first drawn.
    for (int n = 0; n < forwards; ++n) {
        PageBack();
    }
    EXPECT_EQ(help.HelpScroll, 0);
    EXPECT_EQ(Canvas().Surface(), firstPage);
    EXPECT_TRUE(Shown());

    // The close box closes it at the release.
    Click(250, R() / 2);
    EXPECT_EQ(MessagePanel().HelpHitCode, 0);
    EXPECT_FALSE(Shown());
}

TEST_F(HelpPanelTest, TheThirdPageHasItsThreeParagraphsAndItsLogCode)
{
    Shell().NavigationLog.clear();
    ShowHelpContents(QStringLiteral("H"), 3);
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("H3"));
    EXPECT_EQ(HelpPanel().HelpKind, 3);
    int height = 0;
    for (int n = 410; n <= 412; ++n) {
        height += ParagraphHeight(GetResourceText(61, n));
    }
    EXPECT_EQ(HelpPanel().HelpWriteY, height);
    EXPECT_TRUE(TextAreaHasInk());
}

TEST_F(HelpPanelTest, AQuestionReplacedByHelpIsClosedFirst)
{
    QString title;
    MessagePanel().PendingMsgAction = QStringLiteral("D");
    MyMsgGBox(QStringLiteral("Delete?"), 4, title, 0);
    Choose("ContentHelp");
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("TS"));
    EXPECT_EQ(Canvas().width(), 260);
    // A press where the question's buttons were answers nothing.
    Click(100, 190);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
}

class AboutPanelTest : public HelpPanelTest {
protected:
    int H() const { return FoundationUi().EditRowHeight + 150; }
};

TEST_F(AboutPanelTest, TheAboutPanelGrowsStepByStepAndClosesFromItsButton)
{
    ListPage().BottomBarActive = true;
    ListPage().DetailPressed = true;
    Shell().NavigationLog.clear();
    PlaceholderShellCalls().clear();
    Choose("About");
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("H4"));
    EXPECT_FALSE(ListPage().DetailPressed);
    EXPECT_EQ(PlaceholderShellCalls(), QStringList{QStringLiteral("RedrawTitleLine")});
    ASSERT_TRUE(Shown());
    EXPECT_FALSE(ListPage().BottomBarActive);
    const int height = H();
    const ShellState& shell = Shell();
    // The first step: 8 / H of the width, centred.
    int width = Whole(8.0 / height * 260);
    EXPECT_EQ(Canvas().width(), width);
    EXPECT_EQ(Canvas().height(), height);
    EXPECT_EQ(Canvas().x(), Whole((shell.ScreenSize.width() - width) / 2.0));
    EXPECT_EQ(Canvas().y(), Whole((shell.ScreenBottom - height) / 2.0));
    EXPECT_EQ(MessagePanel().MsgButtonCount, 0);

    // Each tick one step wider, up to the last multiple of 8 not above H.
    int d = 8;
    while (d + 8 <= height) {
        timers_.Advance(20);
        d += 8;
        ASSERT_EQ(Canvas().width(), Whole(double(d) / height * 260)) << d;
        ASSERT_EQ(MessagePanel().MsgButtonCount, 0);
    }
    EXPECT_GE(Canvas().width(), 250);
    timers_.Advance(20);
    const int finalWidth = Canvas().width();
    EXPECT_EQ(finalWidth, Whole(double(d) / height * 260));
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("A"));
    EXPECT_EQ(MessagePanel().MsgButtonCount, 1);
    // The logo's blue ring at the top, centred.
    const int logoX = Whole((finalWidth - 47) / 2.0);
    EXPECT_EQ(Canvas().Pixel(logoX + 3, R() + 13 + 11), 0xFF0000);
    // No more ticks change it.
    const QImage grown = Canvas().Surface().copy();
    timers_.Advance(200);
    EXPECT_EQ(Canvas().Surface(), grown);

    const QString path = SaveWindowPicture(QStringLiteral("about_panel.png"));
    EXPECT_TRUE(QFileInfo::exists(path));

    const MessagePanelState& panel = MessagePanel();
    Click(panel.MsgButton1Left + 25, panel.MsgButtonTop + 3);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(ListPage().BottomBarActive);
}

TEST_F(AboutPanelTest, TheCloseBoxEndsItEvenWhileItGrows)
{
    ListPage().BottomBarActive = true;
    // Over a step-dialog page the title line is left alone.
    Shell().CurrentScreenType = 20;
    PlaceholderShellCalls().clear();
    Choose("About");
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
    for (int n = 0; n < 21; ++n) {
        timers_.Advance(20);
    }
    ASSERT_GT(Canvas().width(), 200);
    Click(Canvas().width() - 10, R() / 2);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(ListPage().BottomBarActive);
    // The growing stops with it.
    timers_.Advance(1000);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(MessagePanel().MsgButtonCount, 0);
}

TEST_F(HelpPanelTest, TheWindowWithTheHelpPanelIsRendered)
{
    Show(3);
    Choose("ThisScreenHelp");
    EXPECT_TRUE(QFileInfo::exists(SaveWindowPicture(QStringLiteral("help_panel.png"))));
}

TEST_F(HelpPanelTest, WithTheDetailWindowOpenItsPageIsTheHelp)
{
    Show(3);
    Window().DetailedCanvas->show();
    ShellServices().GetDetailWindowTitle = [] { return QStringLiteral("Rent"); };
    PlaceholderShellCalls().clear();
    Choose("ThisScreenHelp");
    EXPECT_EQ(HelpPanel().HelpTitle, QStringLiteral("Rent ") + GetResourceText(0, 30));
    EXPECT_EQ(PlaceholderShellCalls(), QStringList{QStringLiteral("PaintDetailHelp")});
    // Paging writes the detail window's page again.
    PageForward();
    EXPECT_EQ(PlaceholderShellCalls(),
              (QStringList{QStringLiteral("PaintDetailHelp"), QStringLiteral("PaintDetailHelp")}));
}
