/*
 * Keeps one personal-field table open at a time in the look-ups state, finds single field values
 * in it, and counts the records of the data tables. A value look-up opens, sorts, searches and
 * closes, unless the caller keeps the table open across several look-ups; the caller must then
 * have opened and sorted it, because the search relies on the record order. The counts work
 * through handles of their own and leave the shared one alone.
 */
#include "lookups/personal_fields.h"

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"

#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kAccountsScreen = 1;
constexpr qint32 kVendorsScreen = 2;
constexpr qint32 kActionsScreen = 3;
constexpr qint32 kCategoriesScreen = 4;
constexpr qint32 kPersonsScreen = 8;

// Field positions of the personal-field layout.
constexpr qint32 kIdField = 0;
constexpr qint32 kFieldIdField = 1;
constexpr qint32 kValueField = 2;

constexpr qint32 kAccountIdField = 0;

// Walks the records of recordId from its first one; the table is sorted by
// (ID, FieldID), so the fields of one record stand together.
QString FindFieldValue(db::Handle handle, qint32 recordId, qint32 fieldId)
{
    if (!db::FindFirst(handle, kIdField, recordId)) {
        return {};
    }
    for (; !db::IsEOF(handle); db::MoveNext(handle)) {
        // With records (5,1), (5,3), (6,1), a search for record 5, field 2 passes both records of
        // 5 and stops at 6 with an empty result. In an unsorted table this stop would miss fields
        // of the record that stand further on.
        if (qint32(FieldNumber(handle, kIdField)) != recordId) {
            break;
        }
        if (qint32(FieldNumber(handle, kFieldIdField)) == fieldId) {
            return db::GetField(handle, kValueField).toString();
        }
    }
    return {};
}

// Counted under a handle of its own, so a caller holding the table under its
// module handle keeps its table and current record.
QString CountTableRecords(int tableNumber)
{
    db::Handle handle = 0;
    // An empty table and one that does not open give the same text, so a caller cannot tell them
    // apart.
    if (!OpenTableByNumber(tableNumber, handle, OpenModeRead)) {
        return QStringLiteral("0");
    }
    const qint32 count = db::RecordCount(handle);
    db::CloseDatabase(handle);
    return QString::number(count);
}

// Takes over the handle, which is closed here and must not be used afterwards. A handle of 0, as
// the open functions return for an account ID of 0 or less, counts as no records.
qint32 CountAndClose(db::Handle handle)
{
    if (handle == 0) {
        return 0;
    }
    const qint32 count = db::RecordCount(handle);
    db::CloseDatabase(handle);
    return count;
}

}  // namespace

// transactionSet matters for Actions alone; the other kinds ignore it. OpenPersonalFieldsDatabase
// takes a 0 as no table to open.
int GetPersonalFieldsTableIndex(qint32 screenType, quint8 transactionSet)
{
    switch (screenType) {
    case kAccountsScreen:
        return TableNumber::CBAccountFields;
    case kVendorsScreen:
        return TableNumber::CBVendorFields;
    case kActionsScreen:
        return TransactionTableNumber(TableNumber::CBActionFields, transactionSet);
    case kCategoriesScreen:
        return TableNumber::CBCategoryFields;
    case kPersonsScreen:
        return TableNumber::CBPersonFields;
    default:
        return 0;
    }
}

bool OpenPersonalFieldsDatabase(int mode, quint8 transactionSet)
{
    const int table =
        GetPersonalFieldsTableIndex(Language().CurrentScreenType(), transactionSet);
    if (table == 0) {
        return false;
    }
    return OpenPersonalFieldsTable(mode, table);
}

bool OpenPersonalFieldsTable(int mode, int tableNumber)
{
    // The state has room for one handle: opening over it would lose the old handle with its table
    // still open. The old table is closed even if the new one then fails to open.
    ClosePersonalFieldsDatabase();
    return OpenTableByNumber(tableNumber, Lookups().PersonalFieldsHandle, mode);
}

void ClosePersonalFieldsDatabase()
{
    // A reference, so that the zero below reaches the shared state and a second close does
    // nothing.
    db::Handle& handle = Lookups().PersonalFieldsHandle;
    if (handle != 0) {
        db::CloseDatabase(handle);
    }
    handle = 0;
}

void SortPersonalFieldsDatabase()
{
    SortOpenTable(Lookups().PersonalFieldsHandle, PersonalFieldsSortKeys,
                  QStringLiteral("SortPersonalFieldsDatabase"), QStringLiteral("1"));
}

QString GetPersonalFieldValue(int tableNumber, qint32 recordId, qint32 fieldId, bool keepOpen)
{
    // Without keepOpen, a personal-field table that was open before is closed and replaced; with
    // it, tableNumber is not looked at.
    if (!keepOpen) {
        // For writing: the look-up sorts the table first.
        if (!OpenPersonalFieldsTable(OpenModeReadWrite, tableNumber)) {
            return {};
        }
        SortPersonalFieldsDatabase();
    }
    const db::Handle handle = Lookups().PersonalFieldsHandle;
    // Reached with 0 when keepOpen is passed while no table is open.
    if (handle == 0) {
        return {};
    }
    const QString value = FindFieldValue(handle, recordId, fieldId);
    if (!keepOpen) {
        ClosePersonalFieldsDatabase();
    }
    return value;
}

void CountPaymentsAndBalances(qint32& payments, qint32& balances)
{
    payments = 0;
    balances = 0;
    db::Handle accounts = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, accounts, OpenModeRead)) {
        return;
    }
    // The IDs are gathered first, so that Accounts is already closed when the tables of each
    // account are opened in turn.
    std::vector<qint32> accountIds;
    for (db::MoveFirst(accounts); !db::IsEOF(accounts); db::MoveNext(accounts)) {
        accountIds.push_back(qint32(FieldNumber(accounts, kAccountIdField)));
    }
    db::CloseDatabase(accounts);

    // Handles of our own, not the account cache's: counting neither evicts a
    // cached account nor moves the Payments screen's tables.
    for (const qint32 accountId : accountIds) {
        payments += CountAndClose(OpenPaymentsDatabase(accountId, OpenModeRead));
        balances += CountAndClose(OpenBalancesDatabase(accountId, OpenModeRead));
    }
}

QString CountActions()
{
    return CountTableRecords(
        TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet));
}

QString CountActionCategories()
{
    return CountTableRecords(
        TransactionTableNumber(TableNumber::ActionCategories, TransactionSetSelector::ActiveSet));
}

QString CountActionPersons()
{
    return CountTableRecords(
        TransactionTableNumber(TableNumber::ActionPersons, TransactionSetSelector::ActiveSet));
}

QString CountAccounts()
{
    return CountTableRecords(TableNumber::Accounts);
}

QString CountPersons()
{
    return CountTableRecords(TableNumber::Persons);
}

QString CountCategories()
{
    return CountTableRecords(TableNumber::Categories);
}

QString CountVendors()
{
    return CountTableRecords(TableNumber::UserVendors);
}
