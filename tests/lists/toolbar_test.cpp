// The bottom bar in the real program: faces in their three states, and
// presses turned into the buttons' commands, read back from the canvas and
// the lists' seams.
#include "program_fixture.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/toolbar.h"

#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QImage>

namespace {

constexpr qint32 kWhite = 0xFFFFFF;

class ToolbarTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    QImage ButtonPicture(int button)
    {
        const int l = ToolbarButtonLeft(button);
        return Window().MainCanvas->Surface().copy(l, ToolbarTop(), ToolbarButtonRight(button) - l + 1,
                                                   ToolbarBottom() - ToolbarTop() + 1);
    }

    int Middle(int button) const { return (ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2; }

    QStringList Commands()
    {
        QStringList calls;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == QStringLiteral("NewRecordFromToolbar") ||
                call.what == QStringLiteral("ShowContextPopup") || call.what == QStringLiteral("BuildFilterPopup")) {
                calls << call.what;
            }
        }
        RecordedListCalls().clear();
        return calls;
    }
};

TEST_F(ToolbarTest, FacesFollowTheStatesAndComeBackExactly)
{
    Show(ScreenType::Persons);
    Settle();
    RedrawToolbar();
    SetToolbarButtonState(3, 0);
    const QImage normal = ButtonPicture(3);
    const int x = ToolbarButtonLeft(3) + 3;
    const int y = ToolbarTop() + 3;
    EXPECT_EQ(Window().MainCanvas->Pixel(x, y) & 0xFFFFFF, kWhite);

    SetToolbarButtonState(3, 1);
    EXPECT_EQ(Window().MainCanvas->Pixel(x, y) & 0xFFFFFF, 0);
    EXPECT_NE(ButtonPicture(3), normal);
    SetToolbarButtonState(3, 0);
    EXPECT_EQ(ButtonPicture(3), normal);

    SetToolbarButtonState(3, 2);
    const qint32 grey = Window().MainCanvas->Pixel(x, y) & 0xFFFFFF;
    EXPECT_NE(grey, kWhite);
    EXPECT_NE(grey, 0);
    SetToolbarButtonState(3, 0);
    EXPECT_EQ(ButtonPicture(3), normal);
    SaveWindowPicture(QStringLiteral("lists_toolbar.png"));
}

TEST_F(ToolbarTest, PressesRunTheButtonUnderThePointOnlyWhenItIsNormal)
{
    Show(ScreenType::Persons);
    Settle();
    ListPage().BottomBarActive = true;
    RecordedListCalls().clear();
    const auto& b = Fonts().BottomBarBounds;
    struct Case {
        const char* name;
        int x;
        QString command;
        int pressed;
    };
    const Case cases[] = {
        {"new record", Middle(3), QStringLiteral("NewRecordFromToolbar"), 3},
        // Button 4's area belongs to button 5.
        {"button 4's area", (b[3] + b[4]) / 2, QStringLiteral("ShowContextPopup"), 5},
        {"command menu", Middle(5), QStringLiteral("ShowContextPopup"), 5},
        {"filter list", Middle(6), QStringLiteral("BuildFilterPopup"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseToolbarButton(c.pressed);
        ToolbarButtonClick(c.x);
        EXPECT_EQ(Commands(), QStringList{c.command});
        EXPECT_EQ(ListPage().ToolbarButtonStates[std::size_t(c.pressed)], 1);
        // A press on the pressed button does nothing.
        ToolbarButtonClick(c.x);
        EXPECT_TRUE(Commands().isEmpty());
        ReleaseToolbarButton(c.pressed);
        EXPECT_EQ(ListPage().ToolbarButtonStates[std::size_t(c.pressed)], 0);
    }
    // Disabled buttons and an inactive bar ignore presses.
    SetToolbarButtonState(6, 2);
    ToolbarButtonClick(Middle(6));
    EXPECT_TRUE(Commands().isEmpty());
    EXPECT_EQ(ListPage().ToolbarButtonStates[6], 2);
    ListPage().BottomBarActive = false;
    ToolbarButtonClick(Middle(3));
    EXPECT_TRUE(Commands().isEmpty());
    EXPECT_EQ(ListPage().ToolbarButtonStates[3], 0);
}

TEST_F(ToolbarTest, SettingsScreensStillPageFromTheBar)
{
    OptionsClick();
    Settle();
    ASSERT_GE(SettingsLastPage(), 1);
    SetToolbarButtonState(7, 0);
    ListPage().BottomBarActive = true;
    const int before = ListPage().SettingsPage;
    ShellServices().ToolbarButtonClick(Middle(7));
    EXPECT_EQ(ListPage().SettingsPage, before + 1);
    EXPECT_TRUE(Commands().isEmpty());
}

}  // namespace

namespace {

// A top bar's button frame by each style on a white canvas: tabs are open
// at the bottom only when marked, grey when not and standing on a black
// base line; the rounded frames are black all round; another style draws
// nothing.
TEST_F(ToolbarTest, TopButtonFramesFollowTheBarStyle)
{
    OVCanvas& c = *Window().MainCanvas;
    const int left = 10;
    const int right = 42;
    const int top = 1;
    const int bottom = 33;
    const auto at = [&c](int x, int y) { return c.Pixel(x, y) & 0xFFFFFF; };
    const auto clear = [&c] {
        c.SetBrushStyle(0);
        c.SetBrushColor(kWhite);
        c.SetPenColor(kWhite);
        c.DrawRectangle(0, 0, 80, 60);
    };
    const qint32 black = Shell().BlackColor;
    const qint32 grey = Shell().DarkGreyColor;
    struct Case {
        qint32 style;
        bool marked;
        qint32 side;     // the left side's colour halfway down
        qint32 base;     // the middle of the bottom edge
        qint32 outside;  // just right of the right end, on the base line
    };
    const Case cases[] = {
        {1, false, grey, black, black}, {1, true, black, kWhite, kWhite}, {2, false, black, black, kWhite},
        {3, true, black, black, kWhite}, {0, false, kWhite, kWhite, kWhite}, {4, true, kWhite, kWhite, kWhite},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style * 10 + (k.marked ? 1 : 0));
        clear();
        ListsState().ButtonBarStyle = k.style;
        DrawTopButtonFrame(k.marked, c, left, top, right, bottom);
        EXPECT_EQ(at(left, (top + bottom) / 2), k.side);
        EXPECT_EQ(at((left + right) / 2, bottom), k.base);
        EXPECT_EQ(at(right + 1, bottom), k.outside);
        // Nothing below the bar's base: a tab's reach is painted over.
        for (int x = left - 1; x <= right + 2; ++x) {
            EXPECT_EQ(at(x, bottom + 3), kWhite) << x;
        }
        // Transparent inside.
        EXPECT_EQ(at((left + right) / 2, (top + bottom) / 2), kWhite);
    }
    ListsState().ButtonBarStyle = 1;
}

}  // namespace
