#include "language/text_encoding.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"

#include <array>
#include <cstdint>

namespace {

// The letter ranges and how far the 8-bit letters lie below them.
constexpr char16_t kHebrewFirst = 0x05D0;  // alef
constexpr char16_t kHebrewLast = 0x05EA;   // tav
constexpr int kHebrewOffset = 1264;
constexpr char16_t kCyrillicFirst = 0x0410;  // А
constexpr char16_t kCyrillicLast = 0x044F;   // я
constexpr int kCyrillicOffset = 848;

constexpr char16_t kFinalMem = 0x05DD;
constexpr qint32 kProbeSection = 1;
constexpr qint32 kProbeNumber = 0;

QString Shifted(const QString& text, char16_t first, char16_t last, int offset)
{
    QString result = text;
    for (QChar& ch : result) {
        const char16_t code = ch.unicode();
        if (code >= first && code <= last) {
            ch = QChar(char16_t(code + offset));
        }
    }
    return result;
}

// ---- Arabic shaping data: the joining classes and every form, kept here only.

enum Joining : std::uint8_t { None = 0, Right = 1, Dual = 2 };

struct JoiningRange {
    char16_t first;
    char16_t last;
    Joining joining;
};

constexpr JoiningRange kJoiningRanges[] = {
    {0x0622, 0x0625, Right}, {0x0626, 0x0626, Dual},  {0x0627, 0x0627, Right},
    {0x0628, 0x0628, Dual},  {0x0629, 0x0629, Right}, {0x062A, 0x062E, Dual},
    {0x062F, 0x0632, Right}, {0x0633, 0x063A, Dual},  {0x0641, 0x0647, Dual},
    {0x0648, 0x0649, Right}, {0x064A, 0x064A, Dual},  {0x067E, 0x067E, Dual},
    {0x0686, 0x0686, Dual},  {0x0698, 0x0698, Right}, {0x06AF, 0x06AF, Dual},
    {0x06CC, 0x06CC, Dual},
};

constexpr char16_t kArabicBlock = 0x0600;
constexpr char16_t kShadda = 0x0651;
constexpr char16_t kLam = 0x0644;
constexpr char16_t kFormsBase = 0xFE00;

// The isolated form (its low byte above U+FE00) of every letter of the
// forms table; the final, initial and medial forms follow it in
// Presentation Forms-B, only the final one for a right-joining letter.
struct LetterForm {
    char16_t letter;
    std::uint8_t isolated;
};

constexpr LetterForm kIsolatedForms[] = {
    {0x0622, 0x81}, {0x0623, 0x83}, {0x0624, 0x85}, {0x0625, 0x87}, {0x0626, 0x89},
    {0x0627, 0x8D}, {0x0628, 0x8F}, {0x0629, 0x93}, {0x062A, 0x95}, {0x062B, 0x99},
    {0x062C, 0x9D}, {0x062D, 0xA1}, {0x062E, 0xA5}, {0x062F, 0xA9}, {0x0630, 0xAB},
    {0x0631, 0xAD}, {0x0632, 0xAF}, {0x0633, 0xB1}, {0x0634, 0xB5}, {0x0635, 0xB9},
    {0x0636, 0xBD}, {0x0637, 0xC1}, {0x0638, 0xC5}, {0x0639, 0xC9}, {0x063A, 0xCD},
    {0x0641, 0xD1}, {0x0642, 0xD5}, {0x0643, 0xD9}, {0x0644, 0xDD}, {0x0645, 0xE1},
    {0x0646, 0xE5}, {0x0647, 0xE9}, {0x0648, 0xED}, {0x0649, 0xEF}, {0x064A, 0xF1},
};

// Forms in the order the shaping picks them.
enum Form { Final = 0, Initial = 1, Medial = 2, Isolated = 3 };

struct PersianForms {
    char16_t letter;
    std::array<char16_t, 4> forms;  // final, initial, medial, isolated
};

// Jeh has no initial or medial form of its own and stays as it is there.
constexpr PersianForms kPersianForms[] = {
    {0x067E, {0xFB57, 0xFB58, 0xFB59, 0xFB56}},
    {0x0686, {0xFB7B, 0xFB7C, 0xFB7D, 0xFB7A}},
    {0x06AF, {0xFB93, 0xFB94, 0xFB95, 0xFB92}},
    {0x06CC, {0xFBFD, 0xFBFE, 0xFBFF, 0xFBFC}},
    {0x0698, {0xFB8B, 0x0698, 0x0698, 0xFB8A}},
};

struct LamAlef {
    char16_t alef;
    char16_t isolated;
    char16_t final;
};

constexpr LamAlef kLamAlefs[] = {
    {0x0622, 0xFEF5, 0xFEF6},
    {0x0623, 0xFEF7, 0xFEF8},
    {0x0625, 0xFEF9, 0xFEFA},
    {0x0627, 0xFEFB, 0xFEFC},
};

// Everything shaping looks up, by code in the Arabic block; built at compile
// time, so each look-up is one index.
struct ShapingTables {
    std::array<Joining, 256> joining{};
    // Final, initial, medial and isolated form of each letter; 0 where a
    // character keeps its code (U+063B to U+0640 and every non-letter).
    std::array<std::array<char16_t, 4>, 256> forms{};
};

constexpr ShapingTables BuildShapingTables()
{
    ShapingTables tables;
    for (const JoiningRange& range : kJoiningRanges) {
        for (char16_t c = range.first; c <= range.last; ++c) {
            tables.joining[c - kArabicBlock] = range.joining;
        }
    }
    for (const LetterForm& letter : kIsolatedForms) {
        const char16_t iso = kFormsBase + letter.isolated;
        const bool dual = tables.joining[letter.letter - kArabicBlock] == Dual;
        // A right-joining letter stands isolated where it would begin a word
        // and final where it would sit inside one.
        tables.forms[letter.letter - kArabicBlock] = {char16_t(iso + 1), dual ? char16_t(iso + 2) : iso,
                                                      char16_t(iso + (dual ? 3 : 1)), iso};
    }
    for (const PersianForms& letter : kPersianForms) {
        tables.forms[letter.letter - kArabicBlock] = letter.forms;
    }
    return tables;
}

constexpr ShapingTables kShaping = BuildShapingTables();

bool InArabicBlock(char16_t c)
{
    return c >= kArabicBlock && c < kArabicBlock + 256;
}

Joining JoiningOf(char16_t c)
{
    return InArabicBlock(c) ? kShaping.joining[c - kArabicBlock] : None;
}

// The letter's form, or 0 when the character is not one shaping changes.
char16_t FormOf(char16_t c, Form form)
{
    return InArabicBlock(c) ? kShaping.forms[c - kArabicBlock][form] : 0;
}

const LamAlef* LamAlefWith(char16_t c)
{
    for (const LamAlef& pair : kLamAlefs) {
        if (pair.alef == c) {
            return &pair;
        }
    }
    return nullptr;
}

// The text brought to the form its font draws when the table holds the other.
void MatchForm(QString& text, qint32 fontType, qint32 tableType, QString (*toUnicode)(const QString&),
               QString (*toCodePage)(const QString&))
{
    if (fontType == TextEncodingType::Unicode && tableType == TextEncodingType::CodePage) {
        text = toUnicode(text);
    } else if (fontType == TextEncodingType::CodePage && tableType == TextEncodingType::Unicode) {
        text = toCodePage(text);
    }
}

QString Probe()
{
    return GetResourceText(kProbeSection, kProbeNumber);
}

}  // namespace

QString HebrewToUnicode(const QString& text)
{
    return Shifted(text, kHebrewFirst - kHebrewOffset, kHebrewLast - kHebrewOffset, kHebrewOffset);
}

QString UnicodeToHebrew(const QString& text)
{
    return Shifted(text, kHebrewFirst, kHebrewLast, -kHebrewOffset);
}

QString RussianToUnicode(const QString& text)
{
    return Shifted(text, kCyrillicFirst - kCyrillicOffset, kCyrillicLast - kCyrillicOffset,
                   kCyrillicOffset);
}

QString UnicodeToRussian(const QString& text)
{
    return Shifted(text, kCyrillicFirst, kCyrillicLast, -kCyrillicOffset);
}

qint32 RscHebrewType()
{
    const QString probe = Probe();
    if (probe.isEmpty() || probe.front() == QChar(kFinalMem) || probe.back() == QChar(kFinalMem)) {
        return TextEncodingType::Unicode;
    }
    return TextEncodingType::CodePage;
}

qint32 RscTextType()
{
    const QString probe = Probe();
    return !probe.isEmpty() && probe.front().unicode() < 256 ? TextEncodingType::CodePage
                                                               : TextEncodingType::Unicode;
}

void MatchTextToFontEncoding(QString& text)
{
    const QString& language = Settings().LanguageName;
    const LanguageState& state = Language();
    const FontsState& fonts = Fonts();
    if (language == QStringLiteral("Hebrew")) {
        MatchForm(text, fonts.ScriptFontHebrewType, state.RscEncodingTypes[0], HebrewToUnicode, UnicodeToHebrew);
    } else if (language == QStringLiteral("Russian")) {
        MatchForm(text, fonts.ScriptFontRussianType, state.RscEncodingTypes[1], RussianToUnicode, UnicodeToRussian);
    }
}

QString ShapeArabic(const QString& text)
{
    const qsizetype n = text.size();
    QString result;
    result.reserve(n);
    auto at = [&](qsizetype i) { return text.at(i).unicode(); };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = at(i);
        // Only letters with forms change; the shadda and everything else is
        // copied.
        if (FormOf(c, Isolated) == 0) {
            result.append(QChar(c));
            continue;
        }
        // One shadda between two letters does not part them.
        bool nextJoins = false;
        if (i + 1 < n) {
            qsizetype next = i + 1;
            if (at(next) == kShadda) {
                ++next;
            }
            nextJoins = next < n && JoiningOf(at(next)) != None;
        }
        bool previousJoins = false;
        if (i > 0) {
            qsizetype previous = i - 1;
            if (at(previous) == kShadda) {
                --previous;
            }
            previousJoins = previous >= 0 && JoiningOf(at(previous)) == Dual;
        }
        if (nextJoins && c == kLam) {
            if (const LamAlef* ligature = LamAlefWith(at(i + 1))) {
                result.append(QChar(previousJoins ? ligature->final : ligature->isolated));
                ++i;
                continue;
            }
        }
        const Form form = previousJoins ? (nextJoins ? Medial : Final)
                                        : (nextJoins ? Initial : Isolated);
        result.append(QChar(FormOf(c, form)));
    }
    return result;
}

void InstallTextEncodingSeams()
{
    DataStoreSeams& seams = DataStoreServices();
    seams.HebrewToUnicode = HebrewToUnicode;
    seams.UnicodeToHebrew = UnicodeToHebrew;
    seams.RussianToUnicode = RussianToUnicode;
    seams.UnicodeToRussian = UnicodeToRussian;
    seams.ShapeArabic = ShapeArabic;
}
