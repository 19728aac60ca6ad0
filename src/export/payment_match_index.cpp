#include "export/payment_match_index.h"

#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "money/balances.h"
#include "platform/tablestore/content_generation.h"

#include <bit>
#include <map>
#include <unordered_map>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// An amount as a key: equal doubles give equal keys (0 and -0 alike).
quint64 AmountKey(double amount)
{
    return std::bit_cast<quint64>(amount == 0 ? 0.0 : amount);
}

// Where an indexed record stands: its day and amount key.
struct Place {
    double day = 0;
    quint64 amount = 0;
};

struct Day {
    // Candidates by amount key, record identifiers in no particular order.
    std::unordered_map<quint64, std::vector<qint32>> byAmount;
};

struct TableIndex {
    quint64 generation = 0;
    qint32 accountCurrency = 0;
    std::map<double, Day> days;
    std::unordered_map<qint32, Place> places;
};

struct State {
    int depth = 0;
    std::map<QString, TableIndex> tables;
};

State& Index()
{
    static State state;
    return state;
}

// The current record read, when it may match a line at all.
bool ReadCandidate(db::Handle h, PaymentRecord& p)
{
    return !IsRecordMarkedDeleted(h) && ReadRecordInto(h, p) && !IsFreeStatus(p.PaymentInfo);
}

void Remove(TableIndex& index, qint32 record)
{
    const auto it = index.places.find(record);
    if (it == index.places.end()) {
        return;
    }
    const auto day = index.days.find(it->second.day);
    if (day != index.days.end()) {
        auto bucket = day->second.byAmount.find(it->second.amount);
        if (bucket != day->second.byAmount.end()) {
            std::erase(bucket->second, record);
            if (bucket->second.empty()) {
                day->second.byAmount.erase(bucket);
            }
        }
    }
    index.places.erase(it);
}

// The current record noted under its day, which the index holds.
void AddCurrent(db::Handle h, TableIndex& index, Day& day, double date)
{
    PaymentRecord p;
    if (!ReadCandidate(h, p)) {
        return;
    }
    const double value = PaymentMatchValue(p, index.accountCurrency);
    if (value != value) {
        return;  // equal to no amount
    }
    const qint32 record = db::CurrentRecordID(h);
    day.byAmount[AmountKey(value)].push_back(record);
    index.places[record] = {date, AmountKey(value)};
}

// One walk over the day's records.
Day& LoadDay(db::Handle h, TableIndex& index, double date)
{
    Day& day = index.days[date];
    if (db::FindFirst(h, pfPaymentTime, date)) {
        do {
            AddCurrent(h, index, day, date);
        } while (db::MoveNext(h) && FieldNumber(h, pfPaymentTime) == date);
    }
    return day;
}

// The records changed since the index was true, taken out and, on a day it
// holds, noted again as they are now (a record passOver names is left out);
// false when the changes are not known.
bool Follow(db::Handle h, const QString& table, TableIndex& index,
            const std::function<bool(qint32 recordId)>& passOver)
{
    std::vector<db::RecordChange> changes;
    if (!db::LastRecordChangesSince(table, index.generation, changes)) {
        return false;
    }
    for (const db::RecordChange& change : changes) {
        const qint32 record = qint32(change.recordId);
        Remove(index, record);
        if (!change.after || (passOver && passOver(record))) {
            continue;
        }
        const auto day = index.days.find(change.keyAfter);
        if (day != index.days.end() && db::GoToRecordID(h, record)) {
            AddCurrent(h, index, day->second, change.keyAfter);
        }
    }
    return true;
}

}  // namespace

double PaymentMatchValue(const PaymentRecord& p, qint32 accountCurrency)
{
    const bool planned = !UsesPaymentAmount(p.PaymentInfo) && p.AmountFunction.isEmpty() && accountCurrency != 0 &&
                         p.CurrencyID == accountCurrency;
    return planned ? p.OrigAmount : p.PaymentAmount;
}

bool MatchedByDocument(const PaymentRecord& payment, const QString& token)
{
    const qsizetype bar = payment.Reference.indexOf(QLatin1Char('|'));
    return bar >= 0 && payment.Reference.left(bar) == token;
}

PaymentMatchScope::PaymentMatchScope()
{
    ++Index().depth;
}

PaymentMatchScope::~PaymentMatchScope()
{
    if (--Index().depth == 0) {
        Index().tables.clear();
    }
}

bool PaymentMatchIndexApplies(db::Handle payments)
{
    return Index().depth > 0 && PaymentsInTimeOrder(payments);
}

bool FindIndexedMatchingPayment(db::Handle payments, PaymentRecord& payment, double date, double amount,
                                const QString& token, const std::function<bool(qint32 recordId)>& passOver,
                                qint32 accountCurrency)
{
    const QString table = db::TableKey(payments);
    TableIndex& index = Index().tables[table];
    const quint64 generation = db::TableGeneration(table);
    if (index.accountCurrency != accountCurrency ||
        (index.generation != generation && !Follow(payments, table, index, passOver))) {
        index = TableIndex{};
        index.accountCurrency = accountCurrency;
    }
    index.generation = generation;
    auto day = index.days.find(date);
    Day& found = day != index.days.end() ? day->second : LoadDay(payments, index, date);
    const auto bucket = found.byAmount.find(AmountKey(amount));
    if (bucket == found.byAmount.end()) {
        return false;
    }
    // The first in table order of those that match, as a walk over the day
    // would meet them.
    std::vector<qint32>& records = bucket->second;
    qint32 best = 0;
    qint32 bestPosition = -1;
    for (std::size_t i = 0; i < records.size();) {
        const qint32 record = records[i];
        if (passOver && passOver(record)) {
            index.places.erase(record);
            records[i] = records.back();
            records.pop_back();
            continue;
        }
        ++i;
        PaymentRecord p;
        if (!db::GoToRecordID(payments, record) || !ReadCandidate(payments, p) || p.PaymentTime != date ||
            PaymentMatchValue(p, accountCurrency) != amount) {
            continue;
        }
        if (MatchedByDocument(p, token)) {
            continue;
        }
        const qint32 position = db::CurrentRecordIndex(payments);
        if (bestPosition < 0 || position < bestPosition) {
            best = record;
            bestPosition = position;
            payment = p;
        }
    }
    return best != 0 && db::GoToRecordID(payments, best);
}
