#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/String.h"

// The byte forms of the peer-to-peer link over sockets (SocketPeerMedium).
//
// Discovery announcement, one UDP datagram: "TWPL", version 1, kind (1 here, 2 gone,
// 3 query), TCP port (16-bit little-endian), mode, then five texts: realm, session id, peer
// id, display name, and nothing more. A text is a unit count (0 to 255) and that many UTF-16
// units, low byte first, with no zero unit.
//
// Stream frame, on the TCP link between two peers: type (1 hello, 2 welcome, 3 deny,
// 4 data, 5 keep-alive), payload length (32-bit little-endian, at most kMaxFramePayload),
// payload. Hello: four texts (session id, the sender's peer id, its display name, the peer id
// it wants to reach). Welcome: two texts (the accepting peer's id and display name). Deny:
// empty. Data: the message bytes. Keep-alive, sent on an open link every so often whatever
// else goes: the count of bytes the sender has read from the stream since it opened (64-bit
// little-endian), so that the other side knows the sender is there and still reads.
//
// The decoders take outside bytes: every field must lie inside the given bytes, texts hold
// no zero unit, and nothing may follow the last field; anything else is refused (false) and
// leaves the output as it was.
class PeerWire {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kMaxFramePayload = 4096;
    static constexpr int32_t kFrameHeaderSize = 5;
    static constexpr int32_t kMaxTextUnits = 255;

    enum AnnouncementKind : uint8_t { kHere = 1, kGone = 2, kQuery = 3 };
    enum FrameType : uint8_t { kHello = 1, kWelcome = 2, kDeny = 3, kData = 4, kKeepAlive = 5 };
    static constexpr int32_t kKeepAliveSize = 8;

    struct Announcement {
        uint8_t kind = kHere;
        uint16_t tcpPort = 0;
        uint8_t mode = 0;
        String realm;
        String sessionId;
        String peerId;
        String displayName;
    };
    struct Hello {
        String sessionId;
        String fromPeer;
        String displayName;
        String toPeer;
    };
    struct Welcome {
        String peerId;
        String displayName;
    };

    // Texts longer than kMaxTextUnits are cut.
    static std::vector<uint8_t> EncodeAnnouncement(const Announcement& announcement);
    static bool DecodeAnnouncement(const uint8_t* data, size_t size, Announcement& out);
    static std::vector<uint8_t> EncodeHello(const Hello& hello);
    static bool DecodeHello(const uint8_t* data, size_t size, Hello& out);
    static std::vector<uint8_t> EncodeWelcome(const Welcome& welcome);
    static bool DecodeWelcome(const uint8_t* data, size_t size, Welcome& out);
    static std::vector<uint8_t> EncodeKeepAlive(uint64_t bytesRead);
    static bool DecodeKeepAlive(const uint8_t* data, size_t size, uint64_t& bytesRead);
    // A whole frame; empty when the payload is larger than kMaxFramePayload.
    static std::vector<uint8_t> EncodeFrame(uint8_t type, const uint8_t* payload, size_t size);
};
