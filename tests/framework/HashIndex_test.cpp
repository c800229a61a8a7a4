/*
 * Checks HashIndex, which stores values under hashes the caller supplies and finds or erases them
 * through a predicate. It is compared with a std::map across forced collisions. Further checks
 * cover in-place updates through Find, Clear, and the HashUnits hash.
 */
#include "framework/HashIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Random inserts and erases against a plain map, with hashes squeezed into a few values so
// that probe runs collide and wrap around the table's end.
TEST(HashIndex, AgreesWithAMapThroughCollisionsAndErasures) {
    // A range of 1 puts every key on one hash, 7 gives long shared probe runs, and 1000 gives few
    // collisions. Seeding with the range makes each run repeatable.
    for (const uint32_t hashRange : {1u, 7u, 1000u}) {
        SCOPED_TRACE(hashRange);
        std::mt19937 random(hashRange);
        HashIndex<int32_t> index;
        std::map<int32_t, bool> present;
        auto hashOf = [&](int32_t key) {
            // Multiplies the key by a constant and reduces modulo the range to get the hash.
            return static_cast<uint32_t>(key * 2654435761u) % hashRange;
        };
        for (int step = 0; step < 4000; ++step) {
            const int32_t key = static_cast<int32_t>(random() % 300);
            const auto isKey = [key](int32_t value) { return value == key; };
            // About two steps in three insert. Insert is called only for absent keys, so each key
            // has at most one entry.
            if (random() % 3 != 0) {
                if (!present[key]) {
                    index.Insert(hashOf(key), key);
                    present[key] = true;
                }
            } else {
                // Erase returns whether any entry matched the predicate, which must agree with the
                // map.
                EXPECT_EQ(present[key], index.Erase(hashOf(key), isKey));
                present[key] = false;
            }
        }
        int32_t count = 0;
        for (int32_t key = 0; key < 300; ++key) {
            const int32_t* found = index.Find(hashOf(key), [key](int32_t v) { return v == key; });
            EXPECT_EQ(present[key], found != nullptr) << key;
            count += present[key] ? 1 : 0;
        }
        EXPECT_EQ(count, index.GetCount());
    }
}

TEST(HashIndex, ValuesCanBeUpdatedInPlaceAndTheIndexCleared) {
    HashIndex<int32_t> index;
    const char16_t name[] = u"badge";
    const uint32_t h = HashUnits(name, 5);
    index.Insert(h, 3);
    int32_t* value = index.Find(h, [](int32_t v) { return v == 3; });
    ASSERT_NE(value, nullptr);
    *value = 4;
    EXPECT_NE(index.Find(h, [](int32_t v) { return v == 4; }), nullptr);
    EXPECT_EQ(HashUnits(name, 5), HashUnits(u"badge", 5));
    EXPECT_NE(HashUnits(name, 5), HashUnits(u"badgf", 5));
    index.Clear();
    EXPECT_EQ(index.Find(h, [](int32_t) { return true; }), nullptr);
    EXPECT_TRUE(index.IsEmpty());
}

} // namespace
