/*
 * Tests VnCircularBuffer, a ring over a VnByteBuffer one byte larger than its usable size, so a
 * ring of 4 has a capacity of 5. Put writes at the write position and Get reads from the start
 * position, and each wraps to offset 0 at the end of the storage. In every case here GetAvailable
 * plus GetRemaining equals the usable size. Storage reads the backing bytes directly, so a case
 * can see where a write landed.
 */
#include "framework/CircularBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

namespace {

std::unique_ptr<VnCircularBuffer> Ring(int size, VnByteBuffer::ChunkAllocator allocator = nullptr) {
    return std::unique_ptr<VnCircularBuffer>(VnCircularBuffer::Allocate(size, allocator));
}

// Reads every storage byte without moving the ring's positions.
std::vector<signed char> Storage(VnCircularBuffer& ring) {
    VnByteBuffer* bytes = ring.GetByteBuffer();
    std::vector<signed char> all(bytes->GetCapacity());
    bytes->BulkCopy(all.data(), 0, bytes->GetCapacity(), 0, false);
    return all;
}

// Any request over 3 bytes fails, so the 7 bytes of storage for a ring of 6 come out as chunks of
// 3, 3 and 1.
signed char* SmallChunks(int size) {
    return size > 3 ? nullptr : new (std::nothrow) signed char[size];
}

} // namespace

TEST(CircularBufferTest, FourUsableBytes) {
    auto ring = Ring(4);
    ASSERT_NE(ring, nullptr);
    // A ring of 4 usable bytes gets 5 bytes of storage.
    EXPECT_EQ(ring->GetByteBuffer()->GetCapacity(), 5);
    EXPECT_FALSE(ring->HasAvailable());
    EXPECT_EQ(ring->GetRemaining(), 4);
    EXPECT_EQ(ring->GetAvailable(), 0);

    signed char in[4] = {1, 2, 3, 4};
    // Once all 4 usable bytes are written, GetRemaining is 0 even though one byte of storage is
    // still unused.
    ring->Put(in, 0, 4);
    EXPECT_EQ(ring->GetRemaining(), 0);
    EXPECT_EQ(ring->GetAvailable(), 4);

    signed char out[3] = {};
    ring->Get(out, 0, 3);
    EXPECT_EQ(ring->GetAvailable(), 1);
    EXPECT_EQ(ring->GetRemaining(), 3);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
}

// Each case starts from the given read and write positions of a capacity-5 ring
// (4 usable bytes), writes `put` bytes, then reads `get` bytes.
TEST(CircularBufferTest, WrapCases) {
    struct Case {
        char const* name;
        int read, write;
        int put, get;
        int readAfter, writeAfter;
        std::vector<signed char> storage; // after the put; 0 = untouched
        bool hasAvailable;
        int available;
    };
    // Tracing "put wraps 2 + 1": from write position 3 in a capacity of 5, the values 10 and 11
    // land at offsets 3 and 4, 12 wraps to 0, and the write position ends at 1. In "get ends
    // exactly at the end" the read position stays at 5, the capacity, instead of wrapping to 0.
    Case const cases[] = {
        {"put fits before the end", 0, 0, 3, 0, 0, 3, {10, 11, 12, 0, 0}, true, 3},
        {"put wraps 2 + 1", 3, 3, 3, 0, 3, 1, {12, 0, 0, 10, 11}, true, 3},
        {"put ends exactly at the end", 2, 2, 3, 0, 2, 0, {0, 0, 10, 11, 12}, true, 3},
        {"get wraps 2 + 1", 3, 3, 3, 3, 1, 1, {12, 0, 0, 10, 11}, false, 0},
        {"get ends exactly at the end", 2, 2, 3, 3, 5, 0, {0, 0, 10, 11, 12}, false, 0},
        {"get within the data", 1, 1, 3, 2, 3, 4, {0, 10, 11, 12, 0}, true, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto ring = Ring(4);
        ASSERT_NE(ring, nullptr);
        ring->SetStartPosition(c.read);
        signed char zeros[5] = {};
        // The storage is zeroed, the write position is moved forward by c.write zero bytes, and
        // the storage is zeroed again, so only the put under test shows as nonzero.
        ring->GetByteBuffer()->Put(zeros, 0, 5, 0);
        // Advance the write position without data, then back to the start.
        ring->Put(zeros, 0, c.write);
        ring->GetByteBuffer()->Put(zeros, 0, 5, 0);

        signed char in[3] = {10, 11, 12};
        ring->Put(in, 0, c.put);
        EXPECT_EQ(Storage(*ring), c.storage);
        signed char out[3] = {};
        ring->Get(out, 0, c.get);
        for (int i = 0; i < c.get; ++i) {
            EXPECT_EQ(out[i], in[i]) << i;
        }
        EXPECT_EQ(ring->GetStartPosition(), c.readAfter);
        EXPECT_EQ(ring->GetWritePosition(), c.writeAfter);
        EXPECT_EQ(ring->HasAvailable(), c.hasAvailable);
        EXPECT_EQ(ring->GetAvailable(), c.available);
        EXPECT_EQ(ring->GetRemaining(), 4 - c.available);
    }
}

TEST(CircularBufferTest, ReadLeftAtTheEndContinuesFromTheStart) {
    auto ring = Ring(4);
    ASSERT_NE(ring, nullptr);
    signed char in[4] = {1, 2, 3, 4};
    ring->Put(in, 0, 4); // write position 4
    signed char out[4] = {};
    ring->Get(out, 0, 4);
    ring->Put(in, 0, 1); // write position 0
    ring->Get(out, 0, 1);
    // After a read that ends at the end of the storage, the start position stays at 5 while the
    // write position has wrapped to 0, and the counts below must still treat the ring as empty.
    EXPECT_EQ(ring->GetStartPosition(), 5);
    EXPECT_EQ(ring->GetWritePosition(), 0);
    // Nothing is unread, and the ring says so both ways.
    EXPECT_EQ(ring->GetAvailable(), 0);
    EXPECT_FALSE(ring->HasAvailable());
    EXPECT_EQ(ring->GetRemaining(), 4);

    signed char more[3] = {7, 8, 9};
    ring->Put(more, 0, 3);
    EXPECT_TRUE(ring->HasAvailable());
    EXPECT_EQ(ring->GetAvailable(), 3);
    signed char back[3] = {};
    ring->Get(back, 0, 3);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[2], 9);
    // The next read carries on from offset 0, so reading three bytes leaves the start position at
    // 3.
    EXPECT_EQ(ring->GetStartPosition(), 3);
    EXPECT_FALSE(ring->HasAvailable());
}

TEST(CircularBufferTest, StartPositionAndReset) {
    auto ring = Ring(4);
    ASSERT_NE(ring, nullptr);
    // Positions are taken modulo the capacity of 5: 7 becomes 2 and -1 becomes 4.
    ring->SetStartPosition(7);
    EXPECT_EQ(ring->GetStartPosition(), 2);
    ring->SetStartPosition(-1);
    EXPECT_EQ(ring->GetStartPosition(), 4);
    signed char in[2] = {1, 2};
    ring->Put(in, 0, 2);
    // Reset sets both positions back to 0 and drops the two unread bytes.
    ring->Reset();
    EXPECT_EQ(ring->GetStartPosition(), 0);
    EXPECT_EQ(ring->GetWritePosition(), 0);
    EXPECT_FALSE(ring->HasAvailable());
}

TEST(CircularBufferTest, StreamsThroughChunkedStorage) {
    auto ring = Ring(6, SmallChunks); // storage of 7 bytes in chunks 3, 3, 1
    ASSERT_NE(ring, nullptr);
    signed char next = 0;
    signed char expected = 0;
    for (int round = 0; round < 20; ++round) {
        int const n = 1 + round % 5;
        std::vector<signed char> in;
        // Each round puts no more than GetRemaining allows, so Put is never asked to overfill;
        // reads take at most 4, so the data wraps through all three chunks while the counter
        // checks the order.
        while (static_cast<int>(in.size()) < n &&
               ring->GetRemaining() > static_cast<int>(in.size())) {
            in.push_back(next++);
        }
        ring->Put(in.data(), 0, static_cast<int>(in.size()));
        int const avail = ring->GetAvailable();
        int const take = avail < 4 ? avail : 4;
        std::vector<signed char> out(take);
        ring->Get(out.data(), 0, take);
        for (signed char b : out) {
            ASSERT_EQ(b, expected++);
        }
    }
    // More than 40 bytes must pass through, so the 7 bytes of storage wrap several times.
    EXPECT_GT(expected, 40);
}

TEST(CircularBufferTest, BadSizesAndAllocationFailureGiveNull) {
    // A negative size and a failing allocator both give null, while size 0 gives a valid ring with
    // no room.
    EXPECT_EQ(Ring(-1), nullptr);
    EXPECT_EQ(Ring(16, [](int) -> signed char* { return nullptr; }), nullptr);
    auto empty = Ring(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRemaining(), 0);
    EXPECT_FALSE(empty->HasAvailable());
}
