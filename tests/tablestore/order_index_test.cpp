// The order index against a plain vector, through many random edits.
#include "platform/tablestore/order_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using AFCoreDatabase::OrderIndex;

TEST(StoreOrderIndex, AnIdentityOrderAnswersAsOneAndBecomesBlocksAtItsFirstEdit)
{
    OrderIndex index;
    index.AssignIdentity(2000);
    std::vector<uint32_t> model(2000);
    for (uint32_t i = 0; i < 2000; ++i) {
        model[i] = i;
    }
    OrderIndex::Hint hint;
    EXPECT_EQ(index.Size(), 2000u);
    EXPECT_EQ(index.At(1234, hint), 1234u);
    EXPECT_EQ(index.PositionOf(77), 77u);
    EXPECT_TRUE(index.Contains(1999));
    // Slots run from 0 to 1999, so 2000 is the first one that is absent.
    EXPECT_FALSE(index.Contains(2000));
    EXPECT_EQ(index.PartitionPoint([](uint32_t slot) { return slot < 1500; }), 1500u);
    // Slot 1399 matches as well; the first match in order is wanted.
    EXPECT_EQ(index.FindIf([](uint32_t slot) { return slot % 700 == 699; }), 699u);
    EXPECT_EQ(index.ToVector(), model);
    // Edits on either side of the hint's block, the hint kept throughout.
    std::mt19937 rng(11);
    for (int step = 0; step < 3000; ++step) {
        if (rng() % 2 == 0) {
            const uint32_t pos = rng() % uint32_t(model.size() + 1);
            // Numbering new slots from 2000 by step keeps each slot unique and clear of the
            // initial ones. PositionOf needs that to have a single answer. The position may equal
            // the size, which appends.
            index.Insert(pos, 2000 + uint32_t(step));
            model.insert(model.begin() + pos, 2000 + uint32_t(step));
        } else {
            const uint32_t pos = rng() % uint32_t(model.size());
            index.Erase(pos);
            model.erase(model.begin() + pos);
        }
        const uint32_t at = rng() % uint32_t(model.size());
        ASSERT_EQ(index.At(at, hint), model[at]) << step;
        ASSERT_EQ(index.PositionOf(model[at]), at) << step;
    }
    EXPECT_TRUE(index.CheckConsistency());
    EXPECT_EQ(index.ToVector(), model);
}

TEST(StoreOrderIndex, AgreesWithAVectorThroughRandomEdits)
{
    std::mt19937 rng(3);
    OrderIndex index;
    std::vector<uint32_t> model;
    // Erased slots are handed out again, the latest first, so the index must forget a slot's old
    // position before the slot returns elsewhere.
    std::vector<uint32_t> freeSlots;
    uint32_t nextSlot = 0;
    // A hint kept across every edit, as a cursor keeps it: stale after
    // splits, merges and removed blocks, it must still find the right slot.
    OrderIndex::Hint hint;
    // The position of the imagined cursor, carried from step to step.
    uint32_t near = 0;
    for (int step = 0; step < 40000; ++step) {
        const uint32_t r = rng() % 100;
        // With 55 inserts to 45 erases in a hundred, the order grows by about 4000 entries over
        // the run while still shrinking often.
        if (r < 55 || model.empty()) {
            uint32_t slot;
            if (!freeSlots.empty()) {
                slot = freeSlots.back();
                freeSlots.pop_back();
            } else {
                slot = nextSlot++;
            }
            // Mostly in the middle, sometimes at either end.
            const uint32_t pos = r < 5 ? 0 : r < 10 ? uint32_t(model.size()) : uint32_t(rng() % (model.size() + 1));
            index.Insert(pos, slot);
            model.insert(model.begin() + pos, slot);
        } else {
            const uint32_t pos = rng() % uint32_t(model.size());
            freeSlots.push_back(model[pos]);
            index.Erase(pos);
            model.erase(model.begin() + pos);
        }
        if (!model.empty()) {
            // Around the last look-up, as a cursor reads and steps.
            near = std::min<uint32_t>(uint32_t(model.size()) - 1, near + rng() % 3 - std::min<uint32_t>(near, 1));
            ASSERT_EQ(index.At(near, hint), model[near]) << step;
            // About one step in fifty jumps far off, so the next look-up starts from a hint for a
            // distant place.
            if (rng() % 50 == 0) {
                near = rng() % uint32_t(model.size());
            }
        }
        if (step % 997 == 0) {
            ASSERT_TRUE(index.CheckConsistency()) << step;
            ASSERT_EQ(index.ToVector(), model) << step;
            // The stride samples some fifty positions: 4000 entries give steps of 81. Below 50
            // entries each position is checked.
            for (uint32_t i = 0; i < model.size(); i += 1 + uint32_t(model.size() / 50)) {
                ASSERT_EQ(index.At(i), model[i]);
                ASSERT_EQ(index.PositionOf(model[i]), i);
                ASSERT_TRUE(index.Contains(model[i]));
            }
            // Whole walks with one hint, across every block boundary.
            OrderIndex::Hint walk;
            for (uint32_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(index.At(i, walk), model[i]) << step;
            }
            // The test reads i before lowering it, so the body sees size - 1 down to 0 and the
            // unsigned counter ends the loop properly. The hint carries on from the end of the
            // forward walk.
            for (uint32_t i = uint32_t(model.size()); i-- > 0;) {
                ASSERT_EQ(index.At(i, walk), model[i]) << step;
            }
        }
    }
    ASSERT_EQ(index.Size(), model.size());
    // Everything away again: the blocks go with it.
    while (!model.empty()) {
        const uint32_t pos = rng() % uint32_t(model.size());
        index.Erase(pos);
        model.erase(model.begin() + pos);
    }
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.CheckConsistency());
}

TEST(StoreOrderIndex, PartitionPointAndFindIf)
{
    OrderIndex index;
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < 3000; ++i) {
        values.push_back(i * 2);  // slot numbers doubling as sorted values
    }
    // Only even slots are present, so slot numbers reach 5998 with 3000 entries: a slot may be
    // larger than the size.
    index.Assign(values);
    ASSERT_TRUE(index.CheckConsistency());
    // The probes cover both ends, present and absent values, and one past everything. 511 and 512
    // both give 256, the position of slot 512; 5999 and 7000 give 3000, the size, as all slots are
    // smaller.
    for (uint32_t probe : {0u, 1u, 2u, 511u, 512u, 2999u, 5998u, 5999u, 7000u}) {
        const uint32_t expected =
            uint32_t(std::lower_bound(values.begin(), values.end(), probe) - values.begin());
        EXPECT_EQ(index.PartitionPoint([probe](uint32_t s) { return s < probe; }), expected) << probe;
    }
    EXPECT_EQ(index.FindIf([](uint32_t s) { return s == 4000; }), 2000u);
    // Odd slots are absent, and no match is reported as the size.
    EXPECT_EQ(index.FindIf([](uint32_t s) { return s == 1; }), 3000u);
    OrderIndex empty;
    // Even a predicate that is true for anything gives 0 here, which is the size of an empty
    // order.
    EXPECT_EQ(empty.PartitionPoint([](uint32_t) { return true; }), 0u);
    EXPECT_EQ(empty.FindIf([](uint32_t) { return true; }), 0u);
}

}  // namespace
