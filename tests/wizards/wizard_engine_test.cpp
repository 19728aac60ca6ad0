// The engine's moves between pages, its starts and finishes and its
// scrolling, driven through the shell's seams with test kinds in the
// running program.
#include "test_kinds.h"
#include "wizard_presses.h"

#include "foundation/ui_state.h"
#include "shell/message_panel.h"

namespace {

// Runs fake wizard kinds through the shell's start, Next, Back, jump and close calls and compares
// two records of the result: the shared log the kinds write to and the live wizard, window and
// screen state. Fixture tests begin with an empty log on screen 3, so a log comparison covers the
// whole sequence of calls and 3 is the screen a finished wizard returns to. Log entries read
// "show" or "pass" with a page, or "finish" with the return flag, the keep-changes flag and the
// page reached. The address check at the end needs no running program.
constexpr int kTestKind = 12;

class WizardEngineTest : public WizardProgramTest {
protected:
    // The log outlives a single test, so it is emptied here; entries left by an earlier test would
    // break the exact list comparisons.
    void SetUp() override
    {
        WizardProgramTest::SetUp();
        TestKindLog().clear();
        Show(3);
    }

    // Returns a copy, so clearing the log midway through a test has to go through TestKindLog()
    // itself.
    static QStringList Log() { return TestKindLog(); }
};

TEST_F(WizardEngineTest, OnePageKindFinishesOnNextAndReturnsToItsScreen)
{
    StartTestKind(kTestKind, {.PageCount = 1});
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    EXPECT_TRUE(WizardState().FrameShown);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());

    // With one page, Next moves Page from 1 to 2, which is past the end, and that triggers the
    // finish.
    ShellServices().WizardNext();

    EXPECT_EQ(Log(), QStringList({"show 1", "finish 1 1 2"}));
    EXPECT_EQ(WizardState().Page, 2);  // past the last page
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, 3);
}

TEST_F(WizardEngineTest, BackIsInactiveOnTheFirstPageAndMovesBackFromTheSecond)
{
    StartTestKind(kTestKind, {.PageCount = 3});
    EXPECT_FALSE(WizardState().BackShown);
    // The press must do nothing at all: a second "show 1" in the log would mean the page was
    // rebuilt.
    PressWizardBack(Window());
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(Log(), QStringList({"show 1"}));

    PressWizardNext(Window());
    EXPECT_TRUE(WizardState().BackShown);
    PressWizardBack(Window());
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(Log(), QStringList({"show 1", "show 2", "show 1"}));
    // The first page again: Back inactive once more.
    EXPECT_FALSE(WizardState().BackShown);
}

TEST_F(WizardEngineTest, PagesThatDoNotApplyArePassedInTheDirectionOfTravel)
{
    // Next from page 1 tries 2 and 3 before showing 4; Back from 4 tries 3 and 2 before showing 1.
    StartTestKind(kTestKind, {.PageCount = 5, .Skipped = {2, 3}});
    ShellServices().WizardNext();
    EXPECT_EQ(WizardState().Page, 4);
    ShellServices().WizardBack();
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(Log(), QStringList({"show 1", "pass 2", "pass 3", "show 4", "pass 3", "pass 2", "show 1"}));

    // A jump to a page that does not apply lands on the next one that does.
    TestKindLog().clear();
    JumpToWizardPage(3);
    EXPECT_EQ(WizardState().Page, 4);
    EXPECT_EQ(Log(), QStringList({"pass 3", "show 4"}));
}

TEST_F(WizardEngineTest, FirstPageThatDoesNotApplyStaysEmptyGoingBack)
{
    StartTestKind(kTestKind, {.PageCount = 3, .Skipped = {1}});
    EXPECT_EQ(WizardState().Page, 2);
    ShellServices().WizardBack();
    // Page 1 passes backwards into the first page: it stays, empty.
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_TRUE(WizardState().FrameShown);
    EXPECT_FALSE(WizardState().BackShown);
    ShellServices().WizardNext();
    EXPECT_EQ(WizardState().Page, 2);
    // The second "pass 1" comes from Back. No "show 1" follows it although Page is 1, which is how
    // the log tells an empty page from a shown one.
    EXPECT_EQ(Log(), QStringList({"pass 1", "show 2", "pass 1", "show 2"}));
}

TEST_F(WizardEngineTest, KindWithNoPageThatAppliesFinishesWithoutAFrame)
{
    StartTestKind(kTestKind, {.PageCount = 2, .Skipped = {1, 2}});
    // The start alone runs through both pages and finishes, without a press of Next; the last
    // figure is 3, one past the two pages.
    EXPECT_EQ(Log(), QStringList({"pass 1", "pass 2", "finish 1 1 3"}));
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, 3);
}

TEST_F(WizardEngineTest, SecondStartFinishesTheFirstAndKeepsItsReturnScreen)
{
    StartTestKind(kTestKind, {.PageCount = 3});
    ShellServices().WizardNext();
    StartTestKind(kTestKind + 1, {.PageCount = 2});
    // The first finished as a replaced window: no return, changes kept.
    EXPECT_EQ(Log(), QStringList({"show 1", "show 2", "finish 0 1 2", "show 1"}));
    // Taking the current screen at the second start would store the wizard page itself, and
    // closing would then lead back to the wizard.
    EXPECT_EQ(WizardState().ReturnScreen, 3);
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);

    PressWizardCloseBox(Window());
    EXPECT_EQ(Shell().CurrentScreenType, 3);
}

TEST_F(WizardEngineTest, CloseBoxDiscardsOnlyThePaneWizardsAnswers)
{
    for (const int kind : {kTestKind, 13}) {
        SCOPED_TRACE(kind);
        // SetUp runs once for the whole test, so each kind needs its own clearing of the log.
        TestKindLog().clear();
        StartTestKind(kind, {.PageCount = 3});
        ShellServices().WizardNext();
        PressWizardCloseBox(Window());
        // Kind 13 is closed with its changes dropped; the ordinary test kind keeps them.
        const QString make = kind == 13 ? "0" : "1";
        // The page is not past the last: finishes that wait for it apply nothing.
        EXPECT_EQ(Log(), QStringList({"show 1", "show 2", "finish 1 " + make + " 2"}));
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    }
}

TEST_F(WizardEngineTest, BackButtonByKindAndPage)
{
    struct Case {
        int kind;
        int firstPage;
        int paneFirstPage;
        int page;
        bool back;
    };
    // The last three rows belong together: page 2 loses Back only when the kind is 13 and the
    // pane's first page is also 2. The same pane value leaves Back shown for the ordinary test
    // kind.
    const Case cases[] = {
        {2, 0, 0, 0, false},   // the import wizard counts from 0
        {2, 0, 0, 1, true},
        {4, 1, 0, 6, false},   // the internet update's last page
        {4, 1, 0, 5, true},
        {13, 1, 2, 2, false},  // a new pane starts on page 2
        {13, 1, 1, 2, true},
        {kTestKind, 1, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " page " << c.page);
        // Set before the start, because the expected Back state is read straight after it with no
        // further move.
        WizardState().PaneWizardFirstPage = c.paneFirstPage;
        RegisterWizardKind(c.kind, MakeTestKind({.PageCount = 8, .FirstPage = c.firstPage}));
        ShellServices().PrepareWizardStart();
        // The arguments are the kind, its page count and the page to open on, so each case reaches
        // its page without pressing Next.
        ShellServices().StartWizardKind(c.kind, 8, c.page);
        EXPECT_EQ(WizardState().BackShown, c.back);
    }
}

TEST_F(WizardEngineTest, LongPageScrollsStepByStepWithNextAndBack)
{
    StartTestKind(kTestKind, {.PageCount = 2, .LongPages = {{1, 40}}});
    const int step = WizardScrollStep();
    const int textHeight = FoundationUi().TextHeight;
    // An assertion that stops the test, since the remainder below would otherwise divide by zero.
    ASSERT_GT(textHeight, 0);
    // These three checks pin the step to the largest whole number of text lines that fits the
    // space. With a line height of 16 and 250 available, it would be 240: a multiple of 16, not
    // above 250, while 256 is.
    EXPECT_EQ(step % textHeight, 0);
    EXPECT_LE(step, WizardState().ButtonsTop - FoundationUi().EditRowHeight - 5);
    EXPECT_GT(step + textHeight, WizardState().ButtonsTop - FoundationUi().EditRowHeight - 5);

    EXPECT_FALSE(WizardState().BackShown);
    int expectedTop = 0;
    // The loop ends only if scrolling brings PageTextEnd up to within one step. The ASSERT checks
    // inside leave the test at the first wrong move, so a page that fails to scroll cannot loop
    // forever.
    while (step < WizardState().PageTextEnd) {
        PressWizardNext(Window());
        expectedTop -= step;
        ASSERT_EQ(WizardState().Page, 1);
        ASSERT_EQ(WizardState().PageTextTop, expectedTop);
        // A scrolled first page: Back scrolls it up.
        ASSERT_TRUE(WizardState().BackShown);
    }
    EXPECT_LT(expectedTop, -step);  // 40 lines take more than two steps

    PressWizardBack(Window());
    EXPECT_EQ(WizardState().PageTextTop, expectedTop + step);
    EXPECT_EQ(WizardState().Page, 1);

    // Scrolled to its end again, Next goes on to the next page.
    PressWizardNext(Window());
    PressWizardNext(Window());
    EXPECT_EQ(WizardState().Page, 2);
}

TEST_F(WizardEngineTest, ScrollStepWithoutTextHeightDoesNotHoldNext)
{
    StartTestKind(kTestKind, {.PageCount = 2, .LongPages = {{1, 40}}});
    // Changed after the start, so the page is already laid out with the real height. A step of 0
    // could never bring the end of the text nearer, so Next has to leave the page at once.
    FoundationUi().TextHeight = 0;
    EXPECT_EQ(WizardScrollStep(), 0);
    ShellServices().WizardNext();
    EXPECT_EQ(WizardState().Page, 2);
}

TEST_F(WizardEngineTest, FinishMayStartAnotherWizard)
{
    TestKindSpec first{.PageCount = 1};
    // Runs inside the first wizard's finish, so the new wizard is already open when that finish
    // resumes. The checks below prove that the rest of it neither hides the new frame nor returns
    // to screen 3.
    first.AfterFinish = [](bool, bool) {
        // As the data-folder page starts the first-run wizard: no common start.
        RegisterWizardKind(kTestKind + 1, MakeTestKind({.PageCount = 2}));
        ShellServices().StartWizardKind(kTestKind + 1, 2, 1);
    };
    StartTestKind(kTestKind, first);
    PressWizardNext(Window());
    EXPECT_EQ(Log(), QStringList({"show 1", "finish 1 1 2", "show 1"}));
    EXPECT_EQ(WizardState().Kind, kTestKind + 1);
    EXPECT_TRUE(WizardState().FrameShown);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
}

TEST_F(WizardEngineTest, ReservedKindsShowNothingAndFinishQuietly)
{
    // No test kind is registered for these numbers here, so the title is the general one and Next
    // simply steps past the single page and returns to screen 3.
    for (const int kind : {8, 23, 24}) {
        SCOPED_TRACE(kind);
        ShellServices().PrepareWizardStart();
        ShellServices().StartWizardKind(kind, 1, 1);
        EXPECT_FALSE(WizardState().FrameShown);
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(ShellServices().GetWizardTitle(), QStringLiteral("Wizard"));
        ShellServices().WizardNext();
        EXPECT_EQ(WizardState().Page, 2);
        EXPECT_EQ(Shell().CurrentScreenType, 3);
    }
}

TEST_F(WizardEngineTest, NoSelectionMessageShowsItsText)
{
    ShowNoSelectionMessage();
    EXPECT_TRUE(Window().AboutCanvas->isVisible());
    EXPECT_EQ(MessagePanel().MsgButtonCount, 1);
    EXPECT_EQ(MessagePanel().MessageText, QStringLiteral("Please choose a row from the list first."));
}

TEST(EmailAddressCheck, AcceptsPlainAddressesAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Most refused rows break a single rule, so a failure points to that rule: "ab@cdef" lacks
    // only the dot after "@". The literal with \x01 is split in two because the hex escape would
    // otherwise take the following "b" as another digit.
    const Case cases[] = {
        {"a@b.cd", true},
        {"first.last@example.org", true},
        {"a@b.c", true},         // "@" three from the end
        {"ab@c.", false},        // "@" too near the end
        {"@bc.de", false},       // nothing before "@"
        {"a@bc", false},         // 4 characters
        {"abcdef", false},       // no "@"
        {"a@b@c.de", false},     // a second "@"
        {"ab@cdef", false},      // no "." after "@"
        {"a.b@cde", false},      // the "." only before "@"
        {"a b@c.de", false},     // each refused character
        {"a#b@c.de", false},
        {"a+b@c.de", false},
        {"a/b@c.de", false},
        {"a$b@c.de", false},
        {"a%b@c.de", false},
        {"a!b@c.de", false},
        {"a[b@c.de", false},
        {"a]b@c.de", false},
        {"a{b@c.de", false},
        {"a}b@c.de", false},
        {"a<b@c.de", false},
        {"a>b@c.de", false},
        {"a,b@c.de", false},     // a second recipient
        {"a;b@c.de", false},
        {"a@c.de\r\nBcc: x@y.z", false},  // a header line
        {"a@c.de\nx", false},
        {"a\tb@c.de", false},
        {"a\x01" "b@c.de", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidEmailAddress(QString::fromLatin1(c.text)), c.valid) << c.text;
    }
    // One shared character, here "c", is enough for a match.
    EXPECT_TRUE(ContainsAnyChar(QStringLiteral("abc"), QStringLiteral("xyc")));
    EXPECT_FALSE(ContainsAnyChar(QStringLiteral("abc"), QString()));
}

}  // namespace
