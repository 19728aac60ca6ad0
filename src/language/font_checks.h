// Whether the program can show an interface language: the name is one it
// has a table for, the table is there and current, and the language's own
// script has a font. Each refusal tells the user why first.
#pragma once

#include <QString>

// True when a Hebrew face is installed ("David", else "Arial CMF", each
// through the face table); otherwise the missing-font message and False.
bool CheckHebFont();
// True when a face that draws the script is installed: DejaVu Sans for
// Arabic and Persian, the language's CJK face (CjkFaceOf) for Japanese,
// Chinese ("Chinese" or "ChineseSim") and Korean; otherwise the
// missing-font message and False.
bool CheckArabicFont();
bool CheckJapaneseFont();
bool CheckChineseFont(const QString& languageName = QStringLiteral("Chinese"));
bool CheckKoreanFont();
// "The <name> font was not found. To download a(n) <name> font please refer
// to <site>/<page>".
QString CheckFontMsg(const QString& languageName, const QString& page);
// The checks of a chosen language in order: a known name with a table, its
// table present and current (CheckChosenLanguage), then the script's font.
// Each refusal has shown its message.
bool LanguageCanBeShown(const QString& languageName);
// The font check alone of the languages with their own script (True for
// the others).
bool LanguageFontPresent(const QString& languageName);
