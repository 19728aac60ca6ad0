/*
 * Puts the subsystems back to their starting state by calling their resets in a fixed order, from
 * the foundation up to the shell. Subsystems above the shell register a function pointer instead,
 * so this code needs no include of theirs.
 */
#include "shell/program_state.h"

#include "shell/message_actions.h"
#include "shell/button_bars.h"
#include "shell/message_panel.h"
#include "shell/list_drawing.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/widgets_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/widgets/soft_keyboard.h"
#include "lookups/lookups_state.h"
#include "money/money_state.h"
#include "textconversion/stored_texts.h"

#include <algorithm>
#include <vector>

namespace {
// Wiring, not program state: which upper subsystems take part.
std::vector<void (*)()>& UpperResets()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a live list.
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void AddProgramStateReset(void (*reset)())
{
    auto& resets = UpperResets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
}

void ResetAllProgramState()
{
    ResetFoundationState();
    ResetFoundationUiState();
    ResetFoundationWidgetsState();
    ResetDataStoreState();
    ResetLanguageState();
    ResetSoftKeyboardState();
    ResetFontsState();
    ResetSettingsState();
    ResetMoneyState();
    ResetLookupsState();
    InstallTextConversion();
    ResetShellState();
    ResetShellSeams();
    ResetMessagePanelState();
    ResetMessageAnswers();
    ResetButtonBarState();
    ResetListDrawingState();
    ResetSettingsScreensState();
    // The list itself is not cleared, so registrations last through later resets. A reset must not
    // register another one here: growing the vector would invalidate this loop.
    for (void (*reset)() : UpperResets()) {
        reset();
    }
}
