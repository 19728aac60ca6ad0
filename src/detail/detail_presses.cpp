/*
 * Sorts each press on the detail canvas by where it falls and passes it on to a button, a field
 * editor, a wizard step or a window drag. The tests run in a fixed order and the first match wins;
 * a press that hits nothing usually sets the dragging flag, which mouse moves act on and the
 * release clears. The press point is stored as the anchor before any test, because several paths
 * can end in a drag. Fields are looked up on the page named by DetailFocus[1], so that is set
 * before the hit test. Showing or hiding editors and popup lists goes through the small helpers at
 * the end.
 */
#include "detail/detail_presses.h"

#include "detail/detail_field_editors.h"
#include "detail/detail_typing.h"
#include "detail/list_item_chosen.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCloseBoxSize = 15;
constexpr int kWizardButtonWidth = 35;
// The step-dialog kind of the finance comparison graph.
constexpr int kComparisonGraphKind = 11;

bool Within(int v, int low, int high)
{
    return v >= low && v <= high;
}


// The pressed face is drawn and the canvas refreshed before the step is run, so the press shows
// while the step does its work.
void PressWizardButton(int left, int top, bool next)
{
    DetailServices().DrawPressedButtonFace(left, top, left + kWizardButtonWidth, top + 14);
    RefreshDetailedCanvas();
    if (next) {
        ShellServices().WizardNext();
    } else {
        ShellServices().WizardBack();
    }
}

// Buttons come first, then the file chooser, the title row and the layout thumbnails. Whatever is
// left, including a press on a Back button that is not shown, starts a drag.
void WizardPagePress(int x, int y)
{
    const WizardStateRecord& wz = WizardState();
    DetailEditorState& s = DetailState();
    if (Within(y, wz.ButtonsTop, wz.ButtonsTop + 16)) {
        if (Within(x, wz.NextLeft, wz.NextLeft + kWizardButtonWidth)) {
            PressWizardButton(wz.NextLeft, wz.ButtonsTop, true);
            return;
        }
        if (wz.BackShown && Within(x, wz.BackLeft, wz.BackLeft + kWizardButtonWidth)) {
            PressWizardButton(wz.BackLeft, wz.ButtonsTop, false);
            return;
        }
    }
    const bool chooserPage =
        (wz.Kind == 23 && wz.Page == 2) || (wz.Kind == 3 && wz.Page == 7) || (wz.Kind == 2 && wz.Page == 1);
    if (chooserPage && Within(x, wz.FileChooserLeft, wz.FileChooserRight) &&
        Within(y, wz.FileChooserTop, wz.FileChooserBottom)) {
        ShellServices().FileChooserClick(x, y);
        return;
    }
    // Kind 1 has no close box here, so a press on its title row falls through to the drag.
    if (y < FoundationUi().EditRowHeight && wz.Kind != 1) {
        if (InCloseBox(x, y)) {
            ShellServices().WizardFinished(true, wz.Kind != 13);
            return;
        }
        const bool rtl = FoundationUi().RightToLeftLayout;
        // The close box was tested just before and took the outer 18 pixels, so this strip of 34
        // leaves the part beside it for help. Right to left, both are measured from the left edge.
        if (wz.Kind == 17 &&
            (rtl ? x <= kCloseBoxSize + 19 : x >= DetailedCanvasWidth() - kCloseBoxSize - 19)) {
            ThisScreenHelpClick();
            return;
        }
    }
    // The title row is left out, so a kind 14 page can still be dragged by it.
    if (wz.Kind == 14 && y >= FoundationUi().EditRowHeight) {
        ChooseDashboardPageLayout(x, y);
        return;
    }
    s.DetailDragging = true;
}

void PressOk()
{
    const ShellState& sh = Shell();
    if (sh.CurrentScreenType == 3 && sh.CurrentScreenSubType == 0 && Settings().WarnEditedPayments) {
        const ActionRecord& action = Lookups().ScreenRecordBuffer.Action;
        qint16 count = 0;
        // When the action has edited payments the question replaces the OK click, which is not
        // made on this path. The pending action is set before the question box is opened.
        if (ActionHasEditedPayments(false, action, action.AccountID, count, true)) {
            MessagePanel().PendingMsgAction = QStringLiteral("RP");
            QString title = GetMsgTitle();
            MyMsgGBox(GetResourceText(61, 151), 4, title, 0);
            return;
        }
    }
    DetailServices().AFButtonDetailedOK_Click();
}

// The finance comparison graph stands in the step-dialog frame while its
// screen stays current; its presses are the frame's.
bool ComparisonGraphShown()
{
    const WizardStateRecord& wz = WizardState();
    return Shell().CurrentScreenType == ScreenType::FinanceValues && wz.Kind == kComparisonGraphKind &&
           wz.FrameShown && DetailState().DetailMode == 0;
}

}  // namespace

bool InCloseBox(int x, int y)
{
    if (y >= FoundationUi().EditRowHeight) {
        return false;
    }
    // The title row mirrors in a right-to-left layout, so the box is at the left edge there. In
    // both cases 3 pixels beyond its size still count as a hit.
    if (FoundationUi().RightToLeftLayout) {
        return x <= kCloseBoxSize + 3;
    }
    return x >= DetailedCanvasWidth() - kCloseBoxSize - 3;
}

void AFWidgetDetailed_MouseDown(int x, int y)
{
    DetailEditorState& s = DetailState();
    HideDatePicker();
    // Kept in canvas coordinates; DragDetailWindow measures each move against this point.
    s.DetailDragAnchorX = x;
    s.DetailDragAnchorY = y;
    if (Shell().CurrentScreenType == ShellScreen::WizardPage || ComparisonGraphShown()) {
        WizardPagePress(x, y);
        return;
    }
    if (InCloseBox(x, y)) {
        CancelDetailedWindow();
        return;
    }
    const int rowTop = s.DetailButtonsTop;
    const int rowBottom = rowTop + LayoutMetrics().DetailLineHeight + 2;
    // For presses above or below the button row. In mode 0 they only drag the window; in other
    // modes the fields of page 0 are tried first.
    auto hitPage0 = [&] {
        s.DetailFocus[1] = 0;
        if (s.DetailMode == 0) {
            s.DetailDragging = true;
        } else {
            DetailHitTest(x, y, Page(0).FirstField, Page(0).LastField);
        }
    };
    if (!Within(y, rowTop, rowBottom)) {
        hitPage0();
        return;
    }
    const int width = Fonts().DetailButtonWidth;
    if (Within(x, s.OkButtonLeft, s.OkButtonLeft + width)) {
        PressOk();
        return;
    }
    if (Within(x, s.CancelButtonLeft, s.CancelButtonLeft + width)) {
        CancelDetailedWindow();
        return;
    }
    // The third button is tested only while shown; otherwise a press at its place goes on to the
    // fields.
    if (s.ThirdButtonShown && Within(x, s.ThirdButtonLeft, s.ThirdButtonLeft + width)) {
        DetailServices().NextDetailPage();
        return;
    }
    // Between the buttons a press still reaches the fields.
    s.DetailFocus[1] = 0;
    DetailHitTest(x, y, Page(0).FirstField, Page(0).LastField);
}

void DetailedCanvasMouseDown(int x, int y)
{
    DetailState().DetailLastPressX = x;
    DetailState().DetailLastPressY = y;
    AFWidgetDetailed_MouseDown(x, y);
}

void DetailedCanvasDblClick()
{
    // The double click brings no position of its own, so the last press is repeated in full,
    // buttons included.
    AFWidgetDetailed_MouseDown(DetailState().DetailLastPressX, DetailState().DetailLastPressY);
}

void DetailedCanvasMouseMove(int x, int y)
{
    DragDetailWindow(x, y);
}

void DetailedCanvasMouseUpDrag()
{
    DetailState().DetailDragging = false;
}

void DragDetailWindow(int x, int y)
{
    DetailEditorState& s = DetailState();
    if (!s.DetailDragging) {
        return;
    }
    // The anchor stays: the canvas moved under the mouse.
    SetDetailedCanvasTop(DetailedCanvasTop() + (y - s.DetailDragAnchorY));
    // With the anchor at x 10 and the mouse at 14 the canvas moves 4 to the right, which puts the
    // mouse at 10 on the canvas again. Moving the anchor as well would lose that balance.
    SetDetailedCanvasLeft(DetailedCanvasLeft() + (x - s.DetailDragAnchorX));
    if (Shell().CurrentScreenType == ShellScreen::WizardPage) {
        // Wizard controls are placed again to follow the canvas. The detail editors are closed
        // instead, since they would be left at the old place.
        ShellServices().PlaceWizardControls();
    } else {
        CloseDetailEditors();
    }
}

void DetailHitTest(int x, int y, int first, int last)
{
    DetailEditorState& s = DetailState();
    const int pageIndex = s.DetailFocus[1];
    // Stops a page without fields, or a range past the field table, before anything is indexed.
    if (first < 0 || pageIndex < 0 || last > kDetailFieldCount - 1) {
        return;
    }
    const DetailPage& page = Page(pageIndex);
    if (y < DetailedCanvasHeight() - 22 && y >= page.Top && y <= page.Top + page.VisibleBottom - page.ScrollOffset) {
        // Turns the canvas position into one on the scrolled page: with Top 40 and ScrollOffset
        // 60, a press at y 100 is at 120 on the page.
        const int pageY = y - page.Top + page.ScrollOffset;
        for (int i = first; i <= last; ++i) {
            const DetailField& f = Fld(i);
            // Edges count as inside, so where two fields touch the lower index wins. A field
            // reaching below the page's visible bottom cannot be hit, even on its visible part.
            if (f.Left <= x && x <= f.Right && f.Top <= pageY && pageY <= f.Bottom && f.Bottom <= page.VisibleBottom &&
                f.Visible != 0 && f.Active != 0) {
                DWin_FieldClick(i, x, y);
                return;
            }
        }
    }
    // Nothing was hit, so open lists and text boxes are put away before the drag begins.
    HidePopupLists();
    const QString& pending = MessagePanel().PendingMsgAction;
    if (pending == QLatin1String("KB") || pending == QLatin1String("NKB")) {
        HideAboutCanvas();
    }
    HideDetailTextBoxes();
    s.DetailDragging = true;
}

void ChooseDashboardPageLayout(int x, int y)
{
    const WizardStateRecord& wz = WizardState();
    const int dy = y - wz.LayoutThumbsY;
    const int dx = x - wz.LayoutThumbsX;
    // Int rounds toward minus infinity.
    const int row = std::clamp(int(std::floor(dy / 35.0)) + 1, 1, 2);
    // Thumbnails stand in cells 40 wide and 35 high, and a press outside them counts for the
    // nearest cell. With dx 85 and dy 20 the column is 3 and the row 1, which picks {1, 2, 9}.
    const int column = std::clamp(int(std::floor(dx / 40.0)) + 1, 1, 4);
    const std::array<quint8, 3> codes = kOfferedPageLayouts[std::size_t(row - 1)][std::size_t(column - 1)];
    FrmMain* w = MainWindow();
    const int page = w ? w->MainView : 0;
    DetailServices().SetPageLayout(page, codes);
    SetDefaultSplitterRatios();
    LayoutDashboard(true);
    if (w) {
        // The first code is the number of rows: three rows hide no panes here, two hide panes 5
        // and 6, and one hides 3 to 6.
        if (codes[0] <= 2) {
            for (int n : {5, 6}) {
                w->Panes[std::size_t(n)].WinTitleCanvas->hide();
                w->Panes[std::size_t(n)].GCanvas->hide();
            }
        }
        if (codes[0] < 2) {
            for (int n : {3, 4}) {
                w->Panes[std::size_t(n)].WinTitleCanvas->hide();
                w->Panes[std::size_t(n)].GCanvas->hide();
            }
        }
    }
    ShellServices().ShowWizardStep(true, false);
}

void HideDetailTextBoxes()
{
    // -1 means that no field is being edited; it is set even when there is no main window.
    DetailState().EditFieldIndex = -1;
    if (FrmMain* w = MainWindow()) {
        w->AFTextboxDetailed->hide();
        w->AFTextBoxDetailedM->hide();
    }
}

void CloseDetailEditors()
{
    HideDetailTextBoxes();
    HidePopupLists();
    HideDatePicker();
}

void HideOtherPopupLists(int keep)
{
    FrmMain* w = MainWindow();
    if (!w) {
        return;
    }
    for (int n = 0; n < 3; ++n) {
        // A keep outside 0 to 2 spares none, so all three lists are hidden.
        if (n != keep && !w->LS[std::size_t(n)]->isHidden()) {
            w->LS[std::size_t(n)]->hide();
        }
    }
}

// Call it once for a window, since a second call would connect the handlers again and run them
// twice for each event. The canvas is also the context object, so its connections end with it.
void ConnectDetailInput(FrmMain& window)
{
    OVCanvas* canvas = window.DetailedCanvas;
    QObject::connect(canvas, &OVCanvas::MouseDown, canvas, [](int button, int, float x, float y) {
        if (button == 1) {
            DetailedCanvasMouseDown(int(x), int(y));
        }
    });
    QObject::connect(canvas, &OVCanvas::DblClick, canvas, [] { DetailedCanvasDblClick(); });
    // Every move is passed on, whatever the button; without the dragging flag DragDetailWindow
    // ignores it.
    QObject::connect(canvas, &OVCanvas::MouseMove, canvas,
                     [](int, int, float x, float y) { DetailedCanvasMouseMove(int(x), int(y)); });
    QObject::connect(canvas, &OVCanvas::MouseUp, canvas, [](int, int, float, float) { DetailedCanvasMouseUpDrag(); });
    ConnectPopupListPresses(window);
    ConnectDetailTextBoxes(window);
}
