/*
 * Turns a table into one file image and back. The image is a big-endian header and record list,
 * then a little-endian description block, then the records' bytes back to back. SerializeTableFile
 * builds the description first, because its size fixes where the records start, and puts the
 * checksum in last. ParseTableFile goes the other way: it settles the checksum, reads the
 * description through Reader, then walks the record list and gives the buffer to the content.
 * FileChecksummer reaches the same sum as FileChecksum from bytes arriving in pieces, and
 * FileGroupMarker reads just enough of a file to find one name.
 */
#include "platform/tablestore/pdb_file.h"

#include "platform/tablestore/crc32c.h"
#include "platform/tablestore/record_codec.h"
#include "platform/tablestore/tablestore.h"

#include <QDateTime>
#include <QtEndian>

#include <cstring>

namespace AFCoreDatabase {

namespace {

constexpr char kAppInfoMagic[4] = {'C', 'H', 'T', 'S'};
// Version 2 files carry a checksum of the whole file and are trusted to be
// in order; version 1 files (no checksum) are still read, checked record by
// record.
constexpr uint16_t kFormatVersion = 2;
// With no checksum field, the texts of a version 1 description start at byte 28 of the block
// instead of 32.
constexpr uint16_t kUncheckedFormatVersion = 1;
constexpr uint16_t kFlagHasTable = 1;
constexpr uint16_t kFlagTableFlag = 2;
constexpr uint16_t kFlagGroupMarker = 4;  // made within a commit group: its marker's name follows
// Magic (4), version (2), flags (2) and five 32-bit values (20) come before it: 28 bytes. A field
// added ahead of the checksum would move it and the texts behind it.
constexpr uint32_t kChecksumAt = 28;  // in the app-info block, version 2
constexpr uint32_t kChecksumSize = 4;
constexpr uint32_t kListGap = 2;  // the container's customary two bytes after the list
// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kPdbEpochOffset = 2082844800;

uint32_t Be32(const char* p)
{
    return qFromBigEndian<quint32>(p);
}
uint16_t Be16(const char* p)
{
    return qFromBigEndian<quint16>(p);
}

// Reads little-endian values from a bounded range; every read is checked.
class Reader {
public:
    // A failed read is remembered: every later one gives 0 or an empty text, so a caller can read
    // a whole run of fields and ask ok() once at the end.
    Reader(const char* p, size_t size) : p_(p), left_(size) {}
    bool ok() const { return ok_; }
    size_t consumed() const { return used_; }

    // Take has already moved p_ past the value, hence the step back.
    uint32_t U32() { return Take(4) ? qFromLittleEndian<quint32>(p_ - 4) : 0; }
    uint16_t U16() { return Take(2) ? qFromLittleEndian<quint16>(p_ - 2) : 0; }
    QString Text()
    {
        // The length counts UTF-16 units, not bytes. It is compared with half of what is left
        // before anything is allocated, so a damaged length of 0xFFFFFFFF costs no memory; with 7
        // bytes left, 3 units is the most that passes.
        const uint32_t units = U32();
        if (!ok_ || units > left_ / 2) {
            ok_ = false;
            return {};
        }
        QString s(qsizetype(units), Qt::Uninitialized);
        std::memcpy(s.data(), p_, size_t(units) * 2);
        Take(size_t(units) * 2);
        return s;
    }
    // False both when the bytes run out and when they differ, but only running out clears ok().
    bool Bytes(const char* expected, size_t n)
    {
        if (!Take(n)) {
            return false;
        }
        return std::memcmp(p_ - n, expected, n) == 0;
    }

private:
    bool Take(size_t n)
    {
        if (!ok_ || n > left_) {
            ok_ = false;
            return false;
        }
        p_ += n;
        left_ -= n;
        used_ += n;
        return true;
    }

    const char* p_;
    size_t left_;
    size_t used_ = 0;
    bool ok_ = true;
};

// Returns false in every case, so a check can report and leave in one statement; reason may be
// null.
bool Fail(QString* reason, const char* why)
{
    if (reason) {
        *reason = QString::fromLatin1(why);
    }
    return false;
}

void PutBe32(std::string& out, uint32_t v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    out.append(b, 4);
}
void PutBe16(std::string& out, uint16_t v)
{
    char b[2];
    qToBigEndian<quint16>(v, b);
    out.append(b, 2);
}
void PutLe32(std::string& out, uint32_t v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}
void PutLe16(std::string& out, uint16_t v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}
// The counterpart of Reader::Text: a count of units, then the units with no terminator. "ab" takes
// 4 + 4 bytes.
void PutText(std::string& out, const QString& s)
{
    PutLe32(out, uint32_t(s.size()));
    out.append(reinterpret_cast<const char*>(s.utf16()), size_t(s.size()) * 2);
}

// CRC-32C of the whole file with its checksum field taken as zero.
uint32_t FileChecksum(const char* base, size_t size, size_t checksumOffset)
{
    // Counting the field as zero lets the sum be worked out before it is stored, and checked later
    // without altering the buffer. The four bytes at checksumOffset must lie inside the file, or
    // the size of the rest below would wrap.
    static constexpr char kZero[kChecksumSize] = {};
    uint32_t crc = Crc32c(0, base, checksumOffset);
    crc = Crc32c(crc, kZero, kChecksumSize);
    const size_t rest = checksumOffset + kChecksumSize;
    return Crc32c(crc, base + rest, size - rest);
}

}  // namespace

bool FileGroupMarker(const std::string& path, QString& marker)
{
    StoreEnv& env = CurrentStoreEnv();
    char header[kPdbHeaderSize];
    if (env.ReadAt(path, 0, sizeof header, header) != 0) {
        return false;
    }
    const uint64_t appInfo = Be32(header + 52);
    char fixed[32];
    if (env.ReadAt(path, appInfo, sizeof fixed, fixed) != 0 || std::memcmp(fixed, kAppInfoMagic, 4) != 0 ||
        (qFromLittleEndian<quint16>(fixed + 6) & kFlagGroupMarker) == 0) {
        // Up to here a failure means "no marker" and leaves marker as it was. From here on the
        // answer is true, since the flag has been seen, even if the name turns out unreadable.
        return false;
    }
    // The table's name, schema and sort keys come first; only their lengths
    // are read. A name that cannot be read is left empty.
    const uint16_t version = qFromLittleEndian<quint16>(fixed + 4);
    uint64_t at = appInfo + (version == kFormatVersion ? 32 : 28);
    marker.clear();
    for (int skipped = 0; skipped < 3; ++skipped) {
        char units[4];
        if (env.ReadAt(path, at, sizeof units, units) != 0) {
            return true;
        }
        // Four bytes of length, then two per unit: a 5-unit name at 1000 puts the next text at
        // 1014. The sum is 64-bit, so even the largest length cannot wrap it back to an earlier
        // place.
        at += 4 + uint64_t(qFromLittleEndian<quint32>(units)) * 2;
    }
    char units[4];
    if (env.ReadAt(path, at, sizeof units, units) != 0) {
        return true;
    }
    // The count has not been verified by any checksum here, so it is bounded before it sizes an
    // allocation: at most 128 KiB.
    constexpr uint32_t kLongestName = 1 << 16;
    const uint32_t count = qFromLittleEndian<quint32>(units);
    if (count == 0 || count > kLongestName) {
        return true;
    }
    // Read into a separate string, so that a failed read leaves marker empty rather than half
    // filled.
    QString name(qsizetype(count), Qt::Uninitialized);
    if (env.ReadAt(path, at + 4, size_t(count) * 2, reinterpret_cast<char*>(name.data())) == 0) {
        marker = name;
    }
    return true;
}

uint32_t PdbNow()
{
    return uint32_t(QDateTime::currentSecsSinceEpoch() + kPdbEpochOffset);
}

// Cuts each chunk where the treatment of the bytes changes: the first 56 bytes, up to the checksum
// field, the field, the rest. With the app-info block at 80 the field is at 108 to 111, and a
// first chunk of 200 bytes is taken as 56, 52, 4 and 88. How the caller divides the file makes no
// difference to the sum.
void FileChecksummer::Feed(const char* data, size_t size)
{
    static constexpr char kZero[kChecksumSize] = {};
    while (size > 0) {
        size_t take = size;
        const char* bytes = data;
        if (offset_ < sizeof header_) {
            // The header may come in several small chunks, so it is gathered until its last four
            // bytes, the app-info offset, are there. An offset that would put the field inside
            // these bytes does no harm: ParseTableFile refuses it before it looks at the sum.
            take = std::min<size_t>(size, sizeof header_ - size_t(offset_));
            std::memcpy(header_ + offset_, data, take);
            if (offset_ + take == sizeof header_) {
                fieldAt_ = uint64_t(Be32(header_ + 52)) + kChecksumAt;
            }
        } else if (offset_ < fieldAt_) {
            take = size_t(std::min<uint64_t>(size, fieldAt_ - offset_));
        } else if (offset_ < fieldAt_ + kChecksumSize) {
            take = size_t(std::min<uint64_t>(size, fieldAt_ + kChecksumSize - offset_));
            bytes = kZero;  // the field itself counts as zero
        }
        crc_ = Crc32c(crc_, bytes, take);
        offset_ += take;
        data += take;
        size -= take;
    }
}

bool ParseTableFile(std::shared_ptr<const ByteBuffer> bytes, TableContent& content, QString* reason,
                    const uint32_t* checksum)
{
    // Filled as the checks go on, so after a false return content may hold part of a table and
    // must not be used.
    content = TableContent{};
    const size_t size = bytes->size();
    const char* base = bytes->data();
    if (size < kPdbHeaderSize) {
        return Fail(reason, "shorter than the file header");
    }
    if (size > kMaxFileSize) {
        return Fail(reason, "larger than the store reads");
    }
    if (Be32(base + 60) != TypeDATA || Be32(base + 64) != CreatorSave) {
        return Fail(reason, "not a table file (type or creator differ)");
    }
    const uint32_t appInfo = Be32(base + 52);
    const uint16_t headerCount = Be16(base + 76);
    // Also keeps the subtraction below from wrapping: the Reader's range has at least one byte.
    if (appInfo < kPdbHeaderSize || appInfo >= size) {
        return Fail(reason, "app-info offset outside the file");
    }

    Reader r(base + appInfo, size - appInfo);
    if (!r.Bytes(kAppInfoMagic, 4)) {
        return Fail(reason, "app-info block is not a table description");
    }
    const uint16_t version = r.U16();
    if (version != kFormatVersion && version != kUncheckedFormatVersion) {
        return Fail(reason, "unknown format version");
    }
    const bool checked = version == kFormatVersion;
    if (checked) {
        // Before anything else is believed: damage anywhere, in the header
        // as in a record, is refused rather than served.
        if (uint64_t(appInfo) + kChecksumAt + kChecksumSize > size) {
            return Fail(reason, "app-info block runs past the end of the file");
        }
        const uint32_t stored = qFromLittleEndian<quint32>(base + appInfo + kChecksumAt);
        // A checksum passed in is taken at its word, so it must come from these very bytes.
        // Version 1 files never look at it.
        const uint32_t actual = checksum != nullptr ? *checksum : FileChecksum(base, size, appInfo + kChecksumAt);
        if (actual != stored) {
            return Fail(reason, "checksum does not match: the file is damaged");
        }
    }
    // From here the reads must follow the order in which SerializeTableFile puts the fields.
    const uint16_t flags = r.U16();
    content.foldGeneration = r.U32();
    content.foldNonce = r.U32();
    const uint32_t nextId = r.U32();
    content.nextUniqueValue = qint32(r.U32());
    const uint32_t count = r.U32();
    if (checked) {
        r.U32();  // the checksum, verified above
    }
    content.tableName = r.Text();
    content.schemaText = r.Text();
    content.sortKeysText = r.Text();
    if ((flags & kFlagGroupMarker) != 0) {
        content.groupMarker = r.Text();
    }
    // One test covers all the reads above, because a failure in Reader sticks. Nothing read so far
    // has been acted on except the version and the flags.
    if (!r.ok()) {
        return Fail(reason, "app-info block runs past the end of the file");
    }
    // Where the texts ended; no record may start before this.
    const uint64_t appInfoEnd = uint64_t(appInfo) + r.consumed();

    if (count >= kRecordIdLimit) {
        return Fail(reason, "record count beyond the identifier range");
    }
    // The header has only 16 bits for the count, so it stops at 65535: a table of 70000 records
    // has 65535 there and its real count in the app-info block.
    if (headerCount != std::min<uint32_t>(count, 0xFFFF)) {
        return Fail(reason, "record count of the header and of the app-info differ");
    }
    if (uint64_t(kPdbHeaderSize) + uint64_t(count) * kRecordEntrySize > appInfo) {
        return Fail(reason, "record list overlaps the app-info block");
    }
    if (nextId < kFirstRecordId || nextId > kRecordIdLimit) {
        return Fail(reason, "next record identifier out of range");
    }
    content.nextRecordId = nextId;
    content.hasTable = (flags & kFlagHasTable) != 0;
    content.tableFlag = (flags & kFlagTableFlag) != 0;
    content.creationDate = Be32(base + 36);
    if (content.hasTable) {
        if (!Schema::Parse(content.schemaText, content.schema)) {
            return Fail(reason, "schema does not parse");
        }
        if (!content.sortKeysText.isEmpty() &&
            !ParseSortKeys(content.schema, content.sortKeysText, content.sortKeys)) {
            return Fail(reason, "sort keys do not parse");
        }
    } else if (count != 0 || !content.schemaText.isEmpty()) {
        return Fail(reason, "records or a schema in a file without a table");
    }

    const char* list = base + kPdbHeaderSize;
    content.BeginLoad(count, !checked);
    uint64_t previous = 0;
    uint32_t maxId = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* e = list + size_t(i) * kRecordEntrySize;
        const auto [offset, attributes, id] = ReadRecordListEntry(e);
        // The list holds no lengths: a record runs to the start of the next one, the last to the
        // end of the file. Offsets 200 and 260 in a file of 300 bytes give records of 60 and 40.
        const uint64_t end = i + 1 < count ? Be32(e + kRecordEntrySize) : size;
        // Offsets must rise strictly, which also rules out an empty record.
        if (offset < appInfoEnd || (i > 0 && offset <= previous) || end <= offset || end > size) {
            return Fail(reason, "record offsets overlap, decrease or leave the file");
        }
        previous = offset;
        if (id == 0) {
            return Fail(reason, "record identifier zero or used twice");
        }
        maxId = std::max(maxId, id);
        if (checked) {
            continue;  // whole, as its writer made it: its records are read when used
        }
        const char* data = base + offset;
        const size_t length = size_t(end - offset);
        // Without a checksum, the text lengths inside a record have to be proved against its size
        // before the codec follows them.
        if (!ValidateRecord(content.schema, data, length)) {
            return Fail(reason, "record does not match the schema");
        }
        if (!content.AppendLoaded(id, attributes, data, uint32_t(length))) {
            return Fail(reason, "record identifier zero or used twice");
        }
    }
    if (checked) {
        // Has to come before the buffer is moved into the content below, as it still reads through
        // bytes.
        content.AdoptFileRecords(list, *bytes, count);
    }
    // Never hand out an identifier a record already has.
    if (maxId >= content.nextRecordId) {
        content.nextRecordId = maxId + 1;
    }
    // Only the pointer moves; the bytes stay where they are, so record addresses taken from base
    // remain good.
    content.KeepBuffer(std::move(bytes));
    content.FinishLoad();
    return true;
}

bool SerializeTableFile(const TableContent& content, const QString& name, uint32_t modificationDate,
                        std::string& out)
{
    // The records are walked three times, for the total, the list and the bytes, so content must
    // not change during the call or the offsets would not fit the data.
    const uint32_t count = content.RecordCount();
    std::string appInfo;
    appInfo.append(kAppInfoMagic, 4);
    PutLe16(appInfo, kFormatVersion);
    PutLe16(appInfo, uint16_t((content.hasTable ? kFlagHasTable : 0) | (content.tableFlag ? kFlagTableFlag : 0) |
                              (content.groupMarker.isEmpty() ? 0 : kFlagGroupMarker)));
    PutLe32(appInfo, content.foldGeneration);
    PutLe32(appInfo, content.foldNonce);
    PutLe32(appInfo, content.nextRecordId);
    PutLe32(appInfo, uint32_t(content.nextUniqueValue));
    PutLe32(appInfo, count);
    PutLe32(appInfo, 0);  // the checksum, filled in at the end
    PutText(appInfo, content.tableName);
    PutText(appInfo, content.schemaText);
    PutText(appInfo, content.sortKeysText);
    if (!content.groupMarker.isEmpty()) {
        PutText(appInfo, content.groupMarker);
    }

    // An entry is 8 bytes (offset 4, attributes 1, identifier 3), so three records put the block
    // at 78 + 24 + 2 = 104.
    const uint64_t appInfoOffset = uint64_t(kPdbHeaderSize) + uint64_t(count) * kRecordEntrySize + kListGap;
    uint64_t total = appInfoOffset + appInfo.size();
    for (uint32_t i = 0; i < count; ++i) {
        total += content.AtPosition(i).size;
    }
    // Tested before out is touched, so a refusal leaves it as it was. The limit also ensures that
    // every offset written below fits its 32 bits.
    if (total > kMaxFileSize) {
        return false;
    }
    out.clear();
    out.reserve(size_t(total));

    QString shortName = name;
    QByteArray utf8 = shortName.toUtf8();
    // Shortened as text and converted again, so that no multi-byte character is cut through: forty
    // two-byte letters end up as fifteen, 30 bytes. At most 31 bytes leaves a zero at the end of
    // the field.
    while (utf8.size() > 31) {
        shortName.chop(1);
        utf8 = shortName.toUtf8();
    }
    char nameField[32] = {};
    std::memcpy(nameField, utf8.constData(), size_t(utf8.size()));
    // The fields from here add up to kPdbHeaderSize, and ParseTableFile reads them at fixed places
    // (36, 52, 60, 64, 76), so none may be added, dropped or resized.
    out.append(nameField, 32);
    PutBe16(out, 0);  // attributes
    PutBe16(out, 0);  // version
    PutBe32(out, content.creationDate);
    PutBe32(out, modificationDate);
    PutBe32(out, 0);  // last backup
    PutBe32(out, content.foldGeneration);  // modification number
    PutBe32(out, uint32_t(appInfoOffset));
    PutBe32(out, 0);  // no sort-info block
    PutBe32(out, TypeDATA);
    PutBe32(out, CreatorSave);
    PutBe32(out, content.nextRecordId);  // unique-id seed
    PutBe32(out, 0);  // next record list
    PutBe16(out, uint16_t(std::min<uint32_t>(count, 0xFFFF)));

    // Records follow the app-info block without gaps; the reader depends on it, taking each length
    // from the next offset.
    uint64_t offset = appInfoOffset + appInfo.size();
    for (uint32_t i = 0; i < count; ++i) {
        const RecordRef r = content.AtPosition(i);
        PutBe32(out, uint32_t(offset));
        out.push_back(char(r.attributes));
        // The identifier in 24 bits, highest byte first: 0x012345 becomes 01 23 45.
        out.push_back(char((r.id >> 16) & 0xFF));
        out.push_back(char((r.id >> 8) & 0xFF));
        out.push_back(char(r.id & 0xFF));
        offset += r.size;
    }
    out.append(kListGap, '\0');
    out.append(appInfo);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordRef r = content.AtPosition(i);
        out.append(r.data, r.size);
    }
    const size_t checksumOffset = size_t(appInfoOffset) + kChecksumAt;
    // Last of all, since the sum covers every other byte of the file. It is complete before the
    // store overwrites the zero placeholder.
    qToLittleEndian<quint32>(FileChecksum(out.data(), out.size(), checksumOffset), out.data() + checksumOffset);
    return true;
}

}  // namespace AFCoreDatabase
