// The cache that keeps the payments and balances tables of up to 32 accounts
// open between operations, so that list painting, exports and recalculation
// do not open and close an account's files for every row.
//
// The cache owns the handles it gives out: callers never close them. A
// handle stays valid until CloseAccountTables, or until its slot is reused
// for another account. A slot is reused only when 32 accounts are open, and
// then the least recently asked-for slot that no running operation holds:
// a slot is held while its handle is the main window's PaymentsTableHandle
// or BalancesTableHandle, or while an AccountTablesHold of its account
// exists. An operation that keeps a cached handle while it asks for further
// accounts takes such a hold.
#pragma once

#include "platform/tablestore/tablestore.h"

// The account's payments table from the cache, opened into a slot (with the
// given mode) when it is not open yet. A table first opened for reading is
// opened again for writing when a writer asks for it; the earlier handle
// stays readable until the slot closes. slot receives the slot number.
AFCoreDatabase::Handle GetPaymentsHandle(qint32 accountId, int mode, quint8& slot);
// The same for the balances table, with the slot's last computed balance and
// its date (0 at 1950-01-01 when the table was opened here).
AFCoreDatabase::Handle GetBalancesHandle(qint32 accountId, int mode, double& lastBalance,
                                         double& lastBalanceDate, quint8& slot);
// The slot that holds the account, or count + 1 when none does.
quint8 FindCacheSlot(qint32 accountId);
// The slot to reuse when every slot is in use: the least recently used one
// that no running operation holds; 0 when every slot is held.
quint8 PickCacheSlot();
// Closes the slot's tables; the slot becomes empty.
void CloseCacheSlot(quint8 slot);
// Closes every slot; the cache becomes empty.
void CloseAccountTables();
// Closes the account's slot when it has one (before its files are deleted).
void CloseAccountCacheSlot(qint32 accountId);

// Keeps the account's slot from being reused while it exists.
class AccountTablesHold {
public:
    explicit AccountTablesHold(qint32 accountId);
    ~AccountTablesHold();
    AccountTablesHold(const AccountTablesHold&) = delete;
    AccountTablesHold& operator=(const AccountTablesHold&) = delete;

private:
    qint32 accountId_;
};
