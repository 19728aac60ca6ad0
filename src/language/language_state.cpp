/*
 * Keeps the one shared language state; a reset also resets the text direction seams and the menu
 * captions.
 */
#include "language/language_state.h"

#include "foundation/dates.h"
#include "language/menu_captions.h"
#include "language/text_direction.h"

namespace {

LanguageState FreshState()
{
    LanguageState state;
    state.ThisVersionDate = DateSerial(2006, 12, 3);
    state.CurrentScreenType = [] { return qint32(0); };
    state.CurrentScreenSubType = [] { return qint32(0); };
    return state;
}

LanguageState g_language = FreshState();

}  // namespace

LanguageState& Language()
{
    return g_language;
}

void ResetLanguageState()
{
    // The table must be closed before the assignment below sets the handle to 0 and loses it.
    if (g_language.LanguageTableHandle != 0) {
        AFCoreDatabase::CloseDatabase(g_language.LanguageTableHandle);
    }
    g_language = FreshState();
    ResetTextDirectionSeams();
    ResetMenuCaptionsState();
}
