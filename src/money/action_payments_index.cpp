#include "money/action_payments_index.h"

#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "platform/tablestore/content_generation.h"

#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace db = AFCoreDatabase;

namespace {

// Tables indexed at once; the least recently used goes.
constexpr std::size_t kMostTables = 64;

struct TableIndex {
    quint64 generation = 0;
    std::unordered_map<qint32, std::vector<qint32>> recordsOfAction;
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

void Add(TableIndex& index, qint32 recordId, qint32 actionId)
{
    index.actionOfRecord[recordId] = actionId;
    index.recordsOfAction[actionId].push_back(recordId);
}

void Remove(TableIndex& index, qint32 recordId)
{
    const auto it = index.actionOfRecord.find(recordId);
    if (it == index.actionOfRecord.end()) {
        return;
    }
    std::vector<qint32>& records = index.recordsOfAction[it->second];
    records.erase(std::remove(records.begin(), records.end(), recordId), records.end());
    if (records.empty()) {
        index.recordsOfAction.erase(it->second);
    }
    index.actionOfRecord.erase(it);
}

void Build(db::Handle h, TableIndex& index)
{
    index.recordsOfAction.clear();
    index.actionOfRecord.clear();
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        Add(index, db::CurrentRecordID(h), qint32(FieldNumber(h, pfActionID)));
    }
}

// The records the table's commits touched since the index was true, looked
// at again; false when the changes are not known.
bool Follow(db::Handle h, const QString& table, TableIndex& index)
{
    std::vector<db::RecordChange> changes;
    if (!db::RecordChangesSince(table, index.generation, changes)) {
        return false;
    }
    std::unordered_set<qint32> touched;
    for (const db::RecordChange& c : changes) {
        touched.insert(qint32(c.recordId));
    }
    for (const qint32 record : touched) {
        Remove(index, record);
        if (db::GoToRecordID(h, record)) {
            Add(index, record, qint32(FieldNumber(h, pfActionID)));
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
        for (const qint32 record : it->second) {
            if (db::GoToRecordID(payments, record)) {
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
