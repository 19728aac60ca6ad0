/*
 * Draws the row of buttons along the bottom of the main canvas, turns presses into commands and
 * supplies the tips. Button edges come from shared layout functions, so faces, symbols and tip
 * positions agree. The page keeps a state for each button: 0 at rest, 1 pressed, 2 disabled, and a
 * press counts only on a button at 0. A press is marked and the canvas refreshed before the
 * command runs; the release is a separate call. For a full redraw the frames must come before the
 * faces and symbols, because a frame also fills its box.
 */
#include "lists/toolbar.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"

#include "datastore/settings_state.h"
#include "foundation/widgets/balloon_tip.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/text_direction.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <cmath>

namespace {

// The new button's tip names the record it makes; screens without one have
// none.
QString NewButtonTip(qint32 screen)
{
    switch (screen) {
    case ScreenType::Accounts:
        return GetResourceText(100, 101);
    case ScreenType::Vendors:
        return GetResourceText(100, 102);
    case ScreenType::Actions:
        return GetResourceText(100, 103);
    case ScreenType::Categories:
        return GetResourceText(100, 104);
    case ScreenType::MyFavorites:
        // The kind of favourites shown is added to the base entry, so kind 2 takes text 152.
        return GetResourceText(100, 150 + ListServices().FavoritesKind());
    case ScreenType::FinanceValues: {
        const int sub = Shell().CurrentScreenSubType;
        // Sub-screens 1 to 5 map to texts 161 to 165; others get no tip.
        return sub >= 1 && sub <= 5 ? GetResourceText(100, 160 + sub) : QString();
    }
    case ScreenType::Persons:
        return GetResourceText(100, 108);
    default:
        return QString();
    }
}

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kYellow = 0xFFFF;
constexpr qint32 kGreen = 0xFF00;
constexpr qint32 kDisabledFace = 0xC0C0C0;
// UITexts entries of the captions of buttons 3 and 6.
constexpr int kNewCaption = 91;
constexpr int kFilterCaption = 94;

// Null while there is no main window; the drawing functions that fetch the canvas here then do
// nothing.
OVCanvas* Canvas()
{
    FrmMain* w = MainWindow();
    return w != nullptr ? w->MainCanvas : nullptr;
}

qint32 Black()
{
    return Shell().BlackColor;
}

// The symbols' vertical middle.
int IconY()
{
    const int height = ToolbarBottom() - ToolbarTop();
    // DrawToolbarIcon adds 4 to this. With a top of 300 and a bottom of 330 it gives 311, so
    // symbols centre on 315. An odd height of 31 truncates 311.5 to 311 and is then moved down
    // one, to 312.
    const int y = int(std::trunc((height - 10) / 2.0 + ToolbarTop() + 1));
    return height % 2 != 0 ? y + 1 : y;
}

// The tip lies at x and the base 7 pixels to the right. The colour applies to the outline; the
// filling is yellow in every button state.
void LeftTriangle(OVCanvas& c, int x, int y, qint32 colour)
{
    c.SetPenColor(colour);
    c.SetBrushStyle(0);
    c.SetBrushColor(kYellow);
    c.DrawTriangle(x, y, x + 7, y - 3, x + 7, y + 3);
}

void RightTriangle(OVCanvas& c, int x, int y, qint32 colour)
{
    c.SetPenColor(colour);
    c.SetBrushStyle(0);
    c.SetBrushColor(kYellow);
    c.DrawTriangle(x + 7, y, x, y - 3, x, y + 3);
}

void Bar(OVCanvas& c, int x, int y, qint32 colour)
{
    c.SetPenColor(colour);
    c.DrawLine(x, y - 3, x, y + 4);
}

QString Caption(int entry)
{
    return Language().UITexts[std::size_t(entry)];
}

// The caption centred in the button; false when it does not fit.
bool DrawCaption(OVCanvas& c, int button, int entry, qint32 colour)
{
    QString text = Caption(entry);
    // Reversed before it is measured, so the width tested and centred is that of the text really
    // drawn.
    if (ShellServices().IsCaptionReversalNeeded()) {
        text = ReverseForDisplay(text);
    }
    const int left = ToolbarButtonLeft(button);
    const int width = ToolbarButtonRight(button) - left;
    const int textWidth = c.TextWidth(text);
    // On false nothing has been drawn, and the caller paints a symbol in place of the caption.
    if (text.isEmpty() || textWidth > width) {
        return false;
    }
    c.SetPenColor(colour);
    // A text of 40 in a button 60 wide starts 10 pixels in.
    const int x = left + int(std::lround((width - textWidth) / 2.0));
    const int y = int(std::lround((ToolbarBottom() - ToolbarTop() - c.TextHeight(text)) / 2.0)) + ToolbarTop();
    c.DrawText(x, y, text, true);
    return true;
}

// A symbol 14 wide in a button from 100 to 150 starts at 118, with 18 pixels free on either side.
int Middle(int button, int iconWidth)
{
    return (ToolbarButtonLeft(button) + ToolbarButtonRight(button) - iconWidth) / 2;
}

// The paging buttons' arrows, pointing the other way right to left: there
// the first page lies to the right.
void DrawPagingSymbol(OVCanvas& c, int button, int y, qint32 colour)
{
    int shape = button;
    if (FoundationUi().RightToLeftLayout) {
        // Swaps 1 with 8 and 2 with 7. Just the picture changes; ToolbarButtonClick still goes by
        // the real button number.
        shape = 9 - button;
    }
    switch (shape) {
    case 1: {
        // The bar and two triangles of 7 make up the 16: the bar at x, the first triangle from x +
        // 1 to x + 8, the second on to x + 15.
        const int x = Middle(button, 16);
        Bar(c, x, y, colour);
        LeftTriangle(c, x + 1, y, colour);
        LeftTriangle(c, x + 8, y, colour);
        break;
    }
    case 2:
        LeftTriangle(c, Middle(button, 7), y, colour);
        break;
    case 7:
        RightTriangle(c, Middle(button, 7), y, colour);
        break;
    default: {
        const int x = Middle(button, 16);
        RightTriangle(c, x, y, colour);
        RightTriangle(c, x + 7, y, colour);
        Bar(c, x + 15, y, colour);
        break;
    }
    }
}

}  // namespace

int ToolbarButtonLeft(int button)
{
    return BottomBarButtonLeft(button);
}

int ToolbarButtonRight(int button)
{
    return BottomBarButtonRight(button);
}

int ToolbarTop()
{
    return LayoutMetrics().ListBottom;
}

int ToolbarBottom()
{
    // The last row inside the work area, as the edges are inclusive.
    return Shell().WorkHeight - 1;
}

// The overloads without a canvas draw on the main one and do nothing when there is none.
void DrawRoundedBox(int left, int top, int right, int bottom)
{
    if (OVCanvas* c = Canvas()) {
        DrawRoundedBox(*c, left, top, right, bottom);
    }
}

void FillButtonFace(int left, int top, int right, int bottom, qint32 colour)
{
    if (OVCanvas* c = Canvas()) {
        FillButtonFace(*c, left, top, right, bottom, colour);
    }
}

void DrawRoundedBox(OVCanvas& c, int left, int top, int right, int bottom)
{
    c.SetPenColor(Black());
    c.SetPenWidth(1);
    c.SetBrushStyle(0);
    c.SetBrushColor(kWhite);
    // Edges are inclusive and the canvas takes sizes, hence the + 1: from 10 to 59 is 50 wide. The
    // box is filled white, which wipes whatever was in it.
    c.DrawRoundRectangle(left, top, right - left + 1, bottom - top + 1, 2);
}

void FillButtonFace(OVCanvas& c, int left, int top, int right, int bottom, qint32 colour)
{
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    c.SetPenColor(colour);
    // Stays one pixel inside the frame: for edges 10 and 59 it fills 11 to 58. The pen has the
    // fill's colour, so no outline shows.
    c.DrawRectangle(left + 1, top + 1, right - left - 1, bottom - top - 1);
    // The frame's rounded corners stay.
    for (const auto& [x, y] : {std::pair{left + 1, top + 1}, {left + 1, bottom - 1}, {right - 1, top + 1},
                               {right - 1, bottom - 1}}) {
        // The fill has just covered the inner corner pixels that make the frame look round, so
        // they are set again afterwards.
        c.SetPixel(x, y, Black());
    }
}

void DrawTopButtonFrame(bool marked, OVCanvas& c, int left, int top, int right, int bottom)
{
    const qint32 style = ListsState().ButtonBarStyle;
    // Style 1 is a tab, 2 a strongly rounded frame and 3 a slightly rounded one; with other values
    // nothing is drawn.
    if (style < 1 || style > 3) {
        return;
    }
    c.SetPenWidth(1);
    c.SetBrushStyle(1);
    if (style != 1) {
        c.SetPenColor(Black());
        c.DrawRoundRectangle(left, top, right - left + 1, bottom - top + 1, style == 2 ? 16 : 2);
        return;
    }
    // A tab: the lower corners reach below the bar and are hidden again,
    // so the sides run straight down to the bar's base.
    constexpr int kReach = 8;
    c.SetPenColor(marked ? Black() : Shell().DarkGreyColor);
    c.DrawRoundRectangle(left, top, right - left + 1, bottom - top + 1 + kReach, 16);
    // An unmarked tab is closed by a line along the bar's base. The marked one goes without it and
    // so looks open towards the content below.
    if (!marked) {
        c.SetPenColor(Black());
        c.DrawLine(left - 1, bottom, right + 2, bottom);
    }
    c.SetBrushStyle(0);
    c.SetBrushColor(kWhite);
    c.SetPenColor(kWhite);
    // Covers exactly the 8 rows the outline reached below the bar, so it has to follow the
    // outline. Anything drawn in those rows earlier is wiped as well.
    c.DrawRectangle(left, bottom + 1, right - left + 1, kReach);
    // Back to the style set at the start, since the white cover needed a filled brush.
    c.SetBrushStyle(1);
}

void DrawToolbarFrames()
{
    for (int button = 1; button <= 8; ++button) {
        DrawRoundedBox(ToolbarButtonLeft(button), ToolbarTop(), ToolbarButtonRight(button), ToolbarBottom());
    }
}

void DrawToolbarButtons()
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    for (int button = 1; button <= 8; ++button) {
        const int state = ListPage().ToolbarButtonStates[std::size_t(button)];
        const int l = ToolbarButtonLeft(button);
        const int r = ToolbarButtonRight(button);
        // A pressed button is shown inverted, white on black. A disabled one keeps its black
        // symbol and differs by its grey face.
        if (state == 1) {
            FillButtonFace(l, ToolbarTop(), r, ToolbarBottom(), Black());
            DrawToolbarIcon(button, kWhite);
        } else {
            FillButtonFace(l, ToolbarTop(), r, ToolbarBottom(), state == 2 ? kDisabledFace : kWhite);
            DrawToolbarIcon(button, Black());
        }
    }
}

void DrawToolbarIcon(int button, qint32 colour)
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    // 255 stands for the whole row: the function calls itself for buttons 1 to 8, and 4 draws
    // nothing as it has no case.
    if (button == 255) {
        for (int b = 1; b <= 8; ++b) {
            DrawToolbarIcon(b, colour);
        }
        return;
    }
    const int y = IconY() + 4;
    switch (button) {
    case 1:
    case 2:
    case 7:
    case 8:
        DrawPagingSymbol(*c, button, y, colour);
        break;
    case 3:
        // The caption is preferred; the symbol appears when the text is empty or wider than the
        // button.
        if (!DrawCaption(*c, 3, kNewCaption, colour)) {
            // A page with a turned corner.
            const int x = Middle(3, 8);
            c->SetPenColor(colour);
            c->SetBrushStyle(0);
            c->SetBrushColor(kYellow);
            c->DrawRectangle(x, y - 5, 8, 10);
            c->SetBrushColor(kGreen);
            c->DrawTriangle(x + 5, y - 5, x + 8, y - 5, x + 8, y - 2);
        }
        break;
    case 5: {
        // Boxes with lines: a menu.
        const int x = Middle(5, 14);
        c->SetPenColor(colour);
        c->SetBrushStyle(0);
        c->SetBrushColor(kYellow);
        c->DrawRectangle(x, y - 5, 14, 10);
        for (int line = -2; line <= 2; line += 2) {
            c->DrawLine(x + 3, y + line, x + 11, y + line);
        }
        break;
    }
    case 6:
        if (!DrawCaption(*c, 6, kFilterCaption, colour)) {
            const int x = Middle(6, 14);
            c->SetPenColor(colour);
            c->SetBrushStyle(0);
            c->SetBrushColor(kYellow);
            // The stem below starts at y, inside the ellipse that ends at y + 1, so the two join
            // into a funnel. Its 4 pixels sit in the middle of the 14, with 5 on either side.
            c->DrawEllipse(x, y - 5, 14, 6);
            c->DrawRectangle(x + 5, y, 4, 5);
        }
        break;
    default:
        break;
    }
}

// Frames first: their white filling would otherwise wipe the faces and symbols.
void RedrawToolbar()
{
    DrawToolbarFrames();
    DrawToolbarButtons();
}

void DrawToolbarButtonFace(int button, int oldState, int state)
{
    OVCanvas* c = Canvas();
    // Equal states are turned away, so a button is repainted only when something changes.
    if (c == nullptr || oldState == state) {
        return;
    }
    const int l = ToolbarButtonLeft(button);
    const int r = ToolbarButtonRight(button);
    if (state == 2) {
        FillButtonFace(l, ToolbarTop(), r, ToolbarBottom(), kDisabledFace);
        DrawToolbarIcon(button, Black());
    } else if (state == 0 && oldState == 2) {
        FillButtonFace(l, ToolbarTop(), r, ToolbarBottom(), kWhite);
        DrawToolbarIcon(button, Black());
    } else {
        // Press and release both end up here, with a call that is told neither the state nor the
        // button.
        DrawPressedButtonFace(*c, l, ToolbarTop(), r, ToolbarBottom());
    }
}

// The refresh comes last, after the new state is set and before the caller runs the command, so
// the pressed look need not wait for the command to end.
void PressToolbarButton(int button)
{
    AddToNavigationLog(QStringLiteral("B"), button);
    SetToolbarButtonState(button, 1);
    RefreshMainCanvas();
}

void ReleaseToolbarButton(int button)
{
    // The index is clamped for this lookup, and a button already at 0 is not set again.
    if (ListPage().ToolbarButtonStates[std::size_t(std::clamp(button, 1, 8))] != 0) {
        SetToolbarButtonState(button, 0);
    }
}

void ToolbarButtonClick(int x)
{
    // The settings screens page by their own rules.
    if (SettingsToolbarClick(x)) {
        return;
    }
    // Kept from before the command runs, so the test after a new record goes by the screen that
    // was pressed on.
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == ShellScreen::Options || screen == ShellScreen::SystemStatus || !ListPage().BottomBarActive) {
        return;
    }
    // The area of button 4 belongs to button 5; past the last bound is 8.
    int button = ToolbarButtonAt(x);
    if (button == 0) {
        button = 8;
    }
    // Turns away disabled buttons as well as one whose press has not been released yet.
    if (ListPage().ToolbarButtonStates[std::size_t(button)] != 0) {
        return;
    }
    // From here the button counts as pressed until its state is put back to 0; this function does
    // not release it itself.
    PressToolbarButton(button);
    switch (button) {
    case 1:
        ShowFirstPage();
        break;
    case 2:
        PreviousPageCommand();
        ShowUsageTip(5, 4, 1);
        break;
    case 3:
        ListServices().NewRecordFromToolbar();
        // Tested after the command, so the tip appears only when the detail canvas is showing by
        // then.
        if (screen != ScreenType::Payments && MainWindow()->DetailedCanvas->isVisible()) {
            // How to finish the new record; the getting-started text (71/1)
            // would suggest the very record being added.
            ShowUsageTip(7, 13, 0);
            ListServices().RecenterTipPanel();
        }
        break;
    case 5:
        ListServices().ShowContextPopup();
        break;
    case 6:
        ListServices().BuildFilterPopup();
        break;
    case 7:
        NextPageCommand();
        ShowUsageTip(5, 4, 2);
        break;
    default:
        LastPageCommand();
        break;
    }
}

QString ToolbarTipText(int x)
{
    const qint32 screen = Shell().CurrentScreenType;
    const int button = ToolbarButtonAt(x);
    if (screen == ShellScreen::YieldsComparison) {
        const auto& b = Fonts().BottomBarBounds;
        const int barX = BottomBarX(x);
        // On the yields comparison one button alone has a tip, and positions exactly on its two
        // bounds do not count.
        return barX > b[4] && barX < b[5] ? GetResourceText(61, 296) : QString();
    }
    // The range test relies on the order in which the screen types are numbered; Balances lies
    // within it and is excluded by name.
    if (screen < ScreenType::Accounts || screen > ShellScreen::SystemStatus || screen == ScreenType::Balances) {
        return QString();
    }
    switch (button) {
    case 1:
        return GetResourceText(61, 238);
    case 2:
        return GetResourceText(61, 239);
    case 3:
        return NewButtonTip(screen);
    case 5:
        return GetResourceText(0, 15);
    case 6:
        return GetResourceText(61, 242);
    case 7:
        return GetResourceText(61, 240);
    case 8:
        return GetResourceText(61, 241);
    // Unlike a press, a position past the last bound is not taken for button 8 and gets no tip.
    default:
        return QString();
    }
}

void ShowToolbarTip(int x)
{
    const QString text = ToolbarTipText(x);
    // No text also means the pointer has left a button with a tip, so the one still showing is
    // taken down.
    if (text.isEmpty()) {
        DestroyToolTip();
        return;
    }
    // The yields screen's one tip belongs to button 5.
    const int button = Shell().CurrentScreenType == ShellScreen::YieldsComparison ? 5 : ToolbarButtonAt(x);
    DisplayButtonsToolTip(button, text);
}

void DisplayButtonsToolTip(int button, const QString& text)
{
    OVCanvas* c = Canvas();
    // The button number is checked before its edges are looked up; 0, the answer of
    // ToolbarButtonAt past the last bound, is refused too.
    if (text.isEmpty() || c == nullptr || button < 1 || button > 8) {
        return;
    }
    ShowToolTip(c, text, 0, ToolbarButtonLeft(button), ToolbarTop(), ToolbarButtonRight(button), ToolbarBottom(), 0);
}
