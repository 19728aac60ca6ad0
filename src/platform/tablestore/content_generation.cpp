/*
 * Keeps one process-wide change counter and, for each table key, the counter's value at its last
 * noted change with a bounded log of single record changes. Writers raise the counter; a caller
 * holding a computed value compares generations, or asks for the changes since its own generation
 * and starts anew when the answer is false. Reads take another path: NoteTableRead hands the table
 * to the TableReads objects in being, whose Generations yields the pairs that TablesUnchanged
 * checks later. All of it lives in globals without a lock, so calls must not overlap between
 * threads.
 */
#include "platform/tablestore/content_generation.h"

#include "platform/tablestore/table_image.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace AFCoreDatabase {

namespace {

// Record changes kept per table: enough for the changes between two
// screen paints, bounded so that a long session of writes stays small.
constexpr std::size_t kMostChangesKept = 4096;

struct TableChanges {
    quint64 generation = 0;  // of the last change
    // Changes up to this generation are not known one by one.
    quint64 knownAfter = 0;
    // Ascending by generation, as each entry is appended under a freshly raised counter; the
    // binary search in RecordChangesSince relies on it.
    std::vector<std::pair<quint64, RecordChange>> changes;
};

// Starts above 0, so that 0 from TableGeneration can only mean that no change was noted.
quint64 g_contentGeneration = 1;
// Per table key. Bounded by the table files this process ever changed.
QHash<QString, TableChanges> g_tables;
// Not owned: each reader enters itself when constructed and leaves when destroyed.
std::vector<TableReads*> g_readers;
// The image every reader in being has noted last: a walk's calls on one
// table skip the readers.
const void* g_lastNoted = nullptr;

}  // namespace

// Moves the total alone: no table's generation changes, so TablesUnchanged still holds.
void NoteContentChange()
{
    ++g_contentGeneration;
}

void NoteContentChange(const QString& tableKey)
{
    ++g_contentGeneration;
    TableChanges& t = g_tables[tableKey];
    t.generation = g_contentGeneration;
    // Any older generation now gets false from RecordChangesSince, while a caller already at this
    // one gets true and an empty list.
    t.knownAfter = g_contentGeneration;
    t.changes.clear();
}

void NoteRecordChange(const QString& tableKey, const RecordChange& change)
{
    ++g_contentGeneration;
    TableChanges& t = g_tables[tableKey];
    t.generation = g_contentGeneration;
    t.changes.emplace_back(g_contentGeneration, change);
    // The 4097th entry drops the oldest 2048 and leaves 2049, so the costly erase comes rarely.
    // The generation of the last entry dropped is read before the erase invalidates the iterator.
    if (t.changes.size() > kMostChangesKept) {
        const auto dropped = t.changes.begin() + std::ptrdiff_t(kMostChangesKept / 2);
        t.knownAfter = std::prev(dropped)->first;
        t.changes.erase(t.changes.begin(), dropped);
    }
}

quint64 ContentGeneration()
{
    return g_contentGeneration;
}

quint64 TableGeneration(const QString& tableKey)
{
    const auto it = g_tables.constFind(tableKey);
    return it != g_tables.cend() ? it->generation : 0;
}

bool RecordChangesSince(const QString& tableKey, quint64 generation, std::vector<RecordChange>& changes)
{
    changes.clear();
    const auto it = g_tables.constFind(tableKey);
    if (it == g_tables.cend()) {
        return true;
    }
    // Equal is still answerable, since only changes up to and including knownAfter are lost.
    if (it->knownAfter > generation) {
        return false;
    }
    // Kept in the order they came: those after the generation are a tail.
    const auto first = std::upper_bound(it->changes.begin(), it->changes.end(), generation,
                                        [](quint64 g, const auto& change) { return g < change.first; });
    for (auto at = first; at != it->changes.end(); ++at) {
        changes.push_back(at->second);
    }
    return true;
}

bool LastRecordChangesSince(const QString& tableKey, quint64 generation, std::vector<RecordChange>& changes)
{
    std::vector<RecordChange> all;
    changes.clear();
    if (!RecordChangesSince(tableKey, generation, all)) {
        return false;
    }
    std::unordered_set<quint32> seen;
    // Going backwards, the first sight of a record is its last change: records 5, 7, 5 are
    // gathered as 5, 7 and reversed to 7, 5.
    for (auto at = all.rbegin(); at != all.rend(); ++at) {
        if (seen.insert(at->recordId).second) {
            changes.push_back(*at);
        }
    }
    std::reverse(changes.begin(), changes.end());
    return true;
}

bool TablesUnchanged(const std::vector<std::pair<QString, quint64>>& generations)
{
    return std::all_of(generations.begin(), generations.end(),
                       [](const auto& table) { return TableGeneration(table.first) == table.second; });
}

TableReads::TableReads()
{
    g_readers.push_back(this);
    // The new reader has noted nothing yet; without this, a table noted just before would be
    // skipped for it.
    g_lastNoted = nullptr;
}

TableReads::~TableReads()
{
    g_lastNoted = nullptr;
    g_readers.erase(std::remove(g_readers.begin(), g_readers.end(), this), g_readers.end());
}

std::vector<std::pair<QString, quint64>> TableReads::Generations() const
{
    std::vector<std::pair<QString, quint64>> out;
    out.reserve(keys_.size());
    for (const QString& key : keys_) {
        out.emplace_back(key, TableGeneration(key));
    }
    return out;
}

void TableReads::Note(const void* image, const QString& tableKey)
{
    // A walk reads one table call after call.
    if (image != nullptr && image == lastImage_) {
        return;
    }
    lastImage_ = image;
    if (std::find(keys_.begin(), keys_.end(), tableKey) == keys_.end()) {
        keys_.push_back(tableKey);
    }
}

void TableReads::Forget(const void* image)
{
    if (lastImage_ == image) {
        lastImage_ = nullptr;
    }
}

void NoteTableRead(const void* image, const QString& tableKey)
{
    if (image != nullptr && image == g_lastNoted) {
        return;
    }
    for (TableReads* reads : g_readers) {
        reads->Note(image, tableKey);
    }
    g_lastNoted = image;
}

bool ChangedKeysSince(const QString& tableKey, quint64 generation, std::set<double>& keys)
{
    keys.clear();
    std::vector<RecordChange> changes;
    if (!RecordChangesSince(tableKey, generation, changes)) {
        return false;
    }
    // A record whose key went from 3 to 8 gives both, as values kept for either key are affected.
    for (const RecordChange& c : changes) {
        if (c.before) {
            keys.insert(c.keyBefore);
        }
        if (c.after) {
            keys.insert(c.keyAfter);
        }
    }
    return true;
}

void NoteKeptRead(const QString& tableKey)
{
    // Without an image neither shortcut applies, so each reader checks the key itself.
    NoteTableRead(nullptr, tableKey);
}

bool TableReadsActive()
{
    return !g_readers.empty();
}

// Must run before the address can be used again, or a new image there would pass for the one
// already noted and its table would be missed.
void ImageGone(const void* image)
{
    if (g_lastNoted == image) {
        g_lastNoted = nullptr;
    }
    for (TableReads* reads : g_readers) {
        reads->Forget(image);
    }
}

}  // namespace AFCoreDatabase
