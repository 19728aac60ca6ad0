// The interface languages: the twenty names, the three that run right to
// left, the list that offers them, the messages when a language cannot be
// used, the short switch to the English table and back, and the defaults a
// language gives to the keyboard and character-width settings.
#pragma once

#include "platform/ui/list_control.h"

#include <QString>
#include <QStringList>

// The twenty languages in the order of the language list (numbered 1 to 20
// by that order).
const QStringList& LanguageNames();
// "Arabic", "Hebrew" and "Persian" (exact names).
bool IsRightToLeftLanguage(const QString& languageName);
// The direction marks the language's locale writes before a minus sign:
// a left-to-right mark in Hebrew and Persian (the minus at the left), an
// Arabic letter mark in Arabic (the minus first, at the right); none in a
// left-to-right language.
QString NegativeSignMarks(const QString& languageName);

// Adds the twenty names (ItemData -1), selecting the current one.
void FillLanguagesList(platform::ListControl& list, bool clear, const QString& currentLanguage);

void LanguageUnavailableMsg(const QString& languageName);
void RscFileMissingMsg(const QString& languageName);
void RscFileInvalidMsg(const QString& languageName);

// Makes the English table the open one (read-only) until
// RestoreLanguageResources; ends the program when it is missing.
void UseEnglishResources();
// Reopens the table of the language put aside (mode 3); its result.
bool RestoreLanguageResources();

// Gives KeyboardMode and CharacterWidthMode their language's default when
// they hold 0, and Foundation().InterfaceCodePage the language's code page.
void SetLanguageDefaults();

// The single-byte Windows code page of a language's character set: 1255
// Hebrew, 1256 Arabic and Persian, 1251 Russian, 1253 Greek, 1250 Polish,
// 1252 every other (the double-byte ones included, which have none).
int InterfaceCodePageOf(const QString& languageName);

// Whether a language picked by the user can be used: a language without a
// table yet, or whose table is missing or old, gets its message and False.
bool CheckChosenLanguage(const QString& languageName);
// The same test without a message: a known language whose table is there
// and current.
bool LanguageTableReady(const QString& languageName);
// Opens the table of LanguageName (mode 3, sorted). A missing or old table
// gets its message and the interface falls back to English (LanguageName
// becomes "English"); without an English table the program ends as in
// UseEnglishResources. True when the chosen language's own table is open.
bool OpenLanguageOrEnglish();
// Closes the language table when it is open.
void CloseLanguageTable();
