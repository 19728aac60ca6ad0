/*
 * Turns a press at pixel x, y on the drawn keyboard into an edit of the text box. The pending
 * action selects the layout, "KB" for letters and "NKB" for the keypad, and any other action
 * ignores the press. KeyboardKeyPressed computes row and column, handles command keys first, then
 * looks the character up in the layout texts and inserts it at the caret. Text box, repaint and
 * keyboard switching are reached through replaceable Services, while KeyboardLetterMode keeps the
 * letter set between presses.
 */
#include "language/soft_keyboard.h"

#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"

#include <QApplication>

#include <algorithm>

namespace {

const QString kKeyboard = QStringLiteral("KB");
const QString kKeypad = QStringLiteral("NKB");

// The placeholders fetch the state through SoftKeyboard() at call time, because the local state
// built here is gone by then.
SoftKeyboardState FreshState()
{
    SoftKeyboardState state;
    auto& s = state.Services;
    s.PendingMsgAction = [] { return SoftKeyboard().PlaceholderPendingAction; };
    s.SetPendingMsgAction = [](const QString& action) { SoftKeyboard().PlaceholderPendingAction = action; };
    s.TextBox = []() -> KeyboardTextBox& { return SoftKeyboard().PlaceholderTextBox; };
    s.ShowKeyboardInPlace = [](int kind) {
        SoftKeyboard().PlaceholderPendingAction = kind == SoftKeyboardKind::Keypad ? kKeypad : kKeyboard;
    };
    s.CloseKeyboard = [] { SoftKeyboard().PlaceholderPendingAction.clear(); };
    s.Repaint = [] { ++SoftKeyboard().PlaceholderRepaints; };
    s.UseHebrewInput = [] { return false; };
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
    // Entry 0 is the top row, followed by three entries for each letter set: native from 1, small
    // Latin from 4, capital Latin from 7, native capitals from 10. Row 3 in capital Latin is 7 + 3
    // - 2 = entry 8.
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
    return layout[std::size_t(first + row - 2)];
}

// Columns count from 1. A column outside the row gives an empty string, which the caller takes as
// a press that types nothing.
QString CharacterAt(const QString& row, int column)
{
    return column >= 1 && column <= row.size() ? row.mid(column - 1, 1) : QString();
}

}  // namespace

SoftKeyboardState& SoftKeyboard()
{
    return g_keyboard;
}

void ResetSoftKeyboardState()
{
    g_keyboard = FreshState();
}

// When this is true, the closing key of row 2 begins at column 12 instead of 11, which frees
// column 11 for a character.
bool ExtraCharacterKBLine2Needed()
{
    const QString& language = Settings().LanguageName;
    return language == QLatin1String("Persian") ||
           (language == QLatin1String("Arabic") && g_keyboard.KeyboardLetterMode == KeyboardLetters::Native);
}

void KeyboardKeyPressed(int x, int y)
{
    auto& services = g_keyboard.Services;
    if (Settings().KeyClickSound) {
        QApplication::beep();
    }
    // Both sizes are divisors below, so a keyboard without a geometry ends the press here.
    const SoftKeyboardGeometryState& g = Fonts().SoftKeyboardGeometry;
    if (g.KeyWidth <= 0 || g.KeyHeight <= 0) {
        return;
    }
    const int kw = g.KeyWidth;
    KeyboardTextBox& box = services.TextBox();
    const QString& text = box.text;
    int caret = std::clamp(box.selStart, 0, int(text.size()));
    const QString pending = services.PendingMsgAction();
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    const bool logicalOrder = Language().EffectiveReverseTextMode == 1;
    // In a right-to-left layout with logical order the caret counts from
    // the text's end.
    const bool mirrored = pending == kKeyboard && rightToLeft && logicalOrder;
    // These are copies and must be taken before box.text is assigned, since text refers to that
    // same string. Mirrored example: with "abcde" and caret 2, left is "abc" and right is "de".
    const QString left = mirrored ? text.left(text.size() - caret) : text.left(caret);
    const QString right = mirrored ? text.right(caret) : text.mid(caret);
    int row = y / g.KeyHeight + 1;

    QString typed;
    bool caretMoves = true;
    if (pending == kKeypad) {
        row = std::min(row, 4);
        const int column = x / kw + 1;
        // Column 5 lies past the four characters of "123-" and acts as backspace. The keypad is
        // never mirrored, so a non-empty left means that the caret is at least 1.
        if (row == 1 && column == 5) {
            if (left.isEmpty()) {
                return;
            }
            box.text = left.chopped(1) + right;
            box.selStart = caret - 1;
            return;
        }
        if ((row == 3 && column >= 4) || (row == 2 && column >= 5)) {
            services.CloseKeyboard();
            return;
        }
        if (row == 4 && column >= 4) {
            services.ShowKeyboardInPlace(SoftKeyboardKind::Alphabetic);
            return;
        }
        typed = CharacterAt(KeypadRow(row), column);
    } else if (pending == kKeyboard) {
        row = std::min(row, 5);
        const int offset = g.RowOffsets[std::size_t(row - 1)];
        // Column 0 is the space left of a shifted row. With offset 10 and key width 20, x = 35
        // gives 25 / 20 + 1 = column 2.
        const int column = x < offset ? 0 : (x - offset) / kw + 1;
        const bool russian = Settings().LanguageName == QLatin1String("Russian");
        const auto& extra = Language().SoftKeyboardExtraKeys;
        if (row == 5) {
            // 0 means that no letter set was picked, so none of the KeyboardLetters values may be
            // 0. The columns left over, such as 5 to 7, form the space bar.
            quint8 mode = 0;
            if (column >= 12) {
                services.ShowKeyboardInPlace(SoftKeyboardKind::Keypad);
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
                services.Repaint();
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
                // The caret counts from the end here, so removing a character before it leaves
                // selStart unchanged.
                box.text = left.chopped(1) + right;
            } else if (rightToLeft) {
                if (right.isEmpty()) {
                    return;
                }
                // In visual order the preceding character of right-to-left text stands to the
                // right of the caret, so that one goes and the caret stays.
                box.text = left + right.mid(1);
            } else {
                if (left.isEmpty()) {
                    return;
                }
                box.text = left.chopped(1) + right;
                box.selStart = caret - 1;
            }
            return;
        } else if ((row == 2 && column >= (ExtraCharacterKBLine2Needed() ? 12 : 11)) || (row == 3 && column >= 12)) {
            services.CloseKeyboard();
            return;
        } else if (row == 1 && column == 1 && ArabicOrPersian()) {
            typed = extra[0];
        } else if (row == 2 && column == 0) {
            typed = ArabicOrPersian() ? extra[2] : QStringLiteral("@");
        } else if (column >= 1) {
            typed = CharacterAt(row == 1 ? Language().SoftKeyboardLayout[0] : LetterRow(row), column);
        }
        // A resting caret makes native letters grow leftwards: in visual order at caret 0, typing
        // A and then B gives "BA".
        if (row >= 2 && row <= 4 && g_keyboard.KeyboardLetterMode == KeyboardLetters::Native && rightToLeft) {
            caretMoves = false;
        }
        // Counted from the end, the caret already stands after the inserted text, so its number
        // must not change.
        if (mirrored) {
            caretMoves = false;
        }
    } else {
        return;
    }
    if (typed.isEmpty()) {
        return;
    }
    box.text = left + typed + right;
    box.selStart = caretMoves ? caret + 1 : caret;
}

// Dragging is allowed on row 4 beside its letters: left of the row's offset or from column 11 on.
// With offset 30 and key width 20 that is x below 30 or from 230. The size check must come first
// because both sizes are divisors.
bool KeyboardDragAllowed(int x, int y)
{
    const SoftKeyboardGeometryState& g = Fonts().SoftKeyboardGeometry;
    if (g_keyboard.Services.PendingMsgAction() != kKeyboard || g.KeyWidth <= 0 || g.KeyHeight <= 0) {
        return false;
    }
    if (y / g.KeyHeight + 1 != 4) {
        return false;
    }
    const int offset = g.RowOffsets[3];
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
    KeyboardTextBox& box = g_keyboard.Services.TextBox();
    if (state == 0 && box.tag == QLatin1String("h") && g_keyboard.Services.UseHebrewInput()) {
        // The flag is off while the text is emptied and then gets its earlier value back, so a box
        // that already had it off keeps it off.
        const bool handling = box.changeHandling;
        box.changeHandling = false;
        box.text.clear();
        box.changeHandling = handling;
    }
}
