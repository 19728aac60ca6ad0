/*
 * Draws two rows of picture buttons across the window, turns pointer positions over them into
 * tooltips, menu commands and view changes, and runs two animations: a blinking menu pointer and a
 * moving help arrow. InstallButtonBars ties the canvases' mouse signals and the two timers to the
 * handlers here. A position becomes a button index through BarButtonAt, and that index picks the
 * picture, the tip, the mark and the action alike. Bar and animation state sits in g_bars, so a
 * timer tick carries on from where the last one stopped. The drawing functions read the current
 * screen, view and settings afresh, so they are called again after such a change.
 */
#include "shell/button_bars.h"

#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/pointer_menu_bar.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/picture_files.h"
#include "foundation/pixel_shapes.h"
#include "foundation/site_address.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/balloon_tip.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "platform/ui/messagebox.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

ButtonBarState g_bars;

// Until a caller puts its own function in through ViewBarServices(), a refresh request only leaves
// a line of text in PlaceholderShellCalls(); a request with false reads
// "RefreshActionsGridPanes(0)".
ViewBarSeams ViewBarPlaceholders()
{
    ViewBarSeams s;
    s.RefreshActionsGridPanes = [](bool paymentsOnly) {
        PlaceholderShellCalls() << QStringLiteral("RefreshActionsGridPanes(%1)").arg(int(paymentsOnly));
    };
    return s;
}

ViewBarSeams g_viewBarSeams = ViewBarPlaceholders();

constexpr int kBarButtonPitch = 34;
constexpr int kPictureSize = 32;
constexpr qint32 kWhite = 0xFFFFFF;

// The menu item each shortcut button runs, and the caption text it shows.
struct ShortcutButton {
    const char* menuItem;
    int captionNumber;
};
// The position in this table is the button's index. The numbers in ShortcutButtonMarked and in the
// FB0 to FB6 picture names follow the same order, so moving an entry here means changing those
// too.
constexpr std::array<ShortcutButton, 7> kShortcutButtons = {{{"Actions", 1},
                                                             {"Payments", 2},
                                                             {"ReportByCategories", 25},
                                                             {"CategoriesPie", 21},
                                                             {"CategoriesBar", 22},
                                                             {"Forecast", 28},
                                                             {"ThisScreenHelp", 30}}};

// The view bar's tooltips: the three dashboard pages share one.
constexpr std::array<qint32, 7> kViewButtonTips = {61237, 61237, 61237, 61236, 61235, 61234, 61233};

// Needs a main window: the result of MainWindow() is dereferenced unchecked. TopMenuAt and
// PointerBar ask MainWindow() themselves, because they must answer null when there is none.
FrmMain& Window()
{
    return *MainWindow();
}

bool ShortcutButtonMarked(int button)
{
    const qint32 screen = Shell().CurrentScreenType;
    switch (button) {
    case 0:
        return screen == ScreenType::Actions;
    case 1:
        return screen == ScreenType::Payments;
    case 2:
        // The button stands for a single sub type of the categories screen; with another sub type
        // showing, no button is marked.
        return screen == ScreenType::Categories && Shell().CurrentScreenSubType == 2;
    case 3:
        return screen == ShellScreen::CategoriesPie;
    case 4:
        return screen == ShellScreen::CategoriesBar;
    case 5:
        return screen == ShellScreen::Forecast;
    default:
        return false;
    }
}

// A white bar, drawn from its clean ground.
void ClearBar(OVCanvas& bar)
{
    bar.SetBrushStyle(0);
    bar.SetBrushColor(kWhite);
    bar.Cls();
    bar.SetBrushStyle(1);
}

// Right to left the bars run from the window's right edge, as its menu bar
// does.
bool BarsMirrored()
{
    return Window().isRightToLeft();
}

// The bar's x of the left edge of button n, the buttons width apart.
int BarButtonLeft(const OVCanvas& bar, int n, int width)
{
    // In the left to right case a one pixel gap precedes each button: with width 34, buttons 0, 1
    // and 2 start at 1, 35 and 69. Mirrored on a bar 340 wide, button 0 starts at 306 and button 1
    // at 272.
    return BarsMirrored() ? bar.width() - (n + 1) * width : n * width + 1;
}

// The button under the bar's x, counted from the reading start; negative
// before the first.
int BarButtonAt(const OVCanvas& bar, int x, int width)
{
    const int fromStart = BarsMirrored() ? bar.width() - 1 - x : x;
    // The sign is tested before dividing because integer division rounds toward zero: -5 / 34 is 0
    // and would pass for the first button. There is no upper bound here, so callers must check for
    // an index past their last button.
    return fromStart < 0 ? -1 : fromStart / width;
}

void DrawBarButton(OVCanvas& bar, int n, int width, const QString& pictureName, bool marked)
{
    const QImage picture = LoadProgramPicture(pictureName);
    const int left = BarButtonLeft(bar, n, width);
    bar.DrawImage(left, 1, kPictureSize, kPictureSize, picture, 0, 0, 0);
    // The frame is one pixel wider than the picture at width 34: button 1 has its picture on x 35
    // to 66 and its frame from 35 to 67.
    ShellServices().DrawTopButtonFrame(n, marked, bar, left, 1, left + width - 2, 33);
}

// Whether the pointer moved since the last event over a bar.
bool PointerMoved(float x, float y)
{
    // Both bars share this one remembered position, in whole pixels. A move that rounds to the
    // same pixel counts as no move, which keeps a resting pointer from asking for its tip again
    // and again. The stored values are also what the move handlers go on to use for finding the
    // button.
    const auto px = qint16(RoundPixel(x));
    const auto py = qint16(RoundPixel(y));
    if (px == g_bars.BarMouseX && py == g_bars.BarMouseY) {
        return false;
    }
    g_bars.BarMouseX = px;
    g_bars.BarMouseY = py;
    return true;
}

// Positions count from 0 over the visible entries that have a menu, so hiding one shifts those
// after it: with the second menu hidden, position 1 gives the third. Null for a negative position
// or one past the end.
QMenu* TopMenuAt(qint32 position)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->menuBar() == nullptr || position < 0) {
        return nullptr;
    }
    int shown = 0;
    for (QAction* action : w->menuBar()->actions()) {
        if (!action->isVisible() || action->menu() == nullptr) {
            continue;
        }
        if (shown++ == position) {
            return action->menu();
        }
    }
    return nullptr;
}

PointerMenuBar* PointerBar()
{
    FrmMain* w = MainWindow();
    return w == nullptr ? nullptr : qobject_cast<PointerMenuBar*>(w->menuBar());
}

// The menu's title shown highlighted or not; a menu not marked stays as it
// is when another is unmarked.
void MarkMenu(QMenu* menu, bool marked)
{
    PointerMenuBar* bar = PointerBar();
    if (menu == nullptr || bar == nullptr) {
        return;
    }
    if (marked) {
        bar->SetHighlighted(menu->menuAction());
    } else if (bar->Highlighted() == menu->menuAction()) {
        bar->SetHighlighted(nullptr);
    }
}

// The result ends in a slash, ready for a page name. Two languages have folders not named after
// them, those in the list use their own name, and any other language falls back to "csl/".
QString LanguageFolder(const QString& language)
{
    static const QStringList own = {
        QStringLiteral("Russian"),  QStringLiteral("French"),   QStringLiteral("Chinese"),    QStringLiteral("Spanish"),
        QStringLiteral("German"),   QStringLiteral("Italian"),  QStringLiteral("Arabic"),     QStringLiteral("Japanese"),
        QStringLiteral("Portuguese"), QStringLiteral("Greek"),  QStringLiteral("Dutch"),      QStringLiteral("Polish"),
        QStringLiteral("Swedish"),  QStringLiteral("Finnish")};
    if (language == QLatin1String("Hebrew")) {
        return QStringLiteral("csr/");
    }
    if (language == QLatin1String("ChineseSim")) {
        return QStringLiteral("ChineseSimplified/");
    }
    if (own.contains(language)) {
        return language + QLatin1Char('/');
    }
    return QStringLiteral("csl/");
}

}  // namespace

ButtonBarState& ButtonBars()
{
    return g_bars;
}

// Assigns into the existing objects, so references obtained from ButtonBars() and
// ViewBarServices() stay valid and see the fresh values. It also allows a missing picture to be
// reported again. Signal connections and timers are left as they are.
void ResetButtonBarState()
{
    g_bars = ButtonBarState{};
    g_viewBarSeams = ViewBarPlaceholders();
}

ViewBarSeams& ViewBarServices()
{
    return g_viewBarSeams;
}

// Meant to run once for a window: Qt does not merge lambda connections, so a second call would
// make each click act twice. The window is the context object, which ends the connections when it
// is destroyed.
void InstallButtonBars()
{
    FrmMain& w = Window();
    QObject::connect(w.FBCanvas, &OVCanvas::MouseMove, &w,
                     [](int, int, float x, float y) { FBCanvas_MouseMove(x, y); });
    QObject::connect(w.FBCanvas, &OVCanvas::MouseDown, &w,
                     [](int, int, float x, float y) { FBCanvas_MouseDown(x, y); });
    QObject::connect(w.FB2Canvas, &OVCanvas::MouseMove, &w,
                     [](int, int, float x, float y) { FB2Canvas_MouseMove(x, y); });
    QObject::connect(w.FB2Canvas, &OVCanvas::MouseDown, &w,
                     [](int, int, float x, float y) { FB2Canvas_MouseDown(x, y); });
    w.TimerMenu.SetHandler([] { TimerMenuTick(); });
    w.AFTimerHelpArrow.SetHandler([] { HelpArrowTick(); });
    // No interval until a hint gives it one; off, so that nothing takes an
    // arrow for shown before a hint drew one.
    w.AFTimerHelpArrow.SetEnabled(false);
    w.AFTimerHelpArrow.SetInterval(0);
}

// Returns a null image when the file can't be read.
QImage LoadProgramPicture(const QString& fileName)
{
    PictureProblem problem = PictureProblem::None;
    const QImage picture = ReadPictureFile(DataStore().ProgramFolder + QLatin1Char('/') + fileName, &problem);
    // The flag is shared by all pictures, so after one failure other missing files stay silent
    // too. It is set before the box is shown, so that a redraw while the box is open doesn't raise
    // a second one.
    if (picture.isNull() && !g_bars.MissingPictureReported) {
        // The button stays empty and the program goes on; once a run is enough.
        g_bars.MissingPictureReported = true;
        platform::MsgBox(PictureProblemText(fileName, problem), platform::MbOk, QString());
    }
    return picture;
}

void DrawButtonBar()
{
    FrmMain& w = Window();
    const int workWidth = Shell().ScreenSize.width();
    int last = 6;
    if (workWidth > 160) {
        g_bars.ShortcutButtonWidth = 34;
    } else {
        g_bars.ShortcutButtonWidth = 32;
        last = 5;
    }
    OVCanvas& bar = *w.FBCanvas;
    bar.setGeometry(bar.x(), 0, std::max(0, workWidth), bar.height());
    ClearBar(bar);
    // With the button bar switched off the canvas is still cleared, given its separator and shown,
    // only without buttons.
    if (Settings().ShowButtonBar) {
        for (int n = 0; n <= last; ++n) {
            DrawBarButton(bar, n, g_bars.ShortcutButtonWidth, QStringLiteral("FB%1_32x32.bmp").arg(n),
                          ShortcutButtonMarked(n));
        }
    }
    DrawBarSeparator();
    bar.Refresh();
    bar.show();
    // The bar is drawn for each screen shown: a tip or help panel of the
    // screen before goes with it.
    ClosePanelOfAnotherScreen();
}

// The view bar starts at the dashboard's MainX and takes the rest of the window's inner width.
// Views are numbered from 1 and buttons from 0, hence the n + 1 when looking for the one to mark.
// MainView must therefore be set before this is called.
void DrawPCButtonBar()
{
    FrmMain& w = Window();
    OVCanvas& bar = *w.FB2Canvas;
    const int left = w.DashboardGeometry.MainX;
    const int width = w.InnerSize().width() - left;
    bar.setGeometry(left, 0, std::max(0, width), bar.height());
    ClearBar(bar);
    if (Settings().ShowButtonBar) {
        for (int n = 0; n <= 6; ++n) {
            DrawBarButton(bar, n, kBarButtonPitch, QStringLiteral("PCFB%1_32x32.jpg").arg(n), w.MainView == n + 1);
        }
    }
    DrawBarSeparator();
    w.FBCanvas->Refresh();
    bar.Refresh();
    bar.show();
    bar.raise();
}

QString ShortcutButtonTip(int button)
{
    if (button < 0 || button > 6) {
        return QString();
    }
    return GetResourceText(0, kShortcutButtons[std::size_t(button)].captionNumber);
}

QString ViewButtonTip(int button)
{
    if (button < 0 || button > 6) {
        return QString();
    }
    return FindResourceText(kViewButtonTips[std::size_t(button)]);
}

void FBToolTip(int index, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    // Taking 1 off undoes the gap BarButtonLeft adds when running left to right, so the tip's area
    // covers the whole pitch: for button 2 it runs from 68 to 102.
    const int left = BarButtonLeft(*Window().FBCanvas, index, kBarButtonPitch) - 1;
    ShowToolTip(Window().FBCanvas, text, 0, left, 0, left + kBarButtonPitch, kBarButtonPitch, 0);
}

void FB2ToolTip(int index, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    const int left = BarButtonLeft(*Window().FB2Canvas, index, kBarButtonPitch) - 1;
    ShowToolTip(Window().FB2Canvas, text, 0, left, 0, left + kBarButtonPitch, kBarButtonPitch, 0);
}

void FBCanvas_MouseMove(float x, float y)
{
    if (!PointerMoved(x, y)) {
        return;
    }
    // The width is set when the bar is drawn. A pointer move that comes earlier would otherwise
    // divide by zero in BarButtonAt.
    if (g_bars.ShortcutButtonWidth <= 0) {
        g_bars.ShortcutButtonWidth = 34;
    }
    const int button = BarButtonAt(*Window().FBCanvas, g_bars.BarMouseX, g_bars.ShortcutButtonWidth);
    if (button >= 0 && button <= 6) {
        FBToolTip(button, ShortcutButtonTip(button));
    }
}

void FB2Canvas_MouseMove(float x, float y)
{
    if (!PointerMoved(x, y)) {
        return;
    }
    const int button = BarButtonAt(*Window().FB2Canvas, g_bars.BarMouseX, kBarButtonPitch);
    if (button >= 0 && button <= 6) {
        FB2ToolTip(button, ViewButtonTip(button));
    }
}

void FBCanvas_MouseDown(float x, float)
{
    DestroyToolTip();
    ShortcutBarClick(RoundPixel(x));
}

void FB2Canvas_MouseDown(float x, float y)
{
    DestroyToolTip();
    OpenOnlineHelpPage(RoundPixel(x), RoundPixel(y));
}

void ShortcutBarClick(int x)
{
    HideDatePicker();
    const int button = BarButtonAt(*Window().FBCanvas, x, kBarButtonPitch);
    // Logged before the range check, so a click beyond the last button leaves an entry as well;
    // one before the first is logged as 0.
    AddToNavigationLog(QStringLiteral("S"), std::max(button, 0));
    if (button < 0 || button > 6) {
        return;
    }
    // Triggering the menu's own action runs the same handlers as choosing the item, so the button
    // needs no command code of its own. A name the window doesn't know is ignored.
    if (QAction* item = Window().MenuItem(QString::fromLatin1(kShortcutButtons[std::size_t(button)].menuItem))) {
        item->trigger();
    }
}

// Builds the address for views 4 to 7, and an empty text for another view or when there is no site
// address. View 7 in French gives the site followed by "/French/AskQuestion.asp" and the text from
// GetRefSiteQuery.
QString SitePageAddress(int view)
{
    static const std::array<const char*, 4> scripts = {"CSearch.asp", "CoinharborUniversity.asp", "PrevQuestions.asp",
                                                       "AskQuestion.asp"};
    if (view < 4 || view > 7) {
        return QString();
    }
    const QString site = SiteBaseAddress();
    if (site.isEmpty()) {
        return QString();
    }
    return site + QLatin1Char('/') + LanguageFolder(Settings().LanguageName) +
           QString::fromLatin1(scripts[std::size_t(view - 4)]) + ShellServices().GetRefSiteQuery();
}

namespace {
// Views 1 to 3 are the dashboard's pages, 4 to 7 the site's.
constexpr int kLastDashboardPage = 3;
}  // namespace

void OpenOnlineHelpPage(int x, int y)
{
    FrmMain& w = Window();
    ShellSeams& up = ShellServices();
    HideDatePicker();
    // The 1 added turns the button index into a view number. A click before the first button gives
    // -1 + 1 = 0 and is refused together with those above 7.
    const int view = BarButtonAt(*w.FB2Canvas, x, kBarButtonPitch) + 1;
    if (view < 1 || view > 7) {
        return;
    }
    up.RedrawTitleLine();
    HidePopupLists();
    RefreshMainCanvas();
    AddToNavigationLog(QStringLiteral("S"), view);
    // A click on the view already showing changes nothing on a site page; on a dashboard page it
    // opens the layout wizard at the clicked point.
    if (view == w.MainView) {
        if (view <= kLastDashboardPage) {
            up.StartPageLayoutWizard(x, y);
        }
        return;
    }
    // The saved view (ViewType) is the View menu's: a click here only
    // moves between the pages of the view.
    w.MainView = quint8(view);
    w.WebBrowserSite->clear();
    w.WebBrowserSite->update();
    ShowViewGrips();
    // Site pages are handed to the OpenUrl hook when one is set, and leave here: the dashboard's
    // panes are laid out only for views 1 to 3.
    if (view > kLastDashboardPage) {
        if (Shell().OpenUrl) {
            Shell().OpenUrl(QUrl(SitePageAddress(view)));
        }
        DrawPCButtonBar();
        ShowSiteBrowserPane();
        return;
    }
    DrawPCButtonBar();
    up.HideAllPanes();
    up.SetupDashboardPanes();
    // A copy of the size from before the layout. If laying out the dashboard changes the work
    // area, the window is laid out again and the view bar, drawn for the old size, is drawn once
    // more.
    const QSize workArea = Shell().ScreenSize;
    LayoutDashboard(true);
    ViewBarServices().RefreshActionsGridPanes(false);
    if (Shell().ScreenSize != workArea) {
        RelayoutMainWindow();
        DrawPCButtonBar();
    }
}

void OpenInsurancePage()
{
    // Only the program folder's own page, never one of the current folder.
    const QString path = DataStore().ProgramFolder + QStringLiteral("/Insurance1.htm");
    const QFileInfo page(path);
    if (!page.isAbsolute() || !page.isFile()) {
        return;
    }
    if (Shell().OpenUrl) {
        Shell().OpenUrl(QUrl::fromLocalFile(page.absoluteFilePath()));
    }
}

// --- the menu pointer -------------------------------------------------------

bool IsMenuMarked(qint32 menuPosition)
{
    const QMenu* menu = TopMenuAt(menuPosition);
    const PointerMenuBar* bar = PointerBar();
    return menu != nullptr && bar != nullptr && bar->Highlighted() == menu->menuAction();
}

// Only stores the target and starts the timer; the first highlight and arrow come with the first
// tick. An item below 0 points at the menu title alone.
void StartMenuPointer(qint32 menu, qint32 item)
{
    MenuPointerState& p = g_bars.MenuPointer;
    p.PointerMenu = menu;
    p.PointerItem = item;
    Window().TimerMenu.SetEnabled(true);
}

void HighlightPointerMenu()
{
    const qint32 menu = g_bars.MenuPointer.PointerMenu;
    // Only the menus at these two positions get a highlighted title. For another menu the pointer
    // shows just the arrow beside the item.
    if (menu == 2 || menu == 5) {
        MarkMenu(TopMenuAt(menu), true);
    }
}

void TimerMenuTick()
{
    MenuPointerState& p = g_bars.MenuPointer;
    // The phase starts false, so the first tick highlights, the second clears, the third
    // highlights again. The arrow is set on both kinds of tick and doesn't blink.
    if (!p.PointerPhase) {
        HighlightPointerMenu();
    } else {
        // The highlight goes off every other tick: the title blinks.
        MarkMenu(TopMenuAt(p.PointerMenu), false);
    }
    ShowMenuArrow();
    p.PointerPhase = !p.PointerPhase;
}

void ShowMenuArrow()
{
    const MenuPointerState& p = g_bars.MenuPointer;
    if (p.PointerItem < 0) {
        return;
    }
    const QImage arrow = LoadProgramPicture(FoundationUi().RightToLeftLayout ? QStringLiteral("ArrowLeft.png")
                                                                             : QStringLiteral("ArrowRight.png"));
    SetMenuItemPicture(p.PointerMenu, p.PointerItem, arrow, arrow);
}

void SetMenuItemPicture(qint32 menuPosition, qint32 itemPosition, const QImage& picture1, const QImage&)
{
    // A menu item has one icon: the picture of an item that is not ticked.
    QMenu* menu = TopMenuAt(menuPosition);
    // Unlike the menu position, the item position counts every action in the menu, separators and
    // hidden items included.
    if (menu == nullptr || itemPosition < 0 || itemPosition >= menu->actions().size()) {
        return;
    }
    menu->actions().at(itemPosition)->setIcon(QIcon(QPixmap::fromImage(picture1)));
}

void StopMenuTimer()
{
    FrmMain& w = Window();
    // Does nothing unless the pointer is running, so it can be called freely.
    if (!w.TimerMenu.Enabled()) {
        return;
    }
    MenuPointerState& p = g_bars.MenuPointer;
    w.TimerMenu.SetEnabled(false);
    // Puts the phase back so that the next pointer begins with a highlight rather than a clearing
    // tick.
    p.PointerPhase = false;
    // Both titles are cleared because the target may have changed while the timer ran. MarkMenu
    // leaves a title alone if it isn't the highlighted one.
    MarkMenu(TopMenuAt(2), false);
    MarkMenu(TopMenuAt(5), false);
    if (p.PointerItem >= 0) {
        const QImage blank = LoadProgramPicture(QStringLiteral("Blank.png"));
        SetMenuItemPicture(p.PointerMenu, p.PointerItem, blank, blank);
    }
}

// --- the help arrow -----------------------------------------------------------

void HelpArrowTick()
{
    HelpArrowState& a = g_bars.HelpArrow;
    // The old arrow has to go before the new box is grabbed below; where the two overlap, its
    // pixels would otherwise be saved as background and put back later.
    EraseHelpArrowOnScreen();
    a.HelpArrowY = qint16(a.HelpArrowY + a.HelpArrowStep);
    // A step above 0 moves down and is limited by the arrow's lower end, otherwise by its top.
    // Starting at 100 with length 20, step 4 and limit 130, the arrow goes to 104 and 108; at 112
    // its end would be 132, so it returns to 100.
    if ((a.HelpArrowStep <= 0 && a.HelpArrowY < a.HelpArrowLimit) ||
        (a.HelpArrowStep > 0 && a.HelpArrowY + a.HelpArrowLength > a.HelpArrowLimit)) {
        a.HelpArrowY = a.HelpArrowStartY;
    }
    OVCanvas& canvas = *Window().MainCanvas;
    canvas.SetPenColor(Shell().BlackColor);
    // An arrow reaching the list's bottom is not drawn. Nothing is then remembered either, and the
    // next erase has nothing to do.
    if (a.HelpArrowY + a.HelpArrowLength < LayoutMetrics().ListBottom) {
        // The box covers exactly what DrawArrow paints: the head reaches 3 pixels to each side of
        // the shaft, making 7, and both ends of the shaft count, making length + 1.
        const QRect box(a.HelpArrowX - 3, a.HelpArrowY, 7, a.HelpArrowLength + 1);
        a.Under = canvas.Grab(box.x(), box.y(), box.width(), box.height());
        DrawArrow(a.HelpArrowX, a.HelpArrowY, a.HelpArrowLength, a.HelpArrowStep > 0);
        a.Drawn = canvas.Grab(box.x(), box.y(), box.width(), box.height());
        a.DrawnBox = box;
        RefreshMainCanvas();
    }
}

void DrawArrow(int x, int y, int length, bool pointsDown)
{
    OVCanvas& canvas = *Window().MainCanvas;
    canvas.DrawLine(x, y, x, y + length);
    if (pointsDown) {
        canvas.DrawLine(x, y + length, x - 3, y + length - 3);
        canvas.DrawLine(x, y + length, x + 3, y + length - 3);
    } else {
        canvas.DrawLine(x, y, x - 3, y + 3);
        canvas.DrawLine(x, y, x + 3, y + 3);
    }
}

void EraseHelpArrowOnScreen()
{
    HelpArrowState& a = g_bars.HelpArrow;
    const QRect box = a.DrawnBox;
    const QImage under = a.Under;
    // The background goes back only if the canvas still shows the arrow as drawn. If something
    // else was painted there since, the saved pixels are out of date and would leave a stale
    // patch.
    const bool stillThere = !box.isEmpty() && !under.isNull() &&
                            Window().MainCanvas->Grab(box.x(), box.y(), box.width(), box.height()) == a.Drawn;
    // Forgotten whether or not the arrow was still there, so a second call in a row does nothing.
    // The box and background needed below were copied out first.
    a.DrawnBox = QRect();
    a.Under = QImage();
    a.Drawn = QImage();
    if (stillThere) {
        constexpr qint32 kPlainCopy = 0x00CC0020;
        Window().MainCanvas->DrawImageRaster(box.x(), box.y(), box.width(), box.height(), under, 0, 0, kPlainCopy);
    }
}
