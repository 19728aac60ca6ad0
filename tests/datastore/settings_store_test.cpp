// The settings tables and the registry-held settings on real tables and a
// temporary settings file: saving, loading, the move of the data-set settings,
// resetting, deleting ranges and the installation defaults file.
#include "datastore/datastore_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/registry.h"
#include "settings_test_support.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

class SettingsStoreTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // ReadDefaults is left to the tests, because some of them plant records or files first and
        // others need a folder that has no tables yet.
        SetDefaults();
    }

    bool TableFileExists(const QString& name) const
    {
        // Looks at the disk directly, so the answer doesn't depend on what the program has noted
        // about its files.
        return QFile::exists(DataPath() + QLatin1Char('/') + name + QStringLiteral(".pdb"));
    }
};

TEST_F(SettingsStoreTest, FreshFolderGetsBothTablesEmptyAndKeepsTheBuiltInValues)
{
    // Taken before the tables exist; comparing it after the load shows that empty tables override
    // nothing.
    const auto builtIn = SnapshotSettings();
    ReadDefaults();
    EXPECT_TRUE(TableFileExists(QStringLiteral("Def")));
    EXPECT_TRUE(TableFileExists(QStringLiteral("DataDef")));
    EXPECT_TRUE(StoredRecords(kUseDef).isEmpty());
    EXPECT_TRUE(StoredRecords(kUseDataDef).isEmpty());
    EXPECT_EQ(ChangedKeys(builtIn, SnapshotSettings()), QStringList());

    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Def"), h, OpenModeRead, 0));
    // The order of the columns is part of the expectation, since the records in these tests are
    // written by field number.
    EXPECT_EQ(db::SchemaString(h), QStringLiteral("DefID long,DefLNG long,DefSTR string"));
    db::CloseDatabase(h);
}

TEST_F(SettingsStoreTest, SavingANumberAddsOneRecordAndKeepsTheLastValue)
{
    ReadDefaults();
    // Flags are stored as 1 for true and 2 for false. ConfirmDelete starts as true, so saving 2
    // shows that the variable follows the save at once.
    ASSERT_TRUE(SaveDefault(9, 2));
    EXPECT_FALSE(Settings().ConfirmDelete);
    // The extra parentheses keep the commas of the template and the braces from being read as
    // further macro arguments.
    EXPECT_EQ(StoredRecords(kUseDef), (QMap<qint32, StoredSetting>{{9, {2, QString()}}}));

    // The second save has to change the existing record; a second record for ID 9 would break the
    // rule of one record per ID.
    ASSERT_TRUE(SaveDefault(9, 1));
    EXPECT_TRUE(Settings().ConfirmDelete);
    EXPECT_EQ(StoredRecords(kUseDef), (QMap<qint32, StoredSetting>{{9, {1, QString()}}}));

    // A numeric save keeps the record's text; a text save writes both.
    ASSERT_TRUE(SaveDefaultStr(103, QStringLiteral("Latin"), 5));
    ASSERT_TRUE(SaveDefault(103, 6));
    EXPECT_EQ(StoredRecord(103, kUseDef), (StoredSetting{6, QStringLiteral("Latin")}));
    ASSERT_TRUE(SaveDefaultStr(103, QStringLiteral("Hebrew"), 7));
    EXPECT_EQ(StoredRecord(103, kUseDef), (StoredSetting{7, QStringLiteral("Hebrew")}));
    // ID 103 fills two variables, the code from the number and the coverage from the text.
    EXPECT_EQ(Settings().CurrentFontCode, 7);
    EXPECT_EQ(Settings().CurrentFontCoverage, QStringLiteral("Hebrew"));
}

TEST_F(SettingsStoreTest, SavingIntoAFolderWithoutSettingsTablesCreatesThem)
{
    // ReadDefaults has not run, so neither table exists yet, and each save has to create the one
    // it needs.
    ASSERT_TRUE(SaveDefault(4, 120));
    // The caller doesn't name a table: ID 144 goes to DataDef and ID 4 to Def, chosen by the ID.
    ASSERT_TRUE(SaveDefaultStr(144, QStringLiteral("8001")));
    EXPECT_EQ(StoredRecord(4, kUseDef), (StoredSetting{120, QString()}));
    EXPECT_EQ(StoredRecord(144, kUseDataDef), (StoredSetting{0, QStringLiteral("8001")}));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(SettingsStoreTest, SeveralSavesIntoOneOpenTable)
{
    ReadDefaults();
    DefTable def;
    // The same handle serves the whole group of calls that follows, and CloseDefDatabase has to
    // end it.
    ASSERT_TRUE(OpenDefDatabase(false, OpenModeReadWrite, kUseDef, def));
    SaveDefault(12, 15, def);
    SaveDefaultStr(17, QStringLiteral("English"), 0, def);
    // An empty text is not saved at all, so ID 26 has no record at the end, whereas ID 78 gets
    // one.
    SaveDefaultStrIfSet(26, QString(), def);
    SaveDefaultStrIfSet(78, QStringLiteral("me@example.org"), def);
    // Removes the record only. The variable keeps the 15 saved above, as the check of
    // AnalysisMarginPercent shows.
    DeleteDefault(12, def);
    DeleteDefault(400, def);  // missing: nothing happens
    CloseDefDatabase(def);
    // The handle goes back to 0, the value that stands for no open table.
    EXPECT_EQ(def.handle, 0);
    EXPECT_EQ(StoredRecords(kUseDef), (QMap<qint32, StoredSetting>{{17, {0, QStringLiteral("English")}},
                                                                   {78, {0, QStringLiteral("me@example.org")}}}));
    EXPECT_EQ(Settings().AnalysisMarginPercent, 15);
    EXPECT_EQ(Settings().UserEmail, QStringLiteral("me@example.org"));
}

TEST_F(SettingsStoreTest, ReadsSingleRecords)
{
    ReadDefaults();
    SaveDefaultStr(17, QStringLiteral("Russian"), 3);
    // The number 10005 belongs to the personal fields, which live in DataDef; the same ID looked
    // up in Def gives an empty text.
    SaveDefaultStr(10005, QStringLiteral("Licence plate"), 1);
    EXPECT_EQ(ReadDefaultStr(17, kUseDef), QStringLiteral("Russian"));
    EXPECT_EQ(ReadDefaultStr(10005, kUseDataDef), QStringLiteral("Licence plate"));
    EXPECT_EQ(ReadDefaultStr(10005, kUseDef), QString());
    // A missing record reads as empty text, which the caller can't tell from a stored empty one.
    // ReadDefaultLng reports the difference through its return value.
    EXPECT_EQ(ReadDefaultStr(18, kUseDef), QString());
    qint32 value = -1;
    EXPECT_TRUE(ReadDefaultLng(17, value));
    EXPECT_EQ(value, 3);
    // Set back to -1 to show that a failed read leaves the caller's variable untouched, so a
    // caller may put its fallback there beforehand.
    value = -1;
    EXPECT_FALSE(ReadDefaultLng(18, value));
    EXPECT_EQ(value, -1);
}

TEST_F(SettingsStoreTest, OlderFolderMovesFieldListsAndPersonalFieldsToDataDef)
{
    // A mix for the move: ID 9 has to stay, the field list 141 and the personal fields 10001 to
    // 10003 have to go, and 143 is a field list without content.
    PutStoredRecords(kUseDef, {{9, {2, QString()}},
                               {141, {0, QStringLiteral("3001|3005")}},
                               {10001, {1, QStringLiteral("Branch")}},
                               {10002, {3, QStringLiteral("Receipt no.")}},
                               {10003, {8, QStringLiteral("Nickname")}},
                               {143, {0, QString()}}});
    // DataDef already has one record, which the move has to leave in place while it adds the
    // others.
    PutStoredRecords(kUseDataDef, {{10004, {2, QStringLiteral("Already here")}}});

    ReadDefaults();

    // ID 143 is in neither result: an empty list is dropped from Def and not carried over.
    EXPECT_EQ(StoredRecords(kUseDef), (QMap<qint32, StoredSetting>{{9, {2, QString()}}}));
    EXPECT_EQ(StoredRecords(kUseDataDef), (QMap<qint32, StoredSetting>{
                                              {141, {0, QStringLiteral("3001|3005")}},
                                              {10001, {1, QStringLiteral("Branch")}},
                                              {10002, {3, QStringLiteral("Receipt no.")}},
                                              {10003, {8, QStringLiteral("Nickname")}},
                                              {10004, {2, QStringLiteral("Already here")}},
                                          }));
    // The moved values also reach memory in the same load, so no second start is needed to see
    // them.
    EXPECT_EQ(Settings().ActionsFields, QStringLiteral("3001|3005"));
    EXPECT_FALSE(Settings().ConfirmDelete);

    // A second load finds nothing more to move and changes nothing.
    const auto def = StoredRecords(kUseDef);
    const auto dataDef = StoredRecords(kUseDataDef);
    // The move must be repeatable, since it is tried on each load; running it over its own result
    // has to be harmless.
    ReadDefaults();
    EXPECT_EQ(StoredRecords(kUseDef), def);
    EXPECT_EQ(StoredRecords(kUseDataDef), dataDef);
}

TEST_F(SettingsStoreTest, FieldListsInMemoryNeverTravelToAnotherFolder)
{
    ReadDefaults();
    ASSERT_TRUE(SaveDefaultStr(142, QStringLiteral("2001|2003")));
    EXPECT_EQ(StoredRecord(142, kUseDataDef), (StoredSetting{0, QStringLiteral("2001|2003")}));

    // Another data folder: the lists of the first stay out of it.
    const QString other = TempPath() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    // Switching the folder doesn't clear the variables.
    DataStore().DataFolder = other;
    // SetDefaults leaves ID 142 as it is, so the list of the first folder is still in memory when
    // the second one is loaded. ReadDefaults must therefore take nothing from memory to fill the
    // new tables.
    SetDefaults();
    ReadDefaults();
    EXPECT_TRUE(StoredRecords(kUseDataDef).isEmpty());
    EXPECT_TRUE(StoredRecords(kUseDef).isEmpty());
}

TEST_F(SettingsStoreTest, OlderLayoutIsRebuiltWithItsRecords)
{
    {
        QString name = QStringLiteral("Def");
        // Only two columns; the text column is missing, which is what marks the layout as the
        // older one.
        const db::Handle h = CreatePDBFile(name, QStringLiteral("DefID long,DefLNG long"), false);
        ASSERT_NE(h, 0);
        for (auto [id, value] : {std::pair{12, 25}, {4, 130}}) {
            ASSERT_TRUE(db::AddNew(h));
            db::SetField(h, 0, QVariant(qint32(id)));
            db::SetField(h, 1, QVariant(qint32(value)));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        // Closed before the load, because ReadDefaults opens the same table itself and may replace
        // its file.
        db::CloseDatabase(h);
    }
    ReadDefaults();
    EXPECT_EQ(Settings().AnalysisMarginPercent, 25);
    EXPECT_EQ(Settings().ViewScalePercent, 130);
    // The rebuilt records get an empty text, and their numbers are carried over unchanged.
    EXPECT_EQ(StoredRecords(kUseDef),
              (QMap<qint32, StoredSetting>{{4, {130, QString()}}, {12, {25, QString()}}}));
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Def"), h, OpenModeRead, 0));
    // The new file has all three columns, so the text saved below has a place to go.
    EXPECT_EQ(db::FieldCount(h), 3);
    db::CloseDatabase(h);
    // New saves go into the rebuilt table.
    ASSERT_TRUE(SaveDefaultStr(17, QStringLiteral("Dutch")));
    EXPECT_EQ(StoredRecord(17, kUseDef), (StoredSetting{0, QStringLiteral("Dutch")}));
}

TEST_F(SettingsStoreTest, ResetKeepsTheFirstRunAnswersOnly)
{
    ReadDefaults();
    // IDs 16, 17, 29, 30, 50 and 51 are the ones that must outlive the reset. The saves after
    // them, starting with ID 9, each differ from the built-in value so that a missed reset is
    // visible.
    SaveDefault(16, 978);
    SaveDefaultStr(17, QStringLiteral("Hebrew"));
    SaveDefault(29, 37532);
    SaveDefault(30, 39054);
    SaveDefault(50, 972);
    SaveDefault(51, 4711);
    SaveDefault(9, 2);
    SaveDefault(4, 150);
    SaveDefaultStr(83, QStringLiteral("C12,1,1|"));
    SaveDefaultStr(141, QStringLiteral("3001"));
    // ID 503 is held in the registry and not in Def, so it survives for another reason than the
    // six above.
    SaveDefault(503, 2);
    SetRegValue(QStringLiteral("RegSep1021"), QStringLiteral("140"));
    // Brings the registry value into memory. The 0 passed here is not what counts: the cell is
    // expected to hold 140 afterwards.
    ApplyDefault(1021, 0, QString());

    ResetSettings();

    // A QMap returns its keys in ascending order, so the list has to be written that way whatever
    // the order of the saves.
    EXPECT_EQ(StoredRecords(kUseDef).keys(), (QList<qint32>{16, 17, 29, 30, 50, 51}));
    const SettingsState& s = Settings();
    EXPECT_EQ(s.HomeCurrencyID, 978);
    EXPECT_EQ(s.LanguageName, QStringLiteral("Hebrew"));
    EXPECT_EQ(s.TermsAcceptedDate, 37532);
    EXPECT_EQ(s.DataVersionDate, 39054);
    EXPECT_EQ(s.CountryID, 972);
    EXPECT_EQ(s.SiteUserID, 4711);
    // Back to true, the built-in value, after the 2 saved above; the scale likewise goes from 150
    // to 100.
    EXPECT_TRUE(s.ConfirmDelete);
    EXPECT_EQ(s.ViewScalePercent, 100);
    EXPECT_EQ(s.CategoryFilterText, QStringLiteral("C999,1,1|"));
    // DataDef and the registry are left alone.
    EXPECT_EQ(StoredRecord(141, kUseDataDef), (StoredSetting{0, QStringLiteral("3001")}));
    EXPECT_EQ(s.ActionsFields, QStringLiteral("3001"));
    EXPECT_EQ(s.PrintReportTitle, 2);
    EXPECT_EQ(s.ListSeparatorX[1][1], 140);
}

TEST_F(SettingsStoreTest, DeleteRangeRemovesExactlyThatRange)
{
    ReadDefaults();
    SaveDefault(301, 2);
    SaveDefault(302, 255);
    SaveDefault(303, 271);
    // Both ends belong to the range: 302 to 302 removes one record and leaves its neighbours.
    EXPECT_TRUE(DeleteDefaultsRange(302, 302, false, kUseDef));
    EXPECT_EQ(StoredRecords(kUseDef).keys(), (QList<qint32>{301, 303}));
    EXPECT_EQ(Settings().ChosenImportTemplate, 255);  // no reload

    SaveDefaultStr(101, QStringLiteral("DejaVu Sans"));
    SaveDefault(102, 11);
    SaveDefaultStr(103, QStringLiteral("Latin"), 3);
    SaveDefaultStr(111, QStringLiteral("DejaVu Serif"));
    SaveDefault(114, 2);
    // With true the font choices in memory are cleared as well, so names and sizes don't live on
    // after their records are gone. ID 114 lies just outside the range and keeps both its record
    // and its value.
    EXPECT_TRUE(DeleteDefaultsRange(101, 113, true, kUseDef));
    EXPECT_EQ(StoredRecords(kUseDef).keys(), (QList<qint32>{114, 301, 303}));
    EXPECT_TRUE(Settings().CurrentFontName.isEmpty());
    EXPECT_EQ(Settings().CurrentFontSize, 0);
    EXPECT_TRUE(Settings().ScriptFontSavedName.isEmpty());
    EXPECT_EQ(Settings().ActionRowDescription, 2);

    SaveDefaultStr(10001, QStringLiteral("Field one"), 1);
    SaveDefaultStr(10002, QStringLiteral("Field two"), 2);
    // The range may begin at an ID without a record; 10000 doesn't exist, and 10001 is still
    // removed.
    EXPECT_TRUE(DeleteDefaultsRange(10000, 10001, false, kUseDataDef));
    EXPECT_EQ(StoredRecords(kUseDataDef).keys(), (QList<qint32>{10002}));
}

TEST_F(SettingsStoreTest, MissingTableThatMayNotBeCreatedEndsTheProgram)
{
    DefTable table;
    // In the tests the end of the program arrives as an exception, which lets the test look at the
    // message afterwards. Any other exception type would pass through and fail the test.
    try {
        OpenDefDatabase(false, OpenModeRead, kUseDataDef, table);
        // Reached only if the call returns, which would leave the caller working with a table that
        // isn't open.
        FAIL() << "the program should have ended";
    } catch (const ProgramEnded&) {
    }
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Could not open database - ") + DataPath() +
                              QStringLiteral("/DataDef.pdb")));
}

// --- the registry-held settings ------------------------------------------------

TEST_F(SettingsStoreTest, PrintSettingsKeepTheirBuiltInValuesUnlessTheRegistrySaysOtherwise)
{
    struct Case {
        const char* valueName;
        // A null pointer means that the value is absent, which is not the same as a stored empty
        // text.
        const char* stored;  // nullptr: missing
        QString expected;    // as TargetText gives it
    };
    // Flags accept 1 and 2, so "0" and "yes" leave PrintFrame and PrintHorizonLines at their
    // built-in true. Numbers have to be positive and fit the range: "abc", "-3" and "0" leave the
    // title at 1, "3" is taken, and 99999999999 is too large, so PrintDate stays at 2.
    const Case cases[] = {
        {"PrintFrame", "0", QStringLiteral("b:1")},          {"PrintFrame", "2", QStringLiteral("b:0")},
        {"PrintHorizonLines", "yes", QStringLiteral("b:1")}, {"PrintPageNums", "1", QStringLiteral("b:1")},
        {"PrintVerticalLines", "2", QStringLiteral("b:0")},  {"PrintReportTitle", "abc", QStringLiteral("n:1")},
        {"PrintReportTitle", "-3", QStringLiteral("n:1")},   {"PrintReportTitle", "0", QStringLiteral("n:1")},
        {"PrintReportTitle", "3", QStringLiteral("n:3")},    {"PrintDate", nullptr, QStringLiteral("n:2")},
        {"PrintDate", "99999999999", QStringLiteral("n:2")},  {"PrintImageTop", "/pics/top.png", QStringLiteral("s:/pics/top.png")},
        {"PrintImageBottom", nullptr, QStringLiteral("s:")}, {"PrintBackgroundImagePosition", "2", QStringLiteral("n:2")},
    };
    ReadDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.valueName) + "=" + (c.stored ? c.stored : "missing"));
        const QString name = QString::fromLatin1(c.valueName);
        // Starts from a missing value, so a row with nullptr really tests the absent case.
        DeleteRegValue(name);
        if (c.stored) {
            SetRegValue(name, QString::fromLatin1(c.stored));
        }
        // Needed in each round: a refused registry value leaves the variable as it is, so without
        // this call the result of an earlier row could be taken for the built-in one.
        SetDefaults();
        ReadDefaults();
        const SettingEntry* entry = nullptr;
        for (const SettingEntry& e : SettingCatalogue()) {
            // Entries that are not held in the registry have a null name, so it has to be tested
            // before the comparison.
            if (e.registryValue && name == QLatin1String(e.registryValue)) {
                entry = &e;
            }
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(TargetText(entry->target), c.expected);
        // The same value name occurs in several rows, and values left behind would also be loaded
        // in the rounds for other settings.
        DeleteRegValue(name);
    }
}

TEST_F(SettingsStoreTest, EncodingAndTextOrderAreReadWithoutARecord)
{
    SetRegValue(QStringLiteral("RegEncoding"), QStringLiteral("2"));
    SetRegValue(QStringLiteral("RegReverseText"), QStringLiteral("junk"));
    // Unlike the print settings, an unreadable text order doesn't keep the current value. It falls
    // back to 0, which the planted 9 makes visible.
    Settings().ReverseTextSetting = 9;
    ReadDefaults();
    EXPECT_EQ(Settings().TextEncoding, 2);
    EXPECT_EQ(Settings().ReverseTextSetting, 0);
    // Reading these values must not create a record for them in Def.
    EXPECT_FALSE(StoredRecord(110, kUseDef).has_value());
}

TEST_F(SettingsStoreTest, SeparatorsAreLoadedForEveryListAndColumn)
{
    // The number in the name is 1000 + 20 * list + column: 1021 is [1][1], 1163 is [8][3] and 1322
    // is [16][2].
    SetRegValue(QStringLiteral("RegSep1021"), QStringLiteral("150"));
    // Too large for a 16-bit cell, so it is held at 32767 instead of wrapping to a negative
    // position.
    SetRegValue(QStringLiteral("RegSep1163"), QStringLiteral("40000"));
    SetRegValue(QStringLiteral("RegSep1322"), QStringLiteral("-7"));
    // A number followed by letters counts as unreadable and gives 0, not 12.
    SetRegValue(QStringLiteral("RegSep1042"), QStringLiteral("12abc"));
    // A stray record of the range in Def is not what counts.
    PutStoredRecords(kUseDef, {{1062, {99, QString()}}});
    // Competes with the 99 in the Def record of the same ID; the registry value 61 has to win.
    SetRegValue(QStringLiteral("RegSep1062"), QStringLiteral("61"));
    // The stored -7 becomes 0, and the planted 5 shows that the cell is really written and not
    // skipped.
    Settings().ListSeparatorX[16][2] = 5;
    ReadDefaults();
    EXPECT_EQ(Settings().ListSeparatorX[1][1], 150);
    EXPECT_EQ(Settings().ListSeparatorX[8][3], 32767);
    EXPECT_EQ(Settings().ListSeparatorX[16][2], 0);
    EXPECT_EQ(Settings().ListSeparatorX[2][2], 0);
    EXPECT_EQ(Settings().ListSeparatorX[3][2], 61);
    // Nothing is stored for this cell, and it reads as 0 like the unreadable ones.
    EXPECT_EQ(Settings().ListSeparatorX[4][1], 0);
}

TEST(ReadRegFlag, TakesOnlyOneAndTwo)
{
    QTemporaryDir dir;
    // This test has no fixture, so it has to set up the program state itself; the registry file
    // lies in the temporary folder and not among the user's settings.
    ResetProgramState(dir.path(), dir.path(), dir.filePath(QStringLiteral("registry.conf")));
    struct Case {
        const char* stored;
        bool start;
        bool result;
        bool flag;
    };
    // For accepted texts the start value is the opposite of the expected one, which proves the
    // write. For refused texts the flag has to keep its start value, and an empty text is refused
    // too. Spaces around the digit are ignored.
    const Case cases[] = {{"1", false, true, true},  {"2", true, true, false}, {"0", true, false, true},
                          {"3", false, false, false}, {"", true, false, true},  {"x", false, false, false},
                          {" 1 ", false, true, true}};
    for (const Case& c : cases) {
        SetRegValue(QStringLiteral("Flag"), QString::fromLatin1(c.stored));
        bool flag = c.start;
        EXPECT_EQ(ReadRegFlag(QStringLiteral("Flag"), flag), c.result) << c.stored;
        EXPECT_EQ(flag, c.flag) << c.stored;
    }
    // A missing value behaves like a refused one: the function returns false and the flag stays
    // true.
    bool flag = true;
    EXPECT_FALSE(ReadRegFlag(QStringLiteral("Missing"), flag));
    EXPECT_TRUE(flag);
}

// --- the installation defaults file --------------------------------------------

class InstallDefaultsTest : public SettingsStoreTest {
protected:
    // The values of a record are stored by position, so each inner list has to follow the column
    // order of the schema and carry matching types. A failed ASSERT leaves this helper only; the
    // calling test goes on.
    void MakeDefaultsFile(const QString& schema, const QList<QList<QVariant>>& records)
    {
        QString name = QStringLiteral("Defaults");
        const db::Handle h = CreatePDBFile(name, schema, false);
        ASSERT_NE(h, 0);
        for (const auto& record : records) {
            ASSERT_TRUE(db::AddNew(h));
            for (int i = 0; i < record.size(); ++i) {
                db::SetField(h, i, record[i]);
            }
            // Finishes the record begun by AddNew; it has to come after the last field is set.
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
    }

    // Called again whenever the file has been made or removed, so that ApplyInstallDefaults works
    // with the current state of the folder. The table names are set before the search.
    void Locate()
    {
        SetTableNames();
        LocateDataFolderFiles(DataPath());
    }
};

TEST_F(InstallDefaultsTest, TakesLanguageCurrencyAndDataVersionThenDeletesTheFile)
{
    ReadDefaults();
    // The file also has a record for ID 9, with the value 1. Saving 2 first shows that this record
    // is ignored and the user's choice stays.
    SaveDefault(9, 2);
    // The text column comes before the number here, the reverse of the order in Def. This order is
    // how the file is recognised.
    MakeDefaultsFile(QStringLiteral("DefID long,DefSTR string,DefLNG long"),
                     {{qint32(17), QStringLiteral("Hebrew"), qint32(0)},
                      {qint32(16), QString(), qint32(978)},
                      {qint32(30), QString(), qint32(39054)},
                      {qint32(9), QString(), qint32(1)}});
    Locate();
    ApplyInstallDefaults();
    // The file is removed once its values are taken; otherwise the next start would apply them
    // over later changes.
    EXPECT_FALSE(TableFileExists(QStringLiteral("Defaults")));
    EXPECT_EQ(StoredRecords(kUseDef), (QMap<qint32, StoredSetting>{{9, {2, QString()}},
                                                                   {16, {978, QString()}},
                                                                   {17, {0, QStringLiteral("Hebrew")}},
                                                                   {30, {39054, QString()}}}));
    EXPECT_EQ(Settings().HomeCurrencyID, 978);
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_EQ(Settings().DataVersionDate, 39054);
    EXPECT_FALSE(Settings().ConfirmDelete);

    // The next start finds no file and changes nothing.
    SaveDefault(16, 840);
    Locate();
    ApplyInstallDefaults();
    // The 840 chosen after the first start stays and is not set back to the 978 of the
    // installation file.
    EXPECT_EQ(StoredRecord(16, kUseDef), (StoredSetting{840, QString()}));
}

TEST_F(InstallDefaultsTest, FileWithOnlySomeSettingsTakesThose)
{
    ReadDefaults();
    MakeDefaultsFile(QStringLiteral("DefID long,DefSTR string,DefLNG long"),
                     {{qint32(16), QString(), qint32(36)}});
    Locate();
    ApplyInstallDefaults();
    // No records appear for IDs 17 and 30, which the file lacks; they are not written as empty or
    // zero.
    EXPECT_EQ(StoredRecords(kUseDef), (QMap<qint32, StoredSetting>{{16, {36, QString()}}}));
    EXPECT_FALSE(TableFileExists(QStringLiteral("Defaults")));
}

TEST_F(InstallDefaultsTest, FileOfAnotherLayoutIsNotUsed)
{
    ReadDefaults();
    // The right file name and the right three columns, but in the order that Def uses. Read by
    // position, the text and the number would be swapped.
    MakeDefaultsFile(QStringLiteral("DefID long,DefLNG long,DefSTR string"),
                     {{qint32(17), qint32(0), QStringLiteral("Hebrew")}});
    Locate();
    ApplyInstallDefaults();
    EXPECT_TRUE(StoredRecords(kUseDef).isEmpty());
    EXPECT_TRUE(Settings().LanguageName.isEmpty());
    // A file that was not used stays where it is, and the single message tells the user about it.
    EXPECT_TRUE(TableFileExists(QStringLiteral("Defaults")));
    EXPECT_EQ(messages_.Texts().size(), 1);
}

TEST_F(InstallDefaultsTest, NoFileChangesNothing)
{
    ReadDefaults();
    Locate();
    ApplyInstallDefaults();
    EXPECT_TRUE(StoredRecords(kUseDef).isEmpty());
    // Having no file is the normal case at a start, so it passes without a message.
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

}  // namespace
