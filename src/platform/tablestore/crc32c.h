// CRC-32C (Castagnoli), the checksum of journal entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AFCoreDatabase {

// Continues crc over data; start with 0.
uint32_t Crc32c(uint32_t crc, const void* data, size_t size);

// The portable table-driven form (the fast one must agree with it).
uint32_t Crc32cPortable(uint32_t crc, const void* data, size_t size);

}  // namespace AFCoreDatabase
