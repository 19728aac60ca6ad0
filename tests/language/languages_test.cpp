// The interface languages, the messages when one cannot be used, the short
// switch to English and the language defaults.
#include "language/languages.h"

#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "foundation/site_address.h"
#include "foundation/text_routines.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language_test_support.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>

using namespace language_test;

namespace {

// The tests put small tables into the program folder, set Settings().LanguageName and call the
// language functions. They then compare messages_, where the texts of the shown messages gather in
// order, with the expected wording. Settings(), Language() and Foundation() are shared state, so a
// test with several cases sets what it needs before each one.
class LanguagesTest : public DataFolderTest {
protected:
    // A language table of this version with one text to tell it apart.
    void WriteTable(const QString& language, const QString& versionDate = QStringLiteral("20061203"))
    {
        // A ResourceID is section * 1000 + number, so 1000 is read back as GetResourceText(1, 0),
        // and its text shows which table is open. 50100 holds the version date that decides
        // whether a table is current. The helper adds 50100 before 1000, so the rows start out of
        // order.
        WriteLanguageTable(language, {{50100, versionDate}, {1000, language + QStringLiteral(" probe")}});
    }

    static QString Site() { return MakerSiteAddress(); }
};

}  // namespace

TEST_F(LanguagesTest, TheTwentyLanguagesWithTheRightToLeftThree)
{
    EXPECT_EQ(LanguageNames().size(), 20);
    // This position is the row that FillLanguagesList has to select for Hebrew in the next test.
    EXPECT_EQ(LanguageNames().indexOf(QStringLiteral("Hebrew")), 9);
    EXPECT_EQ(LanguageNames().first(), QStringLiteral("Arabic"));
    EXPECT_EQ(LanguageNames().last(), QStringLiteral("Swedish"));
    QStringList rightToLeft;
    for (const QString& name : LanguageNames()) {
        if (IsRightToLeftLanguage(name)) {
            rightToLeft << name;
        }
    }
    // The names were collected in the order of LanguageNames(), so this checks their order as well
    // as which ones they are.
    EXPECT_EQ(rightToLeft, (QStringList{"Arabic", "Hebrew", "Persian"}));
    EXPECT_FALSE(IsRightToLeftLanguage(QStringLiteral("hebrew")));  // names are exact
}

TEST_F(LanguagesTest, TheLanguagesListSelectsTheCurrentLanguageOnly)
{
    struct Case {
        QString current;
        int selected;  // -1: none
    };
    // An empty name and "english" in small letters match no row, so nothing is selected. Hebrew
    // and Swedish check a row in the middle and the last one, 19 of 0 to 19.
    for (const Case& c : {Case{"Hebrew", 9}, Case{"", -1}, Case{"english", -1}, Case{"Swedish", 19}}) {
        SCOPED_TRACE(c.current.toStdString());
        platform::ListControl list;
        // This row is there to be cleared: were it kept, the count below would be 21 and not 20.
        list.addItem(QStringLiteral("old"), 3);
        FillLanguagesList(list, true, c.current);
        ASSERT_EQ(list.count(), 20);
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_EQ(list.text(i), LanguageNames()[i]);
            EXPECT_EQ(list.itemData(i), -1);
            // Each row is compared, so a second selected row fails here just as a missing
            // selection does.
            EXPECT_EQ(list.isSelected(i), i == c.selected) << i;
        }
    }
    // With false as the second argument the list is not cleared. The old row stays first with its
    // item data 3 and the 20 languages follow, which makes 21.
    platform::ListControl kept;
    kept.addItem(QStringLiteral("old"), 3);
    FillLanguagesList(kept, false, QString());
    EXPECT_EQ(kept.count(), 21);
    EXPECT_EQ(kept.itemData(0), 3);
}

TEST_F(LanguagesTest, TheMessagesNameTheLanguageAndTheSite)
{
    // The three names take three different wordings: Korean points to the main site, Dutch to a
    // page of its own, and ChineseSim is written out as Simplified Chinese and points to
    // Traditional Chinese with no address.
    LanguageUnavailableMsg(QStringLiteral("Korean"));
    LanguageUnavailableMsg(QStringLiteral("Dutch"));
    LanguageUnavailableMsg(QStringLiteral("ChineseSim"));
    RscFileMissingMsg(QStringLiteral("Greek"));
    RscFileInvalidMsg(QStringLiteral("English"));
    RscFileInvalidMsg(QStringLiteral("Polish"));
    const QString site = Site();
    // The whole list is compared at once, so an extra message or a changed order fails too.
    // English differs from Polish in the last two: its text offers no other language and its
    // address has no language page.
    EXPECT_EQ(messages_.Texts(),
              (QStringList{
                  "The Korean language is still unavailable. Please check our site " + site +
                      " for more details.",
                  "The Dutch language is still unavailable. Please check our Dutch site " + site +
                      "/Dutch for more details.",
                  "The Simplified Chinese language is still unavailable. Meanwhile you may use "
                  "Traditional Chinese.",
                  "The RscGreek file needed for supporting Greek was not found. Please download it "
                  "from our site " + site + "/Greek",
                  "RscEnglish.pdb file is from an old version or not valid. Please reinstall the last "
                  "version of Coinharbor from " + site,
                  "RscPolish.pdb file is from an old version or not valid. Please select another "
                  "language or reinstall the last version of Coinharbor from " + site + "/Polish",
              }));
}

TEST_F(LanguagesTest, AChosenLanguageIsCheckedForItsTable)
{
    // French gets the default date 20061203, which counts as current, while German gets 20040101,
    // which counts as old. Italian and Latin get no table at all.
    WriteTable(QStringLiteral("French"));
    WriteTable(QStringLiteral("German"), QStringLiteral("20040101"));
    EXPECT_TRUE(CheckChosenLanguage(QStringLiteral("French")));
    EXPECT_TRUE(messages_.Texts().isEmpty());
    // Three refusals for three reasons, each with its own message: a table that is too old, a
    // table that is not there, and a name that is not supported. Latin has no table either, yet
    // its message is the one for an unavailable language.
    EXPECT_FALSE(CheckChosenLanguage(QStringLiteral("German")));
    EXPECT_FALSE(CheckChosenLanguage(QStringLiteral("Italian")));
    EXPECT_FALSE(CheckChosenLanguage(QStringLiteral("Latin")));
    ASSERT_EQ(messages_.Texts().size(), 3);
    EXPECT_TRUE(messages_.Texts()[0].startsWith(QStringLiteral("RscGerman.pdb file is from an old")));
    EXPECT_TRUE(messages_.Texts()[1].startsWith(QStringLiteral("The RscItalian file needed")));
    EXPECT_TRUE(messages_.Texts()[2].startsWith(QStringLiteral("The Latin language is still")));

    // Korean ships its table like every language of the list.
    messages_.Clear();
    WriteTable(QStringLiteral("Korean"));
    EXPECT_TRUE(CheckChosenLanguage(QStringLiteral("Korean")));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// Every language the lists offer ships a current table, and no table ships
// that the lists do not offer.
TEST_F(LanguagesTest, EveryOfferedLanguageShipsACurrentTable)
{
    const QDir built(BuiltDataFolder());
    QStringList shipped;
    for (const QString& file : built.entryList({QStringLiteral("Rsc*.pdb")}, QDir::Files)) {
        // The name without "Rsc" in front (3 characters) and ".pdb" behind (4), so 7 fewer in all:
        // "RscFrench.pdb" has 13 characters, and mid(3, 6) gives "French".
        shipped << file.mid(3, file.size() - 7);
    }
    // Both lists are sorted because the folder listing and LanguageNames() need not share an
    // order. The comparison then fails for a table without a list entry and for an entry without a
    // table.
    shipped.sort();
    QStringList offered = LanguageNames();
    offered.sort();
    EXPECT_EQ(shipped, offered);

    for (const QString& language : LanguageNames()) {
        SCOPED_TRACE(language.toStdString());
        // The target folder is taken from TablePath, the same call WriteLanguageTable uses, so the
        // copy lands where a test's own tables go.
        InstallBuiltTable(language, QFileInfo(TablePath(QStringLiteral("Rsc") + language, true)).path());
        EXPECT_TRUE(CheckChosenLanguage(language));
    }
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'|').toStdString();
}

TEST_F(LanguagesTest, AMissingOrOldLanguageTableFallsBackToEnglish)
{
    // The fallback needs a current English table. Without one the program ends, as the next test
    // shows.
    WriteTable(QStringLiteral("English"));
    WriteTable(QStringLiteral("German"), QStringLiteral("20040101"));
    struct Case {
        QString language;
        QString message;
    };
    for (const Case& c :
         {Case{"Italian", "The RscItalian file needed for supporting Italian was not found."},
          Case{"German", "RscGerman.pdb file is from an old version or not valid."}}) {
        SCOPED_TRACE(c.language.toStdString());
        messages_.Clear();
        // Set anew for each case, because the fallback of the case before has changed the name to
        // English.
        Settings().LanguageName = c.language;
        // False means that the chosen language is not in use, not that no table is open: the
        // English one is open by then.
        EXPECT_FALSE(OpenLanguageOrEnglish());
        ASSERT_EQ(messages_.Texts().size(), 1);
        EXPECT_TRUE(messages_.Texts()[0].startsWith(c.message)) << messages_.Texts()[0].toStdString();
        EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
        // The probe text proves that the English table itself is open, which the changed setting
        // alone would not show.
        EXPECT_EQ(GetResourceText(1, 0), QStringLiteral("English probe"));
    }

    WriteTable(QStringLiteral("French"));
    messages_.Clear();
    Settings().LanguageName = QStringLiteral("French");
    EXPECT_TRUE(OpenLanguageOrEnglish());
    EXPECT_TRUE(messages_.Texts().isEmpty());
    EXPECT_EQ(GetResourceText(1, 0), QStringLiteral("French probe"));
}

TEST_F(LanguagesTest, WithoutAnEnglishTableTheProgramEndsAfterTwoMessages)
{
    Settings().LanguageName = QStringLiteral("Italian");
    // The end of the program arrives here as a ProgramEnded exception, so the test can go on and
    // look at the messages shown before it.
    EXPECT_THROW(OpenLanguageOrEnglish(), ProgramEnded);
    // The first message is about Italian and is covered by the test above, so mid(1) leaves it out
    // and compares the two about English.
    EXPECT_EQ(messages_.Texts().mid(1),
              (QStringList{"RscEnglish.pdb is missing",
                           "Please reinstall the complete version of Coinharbor."}));

    messages_.Clear();
    WriteTable(QStringLiteral("French"));
    Settings().LanguageName = QStringLiteral("French");
    // French opens without trouble here, so the messages come from the switch to English alone and
    // the full list can be compared.
    ASSERT_TRUE(OpenRscDatabase(1));
    EXPECT_THROW(UseEnglishResources(), ProgramEnded);
    EXPECT_EQ(messages_.Texts(), (QStringList{"RscEnglish.pdb is missing",
                                              "Please reinstall the complete version of Coinharbor."}));
}

TEST_F(LanguagesTest, EnglishForAMomentAndBackInModeThree)
{
    WriteTable(QStringLiteral("English"));
    WriteTable(QStringLiteral("Hebrew"));
    Settings().LanguageName = QStringLiteral("Hebrew");
    ASSERT_TRUE(OpenRscDatabase(1));  // read-only before

    UseEnglishResources();
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
    EXPECT_EQ(GetResourceText(1, 0), QStringLiteral("English probe"));
    // The handle is read from Language() after each switch, since a different table is open then
    // and an earlier handle would not belong to it.
    const AFCoreDatabase::Handle english = Language().LanguageTableHandle;
    EXPECT_FALSE(AFCoreDatabase::AddNew(english));  // read-only

    // LanguageName says English at this point, so the way back to Hebrew relies on the name that
    // UseEnglishResources put aside.
    EXPECT_TRUE(RestoreLanguageResources());
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_EQ(GetResourceText(1, 0), QStringLiteral("Hebrew probe"));
    const AFCoreDatabase::Handle hebrew = Language().LanguageTableHandle;
    EXPECT_TRUE(AFCoreDatabase::AddNew(hebrew));  // mode 3 now
    // The successful AddNew has begun a record. Cancelling it leaves the table without an empty
    // row.
    AFCoreDatabase::CancelUpdate(hebrew);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(LanguagesTest, LanguageDefaultsFillOnlySettingsNotSetYet)
{
    struct Case {
        QString language;
        qint32 keyboardBefore, widthBefore;
        qint32 keyboardAfter, widthAfter;
    };
    // Zero means not set yet, and each setting is filled on its own: English with 0 and 3 gets
    // keyboard 1 but keeps width 3. Hebrew with 1 and 2 keeps both, although its defaults are 2
    // and 1.
    for (const Case& c : {Case{"ChineseSim", 0, 0, 1, 1}, Case{"Chinese", 0, 0, 1, 2},
                          Case{"Hebrew", 0, 0, 2, 1}, Case{"Russian", 0, 0, 2, 1},
                          Case{"Hebrew", 1, 2, 1, 2}, Case{"English", 0, 3, 1, 3}}) {
        SCOPED_TRACE(c.language.toStdString());
        Settings().LanguageName = c.language;
        Settings().KeyboardMode = c.keyboardBefore;
        Settings().CharacterWidthMode = c.widthBefore;
        SetLanguageDefaults();
        EXPECT_EQ(Settings().KeyboardMode, c.keyboardAfter);
        EXPECT_EQ(Settings().CharacterWidthMode, c.widthAfter);
    }
}

TEST_F(LanguagesTest, TheLanguageSetsTheInterfaceCodePageEveryTime)
{
    // A language without a page of its own in this list gets 1252, as Serbian and Japanese do. So
    // does "hebrew" in small letters, since names are compared exactly.
    struct Case {
        QString language;
        int codePage;
    };
    // Run in this order so that each case also undoes the one before.
    for (const Case& c : {Case{"Hebrew", 1255}, Case{"English", 1252}, Case{"Arabic", 1256},
                          Case{"Persian", 1256}, Case{"Russian", 1251}, Case{"Serbian", 1252},
                          Case{"Greek", 1253}, Case{"Polish", 1250}, Case{"Japanese", 1252},
                          Case{"hebrew", 1252}}) {
        SCOPED_TRACE(c.language.toStdString());
        Settings().LanguageName = c.language;
        SetLanguageDefaults();
        EXPECT_EQ(Foundation().InterfaceCodePage, c.codePage);
    }
    // What the site requests then send.
    Settings().LanguageName = QStringLiteral("Hebrew");
    // The last case left 1252 behind, so the defaults must run again before Hebrew text is
    // encoded.
    SetLanguageDefaults();
    // In code page 1255 alef is the single byte E0 and tav is FA. UTF-8 would give two bytes for
    // each letter, %D7%90%D7%AA.
    EXPECT_EQ(URLEncode(QStringLiteral("\u05d0\u05ea")), QStringLiteral("%E0%FA"));
}

TEST_F(LanguagesTest, OpeningTheLanguageTableSetsTheCodePageOfTheLanguageInUse)
{
    WriteTable(QStringLiteral("English"));
    WriteTable(QStringLiteral("Russian"));
    Settings().LanguageName = QStringLiteral("Russian");
    // SetLanguageDefaults is not called in this test, so the code page has to change through
    // opening the table.
    ASSERT_TRUE(OpenLanguageOrEnglish());
    EXPECT_EQ(Foundation().InterfaceCodePage, 1251);

    // Hebrew has no table, so English is used and so is its code page.
    Settings().LanguageName = QStringLiteral("Hebrew");
    // The page moves from the Russian 1251 to 1252. Staying at 1251, or taking Hebrew's 1255,
    // would mean that it follows the wrong language.
    EXPECT_FALSE(OpenLanguageOrEnglish());
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
    EXPECT_EQ(Foundation().InterfaceCodePage, 1252);
}
