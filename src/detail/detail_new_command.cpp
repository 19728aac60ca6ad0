/*
 * Handles the New command by branching on the current screen type. Screen 9 gets a popup of four
 * fixed entries, screen 3 gets one built from the category sets in the settings, and every other
 * case opens the new-record window directly. Each popup is cleared first, then filled, then sized
 * and shown over the New button, with its list code stored in the focus state and the main window.
 * The popup branches return without creating a record.
 */
#include "detail/detail_new_command.h"

#include "detail/detail_lifecycle.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "language/fonts_state.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/popup_rows.h"
#include "shell/shell_state.h"

namespace {

constexpr int kCategorySetPairs = 10;
constexpr int kPopupWidth = 75;
constexpr int kWidePopupWidth = 80;

// The list opened from the New button stands on it.
void ShowAboveNewButton(int code)
{
    PlacePopupListAboveBar();
    DetailState().DetailFocus[0] = qint16(code);
    if (FrmMain* w = MainWindow()) {
        w->PopupListCode = code;
    }
    int left = BottomBarButtonLeft(3);
    int width = IsScriptFontMingLiU() ? kWidePopupWidth : kPopupWidth;
    FitPopupWidth(left, width);
    ShowPopupListAt(left, width);
}

void StartList()
{
    if (FrmMain* w = MainWindow()) {
        w->PopupList(0).clear();
    }
    SetPopupListDirection(0);
    // The widest command of the last popup must not size this one.
    Shell().PopupMaxTextWidth = 0;
}

}  // namespace

bool HasCategorySets()
{
    // Pair n occupies slots 2n - 1 and 2n, so n = 3 tests slots 5 and 6 and n = 10 ends at slot
    // 20. A half-filled pair does not count.
    const auto& sets = Settings().CategorySets;
    for (int n = 1; n <= kCategorySetPairs; ++n) {
        if (!sets[std::size_t(2 * n - 1)].isEmpty() && !sets[std::size_t(2 * n)].isEmpty()) {
            return true;
        }
    }
    return false;
}

bool IsScriptFontMingLiU()
{
    return Fonts().ScriptFontName == QLatin1String("MingLiU");
}

void NewRecordFromToolbar()
{
    // Must come before the call below; code that calls NewRecordCommand directly keeps the
    // sub-type in force.
    if (Shell().CurrentScreenType == 3) {
        Shell().CurrentScreenSubType = 0;
    }
    NewRecordCommand();
}

void NewRecordCommand()
{
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == 9) {
        StartList();
        AddPopupTextItem(61, 150, -3);
        AddPopupTextItem(61, 156, -4);
        AddPopupTextItem(61, 1, -1);
        AddPopupTextItem(61, 2, -2);
        ShowAboveNewButton(kNewOnPaymentsList);
        RestartPopupTimer();
        return;
    }
    if (screen == 3 && HasCategorySets()) {
        StartList();
        const auto& sets = Settings().CategorySets;
        for (int position = 1; position < 2 * kCategorySetPairs; position += 2) {
            if (!sets[std::size_t(position)].isEmpty()) {
                // The odd slot index goes along as the item's number, so set 3 carries 5 and
                // cannot clash with the negative number of the fixed entry.
                AddPopupItem(sets[std::size_t(position)], position);
            }
        }
        AddPopupTextItem(61, 150, -3);
        ShowAboveNewButton(kCategorySetsList);
        return;
    }
    DetailEditorState& d = DetailState();
    d.DetailCursor = 0;
    if (screen == 3) {
        d.ActionEntryKind = 1;
    }
    OpenNewRecordWindow();
}
