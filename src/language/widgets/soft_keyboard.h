// The program's own on-screen keyboards, which type into the detail
// window's text box at its caret: the alphabetic keyboard (pending action
// "KB": five rows and a function row of letter sets) and the numeric keypad
// ("NKB": four rows): what a press on them does, and how they are painted.
#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class OVCanvas;

namespace SoftKeyboardKind {
inline constexpr int ByField = 0;
inline constexpr int Alphabetic = 1;
inline constexpr int Keypad = 2;
}  // namespace SoftKeyboardKind

// The letter sets of the alphabetic keyboard (KeyboardLetterMode).
namespace KeyboardLetters {
inline constexpr quint8 SmallLatin = 1;
inline constexpr quint8 CapitalLatin = 2;
inline constexpr quint8 Native = 3;
inline constexpr quint8 NativeCapitals = 4;  // Russian
}  // namespace KeyboardLetters

// The detail window's text box as the keyboards read it.
struct KeyboardTextBox {
    QString text;
    int selStart = 0;  // the caret
    int top = 0;       // on the main window, as the popup canvas is placed
    // How much taller than one text row the box stands (the box of long
    // texts grows downward); a keyboard below it goes below that.
    int extraHeight = 0;
    QString tag;
};

struct SoftKeyboardState {
    quint8 KeyboardLetterMode = KeyboardLetters::SmallLatin;
    // Calls up into the message panel and the detail editor; placeholders
    // until they install their own.
    struct Seams {
        // The pending action of the message panel ("KB", "NKB" while a
        // keyboard is shown). Placeholder: kept here.
        std::function<QString()> PendingMsgAction;
        std::function<void(const QString&)> SetPendingMsgAction;
        // The detail text box read. Placeholder: PlaceholderTextBox.
        std::function<KeyboardTextBox()> TextBox;
        // Its text replaced as typing replaces it, so its change handling
        // runs; then its caret. Placeholders: PlaceholderTextBox.
        std::function<void(const QString& text)> SetTextBoxText;
        std::function<void(int caret)> SetTextBoxCaret;
        // The box emptied with its change handling off for that moment.
        // Placeholder: PlaceholderTextBox emptied.
        std::function<void()> ClearTextBoxQuietly;
        // Closes the keyboard shown (its Enter key). Placeholder: no pending
        // action.
        std::function<void()> CloseKeyboard;
        // The message panel's pressed flag (a keyboard shown starts
        // unpressed) and the detail window's (a key press clears it).
        // Placeholders: kept here.
        std::function<void(bool)> SetPanelPressed;
        std::function<void()> ClearDetailPressed;
        // Whether the detail field being typed runs right to left.
        // Placeholder: no.
        std::function<bool()> UseHebrewInput;
        // The popup canvas the keyboards are drawn on (placed through
        // TextDirectionServices().PlacePopupCanvas). Placeholder: none.
        std::function<OVCanvas*()> PopupCanvas;
        // A colour of the chart colour table (1 to 12). Placeholder: black
        // lines (9 and up) on white (below 9).
        std::function<qint32(int number)> ChartColor;
        // The left edge of the detail field being typed, on the main window
        // (its DetailFieldTable entry plus DetailedCanvasLeft); none when no
        // field is current. Placeholder: none.
        std::function<std::optional<int>()> CurrentFieldLeft;
        // The main window's scale width and height. Placeholders: the
        // start-up 364 and 343.
        std::function<int()> WindowScaleWidth;
        std::function<int()> WindowScaleHeight;
        // The window the text box is typed in (the detail window), on the
        // main window; none when none is shown. Placeholder: none.
        std::function<std::optional<QRect>()> TypedBoxOwner;
        // The keyboard picture tiled over the canvas inside the rectangle.
        // Placeholder: nothing is drawn.
        std::function<void(OVCanvas& canvas, int x1, int y1, int x2, int y2)> TileBackground;
    } Services;
    QString PlaceholderPendingAction;
    KeyboardTextBox PlaceholderTextBox;
    bool PlaceholderPanelPressed = false;
    bool PlaceholderDetailPressed = false;
};

SoftKeyboardState& SoftKeyboard();
void ResetSoftKeyboardState();

// Shows a keyboard (SoftKeyboardKind; ByField chooses by the field being
// typed): placed near the text box, or where it was (dragged) when not.
void ShowKeyboard(int kind, bool nearTextBox, bool textField = true);
// The keyboard shown painted again over its background, as it stands
// (after a change of letter set).
void RepaintSoftKeyboard();
// The painters, at the canvas's own operations.
void DrawAlphaKeyboard(OVCanvas& canvas);
void DrawNumericKeypad(OVCanvas& canvas);
void DrawKeyRow(OVCanvas& canvas, int y, int firstX, int lastX, int keyWidth, const QString& row);
void HighlightModeKey(OVCanvas& canvas, int column);
void DrawEnterMark(OVCanvas& canvas, int x, int y);
void DrawShiftMark(OVCanvas& canvas, int x, int y, int width, int height);

// True for Persian, and for Arabic with native letters: the second row has
// one key more and the Enter area starts a column later.
bool ExtraCharacterKBLine2Needed();
// A mouse-down at (x, y) on the keyboard shown (pending "KB" or "NKB").
void KeyboardKeyPressed(int x, int y);
// Whether a press at (x, y) may drag the keyboard: only the alphabetic
// keyboard, only from the two shift ends of row 4.
bool KeyboardDragAllowed(int x, int y);
// The system's keyboard layout cannot be switched from a program here:
// these do nothing and succeed.
bool SetHebrewKeyboardLayout();
bool SetEnglishKeyboardLayout();
// The outside keyboard component's state; nothing raises it on this system.
void MyKB_StateChanged(int state);
