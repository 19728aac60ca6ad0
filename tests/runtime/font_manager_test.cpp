// The real font manager on the two pinned packages: DejaVu Sans
// (fonts-dejavu-core) and David CLM (culmus).
#include "platform/runtime/font_manager.h"
#include "platform/runtime/system_info.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using platform::FontManagerService;

constexpr auto kDejaVu = "DejaVu Sans";
constexpr auto kDavid = "David CLM";

// Stops each test at SetUp when one of the two faces is not installed. Qt would otherwise put
// another font in its place, and the widths and glyph ranges expected below would be those of the
// wrong font.
class RuntimeFontManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* face : {kDejaVu, kDavid}) {
            const QString family = QString::fromLatin1(face);
            ASSERT_TRUE(QFontDatabase::families().contains(family))
                << face << " is missing: scripts/setup.sh installs fonts-dejavu-core and culmus";
        }
    }
    // The fixture makes no manager of its own but uses the service's, so handles made by one test
    // may still be there in the next.
    platform::FontManager& fonts = FontManagerService();
};

TEST_F(RuntimeFontManagerTest, AFaceKeepsItsNameAndAnUnknownOneReportsItsSubstitute)
{
    const qint32 david = fonts.CreateFont(QString::fromLatin1(kDavid), 11, 31, 255);
    EXPECT_NE(david, 0);
    EXPECT_EQ(fonts.GetFontName(david), QString::fromLatin1(kDavid));
    double size = 0;
    ASSERT_TRUE(fonts.GetFontSize(david, size));
    EXPECT_EQ(size, 11);
    EXPECT_EQ(fonts.GetFontWeight(david), 0);
    EXPECT_EQ(fonts.GetFontClass(david), 0);

    const QString unknown = QStringLiteral("No Such Face Coinharbor");
    const qint32 substitute = fonts.CreateFont(unknown, 11, 0, 0);
    EXPECT_NE(substitute, 0);
    EXPECT_NE(fonts.GetFontName(substitute), unknown);
    // Which font stands in depends on the machine, so the expected name is asked of Qt and not
    // written down here.
    EXPECT_EQ(fonts.GetFontName(substitute), QFontInfo(QFont(unknown)).family());

    const qint32 mono = fonts.CreateFont(QStringLiteral("DejaVu Sans Mono"), 11, 0, 0);
    // SetUp does not require this face, so its class is checked only when the name shows that the
    // real font was found. Class 1 is the fixed-pitch one.
    if (fonts.GetFontName(mono) == u"DejaVu Sans Mono") {
        EXPECT_EQ(fonts.GetFontClass(mono), 1);
    }
}

TEST_F(RuntimeFontManagerTest, UnknownHandlesAnswerNothing)
{
    // The outputs start with values other than zero, so the checks show that a failed call clears
    // them and does not just leave them alone.
    double size = 7;
    EXPECT_FALSE(fonts.GetFontSize(0, size));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(fonts.GetFontName(-5).isEmpty());
    // An unknown handle gives -1, because 0 is a real class, the one reported for David above.
    EXPECT_EQ(fonts.GetFontClass(0), -1);
    int width = 1;
    int height = 1;
    EXPECT_FALSE(fonts.MeasureText(0, QStringLiteral("a"), 0, 1, width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(fonts.HasGlyphRange(0, U'a', U'z'));
}

TEST_F(RuntimeFontManagerTest, SizesAndMeasuresAreAt96Dpi)
{
    qint32 font = fonts.CreateFont(QString::fromLatin1(kDejaVu), 12, 0, 0);
    int width = 0;
    int height = 0;
    // 12 points are 16 pixels; DejaVu's "M" is 1767/2048 em wide.
    ASSERT_TRUE(fonts.MeasureText(font, QStringLiteral("xMx"), 1, 1, width, height));
    EXPECT_EQ(width, 14);
    // A range, since the line height is only expected to be near the 16 pixels of the em and is
    // not worked out exactly.
    EXPECT_GE(height, 16);
    EXPECT_LE(height, 20);

    const qint32 before = font;
    // The handle is passed by reference and may be replaced. One that came from CreateFont is
    // resized in place, so it keeps its number.
    fonts.SetFontSize(font, 24);
    EXPECT_EQ(font, before);
    double size = 0;
    fonts.GetFontSize(font, size);
    EXPECT_EQ(size, 24);
    int wider = 0;
    fonts.MeasureText(font, QStringLiteral("M"), 0, 1, wider, height);
    // 24 points are 32 pixels, and 32 * 1767 / 2048 = 27.6 rounds to 28.
    EXPECT_EQ(wider, 28);
}

TEST_F(RuntimeFontManagerTest, CoverageIsTheFontsOwnGlyphsWithoutFallback)
{
    const qint32 david = fonts.CreateFont(QString::fromLatin1(kDavid), 15, 0, 0);
    const qint32 dejavu = fonts.CreateFont(QString::fromLatin1(kDejaVu), 15, 0, 0);
    struct Case {
        char32_t first;
        char32_t last;
        bool david;
        bool dejavu;
    };
    // Each row gives a range of code points and whether each of the two fonts has glyphs of its
    // own for all of it.
    const Case cases[] = {
        {U'0', U'9', true, true},
        {U'A', U'Z', true, true},
        {U'a', U'z', true, true},
        {0x05D0, 0x05EA, true, true},   // Hebrew letters
        {0x0410, 0x044F, false, true},  // Cyrillic: Qt would draw it in David through a fallback
        {0xFE8D, 0xFE8E, false, true},  // Arabic presentation forms
    };
    for (const Case& c : cases) {
        // Adds the first code point, as a number, to a failure message, so the failing row can be
        // told from the others.
        SCOPED_TRACE(int(c.first));
        EXPECT_EQ(fonts.HasGlyphRange(david, c.first, c.last), c.david);
        EXPECT_EQ(fonts.HasGlyphRange(dejavu, c.first, c.last), c.dejavu);
    }
    // One missing code point is enough to fail a range.
    EXPECT_FALSE(fonts.HasGlyphRange(david, U'z', 0x0410));
}

TEST_F(RuntimeFontManagerTest, EnumerationOffersEachFaceByWeightAndClassOnce)
{
    // With -1 the fonts of every class are offered; a class number narrows the list, as with 1
    // further down.
    platform::FontList all = fonts.EnumerateFonts(-1);
    std::vector<std::pair<QString, int>> seen;
    bool davidNormal = false;
    bool dejavuBold = false;
    qint32 david = 0;
    for (qint32 font = all.FirstFont(); font != 0; font = all.NextFont()) {
        // The key is name and weight without the class, so a face offered under two classes at one
        // weight would also count as a repeat.
        const std::pair<QString, int> key{fonts.GetFontName(font), fonts.GetFontWeight(font)};
        EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key.first.toStdString();
        seen.push_back(key);
        // Weight 0 is the normal cut and 1 the bold one. David's handle is kept for the resizing
        // below.
        if (key == std::pair<QString, int>{QString::fromLatin1(kDavid), 0}) {
            davidNormal = true;
            david = font;
        }
        dejavuBold |= key == std::pair<QString, int>{QString::fromLatin1(kDejaVu), 1};
    }
    EXPECT_TRUE(davidNormal);
    EXPECT_TRUE(dejavuBold);

    // The same handles come back from a second enumeration, and a size set
    // on one of them goes to a handle of the caller's own.
    platform::FontList again = fonts.EnumerateFonts(-1);
    EXPECT_EQ(again.FirstFont(), all.FirstFont());
    const qint32 first = david;
    double before = 0;
    fonts.GetFontSize(first, before);
    // Works on a copy, because SetFontSize writes the new handle into its argument and the old one
    // is still needed to check that it kept its size.
    qint32 resized = first;
    fonts.SetFontSize(resized, before + 3);
    // Unlike a handle from CreateFont, an enumerated one is shared with other callers, so resizing
    // it in place would change the font for them too.
    EXPECT_NE(resized, first);
    double size = 0;
    fonts.GetFontSize(resized, size);
    EXPECT_EQ(size, before + 3);
    fonts.GetFontSize(first, size);
    EXPECT_EQ(size, before);
    EXPECT_EQ(fonts.GetFontName(resized), fonts.GetFontName(first));

    platform::FontList fixedPitch = fonts.EnumerateFonts(1);
    for (qint32 font = fixedPitch.FirstFont(); font != 0; font = fixedPitch.NextFont()) {
        EXPECT_EQ(fonts.GetFontClass(font), 1);
        // DejaVu Sans is proportional, so it must be missing here although the full list offers
        // it.
        EXPECT_NE(fonts.GetFontName(font), QString::fromLatin1(kDejaVu));
    }
}

// 65001 is the code page number of UTF-8 and 1255 that of Windows Hebrew. Setting 0 removes the
// override, and the test has to end with it so that later ones see the default again.
TEST(SystemCodePage, IsUtf8UnlessATestSetsOne)
{
    EXPECT_EQ(platform::SystemAnsiCodePage(), 65001);
    platform::SetSystemAnsiCodePageForTest(1255);
    EXPECT_EQ(platform::SystemAnsiCodePage(), 1255);
    platform::SetSystemAnsiCodePageForTest(0);
    EXPECT_EQ(platform::SystemAnsiCodePage(), 65001);
}

}  // namespace
