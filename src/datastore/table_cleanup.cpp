// Removal of records left without their parent, of the user's categories,
// and the per-account tables of every account.
#include "datastore/account_walk.h"
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"

#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Lowest identifier counted as a user's category: DeleteUserCategoryRecords deletes 1000 and above
// and keeps 999.
constexpr qint32 kFirstUserCategoryId = 1000;

}  // namespace

// Each line's field 0 is looked up in field 0 of the transaction table, and a line whose value is
// not found there is deleted. The search moves only the cursor of actions, so the walk over lines
// keeps its place.
void DeleteOrphanActionCategories()
{
    db::Handle actions = 0;
    db::Handle lines = 0;
    // Without the transaction table no line can be judged an orphan.
    if (!OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, 0), actions,
                           OpenModeRead)) {
        return;
    }
    if (OpenTableByNumber(TransactionTableNumber(TableNumber::ActionCategories, 0), lines,
                          OpenModeReadWrite)) {
        db::MoveFirst(lines);
        while (!db::IsEOF(lines)) {
            db::FindFirst(actions, 0, db::GetField(lines, 0));
            if (db::LastError(actions) == db::ErrNotFound) {
                db::DeleteRecord(lines);  // the next line becomes current
            } else {
                db::MoveNext(lines);
            }
        }
        db::CloseDatabase(lines);
    }
    db::CloseDatabase(actions);
}

void DeleteOrphanCategories()
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Categories, h, OpenModeReadWrite)) {
        return;
    }
    db::MoveFirst(h);
    while (!db::IsEOF(h)) {
        const qint32 fatherId = db::GetField(h, 3).toInt();
        if (fatherId == 0) {  // a root
            db::MoveNext(h);
            continue;
        }
        // The search for the father runs on this same handle and moves its cursor, so the place is
        // remembered and restored; otherwise the delete or the step on would start from the wrong
        // record.
        const qint32 recordId = db::CurrentRecordID(h);
        db::FindFirst(h, 0, fatherId);
        // Read before GoToRecordID, since a further call on the handle may replace the result of
        // the search.
        const bool orphan = db::LastError(h) == db::ErrNotFound;
        db::GoToRecordID(h, recordId);
        if (orphan) {
            db::DeleteRecord(h);  // the next record becomes current
        } else {
            db::MoveNext(h);
        }
    }
    db::CloseDatabase(h);
}

void DeleteUserCategoryRecords()
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Categories, h, OpenModeReadWrite)) {
        return;
    }
    // This buffer is shared through the data store: each record read overwrites what a caller had
    // in it.
    CategoryRecord& buffer = DataStore().CategoryBuffer;
    db::MoveFirst(h);
    while (!db::IsEOF(h)) {
        ReadRecordInto(h, buffer);
        if (buffer.CategoryID >= kFirstUserCategoryId) {
            db::DeleteRecord(h);
        } else {
            db::MoveNext(h);
        }
    }
    db::CloseDatabase(h);
}

// The identifiers are gathered and Accounts is closed before the first callback, so perAccount may
// open or change tables without disturbing this walk. If Accounts does not open, perAccount is not
// called.
void ForEachAccount(const std::function<void(qint32)>& perAccount)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return;
    }
    std::vector<qint32> accountIds;
    AccountRecord account;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        ReadRecordInto(h, account);
        accountIds.push_back(account.AccountID);
    }
    db::CloseDatabase(h);
    for (const qint32 id : accountIds) {
        perAccount(id);
    }
}

void CreateAllAccountTables()
{
    ForEachAccount([](qint32 accountId) { DataStoreServices().CreateAccountTables(accountId); });
}

// Accounts must still list the accounts when this runs, as one no longer there is not visited.
void DeleteAllAccountTables(bool alsoBalances)
{
    ForEachAccount([alsoBalances](qint32 accountId) {
        DataStoreServices().DeleteAccountTables(accountId, alsoBalances);
    });
}
