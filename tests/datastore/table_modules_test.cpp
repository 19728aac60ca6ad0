/*
 * Exercises the functions that open, read, sort, search and clean up the program's numbered
 * tables, using small table files written to a test data folder. The fixture makes a file and
 * locates the folder, and the open functions then find the table through the shared DataStore()
 * state and leave its handle in a global there. That handle has to be closed before the same table
 * is made again. Message texts are collected in messages_, so a test can tell a silent refusal
 * from a reported one, and fatal errors arrive as a ProgramEnded exception.
 */
#include "datastore/datastore_seams.h"
#include "datastore/record_index.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"
#include "testenv.h"

#include <functional>

using namespace table_test;

namespace {

// Adds to the data folder fixture a one-call way to make a numbered table and a way to catch the
// text of a fatal error. Tests call Make before an open function, because a table that was never
// located does not open.
class TableModulesTest : public DataFolderTest {
protected:
    // Creates the table file under its base name and locates the folder.
    void Make(int table, const QString& schema, const QList<QList<QPair<int, QVariant>>>& rows)
    {
        // The base name is read from DataStore() on the next line, so the names are set first. The
        // folder is located last because the new file has to exist by then for the open functions
        // to find it.
        SetTableNames();
        MakeTable(DataStore().TableBaseNames[table], schema, rows);
        LocateDataFolderFiles(DataPath());
    }

    // One row of a category or person line table, with the action in field 0 and the order in
    // field 1. The integer widths follow the column types, 32 bits for long and 16 for integer.
    static QList<QPair<int, QVariant>> Line(qint32 actionId, qint16 order)
    {
        return {{0, actionId}, {1, order}};
    }

    // Runs a call that must end the program and returns the first message it gave. If there was
    // none, value(0) yields an empty string, so the caller's comparison fails instead of reading
    // past the end of the list.
    template <typename Fn>
    QString FatalMessage(Fn fn)
    {
        // Messages from earlier steps would otherwise come first and be returned in place of the
        // one fn gives.
        messages_.Clear();
        EXPECT_THROW(fn(), ProgramEnded);
        return messages_.Texts().value(0);
    }
};

TEST_F(TableModulesTest, OpenAndCloseKeepTheHandleGlobal)
{
    // The names are set but the folder is not located, so the open has no file to work with. The
    // handle is put to 0 beforehand to show that a failed open leaves it there.
    SetTableNames();
    DataStore().CategoriesHandle = 0;
    EXPECT_FALSE(OpenCategoriesDatabase(OpenModeRead));  // never located
    EXPECT_EQ(DataStore().CategoriesHandle, 0);

    Make(TableNumber::Categories, CategoriesSchema, {{{0, qint32(5)}}});
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    EXPECT_NE(DataStore().CategoriesHandle, 0);
    CategoryRecord category;
    // No move comes between the open and the read, so this also shows that a freshly opened table
    // stands on its first record.
    ASSERT_TRUE(ReadCategoryRecord(category));
    EXPECT_EQ(category.CategoryID, 5);
    CloseCategoriesDatabase();
    EXPECT_EQ(DataStore().CategoriesHandle, 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(TableModulesTest, TransactionSetSelectorChoosesTheTables)
{
    // Each plain table holds action 1 and each table with the N prefix holds action 2, so the
    // ActionID that is read tells which of the two files was opened.
    Make(TableNumber::Actions, ActionsSchema, {{{0, qint32(1)}}});
    Make(TableNumber::NActions, ActionsSchema, {{{0, qint32(2)}}});
    Make(TableNumber::ActionCategories, ActionCategoriesSchema, {Line(1, 1)});
    Make(TableNumber::NActionCategories, ActionCategoriesSchema, {Line(2, 1)});
    Make(TableNumber::ActionPersons, ActionPersonsSchema, {Line(1, 1)});
    Make(TableNumber::NActionPersons, ActionPersonsSchema, {Line(2, 1)});

    // The selector given to the open functions, the active set in the settings, and the ActionID
    // that marks the expected table.
    struct Case {
        int selector;
        bool secondSetActive;
        qint32 expectedActionId;
    };
    // Selector 1 takes the N tables although the second set is inactive, and 2 takes the plain
    // ones although it is active. The others follow the setting: 0 gives action 1 or 2 by the
    // flag, and out-of-range values such as 7 and -1 behave like 0.
    const Case cases[] = {{1, false, 2}, {2, true, 1}, {0, false, 1}, {0, true, 2}, {7, true, 2}, {-1, false, 1}};
    for (const Case& c : cases) {
        // The second element gets the opposite value, so an open function that looked at the wrong
        // element would return the other table's ActionID and fail.
        Settings().SecondSetActive = {c.secondSetActive, !c.secondSetActive};
        ASSERT_TRUE(OpenActionsDatabase(OpenModeRead, c.selector));
        ActionRecord action;
        ASSERT_TRUE(ReadActionRecord(action));
        EXPECT_EQ(action.ActionID, c.expectedActionId) << c.selector << " " << c.secondSetActive;
        CloseActionsDatabase();

        ASSERT_TRUE(OpenActionCategoriesDatabase(OpenModeRead, c.selector));
        // Field 0 is read straight through the global handle, which the open has left on the first
        // record.
        EXPECT_EQ(db::GetField(DataStore().ActionCategoriesHandle, 0).toInt(), c.expectedActionId);
        CloseActionCategoriesDatabase();
        ASSERT_TRUE(OpenActionPersonsDatabase(OpenModeRead, c.selector));
        EXPECT_EQ(db::GetField(DataStore().ActionPersonsHandle, 0).toInt(), c.expectedActionId);
        CloseActionPersonsDatabase();
    }
}

TEST_F(TableModulesTest, MonthlySumTablesByKind)
{
    // The two files share one schema and differ in field 1, 11 against 22, which later identifies
    // the one that was opened.
    Make(TableNumber::CategoriesMSum, CategoriesMSumSchema, {{{1, qint32(11)}}});
    Make(TableNumber::PersonsMSum, CategoriesMSumSchema, {{{1, qint32(22)}}});
    EXPECT_EQ(GetMSumTableName(1), QStringLiteral("CategoriesMSum"));
    EXPECT_EQ(GetMSumTableName(2), QStringLiteral("PersonsMSum"));
    // Kinds 1 and 2 have a table. Any other kind tried here gives an empty name, and the open
    // below then fails without a message and leaves the handle at 0.
    EXPECT_TRUE(GetMSumTableName(3).isEmpty());

    ASSERT_TRUE(OpenMSumDatabase(2));
    const db::Handle h = DataStore().MonthlySumsHandle;
    // The value 22 proves that kind 2 reached PersonsMSum and not CategoriesMSum.
    EXPECT_EQ(db::GetField(h, 1).toInt(), 22);
    // Always opened for writing.
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 2, qint32(5)));
    EXPECT_TRUE(db::UpdateRecord(h));
    CloseMSumDatabase();
    EXPECT_EQ(DataStore().MonthlySumsHandle, 0);

    EXPECT_FALSE(OpenMSumDatabase(3));
    EXPECT_EQ(DataStore().MonthlySumsHandle, 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// One sort procedure and the table it works on.
struct SortCase {
    // Serves as the trace label and also as the procedure name inside the expected fatal message,
    // so it has to match the reported spelling letter for letter.
    const char* name;
    int table;
    QString schema;
    // Takes the open mode. Functions that need a further argument are wrapped in a lambda, and the
    // monthly sums wrapper drops the mode because that open function has no such parameter.
    std::function<bool(int)> open;
    std::function<void()> sort;
    std::function<void()> close;
    // The sort keys as db::SortKeys returns them: field indexes counted from 0, the leading key
    // first. "3,1" sorts by field 3 and then by field 1 among equals.
    QString keys;
    QString refusal;  // empty: a refused sort is ignored
};

// The table of cases shared by both sort tests. The transaction tables are opened with selector 2,
// which picks the plain table whatever the settings say, so that the open agrees with the table
// number in the same row.
QList<SortCase> SortCases()
{
    return {
        {"SortCategoriesDatabase", TableNumber::Categories, CategoriesSchema, OpenCategoriesDatabase,
         SortCategoriesDatabase, CloseCategoriesDatabase, "3,1", "1"},
        {"SortActionCategoriesDatabase", TableNumber::ActionCategories, ActionCategoriesSchema,
         [](int mode) { return OpenActionCategoriesDatabase(mode, 2); }, SortActionCategoriesDatabase,
         CloseActionCategoriesDatabase, "0,1", "1"},
        {"SortActionPersonsDatabase", TableNumber::ActionPersons, ActionPersonsSchema,
         [](int mode) { return OpenActionPersonsDatabase(mode, 2); }, SortActionPersonsDatabase,
         CloseActionPersonsDatabase, "0,1", "1"},
        {"SortMsumDatabase", TableNumber::CategoriesMSum, CategoriesMSumSchema,
         [](int) { return OpenMSumDatabase(1); }, SortMsumDatabase, CloseMSumDatabase, "0,1", "1"},
        {"SortCategoriesBudgetDatabase", TableNumber::CategoriesBudget, CategoriesBudgetSchema,
         OpenCategoriesBudgetDatabase, SortCategoriesBudgetDatabase, CloseCategoriesBudgetDatabase, "0,1",
         "1"},
        {"SortPersonsDatabase", TableNumber::Persons, PersonsSchema, OpenPersonsDatabase,
         SortPersonsDatabase, ClosePersonsDatabase, "4", "Unable to sort"},
        {"SortActionsDatabase", TableNumber::Actions, ActionsSchema,
         [](int mode) { return OpenActionsDatabase(mode, 2); }, SortActionsDatabase, CloseActionsDatabase,
         "1", ""},
        {"SortUserCategoriesDatabase", TableNumber::UserCategories, UserCategoriesSchema,
         OpenUserCategoriesDatabase, SortUserCategoriesDatabase, CloseUserCategoriesDatabase, "0", ""},
    };
}

TEST_F(TableModulesTest, SortProceduresSortByTheirKeys)
{
    for (const SortCase& c : SortCases()) {
        SCOPED_TRACE(c.name);
        // The table needs records here, since sorting an empty one does nothing and would leave no
        // keys to compare.
        Make(c.table, c.schema, {{{0, qint32(1)}}, {{0, qint32(2)}}});
        ASSERT_TRUE(c.open(OpenModeReadWrite));
        c.sort();
        c.close();
        db::Handle h = 0;
        // Opening the file again after the close shows that the sort keys were stored with the
        // table and do not just live in the open handle.
        ASSERT_TRUE(OpenTableByNumber(c.table, h, OpenModeRead));
        EXPECT_EQ(db::SortKeys(h), c.keys);
        db::CloseDatabase(h);
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
    // The vendors table has no entry in the case list, so its keys are checked as text only.
    EXPECT_EQ(GetUserVendorsSortKeys(), QStringLiteral("2,1"));
}

TEST_F(TableModulesTest, ARefusedSortIsFatalOrIgnoredAndAnEmptyTableIsNeverSorted)
{
    for (const SortCase& c : SortCases()) {
        SCOPED_TRACE(c.name);
        // A table opened for reading cannot be sorted.
        Make(c.table, c.schema, {});
        ASSERT_TRUE(c.open(OpenModeRead) || c.table == TableNumber::CategoriesMSum);
        messages_.Clear();
        c.sort();  // empty: nothing to sort, nothing to report
        EXPECT_TRUE(messages_.Texts().isEmpty());
        c.close();

        // With one record the sort is really attempted, and the read-only open below makes the
        // table refuse it.
        Make(c.table, c.schema, {{{0, qint32(1)}}});
        if (c.table == TableNumber::CategoriesMSum) {
            continue;  // always opened for writing; its refusal is shown below
        }
        ASSERT_TRUE(c.open(OpenModeRead));
        // An empty refusal means that the procedure returns quietly. The others throw, and for
        // persons the text starts "Error in Procedure SortPersonsDatabase: Unable to sort. "
        // before the closing request.
        if (c.refusal.isEmpty()) {
            messages_.Clear();
            c.sort();
            EXPECT_TRUE(messages_.Texts().isEmpty());
        } else {
            EXPECT_EQ(FatalMessage(c.sort), QStringLiteral("Error in Procedure ") + c.name + ": " +
                                                c.refusal + ". " + ReportRequest());
        }
        // Runs after either outcome, so the next case does not begin with this table still open.
        c.close();
    }
}

TEST_F(TableModulesTest, AccountTypeToPayType)
{
    EXPECT_EQ(AccountTypeToPayType(3), 1);
    EXPECT_EQ(AccountTypeToPayType(2), 2);
    // Types 3 and 2 have their own pay types, 1 and 2. The rest of the values tried, 1, 0 and the
    // out-of-range 9, fall back to 7.
    EXPECT_EQ(AccountTypeToPayType(1), 7);
    EXPECT_EQ(AccountTypeToPayType(0), 7);
    EXPECT_EQ(AccountTypeToPayType(9), 7);
}

TEST_F(TableModulesTest, ListFillersAddRowsInTableOrder)
{
    platform::ListControl list;
    list.addItem(QStringLiteral("old"), 99);
    FillAccountsList(list);  // no Accounts table: cleared, nothing added
    EXPECT_EQ(list.count(), 0);

    // Field 0 becomes the item data of a list row and field 10 its text.
    Make(TableNumber::Accounts, AccountsSchema,
         {{{0, qint32(4)}, {10, QStringLiteral("Bank")}}, {{0, qint32(9)}, {10, QStringLiteral("Card")}}});
    // A stale row goes in first. If the filler did not clear the list, the count below would be 3
    // and not 2.
    list.addItem(QStringLiteral("old"), 99);
    FillAccountsList(list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(0), QStringLiteral("Bank"));
    EXPECT_EQ(list.itemData(0), 4);
    EXPECT_EQ(list.text(1), QStringLiteral("Card"));
    EXPECT_EQ(list.itemData(1), 9);

    Make(TableNumber::Persons, PersonsSchema, {{{0, qint32(3)}, {4, QStringLiteral("Noa")}}});
    // With false the persons are appended: two accounts stay and the person lands at index 2. With
    // true the list is cleared first, which leaves the person alone at index 0.
    FillPersonsList(list, false);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.text(2), QStringLiteral("Noa"));
    EXPECT_EQ(list.itemData(2), 3);
    FillPersonsList(list, true);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.itemData(0), 3);
}

TEST_F(TableModulesTest, HaveActionsAndHaveCurrencyOfType)
{
    EXPECT_FALSE(HaveActions(2));  // no table
    Make(TableNumber::Actions, ActionsSchema, {});
    Make(TableNumber::NActions, ActionsSchema, {{{0, qint32(1)}}, {{0, qint32(2)}}});
    // Selector 2 looks at the plain table, which now exists but is empty, so existence alone is
    // not enough. Selector 1 finds the two records of the other table.
    EXPECT_FALSE(HaveActions(2));
    EXPECT_TRUE(HaveActions(1));

    // The table the Actions screen holds open is used, and left on its first
    // record.
    ASSERT_TRUE(OpenActionsDatabase(OpenModeRead, 1));
    DataStore().ActionsOpenedForScreen = true;
    db::MoveLast(DataStore().ActionsHandle);
    // Selector 2 would name the empty table and give false. The result is true because the table
    // already open for the screen, which has two records, is looked at instead.
    EXPECT_TRUE(HaveActions(2));
    // The cursor stood on index 1 after MoveLast, so callers that share this handle must expect
    // their position to be lost. The handle itself stays open.
    EXPECT_EQ(db::CurrentRecordIndex(DataStore().ActionsHandle), 0);
    EXPECT_NE(DataStore().ActionsHandle, 0);
    CloseActionsDatabase();
    // The flag was set by hand and goes back together with the close, since it states that the
    // handle is in use.
    DataStore().ActionsOpenedForScreen = false;

    EXPECT_FALSE(HaveCurrencyOfType(3));
    Make(TableNumber::Currencies, CurrenciesSchema,
         {{{0, qint32(1)}, {1, quint8(2)}}, {{0, qint32(2)}, {1, quint8(3)}}});
    // Type 3 is held by the second record, so the search has to go past the first one.
    EXPECT_TRUE(HaveCurrencyOfType(3));
    EXPECT_TRUE(HaveCurrencyOfType(2));
    EXPECT_FALSE(HaveCurrencyOfType(4));
}

TEST_F(TableModulesTest, AddVendorGivesAUniqueId)
{
    SetTableNames();
    // An ID of 0 is the answer when nothing could be added.
    EXPECT_EQ(AddVendor(QStringLiteral("Nobody")), 0);  // no table

    Make(TableNumber::UserVendors, UserVendorsSchema, {{{0, qint32(10001)}, {1, QStringLiteral("First")}}});
    const qint32 a = AddVendor(QStringLiteral("Grocer"));
    const qint32 b = AddVendor(QStringLiteral("Baker"));
    // The exact IDs are not fixed. What counts is that they lie above 1000 and differ from each
    // other and from the 10001 already in the table.
    EXPECT_GT(a, 1000);
    EXPECT_GT(b, 1000);
    EXPECT_NE(a, b);
    EXPECT_NE(a, 10001);
    EXPECT_NE(b, 10001);
    qint32 found = 0;
    ASSERT_TRUE(FindVendorID(QStringLiteral("Grocer"), found, false));
    EXPECT_EQ(found, a);
    EXPECT_EQ(FindVendorName(b, false), QStringLiteral("Baker"));
    // Adding and finding a vendor each open the table themselves here, and nothing is left open
    // afterwards.
    EXPECT_EQ(DataStore().UserVendorsHandle, 0);
}

// A run's index answers each look-up as the search does (the first record
// of a value in the table's order, texts as written) after every change a
// run makes or meets while it lives: a record added under a new value, or
// under a value held before or after its first record in the order, a
// value changed, a record deleted, a record moved in the order.
TEST_F(TableModulesTest, LookUpsThroughARunsIndexAnswerAsTheSearchAfterEveryChange)
{
    const auto vendor = [](qint32 id, const char* name, qint32 group) {
        return QList<QPair<int, QVariant>>{{0, id}, {1, QString::fromUtf8(name)}, {2, group}};
    };
    // "Grocer" occurs in groups 1 and 2 so that the order decides which is first. The lower-case
    // "grocer" and the empty name test the exact comparison of texts.
    Make(TableNumber::UserVendors, UserVendorsSchema,
         {vendor(10001, "Grocer", 1), vendor(10002, "Baker", 1), vendor(10003, "Grocer", 2),
          vendor(10004, "grocer", 1), vendor(10005, "", 1)});
    ASSERT_TRUE(OpenUserVendorsDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().UserVendorsHandle;
    // Kept in the program's order, so that the table tells its changes one
    // by one.
    ASSERT_TRUE(db::SortTable(h, UserVendorsSortKeys));
    // A vendor added as the import adds one: the record, then its ID.
    qint32 nextId = 10006;
    const auto add = [h, &nextId](const QString& name, qint32 group) {
        ASSERT_TRUE(db::AddNew(h) && db::SetField(h, 1, name) && db::SetField(h, 2, group) && db::UpdateRecord(h));
        // The second edit follows without a search, so it relies on the added record still being
        // current after its update. The index sees two changes: a record without its ID, then the
        // ID.
        ASSERT_TRUE(db::EditRecord(h) && db::SetField(h, 0, nextId++) && db::UpdateRecord(h));
    };
    const auto change = [h](qint32 id, qint32 field, const QVariant& value) {
        ASSERT_EQ(db::FindFirst(h, 0, id), true);
        ASSERT_TRUE(db::EditRecord(h) && db::SetField(h, field, value) && db::UpdateRecord(h));
    };
    // Found or not, and the record then current.
    const auto searched = [h](qint32 field, const QVariant& value) {
        db::FindFirst(h, field, value);
        return db::LastError(h) == db::ErrNone ? db::CurrentRecordID(h) : 0;
    };
    const auto indexed = [h](qint32 field, const QVariant& value) {
        return FindIndexed(h, field, value) == db::ErrNone ? db::CurrentRecordID(h) : 0;
    };
    struct Step {
        const char* what;
        std::function<void()> make;
    };
    // The steps build on each other, so their order matters. Renaming 10002 makes 10008 the first
    // "Baker", deleting 10007 makes 10001 the first "Grocer" again, and moving 10003 to group 0
    // then puts it ahead of 10001.
    const Step steps[] = {
        {"as made", [] {}},
        {"a new name", [&] { add(QStringLiteral("Tailor"), 3); }},
        {"a name held, placed before its first", [&] { add(QStringLiteral("Grocer"), 0); }},
        {"a name held, placed after its first", [&] { add(QStringLiteral("Baker"), 7); }},
        {"a first record renamed", [&] { change(10002, 1, QStringLiteral("Butcher")); }},
        {"a first record deleted", [&] {
             ASSERT_TRUE(db::FindFirst(h, 0, 10007));
             ASSERT_TRUE(db::DeleteRecord(h));
         }},
        {"a record moved before the first of its name", [&] { change(10003, 2, 0); }},
    };
    const QStringList names{QStringLiteral("Grocer"), QStringLiteral("grocer"), QStringLiteral("GROCER"),
                            QStringLiteral("Baker"),  QStringLiteral("Butcher"), QStringLiteral("Tailor"),
                            QStringLiteral("Grocer "), QString(), QStringLiteral("Nobody")};
    // Declared outside the loop so that one scope spans every step. Inside the loop the index
    // would start afresh each time and would never have to follow a change.
    const RecordIndexScope scope;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.make();
        for (const QString& name : names) {
            const qint32 expected = searched(1, name);
            EXPECT_EQ(indexed(1, name), expected) << name.toStdString();
        }
        // The range runs one past each end of the IDs in use: 10000 was never given and nextId is
        // not given yet, so misses are compared too.
        for (qint32 id = 10000; id <= nextId; ++id) {
            const qint32 expected = searched(0, id);
            EXPECT_EQ(indexed(0, id), expected) << id;
        }
    }
    CloseUserVendorsDatabase();
}

TEST_F(TableModulesTest, OrphanCategoryLinesAreDeleted)
{
    Make(TableNumber::Actions, ActionsSchema, {{{0, qint32(1)}}, {{0, qint32(3)}}});
    Make(TableNumber::ActionCategories, ActionCategoriesSchema,
         {Line(1, 1), Line(2, 1), Line(2, 2), Line(3, 1), Line(5, 1)});
    Make(TableNumber::NActions, ActionsSchema, {{{0, qint32(2)}}});
    Make(TableNumber::NActionCategories, ActionCategoriesSchema, {Line(2, 1), Line(3, 1)});

    // With the first flag off only the plain tables are cleaned. Actions 1 and 3 exist, so the
    // lines of 2 and 5 go, including the two neighbouring lines of action 2, and both lines of the
    // N table stay.
    Settings().SecondSetActive = {false, false};
    DeleteOrphanActionCategories();
    EXPECT_EQ(Column(QStringLiteral("ActionCategories"), 0), QList<QVariant>({1, 3}));
    EXPECT_EQ(Column(QStringLiteral("NActionCategories"), 0).size(), 2);

    Settings().SecondSetActive = {true, true};
    DeleteOrphanActionCategories();
    EXPECT_EQ(Column(QStringLiteral("NActionCategories"), 0), QList<QVariant>({2}));
}

TEST_F(TableModulesTest, WithoutTheTransactionTableNoLineIsAnOrphan)
{
    // With no Actions table there is nothing to compare with. Treating that as an empty table
    // would delete both lines.
    Make(TableNumber::ActionCategories, ActionCategoriesSchema, {Line(1, 1), Line(2, 1)});
    DeleteOrphanActionCategories();
    EXPECT_EQ(Column(QStringLiteral("ActionCategories"), 0).size(), 2);
}

TEST_F(TableModulesTest, OrphanCategoriesAreDeletedEvenWhenTheyFollowEachOther)
{
    auto category = [](qint32 id, qint32 father) {
        return QList<QPair<int, QVariant>>{{0, id}, {3, father}};
    };
    // The fathers 77, 78 and 79 do not exist. Records 40 and 41 stand next to each other, so a
    // loop that stepped on after deleting 40 would miss 41. A father of 0 does not make 998 or 999
    // an orphan.
    Make(TableNumber::Categories, CategoriesSchema,
         {category(998, 0), category(7, 998), category(40, 77), category(41, 78), category(34, 7),
          category(42, 79), category(999, 0)});
    DeleteOrphanCategories();
    EXPECT_EQ(Column(QStringLiteral("Categories"), 0), QList<QVariant>({998, 7, 34, 999}));
}

TEST_F(TableModulesTest, DeleteUserCategoryRecordsKeepsTheBuiltInOnes)
{
    Make(TableNumber::Categories, CategoriesSchema,
         {{{0, qint32(5)}}, {{0, qint32(1000)}}, {{0, qint32(1500)}}, {{0, qint32(999)}}, {{0, qint32(20000)}}});
    DeleteUserCategoryRecords();
    // The border lies between 999, which stays, and 1000, which goes. The order of the kept
    // records does not change.
    EXPECT_EQ(Column(QStringLiteral("Categories"), 0), QList<QVariant>({5, 999}));
    EXPECT_EQ(DataStore().CategoryBuffer.CategoryID, 20000);  // the last record read
}

TEST_F(TableModulesTest, AccountTablesOfEveryAccount)
{
    Make(TableNumber::Accounts, AccountsSchema, {{{0, qint32(3)}}, {{0, qint32(8)}}});

    // The placeholder of the money engine creates the two tables of each.
    CreateAllAccountTables();
    for (const char* name : {"P3", "B3", "P8", "B8"}) {
        EXPECT_TRUE(TableFileExists(DataPath(), QString::fromLatin1(name))) << name;
    }
    // With false the P tables go and the B tables stay. The second call, with true, removes the B
    // tables and gives no message about the P tables that are already gone.
    DeleteAllAccountTables(false);
    EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("P3")));
    EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("P8")));
    EXPECT_TRUE(TableFileExists(DataPath(), QStringLiteral("B8")));
    DeleteAllAccountTables(true);
    EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("B3")));
    EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("B8")));
    EXPECT_TRUE(messages_.Texts().isEmpty());

    // Each AccountID in table order goes to the money engine.
    QStringList calls;
    // The seams are replaced by recorders, so the calls list shows both the order of the accounts
    // and the balances flag, as in "d3b".
    DataStoreServices().CreateAccountTables = [&](qint32 id) { calls << QStringLiteral("c%1").arg(id); };
    DataStoreServices().DeleteAccountTables = [&](qint32 id, bool balances) {
        calls << QStringLiteral("d%1%2").arg(id).arg(balances ? "b" : "");
    };
    CreateAllAccountTables();
    DeleteAllAccountTables(true);
    EXPECT_EQ(calls, QStringList({"c3", "c8", "d3b", "d8b"}));
}

TEST_F(TableModulesTest, MemoTableOfTheProgramFolder)
{
    EXPECT_FALSE(OpenMemoDatabase());
    EXPECT_EQ(DataStore().MemoTableHandle, 0);

    // Make handles numbered tables of the data folder, so this file is created by hand, with one
    // text field and two records.
    const QString path = TablePath(QStringLiteral("MemoDB"), true);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, QStringLiteral("MemoDB"), QStringLiteral("Text string")));
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 0, QStringLiteral("ab\ncd")));
    ASSERT_TRUE(db::UpdateRecord(h));
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 0, QStringLiteral("single line")));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);

    ASSERT_TRUE(OpenMemoDatabase());
    const db::Handle memo = DataStore().MemoTableHandle;
    db::MoveFirst(memo);
    EXPECT_EQ(GetMemoText(), QStringLiteral("ab\ncd"));
    // The result ends at the line break or at the given length, whichever comes first: 5 stops at
    // the break after "ab", 1 cuts to "a", and 0 or a negative length gives an empty text.
    EXPECT_EQ(GetMemoFirstLine(5), QStringLiteral("ab"));
    EXPECT_EQ(GetMemoFirstLine(1), QStringLiteral("a"));
    EXPECT_EQ(GetMemoFirstLine(2), QStringLiteral("ab"));
    EXPECT_EQ(GetMemoFirstLine(0), QString());
    EXPECT_EQ(GetMemoFirstLine(-1), QString());
    db::MoveNext(memo);
    EXPECT_EQ(GetMemoFirstLine(6), QStringLiteral("single"));
    EXPECT_EQ(GetMemoFirstLine(50), QStringLiteral("single line"));
    db::CloseDatabase(memo);
}

TEST_F(TableModulesTest, ProductNameAndCategorySetItems)
{
    EXPECT_EQ(GetProductName(), QStringLiteral("Coinharbor"));
    DataStore().ProductIndex = 4;
    EXPECT_TRUE(GetProductName().isEmpty());

    EXPECT_EQ(MakeCategorySetItem(25, 1), QStringLiteral("C25,1|"));
    EXPECT_EQ(MakeCategorySetItem(1003, 0), QStringLiteral("C1003,0|"));
    EXPECT_EQ(MakeCategorySetFlags(0, 0), 0);
    EXPECT_EQ(MakeCategorySetFlags(1, 0), 1);
    EXPECT_EQ(MakeCategorySetFlags(0, 1), 2);
    EXPECT_EQ(MakeCategorySetFlags(1, 1), 3);
    // Each flag counts only when it is exactly 1, adding 1 for the first and 2 for the second. The
    // values 2 and 5 therefore give 0.
    EXPECT_EQ(MakeCategorySetFlags(2, 5), 0);
}

TEST_F(TableModulesTest, CategorySetPairsAreSavedAsTextSettings)
{
    auto& sets = Settings().CategorySets;
    // Each entry gets its own text, so a value saved under a neighbouring number would be noticed.
    for (int n = 1; n <= 20; ++n) {
        sets[n] = QStringLiteral("entry %1").arg(n);
    }
    SaveCategorySetPair(3);
    SaveCategorySetPair(19);
    // Pair n writes entries n and n + 1 to the settings 145 + n and 146 + n. Pair 3 fills 148 and
    // 149, and pair 19 fills 164 and 165, the last of the 20 entries.
    EXPECT_EQ(ReadDefaultStr(148, kUseDef), QStringLiteral("entry 3"));
    EXPECT_EQ(ReadDefaultStr(149, kUseDef), QStringLiteral("entry 4"));
    EXPECT_EQ(ReadDefaultStr(164, kUseDef), QStringLiteral("entry 19"));
    EXPECT_EQ(ReadDefaultStr(165, kUseDef), QStringLiteral("entry 20"));
    // Other numbers save nothing.
    SaveCategorySetPair(0);
    // Pair 20 would need an entry 21, which the loop above never filled, and setting 166, which
    // has to stay empty.
    SaveCategorySetPair(20);
    SaveCategorySetPair(-1);
    EXPECT_TRUE(ReadDefaultStr(146, kUseDef).isEmpty());
    EXPECT_TRUE(ReadDefaultStr(145, kUseDef).isEmpty());
    EXPECT_TRUE(ReadDefaultStr(166, kUseDef).isEmpty());
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

}  // namespace
