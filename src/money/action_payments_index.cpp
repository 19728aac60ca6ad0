#include "money/action_payments_index.h"

#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "platform/tablestore/content_generation.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace db = AFCoreDatabase;

namespace {

// Tables indexed at once; the least recently used goes.
constexpr std::size_t kMostTables = 64;

// A record of the index: its identifier and its PaymentTime, by which its
// place is found again.
struct Entry {
    qint32 record = 0;
    double time = 0;
};

struct TableIndex {
    quint64 generation = 0;
    std::unordered_map<qint32, std::vector<Entry>> recordsOfAction;
    std::unordered_map<qint32, qint32> actionOfRecord;
    quint64 lastUsed = 0;
};

struct State {
    std::map<QString, TableIndex> tables;
    quint64 uses = 0;
};

State& Indexes()
{
    static State state;
    return state;
}

void Add(TableIndex& index, qint32 recordId, qint32 actionId, double time)
{
    index.actionOfRecord[recordId] = actionId;
    index.recordsOfAction[actionId].push_back({recordId, time});
}

void Remove(TableIndex& index, qint32 recordId)
{
    const auto it = index.actionOfRecord.find(recordId);
    if (it == index.actionOfRecord.end()) {
        return;
    }
    std::vector<Entry>& records = index.recordsOfAction[it->second];
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [recordId](const Entry& e) { return e.record == recordId; }),
                  records.end());
    if (records.empty()) {
        index.recordsOfAction.erase(it->second);
    }
    index.actionOfRecord.erase(it);
}

// The current record added under its action.
void AddCurrent(db::Handle h, TableIndex& index)
{
    Add(index, db::CurrentRecordID(h), qint32(FieldNumber(h, pfActionID)), FieldNumber(h, pfPaymentTime));
}

void Build(db::Handle h, TableIndex& index)
{
    index.recordsOfAction.clear();
    index.actionOfRecord.clear();
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        AddCurrent(h, index);
    }
}

// Stands on the record: by identifier while the table's identifiers are
// indexed (a table written since it was read: an import's, a save's), else
// searched by its PaymentTime in a table kept in that order, then among the
// first records of that day. Going by identifier there would make the store
// build its identifier index again each time the table was left idle, a walk
// over every record; a day of more records than that (a large household's
// busy day, where each look-up would cost the day's length) goes by
// identifier, whose index then stays with the table. False when the record
// is gone.
bool GoToRecord(db::Handle h, bool inTimeOrder, qint32 recordId, double time)
{
    constexpr int kDayWalk = 32;
    if (db::RecordIDsIndexed(h)) {
        return db::GoToRecordID(h, recordId);
    }
    if (inTimeOrder && !std::isnan(time) && db::FindFirst(h, pfPaymentTime, time)) {
        int walked = 0;
        do {
            if (db::CurrentRecordID(h) == recordId) {
                return true;
            }
        } while (++walked < kDayWalk && db::MoveNext(h) && FieldNumber(h, pfPaymentTime) == time);
    }
    return db::GoToRecordID(h, recordId);
}

// The records the table's commits touched since the index was true, looked
// at again where their last change left them; false when the changes are
// not known.
bool Follow(db::Handle h, const QString& table, TableIndex& index)
{
    std::vector<db::RecordChange> changes;
    if (!db::LastRecordChangesSince(table, index.generation, changes)) {
        return false;
    }
    const bool inTimeOrder = PaymentsInTimeOrder(h);
    for (const db::RecordChange& change : changes) {
        const qint32 record = qint32(change.recordId);
        Remove(index, record);
        if (change.after && GoToRecord(h, inTimeOrder, record, change.keyAfter)) {
            AddCurrent(h, index);
        }
    }
    return true;
}

}  // namespace

bool ActionPaymentPositions(db::Handle payments, qint32 actionId, std::vector<qint32>& positions)
{
    positions.clear();
    if (payments == 0) {
        return false;
    }
    const QString table = db::TableKey(payments);
    const quint64 generation = db::TableGeneration(table);
    State& s = Indexes();
    auto found = s.tables.find(table);
    const bool isNew = found == s.tables.end();
    if (isNew) {
        if (s.tables.size() >= kMostTables) {
            s.tables.erase(std::min_element(s.tables.begin(), s.tables.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            }));
        }
        found = s.tables.emplace(table, TableIndex{}).first;
    }
    TableIndex& index = found->second;
    index.lastUsed = ++s.uses;
    if (isNew || (index.generation != generation && !Follow(payments, table, index))) {
        Build(payments, index);
    }
    index.generation = generation;
    // Each record's place now: the walk meets them in table order.
    if (const auto it = index.recordsOfAction.find(actionId); it != index.recordsOfAction.end()) {
        const bool inTimeOrder = PaymentsInTimeOrder(payments);
        for (const Entry& e : it->second) {
            if (GoToRecord(payments, inTimeOrder, e.record, e.time)) {
                positions.push_back(db::CurrentRecordIndex(payments));
            }
        }
    }
    std::sort(positions.begin(), positions.end());
    db::NoteKeptRead(table);
    return true;
}

void ForgetActionPaymentIndexes()
{
    Indexes() = State{};
}
