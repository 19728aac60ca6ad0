/*
 * Turns presses on a popup canvas into edits of a text box, and paints the keys on that canvas.
 * ShowKeyboard picks the layout, places the canvas, records the pending action and paints; after
 * that the pending action tells KeyboardKeyPressed, KeyboardDragAllowed and RepaintSoftKeyboard
 * which keyboard is up. The letter set is kept in g_keyboard, whose Services reach the text box,
 * the message panel and the canvas. Painters and press handling share the sizes in
 * Fonts().SoftKeyboardGeometry but each spell out the key positions, so a key moved in one has to
 * be moved in the other.
 */
#include "language/widgets/soft_keyboard.h"

#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/text_direction.h"

#include "datastore/setting_defaults.h"
#include "foundation/widgets/arrow_glyphs.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts.h"
#include "language/keyboard_rows.h"

#include <QApplication>

#include <algorithm>

namespace {

const QString kKeyboard = QStringLiteral("KB");
const QString kKeypad = QStringLiteral("NKB");

// The placeholders go through SoftKeyboard() when called instead of capturing the local state,
// which is gone by then; they read and write whatever g_keyboard holds at that moment.
SoftKeyboardState FreshState()
{
    SoftKeyboardState state;
    auto& s = state.Services;
    s.PendingMsgAction = [] { return SoftKeyboard().PlaceholderPendingAction; };
    s.SetPendingMsgAction = [](const QString& action) { SoftKeyboard().PlaceholderPendingAction = action; };
    s.TextBox = [] { return SoftKeyboard().PlaceholderTextBox; };
    s.SetTextBoxText = [](const QString& text) { SoftKeyboard().PlaceholderTextBox.text = text; };
    s.SetTextBoxCaret = [](int caret) { SoftKeyboard().PlaceholderTextBox.selStart = caret; };
    s.ClearTextBoxQuietly = [] { SoftKeyboard().PlaceholderTextBox.text.clear(); };
    s.CloseKeyboard = [] { SoftKeyboard().PlaceholderPendingAction.clear(); };
    s.SetPanelPressed = [](bool pressed) { SoftKeyboard().PlaceholderPanelPressed = pressed; };
    s.ClearDetailPressed = [] { SoftKeyboard().PlaceholderDetailPressed = false; };
    s.UseHebrewInput = [] { return false; };
    s.PopupCanvas = []() -> OVCanvas* { return nullptr; };
    s.ChartColor = [](int number) { return number >= 9 ? qint32(0) : qint32(0xFFFFFF); };
    s.CurrentFieldLeft = [] { return std::optional<int>(); };
    s.WindowScaleWidth = [] { return 364; };
    s.WindowScaleHeight = [] { return 343; };
    s.TypedBoxOwner = [] { return std::optional<QRect>(); };
    s.TileBackground = [](OVCanvas&, int, int, int, int) {};
    return state;
}

SoftKeyboardState g_keyboard = FreshState();

bool ArabicOrPersian()
{
    const QString& language = Settings().LanguageName;
    return language == QLatin1String("Arabic") || language == QLatin1String("Persian");
}

// The keypad's rows: digits, signs and the user's decimal separator.
QString KeypadRow(int row)
{
    // The characters stand in column order, and the columns past a row's end belong to the keys
    // KeyboardKeyPressed handles itself: backspace after "123-", Enter after "456+" and "789", the
    // switch to letters after "/". A one-character separator keeps 0 in column 2 of the last row.
    switch (row) {
    case 1:
        return QStringLiteral("123-");
    case 2:
        return QStringLiteral("456+");
    case 3:
        return QStringLiteral("789");
    default:
        return Foundation().DecimalSeparator + QStringLiteral("0/");
    }
}

// The row text of a letter row (rows 2 to 4) in the letter set in use.
QString LetterRow(int row)
{
    // The layout holds the top row at index 0 and then blocks of three rows, one block per letter
    // set; first is the index of the block's row 2. Native letters, and any mode not listed, take
    // the block at 1.
    const auto& layout = Language().SoftKeyboardLayout;
    int first = 1;
    switch (g_keyboard.KeyboardLetterMode) {
    case KeyboardLetters::SmallLatin:
        first = 4;
        break;
    case KeyboardLetters::CapitalLatin:
        first = 7;
        break;
    case KeyboardLetters::NativeCapitals:
        first = 10;
        break;
    default:
        break;
    }
    // Row 3 in capital Latin is 7 + 3 - 2 = 8. A row outside 2 to 4 would read from a neighbouring
    // block.
    return layout[std::size_t(first + row - 2)];
}

QString CharacterAt(const QString& row, int column)
{
    // Columns count from 1. Outside the row the result is empty, which KeyboardKeyPressed takes as
    // a press that types nothing.
    return column >= 1 && column <= row.size() ? row.mid(column - 1, 1) : QString();
}

}  // namespace

SoftKeyboardState& SoftKeyboard()
{
    return g_keyboard;
}

// Installed services are replaced by the placeholders too, so whoever installed them has to do it
// again; the letter set returns to small Latin.
void ResetSoftKeyboardState()
{
    g_keyboard = FreshState();
}

bool ExtraCharacterKBLine2Needed()
{
    const QString& language = Settings().LanguageName;
    return language == QLatin1String("Persian") ||
           (language == QLatin1String("Arabic") && g_keyboard.KeyboardLetterMode == KeyboardLetters::Native);
}

// The point becomes a row and a column, both from 1, and the pending action decides what they
// mean. Keys that act (backspace, Enter, the switches) return at once; the others leave their text
// in typed, which the last line puts between the two halves of the box's text.
void KeyboardKeyPressed(int x, int y)
{
    auto& services = g_keyboard.Services;
    services.ClearDetailPressed();
    if (Settings().KeyClickSound) {
        QApplication::beep();
    }
    // The pressed flag and the click come before this check, so they happen even when there is no
    // geometry yet; the check itself keeps the divisions below from dividing by zero.
    const SoftKeyboardGeometryState& g = Fonts().SoftKeyboardGeometry;
    if (g.KeyWidth <= 0 || g.KeyHeight <= 0) {
        return;
    }
    const int kw = g.KeyWidth;
    const KeyboardTextBox box = services.TextBox();
    const QString& text = box.text;
    // The caret reported may lie outside the text; clamped, it can safely split the text in two.
    const int caret = std::clamp(box.selStart, 0, int(text.size()));
    // The box written as typing writes it; the caret last, since the box's
    // change handling may move it.
    const auto write = [&services, &text](const QString& typed, int newCaret) {
        if (typed != text) {
            services.SetTextBoxText(typed);
        }
        services.SetTextBoxCaret(newCaret);
    };
    const QString pending = services.PendingMsgAction();
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    const bool logicalOrder = Language().EffectiveReverseTextMode == 1;
    // In a right-to-left layout with logical order the caret counts from
    // the text's end.
    const bool mirrored = pending == kKeyboard && rightToLeft && logicalOrder;
    // With "abcd" and caret 1, the mirrored split is "abc" and "d", the plain one "a" and "bcd".
    const QString left = mirrored ? text.left(text.size() - caret) : text.left(caret);
    const QString right = mirrored ? text.right(caret) : text.mid(caret);
    int row = y / g.KeyHeight + 1;

    QString typed;
    bool caretMoves = true;
    if (pending == kKeypad) {
        // The closing line under the last row is one pixel beyond it: with keys 30 high, y = 120
        // gives row 5, which counts as row 4.
        row = std::min(row, 4);
        const int column = x / kw + 1;
        if (row == 1 && column == 5) {
            if (left.isEmpty()) {
                return;
            }
            // The keypad is never mirrored, so the character before the caret goes and the caret
            // follows it; left being non-empty, caret - 1 is at least 0.
            write(left.chopped(1) + right, caret - 1);
            return;
        }
        // Enter covers the end of two rows, wider in the lower one; DrawNumericKeypad leaves the
        // line between them open there.
        if ((row == 3 && column >= 4) || (row == 2 && column >= 5)) {
            services.CloseKeyboard();
            return;
        }
        if (row == 4 && column >= 4) {
            ShowKeyboard(SoftKeyboardKind::Alphabetic, false);
            return;
        }
        typed = CharacterAt(KeypadRow(row), column);
    } else if (pending == kKeyboard) {
        row = std::min(row, 5);
        // Letter rows start at their own indents, and column 0 is whatever lies left of the
        // indent. With an indent of 15 and keys 30 wide, x = 10 is column 0 and x = 50 is column
        // 2.
        const int offset = g.RowOffsets[std::size_t(row - 1)];
        const int column = x < offset ? 0 : (x - offset) / kw + 1;
        const bool russian = Settings().LanguageName == QLatin1String("Russian");
        const auto& extra = Language().SoftKeyboardExtraKeys;
        if (row == 5) {
            // Mode 0 means no letter set was hit, as the sets start at 1. What is left over is the
            // space bar: columns 5 to 9, or 5 to 7 in Russian, where 8 and 9 choose the native
            // capitals.
            quint8 mode = 0;
            if (column >= 12) {
                ShowKeyboard(SoftKeyboardKind::Keypad, false);
                return;
            }
            if (column == 1 || column == 2) {
                mode = KeyboardLetters::SmallLatin;
            } else if (column == 3 || column == 4) {
                mode = KeyboardLetters::CapitalLatin;
            } else if (column == 10 || column == 11) {
                mode = KeyboardLetters::Native;
            } else if (russian && (column == 8 || column == 9)) {
                mode = KeyboardLetters::NativeCapitals;
            }
            if (mode != 0) {
                g_keyboard.KeyboardLetterMode = mode;
                // The highlight and the letters both depend on the mode just set, so the keys are
                // painted again.
                RepaintSoftKeyboard();
                return;
            }
            typed = QStringLiteral(" ");  // the space bar
            caretMoves = !rightToLeft;
        } else if (row == 1 && column == 13) {
            // Backspace: the character before the caret as the user sees it.
            if (rightToLeft && logicalOrder) {
                if (left.isEmpty()) {
                    return;
                }
                // The caret counts from the end here, so removing a character before it leaves its
                // number unchanged: "abcd" with caret 1 becomes "abd", still with caret 1.
                write(left.chopped(1) + right, caret);
            } else if (rightToLeft) {
                if (right.isEmpty()) {
                    return;
                }
                // Without logical order the character after the caret index is the one removed,
                // and the index stays: "abcd" with caret 1 becomes "acd".
                write(left + right.mid(1), caret);
            } else {
                if (left.isEmpty()) {
                    return;
                }
                write(left.chopped(1) + right, caret - 1);
            }
            return;
        } else if ((row == 2 && column >= (ExtraCharacterKBLine2Needed() ? 12 : 11)) || (row == 3 && column >= 12)) {
            // The Enter area, which begins one column later in row 2 when that row has its extra
            // key; DrawAlphaKeyboard shortens its line by the same test.
            services.CloseKeyboard();
            return;
        } else if (row == 1 && column == 1 && ArabicOrPersian()) {
            typed = extra[0];
        } else if (row == 2 && column == 0) {
            // The key in the indent of row 2. In rows 3 and 4 column 0 is the shift end, and no
            // branch gives it a text.
            typed = ArabicOrPersian() ? extra[2] : QStringLiteral("@");
        } else if (column >= 1) {
            typed = CharacterAt(row == 1 ? Language().SoftKeyboardLayout[0] : LetterRow(row), column);
        }
        // Native letters in a right-to-left layout go in after the caret, which stays put so that
        // the next letter lands on their left. The top row and Latin letters still move it, unless
        // mirrored.
        if (row >= 2 && row <= 4 && g_keyboard.KeyboardLetterMode == KeyboardLetters::Native && rightToLeft) {
            caretMoves = false;
        }
        // Counted from the end, the caret is not shifted by text put in before it: "abcd" with
        // caret 1 and a typed "x" gives "abcxd", and 1 still points before "d".
        if (mirrored) {
            caretMoves = false;
        }
    } else {
        return;
    }
    // A press on a blank part of a row, such as a shift end, leaves the box untouched and its
    // change handling unrun.
    if (typed.isEmpty()) {
        return;
    }
    write(left + typed + right, caretMoves ? caret + 1 : caret);
}

bool KeyboardDragAllowed(int x, int y)
{
    const SoftKeyboardGeometryState& g = Fonts().SoftKeyboardGeometry;
    if (g_keyboard.Services.PendingMsgAction() != kKeyboard || g.KeyWidth <= 0 || g.KeyHeight <= 0) {
        return false;
    }
    // Unlike a key press, the row is not clamped, so a point on the closing line does not count.
    if (y / g.KeyHeight + 1 != 4) {
        return false;
    }
    const int offset = g.RowOffsets[3];
    // The same column sum as in KeyboardKeyPressed: with an indent of 45 and keys 30 wide, x = 344
    // is column 10 and x = 345 is column 11, where the right end starts.
    return x < offset || (x - offset) / g.KeyWidth + 1 >= 11;
}

bool SetHebrewKeyboardLayout()
{
    return true;
}

bool SetEnglishKeyboardLayout()
{
    return true;
}

void MyKB_StateChanged(int state)
{
    auto& services = g_keyboard.Services;
    // The box is emptied by the quiet call, so its change handling does not take the clearing for
    // typing.
    if (state == 0 && services.TextBox().tag == QLatin1String("h") && services.UseHebrewInput()) {
        services.ClearTextBoxQuietly();
    }
}

namespace {

// All three channels are equal, so the colour is the same whichever end red is stored at.
constexpr qint32 kDarkGrey = 0x808080;

}  // namespace

// Draws the left edge of each key from firstX up to and including lastX, so the line at lastX
// closes the row. Characters fill the keys from the left, and keys past the row's text stay blank
// for marks drawn separately. Equal firstX and lastX give a single key.
void DrawKeyRow(OVCanvas& canvas, int y, int firstX, int lastX, int keyWidth, const QString& row)
{
    // A width of zero would keep the loop below from ever ending.
    if (keyWidth <= 0) {
        return;
    }
    const int kh = Fonts().SoftKeyboardGeometry.KeyHeight;
    const int textHeight = FoundationUi().TextHeight;
    int key = 0;
    for (int x = firstX; x <= lastX; x += keyWidth, ++key) {
        canvas.DrawVerticalLine(x, y, y + kh);
        if (key < row.size()) {
            const QString ch = row.mid(key, 1);
            // Halves are kept until the single rounding: a key at 30, 30 wide, with a character 7
            // wide gives 30 + 15 - 3.5 = 41.5, drawn at 42.
            const int cx = qRound(x + keyWidth / 2.0 - canvas.TextWidth(ch) / 2.0);
            const int cy = qRound(y + (kh - textHeight + 1) / 2.0 + 1);
            canvas.DrawText(cx, cy, ch, true);
        }
    }
}

// Column counts keys from 0 at the canvas's left edge. The extra pixel each way covers the key's
// closing lines. The caller's pen is put back, since the grid is drawn with it next; the brush
// stays dark grey.
void HighlightModeKey(OVCanvas& canvas, int column)
{
    const auto& g = Fonts().SoftKeyboardGeometry;
    const qint32 pen = canvas.PenColor();
    canvas.SetBrushColor(kDarkGrey);
    canvas.SetPenColor(kDarkGrey);
    canvas.DrawRectangle(column * g.KeyWidth, 4 * g.KeyHeight, 2 * g.KeyWidth + 1, g.KeyHeight + 1);
    canvas.SetPenColor(pen);
}

// The point (x, y) is the arrow's tip; the mark reaches 10 to the right, 6 up and 4 down from it.
void DrawEnterMark(OVCanvas& canvas, int x, int y)
{
    // A return arrow: up the right side, along the bottom, to a point.
    canvas.DrawLine(x + 10, y - 6, x + 10, y);
    canvas.DrawLine(x + 10, y, x, y);
    canvas.DrawLine(x, y, x + 4, y - 4);
    canvas.DrawLine(x, y, x + 4, y + 4);
}

void DrawShiftMark(OVCanvas& canvas, int x, int y, int width, int height)
{
    // An upward arrow outline centred on (x, y).
    const int top = y - height / 2;
    const int bottom = y + height / 2;
    // Whole-number halves: a width of 15 gives a head reaching 7 to each side and a stem reaching
    // 3.
    const int half = width / 2;
    const int stem = width / 4;
    canvas.DrawLine(x, top, x - half, y);
    canvas.DrawLine(x, top, x + half, y);
    canvas.DrawLine(x - half, y, x - stem, y);
    canvas.DrawLine(x + half, y, x + stem, y);
    canvas.DrawLine(x - stem, y, x - stem, bottom);
    canvas.DrawLine(x + stem, y, x + stem, bottom);
    canvas.DrawLine(x - stem, bottom, x + stem, bottom);
}

void DrawAlphaKeyboard(OVCanvas& canvas)
{
    const auto& g = Fonts().SoftKeyboardGeometry;
    const int kw = g.KeyWidth;
    const int kh = g.KeyHeight;
    const int width = g.KeyboardWidth;
    const bool extraKey = ExtraCharacterKBLine2Needed();
    const QString& language = Settings().LanguageName;
    const bool russian = language == QLatin1String("Russian");
    const auto& layout = Language().SoftKeyboardLayout;
    const auto& extra = Language().SoftKeyboardExtraKeys;
    canvas.SetPenColor(g_keyboard.Services.ChartColor(Settings().KeyboardLineColorIndex));
    const quint8 mode = g_keyboard.KeyboardLetterMode;
    // These columns count from 0, one less than the columns in KeyboardKeyPressed: the native
    // letters at 9 are the press columns 10 and 11.
    const int modeColumn = mode == KeyboardLetters::SmallLatin     ? 0
                           : mode == KeyboardLetters::CapitalLatin ? 2
                           : mode == KeyboardLetters::NativeCapitals ? 7
                                                                    : 9;
    // Painted before the lines and captions, which would otherwise be covered by the filled
    // rectangle.
    HighlightModeKey(canvas, modeColumn);
    for (int r = 0; r <= 5; ++r) {
        // The line between rows 2 and 3 stops short so that Enter reads as one key over both. With
        // keys 30 wide it ends 15 before the right edge when row 2 has its extra key, otherwise 45
        // before it.
        const int end = r == 2 ? width - (extraKey ? kw / 2 : kw * 3 / 2) : width;
        canvas.DrawHorizontalLine(r * kh, 0, end);
    }
    DrawKeyRow(canvas, 0, g.RowOffsets[0], width, kw, layout[0]);
    DrawLeftArrow(canvas, 12 * kw + 2, kh / 2, canvas.PenColor());
    // Multiplying before dividing keeps the half key: a width of 31 gives 713 / 2 = 356, where 23
    // / 2 taken first would give 341.
    DrawEnterMark(canvas, kw * 23 / 2 + 2, kh * 5 / 2);
    DrawShiftMark(canvas, kw * 3 / 4, kh * 7 / 2, kw / 2, kh / 2);
    DrawShiftMark(canvas, kw * 49 / 4, kh * 7 / 2, kw / 2, kh / 2);
    DrawKeyRow(canvas, kh, g.RowOffsets[1], extraKey ? width : width - kw, kw, LetterRow(2));
    DrawKeyRow(canvas, 2 * kh, g.RowOffsets[2], width - 2 * kw, kw, LetterRow(3));
    DrawKeyRow(canvas, 3 * kh, g.RowOffsets[3], width - kw * 3 / 2, kw, LetterRow(4));
    // The bounds of the function row's keys. The line at 7 splits the Russian capitals key off the
    // space bar; in other languages the bar runs on from 4 to 9.
    for (const int column : {2, 4, 7, 9, 11}) {
        if (column != 7 || russian) {
            canvas.DrawVerticalLine(column * kw, 4 * kh, 5 * kh);
        }
    }
    canvas.DrawVerticalLine(0, 0, 5 * kh);
    canvas.DrawVerticalLine(width, 0, 5 * kh);
    const bool arabicOrPersian = ArabicOrPersian();
    const QString atKey = arabicOrPersian ? extra[2] : QStringLiteral("@");
    canvas.DrawText(qRound(kw * 0.75 - canvas.TextWidth(atKey) / 2.0), kh + (kh - FoundationUi().TextHeight + 1) / 2 + 1,
                    atKey, true);
    const int captionY = (kh - 10) / 2 + 4 * kh;
    canvas.DrawText(6, captionY, QStringLiteral("abc"), true);
    canvas.DrawText(2 * kw + 6, captionY, QStringLiteral("ABC"), true);
    canvas.DrawText(11 * kw + 5, captionY, QStringLiteral("123"), true);
    if (arabicOrPersian || russian) {
        canvas.DrawText(9 * kw + 6, captionY - 1, extra[1], true);
        if (arabicOrPersian) {
            DrawKeyRow(canvas, 0, g.RowOffsets[0], g.RowOffsets[0], kw, extra[0]);
        }
        if (russian) {
            // Both Russian captions come from the same text, this one passed through
            // ShiftKeyboardRow.
            canvas.DrawText(7 * kw + 6, captionY - 1, ShiftKeyboardRow(extra[1]), true);
        }
    } else {
        // The Hebrew letters key, in the Hebrew face.
        const QString face = canvas.FontName();
        canvas.SetFontName(QStringLiteral("David"));
        canvas.DrawText(9 * kw + 6, captionY - 1, QStringLiteral("\u05d0\u05d1\u05d2"), true);
        // The face is put back because later painting on this canvas uses whatever face it is left
        // with.
        canvas.SetFontName(face);
    }
}

void DrawNumericKeypad(OVCanvas& canvas)
{
    const auto& g = Fonts().SoftKeyboardGeometry;
    const int kw = g.KeyWidth;
    const int kh = g.KeyHeight;
    const int width = g.KeypadWidth;
    canvas.SetPenColor(g_keyboard.Services.ChartColor(Settings().KeyboardLineColorIndex));
    for (int r = 0; r <= 4; ++r) {
        canvas.DrawHorizontalLine(r * kh, 0, r == 2 ? width - kw : width);
    }
    for (int r = 1; r <= 4; ++r) {
        // Rows 3 and 4 stop two keys short of the edge, leaving room for the wide part of Enter
        // and for the "abc" key; the line drawn last closes them on the right.
        DrawKeyRow(canvas, (r - 1) * kh, 0, r <= 2 ? width : width - 2 * kw, kw, KeypadRow(r));
    }
    DrawLeftArrow(canvas, 4 * kw + 2, kh / 2, canvas.PenColor());
    DrawEnterMark(canvas, kw * 7 / 2 + 2, kh * 5 / 2);
    canvas.DrawText(3 * kw + 6, 3 * kh + (kh - FoundationUi().TextHeight + 1) / 2, QStringLiteral("abc"), true);
    canvas.DrawVerticalLine(width, 0, 4 * kh);
}

namespace {

// The keyboard's size with its closing line: rows of keys and one pixel.
QSize KeyboardSize(bool alphabetic)
{
    const auto& g = Fonts().SoftKeyboardGeometry;
    // Lines stand at both 0 and the full width or height, hence the extra pixel: five rows of 30
    // need 151.
    return {(alphabetic ? g.KeyboardWidth : g.KeypadWidth) + 1, (alphabetic ? 5 : 4) * g.KeyHeight + 1};
}

// The background (the plain colour or the tiled picture), then the keys.
void PaintKeyboard(OVCanvas& canvas, bool alphabetic)
{
    const auto& services = g_keyboard.Services;
    const QSize size = KeyboardSize(alphabetic);
    if (Settings().KeyboardBackgroundMode == 1) {
        canvas.SetBackColor(services.ChartColor(Settings().KeyboardBackColorIndex));
        canvas.Cls();
    } else {
        services.TileBackground(canvas, 1, 1, size.width() - 1, size.height() - 1);
    }
    canvas.SetToRectangle();
    // Captions over a picture keep the picture around them.
    const bool transparent = canvas.FontTransparent();
    canvas.SetFontTransparent(true);
    if (alphabetic) {
        DrawAlphaKeyboard(canvas);
    } else {
        DrawNumericKeypad(canvas);
    }
    // The canvas's own setting is put back after the captions.
    canvas.SetFontTransparent(transparent);
    canvas.Refresh();
}

}  // namespace

void RepaintSoftKeyboard()
{
    OVCanvas* canvas = g_keyboard.Services.PopupCanvas();
    const QString pending = g_keyboard.Services.PendingMsgAction();
    // The canvas may be in use for something other than a keyboard; without this check a repaint
    // would draw keys over it.
    if (canvas != nullptr && (pending == kKeyboard || pending == kKeypad)) {
        PaintKeyboard(*canvas, pending == kKeyboard);
    }
}

namespace {

// Under or over the field the keys would hide the fields typed next and the
// window's OK and Cancel: beside the window the field's row stays in view,
// under or over it the whole window does. None when no place in the main
// window leaves it uncovered.
std::optional<QPoint> PlaceOutsideOwner(int fieldTop, int fieldLeft, QSize size)
{
    const auto& services = g_keyboard.Services;
    const std::optional<QRect> owner = services.TypedBoxOwner();
    if (!owner || owner->isEmpty()) {
        return std::nullopt;
    }
    constexpr int kGap = 2;
    const QRect area(0, 0, services.WindowScaleWidth(), services.WindowScaleHeight());
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow,
    // when the keyboard is larger than the window. No place passes the test below in that case.
    const int rowTop = std::clamp(fieldTop, 0, std::max(0, area.height() - size.height()));
    const int underLeft = std::clamp(fieldLeft, 0, std::max(0, area.width() - size.width()));
    // Tried in order: right, left, under, over. QRect's right() is the last pixel inside, hence
    // the + 1: an owner at 100, 200 wide, has right() 299, so the keyboard starts at 302 with two
    // pixels free between.
    const QPoint places[] = {
        {owner->right() + 1 + kGap, rowTop},
        {owner->left() - kGap - size.width(), rowTop},
        {underLeft, owner->bottom() + 1 + kGap},
        {underLeft, owner->top() - kGap - size.height()},
    };
    for (const QPoint& at : places) {
        if (area.contains(QRect(at, size))) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace

// The place is worked out first, then the canvas is placed and sized, then painted, since the
// painting fills that size. Without a canvas the placing and the pending action still go ahead.
// Any kind that is neither ByField nor Alphabetic shows the keypad.
void ShowKeyboard(int kind, bool nearTextBox, bool textField)
{
    auto& services = g_keyboard.Services;
    services.SetPanelPressed(false);
    if (kind == SoftKeyboardKind::ByField) {
        kind = textField ? SoftKeyboardKind::Alphabetic : SoftKeyboardKind::Keypad;
    }
    const auto& g = Fonts().SoftKeyboardGeometry;
    const bool alphabetic = kind == SoftKeyboardKind::Alphabetic;
    const int rows = alphabetic ? 5 : 4;
    const QSize size = KeyboardSize(alphabetic);
    int left = 0;
    int top = 0;
    OVCanvas* canvas = services.PopupCanvas();
    if (canvas != nullptr) {
        // Where it stands now (the user may have dragged it).
        left = canvas->geometry().x();
        top = canvas->geometry().y();
    }
    if (!nearTextBox && !alphabetic) {
        left = std::max(0, left);  // the keypad at the keyboard's place, never left of the window
    }
    if (nearTextBox) {
        const KeyboardTextBox box = services.TextBox();
        const int boxTop = box.top;
        // A box in the upper half of the screen gets the keyboard below it, clear of the box's
        // extra height; otherwise it goes above. For a box at 300 and five rows of 30, top is 149
        // and the closing line falls on 299, just over the box.
        if (CurrentLayoutWindowSize().screenHeight / 2 >= boxTop) {
            top = boxTop + LayoutMetrics().RowMetrics[1] + Fonts().FontRowFit + std::max(0, box.extraHeight);
        } else {
            top = boxTop - rows * g.KeyHeight - 1;
        }
        if (alphabetic) {
            left = 2;
        } else {
            left = services.CurrentFieldLeft().value_or(2);
            // Pulled left until the keypad and its closing pixel fit, but not past 0: a field at
            // 300 in a window 364 wide, with a keypad of 150, gives 213.
            left = std::max(0, std::min(left, services.WindowScaleWidth() - g.KeypadWidth - 1));
        }
        // A place clear of the owner window replaces the one just worked out; when there is none,
        // the place by the box stands.
        if (const auto beside = PlaceOutsideOwner(boxTop, left, size)) {
            left = beside->x();
            top = beside->y();
        }
    }
    TextDirectionServices().PlacePopupCanvas(left, top, size.width(), size.height());
    // From here on presses and repaints are handled for this keyboard, so switching between the
    // two needs no closing in between.
    services.SetPendingMsgAction(alphabetic ? kKeyboard : kKeypad);
    if (canvas != nullptr) {
        PaintKeyboard(*canvas, alphabetic);
        canvas->show();
        canvas->raise();
    }
}
