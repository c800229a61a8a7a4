/*
 * Tests VnByteBuffer's chunked storage: when the chunk allocator refuses a size, Allocate retries
 * with half of it and joins the chunks in a linked list whose start offsets follow on from one
 * another. LimitedChunk acts like a heap that refuses blocks above gLargestBlock, and ChunkSizes
 * walks the list to check the start offsets, the back links and the total. The remaining tests
 * check that Get and Put copy across chunk edges and stop at the end of the storage, and that the
 * position, mark and current chunk stay in step.
 */
#include "framework/ByteBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <numeric>
#include <vector>

namespace {

// Chunk allocation that fails above a size limit, as on a fragmented heap.
int gLargestBlock = 0;
// gAttempts counts every call to the allocator, refused ones included, so a test can check how
// many halvings Allocate tried.
int gAttempts = 0;
signed char* LimitedChunk(int size) {
    ++gAttempts;
    if (size > gLargestBlock) {
        return nullptr;
    }
    return new (std::nothrow) signed char[size];
}

// Each chunk must start where the previous one ended and link back to it, and the chunk sizes must
// add up exactly to the capacity.
std::vector<int> ChunkSizes(VnByteBuffer const& buffer) {
    std::vector<int> sizes;
    int expectedStart = 0;
    VnBufferChunkInfo* previous = nullptr;
    for (VnBufferChunkInfo* c = buffer.GetFirstChunk(); c != nullptr; c = c->next) {
        EXPECT_EQ(c->start, expectedStart);
        EXPECT_EQ(c->previous, previous);
        expectedStart += c->size;
        previous = c;
        sizes.push_back(c->size);
    }
    EXPECT_EQ(expectedStart, buffer.GetCapacity());
    return sizes;
}

// Both globals are reset before each allocation because LimitedChunk reads them; the pointer is
// null when Allocate fails.
std::unique_ptr<VnByteBuffer> Chunked(int size, int largestBlock) {
    gLargestBlock = largestBlock;
    gAttempts = 0;
    return std::unique_ptr<VnByteBuffer>(VnByteBuffer::Allocate(size, LimitedChunk));
}

// Masking with 0x7f keeps every value from 0 to 127, so it fits a signed char; seed shifts the
// pattern.
std::vector<signed char> Pattern(int n, int seed = 0) {
    std::vector<signed char> bytes(n);
    for (int i = 0; i < n; ++i) {
        bytes[i] = static_cast<signed char>((i * 7 + seed) & 0x7f);
    }
    return bytes;
}

} // namespace

TEST(ByteBufferTest, ChunkSizesHalveUntilAnAllocationSucceeds) {
    struct Case {
        int size;
        int largestBlock;
        std::vector<int> chunks;
    };
    // Halving traced: 1000 with blocks up to 300 tries 1000, 500 and 250, and four chunks of 250
    // cover it; 7 with a limit of 4 settles on 3, giving 3, 3 and then 1 for the remainder.
    Case const cases[] = {
        {300000, 160000, {150000, 150000}},
        {300000, 300000, {300000}},
        {1000, 300, {250, 250, 250, 250}},
        {1000, 400, {250, 250, 250, 250}},
        {10, 3, {2, 2, 2, 2, 2}},
        {7, 4, {3, 3, 1}},
        {5, 1, {1, 1, 1, 1, 1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, blocks up to " << c.largestBlock);
        auto buffer = Chunked(c.size, c.largestBlock);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(ChunkSizes(*buffer), c.chunks);
        EXPECT_EQ(buffer->GetCapacity(), c.size);
        EXPECT_EQ(buffer->GetLimit(), c.size);
        EXPECT_EQ(buffer->GetPosition(), 0);
        EXPECT_EQ(buffer->GetMark(), -1);
        EXPECT_EQ(buffer->GetCurrentChunk(), buffer->GetFirstChunk());
    }
}

TEST(ByteBufferTest, AllocationFailureIsReportedWithoutEndlessHalving) {
    // A largest block of 0 makes every request fail.
    auto buffer = Chunked(1000, 0);
    EXPECT_EQ(buffer, nullptr);
    // 1000, 500, 250, 125, 62, 31, 15, 7, 3, 1: the size never reaches 0.
    EXPECT_EQ(gAttempts, 10);
}

TEST(ByteBufferTest, EmptySizesHaveNoChunks) {
    for (int size : {0, -5}) {
        std::unique_ptr<VnByteBuffer> buffer(VnByteBuffer::Allocate(size));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetFirstChunk(), nullptr);
        EXPECT_EQ(buffer->GetCapacity(), 0);
        signed char byte = 0;
        // With no chunks, Get copies nothing and returns 0.
        EXPECT_EQ(buffer->Get(&byte, 0, 1), 0);
    }
}

TEST(ByteBufferTest, CopiesCrossChunkBoundaries) {
    auto buffer = Chunked(10, 3); // chunks of 2 bytes
    ASSERT_NE(buffer, nullptr);
    auto in = Pattern(10, 3);
    // The last argument 0 is an absolute offset, so the position stays at 0; below, -1 writes at
    // the position and moves it forward.
    EXPECT_EQ(buffer->Put(in.data(), 0, 10, 0), 10);
    EXPECT_EQ(buffer->GetPosition(), 0);

    std::vector<signed char> out(12, 0);
    EXPECT_EQ(buffer->Get(out.data(), 1, 3), 3);
    EXPECT_EQ(buffer->GetPosition(), 3);
    // Position 3 lies in the second 2-byte chunk, which starts at 2.
    EXPECT_EQ(buffer->GetCurrentChunk()->start, 2);
    EXPECT_EQ(buffer->Get(out.data(), 4, 7), 7);
    EXPECT_EQ(buffer->GetPosition(), 10);
    EXPECT_EQ(buffer->GetRemaining(), 0);
    EXPECT_EQ(buffer->GetCurrentChunk()->start, 8); // the end belongs to the last chunk
    EXPECT_EQ(std::vector<signed char>(out.begin() + 1, out.begin() + 11), in);

    // A relative write at the position advances it; an absolute one does not.
    buffer->SetPosition(5);
    signed char const two[2] = {100, 101};
    EXPECT_EQ(buffer->Put(const_cast<signed char*>(two), 0, 2, -1), 2);
    EXPECT_EQ(buffer->GetPosition(), 7);
    std::vector<signed char> back(10);
    buffer->Rewind();
    buffer->Get(back.data(), 0, 10);
    in[5] = 100;
    in[6] = 101;
    EXPECT_EQ(back, in);
}

TEST(ByteBufferTest, OneChunkReadsItsWholeSize) {
    std::unique_ptr<VnByteBuffer> buffer(VnByteBuffer::Allocate(64));
    ASSERT_NE(buffer, nullptr);
    VnBufferChunkInfo* only = buffer->GetFirstChunk();
    ASSERT_EQ(only->next, nullptr);
    auto in = Pattern(64);
    buffer->Put(in.data(), 0, 64, 0);
    std::vector<signed char> out(64);
    EXPECT_EQ(buffer->Get(out.data(), 0, 64), 64);
    EXPECT_EQ(out, in);
    EXPECT_EQ(buffer->GetCurrentChunk(), only);
    EXPECT_EQ(only->previous, nullptr);
    EXPECT_EQ(only->next, nullptr);
}

TEST(ByteBufferTest, CopiesStopAtTheEndOfTheStorage) {
    auto buffer = Chunked(6, 4); // chunks 3 and 3
    ASSERT_NE(buffer, nullptr);
    auto in = Pattern(8);
    // Writing 8 bytes at offset 4 of a 6-byte buffer copies only the 2 that fit, and the call
    // returns that count.
    EXPECT_EQ(buffer->Put(in.data(), 0, 8, 4), 2);
    buffer->SetPosition(5);
    std::vector<signed char> out(8, 0);
    // From position 5 only one byte remains; it is in[1], the second byte written at offset 4, and
    // the position stops at 6.
    EXPECT_EQ(buffer->Get(out.data(), 0, 8), 1);
    EXPECT_EQ(out[0], in[1]);
    EXPECT_EQ(buffer->GetPosition(), 6);
}

TEST(ByteBufferTest, SetPositionFindsTheChunkAndClearsAHigherMark) {
    auto buffer = Chunked(12, 4); // chunks of 3 bytes
    ASSERT_NE(buffer, nullptr);
    struct Step {
        int position;
        int chunkStart;
        int markAfter;
    };
    buffer->SetMark(6);
    // Each step lists a position, the start of the chunk expected to hold it, and the mark
    // expected afterwards. Position 12 equals the capacity and maps to the last chunk, at 9.
    // Moving to 2, below the mark of 6, clears the mark to -1, and it stays cleared at 7.
    Step const steps[] = {{11, 9, 6}, {6, 6, 6}, {12, 9, 6}, {2, 0, -1}, {7, 6, -1}};
    for (Step const& s : steps) {
        SCOPED_TRACE(s.position);
        buffer->SetPosition(s.position);
        EXPECT_EQ(buffer->GetPosition(), s.position);
        EXPECT_EQ(buffer->GetCurrentChunk()->start, s.chunkStart);
        EXPECT_EQ(buffer->GetMark(), s.markAfter);
    }
    buffer->SetMark(3);
    // Rewind clears the mark, sets the position to 0 and makes the first chunk the current one.
    buffer->Rewind();
    EXPECT_EQ(buffer->GetMark(), -1);
    EXPECT_EQ(buffer->GetPosition(), 0);
    EXPECT_EQ(buffer->GetCurrentChunk(), buffer->GetFirstChunk());
}
