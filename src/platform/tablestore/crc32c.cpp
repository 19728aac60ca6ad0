/*
 * Computes the CRC-32C of a byte range, continuing from the checksum of the bytes before it.
 * Crc32c chooses at run time between the SSE4.2 instruction and a byte-wise table, which give the
 * same result. Both invert the register on entry and again on return, so the result for one piece
 * can be passed as crc for the next; a new checksum starts from 0.
 */
#include "platform/tablestore/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace AFCoreDatabase {

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;  // reflected Castagnoli

// Entry i is the register i after eight single-bit steps. For 128, seven shifts leave 1 and the
// eighth gives kPolynomial itself.
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        }
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

#if defined(__x86_64__)
// The instruction takes three cycles but can start one each cycle: three
// runs over neighbouring lanes go at once, and their results are joined by
// shifting the earlier ones past the later lanes (a table per lane length).
constexpr size_t kLane = 4096;

// Takes whole words only; the caller must handle the last size % 8 bytes.
__attribute__((target("sse4.2"))) uint64_t Crc32cWords(uint64_t c, const unsigned char* p, size_t size)
{
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
    }
    return c;
}

// The register after kLane more zero bytes, as four tables by byte.
struct LaneShift {
    uint32_t table[4][256];
    LaneShift()
    {
        static const unsigned char zeros[kLane] = {};
        for (int k = 0; k < 4; ++k) {
            for (uint32_t b = 0; b < 256; ++b) {
                // The CRC step is linear under xor, so shifting each byte of the register alone
                // and joining the four results equals shifting the whole.
                table[k][b] = uint32_t(Crc32cWords(uint64_t(b) << (8 * k), zeros, kLane));
            }
        }
    }
    uint32_t operator()(uint32_t c) const
    {
        return table[0][c & 0xFF] ^ table[1][(c >> 8) & 0xFF] ^ table[2][(c >> 16) & 0xFF] ^ table[3][c >> 24];
    }
};

__attribute__((target("sse4.2"))) uint32_t Crc32cHardware(uint32_t crc, const unsigned char* p,
                                                          size_t size)
{
    uint64_t c = ~crc;
    if (size >= 3 * kLane) {
        // Built on the first input of at least 12288 bytes, thus only after the processor check,
        // since building it runs the SSE4.2 instruction.
        static const LaneShift shift;
        while (size >= 3 * kLane) {
            uint64_t a = c;
            // Only the first lane carries the incoming register; the others start from zero and
            // are joined by xor.
            uint64_t b = 0;
            uint64_t d = 0;
            for (size_t i = 0; i < kLane; i += 8) {
                uint64_t wa;
                uint64_t wb;
                uint64_t wd;
                std::memcpy(&wa, p + i, 8);
                std::memcpy(&wb, p + kLane + i, 8);
                std::memcpy(&wd, p + 2 * kLane + i, 8);
                a = _mm_crc32_u64(a, wa);
                b = _mm_crc32_u64(b, wb);
                d = _mm_crc32_u64(d, wd);
            }
            // The first lane has two lanes after it and is shifted twice, the second once, the
            // third not at all.
            c = shift(shift(uint32_t(a)) ^ uint32_t(b)) ^ uint32_t(d);
            p += 3 * kLane;
            size -= 3 * kLane;
        }
    }
    // Of 12300 bytes, one round above takes 12288, this call one word of 8, and the loop below the
    // last 4.
    c = Crc32cWords(c, p, size);
    p += size & ~size_t(7);
    size &= 7;
    uint32_t c32 = static_cast<uint32_t>(c);
    while (size > 0) {
        c32 = _mm_crc32_u8(c32, *p++);
        --size;
    }
    return ~c32;
}

// Set during static initialisation; a call made before that reads false and takes the portable
// path, with the same result.
const bool g_hasSse42 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
}();
#endif

}  // namespace

uint32_t Crc32cPortable(uint32_t crc, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
    for (size_t i = 0; i < size; ++i) {
        c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    }
    return ~c;
}

uint32_t Crc32c(uint32_t crc, const void* data, size_t size)
{
#if defined(__x86_64__)
    if (g_hasSse42) {
        return Crc32cHardware(crc, static_cast<const unsigned char*>(data), size);
    }
#endif
    return Crc32cPortable(crc, data, size);
}

}  // namespace AFCoreDatabase
