/*
 * Lays out the main window and keeps its parts in step with its size, the view shown and the
 * splitters the user drags. FrmMainResize settles the drawing area's width and height in the
 * shared Shell().ScreenSize and WorkHeight, then RelayoutMainWindow sizes the canvases from them
 * and paints the current screen again. Splitters are kept as ratios per view;
 * ComputeSplitterPositions turns them into pixels in DashboardGeometry, from which grips and
 * status line are placed. A finished drag goes the other way, from a grip's pixels back to its
 * ratio. InstallWindowFrame hands the lower layers their callbacks into the window.
 */
#include "shell/window_frame.h"

#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_services.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "datastore/setting_defaults.h"
#include "foundation/registry.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/widgets/text_drawing.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/menu_captions.h"
#include "language/text_direction.h"
#include "language/widgets/canvas_fonts.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

namespace {

// In pixels. The site pane and the status line start this far right of MainX, so the main grip
// does not cover them.
constexpr int kGripWidth = 7;
constexpr int kStatusLineHeight = 20;

// Dereferences without a test, so it is for code that runs while the main window exists.
// FrmMainResize and RecordWindowsState, which may be called without one, test MainWindow()
// themselves.
FrmMain& Window()
{
    return *MainWindow();
}

// Ties go to the even number: 500.5 gives 500 and 501.5 gives 502.
int Round(double x)
{
    return int(RoundHalfEven(x));
}

// View 0 is the classic one without splitters; views from 4 up show a site beside the drawing area
// instead of panes.
bool IsDashboardPage(int view)
{
    return view >= 1 && view <= 3;
}

QWidget* Grip(Splitter which)
{
    return Window().SplitterGrips[std::size_t(which)];
}

// The row span of a grip: top and bottom.
std::pair<int, int> GripSpan(Splitter which)
{
    // The first row has two splitters and the rows below it one each, so X11 and X12 share a span.
    const DashboardGeometryRecord& g = Window().DashboardGeometry;
    switch (which) {
    case Splitter::Main:
        return {g.Top, g.Bottom};
    case Splitter::X11:
    case Splitter::X12:
        return {g.Top, g.Row1End};
    case Splitter::X2:
        return {g.Row1End, g.Row2End};
    case Splitter::X3:
        return {g.Row2End, g.Bottom};
    }
    return {0, 0};
}

void PlaceGrip(Splitter which, int x)
{
    const auto [top, bottom] = GripSpan(which);
    // In a very low window the bottom can lie above the top; the height is then cut to 0.
    Grip(which)->setGeometry(x, top, kGripWidth, std::max(0, bottom - top));
}

// Returned by reference so that SplitterMouseUp can write the new ratio in place. Main would end
// up at X3 here; the caller handles it before coming this far.
std::array<double, 4>& InnerRatios(Splitter which)
{
    SplitterRatiosRecord& r = Window().SplitterRatios;
    switch (which) {
    case Splitter::X11:
        return r.X11;
    case Splitter::X12:
        return r.X12;
    case Splitter::X2:
        return r.X2;
    default:
        return r.X3;
    }
}

}  // namespace

int TwipsToPixels(double twips)
{
    // The fraction is cut off, not rounded: at 15 twips a pixel, 11200 twips are 746.67 and give
    // 746 pixels.
    return int(twips / Shell().TwipsPerPixel());
}

void InstallWindowFrame()
{
    // The callbacks read the shell's state when they are called, not now, so a later resize or
    // change of screen is seen without installing them again.
    SetLayoutWindowSizeSource([] {
        LayoutWindowSize size;
        size.screenWidth = Shell().ScreenSize.width();
        size.screenHeight = Shell().ScreenSize.height();
        size.workHeight = Shell().WorkHeight;
        return size;
    });
    Language().CurrentScreenType = [] { return Shell().CurrentScreenType; };
    Language().CurrentScreenSubType = [] { return qint32(Shell().CurrentScreenSubType); };
    // Without a main window the view counts as 0, the classic one.
    MenuCaptions().MainView = [] { return MainWindow() != nullptr ? int(MainWindow()->MainView) : 0; };
    MenuCaptions().SetWindowCaption = [](const QString& caption) {
        if (FrmMain* w = MainWindow()) {
            w->setWindowTitle(caption);
        }
    };
    DataStoreSeams& data = DataStoreServices();
    data.DrawProgressBar = [](int value, const QString& text) { DrawProgressBar(value, text); };
    // An empty text takes the label down. Otherwise it is raised as well as shown, so that no
    // sibling widget covers it.
    data.ShowStatusLabel = [](const QString& text) {
        QLabel& label = *Window().StatusLabel;
        if (text.isEmpty()) {
            label.hide();
            return;
        }
        ShowCenteredLabel(label, text);
        label.show();
        label.raise();
    };
    TextDirectionSeams& direction = TextDirectionServices();
    direction.PlacePopupCanvas = [](int left, int top, int width, int height) {
        PlacePopupCanvas(left, top, width, height);
    };
    direction.CategoryPicker = []() -> platform::ListControl& { return Window().PopupList(1); };
    direction.AccountPicker = []() -> platform::ListControl& { return Window().PopupList(2); };
    FontSeams& fonts = Fonts().Services;
    InstallCanvasFontSeams(
        [] {
            // Built anew at each call: the window's own four canvases first, then two for each
            // pane.
            FrmMain& w = Window();
            std::vector<OVCanvas*> canvases = {w.InstructionsCanvas, w.MainCanvas, w.DetailedCanvas, w.AboutCanvas};
            for (const PaneControls& pane : w.Panes) {
                canvases.push_back(pane.GCanvas);
                canvases.push_back(pane.WinTitleCanvas);
            }
            return canvases;
        },
        [] { return Window().MainCanvas; });
    fonts.SetMaxRecInPage = [] { ShellServices().SetMaxRecInPage(); };
    // The flag passed in is not used: ApplyFormRightToLeft works the direction out from the
    // settings itself.
    fonts.ApplyFormRightToLeft = [](bool) { ApplyFormRightToLeft(); };
    InstallMessagePanel();
}

void SetMainCanvasSize()
{
    // ScreenSize, HeaderHeight and WorkHeight must be up to date here. A width of 1000 gives a
    // ListWidth of 999 and a CenterX of 500, which the foundation layer gets as a copy of its own.
    // The main canvas starts right under the header bar.
    ShellState& s = Shell();
    s.ListWidth = s.ScreenSize.width() - 1;
    s.CenterX = Round(s.ScreenSize.width() / 2.0);
    s.ScreenBottom = s.ScreenSize.height() - 1;
    FoundationUi().CenterX = s.CenterX;
    OVCanvas& canvas = *Window().MainCanvas;
    // Resized with its redraw off, so it is not painted at every size.
    canvas.SetAutoRedraw(false);
    canvas.setGeometry(0, s.HeaderHeight, std::max(0, s.ScreenSize.width()), std::max(0, s.WorkHeight));
    canvas.SetAutoRedraw(true);
    Window().FBCanvas->resize(std::max(0, s.ScreenSize.width()), s.HeaderHeight);
}

// Like SetMainCanvasHeight, this changes the widget alone: ScreenSize and the values derived from
// it stay as they are, and the next SetMainCanvasSize undoes it.
void SetMainCanvasWidth(int width)
{
    Window().MainCanvas->resize(std::max(0, width), Window().MainCanvas->height());
}

void SetMainCanvasHeight(int height)
{
    Window().MainCanvas->resize(Window().MainCanvas->width(), std::max(0, height));
}

int GetMainCanvasHeight()
{
    return Window().MainCanvas->height();
}

// Brings the window in line with MainView, which the caller has already set, and saves it. The
// resize argument counts only outside the dashboard pages; these need fresh geometry for their
// panes and go through FrmMainResize in any case.
void ApplyViewType(bool resize)
{
    FrmMain& w = Window();
    ShellSeams& up = ShellServices();
    QAction* toggle = w.MenuItem(QStringLiteral("ViewEnhanced"));
    if (!IsDashboardPage(w.MainView)) {
        w.FB2Canvas->hide();
        up.HideAllPanes();
        w.Text1->hide();
        toggle->setText(MenuCaptions().ViewEnhancedCaptions[1]);
        if (resize) {
            FrmMainResize();
        }
    } else {
        toggle->setText(MenuCaptions().ViewEnhancedCaptions[0]);
        FrmMainResize();
        DrawPCButtonBar();
        w.Text1->show();
        // The panes are set up on the geometry that FrmMainResize has just computed, and filled
        // after that.
        up.SetupDashboardPanes();
        up.RefreshGridPanes();
        up.NavigateWebPanes();
    }
    ShowViewGrips();
    SetRegValue(QStringLiteral("ViewType"), QString::number(w.MainView));
}

void ShowViewGrips()
{
    FrmMain& w = Window();
    for (int i = 0; i < 5; ++i) {
        const bool shown = w.MainView != 0 && (i == 0 || IsDashboardPage(w.MainView));
        w.SplitterGrips[std::size_t(i)]->setVisible(shown);
    }
}

void ViewEnhancedClick()
{
    FrmMain& w = Window();
    // Any view but the classic one goes back to 0, and 0 goes to page 1: leaving page 3 and
    // clicking again ends on page 1, not on 3.
    w.MainView = w.MainView == 0 ? 1 : 0;
    ApplyViewType(true);
}

// During a drag this bar moves in place of the grip; the layout stays as it is until
// SplitterMouseUp.
void ShowSplitterBar(int position, int top, int bottom)
{
    QFrame& bar = *Window().PicSplitter;
    bar.setGeometry(position, top, kGripWidth, std::max(0, bottom - top));
    bar.show();
    bar.raise();
    Window().SplitterDragging = true;
}

void MoveSplitterBar(int gripLeft, int pointerX)
{
    FrmMain& w = Window();
    if (!w.SplitterDragging || w.width() == 0) {
        return;
    }
    // The pointer is measured from the grip, and the grip stays put during the drag, so the sum is
    // a place in the window: a grip at 400 with the pointer at 30 puts the bar at 430.
    w.PicSplitter->move(gripLeft + pointerX, w.PicSplitter->y());
}

void EndSplitterDrag(Splitter which, int pointerX)
{
    FrmMain& w = Window();
    if (w.width() != 0) {
        // The grip catches up with the pointer in one step. SplitterMouseUp reads the new ratio
        // from the grip's position, so this has to happen first.
        Grip(which)->move(Grip(which)->x() + pointerX, Grip(which)->y());
    }
    w.PicSplitter->hide();
    w.SplitterDragging = false;
}

void SplitterMouseDown(Splitter which, int)
{
    const auto [top, bottom] = GripSpan(which);
    ShowSplitterBar(Grip(which)->x(), top, bottom);
}

void SplitterMouseMove(Splitter which, int x)
{
    MoveSplitterBar(Grip(which)->x(), x);
}

void SplitterMouseUp(Splitter which, int x)
{
    FrmMain& w = Window();
    ShellState& s = Shell();
    ShellSeams& up = ShellServices();
    EndSplitterDrag(which, x);
    const int innerWidth = w.InnerSize().width();
    if (which == Splitter::Main) {
        const int left = Grip(which)->x();
        w.DashboardGeometry.MainX = left;
        s.ScreenSize.setWidth(left);
        if (w.MainView != 0 && innerWidth != 0) {
            // LayoutDashboard works the width out from this ratio again; without the new value the
            // splitter would jump back. A grip dropped at 400 in a window 1000 wide stores 0.4,
            // which gives 400 once more.
            w.SplitterRatios.Main[w.MainView] = double(left) / innerWidth;
        }
        LayoutDashboard(false);
        if (w.MainView >= 4) {
            // LayoutDashboard arranges panes on the dashboard pages only, so the site pane is
            // fitted to the new width here.
            ShowSiteBrowserPane();
        }
        up.ForgetCurrencyLine();
        RelayoutMainWindow();
        DrawPCButtonBar();
        return;
    }
    // An inner splitter never lies left of the main one.
    int left = Grip(which)->x();
    left = std::max(left, s.ScreenSize.width() + kGripWidth);
    Grip(which)->move(left, Grip(which)->y());
    if (!IsDashboardPage(w.MainView)) {
        return;
    }
    // The ratio counts from the main splitter, not from the window's left edge. With an inner
    // width of 1000, the main splitter at 400 and the grip at 700, the span is 600 and the ratio 1
    // - 300 / 600 = 0.5. A span of 0 would divide by zero and keeps the old ratio.
    const int span = innerWidth - s.ScreenSize.width();
    if (span != 0) {
        InnerRatios(which)[w.MainView] = 1.0 - double(innerWidth - left) / span;
    }
    ComputeSplitterPositions();
    PlaceSplitterImages();
    // Just the panes of the row that the splitter divides are arranged again: 1 to 3, 4 and 5, or
    // 6 and 7.
    switch (which) {
    case Splitter::X11:
    case Splitter::X12:
        up.ArrangePanes(w.MainView, 1, 3, false);
        break;
    case Splitter::X2:
        up.ArrangePanes(w.MainView, 4, 5, false);
        break;
    default:
        up.ArrangePanes(w.MainView, 6, 7, false);
        break;
    }
}

void ShowSiteBrowserPane()
{
    FrmMain& w = Window();
    ShellServices().HideAllPanes();
    const DashboardGeometryRecord& g = w.DashboardGeometry;
    const int innerWidth = w.InnerSize().width();
    w.WebBrowserSite->setGeometry(g.MainX + kGripWidth, g.Top, std::max(0, innerWidth - g.MainX - kGripWidth),
                                  std::max(0, g.Bottom - g.Top));
    const QString address = SitePageAddress(w.MainView);
    // The address is escaped because it stands in HTML twice, in the quoted attribute and as the
    // text shown; one arg call fills both places.
    w.WebBrowserSite->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
    w.WebBrowserSite->show();
}

// Resets pages 1 to 3 from their layout codes and leaves the main ratios of the site views alone.
// A ratio of 1.0 puts a division at the far edge, so nothing fits beyond it: a layout[0] of 2 ends
// the rows at 0.5 and 1.0, which leaves the third row without height.
void SetDefaultSplitterRatios()
{
    SplitterRatiosRecord& r = Window().SplitterRatios;
    for (int page = 1; page <= 3; ++page) {
        const std::array<quint8, 3> layout = ShellServices().PageLayout(page);
        r.Main[std::size_t(page)] = 0.5;
        const double rows23 = layout[1] == 1 ? 1.0 : 0.5;
        r.X2[std::size_t(page)] = rows23;
        r.X3[std::size_t(page)] = rows23;
        switch (layout[2]) {
        case 9:
            // The first row is divided at the same place as the second, which is why X2 has to be
            // set before this switch.
            r.X11[std::size_t(page)] = r.X2[std::size_t(page)];
            r.X12[std::size_t(page)] = 1.0;
            break;
        case 1:
            r.X11[std::size_t(page)] = 1.0;
            r.X12[std::size_t(page)] = 1.0;
            break;
        case 2:
            r.X11[std::size_t(page)] = 0.5;
            r.X12[std::size_t(page)] = 1.0;
            break;
        default:
            r.X11[std::size_t(page)] = 1.0 / 3.0;
            r.X12[std::size_t(page)] = 2.0 / 3.0;
            break;
        }
        switch (layout[0]) {
        case 1:
            r.Row1[std::size_t(page)] = 1.0;
            r.Row2[std::size_t(page)] = 1.0;
            break;
        case 2:
            r.Row1[std::size_t(page)] = 0.5;
            r.Row2[std::size_t(page)] = 1.0;
            break;
        default:
            r.Row1[std::size_t(page)] = 1.0 / 3.0;
            r.Row2[std::size_t(page)] = 2.0 / 3.0;
            break;
        }
    }
}

// Needs the main canvas in its place, since Top is read from it. B is the height left for the rows
// after the 34 pixels above them and the status line below: an inner height of 754 gives 700, a
// Row1 of 0.5 then ends the first row at 384, and Bottom is 734, where the status line begins.
void ComputeSplitterPositions()
{
    FrmMain& w = Window();
    const SplitterRatiosRecord& r = w.SplitterRatios;
    DashboardGeometryRecord& g = w.DashboardGeometry;
    const int view = w.MainView;
    const QSize inner = w.InnerSize();
    const int W = inner.width();
    const int B = inner.height() - kStatusLineHeight - 34;
    g.MainX = Round(W * r.Main[std::size_t(std::min(view, 7))]);
    const int D = W - g.MainX;
    if (IsDashboardPage(view)) {
        // At its limits a first-row splitter is pinned to the main splitter or to the window's
        // edge. In between, the ratio is a share of the width right of the main splitter: with
        // MainX 400 and D 600, one third gives 600.
        const auto limited = [&](double ratio) {
            if (ratio <= 0) {
                return g.MainX;
            }
            if (ratio >= 1) {
                return W;
            }
            return Round(g.MainX + ratio * D);
        };
        g.X11 = limited(r.X11[std::size_t(view)]);
        g.X12 = limited(r.X12[std::size_t(view)]);
        g.X2 = Round(g.MainX + r.X2[std::size_t(view)] * D);
        g.X3 = Round(g.MainX + r.X3[std::size_t(view)] * D);
    }
    g.Top = w.MainCanvas->y();
    if (IsDashboardPage(view)) {
        g.Row1End = Round(B * r.Row1[std::size_t(view)] + 34);
        g.Row2End = Round(B * r.Row2[std::size_t(view)] + 34);
    }
    g.Bottom = B + 34;
}

void PlaceSplitterImages()
{
    const DashboardGeometryRecord& g = Window().DashboardGeometry;
    PlaceGrip(Splitter::Main, g.MainX);
    PlaceGrip(Splitter::X11, g.X11);
    PlaceGrip(Splitter::X12, g.X12);
    PlaceGrip(Splitter::X2, g.X2);
    PlaceGrip(Splitter::X3, g.X3);
}

void LayoutDashboard(bool redraw)
{
    FrmMain& w = Window();
    const int view = w.MainView;
    const int W = w.InnerSize().width();
    if (view >= 1 && view <= 7) {
        // The drawing area ends where the main splitter begins, so its width follows the ratio.
        // View 0 is left out; FrmMainResize gives it the full inner width.
        Shell().ScreenSize.setWidth(Round(W * w.SplitterRatios.Main[std::size_t(view)]));
        ComputeSplitterPositions();
    }
    PlaceSplitterImages();
    if (IsDashboardPage(view)) {
        ShellServices().ArrangePagePanes(view, redraw);
    }
    const DashboardGeometryRecord& g = w.DashboardGeometry;
    w.Text1->setGeometry(g.MainX + kGripWidth, g.Bottom, std::max(0, W - g.MainX - kGripWidth), kStatusLineHeight);
    SetStatusLineText();
}

void SetStatusLineText()
{
    Window().Text1->setText(GetResourceText(61, 230) + QStringLiteral(" 4.60"));
}

void EnsureMinimumWindowSize(bool centre)
{
    FrmMain& w = Window();
    ShellState& s = Shell();
    // FrmMainResize returns at once while this is false, so the resize below cannot start a second
    // layout inside the first. It is true on return, whatever it was before.
    s.ResizeEnabled = false;
    if (!(w.windowState() & Qt::WindowMaximized)) {
        // At 15 twips a pixel the least width is 746 pixels with something beside the drawing area
        // and 373 in the classic view; the least height is 433.
        const int minWidth = TwipsToPixels(w.MainView != 0 ? 11200 : 5600);
        const int minHeight = TwipsToPixels(6500);
        const int width = std::max(w.width(), minWidth);
        const int height = std::max(w.height(), minHeight);
        if (width != w.width() || height != w.height()) {
            w.resize(width, height);
        }
        if (centre && w.windowState() == Qt::WindowNoState) {
            if (const QScreen* screen = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen()) {
                const QRect area = screen->geometry();
                const QPoint place(Round((area.width() - w.width()) / 2.0), Round((area.height() - w.height()) / 2.0));
                if (place != w.pos()) {
                    w.move(place);
                }
            }
        }
    }
    s.ResizeEnabled = true;
}

void FrmMainResize()
{
    FrmMain* window = MainWindow();
    ShellState& s = Shell();
    // A minimised window keeps the layout it had.
    if (window == nullptr || !s.ResizeEnabled || (window->windowState() & Qt::WindowMinimized)) {
        return;
    }
    FrmMain& w = *window;
    EnsureMinimumWindowSize(false);
    const QSize inner = w.InnerSize();
    if (w.MainView == 0) {
        s.ScreenSize.setWidth(inner.width());
    } else {
        LayoutDashboard(false);
    }
    // Denser screens keep a margin under the drawing area.
    const double twips = s.TwipsPerPixel();
    int height = inner.height();
    // The first test that holds decides: 10 twips a pixel (144 dpi) takes off 20 pixels, 12 (120
    // dpi) takes off 10, and 15 (96 dpi) nothing.
    if (twips <= 10) {
        height -= 20;
    } else if (twips <= 12) {
        height -= 10;
    } else if (twips <= 13) {
        height -= 4;
    }
    s.ScreenSize.setHeight(std::max(0, height));
    s.WorkHeight = s.ScreenSize.height() - s.HeaderHeight;
    RelayoutMainWindow();
    if (w.MainView != 0) {
        DrawPCButtonBar();
    }
    RecordWindowsState();
}

void RecordWindowsState()
{
    const FrmMain* w = MainWindow();
    if (w == nullptr || w->StartupStage < 8.2f || (w->windowState() & Qt::WindowMinimized)) {
        return;
    }
    SetRegValue(QStringLiteral("WindowsState"),
                (w->windowState() & Qt::WindowMaximized) ? QStringLiteral("2") : QStringLiteral("0"));
}

void RelayoutMainWindow()
{
    FrmMain& w = Window();
    ShellSeams& up = ShellServices();
    // The new sizes are set before the metrics and the records per page are worked out, and the
    // screen is shown again last, because ClearMainCanvas has wiped the drawing area by then.
    SetMainCanvasSize();
    CalcLayoutMetrics();
    up.SetMaxRecInPage();
    if (IsDashboardPage(w.MainView)) {
        // Top comes from the canvas that has just been placed, so positions computed before this
        // call may be out of date.
        ComputeSplitterPositions();
    }
    SetBottomBarLayout();
    ClearMainCanvas();
    if (ListPage().BottomBarDrawn) {
        up.DrawToolbarFrames();
        up.DrawToolbarButtons();
    }
    WizardState().FrameShown = false;
    up.ForgetActionsDetailLayout();
    if (Shell().CurrentScreenType == ShellScreen::WizardPage && WizardState().Kind != 1) {
        up.WizardFinished(true, true);
    }
    up.ForgetCurrencyLine();
    ReshowCurrentScreen();
}

void ReshowCurrentScreen()
{
    const qint32 screen = Shell().CurrentScreenType;
    ShellSeams& up = ShellServices();
    switch (screen) {
    case ShellScreen::Forecast:
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
        up.ShowChartScreen(screen);
        return;
    case ShellScreen::PersonsBar:
        up.ShowPersonsBar();
        return;
    case ShellScreen::Options:
        OptionsClick();
        return;
    case ShellScreen::SystemStatus:
        SystemStatusClick();
        return;
    case ShellScreen::YieldsComparison:
        up.DrawYieldsComparison();
        return;
    // RelayoutMainWindow has dealt with the wizard before calling here.
    case ShellScreen::WizardPage:
        return;
    default:
        // The remaining screens share one path; an identifier of 0 or below leaves the canvas as
        // it is.
        if (screen > 0) {
            ShowScreen();
        }
        return;
    }
}

// In a bar 1000 wide the line runs from 205 to 1000, or from 0 to 795 right to left, which keeps
// the 205 pixels of the buttons free on either side.
void DrawBarSeparator()
{
    OVCanvas& bar = *Window().FBCanvas;
    bar.SetPenColor(Shell().BlackColor);
    // From the last button to the far end, which is the left right to left.
    if (Window().isRightToLeft()) {
        bar.DrawHorizontalLine(33, 0, Shell().ScreenSize.width() - 205);
    } else {
        bar.DrawHorizontalLine(33, 205, Shell().ScreenSize.width());
    }
}

void ApplyFormRightToLeft()
{
    FrmMain& w = Window();
    // Both must hold: a right-to-left layout is not applied to the window while CharacterWidthMode
    // is anything but 1.
    const bool rightToLeft = FoundationUi().RightToLeftLayout && Settings().CharacterWidthMode == 1;
    w.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The drop-down menus are windows of their own: the window's direction
    // does not reach them.
    for (const auto& [name, menu] : w.Menus) {
        menu->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }
    w.Text1->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    w.Text1->setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}
