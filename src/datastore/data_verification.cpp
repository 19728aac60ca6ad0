/*
 * Brings the tables of a data folder to the current layout one after another. VerifyAllDataFiles
 * hands each table's number, schema and sort keys to VerifyGenSortOrderFile, which looks up the
 * file name in the shared DataStore() catalogue, creates, rebuilds or sorts the table through a
 * local handle, and closes it. Categories goes its own way, through the global CategoriesHandle,
 * because a new one has to be filled and an old one given default values. Sync is the one table
 * left open at the end, and its own verification has to come before that opening.
 */
#include "datastore/data_verification.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/default_categories.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "datastore/table_modules.h"
#include "datastore/table_rebuild.h"
#include "datastore/table_schemas.h"
#include "foundation/error_report.h"

#include <QList>
#include <QVariant>

namespace db = AFCoreDatabase;

namespace {

// Has to change together with CategoriesSchema: if the two disagree, a table created a moment ago
// fails the count test the next time it is opened and goes through the layout check.
constexpr int kCategoriesFieldCount = 19;
// Older category layouts: before DefValue, DefCurrency and DefQ (fields 11
// to 13), and before BudgetType (field 16).
constexpr int kCategoriesWithDefaults = 14;
// Both limits are counts, one more than the highest zero-based field index they cover: 13 gives 14
// and 16 gives 17. A table of 15 fields passes the first limit but still falls under this one.
constexpr int kCategoriesWithBudgetType = 17;
constexpr qint32 kCategoryNoticeText = 61028;
constexpr qint32 kMessageTitleText = 62001;

void Fatal(const QString& procedure, const QString& text)
{
    ErrorReport(procedure, 100, text, ReportRequest());
}

// The error code is dropped. When the lookup fails, the caller gets whatever the seam left in the
// text, which is an empty string with the placeholder.
QString LanguageText(qint32 resourceId)
{
    QString text;
    qint32 errorCode = 0;
    DataStoreServices().FindLanguageText(resourceId, text, errorCode);
    return text;
}

void ShowCategoryNotice(int percent, const QString& progressText)
{
    DataStoreSeams& seams = DataStoreServices();
    seams.ShowNoticePanel(LanguageText(kCategoryNoticeText), LanguageText(kMessageTitleText));
    seams.DrawProgressBar(percent, progressText);
}

// A table whose layout it never had is not migrated into records: the
// folder is refused, naming the table.
void RefuseForeignLayout(db::Handle& handle, int tableNumber)
{
    // Closed and zeroed before the report, which may end the program. The handle is a reference,
    // so for Categories this also clears the global CategoriesHandle, and callers must return
    // without closing it again.
    db::CloseDatabase(handle);
    handle = 0;
    const QString& fileName = DataStore().TableFileNames[std::size_t(tableNumber)];
    NoteTableDamage(fileName, TableDamageKind::Foreign);
    Fatal(QStringLiteral("VerifyGenSortOrderFile"),
          fileName + QStringLiteral(" holds a table of another layout, not ") +
              DataStore().TableBaseNames[std::size_t(tableNumber)]);
}

// Walks the records by identifier: a changed field that is a sort key moves
// its record, which would make a walk in table order skip or repeat records.
template <typename T>
void SetAllRecords(db::Handle handle, qint32 fieldIndex, const T& value)
{
    // With sorted values 1, 2, 3 and a new value of 9, a direct walk would move the first record
    // behind the other two and then step on from there, missing both. The identifiers are
    // therefore complete before the first edit.
    QList<qint32> recordIds;
    for (bool current = db::MoveFirst(handle); current; current = db::MoveNext(handle)) {
        recordIds << db::CurrentRecordID(handle);
    }
    for (const qint32 recordId : recordIds) {
        // A record that cannot be found or put into edit mode keeps its old value, and the loop
        // goes on to the next one.
        if (db::GoToRecordID(handle, recordId) && db::EditRecord(handle)) {
            // fromValue keeps T as the type inside the variant, so the wrapper that was called
            // decides whether the field receives a quint8, a qint32, a float or a double.
            db::SetField(handle, fieldIndex, QVariant::fromValue(value));
            db::UpdateRecord(handle);
        }
    }
}

// Upgrades an open Categories table of an older layout to the current one.
void UpgradeCategories(db::Handle& handle)
{
    // Must be read before the rebuild. Afterwards the table has the current layout, and neither of
    // the tests on the old count would find fields to fill.
    const int oldCount = db::FieldCount(handle);
    // An upgrade shows the panel whatever showProgress was passed to VerifyGenSortOrderCategories;
    // that flag governs only the creation of a new table.
    ShowCategoryNotice(40, QStringLiteral("Verifying categories.."));
    RecreatePDBFile(DataStore().TableFileNames[TableNumber::Categories], CategoriesSchema, handle,
                    TableNumber::Categories);
    DataStoreServices().DrawProgressBar(50, QStringLiteral("Setting defaults.."));
    // A table of 11 fields gets both groups of defaults, one of 16 only BudgetType, one of 18
    // neither. DefQ 1 and BudgetType 1 are the values SetCategoryRecord gives a built-in category,
    // so keep the two places in step.
    if (oldCount < kCategoriesWithDefaults) {
        SetAllRecordsDouble(handle, 11, 0.0);  // DefValue
        SetAllRecordsLong(handle, 12, 0);      // DefCurrency
        SetAllRecordsSingle(handle, 13, 1.0f); // DefQ
    }
    if (oldCount < kCategoriesWithBudgetType) {
        SetAllRecordsByte(handle, 16, 1);  // BudgetType
    }
    DataStoreServices().HideNoticePanel();
}

// A new Categories table holding the built-in tree, numbered by name.
void CreateCategories(bool showProgress)
{
    DataStoreState& store = DataStore();
    if (showProgress) {
        ShowCategoryNotice(40, QStringLiteral("Verifying categories.."));
    }
    // A reference into the catalogue: the assignment below records that the table now has a file,
    // which VerifyGenSortOrderCategories tests at the next call.
    QString& fileName = store.TableFileNames[TableNumber::Categories];
    fileName = store.TableBaseNames[TableNumber::Categories];
    store.CategoriesHandle = CreatePDBFile(fileName, CategoriesSchema, false);
    // The key is set while the table is still empty, before the built-in records are added through
    // the same global handle.
    db::SortTable(store.CategoriesHandle, QStringLiteral("CategoryFatherID"));
    CreateDefaultCategories();
    // Closed here because OrderCategoriesByName opens Categories for itself.
    CloseCategoriesDatabase();
    // These two fields are the options of OrderCategoriesByName, so they must be set before the
    // call. Root 0 with the recursive flag reaches the children at every level.
    store.OrderRoot = 0;
    store.OrderRecursive = true;
    OrderCategoriesByName(store.ListSorted);
    // Opened once more because the caller goes on to sort and close the table through
    // CategoriesHandle.
    if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
        Fatal(QStringLiteral("VerifyGenSortOrderCategories"), QStringLiteral("Open Categories file"));
        return;
    }
    if (showProgress) {
        DataStoreServices().HideNoticePanel();
    }
}

}  // namespace

// The counts are kept apart from the schemas and must be changed with them, or a newly created
// table would be sent to the layout check at the next start. Tables that reach the default, such
// as Sync and DelRec, are still created and sorted, but their field count is not compared.
int ExpectedFieldCount(int tableNumber)
{
    switch (tableNumber) {
    case TableNumber::Actions:
        return 29;
    case TableNumber::ActionCategories:
        return 9;
    case TableNumber::ActionPersons:
        return 8;
    case TableNumber::Accounts:
        return 26;
    case TableNumber::CategoriesBudget:
        return 9;
    case TableNumber::Currencies:
        return 6;
    case TableNumber::Persons:
        return 10;
    case TableNumber::UserCategories:
        return 5;
    case TableNumber::UserVendors:
        return 7;
    case TableNumber::CBVendorFields:
    case TableNumber::CBPersonFields:
    case TableNumber::CBAccountFields:
    case TableNumber::CBCategoryFields:
    case TableNumber::CBActionFields:
        return 5;
    default:
        return 0;  // never rebuilt here
    }
}

void VerifyAllDataFiles()
{
    VerifyGenSortOrderFile(TableNumber::Actions, ActionsSchema, ActionsSortKeys);
    VerifyGenSortOrderFile(TableNumber::ActionCategories, ActionCategoriesSchema,
                           ActionLinesSortKeys);
    VerifyGenSortOrderFile(TableNumber::ActionPersons, ActionPersonsSchema, ActionLinesSortKeys);
    VerifyGenSortOrderFile(TableNumber::UserVendors, UserVendorsSchema, UserVendorsSortKeys);
    VerifyGenSortOrderFile(TableNumber::CategoriesMSum, CategoriesMSumSchema, MSumSortKeys);
    VerifyGenSortOrderFile(TableNumber::UserCategories, UserCategoriesSchema,
                           UserCategoriesSortKeys);
    VerifyGenSortOrderFile(TableNumber::Accounts, AccountsSchema, AccountsSortKeys);
    VerifyGenSortOrderFile(TableNumber::Persons, PersonsSchema, PersonsSortKeys);
    VerifyGenSortOrderFile(TableNumber::Currencies, CurrenciesSchema, CurrenciesSortKeys);
    VerifyGenSortOrderFile(TableNumber::DelRec, DelRecSchema, DelRecSortKeys);
    VerifyGenSortOrderFile(TableNumber::Sync, SyncSchema, SyncSortKeys);

    DataStoreState& store = DataStore();
    if (store.SyncTableHandle != 0) {
        CloseSyncDatabase();  // a table of the folder verified before
    }
    // Possible only now, since the verification of Sync above used a local handle and closed it. A
    // failed opening is not reported here; it shows as SyncTableOpen being false, and the sort is
    // skipped.
    store.SyncTableOpen = OpenSyncDatabase(OpenModeReadWrite);
    if (store.SyncTableOpen) {
        SortSyncDatabase();
    }

    VerifyGenSortOrderFile(TableNumber::CategoriesBudget, CategoriesBudgetSchema,
                           CategoriesBudgetSortKeys);
    // Relies on every table number between the two bounds belonging to a table with the
    // personal-fields schema and keys. A number inserted in between would be given that schema
    // too.
    for (int table = TableNumber::CBVendorFields; table <= TableNumber::CBActionFields; ++table) {
        VerifyGenSortOrderFile(table, PersonalFieldsSchema, PersonalFieldsSortKeys);
    }
    // The N tables take the schemas and sort keys of their counterparts above, so a change to
    // ActionsSchema, for instance, reaches both Actions and NActions.
    VerifyGenSortOrderFile(TableNumber::NActions, ActionsSchema, ActionsSortKeys);
    VerifyGenSortOrderFile(TableNumber::NActionCategories, ActionCategoriesSchema,
                           ActionLinesSortKeys);
    VerifyGenSortOrderFile(TableNumber::NActionPersons, ActionPersonsSchema, ActionLinesSortKeys);
    VerifyGenSortOrderFile(TableNumber::CBNActionFields, PersonalFieldsSchema,
                           PersonalFieldsSortKeys);
}

void VerifyGenSortOrderFile(int tableNumber, const QString& schema, const QString& sortKeys)
{
    DataStoreState& store = DataStore();
    // A reference, so the base name assigned below goes into the catalogue and later openings find
    // the new file.
    QString& fileName = store.TableFileNames[tableNumber];
    if (fileName.isEmpty()) {
        fileName = store.TableBaseNames[tableNumber];
        // A new table takes its keys at once: the records added before the
        // next start then stand in the order that start would give them.
        const db::Handle created = CreatePDBFile(fileName, schema, false);
        if (created != 0) {
            db::SortTable(created, sortKeys);
            db::CloseDatabase(created);
        }
        return;
    }
    db::Handle handle = 0;
    if (!OpenPDBFile(fileName, handle, OpenModeReadWrite, 0)) {
        Fatal(QStringLiteral("VerifyGenSortOrderFile"),
              QStringLiteral("Unable to open ") + store.TableBaseNames[tableNumber]);
        return;
    }
    const int expected = ExpectedFieldCount(tableNumber);
    // Zero switches the comparison off. Accounts expects 26, so a table of 24 fields is rebuilt if
    // IsEarlierLayout accepts it and refused otherwise.
    if (expected != 0 && db::FieldCount(handle) != expected) {
        if (!IsEarlierLayout(handle, schema)) {
            // This closes the handle, hence the return without the CloseDatabase at the end.
            RefuseForeignLayout(handle, tableNumber);
            return;
        }
        RecreateDatabaseWithMsg(fileName, schema, handle, tableNumber);
    }
    // SecuredSort returns at once for an empty table, so the keys of one have to be set here. Keys
    // that an empty table already has are left as they are, without comparing them.
    if (db::RecordCount(handle) > 0) {
        SecuredSort(handle, tableNumber, sortKeys);
    } else if (db::SortKeys(handle).isEmpty()) {
        // An empty table made before it took keys on creation.
        db::SortTable(handle, sortKeys);
    }
    db::CloseDatabase(handle);
}

// A bad handle is reported as stage 1, a failed sort with the library's error code instead of a
// stage. The handle stays open on every path, and closing it is left to the caller.
void SecuredSort(db::Handle handle, int tableNumber, const QString& sortKeys)
{
    const QString baseName = DataStore().TableBaseNames[tableNumber];
    auto failedAt = [&](int stage) {
        Fatal(QStringLiteral("SecuredSort"), QStringLiteral("Unable to sort ") + baseName +
                                                 QStringLiteral(". Stage ") +
                                                 QString::number(stage));
    };
    // Everything is decided from the table's description, so a table that
    // needs nothing is not read at all. Stage 1: a bad handle.
    if (db::LastError(handle) == db::ErrBadHandle) {
        failedAt(1);
        return;
    }
    // Stage 2: nothing to sort. An empty table is no error.
    if (db::RecordCount(handle) == 0) {
        return;
    }
    // Kept in that order already (whatever text named the keys): sorting
    // would only rewrite the file.
    if (db::IsSortedBy(handle, sortKeys)) {
        return;
    }
    // Stage 3.
    if (db::SortTable(handle, sortKeys)) {
        return;
    }
    // Stages 4 and 5: the library's reason.
    const qint32 code = db::LastError(handle);
    // The code was fetched straight after the failed sort, before any other call on the handle
    // could replace it.
    Fatal(QStringLiteral("SecuredSort"), QStringLiteral("Unable to sort ") + baseName +
                                             QStringLiteral(". Code ") + QString::number(code));
}

// Works through the global CategoriesHandle because SetCategoryRecord writes there. Once opened,
// the table is closed again on each way out. A second run adds nothing, since each ID is looked up
// first.
bool AddMissingCategories62To69()
{
    DataStoreState& store = DataStore();
    if (store.TableFileNames[TableNumber::Categories].isEmpty() || !OpenCategoriesDatabase(OpenModeReadWrite)) {
        return false;
    }
    // The store refuses a current record in a table of an older layout.
    if (db::FieldCount(store.CategoriesHandle) != kCategoriesFieldCount) {
        if (!IsEarlierLayout(store.CategoriesHandle, CategoriesSchema)) {
            CloseCategoriesDatabase();
            return false;
        }
        UpgradeCategories(store.CategoriesHandle);
    }
    // The group starts after any upgrade, so it holds only the added records.
    db::BeginCommitGroup();
    for (qint32 id = 62; id <= 69; ++id) {
        // Looks the ID up in field 0. If 62 to 65 are present, only 66 to 69 are written; passing
        // a range of one ID keeps SetCategoryRecord from adding a second record for a category
        // already there.
        if (!db::FindFirst(store.CategoriesHandle, 0, id)) {
            SetCategoryRecord(id, id);
        }
    }
    const bool ok = db::EndCommitGroup();
    CloseCategoriesDatabase();
    return ok;
}

void VerifyGenSortOrderCategories(bool showProgress)
{
    DataStoreState& store = DataStore();
    if (!store.TableFileNames[TableNumber::Categories].isEmpty()) {
        if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
            Fatal(QStringLiteral("VerifyGenSortOrderCategories"),
                  QStringLiteral("Open Categories file"));
            return;
        }
        // Compared with the constant because ExpectedFieldCount returns 0 for Categories.
        if (db::FieldCount(store.CategoriesHandle) != kCategoriesFieldCount) {
            if (!IsEarlierLayout(store.CategoriesHandle, CategoriesSchema)) {
                RefuseForeignLayout(store.CategoriesHandle, TableNumber::Categories);
                return;
            }
            UpgradeCategories(store.CategoriesHandle);
        }
    } else {
        CreateCategories(showProgress);
    }
    // Both branches above hand the table over open in CategoriesHandle, which the sort and the
    // close depend on.
    SortCategoriesDatabase();
    CloseCategoriesDatabase();
}

void SetAllRecordsDouble(db::Handle handle, qint32 fieldIndex, double value)
{
    SetAllRecords(handle, fieldIndex, value);
}

void SetAllRecordsLong(db::Handle handle, qint32 fieldIndex, qint32 value)
{
    SetAllRecords(handle, fieldIndex, value);
}

void SetAllRecordsByte(db::Handle handle, qint32 fieldIndex, quint8 value)
{
    SetAllRecords(handle, fieldIndex, value);
}

void SetAllRecordsString(db::Handle handle, qint32 fieldIndex, const QString& value)
{
    SetAllRecords(handle, fieldIndex, value);
}

void SetAllRecordsSingle(db::Handle handle, qint32 fieldIndex, float value)
{
    SetAllRecords(handle, fieldIndex, value);
}
