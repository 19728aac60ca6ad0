/*
 * Serves table handles from slots numbered from 1, with 0 meaning no slot. A request goes through
 * SlotForAccount, which finds the account's slot or has TakeSlot assign one, and then opens the
 * table only if the slot's state lacks it. The state is 0 for nothing open, 1 for payments, 2 for
 * balances and 3 for both. The slots, their count, the use counter and the holds live in Money(),
 * so the functions here share them.
 */
#include "money/account_tables_cache.h"

#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/rates.h"

namespace db = AFCoreDatabase;

namespace {

// Retired handles count as well: after a reopening for writing, the main window may still be using
// the earlier handle. Handle 0 stands for no table and matches no slot.
bool SlotHasHandle(const AccountCacheSlot& s, db::Handle handle)
{
    if (handle == 0) {
        return false;
    }
    return s.paymentsHandle == handle || s.balancesHandle == handle ||
           s.retiredHandles.contains(handle);
}

bool IsSlotHeld(const AccountCacheSlot& s)
{
    const MoneyState& m = Money();
    return m.HeldAccounts.count(s.account) != 0 || SlotHasHandle(s, m.PaymentsTableHandle) ||
           SlotHasHandle(s, m.BalancesTableHandle);
}

// A slot for an account not in the cache: an empty one among those in use, a
// further one while fewer than 32 are in use, else the one PickCacheSlot
// chooses, emptied first. When every slot is held the cache grows past 32
// rather than close a table that an operation is still using.
quint8 TakeSlot(qint32 accountId)
{
    MoneyState& m = Money();
    quint8 slot = 0;
    for (int i = 1; i <= m.CacheSlotCount; ++i) {
        // Both tests are needed: a slot whose table failed to open has state 0 but still belongs
        // to its account, which finds it again and retries. Empty slots below the count are left
        // by CloseAccountCacheSlot.
        if (m.CacheSlots[i].account == 0 && m.CacheSlots[i].state == 0) {
            slot = quint8(i);
            break;
        }
    }
    if (slot == 0 && m.CacheSlotCount < kAccountCacheSlots) {
        slot = quint8(++m.CacheSlotCount);
    }
    if (slot == 0) {
        slot = PickCacheSlot();
        if (slot != 0) {
            CloseCacheSlot(slot);
        }
    }
    // Slot numbers are quint8, so growth ends at 255; past that the caller gets 0 and no handle.
    if (slot == 0 && m.CacheSlotCount < 255) {
        slot = quint8(++m.CacheSlotCount);
        if (int(m.CacheSlots.size()) <= slot) {
            m.CacheSlots.resize(slot + 1);
        }
    }
    if (slot != 0) {
        m.CacheSlots[slot].account = accountId;
    }
    return slot;
}

quint8 SlotForAccount(qint32 accountId)
{
    // A slot is found by its account: one for no account would never be
    // found again, and each asking would take another.
    if (accountId <= 0) {
        return 0;
    }
    const quint8 slot = FindCacheSlot(accountId);
    // FindCacheSlot answers a miss with count + 1, so a number within the count is a hit.
    return slot <= Money().CacheSlotCount ? slot : TakeSlot(accountId);
}

void CloseIfOpen(db::Handle handle)
{
    if (handle != 0) {
        db::CloseDatabase(handle);
    }
}

}  // namespace

quint8 FindCacheSlot(qint32 accountId)
{
    const MoneyState& m = Money();
    for (int i = 1; i <= m.CacheSlotCount; ++i) {
        // Empty slots carry account 0, so a search for account 0 must not match them.
        if (m.CacheSlots[i].account == accountId && accountId != 0) {
            return quint8(i);
        }
    }
    return quint8(m.CacheSlotCount + 1);
}

quint8 PickCacheSlot()
{
    const MoneyState& m = Money();
    quint8 best = 0;
    for (int i = 1; i <= m.CacheSlotCount; ++i) {
        const AccountCacheSlot& s = m.CacheSlots[i];
        if (IsSlotHeld(s)) {
            continue;
        }
        // With last uses 7, 3 and 5 and slot 2 held, slot 1 is taken first, slot 2 is skipped, and
        // slot 3 wins because 5 is less than 7.
        if (best == 0 || s.lastUse < m.CacheSlots[best].lastUse) {
            best = quint8(i);
        }
    }
    return best;
}

db::Handle GetPaymentsHandle(qint32 accountId, int mode, quint8& slot)
{
    MoneyState& m = Money();
    slot = SlotForAccount(accountId);
    if (slot == 0) {
        return 0;
    }
    // Taken only after SlotForAccount, which may resize CacheSlots and so move its elements.
    AccountCacheSlot& s = m.CacheSlots[slot];
    s.lastUse = ++m.CacheUseCounter;
    if (s.state == 1 || s.state == 3) {
        if (IsWritingMode(mode) && !s.paymentsWritable) {
            const db::Handle writable = OpenPaymentsDatabase(accountId, mode);
            if (writable != 0) {
                // The read handle is retired, not closed, since earlier callers may still be
                // reading through it. If the writable open fails, the slot keeps the read handle
                // and returns it.
                s.retiredHandles.append(s.paymentsHandle);
                s.paymentsHandle = writable;
                s.paymentsWritable = true;
            }
        }
        return s.paymentsHandle;
    }
    const db::Handle handle = OpenPaymentsDatabase(accountId, mode);
    if (handle != 0) {
        s.paymentsHandle = handle;
        s.paymentsWritable = IsWritingMode(mode);
        // Only states 0 and 2 reach this line: 0 becomes 1, and 2 (balances already open) becomes
        // 3.
        s.state = s.state == 0 ? 1 : 3;
    }
    return handle;
}

db::Handle GetBalancesHandle(qint32 accountId, int mode, double& lastBalance,
                             double& lastBalanceDate, quint8& slot)
{
    MoneyState& m = Money();
    slot = SlotForAccount(accountId);
    if (slot == 0) {
        lastBalance = 0;
        lastBalanceDate = NoBalanceDate;
        return 0;
    }
    AccountCacheSlot& s = m.CacheSlots[slot];
    s.lastUse = ++m.CacheUseCounter;
    if (s.state == 2 || s.state == 3) {
        if (IsWritingMode(mode) && !s.balancesWritable) {
            const db::Handle writable = OpenBalancesDatabase(accountId, mode);
            if (writable != 0) {
                s.retiredHandles.append(s.balancesHandle);
                s.balancesHandle = writable;
                s.balancesWritable = true;
            }
        }
    } else {
        // Reset before opening, so a failed open also reports a balance of 0 at NoBalanceDate.
        s.lastBalance = 0;
        s.lastBalanceDate = NoBalanceDate;
        const db::Handle handle = OpenBalancesDatabase(accountId, mode);
        if (handle != 0) {
            s.balancesHandle = handle;
            s.balancesWritable = IsWritingMode(mode);
            s.state = s.state == 0 ? 2 : 3;
        }
    }
    lastBalance = s.lastBalance;
    lastBalanceDate = s.lastBalanceDate;
    return (s.state == 2 || s.state == 3) ? s.balancesHandle : 0;
}

// Closes without asking whether the slot is held; only PickCacheSlot respects holds. The final
// reset clears the account and the state, which lets TakeSlot use the slot again.
void CloseCacheSlot(quint8 slot)
{
    MoneyState& m = Money();
    if (slot == 0 || slot >= m.CacheSlots.size()) {
        return;
    }
    AccountCacheSlot& s = m.CacheSlots[slot];
    if (s.state == 2 || s.state == 3) {
        CloseIfOpen(s.balancesHandle);
    }
    if (s.state == 1 || s.state == 3) {
        CloseIfOpen(s.paymentsHandle);
    }
    for (const db::Handle handle : s.retiredHandles) {
        CloseIfOpen(handle);
    }
    s = AccountCacheSlot{};
}

void CloseAccountTables()
{
    MoneyState& m = Money();
    for (int i = 1; i <= m.CacheSlotCount; ++i) {
        CloseCacheSlot(quint8(i));
    }
    m.CacheSlotCount = 0;
    // The rate tables read while the cache was in use go with it, unless a
    // run of look-ups still needs them.
    if (m.RatePoolDepth == 0) {
        CloseKeptRateTables();
    }
}

void CloseAccountCacheSlot(qint32 accountId)
{
    const quint8 slot = FindCacheSlot(accountId);
    if (slot <= Money().CacheSlotCount) {
        CloseCacheSlot(slot);
    }
}

AccountTablesHold::AccountTablesHold(qint32 accountId) : accountId_(accountId)
{
    // Holds of one account are counted: two nested holds make 2, and the account stays held until
    // both are gone.
    ++Money().HeldAccounts[accountId_];
}

AccountTablesHold::~AccountTablesHold()
{
    auto& held = Money().HeldAccounts;
    const auto it = held.find(accountId_);
    // The entry must go when its count reaches 0, because IsSlotHeld tests only whether the
    // account is present.
    if (it != held.end() && --it->second <= 0) {
        held.erase(it);
    }
}
