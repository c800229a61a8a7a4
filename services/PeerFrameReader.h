#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts the byte stream of one peer link into frames (the form of PeerWire): bytes arrive in
// pieces of any size and whole frames come out in order. A frame of a type outside 1 to 4
// is dropped; a frame announcing more than PeerWire::kMaxFramePayload bytes is dropped too,
// its payload skipped as it arrives without being kept, so no peer can make the reader hold
// more than one capped frame. Both count as dropped frames; the stream goes on after them.
class PeerFrameReader {
public:
    struct Frame {
        uint8_t type;
        std::vector<uint8_t> payload;
    };

    // Appends every frame the bytes complete to out.
    void Feed(const uint8_t* data, size_t size, std::vector<Frame>& out);
    int32_t GetDroppedCount() const { return mDropped; }

private:
    std::vector<uint8_t> mHeader;  // a header not yet whole
    std::vector<uint8_t> mPayload; // the payload of the frame being read
    uint8_t mType = 0;
    uint64_t mRemaining = 0; // payload bytes still to come
    bool mInFrame = false;
    bool mSkipping = false;
    int32_t mDropped = 0;
};
