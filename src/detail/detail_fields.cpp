/*
 * Places the fields of the detail window in the shared field table and sets which part of that
 * table a screen uses. Callers give positions as rows and as fractions of the usable width; the
 * Add functions turn these into pixels, mirror them for right-to-left layout where needed, and
 * check that they fit in 16 bits before storing. A field's label sits in the slot just before it,
 * a rule that AddDetailField sets up and SetFieldState relies on. SetDetailFieldRange gives page 0
 * its top and field range, which InitDetailPage0 then reads, along with the placed fields, to find
 * how much is visible.
 */
#include "detail/detail_fields.h"

#include "detail/detail_paint.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_state.h"

namespace {

double Round(double x)
{
    return RoundHalfEven(x);
}

// Checks all values before writing any, so one coordinate out of range leaves every output as it
// was instead of a half-moved rectangle. ToCoord receives the caller's name for its report.
bool Coords(const char* where, std::initializer_list<std::pair<double, qint16*>> values)
{
    for (const auto& [value, out] : values) {
        qint16 tmp = 0;
        if (!ToCoord(value, tmp, where)) {
            return false;
        }
    }
    for (const auto& [value, out] : values) {
        *out = qint16(value);
    }
    return true;
}

}  // namespace

int DetailRowHeight()
{
    return LayoutMetrics().RowMetrics[1];
}

int DetailBoxHeight()
{
    return LayoutMetrics().RowMetrics[2];
}

// The space above a box that centres it in its row: a row of 30 and a box of 24 give 3.
int DetailHalfGap()
{
    return int(Round((DetailRowHeight() - DetailBoxHeight()) / 2.0));
}

int DetailCanvasW()
{
    return DetailedCanvasWidth();
}

// Leaves 10 pixels free on each side; the matching + 10 is in the functions that turn x into a
// left edge.
int DetailUsableW()
{
    return DetailCanvasW() - 20;
}

bool DetailRightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

// Places a label and its box on one row, x and width being fractions of the usable width. On a
// canvas of 420, x 0.5 and width 0.5 give a start of 210 and a span of 200. A label 60 wide leaves
// the box 200 - 60 - 7 = 133, from 275 to 408. Right to left, the label moves to 150 and the box
// to 12.
void AddDetailField(quint8 labelCode, qint32 kind, int index, double row, double x, double width,
                    const QString& labelText, quint8 rtl)
{
    const char* where = "AddDetailField";
    const DetailEditorState& s = DetailState();
    const double rh = DetailRowHeight();
    const double bh = DetailBoxHeight();
    const double g = DetailHalfGap();
    const double w = DetailCanvasW();
    const double u = DetailUsableW();
    const double y = Round(rh * row);
    const double span = Round(u * width);
    const double left0 = Round(u * x + 10);
    const double labelWidth = GetTextWidth(labelText) + 10;
    const double labelLeft = DetailRightToLeft() ? w - left0 - labelWidth : left0;

    if (!labelText.isEmpty()) {
        // Kind 150 is a label alone and takes the given slot; otherwise the label takes the slot
        // before the box.
        const int labelIndex = kind == 150 ? index : index - 1;
        if (DetailField* f = DetailFieldAt(labelIndex, where)) {
            DetailField n = *f;
            if (!Coords(where, {{labelLeft, &n.Left},
                                {labelLeft + labelWidth, &n.Right},
                                {y + g, &n.Top},
                                {y + bh - 2, &n.Bottom}})) {
                return;
            }
            n.Code = labelCode;
            n.RightToLeft = rtl;
            n.Text = labelText;
            n.Kind = 150;
            n.Visible = kTrue16;
            n.Active = kTrue16;
            *f = n;
        }
    }
    if (kind == 150) {
        return;
    }
    double boxWidth = span - labelWidth - 7;
    if (boxWidth < 0) {
        boxWidth = 0;
    }
    double left = labelLeft + labelWidth + 5;
    if (DetailRightToLeft()) {
        left = labelLeft - boxWidth - 5;
        if (left < 0) {
            left = 0;
        }
    }
    const double top = y + g + s.DetailTextTopMargin;
    const double bottom = top + bh - 3 + s.DetailFontAdjust + s.DetailTextTopMargin;
    DetailField* f = DetailFieldAt(index, where);
    if (!f) {
        return;
    }
    // The new values are built in a copy, so the slot changes only when all coordinates fit. What
    // is not set here, such as the text, keeps its earlier value.
    DetailField n = *f;
    if (!Coords(where, {{left, &n.Left},
                        {left + boxWidth, &n.Right},
                        {top, &n.Top},
                        {bottom, &n.Bottom},
                        {boxWidth, &n.BoxWidth}})) {
        return;
    }
    n.Kind = quint8(kind);
    // Code starts as the field's own index here, whereas AddFieldAt starts it at 0.
    n.Code = index;
    n.RightToLeft = rtl;
    n.Visible = kTrue16;
    n.Active = kTrue16;
    *f = n;
}

// Stores a field at finished pixel positions; the other row-based functions for single fields end
// here. A negative index is skipped silently. Code and text are replaced, so a value to be kept
// must be set after this call.
void AddFieldAt(qint32 kind, int index, int left, int top, int right, int bottom, const QString& text, quint8 rtl)
{
    if (index < 0) {
        return;
    }
    DetailField* f = DetailFieldAt(index, "AddFieldAt");
    if (!f) {
        return;
    }
    DetailField n = *f;
    if (!Coords("AddFieldAt", {{double(left), &n.Left},
                                {double(top), &n.Top},
                                {double(right), &n.Right},
                                {double(bottom), &n.Bottom}})) {
        return;
    }
    n.Kind = quint8(kind);
    n.Code = 0;
    n.Text = text;
    n.RightToLeft = rtl;
    n.Active = kTrue16;
    n.Visible = kTrue16;
    *f = n;
}

// Takes pixels across and rows down, with the height rounded to whole rows. With rows of 24, rows
// 2 to 5 give a top of 50 and a bottom of 122.
void AddFieldOnRows(qint32 kind, int index, int left, double firstRow, int right, double lastRow, const QString& text,
                    quint8 rtl)
{
    const double rh = DetailRowHeight();
    const double top = Round(rh * firstRow + 2);
    // The height is kept in 16 bits: an 8-bit height wraps a six-row area
    // of tall rows to almost nothing.
    const double rows = Round(lastRow - firstRow);
    const double bottom = top + rows * rh;
    qint16 t = 0;
    qint16 b = 0;
    if (!ToCoord(top, t, "AddFieldOnRows") || !ToCoord(bottom, b, "AddFieldOnRows")) {
        return;
    }
    AddFieldAt(kind, index, left, t, right, b, text, rtl);
}

// Unlike AddFieldOnRows, this takes x and width as fractions and keeps part rows in the height.
void AddFieldBetweenRows(qint32 kind, int index, double firstRow, double lastRow, double x, double width,
                         const QString& text, quint8 rtl)
{
    const double w = DetailCanvasW();
    const double u = DetailUsableW();
    const double rh = DetailRowHeight();
    const double b = Round(u * width);
    const double c = Round(u * x + 10);
    double left = c;
    double right = c + b;
    // Mirrors the field on the canvas: on one 420 wide, 10 to 110 becomes 309 to 409.
    if (DetailRightToLeft()) {
        left = w - c - b - 1;
        right = w - c - 1;
    }
    const double top = Round(rh * firstRow + 2);
    const double bottom = Round(rh * lastRow + 2);
    qint16 l = 0, t = 0, r = 0, bo = 0;
    const char* where = "AddFieldBetweenRows";
    if (!ToCoord(left, l, where) || !ToCoord(top, t, where) || !ToCoord(right, r, where) ||
        !ToCoord(bottom, bo, where)) {
        return;
    }
    AddFieldAt(kind, index, l, t, r, bo, text, rtl);
}

// Centres an 18 pixel square in its row: with rows of 24, row 2 starts at 48, the margin is 3, and
// the square runs from 51 to 69.
void AddCellSquare(qint32 kind, int index, double row, int left)
{
    const double rh = DetailRowHeight();
    const double a = Round((rh - 18) / 2);
    const double top = Round(rh * row + a);
    qint16 t = 0;
    // t serves only for the range check of both edges; the position passed on comes from top.
    if (!ToCoord(top, t, "AddCellSquare") || !ToCoord(double(top) + 18, t, "AddCellSquare")) {
        return;
    }
    AddFieldAt(kind, index, left, int(top), left + 18, int(top) + 18, QString(), 1);
}

namespace {

// A line is stored as a field without height, top and bottom both at the middle of the row: row 2
// of 24 pixel rows gives 60. The kind, 255 or 254, tells the two lengths apart and lets
// InitDetailPage0 skip lines.
void PlaceLine(int index, double row, int right, quint8 kind, const char* where)
{
    DetailField* f = DetailFieldAt(index, where);
    if (!f) {
        return;
    }
    const double y = Round((row + 0.5) * DetailRowHeight());
    DetailField n = *f;
    if (!Coords(where, {{0, &n.Left}, {y, &n.Top}, {y, &n.Bottom}, {double(right), &n.Right}})) {
        return;
    }
    n.Kind = kind;
    n.Visible = kTrue16;
    *f = n;
}

}  // namespace

void AddSeparatorLine(int index, double row)
{
    // Index 0 is refused here, while AddShortLine accepts it.
    if (index == 0 || index > kDetailFieldCount - 1) {
        return;
    }
    PlaceLine(index, row, DetailCanvasW() - 1, 255, "AddSeparatorLine");
}

void AddShortLine(int index, double row)
{
    if (index < 0 || index > kDetailFieldCount - 1) {
        return;
    }
    PlaceLine(index, row, Shell().ListWidth, 254, "AddShortLine");
}

// Both slots are looked up before either is changed, so a missing label leaves the field untouched
// too. Without repaint only the table changes and the window keeps its old picture.
void SetFieldState(int index, bool active, bool visible, bool withLabel, bool repaint)
{
    DetailField* f = DetailFieldAt(index, "SetFieldState");
    if (!f) {
        return;
    }
    DetailField* label = withLabel ? DetailFieldAt(index - 1, "SetFieldState") : nullptr;
    if (withLabel && !label) {
        return;
    }
    const qint16 a = active ? kTrue16 : 0;
    const qint16 v = visible ? kTrue16 : 0;
    f->Active = a;
    f->Visible = v;
    if (label) {
        label->Active = a;
        label->Visible = v;
    }
    if (!repaint) {
        return;
    }
    if (visible) {
        if (withLabel) {
            PaintDetailField(index - 1);
        }
        PaintDetailField(index);
    } else {
        EraseDetailField(index, withLabel);
    }
}

void ShowField(int index, bool repaint)
{
    SetFieldState(index, true, true, true, repaint);
}

void HideField(int index, bool repaint)
{
    SetFieldState(index, false, false, true, repaint);
}

// Changes Visible alone: Active stays as it is and nothing is repainted.
void SetFieldRangeVisible(int first, int last, bool visible)
{
    for (int i = first; i <= last; ++i) {
        if (DetailField* f = DetailFieldAt(i, "SetFieldRangeVisible")) {
            f->Visible = visible ? kTrue16 : 0;
        }
    }
}

// Gives each screen type its own stretch of the field table through page 0; screen 3 has a second
// stretch for subtypes 2 and 3. An unlisted type leaves page 0 unchanged.
void SetDetailFieldRange()
{
    int first = -1;
    int last = -1;
    switch (Shell().CurrentScreenType) {
    case 1: first = 127; last = 172; break;
    case 2: first = 225; last = 233; break;
    case 3:
        if (Shell().CurrentScreenSubType == 2 || Shell().CurrentScreenSubType == 3) {
            first = 244; last = 246;
        } else {
            first = 0; last = 126;
        }
        break;
    case 4: first = 197; last = 218; break;
    case 5: first = 219; last = 224; break;
    case 6:
    case 9: first = 179; last = 196; break;
    case 7: first = 175; last = 178; break;
    case 8: first = 234; last = 243; break;
    case 10:
    case 11: first = 173; last = 174; break;
    default: return;
    }
    DetailPage& p = Page(0);
    // The field area starts below the title bar (set with the fonts).
    p.Top = Fonts().DetailFirstPageTop;
    p.FirstField = qint16(first);
    p.LastField = qint16(last);
}

// Resets page 0's scrolling and finds the lowest field bottom that still fits. With a canvas 418
// high and a top of 30 the limit is 370, so bottoms of 340, 365 and 390 give 365; if none fits,
// the result is 0. It must run after the fields are placed.
void InitDetailPage0()
{
    DetailEditorState& s = DetailState();
    DetailPage& p0 = Page(0);
    p0.ScrollOffset = 0;
    p0.ScreenCounter = 0;
    const DetailPage& current = Page(s.DetailFocus[1]);
    const int limit = DetailedCanvasHeight() - 18 - p0.Top;
    qint16 best = 0;
    for (int i = current.FirstField; i <= current.LastField; ++i) {
        const DetailField* f = DetailFieldAt(i, "InitDetailPage0");
        if (!f || f->Kind == 254 || f->Kind == 255) {
            continue;
        }
        if (f->Bottom <= limit && f->Bottom > best) {
            best = f->Bottom;
        }
    }
    p0.VisibleBottom = best;
}

// Moves only the bottom edge, and leaves it alone if the new value would not fit in 16 bits.
void GrowFieldBottom(int index, int pixels)
{
    if (DetailField* f = DetailFieldAt(index, "GrowFieldBottom")) {
        qint16 b = 0;
        if (ToCoord(double(f->Bottom) + pixels, b, "GrowFieldBottom")) {
            f->Bottom = b;
        }
    }
}
