#include "platform/tablestore/order_index.h"

#include <algorithm>
#include <cassert>

namespace AFCoreDatabase {

size_t OrderIndex::BlockFor(uint32_t position) const
{
    // Last block whose start is at or before position.
    size_t lo = 0;
    size_t hi = blocks_.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (blocks_[mid]->start <= position) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void OrderIndex::Renumber(size_t fromBlock)
{
    uint32_t start = fromBlock == 0 ? 0
                                    : blocks_[fromBlock - 1]->start +
                                          static_cast<uint32_t>(blocks_[fromBlock - 1]->items.size());
    for (size_t i = fromBlock; i < blocks_.size(); ++i) {
        blocks_[i]->start = start;
        blocks_[i]->index = static_cast<uint32_t>(i);
        start += static_cast<uint32_t>(blocks_[i]->items.size());
    }
}

void OrderIndex::SetHome(Block* block)
{
    for (Slot s : block->items) {
        if (s >= home_.size()) {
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
    const Block& b = *blocks_[BlockFor(position)];
    return b.items[position - b.start];
}

OrderIndex::Slot OrderIndex::AtSearching(uint32_t position, Hint& hint) const
{
    assert(position < size_);
    if (identity_) {
        return position;
    }
    // A cursor stepping out of its block lands in the one beside it.
    size_t bi = hint.block;
    if (bi + 1 < blocks_.size() && blocks_[bi + 1]->start <= position &&
        position - blocks_[bi + 1]->start < blocks_[bi + 1]->items.size()) {
        ++bi;
    } else if (bi > 0 && bi < blocks_.size() && blocks_[bi - 1]->start <= position &&
               position < blocks_[bi]->start) {
        --bi;
    } else {
        bi = BlockFor(position);
    }
    hint.block = static_cast<uint32_t>(bi);
    const Block& b = *blocks_[bi];
    return b.items[position - b.start];
}

void OrderIndex::Insert(uint32_t position, Slot slot)
{
    assert(position <= size_);
    Materialize();
    if (blocks_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
    }
    size_t bi = BlockFor(position);
    // Appending lands in the last block, not in a fresh one.
    Block* b = blocks_[bi].get();
    b->items.insert(b->items.begin() + (position - b->start), slot);
    if (slot >= home_.size()) {
        home_.resize(std::max<size_t>(size_t(slot) + 1, home_.size() * 2), nullptr);
    }
    home_[slot] = b;
    ++size_;
    if (b->items.size() >= kSplitAt) {
        auto upper = std::make_unique<Block>();
        const size_t half = b->items.size() / 2;
        upper->items.assign(b->items.begin() + static_cast<std::ptrdiff_t>(half), b->items.end());
        b->items.resize(half);
        SetHome(upper.get());
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(bi) + 1, std::move(upper));
    }
    Renumber(bi);
}

void OrderIndex::Erase(uint32_t position)
{
    assert(position < size_);
    Materialize();
    size_t bi = BlockFor(position);
    Block* b = blocks_[bi].get();
    const Slot slot = b->items[position - b->start];
    b->items.erase(b->items.begin() + (position - b->start));
    home_[slot] = nullptr;
    --size_;
    if (b->items.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(bi));
        if (bi > 0) {
            --bi;
        }
    } else if (b->items.size() < kMergeBelow && bi + 1 < blocks_.size() &&
               b->items.size() + blocks_[bi + 1]->items.size() < kSplitAt / 2 + kMergeBelow) {
        Block* next = blocks_[bi + 1].get();
        b->items.insert(b->items.end(), next->items.begin(), next->items.end());
        SetHome(b);
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(bi) + 1);
    }
    if (!blocks_.empty()) {
        Renumber(bi);
    }
}

uint32_t OrderIndex::PositionOf(Slot slot) const
{
    if (identity_) {
        return slot;
    }
    const Block* b = home_[slot];
    const auto it = std::find(b->items.begin(), b->items.end(), slot);
    return b->start + static_cast<uint32_t>(it - b->items.begin());
}

bool OrderIndex::Contains(Slot slot) const
{
    if (identity_) {
        return slot < size_;
    }
    return slot < home_.size() && home_[slot] != nullptr;
}

void OrderIndex::AssignIdentity(uint32_t count)
{
    blocks_.clear();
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

void OrderIndex::Assign(const std::vector<Slot>& slots)
{
    identity_ = false;
    blocks_.clear();
    std::fill(home_.begin(), home_.end(), nullptr);
    size_ = static_cast<uint32_t>(slots.size());
    constexpr size_t kFill = kSplitAt / 2;
    for (size_t i = 0; i < slots.size(); i += kFill) {
        auto b = std::make_unique<Block>();
        b->items.assign(slots.begin() + static_cast<std::ptrdiff_t>(i),
                        slots.begin() + static_cast<std::ptrdiff_t>(std::min(slots.size(), i + kFill)));
        SetHome(b.get());
        blocks_.push_back(std::move(b));
    }
    Renumber(0);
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

bool OrderIndex::CheckConsistency() const
{
    if (identity_) {
        return blocks_.empty();
    }
    uint32_t start = 0;
    size_t homed = 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const Block& b = *blocks_[i];
        if (b.items.empty() || b.start != start || b.index != i || b.items.size() >= kSplitAt) {
            return false;
        }
        for (Slot s : b.items) {
            if (s >= home_.size() || home_[s] != &b) {
                return false;
            }
        }
        start += static_cast<uint32_t>(b.items.size());
    }
    for (const Block* h : home_) {
        homed += h != nullptr;
    }
    return start == size_ && homed == size_;
}

}  // namespace AFCoreDatabase
