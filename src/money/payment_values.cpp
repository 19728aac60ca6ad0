#include "money/payment_values.h"

#include "datastore/settings_state.h"
#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/content_generation.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Accounts whose values are kept at once; the least recently used goes.
constexpr std::size_t kMostTables = 64;

struct Day {
    std::vector<double> values;  // in the table's order
    // The first payment that could not be valued (the walk stops there);
    // values holds the ones before it. -1: every one was valued.
    qint32 unknownAt = -1;
};

struct Key {
    QString table;
    qint32 accountCurrency = 0;
    qint32 ratesSource = 0;
    qint32 homeCurrency = 0;
    bool operator<(const Key& o) const
    {
        return std::tie(table, accountCurrency, ratesSource, homeCurrency) <
               std::tie(o.table, o.accountCurrency, o.ratesSource, o.homeCurrency);
    }
};

struct KeptValues {
    bool any = false;
    // Every payment dated from `from` to `to` is kept.
    double from = 0;
    double to = 0;
    // The payments table's generation the days are true for.
    quint64 generation = 0;
    // The other tables the values read (rates, series), each with its
    // generation then.
    std::vector<std::pair<QString, quint64>> others;
    std::map<double, Day> days;
    quint64 lastUsed = 0;
};

struct State {
    std::map<Key, KeptValues> kept;
    quint64 uses = 0;
    qint64 valued = 0;
};

State& Kept()
{
    static State state;
    return state;
}

// Values the payments dated from `from` to `to` into their days; false when
// a payment's date is not a number.
bool ValueRange(db::Handle h, double from, double to, std::map<double, Day>& days)
{
    if (from > to) {
        return true;
    }
    db::FindFirst(h, pfPaymentTime, from);
    // The walk is in date order: a day is looked up once, not per payment.
    auto day = days.end();
    for (; !db::IsEOF(h) && db::CurrentRecordIndex(h) >= 0; db::MoveNext(h)) {
        const double time = FieldNumber(h, pfPaymentTime);
        if (std::isnan(time)) {
            return false;
        }
        if (time > to) {
            break;
        }
        if (day == days.end() || day->first != time) {
            day = days.try_emplace(time).first;
        }
        if (day->second.unknownAt >= 0) {
            continue;
        }
        double value = 0;
        ++Kept().valued;
        if (CurrentPaymentValue(h, value)) {
            day->second.values.push_back(value);
        } else {
            day->second.unknownAt = qint32(day->second.values.size());
        }
    }
    return true;
}

void Reset(KeptValues& k)
{
    k.any = false;
    k.days.clear();
    k.others.clear();
}

void NoteOthers(KeptValues& k, const QString& table, const std::vector<std::pair<QString, quint64>>& read)
{
    for (const auto& [name, generation] : read) {
        if (name == table) {
            continue;
        }
        const auto it = std::find_if(k.others.begin(), k.others.end(),
                                     [&name](const auto& other) { return other.first == name; });
        if (it == k.others.end()) {
            k.others.emplace_back(name, generation);
        } else {
            it->second = generation;
        }
    }
}

// Brings the kept days up to the table's commits since they were valued;
// false when that cannot be told and everything is valued again.
bool FollowChanges(db::Handle h, const QString& table, KeptValues& k)
{
    std::set<double> changed;
    if (!db::ChangedKeysSince(table, k.generation, changed)) {
        return false;
    }
    // Only the days kept matter.
    const std::set<double> touched(changed.lower_bound(k.from), changed.upper_bound(k.to));
    for (const double day : touched) {
        k.days.erase(day);
        if (!ValueRange(h, day, day, k.days)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool KeptPaymentsAmount(db::Handle paymentsHandle, double fromDate, double toDate, double& sum, bool& ok)
{
    const MoneyState& m = Money();
    if (paymentsHandle == 0 || m.Conversion.active || std::isnan(fromDate) || std::isnan(toDate) ||
        !PaymentsInTimeOrder(paymentsHandle)) {
        return false;
    }
    if (fromDate > toDate) {
        // No day between: the walk adds nothing.
        sum = 0;
        ok = true;
        return true;
    }
    State& s = Kept();
    const Key key{db::TableKey(paymentsHandle), m.AccountCurrencyID, Settings().RatesSource,
                  Settings().HomeCurrencyID};
    auto found = s.kept.find(key);
    if (found == s.kept.end()) {
        if (s.kept.size() >= kMostTables) {
            s.kept.erase(std::min_element(s.kept.begin(), s.kept.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            }));
        }
        found = s.kept.emplace(key, KeptValues{}).first;
    }
    KeptValues& k = found->second;
    k.lastUsed = ++s.uses;

    const quint64 generation = db::TableGeneration(key.table);
    {
        const db::TableReads reads;
        // Each rate table the payments need is read once for the whole run.
        const RateTablePool rates;
        if (k.any && !db::TablesUnchanged(k.others)) {
            Reset(k);
        }
        if (k.any && generation != k.generation && !FollowChanges(paymentsHandle, key.table, k)) {
            Reset(k);
        }
        bool valued = true;
        if (!k.any) {
            valued = ValueRange(paymentsHandle, fromDate, toDate, k.days);
            k.from = fromDate;
            k.to = toDate;
            k.any = true;
        } else {
            if (fromDate < k.from) {
                valued = ValueRange(paymentsHandle, fromDate,
                                    std::nextafter(k.from, -std::numeric_limits<double>::infinity()), k.days);
                k.from = fromDate;
            }
            if (valued && toDate > k.to) {
                valued = ValueRange(paymentsHandle, std::nextafter(k.to, std::numeric_limits<double>::infinity()),
                                    toDate, k.days);
                k.to = toDate;
            }
        }
        NoteOthers(k, key.table, reads.Generations());
        // A table read again meanwhile (another process wrote it) leaves
        // days valued from two contents: none is kept.
        if (!valued || db::TableGeneration(key.table) != generation) {
            s.kept.erase(found);
            return false;
        }
        k.generation = generation;
    }
    // What a walk would have read, for the caches above that keep the
    // balance while those tables stay as they are.
    db::NoteKeptRead(key.table);
    for (const auto& other : k.others) {
        db::NoteKeptRead(other.first);
    }

    sum = 0;
    ok = true;
    for (auto it = k.days.lower_bound(fromDate); it != k.days.end() && it->first <= toDate; ++it) {
        for (const double value : it->second.values) {
            sum += value;
        }
        if (it->second.unknownAt >= 0) {
            ok = false;
            break;
        }
    }
    return true;
}

void ForgetKeptPaymentValues()
{
    Kept() = State{};
}

qint64 PaymentsValuedForKeeping()
{
    return Kept().valued;
}
