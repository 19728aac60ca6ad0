/*
 * Draws two kinds of panel on the one popup canvas: help text that can be paged, and the About box
 * that widens step by step. Both help entry points store kind, title, scroll and writing position
 * in g_help, place and frame the panel, write the text and end in OpenHelpPanel. Paging moves the
 * scroll position and writes the whole text again from there; the arrows come after the text
 * because they depend on where it ended. The About box is driven by a timer that belongs to the
 * window, and its ticks go on only while PendingMsgAction is still "A".
 */
#include "shell/help_panels.h"

#include "shell/canvas_accessors.h"
#include "shell/form_timer.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/arrow_glyphs.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"

#include <QAction>
#include <QObject>

namespace {

// DrawHelpText and AdvanceTextLine move HelpWriteY in here, so the order of the drawing calls
// decides the layout of a page.
HelpPanelState g_help;

constexpr int kHelpWidth = 260;
constexpr int kHelpHeight = 200;
constexpr int kAboutWidth = 260;
// Kept free on both sides, so help lines wrap at 260 - 2 * 5 = 250 pixels.
constexpr int kTextMargin = 5;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0;
constexpr qint32 kBlue = 0xFF0000;  // 0x00BBGGRR
constexpr qint32 kRed = 0x0000FF;
// One growing step of the About panel, in milliseconds.
constexpr int kAboutStepMs = 20;
constexpr const char* kProductLine = "Coinharbor 4.60";
constexpr const char* kMakerLine = "Orvantec Software";

// A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int Whole(double value)
{
    return int(RoundHalfEven(value));
}

int RowHeight()
{
    return FoundationUi().EditRowHeight;
}

OVCanvas& Panel()
{
    return *MainWindow()->AboutCanvas;
}

bool OnStepDialogPage()
{
    return Shell().CurrentScreenType == ShellScreen::WizardPage;
}

// The id holds section and number in one value: 61015 is section 61, number 15, and 100253 is
// section 100, number 253.
QString TextOf(qint32 resourceId)
{
    return GetResourceText(resourceId / 1000, resourceId % 1000);
}

// The About panel's growing timer lives with the window, so it stops with it.
class AboutAnimation : public QObject {
public:
    explicit AboutAnimation(QObject* parent) : QObject(parent)
    {
        // Animation() searches for this name, so the two strings must stay equal.
        setObjectName(QStringLiteral("AboutAnimation"));
    }
    FormTimer Timer{kAboutStepMs, false};
};

// Creates the object at first use and finds it again later, so reopening the About panel restarts
// the same timer instead of adding a second one. The window, as parent, deletes it.
AboutAnimation* Animation()
{
    FrmMain* w = MainWindow();
    auto* animation = w->findChild<AboutAnimation*>(QStringLiteral("AboutAnimation"), Qt::FindDirectChildrenOnly);
    if (animation == nullptr) {
        animation = new AboutAnimation(w);
    }
    return animation;
}

// The help panel placed, framed and titled, its writing position back at the
// scroll position.
void PlaceHelpPanel()
{
    int height = 0;
    int width = 0;
    int top = 0;
    HelpPanelSize(height, width, top);
    PlacePopupCanvas(Whole((Shell().ScreenSize.width() - width) / 2.0), top, width, height);
}

// Shown with no buttons as the help panel.
void OpenHelpPanel()
{
    // The text must be written by now: the right arrow depends on the HelpWriteY it left behind.
    DrawHelpPageArrows();
    MessagePanelState& panel = MessagePanel();
    NotePanelScreen();
    panel.MsgButtonCount = 0;
    // This also ends an About panel that is still growing, since AboutTick stops at any action
    // other than "A".
    panel.PendingMsgAction = QStringLiteral("TS");
    ShowAboutCanvas();
    Panel().Refresh();
}

// Also the limit that AboutStep counts up to: 170 with rows of 20 pixels.
int AboutHeight()
{
    return RowHeight() + 150;
}

// Only the width grows, as the share d has of the full height, and the panel is centred anew at
// each step. With a height of 170, step 8 gives 8 / 170 * 260 = 12 pixels and step 168 gives 257.
void PaintAboutStep(int d)
{
    const int height = AboutHeight();
    const int width = Whole(double(d) / height * kAboutWidth);
    const ShellState& shell = Shell();
    PlacePopupCanvas(Whole((shell.ScreenSize.width() - width) / 2.0), Whole((shell.ScreenBottom - height) / 2.0),
                     width, height);
    ShowAboutCanvas();
    const int alignment = FoundationUi().RightToLeftLayout ? 1 : 0;
    DrawTitleBox(Panel(), shell.ChartColors[PanelTitleColorIndex], kWhite, GetResourceText(62, 5), alignment, width,
                 height, 0, true);
    Panel().Refresh();
    // repaint() paints at once; update() would only queue a request, and several steps could merge
    // into one.
    MainWindow()->repaint();
}

// The grown panel's contents: the logo, its button, the product and maker
// lines and the close box.
void FinishAboutPanel()
{
    OVCanvas& canvas = Panel();
    const int r = RowHeight();
    MessagePanel().PendingMsgAction = QStringLiteral("A");
    // Measured from the canvas, not from kAboutWidth, because the last painted step can stop short
    // of 260, as at 257 pixels for a height of 170.
    DrawAboutLogo(Whole((canvas.MyWidth() - 47) / 2.0), r + 13);
    QString caption = GetResourceText(255, 4);
    MatchTextToFontEncoding(caption);
    SetAboutButtons(caption, QString());
    canvas.SetCurrentFont(Shell().PlatformFont);
    canvas.SetPenColor(kBlack);
    canvas.DrawText(10, r + 49, QString::fromLatin1(kProductLine), true);
    canvas.DrawText(10, r + 64, QString::fromLatin1(kMakerLine), true);
    // The two lines above use the platform font; the language's font is put back for whatever is
    // drawn on this canvas next.
    canvas.SetCurrentFont(Fonts().CurrentFont);
    DrawCloseBox(canvas, canvas.MyWidth());
    canvas.Refresh();
}

// Each tick adds 8 to the step. With a height of 170 the painted steps are 8, 16 and so on to 168;
// the next tick reaches 176, stops the timer and fills in the contents.
void AboutTick()
{
    AboutAnimation* animation = Animation();
    // Closed or replaced while it grew: nothing more to paint.
    if (!IsAboutCanvasVisible() || MessagePanel().PendingMsgAction != QLatin1String("A") || g_help.AboutStep <= 0) {
        g_help.AboutStep = 0;
        animation->Timer.SetEnabled(false);
        return;
    }
    const int d = g_help.AboutStep + 8;
    if (d > AboutHeight()) {
        g_help.AboutStep = 0;
        animation->Timer.SetEnabled(false);
        FinishAboutPanel();
        return;
    }
    g_help.AboutStep = d;
    PaintAboutStep(d);
}

}  // namespace

HelpPanelState& HelpPanel()
{
    return g_help;
}

// Clearing AboutStep also makes a growing About panel stop at its next tick.
void ResetHelpPanelState()
{
    g_help = HelpPanelState{};
}

// The callers set both values to 0 first, and on a step-dialog page they stay so. Sub type 3 of
// the finance values gives text 53 and title 100253; a screen of type 9 handled by the last branch
// gives 9 and 100209.
void GetScreenHelpKeys(qint32& helpText, qint32& titleId)
{
    const ShellState& shell = Shell();
    const qint32 type = shell.CurrentScreenType;
    const int sub = shell.CurrentScreenSubType;
    if (type == ShellScreen::WizardPage) {
        return;
    }
    if (type == ScreenType::FinanceValues) {
        helpText = 50 + sub;
        titleId = 100250 + sub;
    } else if (type == ScreenType::Categories && sub == 2) {
        // Sub types 2 and 3 share one help text but have titles of their own in section 61.
        helpText = 4;
        titleId = 61015;
    } else if (type == ScreenType::Categories && sub == 3) {
        helpText = 4;
        titleId = 61094;
    } else {
        helpText = type;
        titleId = 100200 + type;
    }
}

// The three results are plain ints in the order height, width, top, so swapped arguments would
// compile without a word.
void HelpPanelSize(int& height, int& width, int& top)
{
    height = kHelpHeight;
    width = kHelpWidth;
    top = LayoutMetrics().ListTop + Shell().HeaderHeight;
}

void ThisScreenHelpClick()
{
    g_help.HelpKind = 1;
    AddToNavigationLog(QStringLiteral("H"), 1);
    CloseMessagePanel();

    qint32 helpText = 0;
    qint32 titleId = 0;
    GetScreenHelpKeys(helpText, titleId);
    PlaceHelpPanel();

    QString title;
    // The cases stand in the same order as in DrawScreenHelpText: step dialog, detail window,
    // plain screen. Both must change together, or the title would not belong to the text.
    if (OnStepDialogPage()) {
        title = ShellServices().GetWizardTitle();
    } else if (IsDetailedCanvasVisible()) {
        title = ShellServices().GetDetailWindowTitle();
    } else {
        title = TextOf(titleId);
    }
    QString suffix = GetResourceText(0, 30);
    if (FoundationUi().RightToLeftLayout && Language().EffectiveReverseTextMode != 1) {
        suffix = ReverseForDisplay(suffix);
    }
    // The suffix is added only where it fits with 60 pixels to spare. If it takes 40 with its
    // space, the title must be narrower than 260 - 40 - 60 = 160.
    if (GetTextWidth(title) < kHelpWidth - GetTextWidth(suffix + QLatin1Char(' ')) - 60) {
        title += QLatin1Char(' ') + suffix;
    }
    g_help.HelpTitle = title;

    MainWindow()->InstructionsCanvas->hide();
    DrawHelpFrame();
    g_help.HelpScroll = 0;
    g_help.HelpWriteY = 0;
    DrawScreenHelpText();
    OpenHelpPanel();
}

void ContentHelpClick()
{
    ShowHelpContents(QStringLiteral("H"), 2);
}

// The kind selects the page in DrawHelpPageText; a value outside 1 to 3 would leave the panel
// empty below its title.
void ShowHelpContents(const QString& letter, quint8 kind)
{
    g_help.HelpKind = kind;
    AddToNavigationLog(letter, kind);
    CloseMessagePanel();
    g_help.HelpTitle = ReverseIfRTL(GetResourceText(0, 30));
    PlaceHelpPanel();
    DrawHelpFrame();
    g_help.HelpScroll = 0;
    g_help.HelpWriteY = 0;
    DrawHelpPageText();
    OpenHelpPanel();
}

// Writing starts at the current HelpWriteY, so callers set it to the scroll position first.
void DrawHelpPageText()
{
    switch (g_help.HelpKind) {
    case 1:
        DrawScreenHelpText();
        break;
    case 2:
        DrawHelpContentsText();
        break;
    case 3:
        DrawThirdHelpPage();
        break;
    default:
        break;
    }
}

void DrawScreenHelpText()
{
    if (OnStepDialogPage()) {
        DrawHelpText(GetResourceText(61, WizardState().Kind == 17 ? 326 : 157), false);
        return;
    }
    if (IsDetailedCanvasVisible()) {
        ShellServices().PaintDetailHelp();
        return;
    }
    qint32 helpText = 0;
    qint32 titleId = 0;
    GetScreenHelpKeys(helpText, titleId);
    DrawHelpText(GetResourceText(72, helpText), false);
    // Categories screens get a second paragraph for their sub type: sub type 2 adds text 102 below
    // the first one.
    if (Shell().CurrentScreenType == ScreenType::Categories) {
        DrawHelpText(GetResourceText(72, 100 + Shell().CurrentScreenSubType), false);
    }
}

// The page order is fixed here and does not follow the text numbers. Each AdvanceTextLine(-1)
// leaves an empty line before the next heading.
void DrawHelpContentsText()
{
    const auto heading = [](int section, int number) { DrawHelpText(GetResourceText(section, number), true); };
    const auto paragraph = [](int number) { DrawHelpText(GetResourceText(71, number), false); };
    heading(71, 0);
    paragraph(1);
    AdvanceTextLine(-1);
    heading(0, 33);
    paragraph(7);
    AdvanceTextLine(-1);
    heading(71, 8);
    paragraph(9);
    AdvanceTextLine(-1);
    heading(71, 10);
    paragraph(11);
    AdvanceTextLine(-1);
    heading(71, 2);
    paragraph(3);
    paragraph(4);
    DrawHelpText(GetResourceText(71, 12) + QStringLiteral(" - ") + GetResourceText(71, 6), false);
    AdvanceTextLine(-1);
    DrawHelpText(ReverseIfRTL(GetMsgTitle()), true);
    paragraph(5);
}

void DrawThirdHelpPage()
{
    for (int number = 410; number <= 412; ++number) {
        DrawHelpText(GetResourceText(61, number), false);
    }
}

// DrawWrappedText moves y past the lines it writes, and the stored result is where the next call
// goes on. On a scrolled page y starts negative, so the first lines fall above the text area.
void DrawHelpText(const QString& text, bool underline)
{
    int y = g_help.HelpWriteY;
    DrawWrappedText(Panel(), y, kHelpWidth - 2 * kTextMargin, kTextMargin, RowHeight() + 1, underline, text, kBlack,
                    kTextMargin);
    g_help.HelpWriteY = qint16(y);
}

// Since -1 is a code for one text line, this cannot move up by a single pixel.
void AdvanceTextLine(int pixels)
{
    g_help.HelpWriteY = qint16(g_help.HelpWriteY + (pixels == -1 ? FoundationUi().TextHeight : pixels));
}

void DrawHelpFrame()
{
    OVCanvas& canvas = Panel();
    canvas.SetRightToLeft(FoundationUi().RightToLeftLayout);
    DrawTitleBox(canvas, Shell().ChartColors[PanelTitleColorIndex], kWhite, g_help.HelpTitle, 2, kHelpWidth,
                 kHelpHeight, 0, true);
    DrawCloseBox(canvas, kHelpWidth);
}

void DrawHelpPageArrows()
{
    OVCanvas& canvas = Panel();
    const int y = Whole((RowHeight() - 4) / 2.0);
    if (g_help.HelpScroll < 0) {
        DrawLeftArrow(canvas, 25, y, kWhite);
    }
    // With rows of 20 the limit is 180. A text 400 high, paged by 169, ends at 400, then 231, then
    // 62, so the third page has no right arrow.
    if (g_help.HelpWriteY > kHelpHeight - RowHeight()) {
        DrawRightArrow(canvas, kHelpWidth - 30, y, kWhite);
    }
}

// Rounds the page down to whole text lines, so that paging does not shift the text by part of a
// line. With rows of 20 and lines of 13, (200 - 20 - 6) / 13 gives 13 lines, or 169 pixels.
// Without a line height the step is 0, which avoids a division by zero.
int HelpPageStep()
{
    const int line = FoundationUi().TextHeight;
    if (line <= 0) {
        return 0;
    }
    return (kHelpHeight - RowHeight() - 6) / line * line;
}

namespace {

// Callers must first set HelpWriteY to HelpScroll, or the text would continue from its old end.
void RepaintHelpPage()
{
    DrawHelpFrame();
    DrawHelpPageText();
    DrawHelpPageArrows();
    ListPage().PanelPressed = false;
    Panel().Refresh();
}

}  // namespace

void HelpPageBack()
{
    if (g_help.HelpScroll < 0) {
        // Adds back what HelpPageForward took off, so with an unchanged step the scroll goes from
        // -338 to -169 to exactly 0.
        g_help.HelpScroll = qint16(g_help.HelpScroll + HelpPageStep());
    }
    // Written again from the page's top even when it did not move, so the
    // first page stays as it was.
    g_help.HelpWriteY = g_help.HelpScroll;
    RepaintHelpPage();
}

void HelpPageForward()
{
    // The same test that shows the right arrow, so the page moves just when the arrow is there.
    if (g_help.HelpWriteY > kHelpHeight - RowHeight()) {
        g_help.HelpScroll = qint16(g_help.HelpScroll - HelpPageStep());
    }
    // As paging back: the last page is written again unchanged.
    g_help.HelpWriteY = g_help.HelpScroll;
    RepaintHelpPage();
}

void AboutClick()
{
    AddToNavigationLog(QStringLiteral("H"), 4);
    ListPage().DetailPressed = false;
    CloseMessagePanel();
    AnimateAboutPanel();
}

void AnimateAboutPanel()
{
    ListPageState& page = ListPage();
    // Saved before the next line clears it, or the earlier value would be lost.
    MessagePanel().SavedBottomBarActive = page.BottomBarActive;
    page.BottomBarActive = false;
    if (!OnStepDialogPage()) {
        HidePopupLists();
        ShellServices().RedrawTitleLine();
    }
    // Marked as the About panel from its first step, so its close box works
    // while it grows and no earlier question's answer can run from it.
    MessagePanelState& panel = MessagePanel();
    panel.PendingMsgAction = QStringLiteral("A");
    panel.MsgButtonCount = 0;
    // Must be above 0 before the timer starts, because AboutTick takes 0 as a sign to stop.
    g_help.AboutStep = 8;
    PaintAboutStep(g_help.AboutStep);
    AboutAnimation* animation = Animation();
    animation->Timer.SetHandler(AboutTick);
    animation->Timer.SetEnabled(true);
}

void DrawAboutLogo(int x, int y)
{
    OVCanvas& canvas = Panel();
    canvas.SetBrushStyle(0);
    canvas.SetPenColor(kBlack);
    canvas.SetBrushColor(kBlue);
    canvas.DrawEllipse(x, y, 47, 23);
    canvas.SetBrushColor(kWhite);
    // Set in by 7 pixels at the sides and 2 at top and bottom (47 - 14 = 33, 23 - 4 = 19), which
    // leaves a blue ring.
    canvas.DrawEllipse(x + 7, y + 2, 33, 19);
    canvas.SetPenWidth(2);
    // The maker's initials, each drawn first as its shadow.
    const auto letterO = [&canvas](int lx, int ly) {
        canvas.DrawLine(lx, ly, lx + 10, ly);
        canvas.DrawLine(lx + 10, ly, lx + 10, ly + 10);
        canvas.DrawLine(lx + 10, ly + 10, lx, ly + 10);
        canvas.DrawLine(lx, ly + 10, lx, ly);
    };
    const auto letterS = [&canvas](int lx, int ly) {
        canvas.DrawLine(lx + 10, ly, lx, ly);
        canvas.DrawLine(lx, ly, lx, ly + 5);
        canvas.DrawLine(lx, ly + 5, lx + 10, ly + 5);
        canvas.DrawLine(lx + 10, ly + 5, lx + 10, ly + 10);
        canvas.DrawLine(lx + 10, ly + 10, lx, ly + 10);
    };
    const qint32 shadow = Shell().LightGreyColor;
    canvas.SetPenColor(shadow);
    // Each shadow lies one pixel right of and below its letter, so it has to be drawn first. The S
    // comes after the O and covers it where they cross.
    letterO(x + 18, y + 7);
    canvas.SetPenColor(kBlack);
    letterO(x + 17, y + 6);
    canvas.SetPenColor(shadow);
    letterS(x + 22, y + 9);
    canvas.SetPenColor(kRed);
    letterS(x + 21, y + 8);
    // Other panels draw on this canvas too, so the pen goes back to one pixel.
    canvas.SetPenWidth(1);
}

// A second call for the same window would connect the items again, and each click would then run
// its handler twice.
void InstallHelpPanels()
{
    ResetHelpPanelState();
    FrmMain* w = MainWindow();
    const std::pair<const char*, void (*)()> items[] = {
        {"ThisScreenHelp", ThisScreenHelpClick}, {"ContentHelp", ContentHelpClick}, {"About", AboutClick}};
    for (const auto& [name, handler] : items) {
        if (QAction* item = w->MenuItem(QString::fromLatin1(name))) {
            // With the window as context, the connection ends when the window is destroyed.
            QObject::connect(item, &QAction::triggered, w, handler);
        }
    }
}
