// The menu bar's captions from the language table's first records.
#include "language/menu_captions.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/registry.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_encoding.h"
#include "language_table_support.h"
#include "language_test_support.h"
#include "platform/ui/text_order.h"
#include "testenv.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>

#include <algorithm>
#include <memory>

using namespace table_test;

namespace {

// SetMenuCaptions writes to the actions it finds by name in MenuCaptions().Items, so the fixture
// registers one there for each item name before a test runs. The tests then open a table, set the
// options, call SetMenuCaptions and read the captions back through Text().
class MenuCaptionsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        QStringList names = MenuCaptionItemNames();
        names << QStringLiteral("Folder1") << QStringLiteral("Folder2") << QStringLiteral("Folder3")
              << QStringLiteral("Folder4");
        for (const QString& name : names) {
            // An empty name marks a table row that has no menu item. The count check keeps a name
            // that occurs twice from getting a second action.
            if (!name.isEmpty() && !MenuCaptions().Items.count(name)) {
                // The bar owns the action and Items holds a plain pointer to it. The "?" is a
                // caption no test expects, so an item that was passed over shows up.
                QAction* action = bar_.addAction(QStringLiteral("?"));
                action->setObjectName(name);
                MenuCaptions().Items[name] = action;
            }
        }
    }

    // at() throws for an unknown name instead of adding an empty entry, so a misspelt name fails
    // the test.
    QString Text(const char* name) const { return MenuCaptions().Items.at(QString::fromUtf8(name))->text(); }

    static void CloseLanguageTable()
    {
        AFCoreDatabase::CloseDatabase(Language().LanguageTableHandle);
        // Zero is the value for no open table, so the closed handle is not used again.
        Language().LanguageTableHandle = 0;
    }

    // The first 54 texts of the open table in ResourceID order.
    static QStringList FirstTexts()
    {
        QStringList texts;
        const AFCoreDatabase::Handle h = Language().LanguageTableHandle;
        // Stops after 54 rows or at the end of the table, so a short table gives a shorter list.
        for (AFCoreDatabase::MoveFirst(h); !AFCoreDatabase::IsEOF(h) && texts.size() < 54; AFCoreDatabase::MoveNext(h)) {
            texts << AFCoreDatabase::GetField(h, 1).toString();
        }
        return texts;
    }

    QMenuBar bar_;
};

// The English table's section 0 is the menu, row by row.
TEST_F(MenuCaptionsTest, TheEnglishTablesFirstRecordsCaptionTheMenuInOrder)
{
    language_test::InstallBuiltTable(QStringLiteral("English"), ProgramPath());
    Settings().LanguageName = QStringLiteral("English");
    ASSERT_TRUE(OpenRscDatabase(3));
    const QStringList texts = FirstTexts();
    ASSERT_EQ(texts.size(), 54);
    EXPECT_EQ(texts[0], QStringLiteral("Data"));
    EXPECT_EQ(texts[44], QStringLiteral("Open folder"));
    // Captions go by the row's position, while GetResourceText goes by its number: row 44 carries
    // number 101.
    EXPECT_EQ(GetResourceText(0, 101), texts[44]);  // the numbered uses of section 0 agree
    EXPECT_EQ(GetResourceText(0, 41), QStringLiteral("Rates"));
    EXPECT_EQ(GetResourceText(0, 12), QStringLiteral("Internet sync"));

    SetMenuCaptions();
    const QStringList& names = MenuCaptionItemNames();
    // A row without an item name is skipped, but it still uses up its text, so names[row] and
    // texts[row] stay in step.
    for (int row = 0; row < 52; ++row) {
        if (!names[row].isEmpty()) {
            // The "&" in front makes the first letter the item's keyboard shortcut in Qt.
            EXPECT_EQ(MenuCaptions().Items.at(names[row])->text(), QLatin1Char('&') + texts[row]) << row;
        }
    }
    EXPECT_FALSE(MenuCaptions().Items.at(QStringLiteral("Resources"))->isVisible());
    EXPECT_FALSE(MenuCaptions().Items.at(QStringLiteral("SwapCreditCard"))->isVisible());
    EXPECT_TRUE(MenuCaptions().Items.at(QStringLiteral("Options"))->isVisible());
    EXPECT_EQ(MenuCaptions().PlaceholderWindowCaption, QStringLiteral("Coinharbor"));
    EXPECT_EQ(MenuCaptions().ViewEnhancedCaptions[0], QStringLiteral("&Classic view"));
    EXPECT_EQ(Text("ViewEnhanced"), QStringLiteral("&Dashboard view"));  // the classic view offers the dashboard
    // With 2 as the main view, the item offers the way back to the classic view. The caption
    // changes when SetMenuCaptions runs again, not when MainView is set.
    MenuCaptions().MainView = [] { return 2; };
    SetMenuCaptions();
    EXPECT_EQ(Text("ViewEnhanced"), QStringLiteral("&Classic view"));
}

TEST_F(MenuCaptionsTest, HebrewCaptionsByOrderAndLetters)
{
    OpenFixtureLanguage(QStringLiteral("Hebrew"));
    const QString first = FirstTexts().value(0);
    SetMenuCaptions();
    EXPECT_EQ(Text("Data"), QLatin1Char('&') + first);

    // Reversed for the menu, and shown by Qt as it stands.
    Settings().VisualTextOrder = true;
    SetMenuCaptions();
    // The expected text is reversed here character by character. Unreordered then wraps it in the
    // way that keeps Qt from putting the letters in reading order a second time.
    QString reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Text("Data"), QLatin1Char('&') + platform::Unreordered(reversed, false));

    // An 8-bit table read into Unicode captions.
    Settings().VisualTextOrder = false;
    // The fixture's table is closed first, as another Hebrew table takes its place.
    CloseLanguageTable();
    std::map<qint32, QString> texts;
    for (int n = 0; n < 54; ++n) {
        // Each text ends in its own row number, so a caption taken from the wrong row is noticed.
        texts[n] = UnicodeToHebrew(QStringLiteral("\u05ea\u05e4\u05e8\u05d9\u05d8 %1").arg(n));
    }
    OpenLanguageTable(QStringLiteral("Hebrew"), texts);
    // Encoding 2 turns the stored 8-bit text into Unicode letters, while encoding 1 below leaves
    // it as it stands in the table. Actions is row 1 in both.
    Settings().MenuHebrewEncoding = 2;
    SetMenuCaptions();
    EXPECT_EQ(Text("Actions"), QStringLiteral("&\u05ea\u05e4\u05e8\u05d9\u05d8 1"));
    Settings().MenuHebrewEncoding = 1;
    SetMenuCaptions();
    EXPECT_EQ(Text("Actions"), QLatin1Char('&') + texts[1]);
}

TEST_F(MenuCaptionsTest, EnglishMenusInAHebrewInterface)
{
    language_test::InstallBuiltTable(QStringLiteral("English"), ProgramPath());
    OpenFixtureLanguage(QStringLiteral("Hebrew"));
    // With width mode 2 the menu takes its captions from the English table, although the interface
    // language is Hebrew.
    Settings().CharacterWidthMode = 2;
    SetMenuCaptions();
    EXPECT_EQ(Text("Data"), QStringLiteral("&Data"));
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    // The English table was needed just for the captions. Afterwards the Hebrew one must be open
    // again, which the name, the handle and the text together show.
    ASSERT_NE(Language().LanguageTableHandle, 0);
    EXPECT_EQ(GetResourceText(1, 0), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"));
    // Open for writing again: a sort is a write.
    EXPECT_TRUE(AFCoreDatabase::SortTable(Language().LanguageTableHandle, QStringLiteral("Text")));
}

TEST_F(MenuCaptionsTest, RecentFoldersAndAShortTable)
{
    // Folder1 shows the data folder in use. The others take their registry text if it begins with
    // "&", their own digit and a space: Folder2 does, Folder3 has no prefix, and Folder4 begins
    // with "&3 ". Those two are left with the bare prefix.
    DataStore().DataFolder = QStringLiteral("/home/dana/money");
    SetRegValue(QStringLiteral("Folder2"), QStringLiteral("&2 /home/dana/old"));
    SetRegValue(QStringLiteral("Folder3"), QStringLiteral("/home/dana/no prefix"));
    SetRegValue(QStringLiteral("Folder4"), QStringLiteral("&3 /wrong digit"));
    // Two rows fill positions 0 and 1. Items further on get an empty caption, without even the
    // "&".
    OpenLanguageTable(QStringLiteral("Test"), {{0, QStringLiteral("Data")}, {1, QStringLiteral("Actions")}});
    SetMenuCaptions();
    EXPECT_EQ(Text("Folder1"), QStringLiteral("&1 /home/dana/money"));
    EXPECT_EQ(Text("Folder2"), QStringLiteral("&2 /home/dana/old"));
    EXPECT_EQ(Text("Folder3"), QStringLiteral("&3 "));
    EXPECT_EQ(Text("Folder4"), QStringLiteral("&4 "));
    // Past the table's end, empty captions.
    EXPECT_EQ(Text("Actions"), QStringLiteral("&Actions"));
    EXPECT_EQ(Text("Payments"), QString());
    EXPECT_EQ(Text("View"), QString());
}

}  // namespace
