#pragma once

#include <cstdint>

#include "framework/String.h"

class BitArray;
class TWLocalNetworkReceiver;
class TWNetworkPlayerGameState;
class TWScore;

// The messages of a local band: one code byte, then the code's fields in order, no padding,
// little-endian numbers. Fields: byte; 16-bit (the low 16 bits of the value); 32-bit; text
// (a length byte n, then n + 1 UTF-16 units, the last one 0: 2n + 3 bytes); song set (32
// bytes, bit i = game code i); player game state (15 bytes); score (20 bytes). Instruments
// and difficulties travel as value + 1 in codes 71 to 73 (none is 0); code 85 carries the
// instrument as it is, 255 for none.
//
// The encoders each build one whole message (Message). Texts longer than 255 units are cut.
//
// Read takes the message at a position of a received packet and hands it, decoded, to the
// receiver; it returns the position after the message, where the next one starts. Outside
// bytes are checked: a field reaching past the packet's end, a text whose terminating zero
// unit is not where its length says, a game state with values out of range, or an unknown
// code ends the packet (the packet's length is returned and nothing is handed on). A
// message whose player is outside 0 to 3, whose instrument or difficulty is out of range, or
// whose version is 0 is skipped whole and reading goes on after it.
class TWLocalMessages {
public:
    enum Code : int32_t {
        kKeepAlive = 0,
        kPlayerLeft = 59,
        kPlayerFound = 60,
        kPlayerFoundSelf = 61,
        kPlayerFoundSelfInfo = 62,
        kNetworkStatusUpdate = 63,
        kMenuInitSongListReady = 64,
        kMenuInitSongListReadyMerged = 65,
        kMenuSongListUpdate = 66,
        kMenuSongListReady = 70,
        kMenuMusicianSelectUpdateQuery = 71,
        kMenuMusicianSelectUpdate = 72,
        kMenuDifficultySelectUpdate = 73,
        kMenuCommandSynchronized = 74,
        kSongSpecUpdate = 75,
        kGameStartReady = 76,
        kV1ClockSynchReady = 77,
        kV1ClockSynchReadyOk = 78,
        kV1ClockSynch = 79,
        kV1ClockSynchOk = 80,
        kV1GameStart = 81,
        kGameStateUpdate = 82,
        kUnisonBonusStart = 83,
        kUnisonBonusFailed = 84,
        kUnisonBonusUpdate = 85,
        kUnisonBonusSucceed = 86,
        kPlayerSavior = 88,
        kPlayerScore = 89,
        kNetworkProtocolAvailable = 90,
        kV2ClockSynch = 91,
        kV2ClockSynchOk = 92,
        kV2GameStart = 93,
        // A leader turns a newcomer away: its band has no place left.
        kBandFull = 94,
    };
    static constexpr int32_t kProtocolVersion = 2;
    static constexpr int32_t kMaxNameUnits = 255;
    static constexpr int32_t kMaxMessageSize = 2 * kMaxNameUnits + 5; // 515
    static constexpr int32_t kSongSetBits = 256;
    static constexpr int32_t kNoUnisonInstrument = 255;

    struct Message {
        int8_t bytes[kMaxMessageSize];
        int32_t length;
    };

    static Message KeepAlive();
    static Message PlayerLeft(int32_t player);
    static Message PlayerFound(int32_t player, const String& name);
    static Message PlayerFoundSelf(int32_t player);
    static Message PlayerFoundSelfInfo(int32_t player, const String& name);
    static Message NetworkStatusUpdate(int32_t player, int32_t flags);
    static Message MenuInitSongListReady(const BitArray& songs);
    static Message MenuInitSongListReadyMerged(const BitArray& songs);
    static Message MenuSongListUpdate(int32_t sort, int32_t scroll, int32_t row);
    static Message MenuSongListReady(int32_t song);
    static Message MenuMusicianSelectUpdateQuery(int32_t instrument);
    static Message MenuMusicianSelectUpdate(int32_t player, int32_t instrument);
    static Message MenuDifficultySelectUpdate(int32_t player, int32_t difficulty);
    static Message MenuCommandSynchronized(int32_t player, int32_t scene, int32_t command);
    static Message SongSpecUpdate(int32_t player, int32_t baseScore, int32_t noteCount);
    static Message GameStartReady();
    static Message V1ClockSynchReady();
    static Message V1ClockSynchReadyOk();
    static Message V1ClockSynch(int32_t leaderTime);
    static Message V1ClockSynchOk(int32_t leaderTime);
    static Message V1GameStart(int32_t leaderTime);
    static Message GameStateUpdate(int32_t player, const TWNetworkPlayerGameState& state);
    static Message UnisonBonusStart();
    static Message UnisonBonusFailed();
    static Message UnisonBonusUpdate(int32_t instrument);
    static Message UnisonBonusSucceed();
    static Message PlayerSavior();
    static Message PlayerScore(int32_t player, const TWScore& score);
    static Message NetworkProtocolAvailable();
    static Message V2ClockSynch(int32_t leaderTime);
    static Message V2ClockSynchOk(int32_t leaderTime, int32_t ownTime);
    static Message V2GameStart(int32_t start);
    static Message BandFull();

    static int32_t Read(TWLocalNetworkReceiver& receiver, int32_t sender, const int8_t* bytes,
                        int32_t position, int32_t length);
};
