// The step dialog's frame, buttons and page texts probed at their pixels,
// and the places of the lists, text box and grid laid over it, in both
// directions, at its default place and at an anchor, before and after a
// drag.
#include "test_kinds.h"
#include "wizard_presses.h"

#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "foundation/ui_state.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"

#include "datastore/category_tree.h"
#include "foundation/widgets/window_helpers.h"
#include "language/language_state.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

#include <cmath>

namespace {

// Starts the program with a test step dialog and compares what was drawn with expected places and
// colours. A test sets layout direction, density or anchor first, then starts a kind, because the
// start lays the dialog out from that shared state. Results are read in three ways: pixels of the
// canvas, the text lines its TextDrawn signal reports, and the geometry of the widgets laid over
// it. Expected places are computed from the live row height, text height and canvas size, so they
// hold for whatever font is in use.
constexpr int kTestKind = 12;
// Colours carry red in the low byte, so yellow, full red and green, is 0x00FFFF.
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kYellow = 0x00FFFF;
constexpr qint32 kGrey = 0xC0C0C0;

// One TextDrawn report, kept in drawing order so that a test can count lines and compare their
// places.
struct DrawnLine {
    QRect box;
    QString text;
};

// Records the text drawn on the canvas from SetUp onwards. Tests clear drawn_ just before the call
// they examine, since earlier drawing is recorded too.
class WizardLayoutTest : public WizardProgramTest {
protected:
    void SetUp() override
    {
        WizardProgramTest::SetUp();
        TestKindLog().clear();
        Show(3);
        // guard_ is the connection's context object, so the connection ends with the fixture and
        // no later drawing can push into a destroyed drawn_.
        QObject::connect(Window().DetailedCanvas, &OVCanvas::TextDrawn, &guard_,
                         [this](const QRect& box, const QString& text) { drawn_.push_back({box, text}); });
    }

    void Start(const TestKindSpec& spec = {}, int kind = kTestKind) { StartTestKind(kind, spec); }

    OVCanvas& Canvas() { return *Window().DetailedCanvas; }
    qint32 Pixel(int x, int y) { return Canvas().Pixel(x, y); }
    // Read afresh at each call, because a test may change the row height after the start.
    static int EditRow() { return FoundationUi().EditRowHeight; }
    static int LineHeight() { return FoundationUi().TextHeight; }
    QRect CanvasBox() { return Window().DetailedCanvas->geometry(); }

    QObject guard_;
    std::vector<DrawnLine> drawn_;
};

TEST_F(WizardLayoutTest, FrameSizeFollowsTheScreenDensity)
{
    struct Case {
        double twipsPerPixel;
        int width;
    };
    for (const Case c : {Case{15, 260}, Case{12, 290}, Case{10, 350}}) {
        SCOPED_TRACE(c.width);
        // Captured by value, since the installed function outlives this turn of the loop.
        Shell().TwipsPerPixel = [c] { return c.twipsPerPixel; };
        Start();
        const QRect box = CanvasBox();
        EXPECT_EQ(box.width(), c.width);
        EXPECT_EQ(box.height(), EditRow() + 216);
        EXPECT_EQ(box.top(), 60);
        // A half pixel goes to the even neighbour: on a screen 1025 wide, a 260 wide frame would
        // stand at 382.5, so at 382.
        EXPECT_EQ(box.left(), int(RoundHalfEven((Shell().ScreenSize.width() - c.width) / 2.0)));
        const WizardStateRecord& wz = WizardState();
        // With the height checked above, the buttons begin 194 pixels below the title strip.
        EXPECT_EQ(wz.ButtonsTop, box.height() - 22);
        EXPECT_EQ(wz.BackLeft, 7);
        EXPECT_EQ(wz.NextLeft, c.width - 43);
        // The page area in its colour, the strip in the frame's.
        EXPECT_EQ(Pixel(c.width / 2, EditRow() + 40), WizardPageColor);
        // Two pixels down is still inside the title strip, which must differ from the page colour.
        EXPECT_NE(Pixel(c.width / 2, 2), WizardPageColor);
        SaveWindowPicture(QStringLiteral("wizard_frame_%1.png").arg(c.width));
    }
}

TEST_F(WizardLayoutTest, TitleCloseBoxAndHelpMarkInBothDirections)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        // Set before the start, because the frame is placed and drawn then.
        FoundationUi().RightToLeftLayout = rtl;
        drawn_.clear();
        WizardKindModule help = MakeTestKind({});
        // The mark is a field of the module, set after MakeTestKind has built it, so this kind is
        // registered and started by hand instead of through Start.
        help.HelpMark = true;
        RegisterWizardKind(17, help);
        ShellServices().PrepareWizardStart();
        ShellServices().StartWizardKind(17, 3, 1);
        const int w = CanvasBox().width();
        const QString title = GetResourceText(61, 305);
        // Found by its text, because other lines may have been drawn during the start as well.
        const auto line = std::find_if(drawn_.begin(), drawn_.end(), [&](const DrawnLine& d) { return d.text == title; });
        ASSERT_NE(line, drawn_.end());
        if (rtl) {
            EXPECT_GT(line->box.left(), w / 2);
        } else {
            EXPECT_EQ(line->box.left(), 7);
        }
        // The marks are 15 pixels high and centred in the strip: a row height of 24 gives 4.5,
        // which rounds to 4. Probes at y + 7 hit the middle row, and those at y + 14 the last one.
        const int y = int(RoundHalfEven((EditRow() - 15) / 2.0));
        // The close box's square at its end of the strip, not at the other.
        const int closeX = rtl ? 8 : w - 17;
        const int otherX = rtl ? w - 17 : 8;
        EXPECT_EQ(Pixel(closeX, y + 7), kWhite);
        EXPECT_NE(Pixel(otherX, y + 7), kWhite);
        // The help mark's bottom corner, beside the close box.
        const int helpX = rtl ? 22 : w - 35;
        EXPECT_EQ(Pixel(helpX, y + 14), kWhite);
        SaveWindowPicture(rtl ? QStringLiteral("wizard_frame_rtl.png") : QStringLiteral("wizard_frame_ltr.png"));

        // Another kind has no help mark.
        Start();
        // The same pixel in the same direction, which shows that the white found before came from
        // the mark and not from the strip.
        EXPECT_NE(Pixel(helpX, y + 14), kWhite);
    }
}

TEST_F(WizardLayoutTest, BackStandsAtTheReadingStartAndEachTrianglePointsOutwards)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        FoundationUi().RightToLeftLayout = rtl;
        Start({.PageCount = 3});
        // A reference to the live record, so the button places read further down are the current
        // ones.
        const WizardStateRecord& wz = WizardState();
        const int top = wz.ButtonsTop;
        const int width = CanvasBox().width();
        EXPECT_EQ(wz.BackLeft, rtl ? width - 43 : 7);
        EXPECT_EQ(wz.NextLeft, rtl ? 7 : width - 43);
        // The triangles depend on which side a button stands, not on whether it is Back or Next,
        // so the buttons are sorted by position here.
        const int leftButton = std::min(wz.BackLeft, wz.NextLeft);
        const int rightButton = std::max(wz.BackLeft, wz.NextLeft);
        // First page: Back inactive (grey), Next active (white).
        EXPECT_EQ(Pixel(wz.BackLeft + (rtl ? 5 : 30), top + 7), kGrey);
        // The face is probed at the button's inner end, 5 pixels into the right-hand button or 30
        // into the left-hand one, clear of the triangle. In a 260 wide frame read left to right,
        // Next starts at 217 and the probe is at 222.
        EXPECT_EQ(Pixel(wz.NextLeft + (rtl ? 30 : 5), top + 7), kWhite);
        // The triangles point outwards: yellow towards the button's inner
        // side, face past the tip at its outer side.
        EXPECT_EQ(Pixel(leftButton + 12, top + 7), kYellow);
        EXPECT_EQ(Pixel(rightButton + 23, top + 7), kYellow);
        EXPECT_NE(Pixel(leftButton + 3, top + 7), kYellow);
        EXPECT_NE(Pixel(rightButton + 32, top + 7), kYellow);

        // A press on the button at the reading start goes back.
        PressWizardNext(Window());
        EXPECT_EQ(WizardState().Page, 2);
        // Back turns white once there is a page to return to.
        EXPECT_EQ(Pixel(wz.BackLeft + (rtl ? 5 : 30), top + 7), kWhite);
        PressWizardBack(Window());
        EXPECT_EQ(WizardState().Page, 1);
        // Leaves the dialog on page 2 of 3, where Next would be active, so the grey expected below
        // can come from the flag alone.
        PressWizardNext(Window());

        // Next greyed by a page, the buttons drawn again after a panel.
        WizardState().NextEnabled = false;
        // Changing the flag paints nothing by itself; the arrows have to be drawn again before the
        // pixel is read.
        ShellServices().DrawWizardStepArrows();
        EXPECT_EQ(Pixel(wz.NextLeft + (rtl ? 30 : 5), top + 7), kGrey);
    }
}

TEST_F(WizardLayoutTest, ClearingThePageRepaintsItsArea)
{
    Start();
    Canvas().SetBrushStyle(0);
    Canvas().SetBrushColor(0x0000FF);
    // Pen and brush share a colour, so the outline is covered by the check as well as the fill.
    Canvas().SetPenColor(0x0000FF);
    Canvas().DrawRectangle(10, EditRow() + 10, 100, 150);
    ClearWizardPage();
    // The rectangle's first and last pixels and one inside: 10 + 100 - 1 gives 109 across, and 10
    // + 150 - 1 gives 159 down.
    for (const QPoint p : {QPoint(10, EditRow() + 10), QPoint(109, EditRow() + 159), QPoint(50, EditRow() + 80)}) {
        EXPECT_EQ(Pixel(p.x(), p.y()), WizardPageColor) << p.x() << "," << p.y();
    }

    // A status line cleared to be written again.
    int y = 40;
    WriteWizardText(y, QStringLiteral("Status"));
    // WriteWizardText adds 4 pixels to y itself, while ClearWizardLine takes the place with them
    // included, hence 44 for a line written at 40.
    ClearWizardLine(40 + 4);
    // Text starts at x = 5, so this probe lies just inside the line's left end, at half its
    // height.
    EXPECT_EQ(Pixel(6, EditRow() + 4 + 40 + LineHeight() / 2), WizardPageColor);
}

TEST_F(WizardLayoutTest, ParagraphsSkipLinesAboveThePageAndAtTheButtonRow)
{
    Start();
    QString text;
    // Several lines, fewer than the page holds.
    for (int n = 0; n < 25; ++n) {
        text += QStringLiteral("word%1 ").arg(n);
    }
    drawn_.clear();
    int y = 0;
    WriteWizardText(y, text);
    // A copy of the full run, the measure for the two clipped runs below.
    const std::vector<DrawnLine> all = drawn_;
    ASSERT_GE(all.size(), 4u);
    // y is passed by reference and comes back one text height further for every line.
    ASSERT_EQ(y, int(all.size()) * LineHeight());
    EXPECT_EQ(all.front().box.left(), 5);

    // From two lines above the page: the first two are counted, not drawn.
    drawn_.clear();
    // The third line now falls where the first one stood, and y must end two line heights short of
    // the full run.
    y = -2 * LineHeight();
    WriteWizardText(y, text);
    ASSERT_EQ(drawn_.size(), all.size() - 2);
    EXPECT_EQ(drawn_.front().text, all[2].text);
    EXPECT_EQ(drawn_.front().box.top(), all.front().box.top());
    EXPECT_EQ(y, int(all.size() - 2) * LineHeight());

    // Reaching the button row: one line fits above it, the rest are counted.
    const int start = WizardState().ButtonsTop - EditRow() - 4 - 2 * LineHeight();
    // The start leaves two line heights above the buttons. With a row height of 27 and a text
    // height of 16, the buttons begin at 221 and y starts at 158: the first line covers 189 to
    // 205, and the second would reach 221, so it is skipped.
    drawn_.clear();
    y = start;
    WriteWizardText(y, text);
    EXPECT_EQ(drawn_.size(), 1u);
    // Skipped lines still move y, so a caller that writes on from it keeps the paragraph's full
    // height.
    EXPECT_EQ(y, start + int(all.size()) * LineHeight());

    // Right to left: each line ends 5 pixels from the right edge.
    FoundationUi().RightToLeftLayout = true;
    drawn_.clear();
    y = 0;
    WriteWizardText(y, QStringLiteral("word"));
    ASSERT_EQ(drawn_.size(), 1u);
    // The expected left edge is worked back from the measured text width, because a right-to-left
    // line is fixed at its right end.
    EXPECT_EQ(drawn_.front().box.left() + Canvas().TextWidth(QStringLiteral("word")), CanvasBox().width() - 5);
}

TEST_F(WizardLayoutTest, ListWidthFitsItsWidestRow)
{
    Start();
    platform::ListControl& rows = Window().PopupList(1);
    rows.clear();
    rows.addItem(QStringLiteral("ab"));
    SetLsWidth(100);
    // The argument acts as a minimum: a short row leaves the list at 100.
    EXPECT_EQ(Window().LS[1]->width(), 100);
    const QString wide = QStringLiteral("A much wider row than a hundred pixels of text");
    // Makes sure the current font really makes this row wider than the minimum, or the last check
    // would prove nothing.
    ASSERT_GT(GetTextWidth(wide) + 8, 100);
    rows.addItem(wide);
    SetLsWidth(100);
    EXPECT_EQ(Window().LS[1]->width(), GetTextWidth(wide) + 8);
}

TEST_F(WizardLayoutTest, ControlsSitOverTheCanvasAnchoredOrNotInBothDirections)
{
    struct Case {
        bool rtl;
        bool anchored;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "rtl " << c.rtl << " anchored " << c.anchored);
        FoundationUi().RightToLeftLayout = c.rtl;
        // The anchor is used up by the next start, which clears the flag, so it has to be set
        // again before each one.
        WizardState().AnchorPending = c.anchored;
        WizardState().AnchorLeft = 320;
        WizardState().AnchorTop = 45;
        Start();
        const QRect canvas = CanvasBox();
        const int w = canvas.width();
        const int h = canvas.height();
        if (c.anchored) {
            // The anchor is the dialog's left edge, or its right edge in right-to-left layout: a
            // 260 wide frame then stands at 320 - 260 = 60.
            EXPECT_EQ(canvas.topLeft(), QPoint(c.rtl ? 320 - w : 320, 45));
            EXPECT_FALSE(WizardState().AnchorPending);
        } else {
            EXPECT_EQ(canvas.top(), 60);
        }
        const int th = LineHeight();
        const int er = EditRow();

        PlaceWizardList(0, 2);
        // The list starts below the strip and two text lines. Its top offset and height add up to
        // h - 22, so it ends exactly where the buttons begin.
        EXPECT_EQ(Window().LS[0]->geometry(),
                  QRect(canvas.left() + 4, canvas.top() + er + 2 * th + 4, w - 9, h - er - 2 * th - 26));
        PlaceWizardList(2, 3);
        const QSize kept = Window().LS[2]->size();
        MoveWizardList(2, 1);
        EXPECT_EQ(Window().LS[2]->geometry(), QRect(QPoint(canvas.left() + 4, canvas.top() + er + th + 4), kept));

        RePlaceChooserLists();
        // LS(0) goes to the right half and LS(1) to the left, in both directions. For a width of
        // 260 the offset is 124 + 6 = 130, the middle.
        EXPECT_EQ(Window().LS[0]->pos(),
                  QPoint(canvas.left() + int(RoundHalfEven((w - 12) / 2.0)) + 6, canvas.top() + er + 2 * th + 4));
        EXPECT_EQ(Window().LS[1]->pos(), QPoint(canvas.left() + 4, canvas.top() + er + 2 * th + 4));

        ShowWizardTextBoxAt(30);
        // The stored line is the argument plus 5, and it is measured from the bottom of the title
        // strip.
        EXPECT_EQ(WizardState().TextBoxLine, 35);
        const QPlainTextEdit& box = *Window().AFTextboxDetailed;
        EXPECT_EQ(box.pos(), QPoint(canvas.left() + 5, canvas.top() + er + 35));
        EXPECT_EQ(box.width(), w - 10);
        // At least a text line high, and high enough to show a whole line of
        // its own font inside the document's margins.
        EXPECT_GE(box.height(), th);
        EXPECT_GE(box.viewport()->height(),
                  box.fontMetrics().lineSpacing() + 2 * int(box.document()->documentMargin()));
        EXPECT_FALSE(Window().AFTextboxDetailed->isReadOnly());
        // Works from the stored TextBoxLine, so it depends on the ShowWizardTextBoxAt call above:
        // 35 plus 4 more pixels.
        PlaceWizardTextBoxAtLine();
        EXPECT_EQ(Window().AFTextboxDetailed->pos(), QPoint(canvas.left() + 5, canvas.top() + er + 35 + 4));
        PlaceWizardTextBoxOneLineDown();
        EXPECT_EQ(Window().AFTextboxDetailed->pos(), QPoint(canvas.left() + 5, canvas.top() + er + th + 4));
        PlaceWizardTextBox();
        EXPECT_EQ(Window().AFTextboxDetailed->pos(), QPoint(canvas.left() + 4, canvas.top() + er + 2 * th + 4));

        SetupWizardGrid(2);
        // Must follow SetupWizardGrid, which moves the grid out of sight.
        PlaceWizardGrid(3);
        EXPECT_EQ(Window().WizardFlexGrid->geometry(),
                  QRect(canvas.left() + 4, canvas.top() + er + 3 * th + 4, w - 9, h - er - 3 * th - 26));
        const platform::FlexGrid& grid = Window().WizardFlexGrid->grid();
        EXPECT_EQ(grid.rightToLeft(), c.rtl);
        EXPECT_EQ(grid.selectionMode(), platform::FlexGrid::SelectionByRow);
        EXPECT_EQ(grid.focusRect(), 0);
        if (c.rtl) {
            EXPECT_EQ(grid.colWidth(1), 1500);
            EXPECT_EQ(grid.colAlignment(1), platform::FlexGrid::LeftCenter);
        }
    }
}

TEST_F(WizardLayoutTest, GridIsFilledOutOfSightUntilShown)
{
    Start();
    // Put at a visible place first, so that the -1000 below can come from the setup alone.
    Window().WizardFlexGrid->move(30, 40);
    SetupWizardGrid(3);
    EXPECT_EQ(Window().WizardFlexGrid->x(), -1000);
    // Tabs separate the columns, and the first row added is row 0 of the model.
    Window().WizardFlexGrid->grid().addItem(QStringLiteral("a\tb\tc"));
    EXPECT_EQ(Window().WizardFlexGrid->model()->index(0, 2).data().toString(), QStringLiteral("c"));
}

TEST_F(WizardLayoutTest, DragMovesTheControlsOfListedPagesOnly)
{
    TestKindSpec spec{.PageCount = 2};
    WizardKindModule kind = MakeTestKind(spec);
    // The drag calls on this function to lay the controls out again. Page 1 places its list
    // against the moved canvas; page 2 does nothing, so its list stays behind.
    kind.PlaceControls = [](int page) {
        if (page == 1) {
            PlaceWizardList(0, 2);
        }
    };
    RegisterWizardKind(kTestKind, kind);
    ShellServices().PrepareWizardStart();
    ShellServices().StartWizardKind(kTestKind, 2, 1);
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        if (page == 2) {
            PressWizardNext(Window());
        }
        // Placed directly on both pages, so page 2 also starts with the list at a known place over
        // the canvas.
        PlaceWizardList(0, 2);
        ShowWizardList();
        const QRect before = Window().LS[0]->geometry();
        // Taken anew on each turn, because the drag on page 1 has already moved the dialog by the
        // time page 2 is tested.
        const QRect canvasBefore = CanvasBox();
        DragWizard(Window(), QPoint(120, EditRow() + 60), QPoint(15, 10));
        EXPECT_EQ(CanvasBox().topLeft(), canvasBefore.topLeft() + QPoint(15, 10));
        EXPECT_EQ(Window().LS[0]->geometry(), page == 1 ? before.translated(15, 10) : before);
    }
}

TEST_F(WizardLayoutTest, FirstRunFrameTakesTheWindowAndHasNoCloseBox)
{
    // The start gave the minimise and maximise boxes back.
    EXPECT_EQ(GetWindowStyle(&Window()) & 0x30000, 0x30000);
    // Right-to-left layout is switched on to show that the first-run title keeps to the left
    // regardless.
    FoundationUi().RightToLeftLayout = true;
    WizardState().Kind = 1;
    WizardState().Page = 1;
    drawn_.clear();
    // Draws the frame straight from the Kind and Page set above, without going through a start.
    ShowWizardFrame();
    EXPECT_EQ(GetWindowStyle(&Window()) & 0x30000, 0);
    EXPECT_TRUE(Window().ImageStartWizard->isVisible());
    EXPECT_EQ(Window().ImageStartWizard->pos(), QPoint(0, 0));
    EXPECT_TRUE(Window().MenuAction(QStringLiteral("StartFile"))->isVisible());
    EXPECT_FALSE(Window().MenuAction(QStringLiteral("Data"))->isVisible());
    EXPECT_EQ(Window().Menus[QStringLiteral("StartFile")]->title(), QStringLiteral("&File"));
    // Its title stands at the left in either direction; no close box.
    const auto title = std::find_if(drawn_.begin(), drawn_.end(), [](const DrawnLine& d) { return d.text == "Wizard"; });
    ASSERT_NE(title, drawn_.end());
    EXPECT_EQ(title->box.left(), 7);
    const int y = int(RoundHalfEven((EditRow() - 15) / 2.0));
    // Both ends of the strip are probed, as the close box changes sides with the direction.
    EXPECT_NE(Pixel(8, y + 7), kWhite);
    EXPECT_NE(Pixel(CanvasBox().width() - 17, y + 7), kWhite);
    // The terms' place: the text box over LS(0), white, locked, scrolling.
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    EXPECT_EQ(box.geometry(), Window().LS[0]->geometry());
    // Three text lines stay free between the title strip and the box.
    EXPECT_EQ(box.geometry().top(), CanvasBox().top() + EditRow() + 3 * LineHeight() + 4);
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(WizardLayoutTest, FirstRunLinesStandAtHalfLineStepsRoundedToEven)
{
    Start();
    // Changed after the start, so that the line places fall on halves whatever the font's own row
    // height is.
    FoundationUi().EditRowHeight = 27;
    // Line 1: 22.5 goes down to 22; line 3: 25.5 goes up to 26.
    for (const auto& [line, top] : {std::pair{1, 22}, {2, 24}, {3, 26}}) {
        drawn_.clear();
        WriteStartPageLine(line, QStringLiteral("Welcome"), true);
        ASSERT_EQ(drawn_.size(), 1u);
        EXPECT_EQ(drawn_.front().box.top(), top) << line;
        EXPECT_EQ(drawn_.front().box.left(), 8);
    }
}

TEST_F(WizardLayoutTest, TitleComesFromTheKindsSource)
{
    // A known text is planted, so the CommonIndex case does not depend on the loaded language.
    Language().UITexts[94] = QStringLiteral("Filter value");
    struct Case {
        WizardTitleSource source;
        QString title;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Wizard")},
        {{.Section = 61, .Number = 333}, GetResourceText(61, 333)},
        {{.Section = 0, .Number = 12, .Reversed = true}, ReverseIfRTL(GetResourceText(0, 12))},
        {{.CommonIndex = 94}, QStringLiteral("Filter value")},
    };
    for (const Case& c : cases) {
        // A fresh module for each case, so no title field is left over from the one before.
        WizardKindModule kind;
        kind.Title = c.source;
        RegisterWizardKind(kTestKind, kind);
        // The title is looked up from the current kind's registration, so no dialog has to be
        // started.
        WizardState().Kind = kTestKind;
        EXPECT_EQ(ShellServices().GetWizardTitle(), c.title);
    }
    // Without this, the second case would also pass if the lookup fell back to the default title.
    EXPECT_NE(GetResourceText(61, 333), QStringLiteral("Wizard"));
}

TEST_F(WizardLayoutTest, ListsAndTextBoxComeBackAfterTheWizard)
{
    platform::ListControl& rows = Window().PopupList(1);
    rows.clear();
    rows.addItem(QStringLiteral("a field of the wizard"));
    // Leaves the box and LS(1) as a wizard might, so the checks below can tell that they were
    // restored.
    Window().AFTextboxDetailed->setReadOnly(true);
    RestoreListsAfterWizard();
    platform::ListControl expected;
    FillSubCategories(expected, 0, true, QString());
    // Two empty lists would compare equal, so the expected one must have rows.
    ASSERT_GT(expected.count(), 0);
    ASSERT_EQ(rows.count(), expected.count());
    for (int i = 0; i < rows.count(); ++i) {
        EXPECT_EQ(rows.text(i), expected.text(i));
    }
    EXPECT_FALSE(Window().AFTextboxDetailed->isReadOnly());
    EXPECT_EQ(Window().AFTextboxDetailed->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xC0));
    // The opposite of the first-run page, which locks the box, whitens it and keeps its scroll bar
    // on.
    EXPECT_EQ(Window().AFTextboxDetailed->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
