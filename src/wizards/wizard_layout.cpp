/*
 * Draws the step dialog on the detail canvas and places the list, text box and grid of its pages
 * over it. ShowWizardFrame sizes the dialog, sets the button places and marks the frame as shown;
 * for later pages ClearWizardPage wipes just the area between title strip and buttons. Page code
 * writes text with WriteWizardText, which moves a line position on, and sets controls below it.
 * Heights count from EditRowHeight, which leaves room for the title strip. Control places are
 * worked out from the canvas's own place, so they must be set again after the dialog moves.
 */
#include "wizards/wizard_layout.h"

#include "wizards/wizard_controls.h"
#include "wizards/wizard_kinds.h"

#include "datastore/settings_state.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_password_box.h"
#include "detail/detail_presses.h"
#include "foundation/color_values.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/text_drawing.h"
#include "foundation/widgets/window_helpers.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/toolbar.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kButtonWidth = 35;
constexpr int kButtonHeight = 14;
// Colours are written blue, green, red from the high byte down, so yellow is 0x00FFFF: full green
// and red, no blue.
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kYellow = 0x00FFFF;
constexpr int kDefaultFrameColour = 7;

OVCanvas& Canvas()
{
    return *MainWindow()->DetailedCanvas;
}

int EditRow()
{
    return FoundationUi().EditRowHeight;
}

int LineHeight()
{
    return FoundationUi().TextHeight;
}

// Settings from 1 to 12 pick their own entry of ChartColors; any other value, such as 0 or 13,
// gives entry 7.
qint32 FrameColour()
{
    int n = Settings().DetailFrameColorIndex;
    if (n < 1 || n > 12) {
        n = kDefaultFrameColour;
    }
    return Shell().ChartColors[std::size_t(n)];
}

void SetTextBoxBack(qint32 colour)
{
    // A changed copy of the palette is set back, so the box's other colours stay as they are.
    QPalette palette = WizardTextBox().palette();
    palette.setColor(QPalette::Base, ColorToQColor(colour));
    WizardTextBox().setPalette(palette);
}

// The height that shows one whole line of the box's font: the line, the
// document's margins and the frame.
int OneLineBoxHeight(const QPlainTextEdit& box)
{
    // Rounded up, as the margin may be a fraction. A line spacing of 16, a margin of 4 and a frame
    // of 1 give 16 + 8 + 2 = 26.
    const int margin = int(std::ceil(box.document()->documentMargin()));
    return box.fontMetrics().lineSpacing() + 2 * margin + 2 * box.frameWidth();
}

// An empty, unlocked, unmasked text box without a scroll bar, at least one
// whole line of its font high (a text line's height clips typed text).
void ClearTextBoxForPage(int width, int height)
{
    QPlainTextEdit& box = WizardTextBox();
    box.setPlainText(QString());
    HideDetailedScrollBar();
    // The height asked for is only a lower bound: 14 asked for becomes 26 when one line of the
    // font needs 26. A negative width or height counts as 0.
    box.resize(std::max(0, width), std::max({0, height, OneLineBoxHeight(box)}));
    box.setReadOnly(false);
    // The mask is taken off both as the box's property and through SetDetailPasswordChar, so that
    // text typed after a masked page can be read.
    box.setProperty("PasswordChar", QString());
    SetDetailPasswordChar(QChar());
    box.show();
    // ShowWizardFrame raises the canvas, so the box has to be raised above it.
    box.raise();
}

void MoveTextBox(int left, int top)
{
    WizardTextBox().move(left, top);
}

// On these two pages the lists stand 7 pixels lower and the text box starts further right, one
// line below the title strip instead of two.
bool ChooserPage()
{
    const WizardStateRecord& wz = WizardState();
    return (wz.Kind == 2 && wz.Page == 1) || (wz.Kind == 3 && wz.Page == 7);
}

// An inactive button gets a grey face, but its triangle is drawn either way. The two triangles
// mirror each other within the 35 pixels of width: 15 becomes 20 and 5 becomes 30.
void DrawButton(OVCanvas& c, int left, int top, bool active, bool pointsLeft)
{
    const int right = left + kButtonWidth;
    const int bottom = top + kButtonHeight;
    DrawRoundedBox(c, left, top, right, bottom);
    if (!active) {
        FillButtonFace(c, left, top, right, bottom, Shell().LightGreyColor);
    }
    c.SetPenColor(kBlack);
    c.SetBrushColor(kYellow);
    c.SetBrushStyle(0);
    if (pointsLeft) {
        c.DrawTriangle(left + 15, top + 2, left + 15, top + 12, left + 5, top + 7);
    } else {
        c.DrawTriangle(left + 20, top + 2, left + 20, top + 12, left + 30, top + 7);
    }
}

}  // namespace

// The dots per inch are 1440 divided by the twips per pixel: 15 twips are 96 dpi and give 260, 12
// are 120 and give 290, 10 are 144 and give 350. Without a TwipsPerPixel function, or with a value
// of 0 or less, 96 dpi is taken.
int WizardDialogWidth()
{
    const double twips = Shell().TwipsPerPixel ? Shell().TwipsPerPixel() : 15.0;
    const double dpi = twips > 0 ? 1440.0 / twips : 96.0;
    if (dpi < 120) {
        return 260;
    }
    return dpi < 140 ? 290 : 350;
}

// The 216 pixels hold the page and the button row, which SetWizardPageMetrics starts 22 above the
// bottom, at EditRowHeight + 194.
int WizardDialogHeight()
{
    return EditRow() + 216;
}

// CommonIndex goes before Section. An index outside the table falls through to the section text,
// and without that to the fixed word.
QString GetWizardTitle()
{
    const WizardKindModule* kind = FindWizardKind(WizardState().Kind);
    if (kind == nullptr) {
        return QStringLiteral("Wizard");
    }
    const WizardTitleSource& t = kind->Title;
    if (t.CommonIndex >= 0 && t.CommonIndex < kUITextCount) {
        return Language().UITexts[std::size_t(t.CommonIndex)];
    }
    if (t.Section >= 0) {
        const QString text = GetResourceText(t.Section, t.Number);
        return t.Reversed ? ReverseIfRTL(text) : text;
    }
    return QStringLiteral("Wizard");
}

// The order matters: the canvas gets its size and place first, since the controls are placed from
// them, and the button places are set before the arrows are drawn.
void ShowWizardFrame()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    WizardStateRecord& wz = WizardState();
    const FoundationUiState& ui = FoundationUi();
    // Kind 1 swaps the usual menus for StartFile alone and lays the start picture, if there is
    // one, at the window's top left corner.
    if (wz.Kind == 1) {
        w->Menus[QStringLiteral("StartFile")]->setTitle(QStringLiteral("&File"));
        for (const char* menu : {"File", "View", "Data", "Tools", "Analyst", "Finance", "Help"}) {
            w->MenuAction(QString::fromLatin1(menu))->setVisible(false);
        }
        w->MenuAction(QStringLiteral("StartFile"))->setVisible(true);
        const QImage& picture = WizardsState().StartPicture;
        if (!picture.isNull()) {
            w->ImageStartWizard->setPixmap(QPixmap::fromImage(picture));
            w->ImageStartWizard->resize(picture.size());
        }
        w->ImageStartWizard->move(0, 0);
        w->ImageStartWizard->show();
        SetWindowStyle(w, 0x30000, 0);
    }
    Shell().CurrentScreenType = ShellScreen::WizardPage;

    const int width = WizardDialogWidth();
    const int height = WizardDialogHeight();
    PlaceDetailCanvas(width, height, false);
    OVCanvas& c = Canvas();
    // An anchor is used once. Right to left it marks the dialog's right edge: an anchor at 600
    // with a width of 260 puts the left edge at 340. Without one the dialog keeps its horizontal
    // place and stands 60 down.
    if (wz.AnchorPending) {
        wz.AnchorPending = false;
        c.move(ui.RightToLeftLayout ? wz.AnchorLeft - width : wz.AnchorLeft, wz.AnchorTop);
    } else {
        c.move(c.x(), 60);
    }
    SetWizardPageMetrics();

    // The place where the first-run terms show their text.
    PlaceWizardList(0, wz.Kind == 1 ? 3 : 2);
    const QListWidget& list = *w->LS[0];
    // The box copies the list's rectangle, so the list has to be placed before this. It stays
    // locked until a page that takes typing calls ClearTextBoxForPage.
    WizardTextBox().setGeometry(list.geometry());
    SetTextBoxBack(kWhite);
    ShowDetailedScrollBar();
    WizardTextBox().setReadOnly(true);

    const int alignment = wz.Kind == 1 ? 0 : (ui.RightToLeftLayout ? 1 : 0);
    DrawTitleBox(c, FrameColour(), WizardPageColor, GetWizardTitle(), alignment, width, height, 0, true);
    const WizardKindModule* kind = FindWizardKind(wz.Kind);
    // A kind without a module still gets a frame: a close box unless it is kind 1, and a help mark
    // only for kind 17.
    if (kind != nullptr ? kind->CloseBox : wz.Kind != 1) {
        DrawCloseBox(c, width);
    }
    if (kind != nullptr ? kind->HelpMark : wz.Kind == 17) {
        DrawHelpMark(c, width);
    }
    DrawWizardArrows();
    // From here on BeginWizardPage leaves the frame alone, and ShowWizardStep clears the page and
    // redraws the arrows.
    wz.FrameShown = true;
    c.show();
    c.raise();
    DrawStartPicture();
    c.Refresh();
}

// A button is 35 wide and 14 high, so 43 and 22 leave 8 pixels to the right edge and the bottom.
// In a dialog 260 wide the right button starts at 217 and ends at 252.
void SetWizardPageMetrics()
{
    WizardStateRecord& wz = WizardState();
    wz.ButtonsTop = WizardDialogHeight() - 22;
    // Back stands at the reading start: the right, right to left.
    const bool rtl = FoundationUi().RightToLeftLayout;
    const int right = WizardDialogWidth() - 43;
    wz.BackLeft = rtl ? right : 7;
    wz.NextLeft = rtl ? 7 : right;
}

// Reads the places set by SetWizardPageMetrics and the flags BackShown and NextEnabled, so those
// have to be settled first. The canvas's font is put back afterwards, for the page text that
// follows.
void DrawWizardArrows()
{
    if (MainWindow() == nullptr) {
        return;
    }
    OVCanvas& c = Canvas();
    const WizardStateRecord& wz = WizardState();
    const qint32 font = c.CurrentFont();
    c.SetCurrentFont(Shell().PlatformFont);
    // Each triangle points outwards, the way its button goes.
    const bool rtl = FoundationUi().RightToLeftLayout;
    DrawButton(c, wz.BackLeft, wz.ButtonsTop, wz.BackShown, !rtl);
    DrawButton(c, wz.NextLeft, wz.ButtonsTop, wz.NextEnabled, rtl);
    c.SetCurrentFont(font);
    c.Refresh();
}

void ClearWizardPage()
{
    if (MainWindow() == nullptr) {
        return;
    }
    OVCanvas& c = Canvas();
    const int width = c.MyWidth();
    c.SetBrushStyle(0);
    c.SetBrushColor(WizardPageColor);
    c.SetPenColor(WizardPageColor);
    // The two rectangles overlap and are offset by 3 pixels; both end at EditRowHeight + 186,
    // where the band below starts.
    if (width - 7 > 3) {
        c.DrawRectangle(7, EditRow() + 3, width - 10, 183);
    }
    if (width - 7 > 4) {
        c.DrawRectangle(4, EditRow() + 6, width - 11, 180);
        // Page text may reach down to just above the buttons: the last
        // line of a long page must not stay behind on the next page.
        const int below = EditRow() + 186;
        // With ButtonsTop at EditRowHeight + 194 the band is 7 pixels high and stops one pixel
        // above the buttons.
        const int band = WizardState().ButtonsTop - 1 - below;
        if (band > 0) {
            c.DrawRectangle(4, below, width - 11, band);
        }
    }
    // The wipe covers the welcome picture too, so it is drawn again when its page is still the
    // current one.
    DrawStartPicture();
}

// Does nothing except on page 1 of kind 1 with a picture loaded, so callers need not check. The
// lowest 10 pixel rows of the picture are left out.
void DrawStartPicture()
{
    const WizardStateRecord& wz = WizardState();
    const QImage& picture = WizardsState().WelcomePicture;
    if (wz.Kind != 1 || wz.Page != 1 || picture.isNull() || MainWindow() == nullptr) {
        return;
    }
    Canvas().DrawImage2(50, 45, picture.width(), picture.height() - 10, picture, 0, 0, 0x8800C6);
}

// Run before each page is built and at the finish, so a page shows only the controls it asks for
// itself.
void HideWizardControls()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    HideDetailTextBoxes();
    for (QListWidget* list : w->LS) {
        list->hide();
    }
    w->WizardFlexGrid->hide();
}

// y counts from EditRowHeight, without the 4 pixels WriteWizardText adds to the same position.
void ClearWizardLine(int y)
{
    OVCanvas& c = Canvas();
    c.SetBrushStyle(0);
    c.SetBrushColor(WizardPageColor);
    c.SetPenColor(WizardPageColor);
    c.DrawRectangle(3, EditRow() + y, c.MyWidth() - 5, LayoutMetrics().RowMetrics[1]);
}

// lineY is both where the text starts and, on return, where the next text may follow. In a dialog
// of the standard height the bottom margin is 23: the 22 of the button row and one pixel more.
void WriteWizardText(int& lineY, const QString& text)
{
    OVCanvas& c = Canvas();
    // A line stands at EditRowHeight + 4 + its position and is drawn only
    // while it ends above the button row.
    const int bottomMargin = c.MyHeight() - (WizardState().ButtonsTop - 1);
    c.SetFontUnderline(false);
    DrawWrappedText(c, lineY, c.MyWidth() - 4, 2, EditRow() + 4, false, text, kBlack, bottomMargin);
}

void WriteStartPageLine(double line, const QString& text, bool singleLine)
{
    OVCanvas& c = Canvas();
    c.SetPenColor(kBlack);
    c.SetCurrentFont(Shell().PlatformFont);
    const int y = int(RoundHalfEven(line * 1.5 + EditRow() - 6));
    c.DrawText(8, y, text, singleLine);
}

int GetWizardListGap()
{
    return ChooserPage() ? 7 : 0;
}

// The list starts the given number of text lines below the title strip and ends where the button
// row begins: 26 is the 4 pixels above it plus the 22 of that row. Too many lines give a height of
// 0, not a negative one.
void PlaceWizardList(int n, int lines)
{
    const int gap = GetWizardListGap();
    const int above = lines * LineHeight() + gap;
    MainWindow()->LS[std::size_t(n)]->setGeometry(DetailedCanvasLeft() + 4, DetailedCanvasTop() + EditRow() + above + 4,
                                                  std::max(0, DetailedCanvasWidth() - 9),
                                                  std::max(0, DetailedCanvasHeight() - EditRow() - above - 26));
}

// Puts the list where PlaceWizardList would but keeps its size, so a width set by SetLsWidth
// outlasts a move of the dialog.
void MoveWizardList(int n, int lines)
{
    const int above = lines * LineHeight() + GetWizardListGap();
    MainWindow()->LS[std::size_t(n)]->move(DetailedCanvasLeft() + 4, DetailedCanvasTop() + EditRow() + above + 4);
}

namespace {

// A row wider than the list wraps onto as many lines as its words take, and
// a row whose face lays its line taller than the row grows, so a page's
// choice is read whole in every language.
void FitRowsToTexts(QListWidget& list)
{
    // Matches the margin Qt's styles leave on each side of an item's text, so the wrapping
    // measured here agrees with the one drawn.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const QFontMetrics metrics(list.font());
    // Gives back whether a row grew and the height of all rows together. Rows only ever grow, so a
    // second pass with less room builds on the first.
    const auto fit = [&](int room) {
        bool any = false;
        int total = 0;
        for (int i = 0; i < list.count(); ++i) {
            QListWidgetItem& item = *list.item(i);
            const QString text = item.text();
            const int flags = metrics.horizontalAdvance(text) > room ? Qt::TextWordWrap : Qt::TextSingleLine;
            const int needed = metrics.boundingRect(QRect(0, 0, room, 100000), flags, text).height();
            if (needed > item.sizeHint().height()) {
                item.setSizeHint(QSize(0, needed));
                any = true;
            }
            total += item.sizeHint().height();
        }
        return std::pair{any, total};
    };
    const int room = list.width() - 2 * list.frameWidth() - 2 * margin;
    const auto [grown, total] = fit(room);
    if (!grown) {
        return;
    }
    // With uniform sizes the view takes one row's height for all of them, and the grown rows would
    // be cut off.
    list.setUniformItemSizes(false);
    list.setWordWrap(true);
    // Taller rows may need the scroll bar, which takes its width from them.
    if (total > list.height() - 2 * list.frameWidth()) {
        fit(room - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list));
    }
}

}  // namespace

// Call it once the list is filled and placed, because the rows are fitted to the width the list
// has at that moment.
void ShowWizardList()
{
    QListWidget& list = *MainWindow()->LS[0];
    SetPopupListDirection(0);
    FitRowsToTexts(list);
    list.setEnabled(true);
    list.show();
    list.raise();
}

// The widest row's text plus 8 pixels, but at least minWidth: with 100 asked for and texts 80 and
// 120 wide, the list becomes 128 wide.
void SetLsWidth(int minWidth)
{
    FrmMain& w = *MainWindow();
    int width = minWidth;
    for (const platform::ListRow& row : w.PopupList(1).rows()) {
        width = std::max(width, GetTextWidth(row.text) + 8);
    }
    w.LS[1]->resize(width, w.LS[1]->height());
}

// Puts LS(0) in the right half and LS(1) at the left edge, sizes kept. In a dialog 260 wide LS(0)
// starts 124 + 6 = 130 pixels in.
void RePlaceChooserLists()
{
    const int left = DetailedCanvasLeft() + int(RoundHalfEven((DetailedCanvasWidth() - 12) / 2.0)) + 6;
    MainWindow()->LS[0]->move(left, DetailedCanvasTop() + EditRow() + 2 * LineHeight() + 4);
    MoveWizardList(1, 2);
}

// Sets size and state but no place, so one of the placing methods has to be called as well.
void ShowWizardTextBox()
{
    ClearTextBoxForPage(DetailedCanvasWidth() - 10, LineHeight() + 1);
}

// Keeps lineY + 5 in TextBoxLine, so only PlaceWizardTextBoxAtLineTop, which adds nothing more,
// finds this place again. PlaceWizardTextBoxAtLine would add another 4.
void ShowWizardTextBoxAt(int lineY)
{
    WizardState().TextBoxLine = lineY + 5;
    ClearTextBoxForPage(DetailedCanvasWidth() - 10, LineHeight());
    PlaceWizardTextBoxAtLineTop();
}

void PlaceWizardTextBox()
{
    if (ChooserPage()) {
        const WizardStateRecord& wz = WizardState();
        // The height between the two FileChooser values serves as the offset to the right; a
        // negative one counts as 0.
        const int header = std::max(0, wz.FileChooserBottom - wz.FileChooserTop);
        MoveTextBox(DetailedCanvasLeft() + header + 4, DetailedCanvasTop() + EditRow() + LineHeight() + 4);
        return;
    }
    MoveTextBox(DetailedCanvasLeft() + 4, DetailedCanvasTop() + EditRow() + 2 * LineHeight() + 4);
}

void PlaceWizardTextBoxOneLineDown()
{
    MoveTextBox(DetailedCanvasLeft() + 5, DetailedCanvasTop() + EditRow() + LineHeight() + 4);
}

void PlaceWizardTextBoxAtLine()
{
    MoveTextBox(DetailedCanvasLeft() + 5, DetailedCanvasTop() + EditRow() + WizardState().TextBoxLine + 4);
}

void PlaceWizardTextBoxAtLineTop()
{
    MoveTextBox(DetailedCanvasLeft() + 5, DetailedCanvasTop() + EditRow() + WizardState().TextBoxLine);
}

// Takes back the white ground and the scroll bar that ShowWizardFrame gave the box. The lock is
// not touched: the callers release it themselves.
void FixTextBoxAfterWizard()
{
    SetTextBoxBack(WizardPageColor);
    HideDetailedScrollBar();
}

void SetupWizardGrid(int columns)
{
    platform::FlexGridView& view = *MainWindow()->WizardFlexGrid;
    // A hidden grid is moved out of view to the left, so showing it before PlaceWizardGrid has run
    // does not flash it at an old place.
    if (view.isHidden()) {
        view.move(-1000, view.y());
    }
    platform::FlexGrid& grid = view.grid();
    grid.setFocusRect(0);
    grid.setSelectionMode(platform::FlexGrid::SelectionByRow);
    grid.setCols(columns);
    // Rows a text line high, as the grid control's own are: the style's
    // taller rows let a page's rows overflow the place the page gives them.
    const int rowHeight = QFontMetrics(view.font()).height() + 4;
    // The minimum goes first, because the header view holds its default size to at least the
    // minimum.
    view.verticalHeader()->setMinimumSectionSize(rowHeight);
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    const bool rtl = FoundationUi().RightToLeftLayout;
    grid.setRightToLeft(rtl);
    if (rtl) {
        // Right to left, alignment and width are set anew for each column on every call, so a page
        // sets its own column widths after this.
        for (int col = 0; col < columns; ++col) {
            grid.setColAlignment(col, platform::FlexGrid::LeftCenter);
            grid.setColWidth(col, 1500);
        }
    }
}

// The same rectangle PlaceWizardList gives, without the 7 pixel gap of the chooser pages.
void PlaceWizardGrid(int lines)
{
    const int above = lines * LineHeight();
    MainWindow()->WizardFlexGrid->setGeometry(DetailedCanvasLeft() + 4, DetailedCanvasTop() + EditRow() + above + 4,
                                              std::max(0, DetailedCanvasWidth() - 9),
                                              std::max(0, DetailedCanvasHeight() - EditRow() - above - 26));
}

// The controls do not travel with the canvas, so they need this after the dialog has moved. A kind
// without PlaceControls leaves them where they stand.
void PlaceWizardControls()
{
    const WizardStateRecord& wz = WizardState();
    const WizardKindModule* kind = FindWizardKind(wz.Kind);
    if (kind != nullptr && kind->PlaceControls) {
        kind->PlaceControls(wz.Page);
    }
}
