// Program state owned by the language tables.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>

#include <array>
#include <functional>

// The screens by their CurrentScreenType.
namespace ScreenType {
inline constexpr qint32 Accounts = 1;
inline constexpr qint32 Vendors = 2;
inline constexpr qint32 Actions = 3;
inline constexpr qint32 Categories = 4;
inline constexpr qint32 MyFavorites = 5;
inline constexpr qint32 Balances = 6;
inline constexpr qint32 FinanceValues = 7;
inline constexpr qint32 Persons = 8;
inline constexpr qint32 Payments = 9;
inline constexpr qint32 InternetSync = 14;
}  // namespace ScreenType

// The finance values screen's sub-screen of the provident-fund yields.
inline constexpr qint32 ProvidentFundYieldsSubScreen = 6;

// The number of common interface texts kept in UITexts.
inline constexpr int kUITextCount = 122;

struct LanguageState {
    // The open language table ("Rsc" & LanguageName of the program folder);
    // 0 while closed.
    AFCoreDatabase::Handle LanguageTableHandle = 0;
    // The common interface texts, refilled by LoadCommonTexts.
    std::array<QString, kUITextCount> UITexts;
    // The date a language table must carry as its text 50/100.
    double ThisVersionDate = 0;
    // The language UseEnglishResources put aside until
    // RestoreLanguageResources.
    QString SavedLanguageName;
    // The screen shown (CurrentScreenType), which chooses the section of
    // GetScreenText. The main window installs it; until then no screen is
    // shown (0).
    std::function<qint32()> CurrentScreenType;
    // The sub-screen of the shown screen (CurrentScreenSubType: the finance
    // series of the finance values screen, 6 its provident-fund yields),
    // installed beside CurrentScreenType; until then 0.
    std::function<qint32()> CurrentScreenSubType;

    // The order of right-to-left texts in force (ReverseTextModes): always
    // visual for a left-to-right language. Set by SetReverseTextMode.
    quint8 EffectiveReverseTextMode = 2;
    // True for a left-to-right language; set with EffectiveReverseTextMode.
    bool DisplayNeedsVisualOrder = true;

    // The soft keyboard's rows of keys, one character a key: [0] digits,
    // [1..3] the native letters, [4..6] Latin, [7..9] Latin capitals,
    // [10..12] native capitals (Russian).
    std::array<QString, 13> SoftKeyboardLayout;
    // Arabic, Persian and Russian: the top row's first key, the caption of
    // the native letter key, the key in place of "@".
    std::array<QString, 3> SoftKeyboardExtraKeys;
    // The letter form (TextEncodingType) of the open language table: [0] for
    // Hebrew, [1] for Russian; 0 until the re-encoding check reads it.
    std::array<qint32, 2> RscEncodingTypes{0, 0};
};

LanguageState& Language();
// Back to a fresh start: no table open, empty texts, this version's date.
void ResetLanguageState();
