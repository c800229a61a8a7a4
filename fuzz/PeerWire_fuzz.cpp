// Feeds arbitrary bytes to the peer link's socket forms: the discovery announcement, the
// hello, welcome and keep-alive payloads, and the frame reader fed in pieces whose sizes the input
// itself picks (a stream broken by a header over the cap stays broken). What decodes must
// encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/PeerFrameReader.h"
#include "services/PeerWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeerWire::Announcement announcement;
    if (PeerWire::DecodeAnnouncement(data, size, announcement) &&
        PeerWire::EncodeAnnouncement(announcement) != std::vector<uint8_t>(data, data + size)) {
        std::abort();
    }
    PeerWire::Hello hello;
    if (PeerWire::DecodeHello(data, size, hello) &&
        PeerWire::EncodeHello(hello) != std::vector<uint8_t>(data, data + size)) {
        std::abort();
    }
    PeerWire::Welcome welcome;
    PeerWire::DecodeWelcome(data, size, welcome);
    uint64_t bytesRead = 0;
    if (PeerWire::DecodeKeepAlive(data, size, bytesRead) &&
        PeerWire::EncodeKeepAlive(bytesRead) != std::vector<uint8_t>(data, data + size)) {
        std::abort();
    }

    PeerFrameReader reader;
    std::vector<PeerFrameReader::Frame> frames;
    size_t pos = 0;
    bool intact = true;
    while (pos < size) {
        const size_t piece = 1 + data[pos] % 16;
        const size_t take = piece < size - pos ? piece : size - pos;
        const size_t before = frames.size();
        const bool fed = reader.Feed(data + pos, take, frames);
        // A broken stream stays broken and yields nothing more.
        if ((!intact && (fed || frames.size() != before)) || fed == reader.IsBroken()) {
            std::abort();
        }
        intact = fed;
        pos += take;
    }
    for (const PeerFrameReader::Frame& frame : frames) {
        if (frame.payload.size() > static_cast<size_t>(PeerWire::kMaxFramePayload)) {
            std::abort();
        }
        PeerWire::DecodeHello(frame.payload.data(), frame.payload.size(), hello);
    }
    return 0;
}
