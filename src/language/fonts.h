// Fonts and character sets: recognising a font again from run to run (its
// face, its code and a pattern of glyph coverage and widths), the font and
// size lists of the options, the language's default fonts, the character
// set of the window's controls, and the sizes the painters derive from the
// font. Fonts are handles of the runtime's font manager
// (platform/runtime/font_manager.h); state in Fonts() (fonts_state.h).
#pragma once

#include "platform/ui/list_control.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <span>


// The face table: for each face the program names (the Windows faces of
// its layouts and of the languages' defaults), the faces this system draws
// it in, best first. Every font the program asks of Qt by one of those
// names goes through it, so fontconfig never swaps in a look-alike that
// happens to be installed; so must every comparison with those names.
struct FaceTableRow {
    const char* named;
    std::array<const char*, 3> choices;  // the unused ones null
};
std::span<const FaceTableRow> FaceTable();

// The face this system has for a face the program names: the row's first
// choice that is installed (the first when none is); a name the table does
// not know is itself.
QString PlatformFaceName(const QString& faceName);
// The families to ask Qt for, in order: the installed choices of the face's
// row (the name itself when not in the table), then DejaVu Sans, which
// draws the characters a face lacks, then, under a Chinese, Japanese or
// Korean interface, that language's CJK face when installed.
QStringList PlatformFaceFamilies(const QString& faceName);
// The face a CJK interface language draws its own script in (its region's
// forms of the Han characters); empty for the other languages.
QString CjkFaceOf(const QString& languageName);
// Whether the system has the face (the tests can answer instead).
bool SystemHasFace(const QString& face);
// A QFont of those families at the size in points.
QFont PlatformFont(const QString& faceName, double pointSize);
// The first choices of the table that are not installed, once each: the
// start-up reports them.
QStringList MissingFaces();
// Replaces the check of an installed face (nullptr: Qt's font database).
void SetFaceCheckForTest(bool (*installed)(const QString& face));

// A font of the face (through PlatformFaceName) at the size in points.
qint32 CreateNamedFont(const QString& faceName, double pointSize, qint32 hint1 = 0, qint32 hint2 = 0);

bool IsScalableFont(qint32& font);
void MeasureMj(qint32 font, int& width, int& height);
void FillFontsList(platform::ListControl& list, bool clear, const QString& currentEntry);
void FillFontSizesList(platform::ListControl& list, bool clear, qint32& font, const QString& currentSize);
// Four "1"/"0": digits, capitals, small letters, Hebrew letters (the last
// tested at size 15, which the font keeps).
QString FontCoverage(qint32& font);
// Width of "a", "#", width of alef, at size 15 in this font.
QString FontWidthSignature(qint32& font);
qint32 FontCode(qint32 font);
qint32 HebrewFontType(qint32& font);
qint32 RussianFontType(qint32& font);
bool FontExists(const QString& faceName, double pointSize);
bool FontShowsText(qint32 font, const QString& text);
bool FindFontByChoice(qint32& font, const QString& faceName, double pointSize, qint32 code,
                      const QString& pattern);
bool FontCodeMatches(qint32 font, qint32 code);
bool FontMatchesPattern(qint32 font, const QString& pattern);
void SaveFontChoice(qint32 font, QString& faceName, qint16& pointSize, QString& pattern, qint32& code,
                    qint32 settingId);
double SafeGetFontSize(qint32 font);
quint8 ClampedFontSize(qint32 font);

// The character set a language's controls are given (0 when none is
// named).
qint32 LanguageCharacterSet(const QString& languageName);

void SetDetailTextBoxFont();
void SetLanguageFonts();
void SelectDisplayFonts();
void ChangeFont();
void SetBottomBarLayout();
bool CheckFontHeight(qint32 font);
void WarnWindowsCodePage();
// Keyboard 234 wide, keypad 90 wide, keys 18 x 20, row offsets 0, 27, 0, 27, 0.
void SetDefaultKeyboardSize();
void SetKeyboardKeySize();
