/*
 * Exercises the lookup of interface texts in a language table, from opening and sorting it to
 * searching it and copying its texts into the shared UITexts array. A text's number is its section
 * times 1000 plus its place in the section, so 61/5 is 61005. Most tests write a small table, put
 * its name in the settings and open it, after which the lookups work through the one shared
 * LanguageTableHandle. Sorting comes after opening and needs read-write mode. Missing texts come
 * back empty, while sorting a closed or read-only table ends the program, which the tests see as a
 * thrown ProgramEnded.
 */
#include "datastore/settings_state.h"
#include "foundation/error_report.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language_test_support.h"
#include "testenv.h"

using namespace language_test;

namespace {

class LanguageTablesTest : public DataFolderTest {
protected:
    // The language name must be set before the open, which takes the table's name from the
    // settings. A failed ASSERT_TRUE returns from this helper only: the sort is skipped, but the
    // calling test runs on.
    void OpenTable(const std::map<qint32, QString>& texts)
    {
        WriteLanguageTable(QStringLiteral("Test"), texts);
        Settings().LanguageName = QStringLiteral("Test");
        ASSERT_TRUE(OpenRscDatabase(OpenModeReadWrite));
        SortRscLanguageDatabase();
    }

    // Runs fn, which must end the program, and returns the first message it reported. Earlier
    // messages are cleared first so they can't be mistaken for it; if none was reported, value(0)
    // gives an empty string.
    template <typename Fn>
    QString FatalMessage(Fn fn)
    {
        messages_.Clear();
        EXPECT_THROW(fn(), ProgramEnded);
        return messages_.Texts().value(0);
    }
};

TEST_F(LanguageTablesTest, WithNoTableOpenEveryTextIsEmpty)
{
    EXPECT_EQ(Language().LanguageTableHandle, 0);
    EXPECT_TRUE(GetResourceText(61, 5).isEmpty());
    // Both halves are empty, but the slash between them is still added.
    EXPECT_EQ(GetTextWithSlash(3, 35), QStringLiteral("/"));
    EXPECT_TRUE(FindResourceText(61016).isEmpty());
    EXPECT_TRUE(GetResourceTextByID(61016).isEmpty());
    EXPECT_TRUE(GetScreenText(1).isEmpty());
    // A failed search must leave the caller's number alone, hence a start value that no search
    // would give by chance.
    qint32 number = 44;
    EXPECT_FALSE(FindResourceNumber(61, QStringLiteral("x"), number));
    EXPECT_EQ(number, 44);
    // Without a table, loading has to keep the texts already there instead of blanking them.
    Language().UITexts[91] = QStringLiteral("kept");
    LoadCommonTexts();
    EXPECT_EQ(Language().UITexts[91], QStringLiteral("kept"));
    EXPECT_EQ(FatalMessage([] { SortRscLanguageDatabase(); }),
              QStringLiteral("Error in Procedure SortRscLanguageDatabase: Database closed. ") + ReportRequest());
}

TEST_F(LanguageTablesTest, OpensTheTableOfTheLanguageFromTheProgramFolder)
{
    // No table was written under this name, so the open reports false and leaves the handle at 0
    // without ending the program.
    Settings().LanguageName = QStringLiteral("Klingon");
    EXPECT_FALSE(OpenRscDatabase(OpenModeReadWrite));
    EXPECT_EQ(Language().LanguageTableHandle, 0);

    WriteLanguageTable(QStringLiteral("Test"), {{61005, "five"}});
    Settings().LanguageName = QStringLiteral("Test");
    ASSERT_TRUE(OpenRscDatabase(OpenModeRead));
    EXPECT_NE(Language().LanguageTableHandle, 0);
    EXPECT_EQ(GetResourceText(61, 5), QStringLiteral("five"));
    // A table opened for reading cannot be sorted; that ends the program.
    EXPECT_TRUE(FatalMessage([] { SortRscLanguageDatabase(); })
                    .startsWith(QStringLiteral("Error in Procedure SortRscLanguageDatabase: code -")));
}

TEST_F(LanguageTablesTest, LookUpsByNumber)
{
    OpenTable({{3035, "Amount"}, {61004, "four"}, {61006, "six"}, {62005, "title"}, {200025, "month"},
               {4001, "categories one"}});
    EXPECT_EQ(GetResourceText(61, 4), QStringLiteral("four"));
    EXPECT_EQ(GetResourceTextByID(61006), QStringLiteral("six"));
    EXPECT_EQ(FindResourceText(62005), QStringLiteral("title"));
    // A missing text is empty, never the text of a neighbour.
    EXPECT_TRUE(GetResourceText(61, 5).isEmpty());
    // 61005 falls in the gap between 61004 and 61006, where a search for the nearest record would
    // return a wrong text.
    EXPECT_TRUE(GetResourceTextByID(61005).isEmpty());
    EXPECT_TRUE(FindResourceText(61016).isEmpty());
    EXPECT_TRUE(GetResourceText(999, 999).isEmpty());
    // The first half is text 3035; the second is always text 200025, whatever section was asked
    // for.
    EXPECT_EQ(GetTextWithSlash(3, 35), QStringLiteral("Amount/month"));

    // Screen texts come from the section of the screen shown.
    EXPECT_TRUE(GetScreenText(1).isEmpty());  // no screen yet
    // The section comes from a callback; with 4 returned, GetScreenText(1) reads text 4001.
    Language().CurrentScreenType = [] { return qint32(4); };
    EXPECT_EQ(GetScreenText(1), QStringLiteral("categories one"));
    EXPECT_TRUE(GetScreenText(2).isEmpty());
}

// Section 61 covers 61000 to 61999, and the records 60999 and 62000 sit just outside it to catch a
// bound that is off by one. The match is case-sensitive, and of two equal texts the lower number
// wins: 61002 gives 2, not 7.
TEST_F(LanguageTablesTest, FindResourceNumberSearchesOneSectionExactly)
{
    OpenTable({{60999, "before"}, {61002, "twice"}, {61007, "twice"}, {61008, "abc"}, {61999, "last"},
               {62000, "next section"}, {62003, "other"}});
    qint32 number = -1;
    ASSERT_TRUE(FindResourceNumber(61, QStringLiteral("twice"), number));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(FindResourceNumber(61, QStringLiteral("other"), number));
    EXPECT_FALSE(FindResourceNumber(61, QStringLiteral("ABC"), number));
    EXPECT_FALSE(FindResourceNumber(61, QStringLiteral("before"), number));
    EXPECT_FALSE(FindResourceNumber(61, QStringLiteral("next section"), number));
    ASSERT_TRUE(FindResourceNumber(61, QStringLiteral("last"), number));
    EXPECT_EQ(number, 999);
    ASSERT_TRUE(FindResourceNumber(62, QStringLiteral("other"), number));
    EXPECT_EQ(number, 3);
    EXPECT_FALSE(FindResourceNumber(70, QStringLiteral("last"), number));  // past every section
}

// With -100 the item's data becomes the text's own number, 2 here; another value, such as 7, is
// stored as given.
TEST_F(LanguageTablesTest, AddResourceItemTakesTheNumberForMinus100)
{
    OpenTable({{171002, "second set"}});
    platform::ListControl list;
    AddResourceItem(list, 171, 2, -100);
    AddResourceItem(list, 171, 2, 7);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(0), QStringLiteral("second set"));
    EXPECT_EQ(list.itemData(0), 2);
    EXPECT_EQ(list.itemData(1), 7);
}

// The table offers 41 texts from 255000 on, but the array is filled from 91 to 121 only, which
// takes the first 31: entry 121 gets button 30.
TEST_F(LanguageTablesTest, LoadTextArrayStopsAtTheLastEntry)
{
    std::map<qint32, QString> texts;
    for (int n = 0; n <= 40; ++n) {
        texts[255000 + n] = QStringLiteral("button %1").arg(n);
    }
    texts[256000] = QStringLiteral("next section");
    OpenTable(texts);
    Language().UITexts[90] = QStringLiteral("untouched");
    LoadTextArray(255000, 91);
    EXPECT_EQ(Language().UITexts[90], QStringLiteral("untouched"));
    for (int i = 91; i <= 121; ++i) {
        EXPECT_EQ(Language().UITexts[i], QStringLiteral("button %1").arg(i - 91));
    }
}

// Groups 200, 201, 202 and 255 start at entries 0, 29, 43 and 91, so 202/8 goes to 43 + 8 = 51.
// Group 200 runs two texts past its range, into entries 29 and 30, before 201 is loaded over them.
// A text the table lacks leaves its entry as it was, so changing the order of the groups would
// change the result.
TEST_F(LanguageTablesTest, CommonTextsOverflowIntoTheNextGroupUntilItLoads)
{
    std::map<qint32, QString> texts;
    for (int n = 0; n <= 30; ++n) {
        texts[200000 + n] = QStringLiteral("200/%1").arg(n);  // two more than its range
    }
    texts[201001] = QStringLiteral("201/1");
    texts[202008] = QStringLiteral("202/8");
    texts[255004] = QStringLiteral("OK");
    texts[255030] = QStringLiteral("Close");
    OpenTable(texts);
    Language().UITexts[44] = QStringLiteral("earlier");
    LoadCommonTexts();
    const auto& ui = Language().UITexts;
    EXPECT_EQ(ui[0], QStringLiteral("200/0"));
    EXPECT_EQ(ui[28], QStringLiteral("200/28"));
    EXPECT_EQ(ui[29], QStringLiteral("200/29"));  // 201 has no text 0
    EXPECT_EQ(ui[30], QStringLiteral("201/1"));   // overwritten by the next group
    EXPECT_EQ(ui[44], QStringLiteral("earlier"));  // 202 has no text 1
    EXPECT_EQ(ui[51], QStringLiteral("202/8"));
    EXPECT_EQ(ui[95], QStringLiteral("OK"));
    EXPECT_EQ(ui[121], QStringLiteral("Close"));
    EXPECT_TRUE(ui[96].isEmpty());
}

// The result is 0 when text 50/100 is the expected date, 2 when it is missing, malformed or
// another date, and 1 when there is no table. 20061133 passes because day 33 of November rolls
// over to 3 December.
TEST_F(LanguageTablesTest, CheckRscVersion)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"20061203", 0},
        {"2006123", 2},    // seven characters
        {"20061204", 2},   // the next day
        {"abcdefgh", 2},   // not numbers
        {"200612031", 2},  // nine characters
        {"", 2},
        {"20061133", 0},   // the parts roll over as every built date does
    };
    for (const Case& c : cases) {
        WriteLanguageTable(QStringLiteral("Version"), {{50030, "1"}, {50100, QString::fromLatin1(c.text)}});
        EXPECT_EQ(CheckRscVersion(QStringLiteral("Version")), c.expected) << c.text;
        // The table is closed again: it can be deleted.
        bool removed = false;
        db::DeleteDatabase(TablePath(QStringLiteral("RscVersion"), true), removed);
        EXPECT_TRUE(removed) << c.text;
    }
    WriteLanguageTable(QStringLiteral("NoDate"), {{50030, "1"}});
    EXPECT_EQ(CheckRscVersion(QStringLiteral("NoDate")), 2);
    EXPECT_EQ(CheckRscVersion(QStringLiteral("Missing")), 1);
    // Even the missing table is reported by the return value alone, with no message shown.
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(LanguageTablesTest, TheShippedEnglishTable)
{
    InstallBuiltTable(QStringLiteral("English"), ProgramPath());
    EXPECT_EQ(CheckRscVersion(QStringLiteral("English")), 0);
    Settings().LanguageName = QStringLiteral("English");
    ASSERT_TRUE(OpenRscDatabase(OpenModeReadWrite));
    SortRscLanguageDatabase();
    EXPECT_EQ(GetResourceText(50, 30), QStringLiteral("1"));
    EXPECT_EQ(GetResourceText(50, 100), QStringLiteral("20061203"));
    const QString probe = GetResourceText(1, 0);
    ASSERT_FALSE(probe.isEmpty());
    // The first character must lie below 256, as it would in a table of single-byte texts.
    EXPECT_LT(probe.at(0).unicode(), 256);
    LoadCommonTexts();
    for (int i : {91, 92, 93, 94, 95, 96, 97, 121}) {
        EXPECT_FALSE(Language().UITexts[i].isEmpty()) << i;
    }
    EXPECT_EQ(GetTextWithSlash(202, 2), GetResourceText(202, 2) + "/" + GetResourceText(200, 25));
    qint32 number = 0;
    // Finding 998 also shows that no lower entry of section 55 has the same text, since the first
    // match would win.
    ASSERT_TRUE(FindResourceNumber(55, GetResourceText(55, 998), number));
    EXPECT_EQ(number, 998);
}

}  // namespace
