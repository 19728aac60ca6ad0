// Program state owned by the money engine.
#pragma once

#include "foundation/dates.h"
#include "platform/tablestore/tablestore.h"

#include <QList>
#include <QString>

#include <deque>
#include <map>
#include <vector>

// 2039-12-31: how far schedules are generated (set by the main-window
// initialisation).
inline constexpr double PaymentHorizonDate = 51135;
// The number of accounts whose tables the cache keeps open.
inline constexpr int kAccountCacheSlots = 32;

// One account's tables held open by the cache.
struct AccountCacheSlot {
    qint32 account = 0;  // 0 when the slot is empty
    // 0 nothing open, 1 payments open, 2 balances open, 3 both.
    quint8 state = 0;
    AFCoreDatabase::Handle paymentsHandle = 0;
    AFCoreDatabase::Handle balancesHandle = 0;
    // The balance a caller last computed for this account, and its date.
    double lastBalance = 0;
    double lastBalanceDate = NoBalanceDate;

    // Whether each table was opened for writing.
    bool paymentsWritable = false;
    bool balancesWritable = false;
    // Read-only handles that a writer's request replaced; a caller may still
    // be reading through them, so they stay open until the slot closes.
    QList<AFCoreDatabase::Handle> retiredHandles;
    // When the slot was last asked for (a running count); the least recently
    // used slot is the one reused.
    quint64 lastUse = 0;
};

// The one pair conversion that may be open at a time (OpenConversionRates).
struct ConversionRatesState {
    qint32 fromCurrency = 0;
    qint32 toCurrency = 0;
    bool active = false;      // the currencies differ and neither is negative
    bool tableFound = false;  // the pair's table is open and holds a record
    bool multiply = false;    // from < to: amounts are multiplied by the stored rate
    QString tableName;
    AFCoreDatabase::Handle tableHandle = 0;
};

// Free payment records of one table known to a running schedule operation
// (FreeRecordScope): found by one scan of the table (complete) or freed by
// the operation itself. Each is checked again before it is reused.
struct FreeRecordPool {
    std::deque<qint32> recordIds;
    bool complete = false;
    // Payments a take-back released while a save is under way
    // (ResaveActionPayments): the new schedule overwrites them first, and
    // those it leaves are marked free at the end, so a payment that is
    // replaced is written once, not freed and written again.
    std::deque<qint32> releasedIds;
    AFCoreDatabase::Handle releasedHandle = 0;
};

struct MoneyState {
    // AccountTablesCache: slots 1 to count are in use (index 0 is not used).
    // The count stays at most 32 unless every slot is held by a running
    // operation when a further account is asked for.
    std::vector<AccountCacheSlot> CacheSlots = std::vector<AccountCacheSlot>(kAccountCacheSlots + 1);
    int CacheSlotCount = 0;
    quint64 CacheUseCounter = 0;
    // Accounts whose cache slot a running operation holds (AccountTablesHold),
    // with the number of holds.
    std::map<qint32, int> HeldAccounts;

    // The main window's handles of the payments and balances tables being
    // worked on, and the currency of the account whose amounts are summed.
    AFCoreDatabase::Handle PaymentsTableHandle = 0;
    AFCoreDatabase::Handle BalancesTableHandle = 0;
    qint32 AccountCurrencyID = 0;
    // Set by the main-window initialisation (2039-12-31 and True).
    double PaymentHorizon = 0;
    bool ReuseFreePayments = false;

    // Rate and series tables kept open by the look-ups during a run
    // (RateTablePool) or while the cache is in use, by file name.
    std::map<QString, AFCoreDatabase::Handle> KeptRateTables;
    int RatePoolDepth = 0;
    // The rate table opened by OpenRatesDatabase; 0 when closed.
    AFCoreDatabase::Handle RatesTableHandle = 0;
    ConversionRatesState Conversion;

    // While a FreeRecordScope exists: the free records of each payments
    // table the schedule operations touched, by table name.
    std::map<QString, FreeRecordPool> FreePools;
    // The pool last looked up and the handle it was looked up for.
    AFCoreDatabase::Handle LastPoolHandle = 0;
    FreeRecordPool* LastPool = nullptr;
    int FreeScopeDepth = 0;
    // The fraction the list progress bar last drew.
    float ListProgressDrawn = 0;
    // Set by ResaveActionPayments around its take-back.
    bool HoldTakenBackRecords = false;

    // The account whose payments the recalculation rebuilds; -1 all
    // accounts (set by the Options screen before it asks).
    qint32 RecalcAccountID = -1;
};

MoneyState& Money();
// Back to a fresh start: every table of the engine closed, the cache empty,
// no conversion open; the engine's services installed in the data store.
void ResetMoneyState();
// Closes every table the engine holds between operations: the account
// tables' cache, the kept rate tables, the main window's payments, balances
// and rates tables and the open conversion; their handles become 0.
void CloseMoneyTables();
