// Hebrew and Cyrillic code-page letters against Unicode, the letter form of a
// language table, and Arabic and Persian shaping.
#include "language/text_encoding.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "foundation/code_pages.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language_table_support.h"
#include "testenv.h"

#include <QChar>

#include <functional>
#include <vector>

namespace {

using Converter = QString (*)(const QString&);

// Builds a text from UTF-16 codes, so the cases can name letters by number instead of showing
// joined or right-to-left characters in the source.
QString Chars(std::initializer_list<char16_t> codes)
{
    QString text;
    for (char16_t c : codes) {
        text.append(QChar(c));
    }
    return text;
}

// Comparing numbers instead of texts makes a failed check print the codes, which tells look-alike
// letters and presentation forms apart.
std::vector<int> Codes(const QString& text)
{
    std::vector<int> codes;
    for (QChar c : text) {
        codes.push_back(c.unicode());
    }
    return codes;
}

// Unicode Hebrew "shalom", ending in final mem.
const QString kShalom = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
// A capital followed by small letters, so both halves of the Cyrillic range take part.
const QString kPrivet = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");

TEST(CodePageConverters, EachLetterRangeEndsWhereItShould)
{
    struct Case {
        const char* name;
        Converter convert;
        char16_t in;
        char16_t out;
    };
    // Each range is tested at its first and last letter and just outside. Both conversions are a
    // fixed shift: Hebrew 224 to 250 moves by 1264 to U+05D0 to U+05EA, and Russian 192 to 255
    // moves by 848 to U+0410 to U+044F. Ё and ё lie outside the Russian range and keep their
    // codes. A letter already in the target form passes through unchanged.
    const Case cases[] = {
        {"HebrewToUnicode", HebrewToUnicode, 223, 223},
        {"HebrewToUnicode", HebrewToUnicode, 224, 0x05D0},
        {"HebrewToUnicode", HebrewToUnicode, 250, 0x05EA},
        {"HebrewToUnicode", HebrewToUnicode, 251, 251},
        {"HebrewToUnicode", HebrewToUnicode, 0x05D0, 0x05D0},
        {"UnicodeToHebrew", UnicodeToHebrew, 0x05CF, 0x05CF},
        {"UnicodeToHebrew", UnicodeToHebrew, 0x05D0, 224},
        {"UnicodeToHebrew", UnicodeToHebrew, 0x05EA, 250},
        {"UnicodeToHebrew", UnicodeToHebrew, 0x05EB, 0x05EB},
        {"UnicodeToHebrew", UnicodeToHebrew, 224, 224},
        {"RussianToUnicode", RussianToUnicode, 191, 191},
        {"RussianToUnicode", RussianToUnicode, 192, 0x0410},
        {"RussianToUnicode", RussianToUnicode, 255, 0x044F},
        {"RussianToUnicode", RussianToUnicode, 256, 256},
        {"RussianToUnicode", RussianToUnicode, 0x0410, 0x0410},
        {"UnicodeToRussian", UnicodeToRussian, 0x040F, 0x040F},
        {"UnicodeToRussian", UnicodeToRussian, 0x0401, 0x0401},  // Ё
        {"UnicodeToRussian", UnicodeToRussian, 0x0410, 192},
        {"UnicodeToRussian", UnicodeToRussian, 0x044F, 255},
        {"UnicodeToRussian", UnicodeToRussian, 0x0450, 0x0450},
        {"UnicodeToRussian", UnicodeToRussian, 0x0451, 0x0451},  // ё
        {"UnicodeToRussian", UnicodeToRussian, 192, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.in));
        // Inside a text, so the neighbours must come through as well.
        const QString text = QStringLiteral("a ") + QChar(c.in) + QStringLiteral("1");
        const QString once = c.convert(text);
        EXPECT_EQ(Codes(once), Codes(QStringLiteral("a ") + QChar(c.out) + QStringLiteral("1")));
        // The source and target ranges do not overlap, so converting twice must equal converting
        // once. Text that is already converted can therefore be passed in again without harm.
        EXPECT_EQ(c.convert(once), once) << "a second run changes it again";
    }
}

TEST(CodePageConverters, EveryLetterGoesThereAndBackAsTheCodePageHasIt)
{
    struct Script {
        Converter toUnicode;
        Converter toCodePage;
        int first, last, codePage;
    };
    // The Windows code pages 1255 for Hebrew and 1251 for Cyrillic serve as an independent
    // measure, so a shift that is wrong in the same way in both directions is still caught.
    for (const Script& s : {Script{HebrewToUnicode, UnicodeToHebrew, 224, 250, 1255},
                            Script{RussianToUnicode, UnicodeToRussian, 192, 255, 1251}}) {
        SCOPED_TRACE(s.codePage);
        QString eightBit;
        for (int b = s.first; b <= s.last; ++b) {
            // One character per byte value, the form in which code-page letters are held in a
            // QString here.
            eightBit.append(QChar(char16_t(b)));
        }
        const QString unicode = s.toUnicode(eightBit);
        ASSERT_EQ(unicode.size(), eightBit.size());
        // The system's own code page puts each letter at the same byte.
        QList<int> expected;
        for (int b = s.first; b <= s.last; ++b) {
            expected.append(b);
        }
        EXPECT_EQ(AnsiCodes(unicode, s.codePage), expected);
        EXPECT_EQ(s.toCodePage(unicode), eightBit);
        EXPECT_EQ(s.toUnicode(s.toCodePage(unicode)), unicode);
    }
    EXPECT_EQ(HebrewToUnicode(QString()), QString());
}

// The contextual form of each letter as shaping gives it: alone, after a
// beh, before a beh and between two.
struct Shapes {
    char16_t isolated, final, initial, medial;
};

// Beh joins on both sides, so putting it next to a letter shows whether that letter joins there.
constexpr char16_t kBeh = 0x0628;

// The index follows the letter's place: 1 when a beh stands before it, otherwise 0. This relies on
// shaping keeping the length, which holds because beh forms no ligature with its neighbour.
Shapes ShapesOf(char16_t letter)
{
    return {ShapeArabic(Chars({letter})).at(0).unicode(),
            ShapeArabic(Chars({kBeh, letter})).at(1).unicode(),
            ShapeArabic(Chars({letter, kBeh})).at(0).unicode(),
            ShapeArabic(Chars({kBeh, letter, kBeh})).at(1).unicode()};
}

// A letter's form depends on whether the letter before it joins forward and whether the next one
// joins back. Alef and its kind join only backward, so the letter after them starts afresh. A
// single shadda between letters is looked through, while two in a row, a hamza, a tatweel or a
// fatha part them.
TEST(ShapeArabic, EveryJoiningCase)
{
    struct Case {
        const char* what;
        std::vector<char16_t> in;
        std::vector<char16_t> out;
    };
    // The four forms of a letter have consecutive codes in the order isolated, final, initial,
    // medial: beh is FE8F, FE90, FE91, FE92 and peh is FB56, FB57, FB58, FB59. Three behs
    // therefore give FE91, FE92, FE90. Lam followed directly by an alef becomes one character,
    // isolated or, after a joining letter, final. Jeh has only an isolated and a final form, and
    // before another letter it keeps its plain code.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"Latin and digits", {u'a', u' ', u'7'}, {u'a', u' ', u'7'}},
        {"beh alone", {kBeh}, {0xFE8F}},
        {"three behs", {kBeh, kBeh, kBeh}, {0xFE91, 0xFE92, 0xFE90}},
        {"alef does not join forward", {0x0627, kBeh}, {0xFE8D, 0xFE8F}},
        {"alef after beh", {kBeh, 0x0627}, {0xFE91, 0xFE8E}},
        {"alef maksura after beh", {kBeh, 0x0649}, {0xFE91, 0xFEF0}},
        {"yeh between behs", {kBeh, 0x064A, kBeh}, {0xFE91, 0xFEF4, 0xFE90}},
        {"yeh with hamza between behs", {kBeh, 0x0626, kBeh}, {0xFE91, 0xFE8C, 0xFE90}},
        {"teh marbuta inside a word is final", {kBeh, 0x0629, 0x0627}, {0xFE91, 0xFE94, 0xFE8D}},
        {"lam alef", {0x0644, 0x0627}, {0xFEFB}},
        {"lam alef madda", {0x0644, 0x0622}, {0xFEF5}},
        {"lam alef hamza above", {0x0644, 0x0623}, {0xFEF7}},
        {"lam alef hamza below", {0x0644, 0x0625}, {0xFEF9}},
        {"beh lam alef", {kBeh, 0x0644, 0x0627}, {0xFE91, 0xFEFC}},
        {"beh lam alef madda", {kBeh, 0x0644, 0x0622}, {0xFE91, 0xFEF6}},
        {"beh lam alef hamza above", {kBeh, 0x0644, 0x0623}, {0xFE91, 0xFEF8}},
        {"beh lam alef hamza below", {kBeh, 0x0644, 0x0625}, {0xFE91, 0xFEFA}},
        {"lam alef then beh stands alone", {0x0644, 0x0627, kBeh}, {0xFEFB, 0xFE8F}},
        {"lam and waw hamza make no ligature", {0x0644, 0x0624}, {0xFEDF, 0xFE86}},
        {"lam shadda alef makes no ligature", {0x0644, 0x0651, 0x0627}, {0xFEDF, 0x0651, 0xFE8E}},
        {"beh shadda beh", {kBeh, 0x0651, kBeh}, {0xFE91, 0x0651, 0xFE90}},
        {"shadda between three behs", {kBeh, kBeh, 0x0651, kBeh}, {0xFE91, 0xFE92, 0x0651, 0xFE90}},
        {"shadda first", {0x0651, kBeh}, {0x0651, 0xFE8F}},
        {"shadda last", {kBeh, 0x0651}, {0xFE8F, 0x0651}},
        {"two shaddas part letters", {kBeh, 0x0651, 0x0651, kBeh}, {0xFE8F, 0x0651, 0x0651, 0xFE8F}},
        {"hamza breaks", {kBeh, 0x0621, kBeh}, {0xFE8F, 0x0621, 0xFE8F}},
        {"blank breaks", {kBeh, u' ', kBeh}, {0xFE8F, u' ', 0xFE8F}},
        {"digit breaks", {kBeh, u'1', kBeh}, {0xFE8F, u'1', 0xFE8F}},
        {"tatweel breaks", {kBeh, 0x0640, kBeh}, {0xFE8F, 0x0640, 0xFE8F}},
        {"fatha breaks", {kBeh, 0x064E, kBeh}, {0xFE8F, 0x064E, 0xFE8F}},
        {"U+063B keeps its code and breaks", {kBeh, 0x063B, kBeh}, {0xFE8F, 0x063B, 0xFE8F}},
        {"peh word", {0x067E, 0x067E, 0x067E}, {0xFB58, 0xFB59, 0xFB57}},
        {"peh alone", {0x067E}, {0xFB56}},
        {"tcheh word", {0x0686, 0x0686, 0x0686}, {0xFB7C, 0xFB7D, 0xFB7B}},
        {"tcheh alone", {0x0686}, {0xFB7A}},
        {"gaf word", {0x06AF, 0x06AF, 0x06AF}, {0xFB94, 0xFB95, 0xFB93}},
        {"gaf alone", {0x06AF}, {0xFB92}},
        {"farsi yeh word", {0x06CC, 0x06CC, 0x06CC}, {0xFBFE, 0xFBFF, 0xFBFD}},
        {"farsi yeh alone", {0x06CC}, {0xFBFC}},
        {"jeh alone", {0x0698}, {0xFB8A}},
        {"jeh ends a word", {kBeh, 0x0698}, {0xFE91, 0xFB8B}},
        {"jeh inside a word stays", {kBeh, 0x0698, kBeh}, {0xFE91, 0x0698, 0xFE8F}},
        {"jeh begins a word and stays", {0x0698, kBeh}, {0x0698, 0xFE8F}},
        {"peh after gaf, then alef", {0x06AF, 0x067E, 0x0627}, {0xFB94, 0xFB59, 0xFE8E}},
        {"beh before jeh joins it", {kBeh, 0x0698, 0x0627}, {0xFE91, 0x0698, 0xFE8D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString in;
        for (char16_t ch : c.in) {
            in.append(QChar(ch));
        }
        const QString out = ShapeArabic(in);
        // Comparing whole lists also checks the length, which shrinks by one where lam and alef
        // merge.
        EXPECT_EQ(Codes(out), std::vector<int>(c.out.begin(), c.out.end()));
    }
}

// Checks the shaping against Qt's Unicode data, so a wrong code in the shaping table shows up even
// for letters the cases above do not use.
TEST(ShapeArabic, EveryLetterTakesThePresentationFormsUnicodeGivesIt)
{
    // Each form must decompose back to its letter under its position's tag;
    // a right-joining letter has no initial or medial form and shows its
    // isolated and final ones there.
    std::vector<char16_t> letters;
    // Starts after hamza, U+0621, which has no joining forms in this shaping. The next range
    // likewise leaves out U+063B to U+0640, which include the tatweel.
    for (char16_t c = 0x0622; c <= 0x063A; ++c) {
        letters.push_back(c);
    }
    for (char16_t c = 0x0641; c <= 0x064A; ++c) {
        letters.push_back(c);
    }
    // Jeh is left out because it keeps its plain code before another letter and so would fail the
    // checks for the initial and medial forms.
    for (char16_t c : {char16_t(0x067E), char16_t(0x0686), char16_t(0x06AF), char16_t(0x06CC)}) {
        letters.push_back(c);
    }
    // These letters join only to the one before, so a following beh does not change their form.
    const QList<char16_t> rightJoining = {0x0622, 0x0623, 0x0624, 0x0625, 0x0627, 0x0629,
                                          0x062F, 0x0630, 0x0631, 0x0632, 0x0648, 0x0649};
    // The tag tells which position the form belongs to, and the decomposition which letter it came
    // from. Both are needed: the right letter in the wrong position would pass the second check
    // alone.
    auto expectForm = [](char16_t form, char16_t letter, QChar::Decomposition tag) {
        const QChar shaped(form);
        EXPECT_EQ(shaped.decompositionTag(), tag) << std::hex << int(form);
        EXPECT_EQ(shaped.decomposition(), QString(QChar(letter))) << std::hex << int(form);
    };
    for (char16_t letter : letters) {
        SCOPED_TRACE(testing::Message() << std::hex << int(letter));
        const Shapes s = ShapesOf(letter);
        expectForm(s.isolated, letter, QChar::Isolated);
        expectForm(s.final, letter, QChar::Final);
        if (rightJoining.contains(letter)) {
            // With nothing before it, the letter stands isolated even though a beh follows.
            EXPECT_EQ(s.initial, s.isolated);
            // Between two behs it joins only the first, so it looks as it does at the end of a
            // word.
            EXPECT_EQ(s.medial, s.final);
        } else {
            expectForm(s.initial, letter, QChar::Initial);
            expectForm(s.medial, letter, QChar::Medial);
        }
    }
}

// Gives the tests that open a table or change shared state the data folder fixture.
class LanguageTableEncodingTest : public DataFolderTest {};

TEST_F(LanguageTableEncodingTest, TheProbeTextTellsTheTablesLetterForm)
{
    struct Case {
        const char* what;
        std::map<qint32, QString> texts;
        qint32 hebrew, text;
    };
    // The probe is text 1000, and the answers are 1 for code-page letters and 2 for Unicode.
    // RscTextType looks at the first character alone: 255 gives 1 even with a Cyrillic letter
    // after it, and 256 gives 2. RscHebrewType looks for a Unicode final mem anywhere in the text,
    // so Unicode Hebrew without one gives 1. An empty or absent probe counts as Unicode in both.
    const Case cases[] = {
        {"Unicode Hebrew ending in final mem", {{1000, kShalom}}, 2, 2},
        {"the same word in code-page letters", {{1000, UnicodeToHebrew(kShalom)}}, 1, 1},
        {"Unicode Hebrew beginning with final mem", {{1000, QStringLiteral("\u05dd x")}}, 2, 2},
        {"Unicode Hebrew without final mem", {{1000, QStringLiteral("\u05d0\u05d1")}}, 1, 2},
        {"Unicode Russian", {{1000, kPrivet}}, 1, 2},
        {"Russian in code-page letters", {{1000, UnicodeToRussian(kPrivet)}}, 1, 1},
        {"first character 255", {{1000, QStringLiteral("\u00ff\u0416")}}, 1, 1},
        {"first character 256", {{1000, QStringLiteral("\u0100a")}}, 1, 2},
        {"an empty probe", {{1000, QString()}, {1001, QStringLiteral("abc")}}, 2, 2},
        {"no probe at all", {{999, QStringLiteral("abc")}, {1001, QStringLiteral("abc")}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table_test::OpenLanguageTable(QStringLiteral("Hebrew"), c.texts);
        EXPECT_EQ(RscHebrewType(), c.hebrew);
        EXPECT_EQ(RscTextType(), c.text);
        // Clears the open table and what was learned from it, so the next case starts from its own
        // table.
        ResetLanguageState();
    }
}

TEST_F(LanguageTableEncodingTest, LanguageTextsFollowTheFontsLetterForm)
{
    // 8-bit and Unicode letters of both scripts, so the result shows which
    // converter ran.
    const QString mixed = QStringLiteral("\u00e0\u05d1 \u00c0\u0411");
    struct Case {
        QString language;
        qint32 hebrewFont, hebrewTable, russianFont, russianTable;
        QString expected;
    };
    // Only the pair of the language's own script counts. Font 2 with table 1 converts to Unicode,
    // font 1 with table 2 converts to the code page, and equal values or a table value of 0 change
    // nothing. In the first row U+00E0, which is 224, becomes alef, while U+00C0, which is 192,
    // lies below the Hebrew letters and stays. With Russian the same two become U+0430 and U+0410.
    const Case cases[] = {
        {"Hebrew", 2, 1, 2, 2, QStringLiteral("\u05d0\u05d1 \u00c0\u0411")},
        {"Hebrew", 1, 2, 2, 2, QStringLiteral("\u00e0\u00e1 \u00c0\u0411")},
        {"Hebrew", 2, 2, 2, 1, mixed},
        {"Hebrew", 1, 1, 1, 2, mixed},
        {"Hebrew", 2, 0, 2, 1, mixed},
        {"Russian", 2, 2, 2, 1, QStringLiteral("\u0430\u05d1 \u0410\u0411")},
        {"Russian", 2, 2, 1, 2, QStringLiteral("\u00e0\u05d1 \u00c0\u00c1")},
        {"Russian", 2, 1, 2, 2, mixed},
        {"Russian", 1, 2, 1, 1, mixed},
        {"English", 2, 1, 2, 1, mixed},
        {"Arabic", 1, 2, 1, 2, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language.toStdString() << " " << c.hebrewFont
                                        << c.hebrewTable << c.russianFont << c.russianTable);
        Settings().LanguageName = c.language;
        Fonts().ScriptFontHebrewType = c.hebrewFont;
        // The Hebrew value comes first, then the Russian one.
        Language().RscEncodingTypes = {c.hebrewTable, c.russianTable};
        Fonts().ScriptFontRussianType = c.russianFont;
        // The function changes its argument in place, so each case needs a fresh copy.
        QString text = mixed;
        MatchTextToFontEncoding(text);
        EXPECT_EQ(Codes(text), Codes(c.expected));
    }
}

TEST_F(LanguageTableEncodingTest, TheDataStoreConvertsWithTheRealRoutinesOnceATableIsOpen)
{
    // These are made with the converters themselves, so the checks below show whether the seams
    // reach the same routines.
    const QString hebrew8 = UnicodeToHebrew(kShalom);
    const QString russian8 = UnicodeToRussian(kPrivet);
    const QString arabic = Chars({kBeh, 0x0644, 0x0627});
    // A reference, so the functions put in place when the table opens are seen through it. A copy
    // would keep the placeholders.
    DataStoreSeams& seams = DataStoreServices();
    // Before: the placeholders.
    EXPECT_EQ(seams.HebrewToUnicode(hebrew8), hebrew8);

    // Opening a table is the step that connects the real converters. Code that converts through
    // the data store before this gets its text back unchanged.
    table_test::OpenLanguageTable(QStringLiteral("Hebrew"), {{1000, kShalom}});
    EXPECT_EQ(seams.HebrewToUnicode(hebrew8), kShalom);
    EXPECT_EQ(seams.UnicodeToHebrew(kShalom), hebrew8);
    EXPECT_EQ(seams.RussianToUnicode(russian8), kPrivet);
    EXPECT_EQ(seams.UnicodeToRussian(kPrivet), russian8);
    // Beh takes its initial form and lam with alef becomes the final ligature, so three letters
    // give two codes.
    EXPECT_EQ(Codes(seams.ShapeArabic(arabic)), (std::vector<int>{0xFE91, 0xFEFC}));
}

}  // namespace
