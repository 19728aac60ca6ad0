// Record identifier to slot: open addressing with linear probing in one
// array, since a node per record made inserting, looking up and freeing a
// large table cost more than the records themselves. Identifier 0 is never a
// record's (files and journals refuse it) and marks an empty cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AFCoreDatabase {

class IdSlotMap {
public:
    // The slot of id, or nullptr.
    const uint32_t* Find(uint32_t id) const
    {
        // 0 marks an empty cell, so it would match one.
        if (cells_.empty() || id == 0) {
            return nullptr;
        }
        for (size_t i = Home(id);; i = (i + 1) & Mask()) {
            const Cell& c = cells_[i];
            if (c.id == id) {
                return &c.slot;
            }
            if (c.id == 0) {
                return nullptr;
            }
        }
    }
    // False (and nothing changes) when id is there already.
    bool Insert(uint32_t id, uint32_t slot);
    // False when id was not there.
    bool Erase(uint32_t id);
    void Clear();
    void Reserve(size_t count);
    size_t Size() const { return size_; }

private:
    struct Cell {
        uint32_t id = 0;
        uint32_t slot = 0;
    };
    size_t Mask() const { return cells_.size() - 1; }
    size_t Home(uint32_t id) const { return size_t(id * 0x9E3779B1u) & Mask(); }
    void Rehash(size_t capacity);

    std::vector<Cell> cells_;  // a power of two in size, at most half full; or empty
    size_t size_ = 0;
};

}  // namespace AFCoreDatabase
