/*
 * Encodes and decodes the messages a local band exchanges. Each encoder chains one Builder: the
 * code byte, then its fields in order, into a zeroed Message whose length is the count of bytes
 * written. Read goes the other way: it reads the code byte at a position, reads that code's fields
 * with the small readers below, and passes the decoded values to the receiver's handler for the
 * code. It returns where the next message starts, or the packet's length once a field fails, so
 * the caller's loop stops at the end of the packet.
 */
#include "online/TWLocalMessages.h"

#include <algorithm>

#include "game/BitArray.h"
#include "game/TWNetworkPlayerGameState.h"
#include "online/TWLocalNetworkReceiver.h"
#include "songs/TWScore.h"
#include "songs/wire/WireBytes.h"

namespace {

using Message = TWLocalMessages::Message;
// The position the WireBytes readers answer when a field does not fit; every reading step below is
// tested against it before anything is handed on.
constexpr int kFailed = WireBytes::kFailed;

// Writes one message from position 0 of a zeroed buffer.
class Builder {
public:
    // The code byte always takes position 0; the field calls then append after mPos in the order
    // they are chained.
    explicit Builder(int32_t code) { mPos = WireBytes::WriteByte(mMessage.bytes, 0, code); }
    Builder& Byte(int32_t value) {
        mPos = WireBytes::WriteByte(mMessage.bytes, mPos, value);
        return *this;
    }
    Builder& Short(int32_t value) {
        mPos = WireBytes::WriteShort(mMessage.bytes, mPos, value);
        return *this;
    }
    Builder& Long(int32_t value) {
        mPos = WireBytes::WriteLong(mMessage.bytes, mPos, value);
        return *this;
    }
    Builder& Text(const String& text) {
        // Names are cut at 255 units. A 300-unit name sends its first 255, so PlayerFound carries
        // 1 + 1 + (2 × 255 + 3) = 515 bytes, exactly kMaxMessageSize.
        const int32_t count = std::min(text.GetLength(), TWLocalMessages::kMaxNameUnits);
        Byte(count);
        for (int32_t i = 0; i < count; ++i) {
            Short(text.GetCharAt(i));
        }
        // The terminating zero unit, which Read requires right after the counted units.
        return Short(0);
    }
    Builder& Songs(const BitArray& songs) {
        BitArray set(TWLocalMessages::kSongSetBits);
        // A set of the wire's size is taken whole; a set of any other size is copied bit by bit
        // over positions 0 to 255, so the wire always carries exactly kSongSetBits bits.
        if (songs.GetBitCount() == set.GetBitCount()) {
            set.Assign(songs);
        } else {
            for (int32_t i = 0; i < set.GetBitCount(); ++i) {
                set.Set(i, songs.Get(i));
            }
        }
        mPos = set.Write(mMessage.bytes, mPos);
        return *this;
    }
    Builder& State(const TWNetworkPlayerGameState& state) {
        mPos = state.Write(mMessage.bytes, mPos);
        return *this;
    }
    Builder& Score(const TWScore& score) {
        mPos = score.Write(mMessage.bytes, mPos);
        return *this;
    }
    // The length is the count of bytes written: PlayerLeft gives 2, MenuSongListUpdate 1 + 1 + 4 +
    // 4 = 10.
    Message Done() {
        mMessage.length = mPos;
        return mMessage;
    }

private:
    // Zero-initialised, so every byte past the written length is 0.
    Message mMessage{};
    int mPos = 0;
};

int U8(const int8_t* bytes, int pos, int end, int32_t& out) {
    int8_t value = 0;
    pos = WireBytes::ReadByte(bytes, pos, end, value);
    // Unsigned: a byte with every bit set reads as 255, giving codes, counts and players the range
    // 0 to 255.
    out = static_cast<uint8_t>(value);
    return pos;
}

int S8(const int8_t* bytes, int pos, int end, int32_t& out) {
    int8_t value = 0;
    pos = WireBytes::ReadByte(bytes, pos, end, value);
    // Signed: the same all-ones byte reads as -1, giving -128 to 127.
    out = value;
    return pos;
}

int U16(const int8_t* bytes, int pos, int end, int32_t& out) {
    int16_t value = 0;
    pos = WireBytes::ReadShort(bytes, pos, end, value);
    // Unsigned 16-bit: 0 to 65535.
    out = static_cast<uint16_t>(value);
    return pos;
}

int I32(const int8_t* bytes, int pos, int end, int32_t& out) {
    return WireBytes::ReadLong(bytes, pos, end, out);
}

// A text whose terminating zero unit stands right after its n units, inside the packet.
int Text(const int8_t* bytes, int pos, int end, String& out) {
    int32_t count = 0;
    pos = U8(bytes, pos, end, count);
    // The whole text, zero unit included, must fit before its units are read: a count of 3 needs 2
    // × 4 = 8 bytes after the length byte. With that checked, the loop's reads cannot run past
    // end.
    if (pos == kFailed || end - pos < 2 * (count + 1)) {
        return kFailed;
    }
    // The count came from one unsigned byte, so at most 255 units are kept and 256 slots hold them
    // and their zero.
    char16_t units[TWLocalMessages::kMaxNameUnits + 1];
    int32_t kept = 0;
    bool ended = false;
    for (int32_t i = 0; i <= count; ++i) {
        int32_t unit = 0;
        pos = U16(bytes, pos, end, unit);
        if (i == count) {
            if (unit != 0) {
                return kFailed; // not terminated where its length says
            }
        } else if (unit == 0) {
            // Units after an early zero are still read to keep the position right, but are
            // dropped: count 3 with units 'A', 0, 'B', 0 gives "A".
            ended = true; // the text stops at its first zero unit
        } else if (!ended) {
            units[kept++] = static_cast<char16_t>(unit);
        }
    }
    // kept never exceeds count, so this index stays inside the array.
    units[kept] = 0;
    out.Assign(units);
    return pos;
}

// Only players 0 to 3 are handed on; a message naming any other is read and skipped.
bool ValidPlayer(int32_t player) {
    return player >= 0 && player <= 3;
}

} // namespace

Message TWLocalMessages::KeepAlive() {
    return Builder(kKeepAlive).Done();
}

Message TWLocalMessages::PlayerLeft(int32_t player) {
    return Builder(kPlayerLeft).Byte(player).Done();
}

Message TWLocalMessages::PlayerFound(int32_t player, const String& name) {
    return Builder(kPlayerFound).Byte(player).Text(name).Done();
}

Message TWLocalMessages::PlayerFoundSelf(int32_t player) {
    return Builder(kPlayerFoundSelf).Byte(player).Done();
}

Message TWLocalMessages::PlayerFoundSelfInfo(int32_t player, const String& name) {
    return Builder(kPlayerFoundSelfInfo).Byte(player).Text(name).Done();
}

Message TWLocalMessages::NetworkStatusUpdate(int32_t player, int32_t flags) {
    return Builder(kNetworkStatusUpdate).Byte(player).Byte(flags).Done();
}

Message TWLocalMessages::MenuInitSongListReady(const BitArray& songs) {
    return Builder(kMenuInitSongListReady).Songs(songs).Done();
}

Message TWLocalMessages::MenuInitSongListReadyMerged(const BitArray& songs) {
    return Builder(kMenuInitSongListReadyMerged).Songs(songs).Done();
}

Message TWLocalMessages::MenuSongListUpdate(int32_t sort, int32_t scroll, int32_t row) {
    // Sort travels as one byte; scroll and row as full 32-bit values.
    return Builder(kMenuSongListUpdate).Byte(sort).Long(scroll).Long(row).Done();
}

Message TWLocalMessages::MenuSongListReady(int32_t song) {
    return Builder(kMenuSongListReady).Byte(song).Done();
}

Message TWLocalMessages::MenuMusicianSelectUpdateQuery(int32_t instrument) {
    // Shifted by one so -1 travels as byte 0: instrument 2 goes out as 3 and Read hands back 2.
    return Builder(kMenuMusicianSelectUpdateQuery).Byte(instrument + 1).Done();
}

Message TWLocalMessages::MenuMusicianSelectUpdate(int32_t player, int32_t instrument) {
    return Builder(kMenuMusicianSelectUpdate).Byte(player).Byte(instrument + 1).Done();
}

Message TWLocalMessages::MenuDifficultySelectUpdate(int32_t player, int32_t difficulty) {
    return Builder(kMenuDifficultySelectUpdate).Byte(player).Byte(difficulty + 1).Done();
}

Message TWLocalMessages::MenuCommandSynchronized(int32_t player, int32_t scene, int32_t command) {
    return Builder(kMenuCommandSynchronized).Byte(player).Byte(scene).Long(command).Done();
}

Message TWLocalMessages::SongSpecUpdate(int32_t player, int32_t baseScore, int32_t noteCount) {
    // The note count travels as 16 bits, so Read hands back 0 to 65535.
    return Builder(kSongSpecUpdate).Byte(player).Long(baseScore).Short(noteCount).Done();
}

Message TWLocalMessages::GameStartReady() {
    return Builder(kGameStartReady).Done();
}

Message TWLocalMessages::V1ClockSynchReady() {
    return Builder(kV1ClockSynchReady).Done();
}

Message TWLocalMessages::V1ClockSynchReadyOk() {
    return Builder(kV1ClockSynchReadyOk).Done();
}

Message TWLocalMessages::V1ClockSynch(int32_t leaderTime) {
    return Builder(kV1ClockSynch).Long(leaderTime).Done();
}

Message TWLocalMessages::V1ClockSynchOk(int32_t leaderTime) {
    return Builder(kV1ClockSynchOk).Long(leaderTime).Done();
}

Message TWLocalMessages::V1GameStart(int32_t leaderTime) {
    return Builder(kV1GameStart).Long(leaderTime).Done();
}

Message TWLocalMessages::GameStateUpdate(int32_t player, const TWNetworkPlayerGameState& state) {
    return Builder(kGameStateUpdate).Byte(player).State(state).Done();
}

Message TWLocalMessages::UnisonBonusStart() {
    return Builder(kUnisonBonusStart).Done();
}

Message TWLocalMessages::UnisonBonusFailed() {
    return Builder(kUnisonBonusFailed).Done();
}

Message TWLocalMessages::UnisonBonusUpdate(int32_t instrument) {
    return Builder(kUnisonBonusUpdate).Byte(instrument).Done();
}

Message TWLocalMessages::UnisonBonusSucceed() {
    return Builder(kUnisonBonusSucceed).Done();
}

Message TWLocalMessages::PlayerSavior() {
    return Builder(kPlayerSavior).Done();
}

Message TWLocalMessages::PlayerScore(int32_t player, const TWScore& score) {
    return Builder(kPlayerScore).Byte(player).Score(score).Done();
}

Message TWLocalMessages::NetworkProtocolAvailable() {
    // Always announces kProtocolVersion (2); the receiving side passes on any version from 1 up.
    return Builder(kNetworkProtocolAvailable).Byte(kProtocolVersion).Done();
}

Message TWLocalMessages::V2ClockSynch(int32_t leaderTime) {
    return Builder(kV2ClockSynch).Long(leaderTime).Done();
}

Message TWLocalMessages::V2ClockSynchOk(int32_t leaderTime, int32_t ownTime) {
    return Builder(kV2ClockSynchOk).Long(leaderTime).Long(ownTime).Done();
}

Message TWLocalMessages::V2GameStart(int32_t start) {
    return Builder(kV2GameStart).Long(start).Done();
}

Message TWLocalMessages::BandFull() {
    return Builder(kBandFull).Done();
}

int32_t TWLocalMessages::Read(TWLocalNetworkReceiver& r, int32_t sender, const int8_t* bytes,
                              int32_t position, int32_t length) {
    // Positions are absolute within the packet, and end is its length, the value returned whenever
    // reading must stop.
    const int end = length;
    // No bytes, a negative position or one at or past the end: nothing is read and the packet
    // counts as done.
    if (bytes == nullptr || position < 0 || position >= end) {
        return end;
    }
    int32_t code = 0;
    int p = U8(bytes, position, end, code);
    int32_t player = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    String name;
    // Each case reads its fields; a short field (p failed) ends the packet.
    switch (code) {
    case kKeepAlive:
        // A keep-alive is its code byte alone.
        return p;
    case kPlayerLeft:
    case kPlayerFoundSelf:
        p = U8(bytes, p, end, player);
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            code == kPlayerLeft ? r.OnPlayerLeft(sender, player)
                                : r.OnPlayerFoundSelf(sender, player);
        }
        return p;
    case kPlayerFound:
    case kPlayerFoundSelfInfo:
        p = U8(bytes, p, end, player);
        // Fields are read one after another and p is tested once, after the last one.
        p = Text(bytes, p, end, name);
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            code == kPlayerFound ? r.OnPlayerFound(sender, player, name)
                                 : r.OnPlayerFoundSelfInfo(sender, player, name);
        }
        return p;
    case kNetworkStatusUpdate:
        p = U8(bytes, p, end, player);
        // The flags are read signed, so they come back as -128 to 127.
        p = S8(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            r.OnNetworkStatusUpdate(sender, player, a);
        }
        return p;
    case kMenuInitSongListReady:
    case kMenuInitSongListReadyMerged: {
        BitArray songs(kSongSetBits);
        p = songs.Read(bytes, p, end);
        if (p == kFailed) {
            return end;
        }
        code == kMenuInitSongListReady ? r.OnMenuInitSongListReady(sender, songs)
                                       : r.OnMenuInitSongListReadyMerged(sender, songs);
        return p;
    }
    case kMenuSongListUpdate:
        // No player travels here, so nothing is range-checked and every decoded message is handed
        // on.
        p = U8(bytes, p, end, a);
        p = I32(bytes, p, end, b);
        p = I32(bytes, p, end, c);
        if (p == kFailed) {
            return end;
        }
        r.OnMenuSongListUpdate(sender, a, b, c);
        return p;
    case kMenuSongListReady:
        p = U8(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        r.OnMenuSongListReady(sender, a);
        return p;
    case kMenuMusicianSelectUpdateQuery:
        p = U8(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        // a is an unsigned byte, so the lower bound always holds; bytes 0 to 4 pass as -1 (none)
        // through 3, and 5 to 255 are skipped.
        if (a - 1 >= -1 && a - 1 <= 3) {
            r.OnMenuMusicianSelectUpdateQuery(sender, a - 1);
        }
        return p;
    case kMenuMusicianSelectUpdate:
    case kMenuDifficultySelectUpdate:
        p = U8(bytes, p, end, player);
        p = U8(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        // Musician bytes 0 to 4 pass as -1 to 3, difficulty bytes 0 to 3 as -1 to 2. A musician
        // byte of 5 or a difficulty byte of 4 matches neither branch, so that message is skipped
        // but its bytes stay consumed.
        if (ValidPlayer(player) && code == kMenuMusicianSelectUpdate && a - 1 <= 3) {
            r.OnMenuMusicianSelectUpdate(sender, player, a - 1);
        } else if (ValidPlayer(player) && code == kMenuDifficultySelectUpdate && a - 1 <= 2) {
            r.OnMenuDifficultySelectUpdate(sender, player, a - 1);
        }
        return p;
    case kMenuCommandSynchronized:
        p = U8(bytes, p, end, player);
        p = U8(bytes, p, end, a);
        p = I32(bytes, p, end, b);
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            r.OnMenuCommandSynchronized(sender, player, a, b);
        }
        return p;
    case kSongSpecUpdate:
        p = U8(bytes, p, end, player);
        p = I32(bytes, p, end, a);
        // The note count is read unsigned, 0 to 65535.
        p = U16(bytes, p, end, b);
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            r.OnSongSpecUpdate(sender, player, a, b);
        }
        return p;
    case kGameStartReady:
        r.OnGameStartReady(sender);
        return p;
    case kV1ClockSynchReady:
        r.V1OnClockSynchReady(sender);
        return p;
    case kV1ClockSynchReadyOk:
        r.V1OnClockSynchReadyOk(sender);
        return p;
    case kV1ClockSynch:
    case kV1ClockSynchOk:
    case kV1GameStart:
    case kV2ClockSynch:
    case kV2GameStart:
        p = I32(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        // The outer cases leave only five codes, so default can only be kV2GameStart.
        switch (code) {
        case kV1ClockSynch:
            r.V1OnClockSynch(sender, a);
            break;
        case kV1ClockSynchOk:
            r.V1OnClockSynchOk(sender, a);
            break;
        case kV1GameStart:
            r.V1OnGameStart(sender, a);
            break;
        case kV2ClockSynch:
            r.V2OnClockSynch(sender, a);
            break;
        default:
            r.V2OnGameStart(sender, a);
            break;
        }
        return p;
    case kGameStateUpdate: {
        TWNetworkPlayerGameState state;
        // The state is read before the player is checked, so a message for an invalid player still
        // consumes the state's 15 bytes and the next message starts right after it.
        p = U8(bytes, p, end, player);
        if (p != kFailed) {
            p = state.Read(bytes, p, end);
        }
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            r.OnGameStateUpdateRemote(sender, player, state);
        }
        return p;
    }
    case kUnisonBonusStart:
        r.OnUnisonBonusStart(sender);
        return p;
    case kUnisonBonusFailed:
        r.OnUnisonBonusFailed(sender);
        return p;
    case kUnisonBonusUpdate:
        p = U8(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        // Instruments 0 to 3 and 255 (none) are handed on; bytes 4 to 254 are skipped.
        if (a <= 3 || a == kNoUnisonInstrument) {
            r.OnUnisonBonusUpdate(sender, a);
        }
        return p;
    case kUnisonBonusSucceed:
        r.OnUnisonBonusSucceed(sender);
        return p;
    case kPlayerSavior:
        r.OnPlayerSavior(sender);
        return p;
    case kPlayerScore: {
        TWScore score;
        // As with game states, the score's bytes are consumed even when the player is then
        // rejected.
        p = U8(bytes, p, end, player);
        if (p != kFailed) {
            p = score.Read(bytes, p, end);
        }
        if (p == kFailed) {
            return end;
        }
        if (ValidPlayer(player)) {
            r.OnPlayerScoreUpdateRemote(sender, player, score);
        }
        return p;
    }
    case kNetworkProtocolAvailable:
        p = U8(bytes, p, end, a);
        if (p == kFailed) {
            return end;
        }
        // Version 0 is skipped; any higher version, even above kProtocolVersion, is passed to the
        // receiver to judge.
        if (a >= 1) {
            r.OnNetworkProtocolAvailable(sender, a);
        }
        return p;
    case kV2ClockSynchOk:
        p = I32(bytes, p, end, a);
        // Two 32-bit times: the leader's echoed time, then the sender's own.
        p = I32(bytes, p, end, b);
        if (p == kFailed) {
            return end;
        }
        r.V2OnClockSynchOk(sender, a, b);
        return p;
    case kBandFull:
        r.OnBandFull(sender);
        return p;
    default:
        return end; // not a code of the protocol: the rest of the packet is dropped
    }
}
