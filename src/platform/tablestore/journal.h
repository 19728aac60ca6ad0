// The journal beside a table file (name.pdb.jnl): every commit since the
// last fold, appended as one checksummed entry (docs/formats.md, "Journal").
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace AFCoreDatabase {

constexpr size_t kJournalHeaderSize = 20;
constexpr size_t kJournalEntryHeaderSize = 8;

enum class JournalOp : uint8_t {
    Put = 1,         // id u32, attributes u8, record bytes
    Delete = 2,      // id u32
    DeleteAll = 3,   // nothing
    Sort = 4,        // key text as UTF-16LE units
    Flag = 5,        // u8
    Attributes = 6,  // id u32, attributes u8
    Group = 7,       // whole entries of the other kinds, kept or dropped together
    CreateTable = 8, // name length u32 (UTF-16 units), name, schema text (UTF-16LE)
    // A table's part of a group that spans several tables: group id u64, the
    // marker's name length u32 (bytes) and name (UTF-8), then whole entries as
    // in Group. It counts only once the marker file is gone.
    LinkedGroup = 9,
    UniqueCounter = 10,  // i32: the next NextUniqueValue
    // A piece of such a part written while the group goes on, laid out as
    // LinkedGroup; it counts only with the rest of its run, up to the
    // LinkedGroup entry of the same group id that ends it.
    LinkedGroupPiece = 11,
};

void AppendJournalHeader(std::string& out, uint32_t generation, uint32_t nonce);
// False when the header is missing, damaged or of another fold.
bool JournalHeaderMatches(const char* journal, size_t size, uint32_t generation, uint32_t nonce);

// Starts an entry at the end of out (its header left to fill) and returns
// where it starts; FinishJournalEntry fills the header once the payload is there.
size_t BeginJournalEntry(std::string& out, JournalOp op);
void FinishJournalEntry(std::string& out, size_t start);

// Builds one entry at the end of out: Begin, the payload bytes, Finish.
class JournalEntryWriter {
public:
    explicit JournalEntryWriter(std::string& out, JournalOp op);
    void U8(uint8_t v);
    void U32(uint32_t v);
    void Bytes(const char* data, size_t size);
    void Text(const QString& text);
    // Reserves size payload bytes and returns where they go.
    char* Reserve(size_t size);
    void Finish();

private:
    std::string& out_;
    size_t start_;
};

// One entry as read back; the payload without the op byte.
struct JournalEntry {
    JournalOp op;
    const char* payload;
    size_t size;
};

// Walks the entries behind the header until the first torn or damaged one,
// or until apply returns false. Returns the length of the journal up to the
// end of the last entry applied (the header alone: kJournalHeaderSize).
size_t ReplayJournal(const char* journal, size_t size, const std::function<bool(const JournalEntry&)>& apply);

// The entries inside a group's payload, in order, until apply returns false.
// False when apply did, or when the payload is not a run of whole entries.
bool ForEachGroupedEntry(const JournalEntry& group, const std::function<bool(const JournalEntry&)>& apply);

}  // namespace AFCoreDatabase
