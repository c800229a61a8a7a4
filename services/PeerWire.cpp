/*
 * Encodes and decodes the peer link's messages: the announcement with its fixed four-byte mark and
 * version, the hello and welcome payloads, the keep-alive byte counter and whole frames. Numbers
 * go low byte first, and each text goes as a count byte followed by its UTF-16 units. Every
 * decoder reads through Reader, which fails at the first short or bad field and rejects leftover
 * bytes. A decoder writes its output only on success, so a failed decode leaves out unchanged.
 */
#include "services/PeerWire.h"

#include <algorithm>

namespace {

constexpr uint8_t kMagic[4] = {'T', 'W', 'P', 'L'};

// Texts longer than kMaxTextUnits are cut to that many units; "Hi" becomes 2, 0x48 0x00, 0x69
// 0x00.
void PutText(std::vector<uint8_t>& out, const String& text) {
    const int32_t count = std::min(text.GetLength(), PeerWire::kMaxTextUnits);
    out.push_back(static_cast<uint8_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const char16_t unit = text.GetCharAt(i);
        out.push_back(static_cast<uint8_t>(unit & 0xff));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

// Reads fields in order; the first short or bad field fails the reader for good.
class Reader {
public:
    // A null buffer counts as empty, so every read fails.
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(data != nullptr ? size : 0) {}

    bool Byte(uint8_t& out) {
        if (!mOk || mSize - mPos < 1) {
            // Assigning false makes the failure stick, so every later read fails too and callers
            // can check once at the end.
            return mOk = false;
        }
        out = mData[mPos++];
        return true;
    }
    bool Short(uint16_t& out) {
        uint8_t low = 0;
        uint8_t high = 0;
        if (!Byte(low) || !Byte(high)) {
            return false;
        }
        out = static_cast<uint16_t>(low | (high << 8));
        return true;
    }
    bool Text(String& out) {
        uint8_t count = 0;
        // The count must be followed by two bytes per unit; three units need six more bytes.
        if (!Byte(count) || mSize - mPos < 2u * count) {
            return mOk = false;
        }
        char16_t units[PeerWire::kMaxTextUnits + 1];
        for (int i = 0; i < count; ++i) {
            units[i] = static_cast<char16_t>(mData[mPos] | (mData[mPos + 1] << 8));
            mPos += 2;
            // A zero unit is refused because the units are handed over zero-terminated, and it
            // would cut the text short.
            if (units[i] == 0) {
                return mOk = false;
            }
        }
        units[count] = 0;
        out.Assign(units);
        return true;
    }
    // Every field read and nothing left over.
    bool Done() const { return mOk && mPos == mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mOk = true;
};

} // namespace

std::vector<uint8_t> PeerWire::EncodeAnnouncement(const Announcement& a) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(kVersion);
    out.push_back(a.kind);
    // The port goes low byte first: 8080 is written as 0x90, 0x1F.
    out.push_back(static_cast<uint8_t>(a.tcpPort & 0xff));
    out.push_back(static_cast<uint8_t>(a.tcpPort >> 8));
    out.push_back(a.mode);
    PutText(out, a.realm);
    PutText(out, a.sessionId);
    PutText(out, a.peerId);
    PutText(out, a.displayName);
    return out;
}

bool PeerWire::DecodeAnnouncement(const uint8_t* data, size_t size, Announcement& out) {
    // The mark and the version are checked before the reader starts at byte 5.
    if (data == nullptr || size < 5 || !std::equal(kMagic, kMagic + 4, data) ||
        data[4] != kVersion) {
        return false;
    }
    Reader reader(data + 5, size - 5);
    Announcement a;
    // Each read's result is ignored because a failed field fails the reader for good, and Done
    // below catches it.
    reader.Byte(a.kind);
    reader.Short(a.tcpPort);
    reader.Byte(a.mode);
    reader.Text(a.realm);
    reader.Text(a.sessionId);
    reader.Text(a.peerId);
    reader.Text(a.displayName);
    // Only kinds from kHere to kQuery are accepted.
    if (!reader.Done() || a.kind < kHere || a.kind > kQuery) {
        return false;
    }
    out = a;
    return true;
}

std::vector<uint8_t> PeerWire::EncodeHello(const Hello& hello) {
    std::vector<uint8_t> out;
    // The field order must match DecodeHello exactly, since texts carry no tags.
    PutText(out, hello.sessionId);
    PutText(out, hello.fromPeer);
    PutText(out, hello.displayName);
    PutText(out, hello.toPeer);
    return out;
}

bool PeerWire::DecodeHello(const uint8_t* data, size_t size, Hello& out) {
    Reader reader(data, size);
    Hello hello;
    reader.Text(hello.sessionId);
    reader.Text(hello.fromPeer);
    reader.Text(hello.displayName);
    reader.Text(hello.toPeer);
    if (!reader.Done()) {
        return false;
    }
    out = hello;
    return true;
}

std::vector<uint8_t> PeerWire::EncodeWelcome(const Welcome& welcome) {
    std::vector<uint8_t> out;
    PutText(out, welcome.peerId);
    PutText(out, welcome.displayName);
    return out;
}

bool PeerWire::DecodeWelcome(const uint8_t* data, size_t size, Welcome& out) {
    Reader reader(data, size);
    Welcome welcome;
    reader.Text(welcome.peerId);
    reader.Text(welcome.displayName);
    if (!reader.Done()) {
        return false;
    }
    out = welcome;
    return true;
}

std::vector<uint8_t> PeerWire::EncodeKeepAlive(uint64_t bytesRead) {
    std::vector<uint8_t> out;
    // Writes kKeepAliveSize bytes of the counter, low byte first.
    for (int i = 0; i < kKeepAliveSize; ++i) {
        out.push_back(static_cast<uint8_t>(bytesRead >> (8 * i)));
    }
    return out;
}

bool PeerWire::DecodeKeepAlive(const uint8_t* data, size_t size, uint64_t& bytesRead) {
    // A payload of any other size than kKeepAliveSize is rejected.
    if (data == nullptr || size != static_cast<size_t>(kKeepAliveSize)) {
        return false;
    }
    uint64_t value = 0;
    for (int i = 0; i < kKeepAliveSize; ++i) {
        value |= static_cast<uint64_t>(data[i]) << (8 * i);
    }
    bytesRead = value;
    return true;
}

std::vector<uint8_t> PeerWire::EncodeFrame(uint8_t type, const uint8_t* payload, size_t size) {
    // An empty result marks a refused frame, since a real frame always holds at least its type and
    // length bytes.
    if (size > static_cast<size_t>(kMaxFramePayload) || (size > 0 && payload == nullptr)) {
        return {};
    }
    std::vector<uint8_t> out;
    out.reserve(kFrameHeaderSize + size);
    out.push_back(type);
    // This is the same header PeerFrameReader parses: the type byte, then the payload size in four
    // bytes, low byte first.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    }
    out.insert(out.end(), payload, payload + size);
    return out;
}
