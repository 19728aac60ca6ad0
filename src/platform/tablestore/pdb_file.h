// The table file: a handheld database (PDB) container holding one table
// (docs/formats.md). Reading checks every count, offset and length before it
// trusts it; a file that fails any check is refused as a whole.
#pragma once

#include "platform/tablestore/store_env.h"
#include "platform/tablestore/table_content.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace AFCoreDatabase {

constexpr uint32_t kPdbHeaderSize = 78;
// Largest file the store reads: offsets are 32-bit, and the whole file is
// held in memory.
constexpr uint64_t kMaxFileSize = uint64_t(1) << 31;

// The checksum a file carries (docs/formats.md), worked out from its bytes
// as they go by, in order (a ReadFile observer): the file need not be read
// twice.
class FileChecksummer {
public:
    void Feed(const char* data, size_t size);
    uint32_t Value() const { return crc_; }
    uint64_t BytesFed() const { return offset_; }

private:
    uint64_t offset_ = 0;
    uint64_t fieldAt_ = UINT64_MAX;  // known once the header went by
    char header_[56] = {};
    uint32_t crc_ = 0;
};

// Fills content from the bytes of a file (which content keeps, since records
// point into them). False when the file is damaged or not one of ours; why
// goes into reason (for the dump tool and tests). checksum: the bytes'
// checksum when already worked out (FileChecksummer), else it is here.
bool ParseTableFile(std::shared_ptr<const ByteBuffer> bytes, TableContent& content,
                    QString* reason = nullptr, const uint32_t* checksum = nullptr);

// The file for content, records in their order. name is the container's
// database name (the file name; cut to 31 bytes of UTF-8). modificationDate in
// seconds since 1904-01-01.
// False when the table is too large for the container (kMaxFileSize).
bool SerializeTableFile(const TableContent& content, const QString& name, uint32_t modificationDate,
                        std::string& out);

// Whether the file at path says it was made within a commit group, and the
// marker it names (empty when the name cannot be read), told from its header
// and description alone: the records are not read, nor anything checked.
bool FileGroupMarker(const std::string& path, QString& marker);

// Seconds since 1904-01-01 (the container's clock) for now.
uint32_t PdbNow();

}  // namespace AFCoreDatabase
