// The two rows of picture buttons above the screens (the shortcut bar and
// the view bar of the enhanced views), their tooltips and clicks, and the
// two guiding animations the screen hints start: the menu pointer, which
// makes a top-level menu blink and puts an arrow beside the item to use, and
// the help arrow, which moves up or down on the drawing area.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <functional>

// Where the menu pointer points: the top-level menu by its place among the
// shown menus (2 the Data menu, 5 the Finance menu) and the item of that menu
// by its place (separators count); below 0 for no item, the menu only blinks.
struct MenuPointerState {
    qint32 PointerMenu = 0;
    qint32 PointerItem = -1;
    bool PointerPhase = false;
};

// The help arrow on the drawing area, in pixels.
struct HelpArrowState {
    qint16 HelpArrowX = 0;
    qint16 HelpArrowY = 0;           // its upper end
    qint16 HelpArrowStartY = 0;      // where it starts again after its limit
    qint16 HelpArrowStep = 0;        // added at each tick; positive moves down
    qint16 HelpArrowLimit = 0;       // the y it may not pass
    qint16 HelpArrowLength = 0;
    // The box the drawn arrow covers, the canvas there before the arrow and
    // with it: erasing puts the first back while the second is still there.
    QRect DrawnBox;
    QImage Under;
    QImage Drawn;
};

struct ButtonBarState {
    qint16 ShortcutButtonWidth = 0;
    // The last pointer position seen over either bar.
    qint16 BarMouseX = -1;
    qint16 BarMouseY = -1;
    MenuPointerState MenuPointer;
    HelpArrowState HelpArrow;
    // A bar picture that could not be loaded was reported this run.
    bool MissingPictureReported = false;
};

ButtonBarState& ButtonBars();
void ResetButtonBarState();

// What the view bar asks of the dashboard beyond the shell's seams: the
// action-list grid panes of the page switched to, filled again (only the
// payments' when asked). Reset with the bars' state to a placeholder that
// records the call in PlaceholderShellCalls().
struct ViewBarSeams {
    std::function<void(bool paymentsOnly)> RefreshActionsGridPanes;
};
ViewBarSeams& ViewBarServices();

// Connects the bars' pointer events and the two timers of the main window.
void InstallButtonBars();

void DrawButtonBar();
void DrawPCButtonBar();

// Pointer events of the bars, x and y in the bar's pixels.
void FBCanvas_MouseMove(float x, float y);
void FB2Canvas_MouseMove(float x, float y);
void FBCanvas_MouseDown(float x, float y);
void FB2Canvas_MouseDown(float x, float y);
void FBToolTip(int index, const QString& text);
void FB2ToolTip(int index, const QString& text);
void ShortcutBarClick(int x);
// The view bar's click: another view, or the layout of the shown page.
void OpenOnlineHelpPage(int x, int y);
// The tooltip texts of the buttons.
QString ShortcutButtonTip(int button);
QString ViewButtonTip(int button);
// The site page of a site view (4 to 7) in the interface language.
QString SitePageAddress(int view);
// Opens the insurance page of the program folder in the user's browser.
void OpenInsurancePage();

// A picture of the program folder; an empty one when it cannot be loaded.
QImage LoadProgramPicture(const QString& fileName);

// --- the menu pointer -------------------------------------------------------
// Starts it on the menu and item (StartMenuPointer(2, 3): Data > Accounts).
void StartMenuPointer(qint32 menu, qint32 item);
void TimerMenuTick();
void StopMenuTimer();
void ShowMenuArrow();
void HighlightPointerMenu();
void SetMenuItemPicture(qint32 menuPosition, qint32 itemPosition, const QImage& picture1, const QImage& picture2);
// Whether the menu's title is shown highlighted by the pointer now.
bool IsMenuMarked(qint32 menuPosition);

// --- the help arrow -----------------------------------------------------------
void HelpArrowTick();
void DrawArrow(int x, int y, int length, bool pointsDown);
// Gives back what the drawn arrow covered (hint text, a screen picture),
// unless the canvas was drawn over there since.
void EraseHelpArrowOnScreen();
