// The records of a table in their order: a sequence of slot numbers kept in
// blocks of a few hundred, so that an insertion or removal anywhere moves at
// most one block. Where each block starts is a sum over a tree of block
// sizes (a Fenwick tree), so an insertion updates it in log time rather
// than renumbering every block after it; reaching position i costs a
// descent of that tree (nothing when a hint names its block and nothing
// changed since), and the position of a slot is found through the block
// that holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace AFCoreDatabase {

class OrderIndex {
public:
    using Slot = uint32_t;

    OrderIndex() = default;
    OrderIndex(const OrderIndex&) = delete;
    OrderIndex& operator=(const OrderIndex&) = delete;
    OrderIndex(OrderIndex&& other) noexcept { *this = std::move(other); }
    OrderIndex& operator=(OrderIndex&& other) noexcept;

    // The block of a recent look-up and where it started, so that the next
    // one at or beside the same position (a cursor reading its record,
    // stepping to the next) skips the search. Good while the order has not
    // changed since (the stamp says); a stale hint only costs the search.
    struct Hint {
        uint32_t block = 0;
        uint32_t start = 0;
        uint64_t stamp = 0;
    };

    uint32_t Size() const { return size_; }
    Slot At(uint32_t position) const;
    Slot At(uint32_t position, Hint& hint) const;
    void Insert(uint32_t position, Slot slot);
    void Erase(uint32_t position);
    // Position of a slot that is in the index.
    uint32_t PositionOf(Slot slot) const;
    bool Contains(Slot slot) const;
    // Replaces everything by slots in this order.
    void Assign(const std::vector<Slot>& slots);
    // Slots 0 to count - 1 in that order. Kept as that fact alone until the
    // order first changes: a table read from its file and not written costs
    // no index at all.
    void AssignIdentity(uint32_t count);
    std::vector<Slot> ToVector() const;
    void Clear() { Assign({}); }

    // First position whose slot does not satisfy before(slot) (the sequence
    // must be partitioned: every "before" slot ahead of every other).
    template <typename Before>
    uint32_t PartitionPoint(Before before) const;

    // First position whose slot satisfies match, in order; Size() when none.
    template <typename Match>
    uint32_t FindIf(Match match) const;

    // Checks every internal link (tests).
    bool CheckConsistency() const;

private:
    static constexpr uint32_t kSplitAt = 512;  // a block this full splits in two
    static constexpr uint32_t kMergeBelow = 64;

    struct Block {
        std::vector<Slot> items;
        uint32_t index = 0;  // in blocks_
    };

    // The block holding position (the last block for Size()) and where it
    // starts.
    size_t BlockFor(uint32_t position, uint32_t& start) const;
    // Position of the first item of block bi.
    uint32_t StartOf(size_t bi) const;
    // Builds the blocks of an identity order, before its first change.
    void Materialize();
    Slot AtSearching(uint32_t position, Hint& hint) const;
    // After blocks came or went: their indexes and the tree anew (a split
    // or merge, once per few hundred edits of a block).
    void Rebuild();
    // The tree after block bi grew or shrank by delta items.
    void AddToBlock(size_t bi, int32_t delta);
    void SetHome(Block* block);
    // Every hint made so far is stale.
    void Changed();

    std::vector<std::unique_ptr<Block>> blocks_;
    // tree_[i] (from 1) holds the sizes of blocks (i - (i & -i)) to i - 1.
    std::vector<uint32_t> tree_;
    uint32_t treeTop_ = 0;  // largest power of two not above blocks_.size()
    std::vector<Block*> home_;  // block of each slot, nullptr when not in the index
    uint32_t size_ = 0;
    bool identity_ = false;  // position n holds slot n; no blocks yet
    uint64_t stamp_ = 0;     // unique in the process to this state of the order
};

inline OrderIndex::Slot OrderIndex::At(uint32_t position, Hint& hint) const
{
    if (identity_) {
        return position;
    }
    if (hint.stamp == stamp_ && hint.block < blocks_.size()) {
        const Block& b = *blocks_[hint.block];
        // Wraps to a large value when position is ahead of the block.
        const uint32_t offset = position - hint.start;
        if (offset < b.items.size()) {
            return b.items[offset];
        }
    }
    return AtSearching(position, hint);
}

template <typename Before>
uint32_t OrderIndex::PartitionPoint(Before before) const
{
    if (identity_) {
        uint32_t first = 0;
        uint32_t last = size_;
        while (first < last) {
            const uint32_t mid = first + (last - first) / 2;
            if (before(mid)) {
                first = mid + 1;
            } else {
                last = mid;
            }
        }
        return first;
    }
    // First the block, by its last item; then inside it.
    size_t lo = 0;
    size_t hi = blocks_.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (before(blocks_[mid]->items.back())) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == blocks_.size()) {
        return size_;
    }
    const Block& b = *blocks_[lo];
    size_t first = 0;
    size_t last = b.items.size();
    while (first < last) {
        const size_t mid = (first + last) / 2;
        if (before(b.items[mid])) {
            first = mid + 1;
        } else {
            last = mid;
        }
    }
    return StartOf(lo) + static_cast<uint32_t>(first);
}

template <typename Match>
uint32_t OrderIndex::FindIf(Match match) const
{
    if (identity_) {
        for (uint32_t i = 0; i < size_; ++i) {
            if (match(i)) {
                return i;
            }
        }
        return size_;
    }
    uint32_t start = 0;
    for (const auto& b : blocks_) {
        for (size_t i = 0; i < b->items.size(); ++i) {
            if (match(b->items[i])) {
                return start + static_cast<uint32_t>(i);
            }
        }
        start += static_cast<uint32_t>(b->items.size());
    }
    return size_;
}

}  // namespace AFCoreDatabase
