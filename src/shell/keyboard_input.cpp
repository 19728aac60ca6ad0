/*
 * Translates Qt keys and modifiers into Windows key codes and shift bits, and acts on such codes
 * for the main window. FormKeyDown sends the arrow keys to the chart period or the paging buttons
 * and the page keys to the date shown, and it marks the detail text box with a tag for certain
 * other keys. DetectDateOrder stands apart from the keys: at startup it reads the system's short
 * date format into the shared date settings.
 */
#include "shell/keyboard_input.h"

#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_actions.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// X11 key symbols of the two Alt keys.
constexpr quint32 kKeysymAltLeft = 0xffe9;
constexpr quint32 kKeysymAltRight = 0xffea;

void SetDetailTextTag(const char* tag)
{
    MainWindow()->AFTextboxDetailed->setProperty("Tag", QString::fromLatin1(tag));
}

// The Payments month one step back or forward, shown from its first day.
void MovePaymentsMonth(int step)
{
    ListPageState& page = ListPage();
    // Worked out as an int so that 0 and 13 can be seen before the month is stored. One step back
    // from January 2024 gives month 0, which becomes December 2023. Only single steps wrap
    // correctly.
    int month = page.PaymentsMonth + step;
    int year = page.PaymentsYear;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    page.PaymentsMonth = quint8(month);
    page.PaymentsYear = year;
    ShellServices().ShowPaymentsMonth(2, DateSerial(year, month, 1));
    ShellServices().RedrawTitleLine();
}

// On the Balances screen the step moves the date itself, on Payments a whole month; other screens
// ignore the page keys.
void PageDate(int step)
{
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == ScreenType::Balances) {
        ListPage().BalanceDate += step;
        ShowScreen();
    } else if (screen == ScreenType::Payments) {
        MovePaymentsMonth(step);
    }
}

// The paging button whose arrow points to the key's side: right to left
// the next page's button stands at the left, its arrow pointing left.
int PagingButtonOnSide(bool left)
{
    // Left to right, the left side gives button 2 and the right side 7; right to left the two
    // change places.
    return left != FoundationUi().RightToLeftLayout ? 2 : 7;
}

}  // namespace

int WindowsKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    // Qt's values for letters and digits equal the Windows codes, such as 65 for A, so they pass
    // unchanged. Keypad digits have codes of their own: keypad 5 gives 96 + 5 = 101.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        if ((event.modifiers() & Qt::KeypadModifier) && key <= Qt::Key_9) {
            return 96 + (key - Qt::Key_0);
        }
        return key;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // F5 gives 112 + 4 = 116.
        return 112 + (key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, but Windows has one code for the key.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        // Qt gives both Alt keys the same value, so the native key symbol tells them apart: 165
        // for the right one, otherwise 164.
        return event.nativeVirtualKey() == kKeysymAltRight ? 165 : 164;
    case Qt::Key_AltGr:
        return 165;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        // The main-row plus shares 187 with the equals sign, as both sit on one key of the US
        // layout; the keypad plus is a separate key.
        return (event.modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus:
        return (event.modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period:
        return (event.modifiers() & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash:
        return (event.modifiers() & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_Backslash:
        return 220;
    case Qt::Key_BracketRight:
        return 221;
    case Qt::Key_Apostrophe:
        return 222;
    default:
        // 0 stands for a key without a code in this table.
        return 0;
    }
}

// Shift is 1, Control 2 and Alt 4, added together: Control+Shift gives 3.
int WindowsShiftState(Qt::KeyboardModifiers modifiers)
{
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
           ((modifiers & Qt::AltModifier) ? 4 : 0);
}

void FormKeyDown(int keyCode, int)
{
    FrmMain* window = MainWindow();
    if (window == nullptr) {
        return;
    }
    FrmMain& w = *window;
    const ShellState& s = Shell();
    ShellSeams& up = ShellServices();
    if (s.CurrentScreenType == ShellScreen::WizardPage && WizardState().Kind == 25) {
        return;
    }
    QPlainTextEdit& box = *w.AFTextboxDetailed;
    // For these two options the box shows the code of the pressed key, so F5 puts 116 there. The
    // left Alt key (164) is left out. The key then still goes through the switch below.
    if (s.CurrentScreenType == ShellScreen::Options && IsDetailedCanvasVisible() && !box.isHidden() &&
        (w.EditedOptionID == 225 || w.EditedOptionID == 227) && keyCode != 164) {
        // Waiting events run first, so anything they put in the box is replaced by the number.
        QCoreApplication::processEvents();
        box.setPlainText(QString::number(keyCode));
    }
    switch (keyCode) {
    case 8:
    case 46:
        // With Hebrew input the caret moves one character to the right, and the tag "d" marks a
        // deleting key; other keys that reach the default branch below get "c".
        if (up.UseHebrewInput()) {
            QTextCursor caret = box.textCursor();
            caret.movePosition(QTextCursor::Right);
            box.setTextCursor(caret);
            SetDetailTextTag("d");
        }
        return;
    case 37:
        MarkPagingTipSeen();
        if (IsChartScreen()) {
            up.ShiftPeriod(0);
        } else {
            // The click is passed as a position, one pixel right of the button's left edge. Going
            // through the button's own handler keeps key and mouse paging alike.
            up.ToolbarButtonClick(BottomBarButtonLeft(PagingButtonOnSide(true)) + 1);
        }
        return;
    case 39:
        MarkPagingTipSeen();
        if (IsChartScreen()) {
            up.ShiftPeriod(s.ListWidth);
        } else {
            up.ToolbarButtonClick(BottomBarButtonLeft(PagingButtonOnSide(false)) + 1);
        }
        return;
    case 33:
        PageDate(-1);
        return;
    case 34:
        PageDate(1);
        return;
    default:
        // Digits leave the tag as it was.
        if (keyCode >= 48 && keyCode <= 59) {
            return;
        }
        SetDetailTextTag("c");
        return;
    }
}

void DetectDateOrder()
{
    // Day 11, month 12 and year 13 all differ and have two digits, so the start of the text shows
    // which part comes first, with or without leading zeros in the format.
    const QString text = Shell().SystemShortDate(DateSerial(2013, 12, 11));
    FoundationState& f = Foundation();
    if (text.contains(QLatin1Char('/'))) {
        f.DateSeparator = QStringLiteral("/");
    } else if (text.contains(QLatin1Char('.'))) {
        f.DateSeparator = QStringLiteral(".");
    } else if (text.contains(QLatin1Char('-'))) {
        f.DateSeparator = QStringLiteral("-");
    } else {
        f.DateSeparator = QStringLiteral("/");
    }
    // "11.12.2013" gives order 1, "12/11/2013" order 2 and "2013-12-11" order 3. Any other
    // beginning, such as a weekday name, leaves the earlier order in place.
    if (text.startsWith(QStringLiteral("11"))) {
        f.DateOrder = 1;
    } else if (text.startsWith(QStringLiteral("12"))) {
        f.DateOrder = 2;
    } else if (text.startsWith(QStringLiteral("13")) || text.startsWith(QStringLiteral("2013"))) {
        f.DateOrder = 3;
    }
}
