/*
 * Checks how files in a folder are matched to the numbered tables of the catalogue, which sets a
 * file belongs to, and how the files of a set are copied. Most tests fill a folder with small
 * files that are not real tables, because locating and choosing go by file name alone. The results
 * of locating land in the shared TableFileNames, which a later open uses as the file name. The two
 * tests that read records build real tables with MakeTable instead.
 */
#include "datastore/table_catalogue.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

using namespace table_test;

namespace {

class TableCatalogueTest : public DataFolderTest {
protected:
    // Fresh folder holding empty files of the given names.
    QString FolderWith(const QString& folderName, const QStringList& files)
    {
        const QString folder = TempPath() + QLatin1Char('/') + folderName;
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const QString& file : files) {
            // The content of each file is its own name, so a copy can later be recognised by what
            // it holds.
            TouchFile(folder + QLatin1Char('/') + file, file.toUtf8());
        }
        return folder;
    }

    // Empty when no file was found for the table.
    static QString Located(int table) { return DataStore().TableFileNames[table]; }

    static QByteArray Content(const QString& path)
    {
        QFile file(path);
        // The marker tells a file that could not be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(TableCatalogueTest, TableNamesInCatalogueOrder)
{
    // An entry planted beforehand shows that SetTableNames clears the file names as well as
    // setting the base names.
    DataStore().TableFileNames[3] = QStringLiteral("stale");
    SetTableNames();
    const DataStoreState& store = DataStore();
    EXPECT_EQ(store.TableBaseNames[TableNumber::Defaults], QStringLiteral("Defaults"));
    EXPECT_EQ(store.TableBaseNames[TableNumber::CategoriesMSum], QStringLiteral("CategoriesMSum"));
    EXPECT_EQ(store.TableBaseNames[TableNumber::CBActionFields], QStringLiteral("CBActionFields"));
    EXPECT_EQ(store.TableBaseNames[TableNumber::DataDef], QStringLiteral("DataDef"));
    // Tables are numbered from 1, so entry 0 is left out.
    for (int table = 1; table <= kTableCount; ++table) {
        EXPECT_FALSE(store.TableBaseNames[table].isEmpty()) << table;
        EXPECT_TRUE(store.TableFileNames[table].isEmpty()) << table;
    }
    EXPECT_TRUE(GetProductTablePrefix().isEmpty());
}

// One folder and what locating must find in it, as pairs of table number and file name without
// extension.
struct LocateCase {
    const char* name;
    QStringList files;
    QList<QPair<int, QString>> expected;  // every other entry stays empty
};

TEST_F(TableCatalogueTest, LocatesFilesByTheNamingRule)
{
    // The file name is kept as spelled on disk, suffix and letter case included, so accounts.pdb
    // yields accounts. The case with both Accounts.pdb and accounts.pdb needs a file system that
    // tells letter case apart.
    const QList<LocateCase> cases = {
        {"suffixed file alone", {"ActionsCB1.pdb"}, {{4, "ActionsCB1"}}},
        {"later listed wins", {"Actions.pdb", "ActionsCB1.pdb"}, {{4, "ActionsCB1"}}},
        {"monthly sums are their own table", {"CategoriesMSum.pdb"}, {{8, "CategoriesMSum"}}},
        {"settings table with suffix", {"DefCB1.pdb"}, {{2, "DefCB1"}}},
        {"extension case ignored", {"Accounts.PDB"}, {{3, "Accounts"}}},
        {"per-account, language and other files ignored",
         {"P12.pdb", "B12.pdb", "RscEnglish.pdb", "Accounts.txt", "ActionsOld.pdb", "AccountsTmp.pdb"},
         {}},
        {"second set", {"NActions.pdb", "CBNActionFields.pdb", "NActionPersonsCB2.pdb"},
         {{24, "NActions"}, {27, "CBNActionFields"}, {26, "NActionPersonsCB2"}}},
        {"other letter case found", {"accounts.pdb", "userVENDORS.pdb"}, {{3, "accounts"}, {14, "userVENDORS"}}},
        {"agreeing letter case preferred", {"Accounts.pdb", "accounts.pdb", "PERSONS.pdb", "Persons.pdb"},
         {{3, "Accounts"}, {9, "Persons"}}},
        {"suffix mark in other case", {"Actionscb1.pdb"}, {{4, "Actionscb1"}}},
    };
    int n = 0;
    for (const LocateCase& c : cases) {
        // Each case gets a folder of its own, so files of earlier cases cannot be found again.
        const QString folder = FolderWith(QStringLiteral("locate%1").arg(++n), c.files);
        // The names found for the previous case are still set at this point, so checking every
        // table also shows that locating starts afresh. ActionsCB1, found for table 4 by the
        // second case, must be gone in the third, which expects table 8 alone.
        LocateDatabaseFiles(folder);
        for (int table = 1; table <= kTableCount; ++table) {
            QString expected;
            for (const auto& [t, name] : c.expected) {
                if (t == table) {
                    expected = name;
                }
            }
            EXPECT_EQ(Located(table), expected) << c.name << ", table " << table;
        }
    }
}

TEST_F(TableCatalogueTest, LocatingAnEmptyOrMissingFolderLeavesEveryNameEmpty)
{
    DataStore().TableFileNames[5] = QStringLiteral("stale");
    // A folder that does not exist must still wipe the stale name and not return early with it in
    // place.
    LocateDatabaseFiles(TempPath() + QStringLiteral("/nowhere"));
    for (int table = 1; table <= kTableCount; ++table) {
        EXPECT_TRUE(Located(table).isEmpty());
    }
    LocateDataFolderFiles(DataPath());
    for (int table = 1; table <= kTableCount; ++table) {
        EXPECT_TRUE(Located(table).isEmpty());
    }
}

TEST_F(TableCatalogueTest, ALowerCaseFileOpensUnderItsLocatedName)
{
    // Fields are given by index: 0 holds the number 7 and 10 the name, which is read back below as
    // account.Name.
    MakeTable(QStringLiteral("accounts"), AccountsSchema, {{{0, qint32(7)}, {10, QStringLiteral("Wallet")}}});
    LocateDataFolderFiles(DataPath());
    ASSERT_EQ(Located(TableNumber::Accounts), QStringLiteral("accounts"));
    db::Handle h = 0;
    // Opened by the spelling found on disk. The base name Accounts would miss this file where
    // letter case counts.
    ASSERT_TRUE(OpenPDBFile(Located(TableNumber::Accounts), h, OpenModeRead, 0));
    AccountRecord account;
    // No MoveFirst is needed, as the first record is current right after the open.
    ASSERT_TRUE(ReadRecordInto(h, account));
    EXPECT_EQ(account.Name, QStringLiteral("Wallet"));
    db::CloseDatabase(h);
}

TEST_F(TableCatalogueTest, FolderExists)
{
    EXPECT_TRUE(FolderExists(DataPath(), true));
    EXPECT_FALSE(FolderExists(DataPath() + QStringLiteral("/missing"), true));
    // Qt's QDir takes an empty path for the current folder, so this case must be refused
    // separately from a missing one.
    EXPECT_FALSE(FolderExists(QString(), true));
    TouchFile(DataPath() + QStringLiteral("/plain.txt"));
    EXPECT_FALSE(FolderExists(DataPath() + QStringLiteral("/plain.txt"), true));
}

TEST_F(TableCatalogueTest, SyncColumnsOfEveryTable)
{
    struct Expect {
        int table;
        qint32 sync;
        qint32 uid;
    };
    // Two answers are checked for each table: the result and the value passed back through uid.
    // ActionCategories gives 6 and 8, Accounts 23 and 999, Defaults 999 for both.
    const Expect expected[] = {
        {TableNumber::Accounts, 23, 999},      {TableNumber::Actions, 4, 999},
        {TableNumber::ActionCategories, 6, 8}, {TableNumber::ActionPersons, 5, 7},
        {TableNumber::Categories, 17, 999},    {TableNumber::Persons, 8, 999},
        {TableNumber::Currencies, 4, 999},     {TableNumber::UserCategories, 3, 999},
        {TableNumber::UserVendors, 5, 999},    {TableNumber::CategoriesBudget, 6, 8},
        {TableNumber::DelRec, 2, 999},         {TableNumber::NActions, 999, 999},
        {TableNumber::Defaults, 999, 999},     {TableNumber::CBActionFields, 999, 999},
    };
    for (const Expect& e : expected) {
        // No table expects -5, so a call that left uid untouched would show up.
        qint32 uid = -5;
        EXPECT_EQ(GetSyncFieldIndex(e.table, uid), e.sync) << e.table;
        EXPECT_EQ(uid, e.uid) << e.table;
    }
}

// Membership is decided by the file name, with letter case ignored and a CB suffix counted as part
// of its table.
TEST_F(TableCatalogueTest, TransferSets)
{
    struct Case {
        const char* file;
        int set;
        bool expected;
    };
    // In the rows below, set 1 takes the N tables and refuses Actions, while set 2 does the
    // reverse. Set 4 refuses both kinds, along with CategoriesMSum and the P and b files, yet
    // accepts PersonsMSum. Sets 3 and 7 refuse the files tried with them.
    const Case cases[] = {
        {"NActions.pdb", 0, true},          {"NActions.pdb", 1, true},
        {"NActions.pdb", 2, false},         {"NActions.pdb", 4, false},
        {"nactioncategories.pdb", 1, true}, {"CBNActionFields.pdb", 1, true},
        {"Actions.pdb", 1, false},          {"Actions.pdb", 2, true},
        {"Actions.pdb", 4, false},          {"ActionCategories.pdb", 4, false},
        {"ActionPersons.pdb", 4, false},    {"CBActionFields.pdb", 4, false},
        {"CategoriesMSum.pdb", 4, false},   {"PersonsMSum.pdb", 4, true},
        {"Accounts.pdb", 4, true},          {"Categories.pdb", 4, true},
        {"Def.pdb", 4, true},               {"R0001x0002x1.pdb", 4, true},
        {"P17.pdb", 4, false},              {"b17.pdb", 4, false},
        {"P17.pdb", 2, true},               {"P17.pdb", 1, false},
        {"NActions.pdb", 3, false},         {"Accounts.pdb", 7, false},
        // A file of the Persons table is master data, like every other
        // catalogue table that is not a transaction table.
        {"Persons.pdb", 4, true},           {"PersonsCB1.pdb", 4, true},
        // A suffixed file belongs to its table.
        {"NActionsCB1.pdb", 1, true},       {"NActionsCB1.pdb", 2, false},
        {"ActionsCB2.pdb", 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTableInSet(QString::fromLatin1(c.file), c.set), c.expected)
            << c.file << " in set " << c.set;
    }
}

TEST_F(TableCatalogueTest, CopiesTableFilesOfTheSetButNeverLanguageTables)
{
    const QString source = FolderWith(
        QStringLiteral("source"), {"Accounts.pdb", "NActions.pdb", "RscEnglish.pdb", "rschebrew.pdb",
                                   "notes.txt", "P3.pdb", "Persons.pdb", "CategoriesMSum.PDB"});
    const QString all = FolderWith(QStringLiteral("all"), {"Accounts.pdb"});
    // FolderWith gave this file the same content as its source, so a copy that skipped existing
    // files would go unnoticed. Other content is put in its place first.
    TouchFile(all + QStringLiteral("/Accounts.pdb"), "old content");

    // Five of the eight files: the two Rsc files and notes.txt stay behind, while
    // CategoriesMSum.PDB counts in spite of its upper-case extension.
    EXPECT_EQ(CopyDatabaseFiles(source, all, TransferSet::All), 5);
    for (const char* copied : {"Accounts.pdb", "NActions.pdb", "P3.pdb", "Persons.pdb", "CategoriesMSum.PDB"}) {
        const QString name = QString::fromLatin1(copied);
        EXPECT_EQ(Content(all + "/" + name), name.toUtf8()) << copied;  // replaced, or new
    }
    EXPECT_FALSE(QFile::exists(all + QStringLiteral("/RscEnglish.pdb")));
    EXPECT_FALSE(QFile::exists(all + QStringLiteral("/rschebrew.pdb")));
    EXPECT_FALSE(QFile::exists(all + QStringLiteral("/notes.txt")));

    const QString master = FolderWith(QStringLiteral("master"), {});
    // Of the five files copied above, NActions, P3 and CategoriesMSum drop out.
    EXPECT_EQ(CopyDatabaseFiles(source, master, TransferSet::MasterData), 2);
    // entryList sorts by name by default, so the order of the expected list matters.
    EXPECT_EQ(QDir(master).entryList(QDir::Files), QStringList({"Accounts.pdb", "Persons.pdb"}));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(TableCatalogueTest, CopyFailuresAreShownOnceUnlessOnlySyncFailed)
{
    const QString source =
        FolderWith(QStringLiteral("source"), {"Accounts.pdb", "Persons.pdb", "Sync.pdb"});
    // A folder in the way of a file makes its copy fail.
    const QString onlySync = FolderWith(QStringLiteral("onlySync"), {});
    ASSERT_TRUE(QDir().mkpath(onlySync + QStringLiteral("/Sync.pdb")));
    // Two of three files arrive, and the failure of Sync.pdb alone is not reported.
    EXPECT_EQ(CopyDatabaseFiles(source, onlySync, TransferSet::All), 2);
    EXPECT_TRUE(messages_.Texts().isEmpty());

    const QString two = FolderWith(QStringLiteral("two"), {});
    ASSERT_TRUE(QDir().mkpath(two + QStringLiteral("/Sync.pdb")));
    ASSERT_TRUE(QDir().mkpath(two + QStringLiteral("/Persons.pdb")));
    // As soon as another file fails too, Sync.pdb is named along with it, in one text for the
    // whole copy.
    EXPECT_EQ(CopyDatabaseFiles(source, two, TransferSet::All), 1);
    EXPECT_EQ(messages_.Texts(), QStringList({"pc-> couldn't copy Persons.pdb, Sync.pdb"}));

    // The texts add up from call to call, so the earlier one has to go before the next comparison.
    messages_.Clear();
    // The copy does not create a missing target folder; every file fails, and still only one text
    // appears.
    EXPECT_EQ(CopyDatabaseFiles(source, TempPath() + QStringLiteral("/no/such/folder"), TransferSet::All), 0);
    EXPECT_EQ(messages_.Texts(), QStringList({"pc-> couldn't copy Accounts.pdb, Persons.pdb, Sync.pdb"}));
}

TEST_F(TableCatalogueTest, CopyTakesCommitsOfTablesHeldOpen)
{
    // A table held open for writing keeps its newest commits beside the file
    // until they are folded in; the copy must still carry them.
    MakeTable(QStringLiteral("Persons"), PersonsSchema, {});
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    // The record is added through the open handle, not handed to MakeTable, so that it is a fresh
    // commit of a table still in use when the copy runs.
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 4, QStringLiteral("Dana")));
    ASSERT_TRUE(db::UpdateRecord(h));

    const QString target = FolderWith(QStringLiteral("backup"), {});
    // The result counts tables: one, even though the data of the open table may lie in more than
    // one file.
    EXPECT_EQ(CopyDatabaseFiles(DataPath(), target, TransferSet::All), 1);
    // Closed only after the copy; closing earlier could fold the commit into the file and the test
    // would prove nothing.
    db::CloseDatabase(h);

    // Column reads from the data folder, so that is pointed at the copy. The source folder holds
    // Dana in any case.
    DataStore().DataFolder = target;
    EXPECT_EQ(Column(QStringLiteral("Persons"), 4), QList<QVariant>({QStringLiteral("Dana")}));
}

}  // namespace
