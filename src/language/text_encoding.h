// Hebrew and Cyrillic letters as Unicode or as the 8-bit letters of the
// code pages 1255 and 1251, which form a language table holds, and Arabic and
// Persian letters in their contextual presentation forms.
#pragma once

#include <QString>

// The form a text's Hebrew or Cyrillic letters take (TextEncodingType).
namespace TextEncodingType {
inline constexpr qint32 CodePage = 1;  // 8-bit letters: Hebrew 224-250, Cyrillic 192-255
inline constexpr qint32 Unicode = 2;
}  // namespace TextEncodingType

// Each converter changes only its own letter range, so a text already in the
// target form passes unchanged and a conversion may safely run twice.
QString HebrewToUnicode(const QString& text);
QString UnicodeToHebrew(const QString& text);
QString RussianToUnicode(const QString& text);
QString UnicodeToRussian(const QString& text);

// The form of the open language table's letters, read from its probe text
// 1/0. Hebrew: Unicode when the probe begins or ends with final mem. Any
// language: 8-bit when its first character is below 256. An empty or missing
// probe counts as Unicode, so it never starts a conversion.
qint32 RscHebrewType();
qint32 RscTextType();

// A Hebrew or Russian language text brought to the form of the script font
// that draws it (ScriptFontHebrewType/ScriptFontRussianType against
// RscEncodingTypes); other languages' texts are left alone.
void MatchTextToFontEncoding(QString& text);

// Every Arabic and Persian letter in the presentation form its neighbours
// call for, lam-alef as one ligature; the order stays logical.
QString ShapeArabic(const QString& text);

// The converters and shaping behind DataStoreServices().
void InstallTextEncodingSeams();
