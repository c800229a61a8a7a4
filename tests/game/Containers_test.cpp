/*
 * Exercises three containers: BitArray, IntQueue and TWArray. For BitArray it checks the byte form
 * written and read at an offset, bounds handling in Set and Get, and Assign and Intersect between
 * arrays of different sizes. For IntQueue it checks the fixed-capacity ring, and for TWArray how
 * its capacity grows and how it deletes the elements it holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/BitArray.h"
#include "game/IntQueue.h"
#include "songs/TWArray.h"
#include "songs/wire/WireBytes.h"

namespace {

TEST(BitArray, ByteFormOfTwoHundredFiftySixBits) {
    BitArray bits(256);
    // With a null buffer, Write only measures: it returns the offset plus the byte count, 3 + 256
    // / 8 = 35.
    EXPECT_EQ(bits.Write(nullptr, 3), 3 + 32);
    bits.Set(9, true);
    // The buffer is prefilled with 0x55 so that every byte Write overwrites is visible in the
    // comparison.
    std::vector<int8_t> buffer(32, 0x55);
    EXPECT_EQ(bits.Write(buffer.data(), 0), 32);
    std::vector<int8_t> expected(32, 0);
    // Bit 9 is byte 1, bit 1, which is 0x02, so bits fill each byte from the least significant
    // bit.
    expected[1] = 0x02;
    EXPECT_EQ(buffer, expected);

    BitArray copy(256);
    EXPECT_EQ(copy.Read(buffer.data(), 0, 32), 32);
    EXPECT_TRUE(copy.Get(9));
    EXPECT_FALSE(copy.Get(8));
    // A form cut short fails and keeps the bits.
    copy.Set(200, true);
    // One byte short of the 32 needed makes Read return kFailed and leaves the existing bits
    // unchanged.
    EXPECT_EQ(copy.Read(buffer.data(), 0, 31), WireBytes::kFailed);
    EXPECT_TRUE(copy.Get(200));
    // A kFailed offset passes straight through, so chained reads stop after the first failure.
    EXPECT_EQ(copy.Read(buffer.data(), WireBytes::kFailed, 32), WireBytes::kFailed);
}

TEST(BitArray, SetLeavesTheOtherBitsOfItsByte) {
    BitArray bits(8);
    for (int i = 0; i < 8; ++i) {
        bits.Set(i, true);
    }
    bits.Set(3, false);
    // Clearing bit 3 of 0xFF gives 0xF7.
    EXPECT_EQ(static_cast<uint8_t>(bits.GetBytes()[0]), 0xF7);
    // Indexes outside the array are ignored.
    bits.Set(8, true);
    bits.Set(-1, true);
    EXPECT_FALSE(bits.Get(8));
    EXPECT_FALSE(bits.Get(-1));
    // A negative size gives no bytes; 9 bits round up to 2 bytes.
    EXPECT_EQ(BitArray(-5).GetByteCount(), 0);
    EXPECT_EQ(BitArray(9).GetByteCount(), 2);
}

TEST(BitArray, AssignAndIntersectStayWithinEveryArray) {
    BitArray a(16);
    BitArray b(16);
    for (int i : {1, 2, 9, 15}) {
        a.Set(i, true);
    }
    for (int i : {2, 9, 10}) {
        b.Set(i, true);
    }
    BitArray both(16);
    BitArray::Intersect(a, b, both);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(both.Get(i), i == 2 || i == 9) << i;
    }
    BitArray copy(16);
    copy.Assign(a);
    EXPECT_TRUE(copy.Get(15));
    // Arrays of other sizes: only the bytes all of them have.
    BitArray small(8);
    // The 8-bit array takes only a's byte 0, so bit 1 is kept and bits 9 and 15 are dropped.
    small.Assign(a);
    EXPECT_TRUE(small.Get(1));
    BitArray large(64);
    large.Assign(small);
    // Only byte 0 is shared by all three arrays, so small gets bits 1 and 2 of large ANDed with
    // bits 1 and 2 of a. large never received bit 9 because it copied only small's single byte.
    BitArray::Intersect(large, a, small);
    EXPECT_TRUE(small.Get(2));
    EXPECT_FALSE(large.Get(9));
}

TEST(IntQueue, RingOfFixedCapacity) {
    IntQueue q(3);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Enqueue(7));
    EXPECT_TRUE(q.Enqueue(8));
    EXPECT_TRUE(q.Enqueue(9));
    EXPECT_FALSE(q.Enqueue(10));
    EXPECT_EQ(q.GetSize(), 3);
    EXPECT_EQ(q.Dequeue(), 7);
    // Find returns a 1-based position from the head, with 0 meaning absent. After 7 leaves, 8 is
    // at 1 and 9 is at 2.
    EXPECT_EQ(q.Find(9), 2);
    EXPECT_EQ(q.Find(7), 0);
    // The slot freed by the Dequeue is reused, and 10 becomes the third element.
    EXPECT_TRUE(q.Enqueue(10)); // wraps
    EXPECT_EQ(q.Find(10), 3);
    EXPECT_EQ(q.Dequeue(), 8);
    EXPECT_EQ(q.Dequeue(), 9);
    EXPECT_EQ(q.Dequeue(), 10);
    // An empty queue answers -1.
    EXPECT_EQ(q.Dequeue(), -1);
    EXPECT_TRUE(q.IsEmpty());
    // -1 can be queued; only IsEmpty tells it from an empty queue.
    EXPECT_TRUE(q.Enqueue(-1));
    EXPECT_EQ(q.Dequeue(), -1);
    EXPECT_TRUE(q.IsEmpty());
}

TEST(IntQueue, NoCapacityHoldsNothing) {
    for (int capacity : {0, -4}) {
        IntQueue q(capacity);
        EXPECT_FALSE(q.Enqueue(1));
        EXPECT_EQ(q.Dequeue(), -1);
        EXPECT_EQ(q.Find(1), 0);
    }
}

// Counts its destructions through a shared int, so the test can see when TWArray deletes its
// elements.
struct Counted {
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    ~Counted() { ++*mDeaths; }
    int* mDeaths;
};

TEST(TWArray, DoublesItsRoomAndFreesItsElements) {
    int deaths = 0;
    TWArray<Counted> array;
    // The default capacity is 10; the 11th Add doubles it to 20.
    EXPECT_EQ(array.GetCapacity(), 10);
    for (int i = 0; i < 11; ++i) {
        array.Add(new Counted(&deaths));
    }
    EXPECT_EQ(array.GetCapacity(), 20);
    EXPECT_EQ(array.GetCount(), 11);
    // FreeMemory deletes every element and empties the array but keeps its capacity.
    array.FreeMemory();
    EXPECT_EQ(deaths, 11);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 20);
    EXPECT_EQ(array.GetLast(), nullptr);
}

} // namespace
