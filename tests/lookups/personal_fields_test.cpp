/*
 * Tests for the personal fields of a record and for the record counts, run against real table
 * files in a data folder. Each fixture test writes its own tables, calls the look-up or count, and
 * then checks the result, the shared handle in Lookups() and the messages collected. Helpers
 * create a file and close it again, so handles still open later come from the code under test or
 * from the test body. State in Settings(), Language(), Lookups(), Money() and DataStore() is
 * global, so what a test sets must be undone before the next. Table names have to be set before a
 * helper can turn a table number into a file.
 */
#include "lookups/personal_fields.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/error_report.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "testenv.h"

#include <QFile>
#include <QList>

namespace {

namespace db = AFCoreDatabase;

class PersonalFieldsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetTableNames();
    }
    void TearDown() override
    {
        // These states outlive a test. One test stores a screen callback that captures a local
        // variable by reference, and calling it after the test has ended would read a variable
        // that no longer exists.
        ResetLookupsState();
        ResetLanguageState();
        ResetMoneyState();
        ResetDataStoreState();
        DataFolderTest::TearDown();
    }

    // Creates the file under the name given (anew) and locates the folder again.
    template <typename R>
    void MakeFile(QString name, const QString& schema, const QList<R>& records)
    {
        // Deleting first lets a test call this twice for one table, as the payments test does when
        // it replaces two accounts with three.
        DeletePDBFile(name, false);
        const db::Handle h = CreatePDBFile(name, schema, false);
        // A failed ASSERT returns from this helper only, and the calling test runs on with the
        // table missing or partly filled.
        ASSERT_NE(h, 0) << name.toStdString();
        for (const R& record : records) {
            // Each record goes through the same three steps: start a new row, fill it, commit it.
            // Without the last step the row would not be stored.
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, record));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        // Closed before the test goes on, so that HeldOpen later answers for the code under test
        // and not for this handle.
        db::CloseDatabase(h);
        LocateDataFolderFiles(DataPath());
    }

    template <typename R>
    void MakeTable(int table, const QString& schema, const QList<R>& records)
    {
        // Files are created under the base name, while opening goes through TableFileNames. That
        // is why MakeFile locates the folder again after creating one.
        MakeFile(DataStore().TableBaseNames[table], schema, records);
    }

    void MakeFieldsTable(int table, const QList<PersonalFieldRecord>& records)
    {
        MakeTable(table, PersonalFieldsSchema, records);
    }

    // The name is given without folder or extension, in the form that PaymentsTableFileName
    // returns.
    bool FileExists(const QString& name) const
    {
        return QFile::exists(DataPath() + QLatin1Char('/') + name + QStringLiteral(".pdb"));
    }

    // Tries to delete the table's file, which is refused only while this
    // process holds it open: the file is gone afterwards unless it was held.
    bool HeldOpen(int table) const
    {
        // Starts as false, so a delete that reports nothing counts as a refusal. A false result
        // has cost the test its table, so ask only when the table is no longer needed.
        bool removed = false;
        db::DeleteDatabase(TablePath(DataStore().TableFileNames[table]), removed);
        return !removed;
    }

    // Opens the table through a local handle and leaves Lookups().PersonalFieldsHandle alone. The
    // marker text for a failed open differs from the empty string expected of a table that was not
    // sorted.
    QString StoredSortKeys(int table) const
    {
        db::Handle h = 0;
        if (!OpenPDBFile(DataStore().TableFileNames[table], h, OpenModeRead, 0)) {
            return QStringLiteral("<not open>");
        }
        const QString keys = db::SortKeys(h);
        db::CloseDatabase(h);
        return keys;
    }
};

// The first number is the record that owns the field, so several rows may share it. Record and
// field number together pick out one value.
PersonalFieldRecord Field(qint32 id, qint32 fieldId, const QString& value)
{
    PersonalFieldRecord r;
    r.ID = id;
    r.FieldID = fieldId;
    r.Value = value;
    return r;
}

// Needs no data folder, because the function only maps numbers to a table number. Only screen 3
// looks at the set: 0 follows the setting, 2 means the normal set, and the other values tried, 1
// and 7, mean the second set. So {3, 2, true} gives CBActionFields although the second set is
// active.
TEST(PersonalFieldsTableIndex, ByScreenTypeAndTransactionSet)
{
    struct Case {
        qint32 screenType;
        quint8 set;
        bool secondSetActive;
        // 0 stands for a screen that has no personal fields.
        int expected;
    };
    const Case cases[] = {
        {3, 0, true, TableNumber::CBNActionFields},
        {3, 0, false, TableNumber::CBActionFields},
        {3, 2, true, TableNumber::CBActionFields},
        {3, 1, false, TableNumber::CBNActionFields},
        {3, 7, true, TableNumber::CBNActionFields},
        {1, 1, true, TableNumber::CBAccountFields},
        {2, 1, true, TableNumber::CBVendorFields},
        {4, 1, true, TableNumber::CBCategoryFields},
        {8, 1, true, TableNumber::CBPersonFields},
        {0, 0, false, 0},
        {5, 0, false, 0},
        {6, 0, false, 0},
        {7, 1, true, 0},
        {9, 0, false, 0},
        {-1, 0, false, 0},
    };
    for (const Case& c : cases) {
        Settings().SecondSetActive = {c.secondSetActive, false};
        EXPECT_EQ(GetPersonalFieldsTableIndex(c.screenType, c.set), c.expected)
            << "screen " << c.screenType << " set " << int(c.set) << " second "
            << c.secondSetActive;
    }
    // There is no fixture here to reset the settings, so the test puts the value back by hand.
    Settings().SecondSetActive = {false, false};
}

TEST_F(PersonalFieldsTest, OpenDatabaseFollowsTheShownScreen)
{
    MakeFieldsTable(TableNumber::CBPersonFields, {Field(1, 10000, QStringLiteral("p"))});
    MakeFieldsTable(TableNumber::CBNActionFields, {Field(1, 10000, QStringLiteral("n"))});

    qint32 screen = 8;
    // Captured by reference, so assigning to screen below is enough to switch the screen.
    Language().CurrentScreenType = [&screen] { return screen; };
    ASSERT_TRUE(OpenPersonalFieldsDatabase(OpenModeRead, 0));
    // Column 2 is the value, after the record number and the field number. Each table holds a
    // different letter, which shows which one was opened.
    EXPECT_EQ(db::GetField(Lookups().PersonalFieldsHandle, 2).toString(), QStringLiteral("p"));

    screen = 3;
    ASSERT_TRUE(OpenPersonalFieldsDatabase(OpenModeRead, 1));
    EXPECT_EQ(db::GetField(Lookups().PersonalFieldsHandle, 2).toString(), QStringLiteral("n"));
    // The normal set's table was never created.
    EXPECT_FALSE(OpenPersonalFieldsDatabase(OpenModeRead, 2));
    // The second set's table was open until this call, so the 0 shows that a failed open does not
    // leave the old handle behind.
    EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);

    screen = 5;  // no personal fields
    EXPECT_FALSE(OpenPersonalFieldsDatabase(OpenModeRead, 0));
    EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
    // A missing table and a screen without fields are ordinary cases, answered with false and no
    // message.
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PersonalFieldsTest, OnlyOnePersonalFieldsTableIsOpen)
{
    MakeFieldsTable(TableNumber::CBAccountFields, {Field(1, 10000, QStringLiteral("a"))});
    MakeFieldsTable(TableNumber::CBVendorFields, {Field(1, 10000, QStringLiteral("v"))});
    MakeFieldsTable(TableNumber::CBCategoryFields, {});

    ASSERT_TRUE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBAccountFields));
    ASSERT_TRUE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBVendorFields));
    EXPECT_EQ(db::GetField(Lookups().PersonalFieldsHandle, 2).toString(), QStringLiteral("v"));
    // The account table can be deleted, so opening the vendor table really closed it and did not
    // merely overwrite the handle.
    EXPECT_FALSE(HeldOpen(TableNumber::CBAccountFields));

    // A failed open still closes the table open before.
    EXPECT_FALSE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBPersonFields));
    EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
    EXPECT_FALSE(HeldOpen(TableNumber::CBVendorFields));

    // A table without records still opens successfully, so true does not promise a current record.
    ASSERT_TRUE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBCategoryFields));
    ClosePersonalFieldsDatabase();
    EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
    EXPECT_FALSE(HeldOpen(TableNumber::CBCategoryFields));
}

TEST_F(PersonalFieldsTest, FieldValueIsFoundAmongTheFieldsOfItsRecord)
{
    // Written out of order: the look-up must sort before it walks.
    MakeFieldsTable(TableNumber::CBVendorFields,
                    {Field(7, 10003, QStringLiteral("third")),
                     Field(8, 10002, QStringLiteral("eight")),
                     Field(7, 10001, QStringLiteral("first")),
                     Field(5, 10002, QStringLiteral("five"))});
    struct Case {
        qint32 recordId;
        qint32 fieldId;
        QString expected;
    };
    // In record and field order the rows are 5/10002, 7/10001, 7/10003, 8/10002. Looking for
    // 7/10002 passes 7/10001 and meets 7/10003; a walk that compared field numbers alone would run
    // on and wrongly give "eight".
    const Case cases[] = {
        {7, 10001, QStringLiteral("first")},
        {7, 10003, QStringLiteral("third")},
        {7, 10002, QString()},  // between its fields; the next record has 10002
        {5, 10002, QStringLiteral("five")},
        {5, 10001, QString()},
        {8, 10002, QStringLiteral("eight")},
        {8, 10003, QString()},  // the last record of the table
        {6, 10002, QString()},  // no such record
        {9, 10002, QString()},  // past the last record
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBVendorFields, c.recordId, c.fieldId, false),
                  c.expected)
            << c.recordId << " " << c.fieldId;
        // Each look-up without keepOpen opens the table and closes it again, whether or not it
        // finds the field.
        EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
    }
    // The sort is kept in the file, so it is still there when the table is opened afresh.
    EXPECT_EQ(StoredSortKeys(TableNumber::CBVendorFields), PersonalFieldsSortKeys);
    EXPECT_FALSE(HeldOpen(TableNumber::CBVendorFields));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PersonalFieldsTest, KeepOpenReadsTheTableAlreadyOpen)
{
    MakeFieldsTable(TableNumber::CBAccountFields, {Field(4, 10001, QStringLiteral("account"))});
    MakeFieldsTable(TableNumber::CBPersonFields, {Field(4, 10001, QStringLiteral("person"))});

    // With keepOpen and nothing open the answer is empty, although the account table exists and
    // holds this very field.
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBAccountFields, 4, 10001, true), QString());

    // Read only: keepOpen neither reopens nor sorts the table.
    ASSERT_TRUE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBPersonFields));
    const db::Handle held = Lookups().PersonalFieldsHandle;
    // The table number is ignored here: the call asks for the account fields and gets "person"
    // from the open table. A caller using keepOpen must have opened the right table itself.
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBAccountFields, 4, 10001, true),
              QStringLiteral("person"));
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBAccountFields, 4, 10002, true), QString());
    EXPECT_EQ(Lookups().PersonalFieldsHandle, held);
    // The refused delete leaves the file in place, and the table stays usable through the held
    // handle.
    EXPECT_TRUE(HeldOpen(TableNumber::CBPersonFields));

    // Without keepOpen the asked-for table replaces it and is closed after.
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBAccountFields, 4, 10001, false),
              QStringLiteral("account"));
    EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
    EXPECT_FALSE(HeldOpen(TableNumber::CBPersonFields));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PersonalFieldsTest, ATableThatDoesNotOpenGivesNoValue)
{
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBCategoryFields, 1, 10000, false), QString());
    // 0 is what GetPersonalFieldsTableIndex gives for a screen without fields, so it has to be
    // accepted as a table number and lead to an empty value.
    EXPECT_EQ(GetPersonalFieldValue(0, 1, 10000, false), QString());
    EXPECT_EQ(Lookups().PersonalFieldsHandle, 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PersonalFieldsTest, AnEmptyTableIsNeitherSortedNorReported)
{
    MakeFieldsTable(TableNumber::CBCategoryFields, {});

    // A read-only handle would refuse a sort, fatally.
    ASSERT_TRUE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBCategoryFields));
    EXPECT_NO_THROW(SortPersonalFieldsDatabase());
    ClosePersonalFieldsDatabase();

    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBCategoryFields, 1, 10000, false), QString());
    // An empty result also proves that the table opened, since a failed open would give the marker
    // text.
    EXPECT_EQ(StoredSortKeys(TableNumber::CBCategoryFields), QString());
    EXPECT_TRUE(messages_.Texts().isEmpty());

    // Nothing open: nothing to sort.
    EXPECT_NO_THROW(SortPersonalFieldsDatabase());
}

TEST_F(PersonalFieldsTest, ARefusedSortEndsTheProgram)
{
    // The table needs records, because an empty one returns before the sort is tried. The
    // read-only handle then makes the sort fail.
    MakeFieldsTable(TableNumber::CBCategoryFields,
                    {Field(2, 10000, QStringLiteral("b")), Field(1, 10000, QStringLiteral("a"))});
    ASSERT_TRUE(OpenPersonalFieldsTable(OpenModeRead, TableNumber::CBCategoryFields));
    // The end of the program arrives here as an exception, which lets the test go on and read the
    // message reported before it.
    EXPECT_THROW(SortPersonalFieldsDatabase(), ProgramEnded);
    // An ASSERT, because first() on the next line must not be called on an empty list.
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_EQ(messages_.Texts().first(),
              QStringLiteral("Error in Procedure SortPersonalFieldsDatabase: 1. ") +
                  ReportRequest());
}

// --- record counts --------------------------------------------------------------

AccountRecord Account(qint32 id)
{
    AccountRecord a;
    a.AccountID = id;
    a.Name = QStringLiteral("Account %1").arg(id);
    return a;
}

template <typename R>
QList<R> Records(int count)
{
    // The parentheses matter: they make a list of count default records. The counting tests need
    // only the number of rows, not their contents.
    return QList<R>(count);
}

TEST_F(PersonalFieldsTest, PaymentsAndBalancesOfEveryAccount)
{
    MakeTable(TableNumber::Accounts, AccountsSchema, QList<AccountRecord>{Account(1), Account(2)});
    MakeFile(PaymentsTableFileName(1), PaymentsSchema, Records<PaymentRecord>(10));
    MakeFile(PaymentsTableFileName(2), PaymentsSchema, Records<PaymentRecord>(5));
    MakeFile(BalancesTableFileName(1), BalancesSchema, Records<BalanceRecord>(1));
    MakeFile(BalancesTableFileName(2), BalancesSchema, Records<BalanceRecord>(1));

    // Starting from -1 shows that the totals are set and not added to what the caller passed in:
    // adding would give 14 payments instead of 10 + 5 = 15.
    qint32 payments = -1;
    qint32 balances = -1;
    CountPaymentsAndBalances(payments, balances);
    EXPECT_EQ(payments, 15);
    EXPECT_EQ(balances, 2);

    // An account without tables of its own gets them, empty.
    MakeTable(TableNumber::Accounts, AccountsSchema,
              QList<AccountRecord>{Account(1), Account(2), Account(3)});
    // Checked beforehand, so that the file found after the count is known to have been created by
    // it.
    ASSERT_FALSE(FileExists(PaymentsTableFileName(3)));
    CountPaymentsAndBalances(payments, balances);
    EXPECT_EQ(payments, 15);
    EXPECT_EQ(balances, 2);
    EXPECT_TRUE(FileExists(PaymentsTableFileName(3)));
    EXPECT_TRUE(FileExists(BalancesTableFileName(3)));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// The count walks the Accounts table, not the files in the folder. The three payments of account 1
// are therefore not counted when no Accounts table lists it, and both 7s are overwritten with 0.
TEST_F(PersonalFieldsTest, PaymentsAndBalancesWithoutAccountsAreZero)
{
    MakeFile(PaymentsTableFileName(1), PaymentsSchema, Records<PaymentRecord>(3));
    qint32 payments = 7;
    qint32 balances = 7;
    CountPaymentsAndBalances(payments, balances);
    EXPECT_EQ(payments, 0);
    EXPECT_EQ(balances, 0);
}

TEST_F(PersonalFieldsTest, TableCountsFollowTheSetInUse)
{
    MakeTable(TableNumber::Actions, ActionsSchema, Records<ActionRecord>(3));
    MakeTable(TableNumber::NActions, ActionsSchema, Records<ActionRecord>(1));
    MakeTable(TableNumber::ActionCategories, ActionCategoriesSchema,
              Records<ActionCategoryRecord>(2));
    MakeTable(TableNumber::NActionPersons, ActionPersonsSchema, Records<ActionPersonRecord>(5));
    MakeTable(TableNumber::Accounts, AccountsSchema, Records<AccountRecord>(2));
    MakeTable(TableNumber::Categories, CategoriesSchema, Records<CategoryRecord>(4));
    MakeTable(TableNumber::UserVendors, UserVendorsSchema, Records<VendorRecord>(6));
    // No NActionCategories, ActionPersons or Persons file.

    struct Case {
        bool secondSetActive;
        const char* actions;
        const char* categoryLines;
        const char* personLines;
    };
    // With the normal set the person lines have no file and count as "0"; with the second set the
    // same holds for the category lines. A missing table is thus a zero and not an error.
    for (const Case& c : {Case{false, "3", "2", "0"}, Case{true, "1", "0", "5"}}) {
        Settings().SecondSetActive = {c.secondSetActive, false};
        EXPECT_EQ(CountActions(), QLatin1String(c.actions)) << c.secondSetActive;
        EXPECT_EQ(CountActionCategories(), QLatin1String(c.categoryLines)) << c.secondSetActive;
        EXPECT_EQ(CountActionPersons(), QLatin1String(c.personLines)) << c.secondSetActive;
    }
    // These four tables exist once for both sets, so the counts hold although the loop left the
    // second set active.
    EXPECT_EQ(CountAccounts(), QStringLiteral("2"));
    EXPECT_EQ(CountPersons(), QStringLiteral("0"));
    EXPECT_EQ(CountCategories(), QStringLiteral("4"));
    EXPECT_EQ(CountVendors(), QStringLiteral("6"));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PersonalFieldsTest, CountsLeaveTheTablesCallersHoldAlone)
{
    MakeTable(TableNumber::Accounts, AccountsSchema,
              QList<AccountRecord>{Account(1), Account(2), Account(3)});
    MakeTable(TableNumber::Persons, PersonsSchema, Records<PersonRecord>(2));
    MakeFile(PaymentsTableFileName(1), PaymentsSchema, Records<PaymentRecord>(4));

    ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
    const db::Handle accounts = DataStore().AccountsHandle;
    // The table opens on its first record, so one step leads to account 2, which is checked again
    // after the counts.
    ASSERT_TRUE(db::MoveNext(accounts));
    ASSERT_TRUE(OpenPersonsDatabase(OpenModeRead));
    const db::Handle persons = DataStore().PersonsHandle;
    ASSERT_TRUE(db::MoveLast(persons));

    // The Payments screen shows account 1 through the cache.
    quint8 slot = 0;
    const db::Handle shown = GetPaymentsHandle(1, OpenModeRead, slot);
    ASSERT_NE(shown, 0);
    Money().PaymentsTableHandle = shown;
    // Indexes start at 0, so this is the third of the four payments, a place that a count moving
    // to either end would lose.
    ASSERT_TRUE(db::GoToRecordIndex(shown, 2));

    qint32 payments = 0;
    qint32 balances = 0;
    CountPaymentsAndBalances(payments, balances);
    EXPECT_EQ(payments, 4);
    // No balances files were made, so the accounts add nothing here, and accounts 2 and 3 add no
    // payments either.
    EXPECT_EQ(balances, 0);
    EXPECT_EQ(CountAccounts(), QStringLiteral("3"));
    EXPECT_EQ(CountPersons(), QStringLiteral("2"));

    EXPECT_EQ(DataStore().AccountsHandle, accounts);
    AccountRecord current;
    ASSERT_TRUE(ReadAccountRecord(current));
    EXPECT_EQ(current.AccountID, 2);
    EXPECT_EQ(DataStore().PersonsHandle, persons);
    EXPECT_EQ(db::CurrentRecordIndex(persons), 1);

    EXPECT_EQ(Money().PaymentsTableHandle, shown);
    // Counting goes over three accounts, yet the payments table on show must keep its place in the
    // cache and its current record.
    EXPECT_EQ(FindCacheSlot(1), slot);
    EXPECT_EQ(db::CurrentRecordIndex(shown), 2);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

}  // namespace
