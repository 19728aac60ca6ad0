#include "money/account_tables.h"

#include "datastore/table_access.h"
#include "datastore/table_damage.h"
#include "datastore/table_rebuild.h"
#include "datastore/table_schemas.h"
#include "foundation/error_report.h"
#include "money/account_tables_cache.h"
#include "platform/tablestore/group_abandon.h"

#include <exception>

namespace db = AFCoreDatabase;

namespace {

// Opens the table, first bringing it into being or into the current layout.
// A table is made with its sort keys, so it is in time order before its
// first record: an import's matches go through the index from the first line.
db::Handle OpenAccountTable(const QString& name, const QString& schema, const QString& keys, qint32 fieldCount,
                            int mode)
{
    db::Handle handle = 0;
    // A damaged table, or one lost from a folder in use, is neither read
    // nor made anew: its account's balance is unknown.
    if (IsTableDamaged(name)) {
        return 0;
    }
    if (OpenPDBFile(name, handle, mode, 0)) {
        if (db::FieldCount(handle) == fieldCount) {
            return handle;
        }
        if (!IsEarlierLayout(handle, schema)) {
            db::CloseDatabase(handle);
            NoteTableDamage(name, TableDamageKind::Foreign);
            return 0;
        }
        // The rebuild writes, whatever the caller asked for.
        if (!IsWritingMode(mode)) {
            db::CloseDatabase(handle);
            if (!OpenPDBFile(name, handle, OpenModeReadWrite, 0)) {
                return 0;
            }
        }
        QString fileName = name;
        RecreatePDBFile(fileName, schema, handle, 0);
        if (handle != 0) {
            db::CloseDatabase(handle);
        }
    } else {
        // A file that is there but does not open (damaged, or held by another
        // program) is left alone: creating would only make a second file
        // beside it under another name.
        if (db::LastOpenError() != db::ErrNoFile) {
            return 0;
        }
        QString fileName = name;
        handle = CreatePDBFile(fileName, schema, false);
        if (handle != 0) {
            db::SortTable(handle, keys);
        }
        // A writer goes on with the new table's own handle: closing it would
        // write the file once more only to open it again.
        if (handle != 0 && fileName == name && IsWritingMode(mode)) {
            return handle;
        }
        if (handle != 0) {
            db::CloseDatabase(handle);
        }
    }
    OpenPDBFile(name, handle, mode, 0);
    return handle;
}

// What an empty table is given when it is opened.
enum class EmptyTable {
    // An empty table made before tables had keys from their making takes
    // them, so a writer's first records go in order (a reader cannot).
    TakeKeys,
    // Left as it is, so that reading through a handle that may write
    // writes nothing.
    LeaveAsIs,
};

// A table with records is sorted by its keys on every open.
void KeepInOrder(db::Handle handle, const QString& keys, EmptyTable empty)
{
    db::MoveFirst(handle);
    if (db::RecordCount(handle) > 0 || (empty == EmptyTable::TakeKeys && !db::IsSortedBy(handle, keys))) {
        db::SortTable(handle, keys);
    }
}

void CreateIfMissing(const QString& name, const QString& schema, const QString& keys, qint32 fieldCount)
{
    const db::Handle handle = OpenAccountTable(name, schema, keys, fieldCount, OpenModeRead);
    if (handle != 0) {
        db::CloseDatabase(handle);
    }
}

}  // namespace

bool IsWritingMode(int mode)
{
    return (mode & 2) != 0;
}

qint32 IsInfoConfirmed(quint8 info)
{
    return (info & InfoConfirmed) != 0 ? 1 : 0;
}

bool IsRecordMarkedDeleted(db::Handle handle)
{
    return (db::RecordAttributes(handle) & db::AttrDeleted) != 0;
}

QString PaymentsTableFileName(qint32 accountId)
{
    return QStringLiteral("P") + QString::number(accountId);
}

QString BalancesTableFileName(qint32 accountId)
{
    return QStringLiteral("B") + QString::number(accountId);
}

bool AccountTablesDamaged(qint32 accountId)
{
    return IsTableDamaged(PaymentsTableFileName(accountId)) || IsTableDamaged(BalancesTableFileName(accountId));
}

db::Handle OpenPaymentsDatabase(qint32 accountId, int mode)
{
    // No account, no tables: an action without one has no payments.
    if (accountId <= 0) {
        return 0;
    }
    return OpenAccountTable(PaymentsTableFileName(accountId), PaymentsSchema, PaymentsSortKeys,
                            kPaymentFieldCount, mode);
}

db::Handle OpenBalancesDatabase(qint32 accountId, int mode)
{
    if (accountId <= 0) {
        return 0;
    }
    return OpenAccountTable(BalancesTableFileName(accountId), BalancesSchema, BalancesSortKeys,
                            kBalanceFieldCount, mode);
}

void SortPaymentsDatabase(db::Handle handle)
{
    KeepInOrder(handle, PaymentsSortKeys, EmptyTable::TakeKeys);
}

void SortBalancesDatabase(db::Handle handle)
{
    // Balances are read on every start with handles that may write.
    KeepInOrder(handle, BalancesSortKeys, EmptyTable::LeaveAsIs);
}

void CreateAccountTables(qint32 accountId)
{
    if (accountId <= 0) {
        return;
    }
    CreateIfMissing(PaymentsTableFileName(accountId), PaymentsSchema, PaymentsSortKeys, kPaymentFieldCount);
    CreateIfMissing(BalancesTableFileName(accountId), BalancesSchema, BalancesSortKeys, kBalanceFieldCount);
}

void CreateNewAccountTables(qint32 accountId)
{
    if (accountId <= 0) {
        return;
    }
    CloseAccountCacheSlot(accountId);
    SetAsideTablesOfNewAccount(accountId);
    CreateAccountTables(accountId);
}

void DeleteAccountTables(qint32 accountId, bool alsoBalances)
{
    CloseAccountCacheSlot(accountId);
    DeletePDBFile(PaymentsTableFileName(accountId), false);
    if (alsoBalances) {
        DeletePDBFile(BalancesTableFileName(accountId), false);
    }
}

bool ActionHasEditedPayments(bool useCache, const ActionRecord& action, qint32 accountId,
                             qint16& count, bool stopAtFirst)
{
    count = 0;
    if (action.ActionID == 0) {
        return false;
    }
    db::Handle handle = 0;
    if (useCache) {
        quint8 slot = 0;
        handle = GetPaymentsHandle(accountId, OpenModeRead, slot);
    } else {
        handle = OpenPaymentsDatabase(accountId, OpenModeRead);
    }
    if (handle == 0) {
        return false;
    }
    bool edited = false;
    if (db::FindFirst(handle, pfActionID, action.ActionID)) {
        do {
            if (IsRecordMarkedDeleted(handle) ||
                qint32(FieldNumber(handle, pfActionID)) != action.ActionID) {
                continue;
            }
            const auto info = quint8(FieldNumber(handle, pfPaymentInfo));
            if (IsInfoConfirmed(info) != 0 || IsFreeStatus(info)) {
                continue;
            }
            const quint8 status = PaymentStatus(info);
            if ((info & InfoFixed) != 0) {
                ++count;
                edited = true;
            } else if (status == StatusDateEdited || status == StatusAmountEdited ||
                       status == StatusDateAndAmountEdited) {
                edited = true;
            }
            if (edited && stopAtFirst) {
                break;
            }
        } while (db::MoveNext(handle));
    }
    if (!useCache) {
        db::CloseDatabase(handle);
    }
    return edited;
}

PaymentsCommitGroup::PaymentsCommitGroup(const QString& procedure) : procedure_(procedure)
{
    db::BeginCommitGroup();
}

PaymentsCommitGroup::~PaymentsCommitGroup() noexcept(false)
{
    if (std::uncaught_exceptions() > 0) {
        // The operation stopped part-way: none of it may reach a file, and
        // no second report is made.
        db::AbandonCommitGroup();
        return;
    }
    // A group that took effect but could not be made durable counts as
    // done: a power loss may cost the last commits, as it may any commit's.
    if (!db::EndCommitGroup() && !db::LastCommitGroupCounted()) {
        ErrorReport(procedure_, 100, QStringLiteral("Cound not update the account"), ReportRequest());
    }
}
