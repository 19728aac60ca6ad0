// Fonts: identity and choice on a fake manager (fixed sizes, missing
// glyphs) and on the installed faces (DejaVu Sans, David CLM, Liberation
// Sans); the language defaults and what a font change derives.
#include "datastore/settings_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_store.h"
#include "datastore/datastore_seams.h"
#include "fake_font_manager.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/font_checks.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language_test_support.h"
#include "platform/runtime/font_manager.h"
#include "platform/runtime/system_info.h"
#include "testenv.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QStringList>

using namespace language_test;

namespace {

using platform::FontManagerService;

// ---- identity and choice on the fake manager -------------------------------

class FakeFontsTest : public DataFolderTest {
protected:
    // Constructing the member installs it as the font manager and destroying it restores the
    // previous one, so the fonts of each test come from the fake for exactly that test's lifetime.
    FakeFontManager fake;
};

// The code is the class plus 16 times the weight plus 256 for a scalable face: class 3, weight 1
// and scalable give 3 + 16 + 256 = 275, and the same face at a fixed size gives 19.
TEST_F(FakeFontsTest, FontCodeIsClassWeightAndScalability)
{
    struct Case {
        int fontClass;
        int weight;
        bool scalable;
        qint32 code;
    };
    const Case cases[] = {{3, 1, true, 275}, {3, 1, false, 19}, {0, 0, true, 256}, {15, 0, false, 15}};
    for (const Case& c : cases) {
        FakeFace face;
        face.fontClass = c.fontClass;
        face.weight = c.weight;
        face.scalable = c.scalable;
        const qint32 font = fake.Add(face);
        EXPECT_EQ(FontCode(font), c.code);
        EXPECT_TRUE(FontCodeMatches(font, c.code));
    }

    // The three faces each miss 275 by one part: not scalable (19), normal weight (259) and class
    // 2 (274).
    FakeFace fixedBold{QStringLiteral("F"), 3, 1, false, 10};
    EXPECT_FALSE(FontCodeMatches(fake.Add(fixedBold), 275));
    FakeFace scalableNormal{QStringLiteral("S"), 3, 0, true};
    EXPECT_FALSE(FontCodeMatches(fake.Add(scalableNormal), 275));
    FakeFace otherClass{QStringLiteral("C"), 2, 1, true};
    EXPECT_FALSE(FontCodeMatches(fake.Add(otherClass), 275));
}

// The four places stand for digits, capitals, small letters and Hebrew, in that order. The check
// changes the size to 15 and does not restore it, unlike the signature functions tested next.
TEST_F(FakeFontsTest, CoverageTellsEachRangeAndLeavesTheFontAtSize15)
{
    struct Case {
        bool digits, capitals, smallLetters, hebrew;
        const char* coverage;
    };
    const Case cases[] = {{true, true, true, true, "1111"},
                          {true, false, true, true, "1011"},
                          {true, true, true, false, "1110"},
                          {false, false, false, false, "0000"}};
    for (const Case& c : cases) {
        FakeFace face;
        face.digits = c.digits;
        face.capitals = c.capitals;
        face.smallLetters = c.smallLetters;
        face.hebrew = c.hebrew;
        // Not const, because a size change hands out a new handle through the reference; the size
        // is then read from the updated handle.
        qint32 font = fake.Add(face, 10);
        EXPECT_EQ(FontCoverage(font), QString::fromLatin1(c.coverage));
        EXPECT_EQ(fake.SizeOf(font), 15);
    }
}

// The signature is the width of "a", a "#" and the width of alef. Starting at 10 points makes the
// probe size visible: measured there, the result would be 6#7 instead of 9#11.
TEST_F(FakeFontsTest, SignatureAndHebrewTypeMeasureAtSize15AndGiveTheSizeBack)
{
    FakeFace face;
    face.widthOfA = 9;
    face.widthOfAlef = 11;
    qint32 font = fake.Add(face, 10);
    EXPECT_EQ(FontWidthSignature(font), QStringLiteral("9#11"));
    EXPECT_EQ(fake.SizeOf(font), 10);  // on the handle the call handed back
    EXPECT_EQ(HebrewFontType(font), 2);
    EXPECT_EQ(fake.SizeOf(font), 10);

    // The manager keeps its own copy of a face, so the change reaches only fonts added after it.
    // An alef without width lowers the Hebrew type from 2 to 1.
    face.widthOfAlef = 0;
    qint32 noAlef = fake.Add(face, 10);
    EXPECT_EQ(FontWidthSignature(noAlef), QStringLiteral("9#0"));
    EXPECT_EQ(HebrewFontType(noAlef), 1);
    EXPECT_EQ(RussianFontType(noAlef), 1);

    // A font whose size the manager cannot tell stays at the probe size.
    face.sizeUnknown = true;
    qint32 unknown = fake.Add(face, 10);
    FontWidthSignature(unknown);
    EXPECT_EQ(fake.SizeOf(unknown), 15);
}

// A pattern is a coverage part and, after a comma, a signature part. "?" accepts either digit, an
// empty part accepts anything, and the signature is compared as a prefix.
TEST_F(FakeFontsTest, PatternsMatchCoverageAndSignaturePrefixes)
{
    // Its coverage is 1010, so "1?1?" fits while "1111" fails at the capitals.
    FakeFace lacking;  // digits and small letters only, "a" 9 wide
    lacking.capitals = false;
    lacking.hebrew = false;
    FakeFace otherAlef = lacking;
    otherAlef.widthOfAlef = 13;
    // Signature 19#11: it contains "9#" but does not begin with it, so the prefix "9#" must fail.
    FakeFace wideA = lacking;
    wideA.widthOfA = 19;

    struct Case {
        const FakeFace* face;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {&lacking, "1?1?", true},
        {&lacking, "1111", false},
        {&lacking, "1?1?,", true},
        {&lacking, "1", true},  // a shorter part tests its own places
        {&lacking, "0", false},
        {&lacking, "", true},
        {&lacking, "????,9#", true},
        {&otherAlef, "????,9#", true},  // whatever its alef
        {&wideA, "????,9#", false},     // one more leading digit
        {&lacking, "????,9#11", true},
        {&otherAlef, "????,9#11", false},
        {&lacking, "10100", false},  // a place the coverage does not have
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The fonts are added at 11 points, yet the signatures match the 15-point widths, so
        // matching measures at the probe size as well.
        EXPECT_EQ(FontMatchesPattern(fake.Add(*c.face, 11), QString::fromLatin1(c.pattern)), c.matches);
    }
}

TEST_F(FakeFontsTest, ScalabilityAndSizeLists)
{
    FakeFace fixed{QStringLiteral("Fixed"), 0, 0, false, 10};
    qint32 font = fake.Add(fixed);
    EXPECT_FALSE(IsScalableFont(font));
    platform::ListControl list;
    list.addItem(QStringLiteral("old"));
    // A fixed face offers its one size, and the row is selected only when its text equals the
    // wanted size; asking for 11 below leaves the 10 unselected.
    FillFontSizesList(list, true, font, QStringLiteral("10"));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(0), QStringLiteral("10"));
    EXPECT_TRUE(list.isSelected(0));
    FillFontSizesList(list, true, font, QStringLiteral("11"));
    EXPECT_FALSE(list.isSelected(0));

    // "Mj" is 20 wide at 15 points and 18 high: sizes 8 to 14 fit.
    FakeFace free{QStringLiteral("Free")};
    qint32 scalable = fake.Add(free, 13);
    EXPECT_TRUE(IsScalableFont(scalable));
    EXPECT_EQ(fake.SizeOf(scalable), 13);
    // At 14 points "Mj" is 20 x 14 / 15, rounded to 19 pixels wide, and still fits; at 15 it
    // reaches 20 and the list ends before it.
    FillFontSizesList(list, true, scalable, QStringLiteral("12"));
    QStringList sizes;
    for (int i = 0; i < list.count(); ++i) {
        sizes << list.text(i);
        EXPECT_EQ(list.isSelected(i), list.text(i) == u"12");
    }
    EXPECT_EQ(sizes.join(u' '), QStringLiteral("8 9 10 11 12 13 14"));
    // Trying the sizes changes the font again and again, so the call has to give the original 13
    // points back on the handle it returns.
    EXPECT_EQ(fake.SizeOf(scalable), 13);

    // Without the clear flag the rows are added to what is there.
    FillFontSizesList(list, false, font, QString());
    // Seven rows from the scalable face plus the one size of the fixed face.
    EXPECT_EQ(list.count(), 8);
}

// SafeGetFontSize passes a known size through unchanged, even -3, and gives 0 for an unknown one.
// ClampedFontSize rounds halves to the even neighbour, so 11.5 and 12.5 both give 12, and keeps
// the result within 0 to 255.
TEST_F(FakeFontsTest, SizesTheManagerCannotTellCountAsNothing)
{
    struct Case {
        double size;
        bool unknown;
        double safe;
        quint8 clamped;
    };
    const Case cases[] = {{11, false, 11, 11},   {11.5, false, 11.5, 12}, {12.5, false, 12.5, 12},
                          {300, false, 300, 255}, {-3, false, -3, 0},     {11, true, 0, 0}};
    for (const Case& c : cases) {
        FakeFace face;
        face.sizeUnknown = c.unknown;
        face.size = c.size;
        const qint32 font = fake.Add(face);
        EXPECT_EQ(SafeGetFontSize(font), c.safe) << c.size;
        EXPECT_EQ(ClampedFontSize(font), c.clamped) << c.size;
    }
}

// A face without capitals is left out, while one without Hebrew stays. Brackets hold the size of a
// fixed face and a B for bold; a size already in the name is not repeated, so bold Term10 becomes
// "Term10(B)" and not "Term10(10B)".
TEST_F(FakeFontsTest, FontsListOffersLatinFontsWithFixedSizesInBrackets)
{
    FakeFace scalable{QStringLiteral("Alpha")};
    FakeFace noCapitals{QStringLiteral("Lower")};
    noCapitals.capitals = false;
    FakeFace noHebrew{QStringLiteral("Latin")};
    noHebrew.hebrew = false;
    FakeFace fixedBold{QStringLiteral("Fixed"), 0, 1, false, 10};
    FakeFace sizeInName{QStringLiteral("Term10"), 1, 0, false, 10};
    FakeFace sizeInNameBold{QStringLiteral("Term10"), 1, 1, false, 10};
    fake.faces = {scalable, noCapitals, noHebrew, fixedBold, sizeInName, sizeInNameBold};

    platform::ListControl list;
    list.addItem(QStringLiteral("old"));
    FillFontsList(list, true, QStringLiteral("Fixed(10B)"));
    QStringList entries;
    for (int i = 0; i < list.count(); ++i) {
        entries << list.text(i);
        // Selection goes by the whole entry text, brackets included.
        EXPECT_EQ(list.isSelected(i), list.text(i) == u"Fixed(10B)");
        // Each row carries its font's handle as item data, which ties the text to the font it
        // stands for.
        EXPECT_TRUE(list.text(i).startsWith(FontManagerService().GetFontName(list.itemData(i))));
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Latin"), QStringLiteral("Fixed(10B)"),
                                    QStringLiteral("Term10"), QStringLiteral("Term10(B)")}));
}

// Name, code and pattern must all fit the same font. Code 272 is 16 + 256, a scalable bold face,
// and 256 the normal one. Beta is enumerated first and has code 272 too, so only its name rules it
// out.
TEST_F(FakeFontsTest, FindByChoiceTakesTheFirstFontOfNameCodeAndPattern)
{
    FakeFace normal{QStringLiteral("Alpha"), 0, 0, true};
    FakeFace bold{QStringLiteral("Alpha"), 0, 1, true};
    bold.widthOfA = 12;
    FakeFace other{QStringLiteral("Beta"), 0, 1, true};
    fake.faces = {other, normal, bold};

    qint32 font = 0;
    EXPECT_FALSE(FindFontByChoice(font, QString(), 10, 272, QString()));
    EXPECT_FALSE(FindFontByChoice(font, QStringLiteral("Gamma"), 10, 272, QString()));
    EXPECT_FALSE(FindFontByChoice(font, QStringLiteral("Alpha"), 10, 272, QStringLiteral("0")));
    // The normal Alpha has the 9-wide "a" but code 256, and the bold one has code 272 but an "a"
    // 12 wide, so neither meets both conditions.
    EXPECT_FALSE(FindFontByChoice(font, QStringLiteral("Alpha"), 10, 272, QStringLiteral(",9#")));
    // A failed search leaves the caller's handle as it was.
    EXPECT_EQ(font, 0);

    ASSERT_TRUE(FindFontByChoice(font, QStringLiteral("Alpha"), 10, 272, QStringLiteral("1111,12#")));
    EXPECT_EQ(fake.GetFontName(font), QStringLiteral("Alpha"));
    EXPECT_EQ(fake.GetFontWeight(font), 1);
    // The enumerated face had 12 points; the size asked for has been applied to the handle handed
    // back.
    EXPECT_EQ(fake.SizeOf(font), 10);

    // Size 0 keeps the enumerated size.
    ASSERT_TRUE(FindFontByChoice(font, QStringLiteral("Alpha"), 0, 256, QString()));
    EXPECT_EQ(fake.GetFontWeight(font), 0);
    EXPECT_EQ(fake.SizeOf(font), 12);
}

// The last argument is the first of three setting numbers: the name goes there, the size one
// further and the pattern with the code two further. From 107 that makes 107, 108 and 109.
TEST_F(FakeFontsTest, SavedChoiceStoresTheSizeOnlyForFixedFonts)
{
    FakeFace fixed{QStringLiteral("Fixed"), 1, 0, false, 10};
    fixed.hebrew = false;
    QString name;
    qint16 size = 0;
    QString pattern;
    qint32 code = 0;
    SaveFontChoice(fake.Add(fixed), name, size, pattern, code, 107);
    EXPECT_EQ(name, QStringLiteral("Fixed"));
    EXPECT_EQ(size, 10);
    // Setting a fixed face to 15 points has no effect, so "a" measures 9 x 10 / 15 = 6 and alef
    // 7.33, rounded to 7.
    EXPECT_EQ(pattern, QStringLiteral("1110,6#7"));  // measured at its own size
    EXPECT_EQ(code, 1);
    qint32 stored = 0;
    EXPECT_TRUE(ReadDefaultLng(108, stored));
    EXPECT_EQ(stored, 10);
    // Saving under 107 must not touch the group that starts at 101, which the second half uses.
    EXPECT_FALSE(ReadDefaultLng(102, stored));
    EXPECT_EQ(ReadDefaultStr(107, 0), QStringLiteral("Fixed"));
    EXPECT_EQ(ReadDefaultStr(109, 0), pattern);
    // Number 109 holds the pattern as its string and the font code as its number, side by side.
    ASSERT_TRUE(ReadDefaultLng(109, stored));
    EXPECT_EQ(stored, 1);

    FakeFace free{QStringLiteral("Free"), 0, 1, true};
    SaveFontChoice(fake.Add(free, 11), name, size, pattern, code, 101);
    EXPECT_EQ(code, 272);
    // A scalable face stores no size, although this one was added at 11 points; the size a user
    // picks is kept apart from the face.
    EXPECT_FALSE(ReadDefaultLng(102, stored));
    EXPECT_EQ(ReadDefaultStr(101, 0), QStringLiteral("Free"));
    EXPECT_EQ(ReadDefaultStr(103, 0), QStringLiteral("1111,9#11"));
}

TEST_F(FakeFontsTest, OnlyATallFixedFontIsRefused)
{
    // The refusal takes its text from the language table, so the test supplies an entry of its own
    // to recognise.
    WriteLanguageTable(QStringLiteral("Test"), {{61172, QStringLiteral("Too large")}});
    Settings().LanguageName = QStringLiteral("Test");
    ASSERT_TRUE(OpenRscDatabase(OpenModeReadWrite));

    struct Case {
        bool scalable;
        double size;
        int heightAt15;
        bool accepted;
    };
    // "Mj" at 10 points is heightAt15 x 10 / 15 high.
    const Case cases[] = {{true, 10, 60, true}, {false, 10, 30, true}, {false, 10, 31, false}};
    for (const Case& c : cases) {
        // The panel's count adds up over calls, so it is cleared to give each case 0 or 1 messages
        // of its own.
        PlaceholderMessagePanel() = PlaceholderPanelRequest{};
        FakeFace face{QStringLiteral("F"), 0, 0, c.scalable, c.size};
        face.heightAt15 = c.heightAt15;
        EXPECT_EQ(CheckFontHeight(fake.Add(face)), c.accepted) << c.heightAt15;
        EXPECT_EQ(PlaceholderMessagePanel().count, c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(PlaceholderMessagePanel().text, QStringLiteral("Too large"));
            EXPECT_TRUE(PlaceholderMessagePanel().title.isEmpty());
            EXPECT_EQ(PlaceholderMessagePanel().buttons, 0);  // OK only
        }
    }
}

// ---- the pinned faces -----------------------------------------------------

class PinnedFontsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // A missing face would be replaced silently by another and show up as wrong names and
        // widths further on, so the set-up stops here with the reason.
        for (const char* face : {"DejaVu Sans", "David CLM", "Liberation Sans"}) {
            ASSERT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(face)))
                << face << " is missing: scripts/setup.sh installs fonts-dejavu-core, culmus and fonts-liberation2";
        }
    }

    // The table is written before it is opened. One entry is enough, since these tests need the
    // language to be open and not its texts.
    void OpenLanguage(const QString& language)
    {
        WriteLanguageTable(language, {{1000, QStringLiteral("x")}});
        Settings().LanguageName = language;
        ASSERT_TRUE(OpenRscDatabase(OpenModeReadWrite));
    }

    static QString NameOf(qint32 font) { return FontManagerService().GetFontName(font); }
};

// Face names are matched without regard to case ("david"), and names outside the mapping, such as
// "Liberation Serif", pass through unchanged.
TEST_F(PinnedFontsTest, ThePartsFacesBecomeThePackagedOnes)
{
    const std::pair<const char*, const char*> cases[] = {{"David", "David CLM"},
                                                         {"david", "David CLM"},
                                                         {"AGHlvCyrillic CMF", "Liberation Sans"},
                                                         {"Arial", "Liberation Sans"},
                                                         {"DIRide", "DejaVu Sans"},
                                                         {"David CLM", "David CLM"},
                                                         {"Liberation Serif", "Liberation Serif"}};
    for (const auto& [named, platformFace] : cases) {
        EXPECT_EQ(PlatformFaceName(QString::fromLatin1(named)), QString::fromLatin1(platformFace));
    }
    EXPECT_TRUE(FontExists(QStringLiteral("David"), 11));
    EXPECT_TRUE(FontExists(QStringLiteral("DIRide"), 12));
    EXPECT_TRUE(FontExists(QStringLiteral("DejaVu Sans"), 12));
    // Qt hands out a substitute for an unknown family, so existence has to be decided by name and
    // not by whether a font can be created.
    EXPECT_FALSE(FontExists(QStringLiteral("No Such Face Coinharbor"), 12));
}

TEST_F(PinnedFontsTest, SignaturesAreEachFontsOwnWhateverTheMainWindowFont)
{
    qint32 david = CreateNamedFont(QStringLiteral("David"), 11);
    qint32 dejavu = CreateNamedFont(QStringLiteral("DIRide"), 11);
    const QString davidSignature = FontWidthSignature(david);
    const QString dejavuSignature = FontWidthSignature(dejavu);
    EXPECT_NE(davidSignature, dejavuSignature);
    EXPECT_TRUE(davidSignature.contains(u'#'));

    // At 60 pixels any measurement that used the main window's font by mistake would change the
    // signatures compared below.
    QFont huge(PinnedFontFamily());
    huge.setPixelSize(60);
    FoundationUi().MainWindowFont = huge;
    EXPECT_EQ(FontWidthSignature(david), davidSignature);
    EXPECT_EQ(FontWidthSignature(dejavu), dejavuSignature);

    EXPECT_EQ(FontCoverage(david), QStringLiteral("1111"));
    EXPECT_EQ(FontCoverage(dejavu), QStringLiteral("1111"));
    EXPECT_EQ(HebrewFontType(david), 2);
    // Class 0 and weight 0 leave just the 256 of a scalable face.
    EXPECT_EQ(FontCode(david), 256);
    EXPECT_TRUE(FontShowsText(david, QStringLiteral("Mj")));
    // An empty text proves nothing about a font and counts as not shown.
    EXPECT_FALSE(FontShowsText(david, QString()));
}

TEST_F(PinnedFontsTest, InstalledFontsAndTheirSizes)
{
    platform::ListControl list;
    FillFontsList(list, true, QStringLiteral("David CLM"));
    // -1 means not listed; the assertions after the loop stop the test before such an index
    // reaches the list.
    int david = -1;
    int dejavu = -1;
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_TRUE(list.text(i).startsWith(NameOf(list.itemData(i))));
        if (list.text(i) == u"David CLM") {
            david = i;
        } else if (list.text(i) == u"DejaVu Sans") {
            dejavu = i;
        }
    }
    ASSERT_GE(david, 0);
    ASSERT_GE(dejavu, 0);
    EXPECT_TRUE(list.isSelected(david));
    EXPECT_FALSE(list.isSelected(dejavu));

    // DejaVu's "Mj" is 1.14 em wide: 20 pixels from 13 points on.
    qint32 font = list.itemData(dejavu);
    // The sizes are probed on the list's own handle for DejaVu Sans, the same one that a user's
    // pick would use.
    platform::ListControl sizes;
    FillFontSizesList(sizes, true, font, QStringLiteral("10"));
    QStringList texts;
    for (int i = 0; i < sizes.count(); ++i) {
        texts << sizes.text(i);
        EXPECT_EQ(sizes.isSelected(i), sizes.text(i) == u"10");
    }
    EXPECT_EQ(texts.join(u' '), QStringLiteral("8 9 10 11 12"));
    // A scalable face is accepted at any height, so no message may appear.
    EXPECT_TRUE(CheckFontHeight(font));
    EXPECT_EQ(PlaceholderMessagePanel().count, 0);
}

TEST_F(PinnedFontsTest, ASavedChoiceIsFoundAgainAndAStaleOneFallsBack)
{
    OpenLanguage(QStringLiteral("English"));
    SetLanguageFonts();
    qint32 chosen = CreateNamedFont(QStringLiteral("David"), 10);
    SettingsState& settings = Settings();
    // David is scalable, so SaveFontChoice has no size to give; the picked size is set by hand
    // after the call.
    qint16 ignored = 0;
    SaveFontChoice(chosen, settings.CurrentFontName, ignored, settings.CurrentFontCoverage,
                   settings.CurrentFontCode, 101);
    settings.CurrentFontSize = 10;

    // The saved name, code and pattern are looked up among the installed fonts, and the picked 10
    // points replace the language's 12.
    SelectDisplayFonts();
    EXPECT_EQ(NameOf(Fonts().CurrentFont), QStringLiteral("David CLM"));
    EXPECT_EQ(Fonts().FontPointSize, 10);
    // Without a saved script font the script shares the current font's handle.
    EXPECT_EQ(Fonts().ScriptFont, Fonts().CurrentFont);
    // The list font ignores the choice and stays at the language's face and size.
    EXPECT_EQ(NameOf(Fonts().ListFont), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Fonts().ListFontDefaultSize, 12);

    // A stale choice: the language's face, at the size the user picked, or
    // at the language's size when none was picked.
    settings.CurrentFontCoverage = QStringLiteral("1111,99#");
    // The language defaults are set again first, because the previous selection overwrote the
    // values that the fallback relies on.
    SetLanguageFonts();
    SelectDisplayFonts();
    EXPECT_EQ(NameOf(Fonts().CurrentFont), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Fonts().FontPointSize, 10);
    // 0 means that no size was picked, which brings back the language's 12 points.
    settings.CurrentFontSize = 0;
    SetLanguageFonts();
    SelectDisplayFonts();
    EXPECT_EQ(NameOf(Fonts().CurrentFont), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Fonts().FontPointSize, 12);
}

// Each language is checked twice: first the names, sizes and parameters that SetLanguageFonts
// derives, then the fonts that SelectDisplayFonts opens from them.
TEST_F(PinnedFontsTest, LanguageDefaultsAndDisplayFonts)
{
    struct Case {
        const char* language;
        const char* face;
        int size;
        std::array<qint32, 2> params;
        int listOffset;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"Hebrew", "David CLM", 11, {31, 255}, 1, true},  {"Russian", "Liberation Sans", 12, {30, 255}, 0, false},
        {"Arabic", "DejaVu Sans", 12, {9, 255}, 0, true}, {"Persian", "DejaVu Sans", 12, {9, 255}, 0, true},
        {"English", "DejaVu Sans", 12, {9, 255}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        OpenLanguage(QString::fromLatin1(c.language));
        for (const int widthMode : {0, 1}) {
            Settings().CharacterWidthMode = widthMode;
            // The log collects calls, so it is emptied to show that one call to SetLanguageFonts
            // sets the form's direction exactly once.
            PlaceholderFontCalls().formRightToLeft.clear();
            SetLanguageFonts();
            const FontsState& fonts = Fonts();
            EXPECT_EQ(fonts.ScriptFontName, QString::fromLatin1(c.face));
            EXPECT_EQ(fonts.FontPointSize, c.size);
            EXPECT_EQ(fonts.ScriptFontParams, c.params);
            EXPECT_EQ(fonts.ListTextOffset, c.listOffset);
            EXPECT_EQ(fonts.ListFontDefaultName, fonts.ScriptFontName);
            EXPECT_EQ(fonts.ListFontDefaultSize, c.size);
            EXPECT_EQ(fonts.ListFontParams, c.params);
            EXPECT_EQ(fonts.FontRowFit, 1);
            EXPECT_EQ(fonts.EditBoxOffset, 3);
            // The layout direction follows the language alone; the form itself is turned only when
            // CharacterWidthMode is 1 as well, as the next check shows.
            EXPECT_EQ(FoundationUi().RightToLeftLayout, c.rightToLeft);
            EXPECT_EQ(PlaceholderFontCalls().formRightToLeft,
                      std::vector<bool>{c.rightToLeft && widthMode == 1});
        }

        SelectDisplayFonts();
        const FontsState& fonts = Fonts();
        EXPECT_EQ(NameOf(fonts.CurrentFont), QString::fromLatin1(c.face));
        EXPECT_EQ(SafeGetFontSize(fonts.CurrentFont), c.size);
        EXPECT_EQ(FoundationUi().CurrentFont, fonts.CurrentFont);
        EXPECT_EQ(NameOf(fonts.ListFont), QString::fromLatin1(c.face));
        EXPECT_EQ(fonts.ScriptFont, fonts.CurrentFont);
        EXPECT_EQ(fonts.ScriptFontHebrewType, 2);
        // Apart from Russian the type stays 0, even though the Hebrew type is worked out for each
        // language.
        EXPECT_EQ(fonts.ScriptFontRussianType, QString::fromLatin1(c.language) == u"Russian" ? 2 : 0);
        // Without this the next language would start from the fonts and defaults of the one
        // before.
        ResetFontsState();
    }
}

TEST_F(PinnedFontsTest, AScriptFontOfItsOwnIsLookedUp)
{
    OpenLanguage(QStringLiteral("Hebrew"));
    SetLanguageFonts();
    qint32 dejavu = CreateNamedFont(QStringLiteral("DejaVu Sans"), 14);
    SettingsState& settings = Settings();
    qint16 ignored = 0;
    // The script font's choice is saved under its own numbers from 111 on, so it does not mix with
    // the current font's group at 101.
    SaveFontChoice(dejavu, settings.ScriptFontSavedName, ignored, settings.ScriptFontCoverage,
                   settings.ScriptFontCode, 111);
    settings.ScriptFontSize = 14;
    // Two independent results are expected: the current font falls to Hebrew's David CLM, while
    // the script font is found from its saved choice at 14 points.
    SelectDisplayFonts();
    EXPECT_EQ(NameOf(Fonts().CurrentFont), QStringLiteral("David CLM"));
    EXPECT_EQ(NameOf(Fonts().ScriptFont), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(SafeGetFontSize(Fonts().ScriptFont), 14);

    // A saved script face no installed font fits: the language's default.
    settings.ScriptFontSavedName = QStringLiteral("No Such Face Coinharbor");
    SelectDisplayFonts();
    EXPECT_EQ(NameOf(Fonts().ScriptFont), QStringLiteral("David CLM"));
    // The fallback has the same face as the current font but is a font of its own, unlike the case
    // with no saved script font, where both share one handle.
    EXPECT_NE(Fonts().ScriptFont, Fonts().CurrentFont);
}

// Chinese, Japanese and Korean draw their own script in their region's CJK
// face (scripts/setup.sh installs fonts-noto-cjk), Latin text stays in the
// Latin face, and a system without that face refuses the language.
TEST_F(PinnedFontsTest, CjkLanguagesDrawInTheirOwnFaceAndRefuseWithoutIt)
{
    const std::pair<const char*, const char*> cases[] = {{"Japanese", "Noto Sans CJK JP"},
                                                         {"ChineseSim", "Noto Sans CJK SC"},
                                                         {"Chinese", "Noto Sans CJK TC"},
                                                         {"Korean", "Noto Sans CJK KR"}};
    // Account balance, in characters every one of the four draws.
    const QString hanAndLatin = QStringLiteral("\u53E3\u5EA7 Total 12.50");
    for (const auto& [language, face] : cases) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(face)))
            << face << " is missing: scripts/setup.sh installs fonts-noto-cjk";
        // The language must be set before the font is made, because the CJK face joins the font's
        // families according to the current language; with English, checked further down, none is
        // added.
        Settings().LanguageName = QString::fromLatin1(language);
        EXPECT_TRUE(LanguageFontPresent(QString::fromLatin1(language)));

        const QFont font = PlatformFont(QStringLiteral("DIRide"), 12);
        EXPECT_TRUE(font.families().contains(QString::fromLatin1(face))) << font.families().join(u',').toStdString();
        // The font's family list says only what was asked for. Laying out a line and reading its
        // glyph runs shows which faces really draw the text.
        QTextLayout layout(hanAndLatin, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList runFaces;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            runFaces << run.rawFont().familyName();
        }
        // Which region's face Qt's fallback settles on for the Han run can
        // vary with fontconfig's cache; that the run is drawn in a CJK face
        // (not boxes) cannot.
        EXPECT_FALSE(runFaces.filter(QStringLiteral("Noto Sans CJK")).isEmpty()) << runFaces.join(u',').toStdString();
        // The Latin part of the same string must stay in the Latin face and not move into the CJK
        // one.
        EXPECT_TRUE(runFaces.contains(QStringLiteral("DejaVu Sans"))) << runFaces.join(u',').toStdString();
    }
    // With the faces installed no language may have raised a message; this also makes the count of
    // two below exact.
    EXPECT_TRUE(messages_.Texts().isEmpty());
    EXPECT_TRUE(CheckArabicFont());

    Settings().LanguageName = QStringLiteral("English");
    EXPECT_TRUE(PlatformFaceFamilies(QStringLiteral("DIRide")).filter(QStringLiteral("CJK")).isEmpty());

    // Pretends that the CJK faces are absent. The check is replaced for the whole program, so
    // nullptr puts the real one back right after the two calls.
    SetFaceCheckForTest([](const QString& face) { return !face.contains(QStringLiteral("CJK")); });
    EXPECT_FALSE(LanguageFontPresent(QStringLiteral("Japanese")));
    EXPECT_FALSE(LanguageFontPresent(QStringLiteral("Korean")));
    SetFaceCheckForTest(nullptr);
    ASSERT_EQ(messages_.Texts().size(), 2);
    // One message for each refused language, in the order of the calls, naming the language.
    EXPECT_TRUE(messages_.Texts().at(0).startsWith(QStringLiteral("The Japanese font was not found.")));
    EXPECT_TRUE(messages_.Texts().at(1).startsWith(QStringLiteral("The Korean font was not found.")));
}

// ---- what a font change derives -------------------------------------------

class ChangeFontTest : public PinnedFontsTest {
protected:
    // The base has to check the installed faces and prepare the data folder before a language can
    // be opened.
    void SetUp() override
    {
        PinnedFontsTest::SetUp();
        OpenLanguage(QStringLiteral("English"));
        SetMainWindowPixelSize(13);
        // The source reads size_ on each call, so a test changes the window simply by assigning to
        // it.
        SetLayoutWindowSizeSource([this] { return size_; });
    }
    void TearDown() override
    {
        // The source holds a pointer to this fixture and must be withdrawn before the fixture goes
        // away.
        SetLayoutWindowSizeSource(nullptr);
        PinnedFontsTest::TearDown();
    }

    static void SetMainWindowPixelSize(int pixels)
    {
        QFont font(PinnedFontFamily());
        font.setPixelSize(pixels);
        FoundationUi().MainWindowFont = font;
    }

    // A caption exactly the width in the main window's font, of wide and
    // narrow characters.
    static QString TextOfWidth(int width)
    {
        for (int m = 0; m <= 8; ++m) {
            for (int zeros = 0; zeros <= 3; ++zeros) {
                for (int l = 0; l <= 8; ++l) {
                    for (int dots = 0; dots <= 3; ++dots) {
                        const QString text =
                            QString(m, u'M') + QString(zeros, u'0') + QString(l, u'l') + QString(dots, u'.');
                        if (GetTextWidth(text) == width) {
                            return text;
                        }
                    }
                }
            }
        }
        ADD_FAILURE() << "no text " << width << " wide";
        return QString();
    }

    LayoutWindowSize size_;
};

// Persian shares set 178 with Arabic, Polish has its own 238, and English and French get 0.
TEST_F(ChangeFontTest, CharacterSetsGoToEveryCanvas)
{
    const std::pair<const char*, qint32> cases[] = {{"Greek", 161},   {"Hebrew", 177},  {"Arabic", 178},
                                                    {"Persian", 178}, {"Russian", 204}, {"Japanese", 128},
                                                    {"Polish", 238},  {"English", 0},   {"French", 0}};
    for (const auto& [language, charset] : cases) {
        SCOPED_TRACE(language);
        Settings().LanguageName = QString::fromLatin1(language);
        // A made-up handle: finding the same number in the log proves that ChangeFont passes the
        // current font on to the main canvas.
        Fonts().CurrentFont = 4242;
        PlaceholderFontCalls() = PlaceholderFontCallLog{};
        ChangeFont();
        EXPECT_EQ(PlaceholderFontCalls().canvasCharsets, std::vector<qint32>{charset});
        EXPECT_EQ(PlaceholderFontCalls().mainCanvasFonts, std::vector<qint32>{4242});
    }
}

// The window's own font measures until a font or a size is picked; then
// the picked font measures the rows and goes to the canvases.
TEST_F(ChangeFontTest, APickedFontOrSizeBecomesTheMeasuringFont)
{
    const QFont windowFont = FoundationUi().MainWindowFont;
    // Runs ChangeFont once with nothing picked and keeps a copy of the row height as the base
    // line. The copy is needed because later calls overwrite the metric.
    const int windowRow = [] {
        ChangeFont();
        return int(LayoutMetrics().RowMetrics[0]);
    }();
    struct Case {
        const char* what;
        const char* name;
        qint16 size;
        bool picked;
    };
    const Case cases[] = {
        {"nothing picked", "", 0, false},
        {"a size picked", "", 20, true},
        {"a font picked", "DejaVu Sans", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have replaced the window's font, so each one starts from the
        // original.
        FoundationUi().MainWindowFont = windowFont;
        Settings().CurrentFontName = QString::fromLatin1(c.name);
        Settings().CurrentFontSize = c.size;
        // "DIRide" stands for DejaVu Sans, the face expected below. The font is present in all
        // three cases, so what decides is the picked name or size and not the handle.
        Fonts().CurrentFont = CreateNamedFont(QStringLiteral("DIRide"), 20);
        PlaceholderFontCalls() = PlaceholderFontCallLog{};
        ChangeFont();
        if (!c.picked) {
            EXPECT_EQ(FoundationUi().MainWindowFont, windowFont);
            // With nothing picked the canvases get no font at all, not even the window's own.
            EXPECT_TRUE(PlaceholderFontCalls().canvasFonts.empty());
            EXPECT_EQ(LayoutMetrics().RowMetrics[0], windowRow);
            continue;
        }
        EXPECT_EQ(FoundationUi().MainWindowFont.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(FoundationUi().MainWindowFont.pointSizeF(), 20.0);
        ASSERT_EQ(PlaceholderFontCalls().canvasFonts.size(), 1u);
        EXPECT_EQ(PlaceholderFontCalls().canvasFonts[0], FoundationUi().MainWindowFont);
        // 20 points are far taller than 13 pixels.
        EXPECT_GT(LayoutMetrics().RowMetrics[0], windowRow + 5);
        // The list's text height has to be measured with the new font, so the font must be
        // replaced before the metrics are taken.
        EXPECT_EQ(LayoutMetrics().ListTextHeight, GetCurrentFontTextHeight(QStringLiteral("Ij,p'")));
    }
}

TEST_F(ChangeFontTest, DetailSizesRowsAndTemplates)
{
    Fonts().FontPointSize = 0;
    ChangeFont();
    // A reference to the log, so the checks after the second ChangeFont read the new values
    // without fetching it again.
    const PlaceholderFontCallLog& calls = PlaceholderFontCalls();
    EXPECT_EQ(calls.maxRecInPageCalls, 1);
    EXPECT_EQ(calls.davidSizeChecks, 1);
    EXPECT_EQ(calls.detailTextBoxSize, 1);  // a size of 0 is applied as 1
    EXPECT_EQ(calls.detailTextBoxHeight, 9);
    EXPECT_EQ(calls.detailLabelSize, 1);
    EXPECT_GT(LayoutMetrics().RowMetrics[1], 0);
    // The label is three pixels higher than the text row it holds, and the check above makes sure
    // that this row was really measured.
    EXPECT_EQ(calls.detailLabelHeight, LayoutMetrics().RowMetrics[1] + 3);
    EXPECT_EQ(Fonts().DetailButtonTextOffset, 2);
    EXPECT_EQ(Fonts().DetailFirstPageTop, FoundationUi().EditRowHeight + 9);
    EXPECT_EQ(Fonts().FieldTextOffset, 1);

    // A size above 0 goes to the text boxes and labels unchanged.
    Fonts().FontPointSize = 11;
    ChangeFont();
    EXPECT_EQ(calls.detailTextBoxSize, 11);
    EXPECT_EQ(calls.detailLabelSize, 11);

    // DejaVu at 13 pixels: digits 8.27 wide, "/" 4.38, "-" 4.69, "." 4.13.
    const std::array<qint16, 10> expected{58, 37, 17, 33, 17, 25, 33, 58, 83, 37};
    // The expected widths follow from these strings: "00/00/00" is 6 x 8.27 + 2 x 4.38 = 58.38,
    // rounded to 58, and "-0000000.00" is 9 x 8.27 + 4.69 + 4.13 = 83.25, rounded to 83.
    const char* templates[] = {"00/00/00", "00/00", "00",      "0000",        "00",
                               "000",      "0000",  "0000000", "-0000000.00", "00/00"};
    // This ties each entry to its template, while the comparison with the fixed numbers afterwards
    // also notices a change in the measuring itself, which would alter both sides here.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Fonts().TemplateWidths[i], GetTextWidth(QString::fromLatin1(templates[i]))) << i;
    }
    EXPECT_EQ(Fonts().TemplateWidths, expected);
}

// The widest of three captions decides: 70 + 4 = 74. The result is then held within bounds: 55 + 4
// = 59 is raised to 60, and 90 + 4 = 94 is cut to 80.
TEST_F(ChangeFontTest, DetailButtonWidthIsTheWidestCaptionPlus4Within60And80)
{
    struct Case {
        int widths[3];
        int buttonWidth;
    };
    const Case cases[] = {{{40, 50, 70}, 74}, {{40, 50, 55}, 60}, {{30, 20, 12}, 60},
                          {{90, 12, 12}, 80}, {{12, 76, 12}, 80}, {{12, 12, 57}, 61}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            // The captions are entries 95 to 97 of the language's texts. They are set before
            // ChangeFont, which measures them, and the widest stands in a different place from
            // case to case.
            Language().UITexts[95 + i] = TextOfWidth(c.widths[i]);
        }
        ChangeFont();
        EXPECT_EQ(Fonts().DetailButtonWidth, c.buttonWidth) << c.widths[0] << " " << c.widths[1] << " "
                                                              << c.widths[2];
    }
}

// The bounds are laid out for a width of 320 and scaled by width / 320, except the last, which is
// the width minus 1. At 364 the 90 becomes 90 x 364 / 320 = 102.4, so 102, and the end is 363.
TEST_F(ChangeFontTest, BottomBarBoundsFollowTheDrawingAreaWidth)
{
    struct Case {
        int width;
        std::array<qint16, 9> bounds;
    };
    const Case cases[] = {
        {320, {0, 44, 90, 136, 136, 180, 226, 272, 319}},
        {364, {0, 50, 102, 155, 155, 205, 257, 309, 363}},
        {400, {0, 55, 112, 170, 170, 225, 282, 340, 399}},  // 112.5 and 282.5 to the even neighbour
        {160, {0, 22, 45, 68, 68, 90, 113, 136, 159}},
    };
    for (const Case& c : cases) {
        size_.screenWidth = c.width;
        SetBottomBarLayout();
        EXPECT_EQ(Fonts().BottomBarBounds, c.bounds) << c.width;
        // Cleared so that the second comparison can pass only if ChangeFont works the bounds out
        // itself.
        Fonts().BottomBarBounds = {};
        ChangeFont();
        EXPECT_EQ(Fonts().BottomBarBounds, c.bounds) << c.width;
    }
}

// The other sizes follow from the key width: the keyboard is 13 keys wide, the keypad 5, and the
// shifted rows start one and a half keys in, rounded down. A key of 19 gives 247, 95 and 28.
TEST_F(ChangeFontTest, KeyboardKeysOnlyGrowBeyondTheDefaults)
{
    struct Case {
        int pixels;  // the main window font's size: "W" is about as wide
        int width;
        int height;
        int keyWidth;
        int keyboardWidth;
        int keypadWidth;
        int rowOffset;
        int keyHeight;
    };
    // The key width never drops below 18 and otherwise grows with "W", up to what 13 keys allow:
    // at a width of 800 the limit is 799 / 13 = 61, and at 200 it is 15, so the default 18 stays.
    const Case cases[] = {
        {16, 320, 320, 19, 247, 95, 28, 20},  // "W" 16 wide
        {12, 320, 320, 18, 234, 90, 27, 20},  // "W" 12 wide: the defaults stay
        {20, 200, 320, 18, 234, 90, 27, 20},  // 199 / 13 = 15 keys wide at most
        {60, 800, 600, 61, 793, 305, 91, 23}, // "/" 20 wide: keys 23 high
        {60, 800, 240, 61, 793, 305, 91, 20}, // 10 x 23 + 10 does not fit 240
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        SetMainWindowPixelSize(c.pixels);
        // The window's size is assigned before the call, since the keyboard reads it through the
        // source installed in SetUp.
        size_.screenWidth = c.width;
        size_.screenHeight = c.height;
        SetKeyboardKeySize();
        const SoftKeyboardGeometryState& keyboard = Fonts().SoftKeyboardGeometry;
        EXPECT_EQ(keyboard.KeyWidth, c.keyWidth);
        EXPECT_EQ(keyboard.KeyboardWidth, c.keyboardWidth);
        EXPECT_EQ(keyboard.KeypadWidth, c.keypadWidth);
        // Only the second and fourth rows are shifted, both by the same amount.
        EXPECT_EQ(keyboard.RowOffsets, (std::array<int, 5>{0, c.rowOffset, 0, c.rowOffset, 0}));
        // Height is decided apart from width: the last two cases share all widths, and only the
        // low window sends the keys back to the default 20.
        EXPECT_EQ(keyboard.KeyHeight, c.keyHeight);
    }
    // Confirms the assumption behind the first case, that "W" is 16 pixels wide at this size.
    SetMainWindowPixelSize(16);
    ASSERT_EQ(GetTextWidth(QStringLiteral("W")), 16);
}

// Both conditions are needed: French warns on code page 1255 but not on 65001, and on 1255 English
// and Hebrew stay silent.
TEST_F(ChangeFontTest, CodePageWarningOnlyOnAHebrewSystemForNamedLanguages)
{
    struct Case {
        int codePage;
        const char* language;
        bool warns;
    };
    const Case cases[] = {{1255, "French", true},   {1255, "Russian", true}, {1255, "Greek", true},
                          {1255, "English", false}, {1255, "Hebrew", false}, {65001, "French", false},
                          {1252, "Arabic", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        platform::SetSystemAnsiCodePageForTest(c.codePage);
        Settings().LanguageName = QString::fromLatin1(c.language);
        // Clears what an earlier case reported, so the count of 1 or 0 belongs to this language
        // alone.
        messages_.Clear();
        WarnWindowsCodePage();
        if (c.warns) {
            ASSERT_EQ(messages_.Texts().size(), 1);
            EXPECT_EQ(messages_.Texts().front(),
                      QStringLiteral("You might need to change your Windows default character-set to see ") +
                          QString::fromLatin1(c.language) + QStringLiteral(" correctly!"));
        } else {
            EXPECT_TRUE(messages_.Texts().isEmpty());
        }
    }
    // With 0 in place of a Hebrew code page even French, which warned on 1255 above, draws no
    // message.
    platform::SetSystemAnsiCodePageForTest(0);
    Settings().LanguageName = QStringLiteral("French");
    WarnWindowsCodePage();
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

}  // namespace
