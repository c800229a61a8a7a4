#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts the byte stream of one peer link into frames (the form of PeerWire): bytes arrive in
// pieces of any size and whole frames come out in order. A frame of a type outside 1 to 5
// (its payload within the cap) is dropped and counted, and the stream goes on after it. A
// header announcing more than PeerWire::kMaxFramePayload bytes breaks the stream: no sender
// of this form writes one, and skipping what it announces would swallow all the peer sends
// from then on (up to 4 GB), so the reader keeps nothing of it, takes no byte after it, and
// the link is to be closed.
class PeerFrameReader {
public:
    struct Frame {
        uint8_t type;
        std::vector<uint8_t> payload;
    };

    // Appends every frame the bytes complete to out, in order. False once the stream is broken
    // (by these bytes or before): the frames completed before the over-long header are in out,
    // and nothing after it is read.
    bool Feed(const uint8_t* data, size_t size, std::vector<Frame>& out);
    bool IsBroken() const { return mBroken; }
    int32_t GetDroppedCount() const { return mDropped; }

private:
    std::vector<uint8_t> mHeader;  // a header not yet whole
    std::vector<uint8_t> mPayload; // the payload of the frame being read
    uint8_t mType = 0;
    uint32_t mRemaining = 0; // payload bytes still to come
    bool mInFrame = false;
    bool mSkipping = false; // a frame of an unknown type, dropped as it arrives
    bool mBroken = false;
    int32_t mDropped = 0;
};
