// Switching the interface language while the program runs: the whole main
// window takes its texts, fonts, keyboard rows and direction from the new
// language table, and the user is asked whether to sort the categories by
// their new names.
#pragma once

// Switches the window over to Settings().LanguageName, which the caller has
// already stored. The screen itself is not redrawn: that is the caller's.
void ApplyLanguageChange();

// Every screen type's detail page 0 counts as not laid out, so that the next
// opening of the detail window lays it out again.
void ResetDetailLayoutCache();
