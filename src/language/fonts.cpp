/*
 * Maps the face names used by the program to faces installed here, and finds, measures and saves
 * the fonts the screens draw with. SetLanguageFonts sets the language's defaults,
 * SelectDisplayFonts finds the saved fonts or creates them from those defaults, and ChangeFont
 * hands the result to the window and derives layout sizes from it. Each step reads what the one
 * before left in the shared Fonts() state, so they have to run in that order. Saved fonts are
 * recognised by name, a packed code and a pattern of glyph coverage and widths.
 */
#include "language/fonts.h"

#include "datastore/datastore_seams.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/error_report.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/languages.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "platform/runtime/font_manager.h"
#include "platform/runtime/system_info.h"
#include "platform/ui/messagebox.h"

#include <QFontDatabase>

#include <algorithm>
#include <array>

namespace {

using platform::FontManagerService;

// One size for the width measurements, so that the results for a font compare whatever size it is
// in use at.
constexpr double kProbeSize = 15;
constexpr char16_t kAlef = 0x05D0;
// The Hebrew letters the 8-bit codes 224 to 250 stand for (code page 1255):
// coverage asks whether the font draws Hebrew, which here is Unicode.
constexpr char32_t kFirstHebrewLetter = 0x05D0;
// Code 224 + n is U+05D0 + n, so 250 gives U+05EA, 26 letters on.
constexpr char32_t kLastHebrewLetter = 0x05EA;

// The faces this system draws in for the faces the program names, best
// first: metric-compatible Liberation faces where they exist (the layouts
// were made for those widths), culmus for Hebrew, DejaVu for the scripts
// Liberation lacks. A later choice stands in only when the ones before it
// are not installed.
constexpr std::array<FaceTableRow, 9> kFaceTable{{
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Tahoma", {"Liberation Sans", "DejaVu Sans"}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
    {"David", {"David CLM", "DejaVu Sans"}},
    {"Arial CMF", {"Liberation Sans", "DejaVu Sans"}},
    {"AGHlvCyrillic CMF", {"Liberation Sans", "DejaVu Sans"}},
    {"DIRide", {"DejaVu Sans", "Liberation Sans"}},
}};

// Draws every letter of the program's scripts (Latin, Greek, Cyrillic,
// Hebrew, Arabic): a character the face lacks is drawn in it rather than in
// whatever fontconfig would pick on this machine.
constexpr auto kGlyphFallbackFace = "DejaVu Sans";

// A family as Qt lists it, without the foundry Qt adds when two foundries
// share the name ("Nimbus Sans [urw]").
QString WithoutFoundry(const QString& family)
{
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

// Searches Qt's own list instead of asking for the font, because Qt would answer with a
// substitute. Case and foundry do not count.
bool QtHasFace(const QString& face)
{
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&](const QString& family) {
        return WithoutFoundry(family).compare(face, Qt::CaseInsensitive) == 0;
    });
}

// The lookups for installed faces go through this pointer, so a test can put its own answer in
// their place.
bool (*g_faceInstalled)(const QString&) = QtHasFace;

// Null for a face the table does not name; the callers then use the name as it is.
const FaceTableRow* RowFor(const QString& faceName)
{
    for (const FaceTableRow& row : kFaceTable) {
        if (faceName.compare(QLatin1String(row.named), Qt::CaseInsensitive) == 0) {
            return &row;
        }
    }
    return nullptr;
}

QStringList ChoicesOf(const FaceTableRow& row)
{
    QStringList choices;
    for (const char* choice : row.choices) {
        // A null entry is an unused place in the row.
        if (choice != nullptr) {
            choices << QString::fromLatin1(choice);
        }
    }
    return choices;
}

// Keeps the table's order, so the first entry is the best installed face.
QStringList InstalledChoices(const FaceTableRow& row)
{
    QStringList installed;
    for (const QString& choice : ChoicesOf(row)) {
        if (g_faceInstalled(choice)) {
            installed << choice;
        }
    }
    return installed;
}

// What a language falls back on when the user has saved no font. The face still goes through
// PlatformFaceName, and params become the two hints of CreateNamedFont.
struct LanguageFontDefaults {
    const char* face;
    quint8 pointSize;
    std::array<qint32, 2> params;
    quint8 listTextOffset;
};

LanguageFontDefaults DefaultsFor(const QString& language)
{
    if (language == u"Hebrew") {
        return {"David", 11, {31, 255}, 1};
    }
    if (language == u"Russian") {
        return {"AGHlvCyrillic CMF", 12, {30, 255}, 0};
    }
    // Taken by every language other than Hebrew and Russian.
    return {"DIRide", 12, {9, 255}, 0};
}

// Stays 0 when the call writes no size; AtProbeSize and IsScalableFont read 0 as no size to give
// back.
double FontSize(qint32 font)
{
    double points = 0;
    FontManagerService().GetFontSize(font, points);
    return points;
}

int TextWidthIn(qint32 font, const QString& text)
{
    int width = 0;
    int height = 0;
    FontManagerService().MeasureText(font, text, 0, int(text.size()), width, height);
    return width;
}

// Runs the measure with the font at the probe size and gives the size back
// (a font that reported no size keeps the probe size).
template <typename Measure>
auto AtProbeSize(qint32& font, Measure measure)
{
    const double remembered = FontSize(font);
    FontManagerService().SetFontSize(font, kProbeSize);
    const auto result = measure(font);
    if (remembered != 0) {
        FontManagerService().SetFontSize(font, remembered);
    }
    return result;
}

QString WholeNumberText(double value)
{
    return QString::number(qint64(RoundHalfEven(value)));
}

}  // namespace

std::span<const FaceTableRow> FaceTable()
{
    return kFaceTable;
}

// "Tahoma" gives "Liberation Sans" when that is installed, else "DejaVu Sans" when that one is,
// and "Liberation Sans" again when neither is.
QString PlatformFaceName(const QString& faceName)
{
    const FaceTableRow* row = RowFor(faceName);
    if (row == nullptr) {
        return faceName;
    }
    const QStringList installed = InstalledChoices(*row);
    // With none of its faces installed, the first is asked for all the same
    // (and reported missing at start-up).
    return installed.isEmpty() ? QString::fromLatin1(row->choices.front()) : installed.front();
}

// Lists the faces in the order Qt is to try them for each character. "Courier New" under Japanese,
// with everything installed, gives Liberation Mono, DejaVu Sans Mono, DejaVu Sans, Noto Sans CJK
// JP. The last one depends on the language setting, so a list made before a language change has to
// be made again.
QStringList PlatformFaceFamilies(const QString& faceName)
{
    const FaceTableRow* row = RowFor(faceName);
    QStringList families = row != nullptr ? InstalledChoices(*row) : QStringList{faceName};
    // Happens only for a table row with none of its faces installed; PlatformFaceName then gives
    // the row's first choice, so the list always has an entry.
    if (families.isEmpty()) {
        families << PlatformFaceName(faceName);
    }
    // Most rows name this face already, and it should not be listed twice.
    if (!families.contains(QLatin1String(kGlyphFallbackFace), Qt::CaseInsensitive)) {
        families << QString::fromLatin1(kGlyphFallbackFace);
    }
    // After the Latin faces, so Latin text keeps their widths; before
    // fontconfig's own choice, which may give another region's Han forms.
    const QString scriptFace = CjkFaceOf(Settings().LanguageName);
    if (!scriptFace.isEmpty() && g_faceInstalled(scriptFace)) {
        families << scriptFace;
    }
    return families;
}

// Han characters share code points across these languages, but their forms differ by region, hence
// one face for each. An empty result means the language needs no such face, and
// PlatformFaceFamilies then adds none.
QString CjkFaceOf(const QString& languageName)
{
    if (languageName == u"Japanese") {
        return QStringLiteral("Noto Sans CJK JP");
    }
    if (languageName == u"ChineseSim") {
        return QStringLiteral("Noto Sans CJK SC");
    }
    if (languageName == u"Chinese") {
        return QStringLiteral("Noto Sans CJK TC");
    }
    if (languageName == u"Korean") {
        return QStringLiteral("Noto Sans CJK KR");
    }
    return {};
}

bool SystemHasFace(const QString& face)
{
    return g_faceInstalled(face);
}

QFont PlatformFont(const QString& faceName, double pointSize)
{
    QFont font;
    // With the whole list set, Qt can take a character the first face lacks from a later one.
    font.setFamilies(PlatformFaceFamilies(faceName));
    font.setPointSizeF(pointSize);
    return font;
}

// Looks only at each row's first choice, so a face is reported even when a later choice stands in
// for it. Five rows begin with Liberation Sans, which is listed once.
QStringList MissingFaces()
{
    QStringList missing;
    for (const FaceTableRow& row : kFaceTable) {
        const QString wanted = QString::fromLatin1(row.choices.front());
        if (!g_faceInstalled(wanted) && !missing.contains(wanted)) {
            missing << wanted;
        }
    }
    return missing;
}

// Null puts the real check back. The setting is global and outlasts the test that made it, so it
// has to be reset.
void SetFaceCheckForTest(bool (*installed)(const QString& face))
{
    g_faceInstalled = installed != nullptr ? installed : QtHasFace;
}

qint32 CreateNamedFont(const QString& faceName, double pointSize, qint32 hint1, qint32 hint2)
{
    return FontManagerService().CreateFont(PlatformFaceName(faceName), pointSize, hint1, hint2);
}

// Sets two sizes and reads each one back. A fixed-size font may happen to be 12 points, so one
// match proves nothing; only a font that also takes 15 counts as scalable.
bool IsScalableFont(qint32& font)
{
    platform::FontManager& manager = FontManagerService();
    const double remembered = FontSize(font);
    bool scalable = false;
    manager.SetFontSize(font, 12);
    if (FontSize(font) == 12) {
        manager.SetFontSize(font, 15);
        scalable = FontSize(font) == 15;
    }
    // A remembered size of 0 means it could not be read, so there is nothing to give back.
    if (remembered != 0) {
        manager.SetFontSize(font, remembered);
    }
    return scalable;
}

// The capital M and the tail of the j together span the usual height of a line.
void MeasureMj(qint32 font, int& width, int& height)
{
    FontManagerService().MeasureText(font, QStringLiteral("Mj"), 0, 2, width, height);
}

// Offers the enumerated fonts that have digits, capitals and small Latin letters, each with its
// handle as item data. A fixed-size font shows its size and weight: "Courier" at 10 points with
// weight 1 becomes "Courier(10B)", and a face whose name already contains 10 gets "(B)".
void FillFontsList(platform::ListControl& list, bool clear, const QString& currentEntry)
{
    if (clear) {
        list.clear();
    }
    platform::FontManager& manager = FontManagerService();
    platform::FontList fonts = manager.EnumerateFonts(-1);
    for (qint32 font = fonts.FirstFont(); font != 0; font = fonts.NextFont()) {
        // The tests take the font by reference; they get this copy, so the handle kept for the
        // list stays the enumerated one.
        qint32 probe = font;
        if (!FontCoverage(probe).startsWith(QLatin1String("111"))) {
            continue;
        }
        const QString face = FontManagerService().GetFontName(font);
        QString entry = face;
        if (!IsScalableFont(probe)) {
            QString suffix = WholeNumberText(SafeGetFontSize(font));
            if (face.contains(suffix)) {
                suffix.clear();
            }
            if (FontManagerService().GetFontWeight(font) == 1) {
                suffix += QLatin1Char('B');
            }
            if (!suffix.isEmpty()) {
                entry += QLatin1Char('(') + suffix + QLatin1Char(')');
            }
        }
        AddListItemSelected(list, entry, currentEntry);
        // newIndex refers to the item just added, so the handle has to be stored before the next
        // one goes in.
        list.setItemData(list.newIndex(), font);
    }
}

// A fixed-size font offers only its own size. A scalable one is tried at each size from 8 to 28,
// and a size is listed when "Mj" comes out 8 to 20 high and less than 20 wide.
void FillFontSizesList(platform::ListControl& list, bool clear, qint32& font, const QString& currentSize)
{
    if (clear) {
        list.clear();
    }
    if (!IsScalableFont(font)) {
        AddListItemSelected(list, WholeNumberText(SafeGetFontSize(font)), currentSize);
        return;
    }
    const double remembered = FontSize(font);
    for (int size = 8; size <= 28; ++size) {
        FontManagerService().SetFontSize(font, size);
        // The font did not take this size exactly, so listing it would promise a size it cannot
        // give.
        if (FontSize(font) != size) {
            continue;
        }
        int width = 0;
        int height = 0;
        MeasureMj(font, width, height);
        if (height >= 8 && height <= 20 && width < 20) {
            AddListItemSelected(list, QString::number(size), currentSize);
        }
    }
    FontManagerService().SetFontSize(font, remembered);
}

// Gives four digits, for the numerals, the capitals, the small letters and the Hebrew letters,
// each 1 when the whole range is there. A font with only Latin letters and numerals gives "1110".
// Saved patterns hold this text, so the order of the digits must not change.
QString FontCoverage(qint32& font)
{
    platform::FontManager& manager = FontManagerService();
    QString coverage;
    const auto digit = [&](char32_t first, char32_t last) {
        coverage += manager.HasGlyphRange(font, first, last) ? QLatin1Char('1') : QLatin1Char('0');
    };
    digit(U'0', U'9');
    digit(U'A', U'Z');
    digit(U'a', U'z');
    manager.SetFontSize(font, kProbeSize);
    digit(kFirstHebrewLetter, kLastHebrewLetter);
    return coverage;
}

// Widths of 8 for "a" and 9 for alef give "8#9". This helps to tell apart fonts that share a name
// and coverage.
QString FontWidthSignature(qint32& font)
{
    // Measured in the font itself: through the main window's font every
    // font would share one signature.
    return AtProbeSize(font, [](qint32 probe) {
        return QString::number(TextWidthIn(probe, QStringLiteral("a"))) + QLatin1Char('#') +
               QString::number(TextWidthIn(probe, QString(QChar(kAlef))));
    });
}

// Packs class, weight and scalability into one number: class 2, weight 1 and scalable give 2 + 16
// + 256 = 274. Class and weight must each stay below 16, or they run into the next part. The
// number is saved with the settings, so FontCodeMatches must change along with it.
qint32 FontCode(qint32 font)
{
    platform::FontManager& manager = FontManagerService();
    qint32 probe = font;
    return manager.GetFontClass(font) + 16 * manager.GetFontWeight(font) + (IsScalableFont(probe) ? 256 : 0);
}

// Gives 2 when alef has a width in this font and 1 when it has none.
qint32 HebrewFontType(qint32& font)
{
    return AtProbeSize(font, [](qint32 probe) { return TextWidthIn(probe, QString(QChar(kAlef))) != 0 ? 2 : 1; });
}

qint32 RussianFontType(qint32& font)
{
    return HebrewFontType(font);
}

bool FontExists(const QString& faceName, double pointSize)
{
    const qint32 font = CreateNamedFont(faceName, pointSize);
    return FontManagerService().GetFontName(font).compare(PlatformFaceName(faceName), Qt::CaseInsensitive) == 0;
}

bool FontShowsText(qint32 font, const QString& text)
{
    int width = 0;
    int height = 0;
    FontManagerService().MeasureText(font, text, 0, int(text.size()), width, height);
    // A box of 2 or less in either direction counts as nothing drawn.
    return width > 2 && height > 2;
}

// Finds a saved font among the installed ones by name, code and pattern. The font argument is
// written only on success, so a caller's font survives a miss and the caller can create a default
// instead.
bool FindFontByChoice(qint32& font, const QString& faceName, double pointSize, qint32 code,
                      const QString& pattern)
{
    if (faceName.isEmpty()) {
        return false;
    }
    platform::FontManager& manager = FontManagerService();
    // The low part of the code is the font class, so only fonts of that class are gone through.
    platform::FontList fonts = manager.EnumerateFonts(code % 16);
    qint32 taken = 0;
    for (qint32 candidate = fonts.FirstFont(); candidate != 0; candidate = fonts.NextFont()) {
        // The name is compared first, which keeps the slower tests, which also change the font's
        // size, to candidates of that name.
        if (FontManagerService().GetFontName(candidate) == faceName && FontCodeMatches(candidate, code) &&
            FontMatchesPattern(candidate, pattern)) {
            taken = candidate;
            break;
        }
    }
    if (taken == 0) {
        return false;
    }
    // Set after the search, because the tests in it change the size; 0 or less means that no size
    // was saved.
    if (pointSize > 0) {
        FontManagerService().SetFontSize(taken, pointSize);
    }
    font = taken;
    return true;
}

// Takes FontCode's number apart: 274 gives class 274 % 16 = 2, weight 18 / 16 = 1, and 274 / 256 =
// 1 for scalable.
bool FontCodeMatches(qint32 font, qint32 code)
{
    platform::FontManager& manager = FontManagerService();
    qint32 probe = font;
    return manager.GetFontClass(font) == code % 16 && manager.GetFontWeight(font) == (code % 256) / 16 &&
           IsScalableFont(probe) == ((code % 512) / 256 == 1);
}

// The pattern is a coverage part and a width part, split at the first comma. A "?" accepts either
// digit, an empty part accepts anything, and the widths need only begin as given: "111?,8#" takes
// a font with numerals and Latin letters whose "a" is 8 wide, whatever its alef.
bool FontMatchesPattern(qint32 font, const QString& pattern)
{
    const qsizetype comma = pattern.indexOf(QLatin1Char(','));
    const QString coveragePart = comma < 0 ? pattern : pattern.left(comma);
    const QString signaturePart = comma < 0 ? QString() : pattern.mid(comma + 1);
    qint32 probe = font;
    const QString coverage = FontCoverage(probe);
    for (qsizetype i = 0; i < coveragePart.size(); ++i) {
        const QChar wanted = coveragePart.at(i);
        // A pattern longer than the coverage fails, unless the extra places are "?".
        if (wanted != u'?' && (i >= coverage.size() || coverage.at(i) != wanted)) {
            return false;
        }
    }
    return signaturePart.isEmpty() || FontWidthSignature(probe).startsWith(signaturePart);
}

// Fills the values that FindFontByChoice later looks for and saves them under consecutive
// settings: the name at settingId, the size at the next one, the pattern with the code at the one
// after. Only a fixed-size font has its size saved here.
void SaveFontChoice(qint32 font, QString& faceName, qint16& pointSize, QString& pattern, qint32& code,
                    qint32 settingId)
{
    pattern = FontCoverage(font) + QLatin1Char(',') + FontWidthSignature(font);
    code = FontCode(font);
    faceName = FontManagerService().GetFontName(font);
    const qint16 size = qint16(RoundHalfEven(SafeGetFontSize(font)));
    if (!IsScalableFont(font)) {
        SaveDefault(settingId + 1, size);
    }
    pointSize = size;
    SaveDefaultStr(settingId, faceName);
    SaveDefaultStr(settingId + 2, pattern, code);
}

// Gives 0 on failure whatever the call may have written, where FontSize would pass that on.
double SafeGetFontSize(qint32 font)
{
    double points = 0;
    return FontManagerService().GetFontSize(font, points) ? points : 0;
}

// Fits the size into a byte: 300 points give 255, and a negative or unreadable size gives 0.
// Converting an out-of-range double to quint8 would be undefined.
quint8 ClampedFontSize(qint32 font)
{
    double points = 0;
    if (!FontManagerService().GetFontSize(font, points) || points < 0) {
        return 0;
    }
    return quint8(std::min(RoundHalfEven(points), 255.0));
}

qint32 LanguageCharacterSet(const QString& languageName)
{
    struct LanguageCharset {
        const char16_t* language;
        qint32 charset;
    };
    static constexpr std::array<LanguageCharset, 7> kCharsets{{
        {u"Greek", 161},
        {u"Hebrew", 177},
        {u"Arabic", 178},
        {u"Persian", 178},
        {u"Russian", 204},
        {u"Japanese", 128},
        {u"Polish", 238},
    }};
    for (const LanguageCharset& entry : kCharsets) {
        if (languageName == QStringView(entry.language)) {
            return entry.charset;
        }
    }
    // Languages outside the table get 0.
    return 0;
}

void SetDetailTextBoxFont()
{
    // ClampedFontSize gives 0 for a size it could not read; 1 is used then, so the text box is
    // never given a size of 0.
    const int size = Fonts().FontPointSize != 0 ? Fonts().FontPointSize : 1;
    Fonts().Services.SetDetailTextBox(size, 9);
}

// Resets the font defaults to those of the language setting, dropping the sizes of fonts chosen
// earlier. SelectDisplayFonts has to follow, since the fonts themselves are not touched here.
void SetLanguageFonts()
{
    SortRscLanguageDatabase();
    FontsState& fonts = Fonts();
    const QString& language = Settings().LanguageName;
    const LanguageFontDefaults defaults = DefaultsFor(language);
    fonts.ScriptFontName = PlatformFaceName(QString::fromLatin1(defaults.face));
    fonts.FontPointSize = defaults.pointSize;
    fonts.ScriptFontParams = defaults.params;
    fonts.ListTextOffset = defaults.listTextOffset;
    fonts.FontRowFit = 1;
    fonts.EditBoxOffset = 3;
    const bool rightToLeft = IsRightToLeftLanguage(language);
    FoundationUi().RightToLeftLayout = rightToLeft;
    FoundationUi().NegativeSignMarks = NegativeSignMarks(language);
    // Copied now because SelectDisplayFonts replaces FontPointSize with the chosen display font's
    // size, while the list keeps the language's default.
    fonts.ListFontDefaultName = fonts.ScriptFontName;
    fonts.ListFontDefaultSize = fonts.FontPointSize;
    fonts.ListFontParams = fonts.ScriptFontParams;
    // A language change back to left to right undoes an earlier mirroring.
    fonts.Services.ApplyFormRightToLeft(rightToLeft && Settings().CharacterWidthMode == 1);
}

// Settles the display, list and script fonts, each from its saved choice if that font is still
// found, else from the defaults. The display font comes first: its size goes into FontPointSize,
// which a newly created script font uses, and it serves as the script font when none was saved.
void SelectDisplayFonts()
{
    FontsState& fonts = Fonts();
    const SettingsState& settings = Settings();
    if (!FindFontByChoice(fonts.CurrentFont, settings.CurrentFontName, settings.CurrentFontSize,
                          settings.CurrentFontCode, settings.CurrentFontCoverage)) {
        // A size picked without a font of its own is the default face's.
        const double size = settings.CurrentFontSize > 0 ? settings.CurrentFontSize : fonts.FontPointSize;
        fonts.CurrentFont = CreateNamedFont(fonts.ScriptFontName, size, fonts.ScriptFontParams[0],
                                            fonts.ScriptFontParams[1]);
    }
    // Read back from the font, since the size it took may differ from the one asked for.
    fonts.FontPointSize = ClampedFontSize(fonts.CurrentFont);
    FoundationUi().CurrentFont = fonts.CurrentFont;

    if (!FindFontByChoice(fonts.ListFont, settings.ListFontName, settings.ListFontSize, settings.ListFontCode,
                          settings.ListFontCoverage)) {
        fonts.ListFont = CreateNamedFont(fonts.ListFontDefaultName, fonts.ListFontDefaultSize,
                                         fonts.ListFontParams[0], fonts.ListFontParams[1]);
    }
    fonts.ListFontDefaultSize = ClampedFontSize(fonts.ListFont);

    if (settings.ScriptFontSavedName.isEmpty()) {
        // Both fields now hold the same handle, so a size set through one shows in the other.
        fonts.ScriptFont = fonts.CurrentFont;
    } else if (!FindFontByChoice(fonts.ScriptFont, settings.ScriptFontSavedName, settings.ScriptFontSize,
                                 settings.ScriptFontCode, settings.ScriptFontCoverage)) {
        fonts.ScriptFont = CreateNamedFont(fonts.ScriptFontName, fonts.FontPointSize, fonts.ScriptFontParams[0],
                                           fonts.ScriptFontParams[1]);
    }
    fonts.ScriptFontHebrewType = HebrewFontType(fonts.ScriptFont);
    if (settings.LanguageName == u"Russian") {
        fonts.ScriptFontRussianType = RussianFontType(fonts.ScriptFont);
    }
}

// Brings the window and the measured layout in line with the fonts SelectDisplayFonts chose. The
// main window's font is set first, then the row metrics are calculated, and the widths and bounds
// that depend on them follow.
void ChangeFont()
{
    FontsState& fonts = Fonts();
    const qint32 charset = LanguageCharacterSet(Settings().LanguageName);
    // The window's other controls take no character set: their fonts find
    // each script's letters themselves.
    fonts.Services.SetCanvasesCharset(charset);
    // Once the user has picked a font or a size, texts are measured, and
    // drawn, in that font, so the rows follow it; until then the window's
    // own font stands, which every layout was made in.
    const SettingsState& settings = Settings();
    if (!settings.CurrentFontName.isEmpty() || settings.CurrentFontSize > 0) {
        QFont picked = FontManagerService().QtFont(fonts.CurrentFont);
        // The picked font carries one family; the full list adds the faces for characters it
        // lacks.
        picked.setFamilies(PlatformFaceFamilies(picked.family()));
        FoundationUi().MainWindowFont = picked;
        fonts.Services.SetCanvasesFont(FoundationUi().MainWindowFont);
    }

    CalcLayoutMetrics();
    const int rowHeight = LayoutMetrics().RowMetrics[0];
    // Only reported: the remaining steps still run with a height of 0.
    if (rowHeight == 0) {
        ErrorReport(QStringLiteral("ChangeFont"), 100, QStringLiteral("Hight=") + QString::number(rowHeight),
                    ReportRequest());
    }
    fonts.Services.SetMaxRecInPage();

    fonts.Services.SetMainCanvasFont(fonts.CurrentFont);
    SetDetailTextBoxFont();
    fonts.Services.SetDetailLabels(fonts.FontPointSize != 0 ? fonts.FontPointSize : 1,
                                   LayoutMetrics().RowMetrics[1] + 3);

    const auto& texts = Language().UITexts;
    const int widest = std::max({GetTextWidth(texts[95]), GetTextWidth(texts[96]), GetTextWidth(texts[97])});
    // The widest caption plus 4, held between 60 and 80: a caption of 50 gives 60, one of 70 gives
    // 74, one of 90 gives 80.
    fonts.DetailButtonWidth = qint16(std::clamp(widest + 4, 60, 80));
    fonts.DetailButtonTextOffset = 2;
    fonts.DetailFirstPageTop = qint16(FoundationUi().EditRowHeight + 9);
    fonts.FieldTextOffset = 1;

    SetBottomBarLayout();

    static constexpr std::array<const char*, 10> kTemplates{
        "00/00/00", "00/00", "00", "0000", "00", "000", "0000", "0000000", "-0000000.00", "00/00"};
    // Each width is stored under its template's index, so a template added in the middle would
    // shift the widths that other code reads by number.
    for (std::size_t i = 0; i < kTemplates.size(); ++i) {
        fonts.TemplateWidths[i] = qint16(GetTextWidth(QString::fromLatin1(kTemplates[i])));
    }

    fonts.Services.CheckDavidFontSize();
    SetKeyboardKeySize();
}

// Places the bounds in 160ths of the screen width, so the bar scales with the window. At a width
// of 320 the factor is 2: step 22 falls at 44, step 136 at 272, and the last bound is 319. Step 68
// stands twice, so bounds 3 and 4 coincide.
void SetBottomBarLayout()
{
    const int screenWidth = CurrentLayoutWindowSize().screenWidth;
    const double f = screenWidth / 160.0;
    static constexpr std::array<int, 8> kSteps{0, 22, 45, 68, 68, 90, 113, 136};
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        Fonts().BottomBarBounds[i] = qint16(RoundHalfEven(kSteps[i] * f));
    }
    // ListWidth, as the main window frame sets it.
    Fonts().BottomBarBounds[8] = qint16(screenWidth - 1);
}

// Refuses a fixed-size font whose "Mj" is higher than 20, the same limit FillFontSizesList keeps;
// 20 itself passes. A scalable font always passes, as a smaller size can be set.
bool CheckFontHeight(qint32 font)
{
    qint32 probe = font;
    if (IsScalableFont(probe)) {
        return true;
    }
    int width = 0;
    int height = 0;
    MeasureMj(font, width, height);
    if (height > 20) {
        DataStoreServices().OpenMessagePanel(QString(), GetResourceText(61, 172), QString(), platform::MbOk,
                                             false);
        return false;
    }
    return true;
}

void WarnWindowsCodePage()
{
    static constexpr std::array<const char16_t*, 13> kLanguages{
        u"ChineseSim", u"Chinese", u"French",     u"German", u"Spanish", u"Russian", u"Italian",
        u"Arabic",     u"Persian", u"Portuguese", u"Dutch",  u"Korean",  u"Greek"};
    // Only the Hebrew code page, 1255, leads to the warning; the listed languages have letters it
    // does not hold.
    if (platform::SystemAnsiCodePage() != 1255) {
        return;
    }
    const QString& language = Settings().LanguageName;
    const bool named = std::any_of(kLanguages.begin(), kLanguages.end(),
                                   [&](const char16_t* name) { return language == QStringView(name); });
    if (named) {
        platform::MsgBox(QStringLiteral("You might need to change your Windows default character-set to see ") +
                             language + QStringLiteral(" correctly!"),
                         platform::MbOk, kProgramName);
    }
}

// The smallest keyboard: 13 keys of 18 make the width of 234, five make the keypad's 90, and the
// shifted rows start one and a half keys in, at 27.
void SetDefaultKeyboardSize()
{
    SoftKeyboardGeometryState& keyboard = Fonts().SoftKeyboardGeometry;
    keyboard.KeyboardWidth = 234;
    keyboard.KeypadWidth = 90;
    keyboard.KeyWidth = 18;
    keyboard.KeyHeight = 20;
    keyboard.RowOffsets = {0, 27, 0, 27, 0};
}

// Starts from the default size each time, so keys enlarged for a bigger font shrink again with a
// smaller one. On a screen 480 wide with a "W" of 25, the key is min(28, 479 / 13 = 36) = 28,
// which makes the keyboard 364, the keypad 140 and the row offset 42.
void SetKeyboardKeySize()
{
    SetDefaultKeyboardSize();
    SoftKeyboardGeometryState& keyboard = Fonts().SoftKeyboardGeometry;
    const LayoutWindowSize size = CurrentLayoutWindowSize();
    const int keyWidth = std::min(GetTextWidth(QStringLiteral("W")) + 3, (size.screenWidth - 1) / 13);
    // The slash's width, not its height, as the keys always had.
    const int keyHeight = std::min(GetTextWidth(QStringLiteral("/")) + 3, (size.screenHeight - 10) / 10);
    // Keys only grow from the default, and only while 13 of them fit the screen; width, keypad and
    // offsets change together to stay in proportion.
    if (13 * keyWidth < size.screenWidth && keyWidth > keyboard.KeyWidth) {
        keyboard.KeyboardWidth = 13 * keyWidth;
        keyboard.KeypadWidth = 5 * keyWidth;
        keyboard.KeyWidth = keyWidth;
        keyboard.RowOffsets[1] = keyboard.RowOffsets[3] = int(1.5 * keyWidth);
    }
    // Decided apart from the width, so keys can become taller without becoming wider.
    if (10 * keyHeight + 10 < size.screenHeight && keyHeight > keyboard.KeyHeight) {
        keyboard.KeyHeight = keyHeight;
    }
}
