// The identifier map against std::unordered_map through random work: long
// probe runs, runs that wrap round the end of the array, and removal from
// the middle of a run are where such maps go wrong.
#include "platform/tablestore/id_slot_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

using AFCoreDatabase::IdSlotMap;

TEST(StoreIdSlotMap, AgreesWithAStandardMapThroughRandomWork)
{
    // Sets of 32 and 64 scattered identifiers keep the array half full with
    // colliding homes, so runs are long, often wrap round, and removals keep
    // shifting cells back; consecutive identifiers (as tables have) too.
    for (const uint32_t count : {32u, 64u, 500u, 100000u}) {
        SCOPED_TRACE(count);
        std::mt19937 rng(count);
        std::vector<uint32_t> ids(count);
        for (uint32_t i = 0; i < count; ++i) {
            ids[i] = count >= 500 ? i + 1 : 1 + rng() % 16777215u;
        }
        IdSlotMap map;
        std::unordered_map<uint32_t, uint32_t> model;
        for (int step = 0; step < 60000; ++step) {
            const uint32_t id = ids[rng() % count];
            switch (rng() % 3) {
            case 0: {
                const uint32_t slot = rng();
                ASSERT_EQ(map.Insert(id, slot), model.emplace(id, slot).second);
                break;
            }
            case 1:
                ASSERT_EQ(map.Erase(id), model.erase(id) == 1);
                break;
            default: {
                const uint32_t* found = map.Find(id);
                const auto it = model.find(id);
                ASSERT_EQ(found != nullptr, it != model.end());
                if (found) {
                    ASSERT_EQ(*found, it->second);
                }
            }
            }
            ASSERT_EQ(map.Size(), model.size());
        }
        for (const auto& [id, slot] : model) {
            const uint32_t* found = map.Find(id);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, slot);
        }
        map.Clear();
        EXPECT_EQ(map.Find(1), nullptr);
        EXPECT_TRUE(map.Insert(1, 7));
    }
}

}  // namespace
