/*
 * Turns byte pieces of one peer link into whole frames, keeping any unfinished header or payload
 * between calls, so one frame may span any number of Feed calls.
 */
#include "services/PeerFrameReader.h"

#include <algorithm>

#include "services/PeerWire.h"

bool PeerFrameReader::Feed(const uint8_t* data, size_t size, std::vector<Frame>& out) {
    size_t pos = 0;
    // A null data pointer reads nothing, and a broken reader reads nothing again, so Feed then
    // returns false.
    while (data != nullptr && !mBroken) {
        if (!mInFrame) {
            if (pos >= size) {
                return true;
            }
            // Takes only what completes the header, leaving the payload bytes of the same piece to
            // the code below.
            const size_t take = std::min(size - pos, PeerWire::kFrameHeaderSize - mHeader.size());
            mHeader.insert(mHeader.end(), data + pos, data + pos + take);
            pos += take;
            if (mHeader.size() < static_cast<size_t>(PeerWire::kFrameHeaderSize)) {
                return true;
            }
            mType = mHeader[0];
            mRemaining = 0;
            // The length follows the type byte, low byte first: 0x10 0x01 0x00 0x00 gives 16 + 256
            // = 272.
            for (int i = 0; i < 4; ++i) {
                mRemaining |= static_cast<uint32_t>(mHeader[1 + i]) << (8 * i);
            }
            mHeader.clear();
            if (mRemaining > static_cast<uint32_t>(PeerWire::kMaxFramePayload)) {
                mBroken = true;
                break;
            }
            mInFrame = true;
            mSkipping = mType < PeerWire::kHello || mType > PeerWire::kKeepAlive;
            mPayload.clear();
            if (!mSkipping) {
                mPayload.reserve(mRemaining);
            }
        }
        // A frame of zero length is finished in this same pass, even when no bytes remain.
        const size_t take = std::min(size - pos, static_cast<size_t>(mRemaining));
        if (!mSkipping) {
            mPayload.insert(mPayload.end(), data + pos, data + pos + take);
        }
        pos += take;
        mRemaining -= static_cast<uint32_t>(take);
        if (mRemaining == 0) {
            mInFrame = false;
            if (mSkipping) {
                ++mDropped;
            } else {
                out.push_back(Frame{mType, std::move(mPayload)});
                // The moved-from vector is reset so the next frame starts from an empty payload.
                mPayload = {};
            }
        } else if (pos >= size) {
            return true;
        }
    }
    return !mBroken;
}
