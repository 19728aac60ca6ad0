/*
 * Answers an action's sum from a per-account hash table, filled by one pass over the account's
 * payments. Of first drops everything if the folder or currency settings changed, then reads the
 * account if it is new or StillTrue rejects it, and finally looks up the action. ReadAccount
 * records which tables it read and their generations, and StillTrue later compares against that
 * record.
 */
#include "money/action_payment_sums.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/tablestore.h"

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

ActionPaymentSums& Kept()
{
    static ActionPaymentSums sums;
    return sums;
}

}  // namespace

// Returns a copy, so a later reread cannot change a result already handed out. An action without
// open payments gets the default: total 0, count 0, known.
ActionPaymentSum ActionPaymentSums::Of(const ActionRecord& action)
{
    const SettingsState& s = Settings();
    // Another folder's tables are other files: those read before stay
    // unchanged, so the folder itself is part of what the sums stand on.
    const Basis now{DataStore().DataFolder, s.SecondAmountCurrencyID, s.RatesSource, s.HomeCurrencyID};
    if (!(now == basis_)) {
        accounts_.clear();
        basis_ = now;
    }
    auto account = accounts_.find(action.AccountID);
    if (account == accounts_.end()) {
        account = accounts_.emplace(action.AccountID, Account{}).first;
        ReadAccount(action.AccountID, account->second);
    } else if (!StillTrue(account->second)) {
        ReadAccount(action.AccountID, account->second);
    } else {
        // What a read would have noted.
        for (const auto& table : account->second.tables) {
            db::NoteKeptRead(table.first);
        }
    }
    const ActionPaymentSum* sum = account->second.sums.Find(action.ActionID);
    return sum != nullptr ? *sum : ActionPaymentSum{};
}

// Reads no table and adds no account, so it does nothing until Of has read the action's account.
void ActionPaymentSums::Prefetch(const ActionRecord& action) const
{
    const auto account = accounts_.find(action.AccountID);
    if (account != accounts_.end()) {
        account->second.sums.Prefetch(action.ActionID);
    }
}

void ActionPaymentSums::SumsById::Prefetch(qint32 id) const
{
    // Home masks with the size minus 1, which for an empty array would give an index outside it.
    if (!cells_.empty()) {
        __builtin_prefetch(&cells_[Home(id)]);
    }
}

const ActionPaymentSum* ActionPaymentSums::SumsById::Find(qint32 id) const
{
    if (cells_.empty()) {
        return nullptr;
    }
    // Probes from the home cell and wraps by the mask: in 64 cells, 63 is followed by 0. The loop
    // ends because at least half the cells are unused.
    for (std::size_t i = Home(id);; i = (i + 1) & (cells_.size() - 1)) {
        const Cell& c = cells_[i];
        if (!c.used) {
            return nullptr;
        }
        if (c.id == id) {
            return &c.sum;
        }
    }
}

ActionPaymentSum& ActionPaymentSums::SumsById::operator[](qint32 id)
{
    // Keeps the array at most half full: 64 cells take 32 ids, and the next call grows them to
    // 128, even for an id already present. Growing moves the cells, so a returned reference holds
    // only until the next call.
    if (2 * (size_ + 1) > cells_.size()) {
        Grow();
    }
    for (std::size_t i = Home(id);; i = (i + 1) & (cells_.size() - 1)) {
        Cell& c = cells_[i];
        if (!c.used) {
            c.used = true;
            c.id = id;
            ++size_;
            return c.sum;
        }
        if (c.id == id) {
            return c.sum;
        }
    }
}

void ActionPaymentSums::SumsById::Grow()
{
    std::vector<Cell> old = std::move(cells_);
    cells_.assign(std::max<std::size_t>(64, 2 * old.size()), Cell{});
    // Reinserting through operator[] counts each id again, so the count must restart at 0. Ids are
    // placed anew because their home cell depends on the array's size.
    size_ = 0;
    for (const Cell& c : old) {
        if (c.used) {
            (*this)[c.id] = c.sum;
        }
    }
}

void ActionPaymentSums::SumsById::Clear()
{
    cells_ = {};
    size_ = 0;
}

bool ActionPaymentSums::StillTrue(Account& account) const
{
    const quint64 now = db::ContentGeneration();
    // An unchanged overall generation spares comparing the account's tables one by one. When it
    // has moved but these tables have not, the new value is stored so the next call takes this
    // short way.
    if (account.checkedAt == now) {
        return true;
    }
    if (!db::TablesUnchanged(account.tables)) {
        return false;
    }
    account.checkedAt = now;
    return true;
}

void ActionPaymentSums::ReadAccount(qint32 accountId, Account& account)
{
    ++accountsRead_;
    account.sums.Clear();
    // Must exist before the first table is opened, so that the payments, account and rate tables
    // read below are all noted in it.
    const db::TableReads reads;
    quint8 slot = 0;
    const db::Handle h = GetPaymentsHandle(accountId, OpenModeRead, slot);
    if (h != 0 && db::MoveFirst(h)) {
        // Keeps h open should the work below ask the cache for another account's table and need a
        // slot to reuse.
        const AccountTablesHold hold(accountId);
        const qint32 second = Settings().SecondAmountCurrencyID;
        // As SumActionPayments values one action's payments: in the
        // account's currency, converted into the second currency.
        Money().AccountCurrencyID = FindAccountCurrency(accountId);
        OpenConversionRates(Money().AccountCurrencyID, second);
        // A continue in this loop goes to the MoveNext condition, so skipped records still advance
        // the walk.
        do {
            if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
                continue;
            }
            const auto info = quint8(FieldNumber(h, pfPaymentInfo));
            if (IsFreeStatus(info) || IsInfoConfirmed(info) != 0) {
                continue;
            }
            // The reference serves this record only; a later record with a new action may grow the
            // array.
            ActionPaymentSum& sum = account.sums[qint32(FieldNumber(h, pfActionID))];
            if (!sum.Known) {
                continue;
            }
            // Only the fields the conversion reads: the descriptions of every
            // payment of the account would cost more than the sums.
            PaymentRecord p;
            p.PaymentInfo = info;
            p.PaymentTime = FieldNumber(h, pfPaymentTime);
            p.PaymentAmount = FieldNumber(h, pfPaymentAmount);
            p.OrigAmount = FieldNumber(h, pfOrigAmount);
            p.CurrencyID = qint32(FieldNumber(h, pfCurrencyID));
            // Most payments have no amount function: its length alone spares
            // building the text.
            if (db::TextFieldLength(h, pfAmountFunction) > 0) {
                p.AmountFunction = db::GetField(h, pfAmountFunction).toString();
            }
            double secondAmount = 0;
            double accountAmount = 0;
            bool ok = true;
            bool accountOk = false;
            // The conversion also yields the amount in the account's currency, which the sums do
            // not use.
            ConvertPaymentAmount(p, second, secondAmount, accountAmount, ok, accountOk);
            sum.Total += secondAmount;
            ++sum.Count;
            // If the second of three payments cannot be valued, Count ends at 2 and the third is
            // skipped by the Known test above.
            sum.Known = ok;
        } while (db::MoveNext(h));
        CloseConversionRates();
    }
    // Noted after the walk, when the rate tables used by the conversions are included too.
    account.tables = reads.Generations();
    account.checkedAt = db::ContentGeneration();
}

ActionPaymentSums& KeptActionPaymentSums()
{
    return Kept();
}

void ForgetKeptActionPaymentSums()
{
    // Assigns to the same static object, so references from KeptActionPaymentSums stay valid; the
    // count of accounts read also returns to 0.
    Kept() = ActionPaymentSums{};
}
