/*
 * Writes and reads the byte form of the journal: a header tied to one generation and nonce, then
 * entries of length, checksum, op byte and payload. An entry is built at the end of a string with
 * its header blank, and the header is filled in once the payload is complete. Reading goes through
 * ReadEntry, both for the journal itself and for entries nested in a group's payload, and stops at
 * the first entry that is not whole.
 */
#include "platform/tablestore/journal.h"

#include "platform/tablestore/crc32c.h"

#include <QtEndian>

#include <cstring>

namespace AFCoreDatabase {

namespace {
constexpr char kMagic[4] = {'C', 'H', 'J', '1'};
constexpr uint16_t kVersion = 1;
}  // namespace

void AppendJournalHeader(std::string& out, uint32_t generation, uint32_t nonce)
{
    char h[kJournalHeaderSize];
    std::memcpy(h, kMagic, 4);
    qToLittleEndian<quint16>(kVersion, h + 4);
    qToLittleEndian<quint16>(0, h + 6);
    qToLittleEndian<quint32>(generation, h + 8);
    qToLittleEndian<quint32>(nonce, h + 12);
    // The checksum covers the 16 bytes before it, so it has to be computed after all of them are
    // filled in.
    qToLittleEndian<quint32>(Crc32c(0, h, 16), h + 16);
    out.append(h, kJournalHeaderSize);
}

bool JournalHeaderMatches(const char* journal, size_t size, uint32_t generation, uint32_t nonce)
{
    if (size < kJournalHeaderSize) {
        return false;
    }
    const char* h = journal;
    return std::memcmp(h, kMagic, 4) == 0 && qFromLittleEndian<quint16>(h + 4) == kVersion &&
           qFromLittleEndian<quint32>(h + 16) == Crc32c(0, h, 16) &&
           qFromLittleEndian<quint32>(h + 8) == generation && qFromLittleEndian<quint32>(h + 12) == nonce;
}

// Returns an offset and not a pointer, because appending the payload may move the string's buffer.
size_t BeginJournalEntry(std::string& out, JournalOp op)
{
    const size_t start = out.size();
    out.append(kJournalEntryHeaderSize, '\0');
    out.push_back(char(op));
    return start;
}

void FinishJournalEntry(std::string& out, size_t start)
{
    char* h = out.data() + start;
    // The op byte counts as payload, so the length is at least 1; a Delete with its 4-byte id has
    // length 5.
    const size_t payload = out.size() - start - kJournalEntryHeaderSize;
    qToLittleEndian<quint32>(quint32(payload), h);
    // The checksum covers the length too, so a damaged length is caught.
    const uint32_t crc = Crc32c(Crc32c(0, h, 4), h + kJournalEntryHeaderSize, payload);
    qToLittleEndian<quint32>(crc, h + 4);
}

JournalEntryWriter::JournalEntryWriter(std::string& out, JournalOp op)
    : out_(out), start_(BeginJournalEntry(out, op))
{
}

void JournalEntryWriter::U8(uint8_t v)
{
    out_.push_back(char(v));
}

void JournalEntryWriter::U32(uint32_t v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out_.append(b, 4);
}

void JournalEntryWriter::Bytes(const char* data, size_t size)
{
    out_.append(data, size);
}

// Neither a length nor a terminator is written; where a text is not the rest of the entry, its
// length has to be written before it.
void JournalEntryWriter::Text(const QString& text)
{
    out_.append(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2);
}

// The pointer holds only until the string grows again, so the bytes must be filled in before the
// next append.
char* JournalEntryWriter::Reserve(size_t size)
{
    const size_t at = out_.size();
    out_.resize(at + size);
    return out_.data() + at;
}

void JournalEntryWriter::Finish()
{
    FinishJournalEntry(out_, start_);
}

namespace {

// The entry at `at` when it is whole and its checksum holds; its length in
// bytes, or 0 when it is torn or damaged.
size_t ReadEntry(const char* base, size_t size, size_t at, JournalEntry& entry)
{
    // The subtraction is unsigned, so at must not exceed size; the loops of both callers see to
    // that.
    if (size - at < kJournalEntryHeaderSize) {
        return 0;
    }
    const char* h = base + at;
    const uint32_t payload = qFromLittleEndian<quint32>(h);
    // A written entry has at least its op byte, so length 0 is no entry. Comparing with what
    // remains avoids a sum that could overflow.
    if (payload == 0 || payload > size - at - kJournalEntryHeaderSize) {
        return 0;
    }
    const uint32_t crc = Crc32c(Crc32c(0, h, 4), h + kJournalEntryHeaderSize, payload);
    if (crc != qFromLittleEndian<quint32>(h + 4)) {
        return 0;
    }
    const char* p = h + kJournalEntryHeaderSize;
    // The payload points into the caller's buffer and lives no longer than it does. The op is not
    // checked for being a known one.
    entry = JournalEntry{JournalOp(uint8_t(p[0])), p + 1, payload - 1u};
    return kJournalEntryHeaderSize + payload;
}

}  // namespace

// The header is skipped unread, so JournalHeaderMatches has to be asked separately. After one
// Delete entry the result is 20 + 8 + 5 = 33; an entry that apply refuses is not counted.
size_t ReplayJournal(const char* journal, size_t size, const std::function<bool(const JournalEntry&)>& apply)
{
    size_t at = kJournalHeaderSize;
    JournalEntry entry{};
    while (at <= size) {
        const size_t length = ReadEntry(journal, size, at, entry);
        if (length == 0 || !apply(entry)) {
            break;
        }
        at += length;
    }
    return at;
}

// Entries applied before a failure stay applied, so undoing them is up to the caller. Reading
// starts at the payload's first byte: the id and name that lead a LinkedGroup must be stepped over
// beforehand. An empty payload succeeds.
bool ForEachGroupedEntry(const JournalEntry& group, const std::function<bool(const JournalEntry&)>& apply)
{
    size_t at = 0;
    JournalEntry entry{};
    while (at < group.size) {
        const size_t length = ReadEntry(group.payload, group.size, at, entry);
        if (length == 0 || !apply(entry)) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace AFCoreDatabase
