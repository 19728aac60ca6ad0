/*
 * Draws a four-column keypad into a field's box and turns a press at a column and row into an edit
 * of the text box over field 245. KeypadInput focuses that field, has the box shown if it is
 * hidden, sends its text and caret through ApplyKeypadKey and writes both back. KeyLabel and
 * ApplyKeypadKey hold the key arrangement separately, so a change to one needs the same change in
 * the other, or the labels no longer match what the keys do.
 */
#include "detail/detail_keypad.h"

#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "foundation/clock.h"
#include "foundation/color_values.h"
#include "foundation/rounding.h"
#include "foundation/widgets/canvas.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace {

constexpr int kKeypadTextField = 245;
constexpr int kSignedDecimal = 1;
constexpr int kWholeNumber = 2;
constexpr int kMonth = 3;
constexpr int kYear = 4;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double x)
{
    return int(RoundHalfEven(x));
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The label of a key, and whether it is one of the grey function keys.
QString KeyLabel(int mode, int column, int row, int year, bool& function)
{
    function = false;
    if (mode == kMonth) {
        return QString::number(4 * row + column + 1);
    }
    if (mode == kYear) {
        // Two digits that wrap at the century: in 2098, column 3 of row 0 reads 01, as (98 + 3) %
        // 100 is 1.
        return TwoDigits((year % 100 + 4 * row + column) % 100);
    }
    if (column < 3) {
        return QString::number(column + 3 * row + 1);
    }
    // Column 3 holds C in row 0, the mode's own key in row 1 and the digit 0 in row 2, which is
    // not a function key and so stays white.
    if (row == 2) {
        return QStringLiteral("0");
    }
    function = true;
    if (row == 0) {
        return QStringLiteral("C");
    }
    return mode == kSignedDecimal ? QStringLiteral(". / -") : QStringLiteral("CE");
}

}  // namespace

void ApplyKeypadKey(int mode, int column, int row, int year, QString& text, int& caret)
{
    // Clamped first, since QString::insert pads with spaces when the position lies past the end.
    caret = std::clamp(caret, 0, int(text.size()));
    if (mode == kMonth) {
        // Month and year keys replace the text: column 1 of row 2 gives 4 * 2 + 1 + 1 = 10.
        text = QString::number(4 * row + column + 1);
        caret = int(text.size());
        return;
    }
    if (mode == kYear) {
        // Counted in full years, so the keys go on past 2099.
        text = QString::number(year + 4 * row + column);
        caret = int(text.size());
        return;
    }
    if (mode != kSignedDecimal && mode != kWholeNumber) {
        return;
    }
    QString key;
    if (column < 3) {
        key = QString::number(column + 3 * row + 1);
    } else if (row == 2) {
        key = QStringLiteral("0");
    } else if (row == 0) {
        if (!text.isEmpty()) {
            // The last character goes, wherever the caret stands; the caret moves only if it would
            // lie past the end.
            text.chop(1);
            caret = std::min(caret, int(text.size()));
        }
        return;
    } else if (mode == kWholeNumber) {
        text.clear();
        caret = 0;
        return;
    } else if (!text.contains(QLatin1Char('.'))) {
        // The first press types the point; once the text holds one, the key switches the sign. So
        // 5 becomes 5. and then -5. and then 5. again.
        key = QStringLiteral(".");
    } else {
        if (text.startsWith(QLatin1Char('-'))) {
            text.remove(0, 1);
            // The caret shifts with the sign, so it stays between the same characters.
            caret = std::max(caret - 1, 0);
        } else {
            text.prepend(QLatin1Char('-'));
            ++caret;
        }
        return;
    }
    text.insert(caret, key);
    caret += int(key.size());
}

void KeypadInput(int mode, int column, int row)
{
    DetailState().DetailFocus[0] = kKeypadTextField;
    FrmMain* w = MainWindow();
    if (w == nullptr || w->AFTextboxDetailed == nullptr) {
        return;
    }
    QPlainTextEdit* box = w->AFTextboxDetailed;
    if (!box->isVisible()) {
        DetailServices().ShowFieldTextBox(kKeypadTextField);
    }
    QString text = box->toPlainText();
    int caret = box->textCursor().position();
    ApplyKeypadKey(mode, column, row, Today().year(), text, caret);
    // Unchanged text is not set again, because setPlainText signals a change and clears the undo
    // history.
    if (text != box->toPlainText()) {
        box->setPlainText(text);
    }
    QTextCursor cursor = box->textCursor();
    // Setting the text sends the cursor to the start, so the caret is put back last.
    cursor.setPosition(std::clamp(caret, 0, int(text.size())));
    box->setTextCursor(cursor);
}

void DrawKeypad(int mode, int left, int top, int right, int bottom)
{
    OVCanvas& c = DetailCanvas();
    const int cw = Round((right - left) / 4.0);
    const int rh = Round((bottom - top) / 3.0);
    // Year mode draws two rows, eight years from this one. Rows are still a third of the box high,
    // so the bottom third stays free.
    const int rows = mode == kYear ? 2 : 3;
    // An unset level function counts as no colour, and the white keys then get a dark grey
    // outline.
    const bool colour = Shell().DisplayColorLevel && Shell().DisplayColorLevel() >= 3;
    const int year = Today().year();
    // Kept so that the canvas leaves with the font transparency it came with.
    const bool transparent = c.FontTransparent();
    c.SetFontTransparent(true);
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < 4; ++col) {
            bool function = false;
            const QString label = KeyLabel(mode, col, r, year, function);
            c.SetBrushStyle(0);
            if (function) {
                c.SetBrushColor(Shell().LightGreyColor);
                c.SetPenColor(Shell().LightGreyColor);
            } else {
                c.SetBrushColor(RGB(255, 255, 255));
                c.SetPenColor(colour ? RGB(255, 255, 255) : Shell().DarkGreyColor);
            }
            c.DrawEllipse(left + cw * col + 4, top + rh * r + 4, cw - 8, rh - 8);
            c.SetPenColor(RGB(0, 0, 0));
            c.DrawText(Round(left + cw * col + cw / 2.0 - c.TextWidth(label) / 2.0),
                       Round(top + rh * r + (rh - 10) / 2.0 + 1), label, true);
        }
    }
    c.SetFontTransparent(transparent);
}

void DrawKeypadField(int index)
{
    const DetailEditorState& s = DetailState();
    const DetailPage& page = Page(s.DetailFocus[1]);
    const DetailField& f = Fld(index);
    // Field edges are page coordinates: with Top 40 and ScrollOffset 100, a field at 120 is drawn
    // at 60.
    const int offset = page.Top - page.ScrollOffset;
    DrawKeypad(f.ValueType, f.Left, f.Top + offset, f.Right, f.Bottom + offset);
}
