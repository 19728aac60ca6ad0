// Everything a table file holds, in memory: the table's description, its
// counters and its records in order. Knows nothing of files, handles or
// cursors; the file reader, the journal replay and live commits all change
// it through the same few operations.
#pragma once

#include "platform/tablestore/id_slot_map.h"
#include "platform/tablestore/order_index.h"
#include "platform/tablestore/schema.h"
#include "platform/tablestore/store_env.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AFCoreDatabase {

// Record identifiers are the container's 3-byte unique ids: 1 to 0xFFFFFF.
constexpr uint32_t kFirstRecordId = 1;
constexpr uint32_t kRecordIdLimit = 0x1000000;  // next id at this value: none left
// NextUniqueValue starts above every first candidate of the callers (record
// identifier + 10000), so the two sequences do not meet.
constexpr qint32 kFirstUniqueValue = qint32(kRecordIdLimit) + 10001;

struct StoredRecord {
    uint32_t id = 0;  // 0: a free slot
    uint8_t attributes = 0;
    uint32_t size = 0;
    const char* data = nullptr;  // in own, or in a buffer the content keeps
    std::unique_ptr<char[]> own;
};

// An entry of a table file's record list (docs/formats.md), read where
// the file is checked and where its records are taken from.
constexpr uint32_t kRecordEntrySize = 8;
struct RecordListEntry {
    uint32_t offset;  // of the record in the file
    uint8_t attributes;
    uint32_t id;
};
inline RecordListEntry ReadRecordListEntry(const char* e)
{
    return {(uint32_t(uint8_t(e[0])) << 24) | (uint32_t(uint8_t(e[1])) << 16) | (uint32_t(uint8_t(e[2])) << 8) |
                uint8_t(e[3]),
            uint8_t(e[4]), (uint32_t(uint8_t(e[5])) << 16) | (uint32_t(uint8_t(e[6])) << 8) | uint8_t(e[7])};
}

// A number never handed out before in this process.
uint64_t NewContentVersion();

// A record as readers see it: valid until the content next changes.
struct RecordRef {
    const char* data = nullptr;
    uint32_t size = 0;
    uint32_t id = 0;
    uint8_t attributes = 0;
};

class TableContent {
public:
    // Description and counters (docs/formats.md, "App-info block").
    bool hasTable = false;
    QString tableName;
    QString schemaText;
    Schema schema;
    QString sortKeysText;
    // Written within a commit group that made the file: the group's marker
    // (docs/formats.md); the file counts only once the marker is gone.
    QString groupMarker;
    std::vector<int> sortKeys;
    bool tableFlag = false;
    uint32_t nextRecordId = kFirstRecordId;
    qint32 nextUniqueValue = kFirstUniqueValue;
    uint32_t foldGeneration = 0;
    uint32_t foldNonce = 0;
    uint32_t creationDate = 0;  // seconds since 1904-01-01, as the container keeps them

    TableContent() = default;
    TableContent(TableContent&&) = default;
    TableContent& operator=(TableContent&&) = default;

    uint32_t RecordCount() const { return order_.Size(); }
    RecordRef AtPosition(uint32_t position) const { return Slot(order_.At(position)); }
    RecordRef AtPosition(uint32_t position, OrderIndex::Hint& hint) const { return Slot(order_.At(position, hint)); }
    bool HasId(uint32_t id) const { return Ids().Find(id) != nullptr; }
    RecordRef RecordOfId(uint32_t id) const { return Slot(*Ids().Find(id)); }  // the id must exist
    uint32_t PositionOfId(uint32_t id) const;  // the id must exist
    // Whether the identifier index is there (built on first use otherwise).
    bool IdsIndexed() const { return idsBuilt_; }
    const OrderIndex& Order() const { return order_; }
    RecordRef Slot(uint32_t slot) const
    {
        if (lazyCount_ != 0) {
            return FileRecord(slot);
        }
        const StoredRecord& r = slots_[slot];
        return {r.data, r.size, r.id, r.attributes};
    }
    // Asks the processor to start fetching a record a walk will soon read.
    void PrefetchPosition(uint32_t position, OrderIndex::Hint& hint) const
    {
        if (position >= order_.Size()) {
            return;
        }
        const uint32_t slot = order_.At(position, hint);
        const char* data = lazyCount_ != 0
                               ? lazyFile_ + ReadRecordListEntry(lazyList_ + size_t(slot) * kRecordEntrySize).offset
                               : slots_[slot].data;
        __builtin_prefetch(data);
        __builtin_prefetch(data + 64);
    }
    // Whether no record can hold the number in the field (not a text
    // field): the value lies outside the least and greatest the field
    // holds. False while those are not known. A search that walked every
    // record makes them known (NoteFieldBounds), every record stored
    // afterwards widens them; a deletion or a change leaves them as they
    // were, so they may be wider than the values, never narrower. Spares a
    // search on a field that is not the leading key its walk when it asks
    // for a value past the others, as new unique numbers mostly are.
    bool NumberOutsideField(int field, double value) const;
    // The least and greatest number of the field over every record, as a
    // walk over all of them found them (NaN aside; low > high for none).
    void NoteFieldBounds(int field, double low, double high) const;

    // Counts every change, so that a reader can tell a RecordRef it keeps
    // is still good.
    uint64_t Version() const { return version_; }

    // Keeps a buffer alive that records point into (a loaded file).
    void KeepBuffer(std::shared_ptr<const ByteBuffer> buffer) { buffers_.push_back(std::move(buffer)); }
    // Gives back the memory of whatever can be had again from the file (a
    // table nobody has open): mapped pages, records taken from the record
    // list and the identifier index built from them. Nothing may point
    // into the records meanwhile.
    void ReleaseMemory();
    // The file's pages alone leave this process's memory, the table open or
    // not: records that point into them read the same bytes again from the
    // file, which the store never changes in place.
    void ReleaseFilePages() const;

    // Loading a file: BeginLoad with the record count, AppendLoaded for each
    // record in file order, FinishLoad. A file this store wrote and whose
    // checksum holds is trusted to be in order with distinct identifiers, so
    // loading it does no work per record beyond taking its place: the
    // identifier index is built when first needed. Any other file (verify)
    // has its identifiers checked as they come (AppendLoaded is false for one
    // already there) and its order restored, stably, when it disagrees with
    // its keys.
    void BeginLoad(uint32_t count, bool verify);
    bool AppendLoaded(uint32_t id, uint8_t attributes, const char* data, uint32_t size);
    // A trusted file's records instead of AppendLoaded: each is read from
    // the record list (count entries of 8 bytes as the container lays them
    // out, offsets checked to rise inside the file) whenever it is used, so
    // a table costs nothing for the records it does not touch. A record
    // that does not match the schema reads as all zero. file must be kept
    // (KeepBuffer).
    void AdoptFileRecords(const char* list, const ByteBuffer& file, uint32_t count);
    void FinishLoad();

    struct Move {
        int64_t from = -1;  // position before, -1 for a new record
        int64_t to = -1;    // position after
    };
    // Stores a new record (id not in the table) or replaces one. A new record
    // goes after the records with equal keys (at the end without keys); a
    // changed record stays where it is when its keys compare equal, and
    // otherwise moves as a new one would. near, when given, is a position
    // where the record probably goes (where its writer last wrote): the
    // search starts there, which only makes it cheaper.
    Move Put(uint32_t id, uint8_t attributes, std::unique_ptr<char[]> data, uint32_t size,
             int64_t near = -1);
    // Position the record had, -1 when there was none.
    int64_t Delete(uint32_t id);
    void DeleteAll();
    bool SetAttributes(uint32_t id, uint8_t attributes);
    // Stable sort by keys (already parsed from text); nothing moves when
    // they are the keys the table is kept in already.
    void Sort(const QString& text, const std::vector<int>& keys);

private:
    RecordRef FileRecord(uint32_t slot) const;
    // Where the record of a slot starts in the file; the file's size for
    // the slot after the last.
    uint32_t FileOffset(uint32_t slot) const;
    // Whether a record of the file at offset can be read as it stands;
    // one that cannot reads as zeros (zeroRecord_).
    bool Readable(const char* data, uint32_t size, uint32_t offset) const;
    // visit(slot, data) for every record of the file, in file order; data
    // is good only during the call.
    template <typename Visit>
    void ScanFileRecords(Visit&& visit) const;
    // Every record in slots_, before the first change.
    void Materialize();
    uint32_t NewSlot();
    // Stable sort by sortKeys.
    void Reorder();
    // The identifier index, built on first use after a trusted load.
    const IdSlotMap& Ids() const;
    IdSlotMap& Ids();
    uint32_t InsertPosition(const char* data, int64_t near) const;
    // The bounds of the fields asked about so far widened by a stored record.
    void WidenBounds(const char* data);

    // Least and greatest number of a field (NaN aside); low > high while
    // the field holds none.
    struct NumberBounds {
        bool known = false;
        double low = 0;
        double high = 0;
    };
    mutable std::vector<NumberBounds> bounds_;  // by field; empty: none known

    std::vector<StoredRecord> slots_;
    // Records of a trusted file not changed since it was read, read from
    // its record list.
    const char* lazyList_ = nullptr;
    const char* lazyFile_ = nullptr;
    const ByteBuffer* lazyBuffer_ = nullptr;  // holds lazyFile_
    size_t lazyFileSize_ = 0;
    uint32_t lazyCount_ = 0;  // 0: every record is in slots_
    std::unique_ptr<char[]> zeroRecord_;  // what a record that does not match reads as
    // Unique across every content of the process, so that a reader's kept
    // record can never be taken for one of a content read again.
    uint64_t version_ = NewContentVersion();
    void Touch() { version_ = NewContentVersion(); }
    std::vector<uint32_t> freeSlots_;
    mutable IdSlotMap slotOfId_;
    mutable bool idsBuilt_ = true;
    bool verifyLoad_ = true;
    OrderIndex order_;
    std::vector<std::shared_ptr<const ByteBuffer>> buffers_;
};

}  // namespace AFCoreDatabase
