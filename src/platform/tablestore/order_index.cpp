/*
 * Keeps a sequence of slots that can be read by position, searched by slot and changed in the
 * middle without moving the whole of it. The slots lie in blocks; a binary indexed tree over the
 * block sizes leads from a position to its block, and home_ leads from a slot back to its block.
 * The plain order 0, 1, 2 and so on is held as a flag and a count, and turned into blocks by the
 * first Insert or Erase. Each change takes a new stamp, which makes older cursor hints invalid.
 */
#include "platform/tablestore/order_index.h"

#include <algorithm>
#include <cassert>

namespace AFCoreDatabase {

namespace {

// One counter serves all indexes, so a hint made on one index cannot match the stamp of another.
uint64_t NewStamp()
{
    static uint64_t last = 0;
    return ++last;
}

}  // namespace

OrderIndex& OrderIndex::operator=(OrderIndex&& other) noexcept
{
    // The blocks are allocated singly, so the pointers in home_ stay good when the vector that
    // owns them moves. The stamp comes along with the contents it describes.
    blocks_ = std::move(other.blocks_);
    tree_ = std::move(other.tree_);
    treeTop_ = other.treeTop_;
    home_ = std::move(other.home_);
    size_ = other.size_;
    identity_ = other.identity_;
    stamp_ = other.stamp_;
    // A hint made on the other must not read this one's emptied blocks.
    other.blocks_.clear();
    other.tree_.clear();
    other.treeTop_ = 0;
    other.home_.clear();
    other.size_ = 0;
    other.identity_ = false;
    other.stamp_ = NewStamp();
    return *this;
}

void OrderIndex::Changed()
{
    stamp_ = NewStamp();
}

// Needs at least one block. With block sizes 3, 2 and 4 the tree holds 3, 5 and 4 from index 1,
// and treeTop_ is 2. For position 4 the step of 2 fails (5 > 4) and the step of 1 succeeds (3 <=
// 4), giving block 1 with start 3.
size_t OrderIndex::BlockFor(uint32_t position, uint32_t& start) const
{
    // Down the tree: the most blocks whose sizes add up to no more than
    // position lie wholly before it.
    size_t before = 0;
    uint32_t sum = 0;
    const size_t count = blocks_.size();
    for (size_t step = treeTop_; step != 0; step >>= 1) {
        const size_t next = before + step;
        if (next <= count && sum + tree_[next] <= position) {
            before = next;
            sum += tree_[next];
        }
    }
    if (before == count) {
        // Past the last item: appending lands in the last block.
        --before;
        sum -= static_cast<uint32_t>(blocks_[before]->items.size());
    }
    start = sum;
    return before;
}

// Adds the sizes of the first bi blocks; i & (i - 1) drops the lowest set bit. For sizes 3, 2 and
// 4, StartOf(3) adds tree_[3] = 4 and tree_[2] = 5 to get 9.
uint32_t OrderIndex::StartOf(size_t bi) const
{
    uint32_t sum = 0;
    for (size_t i = bi; i != 0; i &= i - 1) {
        sum += tree_[i];
    }
    return sum;
}

// Needed whenever a block is added or removed, since the numbers of all later blocks shift. It
// takes one pass over the blocks, not over the slots.
void OrderIndex::Rebuild()
{
    const size_t count = blocks_.size();
    tree_.assign(count + 1, 0);
    for (size_t i = 1; i <= count; ++i) {
        blocks_[i - 1]->index = static_cast<uint32_t>(i - 1);
        tree_[i] += static_cast<uint32_t>(blocks_[i - 1]->items.size());
        // i & (~i + 1) is the lowest set bit, so 6 passes its sum on to 8. A parent always has the
        // higher index, so a node is complete before it is passed on.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= count) {
            tree_[parent] += tree_[i];
        }
    }
    treeTop_ = 1;
    // The largest power of two not above count, where the descent in BlockFor begins: 4 for 5
    // blocks.
    while (treeTop_ * 2 <= count) {
        treeTop_ *= 2;
    }
    if (count == 0) {
        treeTop_ = 0;
    }
}

// Enough when only the size of one block changed. Blocks count from 0 and tree nodes from 1, hence
// bi + 1.
void OrderIndex::AddToBlock(size_t bi, int32_t delta)
{
    for (size_t i = bi + 1; i < tree_.size(); i += i & (~i + 1)) {
        tree_[i] = static_cast<uint32_t>(int64_t(tree_[i]) + delta);
    }
}

void OrderIndex::SetHome(Block* block)
{
    for (Slot s : block->items) {
        if (s >= home_.size()) {
            // At least doubling keeps rising slot numbers from causing a resize each time.
            home_.resize(std::max<size_t>(size_t(s) + 1, home_.size() * 2), nullptr);
        }
        home_[s] = block;
    }
}

OrderIndex::Slot OrderIndex::At(uint32_t position) const
{
    assert(position < size_);
    if (identity_) {
        return position;
    }
    uint32_t start = 0;
    const Block& b = *blocks_[BlockFor(position, start)];
    return b.items[position - start];
}

// Tries the neighbours of the hinted block before the tree; any other position, one inside the
// hinted block included, is searched from the top. The hint is then set to the block found, except
// in the plain order, which needs none.
OrderIndex::Slot OrderIndex::AtSearching(uint32_t position, Hint& hint) const
{
    assert(position < size_);
    if (identity_) {
        return position;
    }
    // A cursor stepping out of its block lands in the one beside it.
    size_t bi = 0;
    uint32_t start = 0;
    const size_t h = hint.block;
    // An equal stamp means nothing changed since the hint was made, so its block number and start
    // still hold.
    if (hint.stamp == stamp_ && h < blocks_.size()) {
        const uint32_t end = hint.start + static_cast<uint32_t>(blocks_[h]->items.size());
        if (position >= end && h + 1 < blocks_.size() && position - end < blocks_[h + 1]->items.size()) {
            bi = h + 1;
            start = end;
        } else if (position < hint.start && h > 0 &&
                   hint.start - position <= blocks_[h - 1]->items.size()) {
            bi = h - 1;
            start = hint.start - static_cast<uint32_t>(blocks_[h - 1]->items.size());
        } else {
            bi = BlockFor(position, start);
        }
    } else {
        bi = BlockFor(position, start);
    }
    hint = {static_cast<uint32_t>(bi), start, stamp_};
    return blocks_[bi]->items[position - start];
}

// The slot must not be in the index yet, as home_ has room for one block per slot. A position
// equal to size_ appends.
void OrderIndex::Insert(uint32_t position, Slot slot)
{
    assert(position <= size_);
    Materialize();
    Changed();
    if (blocks_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
        Rebuild();
    }
    uint32_t start = 0;
    const size_t bi = BlockFor(position, start);
    Block* b = blocks_[bi].get();
    b->items.insert(b->items.begin() + (position - start), slot);
    if (slot >= home_.size()) {
        home_.resize(std::max<size_t>(size_t(slot) + 1, home_.size() * 2), nullptr);
    }
    home_[slot] = b;
    ++size_;
    // Blocks stay below kSplitAt items. Without a split the block numbers do not change, so
    // adjusting the tree is enough.
    if (b->items.size() < kSplitAt) {
        AddToBlock(bi, 1);
        return;
    }
    auto upper = std::make_unique<Block>();
    const size_t half = b->items.size() / 2;
    upper->items.assign(b->items.begin() + static_cast<std::ptrdiff_t>(half), b->items.end());
    b->items.resize(half);
    // Only the upper half needs a new home; the lower half stays in the block it was in.
    SetHome(upper.get());
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(bi) + 1, std::move(upper));
    Rebuild();
}

void OrderIndex::Erase(uint32_t position)
{
    assert(position < size_);
    Materialize();
    Changed();
    uint32_t start = 0;
    const size_t bi = BlockFor(position, start);
    Block* b = blocks_[bi].get();
    const Slot slot = b->items[position - start];
    b->items.erase(b->items.begin() + (position - start));
    // Contains relies on this being cleared, and the block may be freed just below.
    home_[slot] = nullptr;
    --size_;
    if (b->items.empty()) {
        // Empty blocks are not kept: CheckConsistency refuses them, and PositionOf needs no block
        // without items.
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(bi));
        Rebuild();
    } else if (b->items.size() < kMergeBelow && bi + 1 < blocks_.size() &&
               b->items.size() + blocks_[bi + 1]->items.size() < kSplitAt / 2 + kMergeBelow) {
        // Only the following block is merged in, so a short last block stays as it is. Its items
        // come next in order, so appending them keeps the sequence, and SetHome redirects their
        // home_ entries before their old block is freed.
        Block* next = blocks_[bi + 1].get();
        b->items.insert(b->items.end(), next->items.begin(), next->items.end());
        SetHome(b);
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(bi) + 1);
        Rebuild();
    } else {
        AddToBlock(bi, -1);
    }
}

// The slot must be in the index, because its home is followed without a check; ask Contains when
// in doubt. The search covers one block, and StartOf adds what lies before it.
uint32_t OrderIndex::PositionOf(Slot slot) const
{
    if (identity_) {
        return slot;
    }
    const Block* b = home_[slot];
    const auto it = std::find(b->items.begin(), b->items.end(), slot);
    return StartOf(b->index) + static_cast<uint32_t>(it - b->items.begin());
}

bool OrderIndex::Contains(Slot slot) const
{
    if (identity_) {
        return slot < size_;
    }
    return slot < home_.size() && home_[slot] != nullptr;
}

// Needs no memory per record: position and slot are the same number until Materialize builds the
// blocks.
void OrderIndex::AssignIdentity(uint32_t count)
{
    Changed();
    blocks_.clear();
    tree_.clear();
    treeTop_ = 0;
    home_.clear();
    size_ = count;
    identity_ = true;
}

void OrderIndex::Materialize()
{
    if (!identity_) {
        return;
    }
    std::vector<Slot> slots(size_);
    for (uint32_t i = 0; i < size_; ++i) {
        slots[i] = i;
    }
    Assign(slots);
}

// The slots must be distinct. home_ is wiped before the new blocks are made, as its old pointers
// lead to blocks just freed.
void OrderIndex::Assign(const std::vector<Slot>& slots)
{
    Changed();
    identity_ = false;
    blocks_.clear();
    std::fill(home_.begin(), home_.end(), nullptr);
    size_ = static_cast<uint32_t>(slots.size());
    // Half-full blocks leave room for later inserts before any of them has to split.
    constexpr size_t kFill = kSplitAt / 2;
    for (size_t i = 0; i < slots.size(); i += kFill) {
        auto b = std::make_unique<Block>();
        b->items.assign(slots.begin() + static_cast<std::ptrdiff_t>(i),
                        slots.begin() + static_cast<std::ptrdiff_t>(std::min(slots.size(), i + kFill)));
        SetHome(b.get());
        blocks_.push_back(std::move(b));
    }
    Rebuild();
}

std::vector<OrderIndex::Slot> OrderIndex::ToVector() const
{
    std::vector<Slot> out;
    out.reserve(size_);
    if (identity_) {
        for (uint32_t i = 0; i < size_; ++i) {
            out.push_back(i);
        }
        return out;
    }
    for (const auto& b : blocks_) {
        out.insert(out.end(), b->items.begin(), b->items.end());
    }
    return out;
}

// Compares the structures with one another: tree sums against running starts, block numbers
// against places, and each item's home against the block it lies in.
bool OrderIndex::CheckConsistency() const
{
    if (identity_) {
        return blocks_.empty();
    }
    if (tree_.size() != blocks_.size() + 1 || (blocks_.empty() ? treeTop_ != 0
                                                               : treeTop_ > blocks_.size() ||
                                                                     treeTop_ * 2 <= blocks_.size() ||
                                                                     (treeTop_ & (treeTop_ - 1)) != 0)) {
        return false;
    }
    uint32_t start = 0;
    size_t homed = 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const Block& b = *blocks_[i];
        uint32_t found = 0;
        if (b.items.empty() || StartOf(i) != start || b.index != i || b.items.size() >= kSplitAt ||
            BlockFor(start, found) != i || found != start) {
            return false;
        }
        for (Slot s : b.items) {
            if (s >= home_.size() || home_[s] != &b) {
                return false;
            }
        }
        start += static_cast<uint32_t>(b.items.size());
    }
    // Counting homes finds what the walk cannot: a slot listed twice in a block gives too few, one
    // still homed after its removal too many.
    for (const Block* h : home_) {
        homed += h != nullptr;
    }
    return start == size_ && homed == size_ && StartOf(blocks_.size()) == size_;
}

}  // namespace AFCoreDatabase
