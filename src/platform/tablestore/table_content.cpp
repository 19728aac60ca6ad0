#include "platform/tablestore/table_content.h"

#include "platform/tablestore/field_value.h"
#include "platform/tablestore/record_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace AFCoreDatabase {

namespace {
uint64_t g_lastContentVersion = 0;  // the store runs on one thread

// An unsigned key that orders as CompareNumbers does: -0 as 0, every NaN
// equal and after every number.
uint64_t NumberSortKey(double value)
{
    if (value != value) {
        return ~uint64_t(0);
    }
    if (value == 0) {
        value = 0;
    }
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
}

// Stable sort of slots by their keys, a byte at a time from the lowest;
// bytes every key shares cost nothing.
template <typename Key>
void RadixSort(std::vector<Key>& keys, std::vector<uint32_t>& order)
{
    constexpr size_t kBytes = sizeof(Key);
    const size_t n = keys.size();
    std::array<std::array<uint32_t, 256>, kBytes> counts{};
    for (const Key k : keys) {
        for (size_t b = 0; b < kBytes; ++b) {
            ++counts[b][(k >> (8 * b)) & 0xff];
        }
    }
    std::vector<Key> keysOut;
    std::vector<uint32_t> orderOut;
    for (size_t b = 0; b < kBytes; ++b) {
        std::array<uint32_t, 256>& c = counts[b];
        if (std::any_of(c.begin(), c.end(), [n](uint32_t x) { return x == n; })) {
            continue;
        }
        uint32_t sum = 0;
        for (uint32_t& x : c) {
            const uint32_t here = x;
            x = sum;
            sum += here;
        }
        keysOut.resize(n);
        orderOut.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t to = c[(keys[i] >> (8 * b)) & 0xff]++;
            keysOut[to] = keys[i];
            orderOut[to] = order[i];
        }
        keys.swap(keysOut);
        order.swap(orderOut);
    }
}

// The same for 64-bit keys. Keys that differ only within four adjacent bytes
// (dates without a time of day do) are sorted as 32-bit keys: the sort then
// touches a third less memory, and fresh memory is what costs most.
void RadixSortByKey(std::vector<uint64_t>&& keys, std::vector<uint32_t>& order)
{
    uint64_t differ = 0;
    for (const uint64_t k : keys) {
        differ |= k ^ keys[0];
    }
    if (differ == 0) {
        return;  // all equal: a stable sort moves nothing
    }
    const int low = std::countr_zero(differ) / 8 * 8;
    if (std::bit_width(differ) - low > 32) {
        RadixSort(keys, order);
        return;
    }
    std::vector<uint32_t> narrow(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        narrow[i] = uint32_t(keys[i] >> low);
    }
    std::vector<uint64_t>().swap(keys);
    RadixSort(narrow, order);
}
}  // namespace

uint64_t NewContentVersion()
{
    return ++g_lastContentVersion;
}

const IdSlotMap& TableContent::Ids() const
{
    if (!idsBuilt_) {
        const uint32_t count = order_.Size();
        slotOfId_.Reserve(count);
        for (uint32_t s = 0; s < count; ++s) {
            // A trusted file has no identifier twice; should one appear, the
            // first keeps it and nothing breaks.
            const uint32_t id = lazyCount_ != 0 ? ReadRecordListEntry(lazyList_ + size_t(s) * kRecordEntrySize).id
                                                : slots_[s].id;
            if (id != 0) {
                slotOfId_.Insert(id, s);
            }
        }
        idsBuilt_ = true;
    }
    return slotOfId_;
}

IdSlotMap& TableContent::Ids()
{
    std::as_const(*this).Ids();
    return slotOfId_;
}

uint32_t TableContent::PositionOfId(uint32_t id) const
{
    return order_.PositionOf(*Ids().Find(id));
}

uint32_t TableContent::FileOffset(uint32_t slot) const
{
    return slot < lazyCount_ ? ReadRecordListEntry(lazyList_ + size_t(slot) * kRecordEntrySize).offset
                             : uint32_t(lazyFileSize_);
}

RecordRef TableContent::FileRecord(uint32_t slot) const
{
    const RecordListEntry entry = ReadRecordListEntry(lazyList_ + size_t(slot) * kRecordEntrySize);
    const uint32_t offset = entry.offset;
    RecordRef r{lazyFile_ + offset, FileOffset(slot + 1) - offset, entry.id, entry.attributes};
    if (!Readable(r.data, r.size, offset)) {
        r.data = zeroRecord_.get();
        r.size = uint32_t(schema.FixedSize());
    }
    return r;
}

bool TableContent::Readable(const char* data, uint32_t size, uint32_t offset) const
{
    // Texts are read in place as UTF-16, which needs even addresses; only a
    // file made to look whole has a record at an odd offset or one that
    // does not match its schema, and it reads as zeros rather than past its end.
    return offset % 2 == 0 && ValidateRecord(schema, data, size);
}

template <typename Visit>
void TableContent::ScanFileRecords(Visit&& visit) const
{
    if (!lazyBuffer_->Mapped()) {
        for (uint32_t s = 0; s < lazyCount_; ++s) {
            visit(s, FileRecord(s).data);
        }
        return;
    }
    // On the stack, whose pages are in use already: fresh memory costs more
    // than the copy; large enough that a read call costs little per record.
    constexpr uint32_t kChunk = uint32_t(32) << 10;
    alignas(8) char chunk[kChunk];
    uint32_t s = 0;
    while (s < lazyCount_) {
        // An even start keeps each record's texts as aligned as in the file.
        const uint32_t from = FileOffset(s) & ~uint32_t(1);
        uint32_t end = s;
        while (end < lazyCount_ && FileOffset(end + 1) - from <= kChunk) {
            ++end;
        }
        if (end == s || !lazyBuffer_->CopyOut(from, FileOffset(end) - from, chunk)) {
            visit(s, FileRecord(s).data);  // larger than the buffer
            ++s;
            continue;
        }
        for (uint32_t offset = FileOffset(s); s < end; ++s) {
            const uint32_t next = FileOffset(s + 1);
            const char* data = chunk + (offset - from);
            visit(s, Readable(data, next - offset, offset) ? data : zeroRecord_.get());
            offset = next;
        }
    }
}

void TableContent::Materialize()
{
    if (lazyCount_ == 0) {
        return;
    }
    slots_.clear();
    slots_.resize(lazyCount_);
    for (uint32_t s = 0; s < lazyCount_; ++s) {
        const RecordRef r = FileRecord(s);
        StoredRecord& slot = slots_[s];
        slot.id = r.id;
        slot.attributes = r.attributes;
        slot.size = r.size;
        if (r.data == zeroRecord_.get()) {
            slot.own = std::make_unique<char[]>(r.size);  // zeroed
            slot.data = slot.own.get();
        } else {
            slot.data = r.data;
        }
    }
    lazyCount_ = 0;
    Touch();
}

bool TableContent::NumberOutsideField(int field, double value) const
{
    if (field < 0 || size_t(field) >= bounds_.size() || !bounds_[size_t(field)].known) {
        return false;
    }
    const NumberBounds& b = bounds_[size_t(field)];
    return value < b.low || value > b.high;
}

void TableContent::NoteFieldBounds(int field, double low, double high) const
{
    if (field < 0 || field >= schema.FieldCount() || schema.Field(field).type == FieldType::String) {
        return;
    }
    if (bounds_.size() != size_t(schema.FieldCount())) {
        bounds_.assign(size_t(schema.FieldCount()), NumberBounds{});
    }
    bounds_[size_t(field)] = {true, low, high};
}

void TableContent::WidenBounds(const char* data)
{
    for (size_t field = 0; field < bounds_.size(); ++field) {
        NumberBounds& b = bounds_[field];
        if (!b.known) {
            continue;
        }
        const double v = NumericField(schema, data, int(field));
        if (v == v) {
            b.low = std::min(b.low, v);
            b.high = std::max(b.high, v);
        }
    }
}

void TableContent::ReleaseFilePages() const
{
    for (const auto& buffer : buffers_) {
        buffer->ReleasePages();
    }
}

void TableContent::ReleaseMemory()
{
    ReleaseFilePages();
    if (lazyCount_ != 0 && !verifyLoad_) {
        slotOfId_.Clear();
        idsBuilt_ = false;
    }
}

void TableContent::AdoptFileRecords(const char* list, const ByteBuffer& file, uint32_t count)
{
    lazyList_ = list;
    lazyFile_ = file.data();
    lazyFileSize_ = file.size();
    lazyBuffer_ = &file;
    lazyCount_ = count;
    zeroRecord_ = std::make_unique<char[]>(std::max<size_t>(schema.FixedSize(), 1));  // zeroed
    bounds_.clear();
    Touch();
}

uint32_t TableContent::NewSlot()
{
    if (!freeSlots_.empty()) {
        const uint32_t s = freeSlots_.back();
        freeSlots_.pop_back();
        return s;
    }
    slots_.emplace_back();
    return static_cast<uint32_t>(slots_.size() - 1);
}

void TableContent::BeginLoad(uint32_t count, bool verify)
{
    bounds_.clear();
    verifyLoad_ = verify;
    idsBuilt_ = verify;
    slots_.reserve(count);
    if (verify) {
        slotOfId_.Reserve(count);
    }
}

bool TableContent::AppendLoaded(uint32_t id, uint8_t attributes, const char* data, uint32_t size)
{
    const uint32_t s = uint32_t(slots_.size());
    if (verifyLoad_ && !slotOfId_.Insert(id, s)) {
        return false;
    }
    slots_.emplace_back();
    StoredRecord& r = slots_[s];
    r.id = id;
    r.attributes = attributes;
    r.size = size;
    if (reinterpret_cast<uintptr_t>(data) % 2 != 0) {
        // Texts are read in place as UTF-16, which needs even addresses.
        r.own = std::make_unique<char[]>(size);
        std::copy(data, data + size, r.own.get());
        r.data = r.own.get();
    } else {
        r.data = data;
    }
    return true;
}

void TableContent::FinishLoad()
{
    Touch();
    // Slots were filled in file order, so the order is the identity.
    order_.AssignIdentity(lazyCount_ != 0 ? lazyCount_ : uint32_t(slots_.size()));
    if (!verifyLoad_ || sortKeys.empty()) {
        return;
    }
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        if (CompareRecords(schema, sortKeys, slots_[i - 1].data, slots_[i].data) > 0) {
            Reorder();
            return;
        }
    }
}

uint32_t TableContent::InsertPosition(const char* data, int64_t near) const
{
    const uint32_t size = order_.Size();
    if (sortKeys.empty()) {
        return size;
    }
    if (near < 0 || near >= size) {
        return order_.PartitionPoint([&](uint32_t slot) {
            return CompareRecords(schema, sortKeys, Slot(slot).data, data) <= 0;
        });
    }
    // Galloping from near: records written one after another mostly go a
    // few places apart, so this touches a handful of neighbouring records
    // where a search from scratch would visit the whole depth of the table.
    OrderIndex::Hint hint;
    auto before = [&](uint32_t position) {
        return CompareRecords(schema, sortKeys, Slot(order_.At(position, hint)).data, data) <= 0;
    };
    uint32_t lo = 0;    // every position below lo is before the record
    uint32_t hi = size; // no position from hi on is
    const uint32_t start = uint32_t(near);
    if (before(start)) {
        lo = start + 1;
        for (uint32_t step = 1; lo + step - 1 < size; step *= 2) {
            const uint32_t probe = lo + step - 1;
            if (!before(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = start;
        for (uint32_t step = 1; step <= hi; step *= 2) {
            const uint32_t probe = hi - step;
            if (before(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (before(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

TableContent::Move TableContent::Put(uint32_t id, uint8_t attributes, std::unique_ptr<char[]> data,
                                     uint32_t size, int64_t near)
{
    Move move;
    Materialize();
    Touch();
    if (const uint32_t* found = Ids().Find(id)) {
        const uint32_t s = *found;
        StoredRecord& r = slots_[s];
        const uint32_t position = order_.PositionOf(s);
        move.from = position;
        const bool stays = sortKeys.empty() || CompareRecords(schema, sortKeys, r.data, data.get()) == 0;
        r.attributes = attributes;
        r.size = size;
        r.own = std::move(data);
        r.data = r.own.get();
        WidenBounds(r.data);
        if (stays) {
            move.to = position;
            return move;
        }
        order_.Erase(position);
        const uint32_t to = InsertPosition(r.data, position);
        order_.Insert(to, s);
        move.to = to;
        return move;
    }
    const uint32_t s = NewSlot();
    StoredRecord& r = slots_[s];
    r.id = id;
    r.attributes = attributes;
    r.size = size;
    r.own = std::move(data);
    r.data = r.own.get();
    WidenBounds(r.data);
    Ids().Insert(id, s);
    const uint32_t to = InsertPosition(r.data, near);
    order_.Insert(to, s);
    if (id >= nextRecordId) {
        nextRecordId = id + 1;
    }
    move.to = to;
    return move;
}

int64_t TableContent::Delete(uint32_t id)
{
    Materialize();
    const uint32_t* found = Ids().Find(id);
    if (found == nullptr) {
        return -1;
    }
    Touch();
    const uint32_t s = *found;
    const uint32_t position = order_.PositionOf(s);
    order_.Erase(position);
    slotOfId_.Erase(id);
    slots_[s] = StoredRecord{};
    freeSlots_.push_back(s);
    return position;
}

void TableContent::DeleteAll()
{
    lazyCount_ = 0;
    Touch();
    bounds_.clear();
    order_.Clear();
    slotOfId_.Clear();
    idsBuilt_ = true;
    slots_.clear();
    freeSlots_.clear();
    buffers_.clear();
}

bool TableContent::SetAttributes(uint32_t id, uint8_t attributes)
{
    Materialize();
    const uint32_t* slot = Ids().Find(id);
    if (slot == nullptr) {
        return false;
    }
    Touch();
    slots_[*slot].attributes = attributes;
    return true;
}

void TableContent::Sort(const QString& text, const std::vector<int>& keys)
{
    sortKeysText = text;
    if (keys == sortKeys) {
        return;  // kept in this order all along
    }
    sortKeys = keys;
    Reorder();
}

void TableContent::Reorder()
{
    // Only the order changes: the records of an unchanged file stay where
    // they are read from.
    Touch();
    const std::vector<int>& keys = sortKeys;
    std::vector<uint32_t> v = order_.ToVector();
    if (keys.size() == 1) {
        // The usual case, one key: compare extracted values, not records.
        const int k = keys[0];
        if (schema.Field(k).type == FieldType::String) {
            std::vector<std::pair<QStringView, uint32_t>> items;
            items.reserve(v.size());
            for (uint32_t s : v) {
                items.emplace_back(TextField(schema, Slot(s).data, k), s);
            }
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
                return CompareText(a.first, b.first) < 0;
            });
            for (size_t i = 0; i < v.size(); ++i) {
                v[i] = items[i].second;
            }
        } else {
            std::vector<uint64_t> items(v.size());
            if (lazyCount_ != 0) {
                // Every record of the file is needed: read in one sweep, in
                // file (slot) order, then put in the table's order unless
                // that is the file's own.
                ScanFileRecords([&](uint32_t s, const char* data) {
                    items[s] = NumberSortKey(NumericField(schema, data, k));
                });
                bool identity = true;
                for (size_t i = 0; i < v.size() && identity; ++i) {
                    identity = v[i] == i;
                }
                if (!identity) {
                    std::vector<uint64_t> inOrder(v.size());
                    for (size_t i = 0; i < v.size(); ++i) {
                        inOrder[i] = items[v[i]];
                    }
                    items.swap(inOrder);
                }
            } else {
                for (size_t i = 0; i < v.size(); ++i) {
                    items[i] = NumberSortKey(NumericField(schema, Slot(v[i]).data, k));
                }
            }
            RadixSortByKey(std::move(items), v);
        }
    } else {
        // Each record found once, not at every comparison.
        std::vector<const char*> data(v.empty() ? 0 : *std::max_element(v.begin(), v.end()) + size_t(1));
        for (uint32_t s : v) {
            data[s] = Slot(s).data;
        }
        std::stable_sort(v.begin(), v.end(), [&](uint32_t a, uint32_t b) {
            return CompareRecords(schema, keys, data[a], data[b]) < 0;
        });
    }
    order_.Assign(v);
}

}  // namespace AFCoreDatabase
