// Start-up verification: an empty folder gets every table, old layouts are
// rebuilt with their records, a second run changes nothing, and every
// failure that would leave a folder unusable ends the program.
#include "datastore/data_verification.h"
#include "datastore/datastore_seams.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_schemas.h"
#include "testenv.h"
#include "verification_test_support.h"

#include <QDir>
#include <QFile>

using namespace table_test;

namespace {

// What the main window was asked to show.
struct ShownByVerification {
    // Only texts that are not empty are kept here, so an empty list means no status message was
    // seen.
    QStringList statusLines;
    QStringList notices;
    // Each entry is the percentage, a space and the text, such as "40 Verifying categories..".
    QStringList progress;
    // Counts the calls that hide the notice panel, so a test can tell one call from none or two.
    int hidden = 0;
};

// Each test fills a fresh data folder with prepared table files, runs the verification and then
// reads back the files, the recorded window calls and the error messages. The seams hold lambdas
// that write to this fixture's shown_.
class DataVerificationTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first. Prepare is kept apart from it so that a test with several
        // cases can repeat both steps for each case.
        DataFolderTest::SetUp();
        Prepare();
    }

    // The language table and the main window's stand-ins that record what
    // they were asked to show.
    void Prepare()
    {
        OpenLanguageTable(QStringLiteral("English"), CategoryTexts());
        DataStoreSeams& seams = DataStoreServices();
        seams.ShowStatusLabel = [this](const QString& text) {
            // An empty text is dropped, so that tests can compare statusLines with exactly the
            // messages that carry words.
            if (!text.isEmpty()) {
                shown_.statusLines << text;
            }
        };
        seams.ShowNoticePanel = [this](const QString& text, const QString& title) {
            // Joined with the title first: the title "Attention" and its text give "Attention:
            // Updating the categories, please wait...".
            shown_.notices << title + QStringLiteral(": ") + text;
        };
        seams.DrawProgressBar = [this](int percent, const QString& text) {
            shown_.progress << QString::number(percent) + QLatin1Char(' ') + text;
        };
        seams.HideNoticePanel = [this] { ++shown_.hidden; };
    }

    QStringList TableFilesOnDisk() const
    {
        // Gives file names with their extension, sorted by name, so the result can be compared
        // directly with a sorted list of expected names.
        return QDir(DataPath()).entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name);
    }

    // Lives as long as the fixture. A test that verifies more than once assigns {} to it in
    // between, or the later checks would also see the earlier run's entries.
    ShownByVerification shown_;
};

// The table number is the index into both TableBaseNames and TableFileNames; the schema is the
// layout the table must have after verification.
struct TableLayout {
    int table;
    QString schema;
};

// The tables expected in a verified folder, 22 in all. Several share a schema: the six CB tables
// use PersonalFieldsSchema, and NActions, NActionCategories and NActionPersons use those of their
// counterparts without the N. A table added to the verification needs a row here, or the
// comparison with the files on disk fails.
const QList<TableLayout>& VerifiedLayouts()
{
    static const QList<TableLayout> layouts = {
        {TableNumber::Actions, ActionsSchema},
        {TableNumber::ActionCategories, ActionCategoriesSchema},
        {TableNumber::ActionPersons, ActionPersonsSchema},
        {TableNumber::UserVendors, UserVendorsSchema},
        {TableNumber::CategoriesMSum, CategoriesMSumSchema},
        {TableNumber::UserCategories, UserCategoriesSchema},
        {TableNumber::Accounts, AccountsSchema},
        {TableNumber::Persons, PersonsSchema},
        {TableNumber::Currencies, CurrenciesSchema},
        {TableNumber::DelRec, DelRecSchema},
        {TableNumber::Sync, SyncSchema},
        {TableNumber::CategoriesBudget, CategoriesBudgetSchema},
        {TableNumber::CBVendorFields, PersonalFieldsSchema},
        {TableNumber::CBPersonFields, PersonalFieldsSchema},
        {TableNumber::CBAccountFields, PersonalFieldsSchema},
        {TableNumber::CBCategoryFields, PersonalFieldsSchema},
        {TableNumber::CBActionFields, PersonalFieldsSchema},
        {TableNumber::NActions, ActionsSchema},
        {TableNumber::NActionCategories, ActionCategoriesSchema},
        {TableNumber::NActionPersons, ActionPersonsSchema},
        {TableNumber::CBNActionFields, PersonalFieldsSchema},
        {TableNumber::Categories, CategoriesSchema},
    };
    return layouts;
}

// Every record of a table as text, with its schema and sort keys: what a
// second verification must leave as it is.
QString TableSnapshot(const QString& fileName)
{
    // A table that does not open gives a marker text instead of an empty one, so the failure shows
    // in the comparison output.
    db::Handle h = 0;
    if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
        return QStringLiteral("<does not open>");
    }
    QString text = db::SchemaString(h) + QLatin1Char('|') + db::SortKeys(h) + QLatin1Char('\n');
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        // The record ID goes in beside the field values, and records are taken in table order. A
        // second run that only reordered or renumbered records would therefore change the text
        // too.
        text += QString::number(db::CurrentRecordID(h)) + QLatin1Char(' ') +
                db::ReadRecordText(h) + QLatin1Char('\n');
    }
    db::CloseDatabase(h);
    return text;
}

// Returns the keys as the table stores them, without bringing names, spaces or letter case to one
// form; two spellings of the same order give different texts.
QString SortKeysOf(const QString& fileName)
{
    db::Handle h = 0;
    if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
        return QStringLiteral("<does not open>");
    }
    const QString keys = db::SortKeys(h);
    db::CloseDatabase(h);
    return keys;
}

// The schema without its last count fields.
QString Truncated(const QString& schema, int fieldCount)
{
    // fieldCount is the number of leading fields that stay: with 25, fields 0 to 24 remain. A
    // count beyond the end returns the whole schema.
    return schema.split(QLatin1Char(',')).mid(0, fieldCount).join(QLatin1Char(','));
}

// A table whose file keeps its records in the order of keys.
void MakeSortedTable(const QString& fileName, const QString& schema,
                     const QList<QList<QPair<int, QVariant>>>& rows, const QString& keys)
{
    // The rows are written in the order given; the sort below then rearranges them and records the
    // keys, which is what the verification later looks at.
    MakeTable(fileName, schema, rows);
    db::Handle h = 0;
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but continues
    // with its next statement.
    ASSERT_TRUE(OpenPDBFile(fileName, h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::SortTable(h, keys)) << db::LastError(h);
    db::CloseDatabase(h);
}

// A file that cannot be opened gives an empty array, just as an empty file does, so callers check
// for that before they compare.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_F(DataVerificationTest, EmptyFolderGetsEveryTableWithItsLayoutAndSyncOpen)
{
    VerifyDataFolder();

    // The 21 tables of VerifyAllDataFiles and Categories; no others.
    QStringList expected;
    // The expected names come from the base names plus the extension. Comparing whole lists
    // catches an extra file as well as a missing one.
    for (const TableLayout& layout : VerifiedLayouts()) {
        expected << DataStore().TableBaseNames[layout.table] + QStringLiteral(".pdb");
    }
    expected.sort();
    EXPECT_EQ(TableFilesOnDisk(), expected);
    EXPECT_EQ(expected.size(), 22);

    for (const TableLayout& layout : VerifiedLayouts()) {
        const QString name = DataStore().TableFileNames[layout.table];
        // After the run each table counts as located: its entry in TableFileNames is the base name
        // without the extension.
        EXPECT_EQ(name, DataStore().TableBaseNames[layout.table]);
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeRead, 0)) << name.toStdString();
        EXPECT_EQ(db::SchemaString(h), layout.schema) << name.toStdString();
        // Categories is the exception because a new one is filled with the built-in tree at once;
        // its 68 records are checked below.
        if (layout.table != TableNumber::Categories) {
            EXPECT_EQ(db::RecordCount(h), 0) << name.toStdString();
        }
        db::CloseDatabase(h);
    }
    EXPECT_EQ(SortKeysOf(QStringLiteral("Categories")), CategoriesSortKeys);
    EXPECT_EQ(Column(QStringLiteral("Categories"), 0).size(), 68);

    // The verification leaves Sync open and its handle in DataStore, so the field count can be
    // read here without opening the file.
    EXPECT_TRUE(DataStore().SyncTableOpen);
    ASSERT_NE(DataStore().SyncTableHandle, 0);
    EXPECT_EQ(db::FieldCount(DataStore().SyncTableHandle), 12);

    // The new category table was announced and the notice taken down again.
    EXPECT_EQ(shown_.notices,
              QStringList{QStringLiteral("Attention: Updating the categories, please wait...")});
    // A new category table shows only the step at 40 percent. The step at 50 belongs to the
    // upgrade of an older layout.
    EXPECT_EQ(shown_.progress, QStringList{QStringLiteral("40 Verifying categories..")});
    EXPECT_EQ(shown_.hidden, 1);
    EXPECT_TRUE(shown_.statusLines.isEmpty());
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// With false as its argument, the verification builds and fills the category table just the same
// but shows neither the notice nor the progress.
TEST_F(DataVerificationTest, EraseAllRunShowsNoNoticeForANewCategoryTable)
{
    VerifyDataFolder(false);
    EXPECT_EQ(Column(QStringLiteral("Categories"), 0).size(), 68);
    EXPECT_TRUE(shown_.notices.isEmpty());
    EXPECT_TRUE(shown_.progress.isEmpty());
}

TEST_F(DataVerificationTest, OldLayoutsAreRebuiltWithTheirRecordsAndEveryTableIsSorted)
{
    // Accounts before Payoff, out of their sort order.
    MakeTable(QStringLiteral("Accounts"), Truncated(AccountsSchema, 25),
              {{{0, 7}, {1, quint8(2)}, {9, quint8(1)}, {10, QStringLiteral("Savings")}},
               {{0, 8}, {1, quint8(1)}, {9, quint8(1)}, {10, QStringLiteral("Card")}},
               {{0, 9}, {1, quint8(2)}, {9, quint8(1)}, {10, QStringLiteral("Current")}}});
    // Actions in the current layout, out of date order.
    MakeTable(QStringLiteral("Actions"), ActionsSchema,
              {{{0, 1}, {1, 40000.0}}, {{0, 2}, {1, 39000.0}}, {{0, 3}, {1, 39500.0}}});
    // The second set's actions one field short: never rebuilt, only sorted.
    MakeTable(QStringLiteral("NActions"), Truncated(ActionsSchema, 28),
              {{{0, 5}, {1, 39200.0}}, {{0, 6}, {1, 39100.0}}});
    MakeTable(QStringLiteral("DelRec"), DelRecSchema, {{{0, 30}}, {{0, 10}}, {{0, 20}}});

    VerifyDataFolder();

    // One line only: Accounts is the single table rebuilt here. Actions already has its layout and
    // NActions is left short, and sorting alone is not announced.
    EXPECT_EQ(shown_.statusLines, QStringList{QStringLiteral("Updating Accounts")});
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Accounts"), h, OpenModeRead, 0));
    EXPECT_EQ(db::SchemaString(h), AccountsSchema);
    QList<AccountRecord> accounts;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        AccountRecord account;
        ASSERT_TRUE(ReadRecordInto(h, account));
        accounts << account;
    }
    db::CloseDatabase(h);
    // An ASSERT, because the lines below index the list and would read past its end if records had
    // been lost.
    ASSERT_EQ(accounts.size(), 3);
    // Sorted by AccountTypeID, Name.
    EXPECT_EQ(accounts[0].Name, QStringLiteral("Card"));
    // Card comes first with type 1. Current and Savings both have type 2, so the name decides
    // between them, although Savings was written first.
    EXPECT_EQ(accounts[1].Name, QStringLiteral("Current"));
    EXPECT_EQ(accounts[2].Name, QStringLiteral("Savings"));
    for (const AccountRecord& account : accounts) {
        // The old file had no Payoff field, so the 1 in every record is a value given by the
        // rebuild.
        EXPECT_EQ(account.Payoff, 1);
        EXPECT_EQ(account.AccountActivatedID, 1);
        EXPECT_EQ(account.ccExtraCredit, 0);
    }
    EXPECT_EQ(SortKeysOf(QStringLiteral("Accounts")), AccountsSortKeys);

    // By field 1 the times are 39000, 39500 and 40000, which belong to the records 2, 3 and 1.
    EXPECT_EQ(Column(QStringLiteral("Actions"), 0), (QList<QVariant>{2, 3, 1}));
    EXPECT_EQ(SortKeysOf(QStringLiteral("Actions")), ActionsSortKeys);

    ASSERT_TRUE(OpenPDBFile(QStringLiteral("NActions"), h, OpenModeRead, 0));
    // Still 28 fields: the short layout was accepted as it stood, yet the records below are in
    // time order, 39100 (6) before 39200 (5).
    EXPECT_EQ(db::FieldCount(h), 28);
    db::CloseDatabase(h);
    EXPECT_EQ(Column(QStringLiteral("NActions"), 0), (QList<QVariant>{6, 5}));

    EXPECT_EQ(Column(QStringLiteral("DelRec"), 0), (QList<QVariant>{10, 20, 30}));
    EXPECT_EQ(SortKeysOf(QStringLiteral("DelRec")), DelRecSortKeys);
}

TEST_F(DataVerificationTest, OlderCategoryLayoutsGetTheirNewFieldsDefaulted)
{
    // One older layout and the values that record 1001 must hold after the upgrade.
    struct Case {
        int oldFieldCount;
        double defValue;     // expected afterwards
        qint32 defCurrency;
        float defQ;
    };
    // 13 fields lack DefValue..DefQ; 16 fields keep the values they had.
    for (const Case& c : {Case{13, 0.0, 0, 1.0f}, Case{16, 2.5, 3, 4.0f}}) {
        SCOPED_TRACE(c.oldFieldCount);
        DataFolderTest::SetUp();  // a fresh folder for each case
        Prepare();
        QList<QPair<int, QVariant>> row = {{0, 1001}, {1, qint16(0)}, {3, 998}};
        // The 13-field layout ends at field 12 and has no place for field 13. Its case leaves
        // fields 11 and 12 unset as well, and expects 0, 0 and a DefQ of 1 afterwards.
        if (c.oldFieldCount > 13) {
            row << qMakePair(11, QVariant(2.5)) << qMakePair(12, QVariant(qint32(3)))
                << qMakePair(13, QVariant(4.0f));
        }
        QList<QPair<int, QVariant>> root = {{0, 998}, {1, qint16(2)}};
        MakeTable(QStringLiteral("Categories"), Truncated(CategoriesSchema, c.oldFieldCount),
                  {row, root});
        // The fixture object is the same in both rounds, so the first round's progress and hide
        // count must be cleared before the second.
        shown_ = {};

        VerifyDataFolder();

        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("Categories"), h, OpenModeRead, 0));
        EXPECT_EQ(db::SchemaString(h), CategoriesSchema);
        EXPECT_EQ(db::RecordCount(h), 2);  // upgraded, not refilled
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            CategoryRecord category;
            ASSERT_TRUE(ReadRecordInto(h, category));
            // Only 1001 carries the case's values. The row for 998 sets none of them, so the
            // expectations below would not hold for it.
            if (category.CategoryID != 1001) {
                continue;
            }
            // Exact comparison is sound here because 2.5, 4 and 1 have exact binary
            // representations.
            EXPECT_EQ(category.DefValue, c.defValue);
            EXPECT_EQ(category.DefCurrency, c.defCurrency);
            EXPECT_EQ(category.DefQ, c.defQ);
            // Neither row sets BudgetType or MonthlyBudget, so 1 and 0 must appear whichever
            // layout the table started with.
            EXPECT_EQ(category.BudgetType, 1);
            EXPECT_EQ(category.MonthlyBudget, 0.0);
        }
        EXPECT_EQ(db::SortKeys(h), CategoriesSortKeys);
        db::CloseDatabase(h);
        EXPECT_EQ(shown_.progress, (QStringList{QStringLiteral("40 Verifying categories.."),
                                                QStringLiteral("50 Setting defaults..")}));
        EXPECT_EQ(shown_.hidden, 1);
    }
}

TEST_F(DataVerificationTest, ASecondVerificationChangesNothing)
{
    // These three tables give the first run real work: an old layout to rebuild, and persons and
    // sync records out of order. The second run must then find nothing left to do.
    MakeTable(QStringLiteral("Accounts"), Truncated(AccountsSchema, 25),
              {{{0, 7}, {1, quint8(2)}, {10, QStringLiteral("Savings")}}});
    MakeTable(QStringLiteral("Persons"), PersonsSchema,
              {{{0, 2}, {4, QStringLiteral("Zoe")}}, {{0, 1}, {4, QStringLiteral("adam")}}});
    MakeTable(QStringLiteral("Sync"), SyncSchema,
              {{{0, 40000.0}, {1, 9}}, {{0, 39000.0}, {1, 101}}});
    VerifyDataFolder();

    QMap<QString, QString> before;
    for (const QString& file : TableFilesOnDisk()) {
        // Cuts off the four characters ".pdb": "Persons.pdb" becomes "Persons", the form in which
        // OpenPDBFile takes a table name.
        const QString stem = file.chopped(4);
        before[stem] = TableSnapshot(stem);
    }
    // Cleared so that the checks at the end speak only of the second run; the first one did
    // announce its changes.
    shown_ = {};
    VerifyDataFolder();

    QMap<QString, QString> after;
    for (const QString& file : TableFilesOnDisk()) {
        const QString stem = file.chopped(4);
        after[stem] = TableSnapshot(stem);
    }
    // The key lists are compared first, which shows a table that the second run added or removed.
    // The loop then goes only through the tables that existed before.
    EXPECT_EQ(before.keys(), after.keys());
    for (auto it = before.begin(); it != before.end(); ++it) {
        EXPECT_EQ(it.value().toStdString(), after.value(it.key()).toStdString())
            << it.key().toStdString();
    }
    EXPECT_TRUE(shown_.statusLines.isEmpty());
    EXPECT_TRUE(shown_.notices.isEmpty());
    EXPECT_TRUE(DataStore().SyncTableOpen);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(DataVerificationTest, ATableFileThatDoesNotOpenEndsTheProgram)
{
    // A hundred bytes of x are not a table, so the file exists and is located but cannot be
    // opened.
    TouchFile(DataPath() + QStringLiteral("/Persons.pdb"), QByteArray(100, 'x'));
    // VerifyAllDataFiles is called directly here, so the table names and the located files have to
    // be set up beforehand, in this order.
    SetTableNames();
    LocateDataFolderFiles(DataPath());
    EXPECT_THROW(VerifyAllDataFiles(), ProgramEnded);
    // Must be an ASSERT: first() may not be called on an empty list.
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().first().startsWith(
        QStringLiteral("Error in Procedure VerifyGenSortOrderFile: Unable to open Persons.")))
        << messages_.Texts().first().toStdString();
    // The damaged file is left as it was.
    QFile file(DataPath() + QStringLiteral("/Persons.pdb"));
    // The unchanged size shows that the verification did not replace the damaged file with a new,
    // empty table before it ended the program.
    EXPECT_EQ(file.size(), 100);
}

TEST_F(DataVerificationTest, ACategoryFileThatDoesNotOpenEndsTheProgram)
{
    TouchFile(DataPath() + QStringLiteral("/Categories.pdb"), QByteArray(100, 'x'));
    SetTableNames();
    LocateDataFolderFiles(DataPath());
    // Categories has its own verification function, apart from the one for the other 21 tables, so
    // its failure to open is tested separately and names a different procedure in the message.
    EXPECT_THROW(VerifyGenSortOrderCategories(true), ProgramEnded);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().first().startsWith(QStringLiteral(
        "Error in Procedure VerifyGenSortOrderCategories: Open Categories file.")));
}

TEST_F(DataVerificationTest, SecuredSortReportsARefusedSortWithItsCodeAndAFailedStep)
{
    SetTableNames();
    // Two records are needed because SecuredSort does not sort an empty table, and the bad key
    // would then go unnoticed.
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 1}}, {{0, 2}}});
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Actions"), h, OpenModeReadWrite, 0));
    // A key that names no field is refused by the store.
    EXPECT_THROW(SecuredSort(h, TableNumber::Actions, QStringLiteral("99")), ProgramEnded);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    // The code in the message must equal the store's last error for this handle, so it is read
    // while the handle is still open.
    EXPECT_TRUE(messages_.Texts().first().startsWith(
        QStringLiteral("Error in Procedure SecuredSort: Unable to sort Actions. Code ") +
        QString::number(db::LastError(h))))
        << messages_.Texts().first().toStdString();
    db::CloseDatabase(h);

    // Without this, first() below would still return the message of the refused key.
    messages_.Clear();
    // The keys are valid this time; it is the closed handle that makes the call fail. The message
    // then names a stage instead of an error code.
    EXPECT_THROW(SecuredSort(h, TableNumber::Actions, ActionsSortKeys), ProgramEnded);  // closed
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().first().startsWith(
        QStringLiteral("Error in Procedure SecuredSort: Unable to sort Actions. Stage 1.")));
}

TEST_F(DataVerificationTest, AnEmptyTableIsNeverSorted)
{
    SetTableNames();
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {});
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Actions"), h, OpenModeReadWrite, 0));
    // The same key ends the program when the table has records, as the test above shows. Here the
    // call must return normally and leave the table without keys.
    SecuredSort(h, TableNumber::Actions, QStringLiteral("99"));  // would be refused
    EXPECT_EQ(db::SortKeys(h), QString());
    db::CloseDatabase(h);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// Records added after the first start (a new user's accounts) stand in the
// order the next start would give them, not in the order they were made;
// also in an empty table an earlier start left without keys.
TEST_F(DataVerificationTest, RecordsAddedToAnEmptyTableTakeTheirSortedPlaceAtOnce)
{
    for (const bool madeEarlier : {false, true}) {
        SCOPED_TRACE(madeEarlier ? "empty table from an earlier start" : "new table");
        if (madeEarlier) {
            // The second round works in the same folder, where the first has left an Accounts
            // table with four records; this puts an empty one without sort keys in its place.
            MakeTable(QStringLiteral("Accounts"), AccountsSchema, {});
        } else {
            // In the first round there is no such file yet; remove then just returns false, and
            // the result is not used.
            QFile::remove(TablePath(QStringLiteral("Accounts")));
        }
        VerifyDataFolder();
        // The keys must be stored while the table is still empty, since they decide where each
        // later record goes.
        ASSERT_EQ(SortKeysOf(QStringLiteral("Accounts")), AccountsSortKeys);
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("Accounts"), h, OpenModeReadWrite, 0));
        // Type (field 1), then name (field 10): cash, a card, two banks.
        const QList<QPair<qint16, QString>> made = {{3, QStringLiteral("Wallet")},
                                                     {1, QStringLiteral("Visa card")},
                                                     {2, QStringLiteral("Savings")},
                                                     {2, QStringLiteral("Main bank")}};
        for (const auto& [type, name] : made) {
            ASSERT_TRUE(db::AddNew(h));
            // The ID grows with each record, so the order of IDs is the order of making. Wallet is
            // made first and must still end up last.
            ASSERT_TRUE(db::SetField(h, 0, qint32(db::RecordCount(h) + 1)));
            ASSERT_TRUE(db::SetField(h, 1, int(type)));
            ASSERT_TRUE(db::SetField(h, 10, name));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
        QStringList names;
        for (const QVariant& v : Column(QStringLiteral("Accounts"), 10)) {
            names << v.toString();
        }
        // No verification or sort runs between adding and reading. Type 1 gives Visa card, type 2
        // Main bank before Savings, and type 3 Wallet.
        EXPECT_EQ(names, (QStringList{QStringLiteral("Visa card"), QStringLiteral("Main bank"),
                                      QStringLiteral("Savings"), QStringLiteral("Wallet")}));
    }
}

// The order is decided from the table's description: a table kept by the
// wanted keys, however its keys were written, is neither sorted nor written.
TEST_F(DataVerificationTest, ATableAlreadyInTheWantedOrderIsNotSortedAgain)
{
    struct Case {
        QString file;
        QString schema;
        QString storedKeys;  // the same fields as the verification's keys
    };
    // Three ways to write the wanted order: by field name, by names with stray spaces and other
    // letter case, and by the very constant the verification uses.
    const Case cases[] = {
        {QStringLiteral("Actions"), ActionsSchema, QStringLiteral("ActionTime")},  // "1"
        {QStringLiteral("ActionCategories"), ActionCategoriesSchema,
         QStringLiteral(" actionid , ORDER")},  // "0,1"
        {QStringLiteral("ActionPersons"), ActionPersonsSchema, ActionLinesSortKeys},
    };
    for (const Case& c : cases) {
        // The rows are out of order under either set of keys, so the helper really rearranges
        // them: field 1 gives the IDs 2, 3, 1 and fields 0 and 1 give 1, 2, 3.
        MakeSortedTable(c.file, c.schema,
                        {{{0, 3}, {1, qint16(2)}}, {{0, 1}, {1, qint16(3)}}, {{0, 2}, {1, qint16(1)}}},
                        c.storedKeys);
    }
    // The files alone hold every commit (a sort would be in a journal until then).
    ASSERT_TRUE(db::CheckpointDatabases(DataPath()));
    QMap<QString, QByteArray> before;
    for (const Case& c : cases) {
        before[c.file] = FileBytes(DataPath() + QLatin1Char('/') + c.file + QStringLiteral(".pdb"));
        // FileBytes returns an empty array on failure, and two failed reads would compare as
        // equal.
        ASSERT_FALSE(before[c.file].isEmpty()) << c.file.toStdString();
    }

    VerifyDataFolder();
    // A sort made by the verification could still be in the journal. The checkpoint brings it into
    // the file, where the comparison below would see it.
    ASSERT_TRUE(db::CheckpointDatabases(DataPath()));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString pdb = DataPath() + QLatin1Char('/') + c.file + QStringLiteral(".pdb");
        EXPECT_EQ(FileBytes(pdb), before[c.file]);
        // The stored spelling must survive too: "ActionTime" is not rewritten as "1".
        EXPECT_EQ(SortKeysOf(c.file), c.storedKeys);
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());

    // What the test looks at does show a sort: sorting one of these tables
    // by the verification's own keys writes its file anew.
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Actions"), h, OpenModeReadWrite, 0));
    // The record order stays the same here, so this proves that the byte comparison notices even a
    // sort that moves nothing.
    ASSERT_TRUE(db::SortTable(h, ActionsSortKeys));
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases(DataPath()));
    EXPECT_NE(FileBytes(DataPath() + QStringLiteral("/Actions.pdb")), before[QStringLiteral("Actions")]);
}

TEST_F(DataVerificationTest, ATableKeptByOtherKeysIsStillSorted)
{
    // storedKeys is the order the table is given beforehand, wantedKeys the one the verification
    // must leave, and firstFieldAfter the values of field 0 in that final order.
    struct Case {
        QString file;
        QString schema;
        QString storedKeys;
        QList<QList<QPair<int, QVariant>>> rows;
        QString wantedKeys;
        QList<QVariant> firstFieldAfter;
    };
    // In the second case both times are 39000. The stored keys put 5 before 9, and the sort by
    // time alone keeps that order, so the change shows in the stored keys and not in the records.
    const Case cases[] = {
        // By ActionID, wanted by ActionTime.
        {QStringLiteral("Actions"), ActionsSchema, QStringLiteral("0"),
         {{{0, 1}, {1, 40000.0}}, {{0, 2}, {1, 39000.0}}, {{0, 3}, {1, 39500.0}}},
         ActionsSortKeys, {2, 3, 1}},
        // The wanted keys and one more: another order, sorted by the wanted keys.
        {QStringLiteral("NActions"), ActionsSchema, QStringLiteral("ActionTime,ActionID"),
         {{{0, 9}, {1, 39000.0}}, {{0, 5}, {1, 39000.0}}},
         ActionsSortKeys, {5, 9}},
        // The same fields the other way round.
        {QStringLiteral("ActionCategories"), ActionCategoriesSchema, QStringLiteral("1,0"),
         {{{0, 2}, {1, qint16(1)}}, {{0, 1}, {1, qint16(2)}}, {{0, 1}, {1, qint16(1)}}},
         ActionLinesSortKeys, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        MakeSortedTable(c.file, c.schema, c.rows, c.storedKeys);
    }

    VerifyDataFolder();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(SortKeysOf(c.file), c.wantedKeys);
        EXPECT_EQ(Column(c.file, 0), c.firstFieldAfter);
    }
    // Field 0 alone reads 1, 1, 2 and does not tell the two records with 1 apart. Field 1 does:
    // the pairs must be (1,1), (1,2), (2,1), where the stored keys had given (1,1), (2,1), (1,2).
    EXPECT_EQ(Column(QStringLiteral("ActionCategories"), 1),
              (QList<QVariant>{qint16(1), qint16(2), qint16(1)}));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}
