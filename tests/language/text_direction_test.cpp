// The order of right-to-left texts: in force, for display, and the language
// table's conversion between logical and visual order.
#include "language/text_direction.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_encoding.h"
#include "language_table_support.h"
#include "platform/ui/text_order.h"
#include "testenv.h"

#include <algorithm>

using namespace table_test;

namespace {

// Hebrew letters alef, bet, gimel.
const QString kAbg = QStringLiteral("\u05d0\u05d1\u05d2");
// The same three letters back to front, which is what reordering a purely Hebrew text gives.
const QString kGba = QStringLiteral("\u05d2\u05d1\u05d0");

// Turns the whole text around, Latin runs included, unlike ReverseRTLText, which keeps them
// readable. It works on UTF-16 units, so it suits texts whose characters take one unit each.
QString Reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// Sets the language and order state directly or through a small table, on top of the data folder
// fixture.
class TextDirectionTest : public DataFolderTest {
protected:
    // Sets the language and the order in force without opening a table or converting one. The
    // reversing functions depend on both values.
    void UseLanguage(const QString& language, quint8 mode)
    {
        Settings().LanguageName = language;
        Language().EffectiveReverseTextMode = mode;
    }

    // A table in the given order: a plain text, a full-reverse one, the
    // keyboard section and a Latin text.
    void MakeTable(const QString& language, const QString& order)
    {
        // An ID is the section times 1000 plus the number: 61076 is read as GetResourceText(61,
        // 76) and 200025 ends up in UITexts[25]. Text 50030 records the order the table is stored
        // in, "1" for logical and "2" for visual.
        OpenLanguageTable(language, {{1001, kAbg},
                                     {61076, kAbg},
                                     {61077, QStringLiteral("abc")},
                                     {50010, kAbg},
                                     {50030, order},
                                     {200025, QStringLiteral("x")}});
    }
};

TEST_F(TextDirectionTest, FullReverseTextsAtEveryRangeEnd)
{
    struct Case {
        qint32 section, number;
        bool full;
    };
    // Most pairs stand on either side of a range end. In section 3, for instance, 40 to 59 and 61
    // to 67 are in the list, while 60 and 68 are not.
    const Case cases[] = {{61, 77, false}, {61, 76, true},   {70, 202, false}, {70, 0, true},   {70, 999, true},
                          {6, 20, false},  {0, 0, true},     {0, 999, true},   {1, 19, false},  {1, 20, true},
                          {1, 28, true},   {1, 29, false},   {3, 40, true},    {3, 59, true},   {3, 60, false},
                          {3, 61, true},   {3, 67, true},    {3, 68, false},   {7, 30, true},   {7, 31, false},
                          {8, 21, true},   {8, 22, false},   {61, 0, true},    {61, 1, false},  {61, 413, true},
                          {61, 414, false}, {61, 409, false}, {193, 60, true}, {193, 61, false}, {210, 6, false},
                          {210, 7, true},  {210, 2, false},  {75, 5, true},    {76, 5, false},  {50, 30, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsFullReverseText(c.section, c.number), c.full) << c.section << "/" << c.number;
    }
}

TEST_F(TextDirectionTest, ReversalByLanguageAndOrder)
{
    struct Case {
        const char* language;
        quint8 mode;
        const char* expected;
    };
    // Reversal needs both a right-to-left language and mode 2: Hebrew in mode 1 and English in
    // mode 2 each meet one condition and leave "abc" alone.
    for (const Case& c : {Case{"Hebrew", 2, "cba"}, Case{"Hebrew", 1, "abc"}, Case{"English", 2, "abc"},
                          Case{"Arabic", 2, "cba"}, Case{"Persian", 1, "abc"}}) {
        UseLanguage(QString::fromUtf8(c.language), c.mode);
        EXPECT_EQ(ReverseIfRTL(QStringLiteral("abc")), QString::fromUtf8(c.expected)) << c.language << int(c.mode);
    }
    EXPECT_EQ(ReverseIfRTL(QString()), QString());
    // The loop ends with Persian in mode 1, so this runs in a right-to-left language with logical
    // order.
    EXPECT_EQ(PCLText(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST_F(TextDirectionTest, DisplayTextsByLanguageOrderAndSetting)
{
    // The table stays open for all cases while only the language name, mode and setting change.
    // Number 0 of section 61 is in the full-reverse list and number 1 is not.
    OpenLanguageTable(QStringLiteral("Hebrew"), {{61000, QStringLiteral("full")}, {61001, QStringLiteral("plain")}});
    struct Case {
        const char* language;
        quint8 mode;
        bool visualTextOrder;
        const char* full;   // GetDisplayText(61, 0)
        const char* plain;  // GetDisplayText(61, 1)
        const char* any;    // ReverseForDisplay("any")
    };
    // In Hebrew a plain text is reversed when exactly one of mode 2 and VisualTextOrder holds, so
    // the two together cancel out. The full-reverse text follows VisualTextOrder alone. Arabic
    // differs: with both on, its plain text is still reversed.
    const Case cases[] = {
        {"Hebrew", 2, false, "full", "nialp", "yna"},  {"Hebrew", 2, true, "lluf", "plain", "any"},
        {"Hebrew", 1, true, "lluf", "nialp", "yna"},   {"Hebrew", 1, false, "full", "plain", "any"},
        {"Arabic", 2, true, "lluf", "nialp", "yna"},   {"Persian", 1, false, "full", "plain", "any"},
        {"English", 2, true, "full", "plain", "any"},
    };
    for (const Case& c : cases) {
        UseLanguage(QString::fromUtf8(c.language), c.mode);
        Settings().VisualTextOrder = c.visualTextOrder;
        const std::string name = std::string(c.language) + " mode " + std::to_string(c.mode) +
                                 (c.visualTextOrder ? " visual" : " not visual");
        // A reversed text comes with Qt's ordering off.
        const auto shown = [](const char* text, const char* stored) {
            // None of the words is a palindrome, so a text equal to the stored one was not
            // reversed and is expected without the mark.
            const QString t = QString::fromUtf8(text);
            return t == QString::fromUtf8(stored) ? t : platform::Unreordered(t, false);
        };
        EXPECT_EQ(GetDisplayText(61, 0), shown(c.full, "full")) << name;
        EXPECT_EQ(GetDisplayText(61, 1), shown(c.plain, "plain")) << name;
        EXPECT_EQ(ReverseForDisplay(QStringLiteral("any")), shown(c.any, "any")) << name;
    }
}

TEST_F(TextDirectionTest, TheLanguageTableFollowsTheSettingOnceOnly)
{
    // The table starts in visual order, so the automatic setting has something to convert.
    MakeTable(QStringLiteral("Arabic"), QStringLiteral("2"));
    int conversions = 0;
    // Stands in for the conversion of the data files: it checks the arguments and counts the
    // calls. withTable is false because SetReverseTextMode turns the language table itself.
    TextDirectionServices().ChangeFilesEncoding = [&](int tableSet, int change, int reverse, bool withTable) {
        EXPECT_EQ(tableSet, 99);
        EXPECT_EQ(change, 99);
        EXPECT_EQ(reverse, 1);
        EXPECT_FALSE(withTable);
        ++conversions;
    };
    int popups = 0;
    TextDirectionServices().CloseMessagePanel = [&] { ++popups; };

    // Automatic: logical order.
    Settings().ReverseTextSetting = 0;
    EXPECT_TRUE(SetReverseTextMode(true));
    EXPECT_EQ(Language().EffectiveReverseTextMode, 1);
    EXPECT_FALSE(Language().DisplayNeedsVisualOrder);
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(popups, 1);
    EXPECT_NE(Language().LanguageTableHandle, 0);  // open again, for writing
    EXPECT_EQ(GetResourceText(50, 30), QStringLiteral("1"));
    // The stored alef, bet, gimel is a single right-to-left run, so reordering turns it around.
    EXPECT_EQ(GetResourceText(1, 1), kGba);  // reordered
    // Two reversals cancel out here: the whole text becomes gimel, bet, alef, and reordering that
    // run gives alef, bet, gimel again.
    EXPECT_EQ(GetResourceText(61, 76), kAbg);  // reversed whole, then reordered
    EXPECT_EQ(GetResourceText(61, 77), QStringLiteral("abc"));  // a Latin run keeps its order
    EXPECT_EQ(GetResourceText(50, 10), kAbg);  // never reordered
    EXPECT_EQ(PlaceholderWaitLabelShown(), false);

    // Again: nothing to do.
    EXPECT_FALSE(SetReverseTextMode(true));
    EXPECT_EQ(conversions, 1);
    // A second conversion would have turned this back to alef, bet, gimel.
    EXPECT_EQ(GetResourceText(1, 1), kGba);

    // Visual, and back: each text returns to what it was.
    Settings().ReverseTextSetting = 2;
    EXPECT_TRUE(SetReverseTextMode(false));
    EXPECT_EQ(Language().EffectiveReverseTextMode, 2);
    EXPECT_EQ(GetResourceText(1, 1), kAbg);
    EXPECT_EQ(GetResourceText(50, 30), QStringLiteral("2"));
    // The table already records order 2, so there is nothing to convert.
    EXPECT_FALSE(ReverseTextResult(2));
    // The table was turned, but the data files were not converted again: this call passed false,
    // the first one true.
    EXPECT_EQ(conversions, 1);

    // A left-to-right language leaves the table alone.
    Settings().LanguageName = QStringLiteral("English");
    // The Arabic table is still open and only the language name has changed, so the name decides.
    EXPECT_FALSE(SetReverseTextMode(true));
    EXPECT_EQ(Language().EffectiveReverseTextMode, 2);
    EXPECT_TRUE(Language().DisplayNeedsVisualOrder);
    EXPECT_EQ(GetResourceText(50, 30), QStringLiteral("2"));
}

// The test tables of the right-to-left languages turned to visual order and
// back: every text as it was, the keyboard section never touched.
TEST_F(TextDirectionTest, TheLanguageTablesTurnToVisualAndBack)
{
    for (const char* language : {"Hebrew", "Arabic", "Persian"}) {
        SCOPED_TRACE(language);
        // The previous language's table is closed and its handle cleared before the next one
        // opens.
        db::CloseDatabase(Language().LanguageTableHandle);
        Language().LanguageTableHandle = 0;
        OpenFixtureLanguage(QString::fromUtf8(language));
        // The texts are read before the change, because the expected visual forms are worked out
        // from them.
        const QString plain = GetResourceText(61, 1);   // outside the full-reverse list
        const QString full = GetResourceText(61, 76);   // inside it
        const QString keys = GetResourceText(50, 10);
        const QString menu = GetResourceText(0, 53);
        Settings().ReverseTextSetting = 2;
        // Also shows that the table was not in visual order to begin with, as the call returns
        // false when nothing has to change.
        ASSERT_TRUE(SetReverseTextMode(false));
        EXPECT_EQ(GetResourceText(61, 1), ReverseRTLText(plain));
        // A text in the list is turned around whole first and then reordered by runs. The plain
        // text above gets only the second step.
        EXPECT_EQ(GetResourceText(61, 76), ReverseRTLText(Reversed(full)));
        EXPECT_EQ(GetResourceText(50, 10), keys);
        EXPECT_EQ(GetResourceText(0, 53), ReverseRTLText(Reversed(menu)));
        Settings().ReverseTextSetting = 1;
        ASSERT_TRUE(SetReverseTextMode(false));
        EXPECT_EQ(GetResourceText(61, 1), plain);
        EXPECT_EQ(GetResourceText(61, 76), full);
        EXPECT_EQ(GetResourceText(0, 53), menu);
        EXPECT_EQ(GetResourceText(50, 30), QStringLiteral("1"));
    }
}

TEST_F(TextDirectionTest, AnUnknownOrderEndsARightToLeftInterfaceOnly)
{
    // "3" is no known order either, but in a left-to-right language the call just returns false.
    MakeTable(QStringLiteral("English"), QStringLiteral("3"));
    EXPECT_FALSE(ReverseTextResult(1));
    MakeTable(QStringLiteral("Hebrew"), QStringLiteral("x"));
    // Catches the message box, so its text can be checked after the program's end has arrived as
    // an exception.
    MessageBoxRecorder messages;
    EXPECT_THROW(ReverseTextResult(1), ProgramEnded);
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_TRUE(messages.Texts().join(QLatin1Char('\n')).contains(QStringLiteral("Unknown Rev type")));
}

TEST_F(TextDirectionTest, ApplyingTheSettingRefreshesWhatShowsTheTable)
{
    MakeTable(QStringLiteral("Hebrew"), QStringLiteral("2"));
    Settings().ReverseTextSetting = 1;
    // Without an old entry, a picker that was never emptied would also have a count of 0.
    TextDirectionServices().AccountPicker().addItem(QStringLiteral("stale"), 1);
    ApplyReverseTextSetting(false);
    EXPECT_EQ(Language().EffectiveReverseTextMode, 1);
    // The text comes from ID 200025, so the interface texts were loaded again from the table.
    EXPECT_EQ(Language().UITexts[25], QStringLiteral("x"));
    // No Accounts table in the folder: the picker was emptied and refilled with nothing.
    EXPECT_EQ(TextDirectionServices().AccountPicker().count(), 0);
}

TEST_F(TextDirectionTest, PrintableTextsConvertLettersInAHebrewInterfaceOnly)
{
    // Upper case stands in for the letter conversion, so the two effects can be told apart: "CBA"
    // was converted and reversed, "cba" only reversed, and "abc" neither.
    DataStoreServices().HebrewToUnicode = [](const QString& text) { return text.toUpper(); };
    UseLanguage(QStringLiteral("Hebrew"), 2);
    EXPECT_EQ(PrintableText(QStringLiteral("abc")), QStringLiteral("CBA"));
    EXPECT_EQ(HebrewPrintableText(QStringLiteral("abc")), QStringLiteral("CBA"));
    EXPECT_EQ(HebrewDisplayText(QStringLiteral("abc")), QStringLiteral("CBA"));
    UseLanguage(QStringLiteral("Arabic"), 2);
    EXPECT_EQ(PrintableText(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(HebrewPrintableText(QStringLiteral("abc")), QStringLiteral("abc"));
    UseLanguage(QStringLiteral("English"), 2);
    // A conversion would show here as upper case in both letters.
    EXPECT_EQ(PrintableText(QStringLiteral("\u00e0b")), QStringLiteral("\u00e0b"));
}

// The same right-to-left text on a canvas: stored in logical order and
// ordered by Qt, or stored in visual order (and, on a right-to-left canvas,
// reversed whole for it as the painters do) and drawn as it stands.
TEST_F(TextDirectionTest, VisualAndLogicalOrderDrawTheSamePixels)
{
    // A Hebrew word in both directions; a line that mixes in Latin runs is
    // laid out right to left.
    const QList<QPair<QString, bool>> cases = {
        {kAbg, false}, {kAbg, true}, {QStringLiteral("\u05d0\u05d1 abc 12 \u05d2\u05d3"), true}};
    // The visual-order switch is global, so it is set before drawing and put back before
    // returning, or it would affect the next drawing. The copy gives the caller an image that
    // outlives the local canvas.
    const auto draw = [](const QString& text, bool rightToLeft, bool visual) {
        platform::SetTextsInVisualOrder(visual);
        OVCanvas canvas;
        canvas.resize(240, 40);
        canvas.SetFontName(PinnedFontFamily());
        canvas.SetBackColor(0xFFFFFF);
        canvas.Cls();
        canvas.SetPenColor(0);
        canvas.SetRightToLeft(rightToLeft);
        canvas.DrawText(10, 5, text, true);
        platform::SetTextsInVisualOrder(false);
        return canvas.Surface().copy();
    };
    // Together with mode 2 this makes ReverseIfRTL reverse, which the right-to-left drawings below
    // need.
    Settings().LanguageName = QStringLiteral("Hebrew");
    Language().EffectiveReverseTextMode = 2;
    // An Arabic word is stored shaped: its letters in their contextual forms.
    const QString arabic = QStringLiteral("\u0633\u0644\u0627\u0645 \u0628\u0646\u0643");
    for (const bool rightToLeft : {false, true}) {
        const QImage ordered = draw(arabic, rightToLeft, false);
        // Shaping has to come first, because it picks each letter's form from its neighbours in
        // logical order. After the reversal, the letters before and after would have changed
        // places.
        const QString visual = ReverseRTLText(ShapeArabic(arabic));
        const QImage asStored = draw(rightToLeft ? ReverseIfRTL(visual) : visual, rightToLeft, true);
        EXPECT_EQ(ordered, asStored) << "Arabic" << (rightToLeft ? " right to left" : "");
    }
    for (const auto& [logical, rightToLeft] : cases) {
        // The mixed line keeps "abc" and "12" readable in visual order while the Hebrew runs are
        // turned around.
        const QString visual = ReverseRTLText(logical);
        const QImage ordered = draw(logical, rightToLeft, false);
        const QImage asStored = draw(rightToLeft ? ReverseIfRTL(visual) : visual, rightToLeft, true);
        EXPECT_EQ(ordered, asStored) << logical.toStdString() << (rightToLeft ? " right to left" : "");
    }
}

}  // namespace
