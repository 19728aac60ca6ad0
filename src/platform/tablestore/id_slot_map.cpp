/*
 * Maintains the cells that Find probes: an identifier sits at its home cell or further along an
 * unbroken run. Insert and Reserve grow the array so that it stays at most half full, which
 * guarantees the empty cell that ends every search. Erase closes the gap it makes, so no deletion
 * marks are needed.
 */
#include "platform/tablestore/id_slot_map.h"

namespace AFCoreDatabase {

// Growth comes before the search, so even a refused duplicate may enlarge the array. The ninth
// entry in 16 cells gives 18 > 16 and doubles it to 32.
bool IdSlotMap::Insert(uint32_t id, uint32_t slot)
{
    if ((size_ + 1) * 2 > cells_.size()) {
        Rehash(cells_.empty() ? 16 : cells_.size() * 2);
    }
    for (size_t i = Home(id);; i = (i + 1) & Mask()) {
        Cell& c = cells_[i];
        if (c.id == id) {
            return false;
        }
        if (c.id == 0) {
            c = Cell{id, slot};
            ++size_;
            return true;
        }
    }
}

bool IdSlotMap::Erase(uint32_t id)
{
    if (cells_.empty() || id == 0) {
        return false;
    }
    size_t hole = Home(id);
    while (cells_[hole].id != id) {
        if (cells_[hole].id == 0) {
            return false;
        }
        hole = (hole + 1) & Mask();
    }
    // Later cells of the run move back into the hole unless their home lies
    // after the hole (counting round the end), so no search stops short.
    for (size_t j = (hole + 1) & Mask(); cells_[j].id != 0; j = (j + 1) & Mask()) {
        // With 16 cells and the hole at 14, a cell at 1 whose home is 15 has distances 2 and 3 and
        // stays; with home 14 they are 3 and 3, and it moves.
        const size_t fromHome = (j - Home(cells_[j].id)) & Mask();
        const size_t fromHole = (j - hole) & Mask();
        if (fromHome >= fromHole) {
            cells_[hole] = cells_[j];
            hole = j;
        }
    }
    cells_[hole] = Cell{};
    --size_;
    return true;
}

void IdSlotMap::Clear()
{
    // Swapping with an empty vector gives the memory back; clear() would keep it.
    std::vector<Cell>().swap(cells_);
    size_ = 0;
}

void IdSlotMap::Reserve(size_t count)
{
    size_t capacity = 16;
    while (capacity < count * 2) {
        capacity *= 2;
    }
    if (capacity > cells_.size()) {
        Rehash(capacity);
    }
}

void IdSlotMap::Rehash(size_t capacity)
{
    std::vector<Cell> old;
    old.swap(cells_);
    cells_.assign(capacity, Cell{});
    for (const Cell& c : old) {
        if (c.id != 0) {
            // The home depends on the array size, so each entry is placed anew.
            size_t i = Home(c.id);
            while (cells_[i].id != 0) {
                i = (i + 1) & Mask();
            }
            cells_[i] = c;
        }
    }
}

}  // namespace AFCoreDatabase
