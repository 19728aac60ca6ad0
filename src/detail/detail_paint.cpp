/*
 * Draws the entries of the detail field table on the detail canvas, erases them, and draws the
 * button row and notices around them. PaintDetailFields walks a range of entries on the page named
 * by DetailFocus[1], shifts their stored positions by that page's Top and ScrollOffset, and passes
 * those that fit to PaintOne or, for help, to WriteFieldHelp. An entry of kind 200 holds a child
 * page: both functions set that page's bounds, make it current, call PaintDetailFields again and
 * put the former page back. The button row lies outside the table, and PlaceDetailButtons must
 * have stored its positions before DrawDetailButtons reads them.
 */
#include "detail/detail_paint.h"

#include "detail/detail_fields.h"
#include "detail/detail_window.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "foundation/color_values.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// Centring divides by 2.0 and comes through here, so an odd pixel left over is rounded by
// RoundHalfEven and not simply cut off as integer division would do.
int Round(double x)
{
    return int(RoundHalfEven(x));
}

// DisplayColorLevel is a callback that may be unset, so it is tested before it is called; without
// it the display counts as having no colour.
bool ColourDisplay()
{
    return Shell().DisplayColorLevel && Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay;
}

// Top and bottom are canvas positions already shifted by the caller, while Left and Right come
// from the entry unshifted. A kind without a case of its own is drawn as a coded value with a
// dotted underline.
void PaintOne(int index, int top, int bottom, qint32 labelColour, qint32 labelTextColour, qint32 textColour)
{
    OVCanvas& c = DetailCanvas();
    DetailField& f = Fld(index);
    const DetailEditorState& s = DetailState();
    const int width = f.Right - f.Left;
    const int height = bottom - top;
    switch (f.Kind) {
    case 150: {
        c.SetCurrentFont(FoundationUi().CurrentFont);
        c.SetPenColor(labelColour);
        c.SetBrushColor(labelColour);
        c.SetBrushStyle(0);
        c.DrawRoundRectangle(f.Left, top + 1 + s.DetailFontAdjust, width, height, Settings().DetailCornerSize);
        c.SetPenColor(labelTextColour);
        c.DrawText(Round((width - GetTextWidth(f.Text)) / 2.0 + f.Left), top + s.LabelTextTop, f.Text, true);
        break;
    }
    case 100:
    case 101: {
        c.SetPenColor(RGB(255, 255, 255));
        c.SetBrushColor(RGB(255, 255, 255));
        c.SetBrushStyle(0);
        c.DrawRoundRectangle(f.Left, top - 2, width, height - 2, Settings().DetailCornerSize);
        if (f.Kind == 100) {
            DrawDottedUnderline(f.Left, f.Right, bottom - 5);
        }
        // The cut is made on a copy, so the entry keeps its full text. Masking comes after the cut
        // and gives one star for each character that was left.
        QString text = f.Text;
        TruncateToWidth(text, width - 2);
        if (index == 169 && Settings().MaskLoginPassword) {
            text = QString(text.size(), QLatin1Char('*'));
        }
        c.SetPenColor(textColour);
        // The width is measured after masking, so a row of stars also ends 3 pixels before the
        // right edge.
        if (f.RightToLeft != 0) {
            c.DrawText(f.Right - GetTextWidth(text) - 3, top, text, true);
        } else {
            c.DrawText(f.Left, top, text, true);
        }
        break;
    }
    case 55:
        c.SetPenColor(textColour);
        c.SetBrushStyle(1);
        c.DrawRectangle(f.Left, top, width + 1, height + 1);
        // Code 1 means ticked: a short stroke down to (5, 7) inside the box, then a longer one up
        // to its top edge at 8.
        if (f.Code == 1) {
            c.DrawLine(f.Left + 3, top + 3, f.Left + 5, top + 7);
            c.DrawLine(f.Left + 5, top + 7, f.Left + 8, top);
        }
        break;
    case 20:
    case 50:
    case 51:
    case 52:
        DrawDetailButton(index, top, bottom, textColour);
        break;
    case 54:
        c.SetPenColor(textColour);
        c.SetBrushStyle(1);
        // ValueType picks the sides of the frame: 1 is closed, 2 has the top and both sides, 3 the
        // bottom and both sides. A 2 placed above a 3 thus makes one tall frame, and other values
        // draw nothing.
        if (f.ValueType == 1) {
            c.DrawRectangle(f.Left, top, width + 1, height + 1);
        } else if (f.ValueType == 2 || f.ValueType == 3) {
            c.DrawHorizontalLine(f.ValueType == 2 ? top : bottom, f.Left, f.Right);
            c.DrawVerticalLine(f.Left, top, bottom);
            c.DrawVerticalLine(f.Right, top, bottom);
        }
        break;
    case 56:
        DetailServices().DrawKeypad(index);
        break;
    case 57:
        DrawWhiteBox(f.Left, top, f.Right, bottom);
        break;
    case 58:
        DetailServices().DrawActionTimeline(f.Left, top, f.Right, bottom, true, false);
        break;
    case 59:
        DetailServices().DrawActionTimeline(f.Left, top, f.Right, bottom, false, true);
        break;
    case 151:
        DrawPersonPicture(index, top);
        break;
    case 152:
        DetailServices().DrawPaymentsBar(index, top);
        break;
    // ValueType is the number of the child page drawn in this area. With no current record, or no
    // such page, the area stays as it is.
    case 200: {
        qint32 recordId = 0;
        if (!DetailServices().GetCurrentRecordID(recordId)) {
            break;
        }
        DetailEditorState& st = DetailState();
        const qint16 previous = st.DetailFocus[1];
        const int n = f.ValueType;
        DetailPage* page = DetailPageAt(n, "PaintDetailFields");
        if (!page) {
            break;
        }
        // The area's canvas bounds become the page's own, because the nested PaintDetailFields
        // measures its entries from page Top.
        page->Top = qint16(top);
        page->Bottom = qint16(bottom);
        page->Left = f.Left;
        page->Right = f.Right;
        // The child must be current before the next calls: the scroll bar and PaintDetailFields
        // find their page through DetailFocus[1], not through an argument.
        st.DetailFocus[1] = qint16(n);
        // FirstField and LastField are read after this call, so a range that building the cells
        // changes is the one painted.
        DetailServices().BuildDetailCells(n, recordId, 0);
        DrawChildPageScrollBar();
        PaintDetailFields(0, page->FirstField, page->LastField);
        st.DetailFocus[1] = previous;
        break;
    }
    case 254:
        break;
    case 255:
        c.SetPenColor(textColour);
        c.DrawHorizontalLine(top, f.Left, f.Right);
        break;
    default:
        DrawCodedFieldValue(index, top, bottom, f.Text, textColour);
        DrawDottedUnderline(f.Left, f.Right, bottom - 5);
        break;
    }
}

QString ReversedText(const QString& text)
{
    QString reversed;
    for (auto it = text.crbegin(); it != text.crend(); ++it) {
        reversed.append(*it);
    }
    return reversed;
}

// The help of one entry in the help panel: a label's text underlined, then
// its tip; a child area hands over to its own lines.
void WriteFieldHelp(int index, int top, int bottom)
{
    DetailField& f = Fld(index);
    // A label with Code 0 has no tip and adds nothing to the help.
    if (f.Kind == 150 && f.Code != 0) {
        QString label = f.Text;
        if (DetailRightToLeft() && Language().EffectiveReverseTextMode != 1) {
            label = ReversedText(label);
        }
        DrawHelpText(label, true);
        // Codes 60 and 61 get their tip from the detail services; other codes are looked up
        // directly in resource group 70.
        const QString tip = f.Code == 60 || f.Code == 61 ? DetailServices().BankSiteHelpText(f.Code)
                                                         : GetResourceText(70, f.Code);
        DrawHelpText(tip, false);
        AdvanceTextLine(-1);
        return;
    }
    if (f.Kind != 200) {
        return;
    }
    DetailEditorState& st = DetailState();
    DetailPage* page = DetailPageAt(f.ValueType, "PaintDetailFields");
    if (!page) {
        return;
    }
    // The same switch of page as in PaintOne, but the cells are not built again: the help covers
    // the entries the child page already holds.
    const qint16 previous = st.DetailFocus[1];
    page->Top = qint16(top);
    page->Bottom = qint16(bottom);
    page->Left = f.Left;
    page->Right = f.Right;
    st.DetailFocus[1] = qint16(f.ValueType);
    PaintDetailFields(1, page->FirstField, page->LastField);
    st.DetailFocus[1] = previous;
}

}  // namespace

// Page 0 is made current for the call because PaintDetailFields takes its offsets from the current
// page, not from the range it is given. With a child page current, the entries of page 0 would be
// tested against the wrong bounds.
void PaintDetailHelp()
{
    DetailEditorState& s = DetailState();
    const qint16 previous = s.DetailFocus[1];
    s.DetailFocus[1] = 0;
    PaintDetailFields(1, Page(0).FirstField, Page(0).LastField);
    s.DetailFocus[1] = previous;
}

// The main window and its canvas must exist before anything here draws, as neither pointer is
// tested.
OVCanvas& DetailCanvas()
{
    return *MainWindow()->DetailedCanvas;
}

qint32 PaletteColour(qint32 index)
{
    if (index < 1 || index > 12) {
        return RGB(0, 0, 0);
    }
    return Shell().ChartColors[std::size_t(index)];
}

// Mode 0 paints, any other mode writes help. The range must belong to the current page; a page
// number out of range, or first above last, does nothing.
void PaintDetailFields(quint8 mode, int first, int last)
{
    DetailEditorState& s = DetailState();
    const int pageIndex = s.DetailFocus[1];
    if (pageIndex < 0 || pageIndex >= kDetailPageCount) {
        return;
    }
    DetailPage& page = s.DetailPageTable[std::size_t(pageIndex)];
    // VisibleBottom is stored in page coordinates like the entries, and limit is the same edge on
    // the canvas. With Top 40, ScrollOffset 24 and VisibleBottom 120 the limit is 136, and an
    // entry stored at 60 to 72 lands at 76 to 88.
    int limit = page.VisibleBottom + page.Top - page.ScrollOffset;
    const qint32 labelColour = PaletteColour(Settings().DetailLabelColorIndex);
    const qint32 labelTextColour =
        ColourDisplay() ? PaletteColour(Settings().DetailLabelTextColorIndex) : RGB(255, 255, 255);
    const qint32 textColour = PaletteColour(Settings().DetailTextColorIndex);
    for (int i = first; i <= last; ++i) {
        DetailField* f = DetailFieldAt(i, "PaintDetailFields");
        if (!f || f->Visible == 0) {
            continue;
        }
        const int top = f->Top + page.Top - page.ScrollOffset;
        const int bottom = f->Bottom + page.Top - page.ScrollOffset;
        if (f->Kind == 254) {
            // Kind 254 is a break mark that draws nothing. One lying wholly inside the page pulls
            // the limit up to itself, so later entries of the range that reach below it are left
            // out. Entries before it are already drawn, so the order in the table matters. A mark
            // less than 12 pixels from the top of the canvas is ignored.
            if (top >= 12 && top >= page.Top && bottom <= limit) {
                limit = top;
                // Kept in the page so that a later repaint of a single entry, which does not pass
                // the mark, stops at the same edge.
                page.VisibleBottom = f->Top;
            }
            continue;
        }
        // An entry is drawn whole or not at all: with a limit of 136, one ending at 136 is painted
        // and one ending at 137 is skipped.
        if (top < page.Top || bottom > limit) {
            continue;
        }
        if (mode == 0) {
            PaintOne(i, top, bottom, labelColour, labelTextColour, textColour);
        } else {
            WriteFieldHelp(i, top, bottom);
        }
    }
}

// The entry must be on the current page, since its position is worked out from that page's
// offsets.
void PaintDetailField(int index)
{
    PaintDetailFields(0, index, index);
}

// The label of an entry is the one just before it in the table, so withLabel needs an index of at
// least 1. An entry ending below the visible part of the page was not painted and is not erased.
void EraseDetailField(int index, bool withLabel)
{
    const DetailEditorState& s = DetailState();
    const DetailPage& page = Page(s.DetailFocus[1]);
    const DetailField& f = Fld(index);
    const int bottom = f.Bottom + page.Top - page.ScrollOffset;
    if (bottom <= page.VisibleBottom + page.Top - page.ScrollOffset) {
        // The erased area starts 2 pixels higher than the entry because the white box of kinds 100
        // and 101 does too. Kinds 6, 11 and 100 are cleared one pixel less at the bottom than the
        // others.
        const int e = (f.Kind == 6 || f.Kind == 11 || f.Kind == 100) ? 0 : 1;
        EraseDetailRect(f.Left, f.Top + page.Top - page.ScrollOffset - 2, f.Right + 1,
                        bottom + s.DetailFontAdjust + e);
    }
    if (withLabel) {
        EraseDetailField(index - 1, false);
    }
}

// Erasing comes first because painting does not clear what stood there: a shorter value would
// leave the end of the longer one showing. The label is not touched.
void RefreshDetailField(int index)
{
    EraseDetailField(index, false);
    PaintDetailField(index);
}

// The pen gets the background colour as well as the brush, otherwise the erased rectangle would
// keep an outline in the last pen colour.
void SetDetailBackBrush()
{
    OVCanvas& c = DetailCanvas();
    c.SetBrushStyle(0);
    c.SetBrushColor(Settings().DetailBackColor);
    c.SetPenColor(Settings().DetailBackColor);
}

// Right and bottom are positions, while DrawRectangle takes a width and a height, hence the
// subtraction. In mode 2 the background picture is tiled over the area and the background pen and
// brush are not set, so callers must choose their own colours afterwards.
void EraseDetailRect(int left, int top, int right, int bottom)
{
    OVCanvas& c = DetailCanvas();
    if (Settings().DetailBackgroundMode == 2) {
        TileImage(c, c.MyWidth(), c.MyHeight(), DetailState().IMGDetailWin, left, top, right, bottom);
        return;
    }
    SetDetailBackBrush();
    c.DrawRectangle(left, top, right - left, bottom - top);
}

// Works on the bounds last stored in the page, which painting its area on the parent page fills
// in. The added 1 takes in the last column and row.
void EraseChildPage(quint8 page)
{
    const DetailPage& p = Page(page);
    EraseDetailRect(p.Left, p.Top, p.Right + 1, p.Bottom + 1);
}

void DrawDottedUnderline(int x1, int x2, int y)
{
    OVCanvas& c = DetailCanvas();
    const qint32 colour = PaletteColour(Settings().DetailUnderlineColorIndex);
    // One dot every third pixel: from 10 to 20 the dots stand at 10, 13, 16 and 19, so the right
    // end itself is often left blank.
    for (int x = x1; x <= x2; x += 3) {
        c.SetPixel(x, y, colour);
    }
}

void DrawWhiteBox(int left, int top, int right, int bottom)
{
    OVCanvas& c = DetailCanvas();
    c.SetPenColor(RGB(255, 255, 255));
    c.SetBrushColor(RGB(255, 255, 255));
    c.SetBrushStyle(0);
    c.DrawRoundRectangle(left, top, right - left, bottom - top, 2);
}

void DrawChildPageScrollBar()
{
    const DetailPage& p = Page(DetailState().DetailFocus[1]);
    if (p.NeedsScroll == 0) {
        return;
    }
    const int height = p.Bottom - p.Top + 1;
    const double rows = p.ContentRows - 1;
    // The rows scrolled past, as a share of ContentRows - 1, times the thumb's travel. With row
    // height 12, offset 60, 11 rows and height 115 that is 5 / 10 * 100 = 50. A page of one row or
    // none gives 0 and avoids dividing by zero.
    const int thumb = rows > 0 ? Round(double(p.ScrollOffset) / DetailRowHeight() / rows * (height - 15)) : 0;
    const int x = DetailRightToLeft() ? 6 : p.Right - p.Left - 5;
    DrawScrollBar(x, p.Top, height, thumb);
}

// The track leaves 5 pixels at both ends for the arrows, and the thumb is 5 high, so thumbOffset
// runs from 0 to height - 15. A larger offset would push the thumb over the lower arrow.
void DrawScrollBar(int x, int top, int height, int thumbOffset)
{
    OVCanvas& c = DetailCanvas();
    const qint32 light = PaletteColour(10);
    c.SetPenColor(light);
    c.SetBrushColor(light);
    c.SetBrushStyle(0);
    c.DrawRectangle(x + 2, top + 5, 3, height - 10);
    c.SetPenColor(RGB(0, 0, 0));
    c.SetBrushColor(RGB(0, 0, 0));
    c.DrawTriangle(x, top + 3, x + 6, top + 3, x + 3, top);
    c.DrawTriangle(x, top + height - 4, x + 6, top + height - 4, x + 3, top + height - 1);
    c.SetBrushColor(PaletteColour(11));
    c.DrawRectangle(x + 1, top + thumbOffset + 5, 5, 5);
}

void DrawDetailDropDownArrow(int x, int y, qint32 colour)
{
    OVCanvas& c = DetailCanvas();
    c.SetPenColor(colour);
    c.SetBrushColor(colour);
    c.SetBrushStyle(0);
    // Three stacked bars, 5, 3 and 1 wide and centred on the same column, make a small triangle
    // pointing down.
    c.DrawRectangle(x, y, 5, 1);
    c.DrawRectangle(x + 1, y + 1, 3, 2);
    c.DrawRectangle(x + 2, y + 3, 1, 2);
}

namespace {

// The canvas's font size as it was, whatever a drawing did to it.
struct SmallerFontLeft {
    OVCanvas& canvas;
    float size;
    // Runs on leaving the function that holds it, after the text is drawn, so the next entry
    // starts at the normal size. The size is set again only if it differs.
    ~SmallerFontLeft()
    {
        if (canvas.FontSize() != size) {
            canvas.SetFontSize(size);
        }
    }
};

}  // namespace

// Draws the text given, not necessarily the entry's own, and leaves the width it took in BoxWidth.
// A negative index draws nothing.
void DrawCodedFieldValue(int index, int top, int /*bottom*/, const QString& text, qint32 colour)
{
    if (index < 0) {
        return;
    }
    DetailField& f = Fld(index);
    OVCanvas& c = DetailCanvas();
    // The 8 pixels kept back are for the drop-down arrow and its gap, on whichever side it stands.
    const int room = f.Right - f.Left - 8;
    QString shown = text;
    int width = GetTextWidth(shown);
    const float size = c.FontSize();
    const SmallerFontLeft restore{c, size};
    if (width > room) {
        // A value cut short ("Transfer between accou") no longer says which
        // it is: one that does not fit is drawn smaller, to four fifths,
        // before it is cut.
        for (float smaller = size - 0.25f; smaller >= size * 0.8f; smaller -= 0.25f) {
            c.SetFontSize(smaller);
            // Measured in the canvas font at the size just set and rounded up, so part of a pixel
            // counts as not fitting: 80.2 becomes 81 and fails a room of 80. From size 12 the loop
            // tries 11.75 down to 9.75, as 9.5 is below four fifths (9.6).
            width = int(std::ceil(QFontMetricsF(c.SurfaceFont()).horizontalAdvance(shown)));
            if (width <= room) {
                break;
            }
        }
        if (width > room) {
            // When even the smallest size is too wide, the full size comes back before the cut, so
            // a value that is cut anyway stays as large as its neighbours.
            c.SetFontSize(size);
            TruncateToWidth(shown, room);
            width = GetTextWidth(shown);
        }
    }
    // Stored after shrinking or cutting, so it is the width as drawn; the right-to-left case also
    // needs it to place the start of the text.
    f.BoxWidth = qint16(width);
    const int offset = Fonts().FieldTextOffset;
    if (DetailRightToLeft()) {
        DrawDetailDropDownArrow(f.Right - 6, top + offset + 2, colour);
        c.SetPenColor(colour);
        c.DrawText(f.Right - width - 8, top + offset - 1, shown, true);
    } else {
        DrawDetailDropDownArrow(f.Left, top + offset + 2, colour);
        c.SetPenColor(colour);
        c.DrawText(f.Left + 8, top + offset - 1, shown, true);
    }
}

// Top and bottom are canvas positions; Left and Right come from the entry. The extra marks are
// drawn after the box and its text, so they lie over them.
void DrawDetailButton(int index, int top, int bottom, qint32 penColour)
{
    OVCanvas& c = DetailCanvas();
    const DetailField& f = Fld(index);
    DrawInputBox(c, f.Left, top, f.Right, bottom);
    c.SetPenColor(penColour);
    c.DrawText(Round((f.Left + f.Right - GetTextWidth(f.Text)) / 2.0), top, f.Text, true);
    // Kind 51 carries a small plus sign in its upper left corner.
    if (f.Kind == 51) {
        c.DrawVerticalLine(f.Left + 4, top + 2, top + 7);
        c.DrawHorizontalLine(top + 4, f.Left + 1, f.Left + 7);
    }
    // The focused button gets a patterned frame just inside its edge. Pattern 0 is put back at
    // once, or the lines drawn next would take the pattern too.
    if (index == DetailState().DetailFocusButton) {
        c.SetPenPattern(2);
        c.SetBrushStyle(1);
        c.DrawRectangle(f.Left + 2, top + 2, f.Right - f.Left - 3, bottom - top - 3);
        c.SetPenPattern(0);
    }
    // Entry 240 shows a triangle pointing right and 241 one pointing left, 10 pixels in size and
    // centred: a button from 100 to 130 has it from 110 to 120.
    if (index == 240 || index == 241) {
        const int cx = Round((f.Left + f.Right - 10) / 2.0);
        const int cy = Round((top + bottom - 10) / 2.0);
        c.SetPenColor(RGB(255, 255, 0));
        c.SetBrushColor(RGB(255, 255, 0));
        c.SetBrushStyle(0);
        if (index == 241) {
            c.DrawTriangle(cx + 10, cy, cx + 10, cy + 10, cx, cy + 5);
        } else {
            c.DrawTriangle(cx, cy, cx, cy + 10, cx + 10, cy + 5);
        }
    }
}

// The entry's text is the picture number, and it is checked before it becomes part of a file name:
// 12 loads pr12.gif. A text that fails the check, or a picture that does not load, draws nothing.
// PerImg is shared and is loaded again on each call.
void DrawPersonPicture(int index, int y)
{
    const DetailField& f = Fld(index);
    if (!IsPlainPictureNumber(f.Text)) {
        return;
    }
    DetailEditorState& s = DetailState();
    if (!LoadPictureFile(s.PerImg, QStringLiteral("pr") + f.Text + QStringLiteral(".gif"))) {
        return;
    }
    DetailCanvas().DrawImage(f.Left, y, 19, 19, s.PerImg, 0, 0, 0);
}

// PlaceDetailButtons and DrawDetailButtons both ask this, so they must see the same state. If the
// answer changes between them, the row is centred for the wrong number of buttons; place it again
// first.
bool HasThirdDetailButton()
{
    const DetailEditorState& s = DetailState();
    switch (Shell().CurrentScreenType) {
    case 9: {
        const PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
        // A payment offers the button on page position 0 when it has an action and the bit of
        // value 4 in PaymentInfo is clear: 3 passes, 5 does not.
        return s.DetailCursor == 0 && p.ActionID != 0 && (p.PaymentInfo & 4) == 0;
    }
    case 2:
    case 3:
    case 4:
    case 8:
        return true;
    case 1:
        return Fld(134).Code < 3;
    default:
        return false;
    }
}

void PlaceDetailButtons()
{
    DetailEditorState& s = DetailState();
    const int n = HasThirdDetailButton() ? 3 : 2;
    const int width = Fonts().DetailButtonWidth;
    const int canvasWidth = DetailCanvasW();
    // The row is n buttons with gaps of 5 between them, centred. Canvas 300, width 60 and three
    // buttons give (300 - 195 + 5) / 2 = 55, so they start at 55, 120 and 185; right to left, OK
    // is at 185 and the third at 55.
    const int first = Round((canvasWidth - n * (width + 5) + 5) / 2.0);
    s.DetailButtonsTop = DetailedCanvasHeight() - LayoutMetrics().DetailLineHeight - 14;
    // The row reads from its reading start: OK first, at the right when
    // the interface reads right to left.
    const int step = FoundationUi().RightToLeftLayout ? -(width + 5) : width + 5;
    s.OkButtonLeft = step > 0 ? first : first + (n - 1) * (width + 5);
    s.CancelButtonLeft = s.OkButtonLeft + step;
    s.ThirdButtonLeft = s.OkButtonLeft + 2 * step;
}

bool IsCaptionReversalNeeded()
{
    // A left-to-right language always runs with visual order (2): only a
    // right-to-left language whose texts the canvas does not order itself
    // has its captions turned round here.
    const quint8 mode = Language().EffectiveReverseTextMode;
    // With the flag set, mode 1 turns captions round; without it, mode 2 does. Other modes leave
    // them as they are.
    return Language().DisplayNeedsVisualOrder ? mode == 1 : mode == 2;
}

namespace {

QString Caption(const QString& text)
{
    return IsCaptionReversalNeeded() ? ReversedText(text) : text;
}

}  // namespace

// Also clears the pressed state of the bottom bar and shows the canvas, so it starts the row
// afresh as well as drawing it.
void DrawDetailButtons()
{
    DetailEditorState& s = DetailState();
    ListPage().DetailPressed = false;
    ListPage().BottomBarActive = false;
    OVCanvas& c = DetailCanvas();
    c.setVisible(true);
    // In this case the first and third buttons show arrows in place of their captions; the middle
    // one keeps its own.
    const bool arrows = Shell().CurrentScreenType == 3 && Shell().CurrentScreenSubType > 1;
    const auto& texts = Language().UITexts;
    const QString first = arrows ? QStringLiteral("<") : Caption(texts[95]);
    const QString second = Caption(texts[96]);
    const QString third = arrows ? QStringLiteral(">") : Caption(texts[97]);
    c.SetCurrentFont(Fonts().ScriptFont);
    const int width = Fonts().DetailButtonWidth;
    const int lineHeight = LayoutMetrics().DetailLineHeight;
    const int top = s.DetailButtonsTop;
    const int captionTop = top + Fonts().DetailButtonTextOffset;
    auto box = [&](int left) { DrawInputBox(c, left, top, left + width, top + lineHeight); };
    auto caption = [&](int left, const QString& text) {
        c.SetPenColor(RGB(0, 0, 0));
        c.DrawText(left + Round((width - GetTextWidth(text)) / 2.0), captionTop, text, true);
    };
    auto yellowTriangle = [&](int x1, int y1, int x2, int y2, int x3, int y3) {
        c.SetBrushColor(RGB(255, 255, 0));
        c.SetBrushStyle(0);
        c.SetPenColor(RGB(0, 0, 0));
        c.DrawTriangle(x1, y1, x2, y2, x3, y3);
    };
    const int ty = (lineHeight - 10) / 2 + top;
    // The arrows point outwards, the way their buttons go.
    const auto arrow = [&](int left, bool pointsLeft) {
        // The base stands 20 pixels inside the button and the tip 10 nearer its edge. For a button
        // at 55 of width 60, a left arrow runs from 75 to 65 and a right one from 95 to 105.
        const int x = pointsLeft ? left + 20 : left + width - 20;
        const int tip = pointsLeft ? x - 10 : x + 10;
        yellowTriangle(x, ty, x, ty + 10, tip, ty + 5);
    };
    const bool rtl = FoundationUi().RightToLeftLayout;

    box(s.OkButtonLeft);
    if (arrows) {
        // Right to left, the OK button is the rightmost, so its arrow is turned to point right;
        // the third button does the opposite.
        arrow(s.OkButtonLeft, !rtl);
    } else if (GetTextWidth(first) < width) {
        caption(s.OkButtonLeft, first);
    } else {
        // A caption as wide as the button or wider gives way to a green tick, 9 pixels wide and
        // centred. The pen width goes back to 1 so that later lines stay thin.
        const int e = (width - 9) / 2 + s.OkButtonLeft;
        c.SetPenColor(RGB(0, 160, 0));
        c.SetPenWidth(2);
        c.DrawLine(e, captionTop + 5, e + 5, captionTop + 12);
        c.DrawLine(e + 5, captionTop + 12, e + 9, captionTop);
        c.SetPenWidth(1);
    }

    box(s.CancelButtonLeft);
    if (GetTextWidth(second) < width) {
        caption(s.CancelButtonLeft, second);
    } else {
        const int h = (width - 10) / 2 + s.CancelButtonLeft;
        c.SetPenColor(RGB(255, 0, 0));
        c.SetPenWidth(2);
        c.DrawLine(h, captionTop + 3, h + 10, captionTop + 13);
        c.DrawLine(h + 10, captionTop + 3, h, captionTop + 13);
        c.SetPenWidth(1);
    }

    if (HasThirdDetailButton()) {
        s.ThirdButtonShown = true;
        box(s.ThirdButtonLeft);
        if (arrows) {
            arrow(s.ThirdButtonLeft, rtl);
        } else if (GetTextWidth(third) < width) {
            caption(s.ThirdButtonLeft, third);
        } else {
            // A short fixed caption replaces one that is too wide, and it is drawn without being
            // measured against the button.
            caption(s.ThirdButtonLeft, QStringLiteral("\\.."));
        }
    }
}

namespace {

void Notice(const QString& text, int x, int boxWidth, int top)
{
    OVCanvas& c = DetailCanvas();
    int y = top;
    DrawWrappedText(c, y, boxWidth, x, FoundationUi().EditRowHeight + 1, false, text,
                    PaletteColour(Settings().DetailTextColorIndex), 0);
}

}  // namespace

void DrawDetailNotice(const QString& text)
{
    const int w = DetailCanvasW();
    // At most 280 wide, with a margin of 5 on both sides of a narrow canvas: 200 gives a box of
    // 190 at 5, and 400 gives 280 at 60.
    const int boxWidth = std::min(w - 10, 280);
    Notice(text, Round((w - boxWidth) / 2.0), boxWidth, DetailRowHeight() + 16);
}

void ShowPersonalFieldsNotice()
{
    DrawDetailNotice(GetResourceText(61, 314));
}

void ShowNoPersonsNotice()
{
    DrawDetailNotice(GetScreenText(51));
}

void DrawMoreFieldsNotice()
{
    Notice(GetResourceText(61, 176), 4, DetailCanvasW() - 10, 2 * DetailRowHeight() + 8);
}

void DrawPersonalFieldsNoteTop()
{
    // On screen type 3 the note starts below two rows, at 36 for a row height of 14; elsewhere it
    // starts at 8. DrawMoreFieldsNotice uses the same lower position, so on type 3 the two would
    // overlap if both were drawn.
    const int top = Shell().CurrentScreenType == 3 ? 2 * DetailRowHeight() + 8 : 8;
    Notice(GetResourceText(61, 314), 4, DetailCanvasW() - 10, top);
}
