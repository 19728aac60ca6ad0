// The New command: on Payments and (with category sets) on Actions a popup
// of what may be created, elsewhere the new-record window at once.
#pragma once

inline constexpr int kNewOnPaymentsList = 4000;
inline constexpr int kCategorySetsList = 4001;

// The bottom bar's New button.
void NewRecordFromToolbar();
void NewRecordCommand();
// One of the ten category sets has both a name and a definition.
bool HasCategorySets();
bool IsScriptFontMingLiU();
