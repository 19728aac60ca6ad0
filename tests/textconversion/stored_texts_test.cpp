// The stored texts converted for a language: which tables and fields, each
// record once, and runs cut short finished at the next start.
#include "textconversion/stored_texts.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "datastore/table_rebuild.h"
#include "datastore/table_schemas.h"
#include "foundation/text_measure.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"
#include "language_table_support.h"
#include "money/account_tables.h"
#include "platform/runtime/font_manager.h"
#include "platform/tablestore/store_tuning.h"
#include "testenv.h"

#include <QFile>

using namespace table_test;

namespace {

// Hebrew words (Unicode), and a scrambled login, which begins with U+00B1.
const QString kShalom = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
// Letters, a space and digits together, so a conversion also meets text that isn't letters alone.
const QString kBank = QStringLiteral("\u05d1\u05e0\u05e7 12");
const QString kScrambled = QStringLiteral("\u00b1\u05d0\u05d1 1");

// MakeFolder writes the tables and opens the language table, a test runs ChangeFilesEncoding on
// them, and Texts or AllTexts reads the stored fields back for comparison. The open language table
// is program state shared with the code under test, so it is closed before a new one is opened.
class StoredTextsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // Table names are program state too: the restart played in
        // ARunCutShortIsFinishedOnTheRestOnly calls this again after ResetProgramState.
        SetTableNames();
    }

    // A data folder with a text in every kind of table; account 2 has no
    // payments table.
    static void CloseLanguageTable()
    {
        db::CloseDatabase(Language().LanguageTableHandle);
        // Zero stands for no open language table; LettersByLanguageAndChange checks the handle
        // against it after a run.
        Language().LanguageTableHandle = 0;
    }

    // Can be called again within one test, as the loop over the cuts does, to put the Unicode
    // texts back before the next run.
    void MakeFolder()
    {
        CloseLanguageTable();
        AccountRecord a1;
        a1.AccountID = 1;
        a1.AccountTypeID = 2;
        a1.Name = kBank;
        a1.InternetPassword = kScrambled;
        AccountRecord a2;
        a2.AccountID = 2;
        a2.AccountTypeID = 2;
        // Begins with alef, while account 1's name begins with bet: in letter order account 2
        // comes first, the opposite of the identifiers.
        a2.Name = QStringLiteral("\u05d0") + kShalom;
        MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{a1, a2});
        PaymentRecord p;
        p.Description = kShalom;
        p.Reference = kShalom;  // not converted: only the description is
        MakeRecordTable(QStringLiteral("P1"), PaymentsSchema, QList<PaymentRecord>{p});
        ActionRecord action;
        action.ActionID = 7;
        action.Description = kBank;
        // Stored as field 25, which a run must leave alone; field 26, the description, is the one
        // converted.
        action.CheckNum = kShalom;
        MakeRecordTable(QStringLiteral("Actions"), ActionsSchema, QList<ActionRecord>{action});
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema,
                  {{{0, qint32(1001)}, {1, kShalom}, {2, kBank}}});
        // The texts in field 3 run against the identifiers as well: 1001 has gimel and 1002 has
        // bet.
        MakeTable(QStringLiteral("Currencies"), CurrenciesSchema,
                  {{{0, qint32(1001)}, {2, kShalom}, {3, QStringLiteral("\u05d2")}},
                   {{0, qint32(1002)}, {2, kBank}, {3, QStringLiteral("\u05d1")}}});
        MakeTable(QStringLiteral("Persons"), PersonsSchema, {{{0, qint32(5)}, {4, kShalom}}});
        MakeTable(QStringLiteral("UserVendors"), UserVendorsSchema, {{{0, qint32(9)}, {1, kBank}}});
        MakeTable(QStringLiteral("CBVendorFields"), PersonalFieldsSchema, {{{0, qint32(9)}, {1, qint32(10001)}, {2, kShalom}}});
        // These two tables are put in the order of their sort keys before the run. Converting a
        // text that a table is sorted by can move its record, and a walk in that order could then
        // meet the record twice or pass it by.
        for (const auto& [name, keys] : {std::pair{"Accounts", AccountsSortKeys}, std::pair{"Currencies", CurrenciesSortKeys}}) {
            db::Handle h = 0;
            ASSERT_TRUE(OpenPDBFile(QString::fromUtf8(name), h, OpenModeReadWrite, 0));
            ASSERT_TRUE(db::SortTable(h, keys));
            db::CloseDatabase(h);
        }
        // The folder's files are located after the tables are made; a test that makes a table
        // itself does this again before its run.
        LocateDataFolderFiles(DataPath());
        OpenLanguageTable(QStringLiteral("Hebrew"), {{1000, QStringLiteral("\u05de\u05dd")},
                                                     {50010, kShalom},
                                                     {50030, QStringLiteral("1")},
                                                     {61000, kBank}});
    }

    // Every text of every table, record by record in identifier order.
    static QStringList Texts(const QString& name)
    {
        // Each entry is the field's index, a colon and the text, so shalom in field 4 of Persons
        // reads "4:" and the word. A table that can't be opened gives the one entry "<missing>",
        // which differs from the empty list of a table without texts: P2 goes from the first to
        // the second in a run over all tables.
        QStringList texts;
        db::Handle h = 0;
        if (!OpenPDBFile(name, h, OpenModeRead, name.startsWith(QStringLiteral("Rsc")) ? 1 : 0)) {
            return {QStringLiteral("<missing>")};
        }
        // The identifiers are collected first and sorted, because the table's own order can change
        // when its texts are converted. With the two accounts the walk may give 2, 1, but the
        // texts are listed for 1, 2 both before and after a run, so the lists compare directly.
        std::vector<qint32> ids;
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            ids.push_back(db::CurrentRecordID(h));
        }
        std::sort(ids.begin(), ids.end());
        for (const qint32 id : ids) {
            db::GoToRecordID(h, id);
            for (int f = 0; f < db::FieldCount(h); ++f) {
                const QVariant v = db::GetField(h, f);
                // Numbers and other values that aren't strings are left out, so a field's place in
                // the list says nothing about its index; the prefix does.
                if (v.typeId() == QMetaType::QString) {
                    texts << QStringLiteral("%1:%2").arg(f).arg(v.toString());
                }
            }
        }
        db::CloseDatabase(h);
        return texts;
    }

    // One flat list: each table's name, then its entries. Two checks in the reordering test lean
    // on this layout: RscHebrew has to stay last, since everything after its name is taken as its
    // texts, and a missing P2 has to give exactly one entry after its name.
    static QStringList AllTexts()
    {
        QStringList all;
        for (const char* name : {"Accounts", "P1", "P2", "Actions", "UserCategories", "Currencies", "Persons",
                                 "UserVendors", "CBVendorFields", "RscHebrew"}) {
            all << QString::fromUtf8(name) << Texts(QString::fromUtf8(name));
        }
        return all;
    }
};

TEST_F(StoredTextsTest, ReorderingTouchesEveryConvertedTextOnce)
{
    MakeFolder();
    Settings().LanguageName = QStringLiteral("Hebrew");
    const QStringList before = AllTexts();
    // The 1 asks for the order to be turned and the false leaves the language table out of the
    // run.
    ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ReorderOnly, 1, false);

    const QString r = ReverseRTLText(kShalom);
    const QString rBank = ReverseRTLText(kBank);
    // Whole tables: every text field, a scrambled login kept as it is.
    EXPECT_TRUE(Texts(QStringLiteral("Accounts")).contains(QStringLiteral("10:") + rBank));
    EXPECT_TRUE(Texts(QStringLiteral("Accounts")).contains(QStringLiteral("19:") + kScrambled));
    EXPECT_TRUE(Texts(QStringLiteral("Accounts")).contains(QStringLiteral("10:") + ReverseRTLText(QStringLiteral("\u05d0") + kShalom)));
    EXPECT_TRUE(Texts(QStringLiteral("UserCategories")).contains(QStringLiteral("1:") + r));
    EXPECT_TRUE(Texts(QStringLiteral("Currencies")).contains(QStringLiteral("2:") + rBank));
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + r));
    EXPECT_TRUE(Texts(QStringLiteral("UserVendors")).contains(QStringLiteral("1:") + rBank));
    EXPECT_TRUE(Texts(QStringLiteral("CBVendorFields")).contains(QStringLiteral("2:") + r));
    // Payments and actions: the description only.
    EXPECT_TRUE(Texts(QStringLiteral("P1")).contains(QStringLiteral("10:") + r));
    EXPECT_TRUE(Texts(QStringLiteral("P1")).contains(QStringLiteral("11:") + kShalom));
    EXPECT_TRUE(Texts(QStringLiteral("Actions")).contains(QStringLiteral("26:") + rBank));
    EXPECT_TRUE(Texts(QStringLiteral("Actions")).contains(QStringLiteral("25:") + kShalom));
    // The account without a payments table got an empty one; the language
    // table was not part of it.
    EXPECT_EQ(Texts(QStringLiteral("P2")), QStringList());
    // The part of the earlier snapshot after the name RscHebrew, up to the end of the list, is
    // that table's texts.
    EXPECT_EQ(Texts(QStringLiteral("RscHebrew")), before.mid(before.indexOf(QStringLiteral("RscHebrew")) + 1));
    // The table that records a run is gone once the run has ended normally.
    EXPECT_FALSE(QFile::exists(TablePath(EncodingRunTableName) + QStringLiteral(".pdb")));

    // Reordering is its own inverse: a second run restores every text, which
    // a record converted twice (or missed) in the first would not.
    ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ReorderOnly, 1, false);
    QStringList again = AllTexts();
    QStringList expected = before;
    // Before the first run P2 gave "<missing>", and now it gives nothing, so the lists differ by
    // one entry. The marker is blanked here and blank entries are then dropped from both lists. No
    // real text is lost by that, because even an empty field keeps its prefix, such as "3:".
    expected[expected.indexOf(QStringLiteral("P2")) + 1] = QString();  // made empty by the first run
    again.removeAll(QString());
    expected.removeAll(QString());
    EXPECT_EQ(again, expected);
}

// The runs build on each other: the first takes everything to the code page, the second brings
// back the payments tables alone, and the third starts from that mixture.
TEST_F(StoredTextsTest, LettersByLanguageAndChange)
{
    MakeFolder();
    Settings().LanguageName = QStringLiteral("Hebrew");
    ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToCodePage, 0, true);
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + UnicodeToHebrew(kShalom)));
    EXPECT_TRUE(Texts(QStringLiteral("RscHebrew")).contains(QStringLiteral("1:") + UnicodeToHebrew(kShalom)));
    EXPECT_NE(Language().LanguageTableHandle, 0);  // open again, for writing
    EXPECT_EQ(RscHebrewType(), TextEncodingType::CodePage);

    // Only the payments tables, letters only.
    ChangeFilesEncoding(EncodingTableSet::Payments, EncodingChange::ToUnicode, 0, false);
    EXPECT_TRUE(Texts(QStringLiteral("P1")).contains(QStringLiteral("10:") + kShalom));
    // Persons and Accounts still hold code page letters, which shows that the second run kept to
    // the payments tables.
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + UnicodeToHebrew(kShalom)));
    EXPECT_TRUE(Texts(QStringLiteral("Accounts")).contains(QStringLiteral("10:") + UnicodeToHebrew(kBank)));

    // A language without a converter walks and converts nothing.
    QStringList labels;
    // Unchanged texts alone would also fit a run that did nothing, so the labels are gathered to
    // show that the tables were walked. The function refers to the local list and must not be
    // called after this test has ended.
    DataStoreServices().ShowStatusLabel = [&](const QString& text) { labels << text; };
    Settings().LanguageName = QStringLiteral("French");
    const QStringList before = AllTexts();
    ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToUnicode, 1, true);
    EXPECT_EQ(AllTexts(), before);
    EXPECT_TRUE(labels.contains(QStringLiteral(" Updating Accounts.. ")));
    EXPECT_TRUE(labels.contains(QStringLiteral(" Updating Vendors.. ")));
}

TEST_F(StoredTextsTest, ArabicIsShapedOnlyWhenAsked)
{
    MakeFolder();
    // Replaces the Hebrew Persons table from MakeFolder with one Arabic word, in plain Unicode
    // letters.
    MakeTable(QStringLiteral("Persons"), PersonsSchema, {{{0, qint32(5)}, {4, QStringLiteral("\u0633\u0644\u0627\u0645")}}});
    LocateDataFolderFiles(DataPath());
    Settings().LanguageName = QStringLiteral("Arabic");
    ChangeFilesEncoding(EncodingTableSet::Persons, EncodingChange::ToUnicode, 0, false);
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:\u0633\u0644\u0627\u0645")));
    // The same word that the change to Unicode left as it was is shaped by the change to the code
    // page, again without reordering.
    ChangeFilesEncoding(EncodingTableSet::Persons, EncodingChange::ToCodePage, 0, false);
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + ShapeArabic(QStringLiteral("\u0633\u0644\u0627\u0645"))));
}

// Every language with a converter, every change, with and without
// reordering: each text converted once by its language's converter, the
// language table's letters too (never its order), the tables sorted by a
// converted text included.
TEST_F(StoredTextsTest, EachLanguageConvertsEveryTextOnce)
{
    struct Case {
        const char* language;
        QString word;
        // The expected result comes from the language's converter itself, called with the same
        // change and reverse as the run. Russian takes no reverse, so its entry ignores that
        // argument.
        std::function<QString(const QString&, int change, int reverse)> convert;
    };
    const QString russian = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 12");
    const QString arabic = QStringLiteral("\u0633\u0644\u0627\u0645 12");
    const Case cases[] = {
        {"Hebrew", kBank, [](const QString& t, int c, int r) { return ConvertHebrewText(t, c, r); }},
        {"Russian", russian, [](const QString& t, int c, int) { return ConvertRussianText(t, c); }},
        {"Arabic", arabic, [](const QString& t, int c, int r) { return ConvertArabicText(t, c, r); }},
    };
    for (const Case& c : cases) {
        // Three languages, three changes and two values of reverse make 18 runs. Each starts from
        // newly made tables with Unicode texts, also for the change to Unicode.
        for (const int change : {EncodingChange::ToCodePage, EncodingChange::ToUnicode, EncodingChange::ReorderOnly}) {
            for (const int reverse : {0, 1}) {
                SCOPED_TRACE(std::string(c.language) + " change " + std::to_string(change) + " reverse " +
                             std::to_string(reverse));
                CloseLanguageTable();
                AccountRecord a1;
                a1.AccountID = 1;
                a1.Name = c.word;
                AccountRecord a2;
                a2.AccountID = 2;
                // The Latin letter comes before Hebrew, Cyrillic and Arabic letters in code point
                // order, so by name account 2 stands ahead of account 1. The prefix also gives the
                // converter a text of mixed scripts.
                a2.Name = QStringLiteral("a ") + c.word;
                MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{a2, a1});
                db::Handle h = 0;
                ASSERT_TRUE(OpenPDBFile(QStringLiteral("Accounts"), h, OpenModeReadWrite, 0));
                ASSERT_TRUE(db::SortTable(h, AccountsSortKeys));
                db::CloseDatabase(h);
                PaymentRecord p;
                p.Description = c.word;
                MakeRecordTable(QStringLiteral("P1"), PaymentsSchema, QList<PaymentRecord>{p});
                MakeTable(QStringLiteral("Persons"), PersonsSchema, {{{0, qint32(5)}, {4, c.word}}});
                LocateDataFolderFiles(DataPath());
                OpenFixtureLanguage(QString::fromUtf8(c.language));
                // Read before the run, as the original that the language table's converted text is
                // compared with.
                const QString probe = GetResourceText(1, 0);

                ChangeFilesEncoding(EncodingTableSet::All, change, reverse, true);
                const QString once = c.convert(c.word, change, reverse);
                EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + once));
                EXPECT_TRUE(Texts(QStringLiteral("P1")).contains(QStringLiteral("10:") + once));
                EXPECT_TRUE(Texts(QStringLiteral("Accounts")).contains(QStringLiteral("10:") + once));
                EXPECT_TRUE(Texts(QStringLiteral("Accounts"))
                                .contains(QStringLiteral("10:") + c.convert(QStringLiteral("a ") + c.word, change, reverse)));
                // The reverse passed here is 0 even when the run had 1, because the language table
                // gets its letters changed but keeps its order. The read also needs the language
                // table to be open again after the run.
                EXPECT_EQ(GetResourceText(1, 0), c.convert(probe, change, 0));
            }
        }
    }
}

// A run ended after any table, then finished at the next start, leaves every
// table as a run that was never interrupted.
TEST_F(StoredTextsTest, ARunCutShortIsFinishedOnTheRestOnly)
{
    MakeFolder();
    Settings().LanguageName = QStringLiteral("Hebrew");
    ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToCodePage, 1, true);
    // The result of an uninterrupted run, which the folder must equal after every cut.
    const QStringList whole = AllTexts();

    QStringList steps;
    MakeFolder();
    // A trial run that only notes the name of each step; their number sets how many cuts are
    // tried, and the names label the failures.
    SetEncodingStepHookForTest([&](const QString& step) { steps << step; });
    ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToCodePage, 1, true);
    // Without a lower bound, a run that reported no steps would leave the loop below empty and the
    // test would pass having checked nothing.
    ASSERT_GE(steps.size(), 9);

    for (int cut = 0; cut < steps.size(); ++cut) {
        MakeFolder();
        // The counter lives inside the hook and goes up before the throw. With cut 2, the calls
        // counted 0 and 1 pass, the third throws and the counter stands at 3, so this hook can't
        // throw a second time if it is called while the run is being finished.
        SetEncodingStepHookForTest([&, n = 0](const QString&) mutable {
            if (n++ == cut) {
                throw ProgramEnded{100};
            }
        });
        EXPECT_THROW(ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToCodePage, 1, true), ProgramEnded);
        // The next start: every table as the ended process left it, then the
        // rest of the run, once.
        db::AbandonAllTablesForTest();
        // After the reset, the table names, the folder's files, the language name and the language
        // table are set up again, in this order, before the unfinished run is looked for.
        ResetProgramState(DataPath(), ProgramPath(), TempPath() + QStringLiteral("/registry.conf"));
        SetTableNames();
        LocateDataFolderFiles(DataPath());
        Settings().LanguageName = QStringLiteral("Hebrew");
        ASSERT_TRUE(OpenRscDatabase(3));
        // True means that an unfinished run was found and completed, and this holds even for a cut
        // at the last step. The second call must find nothing, or every later start would convert
        // the texts again.
        EXPECT_TRUE(CompleteInterruptedEncodingChange()) << steps[cut].toStdString();
        EXPECT_FALSE(CompleteInterruptedEncodingChange());
        EXPECT_EQ(AllTexts(), whole) << "cut after " << steps[cut].toStdString();
    }
}

TEST_F(StoredTextsTest, TheStartBringsTheTextsToTheWantedLetters)
{
    MakeFolder();
    Settings().LanguageName = QStringLiteral("Hebrew");
    // With 1 the wanted letters are those of the code page; 0, used further down, leaves the
    // choice to the font.
    Settings().TextEncoding = 1;
    bool changed = false;
    CheckEncodingChange(false, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Language().RscEncodingTypes[0], TextEncodingType::CodePage);
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + UnicodeToHebrew(kShalom)));
    // Nothing has changed since the last check, so the texts already have the wanted letters. The
    // variable still holds true from the first call, so the check has to set it to false itself.
    CheckEncodingChange(false, changed);
    EXPECT_FALSE(changed);

    // Automatic: the letters the display font draws (Unicode here).
    Fonts().CurrentFont = platform::FontManagerService().CreateFont(PinnedFontFamily(), 11.25, 0, 0);
    // The font is set before this check because the automatic choice depends on it. The texts are
    // in the code page from the first check, so they have to come back to Unicode.
    Settings().TextEncoding = 0;
    CheckEncodingChange(false, changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(Texts(QStringLiteral("Persons")).contains(QStringLiteral("4:") + kShalom));

    // Russian data is only ever brought to Unicode; forcing changes nothing.
    CloseLanguageTable();
    OpenLanguageTable(QStringLiteral("Russian"), {{1000, QStringLiteral("\u0416")}});
    // The true forces the check, yet the language table already has its letter in Unicode and
    // nothing is left to do.
    CheckEncodingChange(true, changed);
    EXPECT_FALSE(changed);
    CloseLanguageTable();
    // The same letter as before, now in the code page. Only the language table differs between the
    // two Russian checks, and this one reports a change without being forced.
    OpenLanguageTable(QStringLiteral("Russian"), {{1000, UnicodeToRussian(QStringLiteral("\u0416"))}});
    CheckEncodingChange(false, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(RscTextType(), TextEncodingType::Unicode);
}

}  // namespace
