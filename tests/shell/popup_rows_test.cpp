// The popup lists' rows and places: command texts widen the list, the list
// stays inside the list area, sits on the bottom bar and is never shown empty.
#include "program_fixture.h"

#include "shell/popup_rows.h"

#include "datastore/settings_state.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QScrollBar>

namespace {

// Checks the popup list from filling to showing: rows are added to list 0, the widest measured
// text is kept in the shell's state, left edge and width are fitted to it, and the list is placed
// above the bar and shown. The tests work on the started program's own window, metrics and shell
// state, so the set-up empties the list and zeroes the width. Rows must be added before placing,
// because the height comes from their number.
class PopupRowsTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Window().PopupList(0).clear();
        Shell().PopupMaxTextWidth = 0;
    }
};

TEST_F(PopupRowsTest, CommandRowsWidenTheListAndPlainRowsDoNot)
{
    const QString longText = QStringLiteral("A rather long command text");
    AddPopupItem(QStringLiteral("W"), 7);
    EXPECT_EQ(Shell().PopupMaxTextWidth, 0) << "a plain row is not measured";
    AddPopupCommandItem(longText, -3);
    AddPopupTextItem(61, 1, -1);
    AddMenuCommandItem(2);
    // The plain W is left out, as only the other three rows are measured. The menu command takes
    // its text from table 10 under the number that also becomes its data, 2.
    const int expected = std::max({GetTextWidth(longText), GetTextWidth(GetResourceText(61, 1)),
                                   GetTextWidth(GetResourceText(10, 2))});
    EXPECT_EQ(Shell().PopupMaxTextWidth, expected);
    const platform::ListControl& list = Window().PopupList(0);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.itemData(0), 7);
    EXPECT_EQ(list.itemData(1), -3);
    EXPECT_EQ(list.text(2), GetResourceText(61, 1));
    EXPECT_EQ(list.itemData(3), 2);
    EXPECT_EQ(list.text(3), GetResourceText(10, 2));
}

TEST_F(PopupRowsTest, FitPopupWidthKeepsTheListInsideTheListArea)
{
    Shell().ListWidth = 300;
    const struct {
        int widest, left, width;
        int wantLeft, wantWidth;
    } cases[] = {
        {20, 10, 75, 10, 75},     // wide enough already
        {100, 10, 75, 10, 112},   // widened to the text + 12
        {100, 250, 75, 188, 112}, // moved left to end at the list's edge
        {400, 50, 75, 0, 300},    // wider than the area: the whole area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widest << " " << c.left);
        Shell().PopupMaxTextWidth = c.widest;
        int left = c.left;
        int width = c.width;
        // Both arguments are read and written back. With text 100 and left 250 the width becomes
        // 112, the right edge 362 would pass 300, and left moves to 300 - 112 = 188.
        FitPopupWidth(left, width);
        EXPECT_EQ(left, c.wantLeft);
        EXPECT_EQ(width, c.wantWidth);
    }
}

TEST_F(PopupRowsTest, TheListAboveTheBarEndsOnItAndIsAtMost240High)
{
    LayoutMetricsState& m = LayoutMetrics();
    m.ListTextHeight = 16;
    m.ListMargin = 4;
    m.ListBottom = 400;
    Shell().HeaderHeight = 38;
    for (const int rows : {3, 30}) {
        SCOPED_TRACE(rows);
        // Without this the second round would hold 33 rows instead of 30.
        Window().PopupList(0).clear();
        for (int i = 0; i < rows; ++i) {
            AddPopupItem(QString::number(i), i);
        }
        PlacePopupListAboveBar();
        const platform::ListControl& list = Window().PopupList(0);
        // 3 rows of 16 plus the margin of 4 give 52; 30 rows would need 484 and are cut to 240.
        EXPECT_EQ(list.height(), rows == 3 ? 52 : 240);
        // The bottom edge is ListBottom plus HeaderHeight, 400 + 38, at either height, so a longer
        // list grows upwards.
        EXPECT_EQ(list.top() + list.height(), 438);
        ASSERT_TRUE(ShowPopupListAt(20, 90));
        EXPECT_EQ(Window().LS[0]->geometry(), QRect(20, list.top(), 90, list.height()));
        EXPECT_EQ(Window().LS[0]->count(), rows);
        Window().LS[0]->hide();
    }
}

TEST_F(PopupRowsTest, EveryRowOfAListThatFitsIsDrawnInsideItWithoutScrollBars)
{
    // Placed with the program's own metrics, as the command popup is.
    for (int i = 0; i < 9; ++i) {
        AddPopupCommandItem(QStringLiteral("Command row %1").arg(i), -i);
    }
    PlacePopupListAboveBar();
    int left = 150;
    int width = 60;
    FitPopupWidth(left, width);
    ASSERT_TRUE(ShowPopupListAt(left, width));
    QListWidget& widget = *Window().LS[0];
    // Pending layout events run before scroll bars and row places are read.
    Settle();
    EXPECT_FALSE(widget.verticalScrollBar()->isVisible());
    EXPECT_FALSE(widget.horizontalScrollBar()->isVisible());
    for (int i = 0; i < widget.count(); ++i) {
        SCOPED_TRACE(i);
        const QRect row = widget.visualItemRect(widget.item(i));
        EXPECT_EQ(row.height(), LayoutMetrics().ListTextHeight);
        // A QRect's bottom is its last pixel row, so a row ending exactly at the viewport's edge
        // still passes.
        EXPECT_TRUE(widget.viewport()->rect().contains(row.bottomLeft()));
    }
}

TEST_F(PopupRowsTest, AnEmptyListIsNeverShownAndTheDirectionFollowsTheLayout)
{
    EXPECT_FALSE(ShowPopupListAt(0, 80));
    EXPECT_TRUE(Window().LS[0]->isHidden());
    FoundationUi().RightToLeftLayout = true;
    // The direction comes from the shared flag at the time of this call, so it is repeated after
    // the flag changes.
    SetPopupListDirection(0);
    EXPECT_EQ(Window().LS[0]->layoutDirection(), Qt::RightToLeft);
    FoundationUi().RightToLeftLayout = false;
    SetPopupListDirection(0);
    EXPECT_EQ(Window().LS[0]->layoutDirection(), Qt::LeftToRight);
}

}  // namespace
