#pragma once

#include <cstdint>

#include "framework/String.h"

class BitArray;
class TWNetworkPlayerGameState;
class TWScore;

// What the local network hands to the band state: the link's events and every message that
// arrived, decoded (TWLocalMessages). sender is the connection the message came on: 0 to 2 a
// peer slot, 4 this device (its own messages come back through the loopback). Values already
// lie in their wire ranges (players 0 to 3, instruments and difficulties -1 to 3 and -1 to 2
// after the wire's + 1 is taken off, the unison instrument 0 to 3 or 255, versions from 1);
// who may send what is the receiver's to check. Main thread only.
class TWLocalNetworkReceiver {
public:
    virtual ~TWLocalNetworkReceiver() = default;

    // The link.
    virtual void OnNetworkError(int32_t kind) = 0;
    virtual void OnPeerCandidateUpdate() = 0;
    virtual void OnPeerFound(int32_t connection) = 0;
    virtual void OnPeerLeft(int32_t connection) = 0;
    // A peer this device accepted while the band's connections were held waits beyond them
    // (TWLocalNetwork::HasWaitingPeer). True when the band takes it in hand: it admits the
    // peer (AdmitWaitingPeer) or turns it away, now or later; false turns it away at once.
    virtual bool OnPeerWaiting() { return false; }

    // Messages, by code.
    virtual void OnPlayerLeft(int32_t sender, int32_t player) = 0;                      // 59
    virtual void OnPlayerFound(int32_t sender, int32_t player, const String& name) = 0; // 60
    virtual void OnPlayerFoundSelf(int32_t sender, int32_t player) = 0;                 // 61
    virtual void OnPlayerFoundSelfInfo(int32_t sender, int32_t player,
                                       const String& name) = 0;                            // 62
    virtual void OnNetworkStatusUpdate(int32_t sender, int32_t player, int32_t flags) = 0; // 63
    virtual void OnMenuInitSongListReady(int32_t sender, const BitArray& songs) = 0;       // 64
    virtual void OnMenuInitSongListReadyMerged(int32_t sender, const BitArray& songs) = 0; // 65
    virtual void OnMenuSongListUpdate(int32_t sender, int32_t sort, int32_t scroll,
                                      int32_t row) = 0;                                   // 66
    virtual void OnMenuSongListReady(int32_t sender, int32_t song) = 0;                   // 70
    virtual void OnMenuMusicianSelectUpdateQuery(int32_t sender, int32_t instrument) = 0; // 71
    virtual void OnMenuMusicianSelectUpdate(int32_t sender, int32_t player,
                                            int32_t instrument) = 0; // 72
    virtual void OnMenuDifficultySelectUpdate(int32_t sender, int32_t player,
                                              int32_t difficulty) = 0; // 73
    virtual void OnMenuCommandSynchronized(int32_t sender, int32_t player, int32_t scene,
                                           int32_t command) = 0; // 74
    virtual void OnSongSpecUpdate(int32_t sender, int32_t player, int32_t baseScore,
                                  int32_t noteCount) = 0;                  // 75
    virtual void OnGameStartReady(int32_t sender) = 0;                     // 76
    virtual void V1OnClockSynchReady(int32_t sender) = 0;                  // 77
    virtual void V1OnClockSynchReadyOk(int32_t sender) = 0;                // 78
    virtual void V1OnClockSynch(int32_t sender, int32_t leaderTime) = 0;   // 79
    virtual void V1OnClockSynchOk(int32_t sender, int32_t leaderTime) = 0; // 80
    virtual void V1OnGameStart(int32_t sender, int32_t leaderTime) = 0;    // 81
    virtual void OnGameStateUpdateRemote(int32_t sender, int32_t player,
                                         const TWNetworkPlayerGameState& state) = 0; // 82
    virtual void OnUnisonBonusStart(int32_t sender) = 0;                             // 83
    virtual void OnUnisonBonusFailed(int32_t sender) = 0;                            // 84
    virtual void OnUnisonBonusUpdate(int32_t sender, int32_t instrument) = 0;        // 85
    virtual void OnUnisonBonusSucceed(int32_t sender) = 0;                           // 86
    virtual void OnPlayerSavior(int32_t sender) = 0;                                 // 88
    virtual void OnPlayerScoreUpdateRemote(int32_t sender, int32_t player,
                                           const TWScore& score) = 0;                       // 89
    virtual void OnNetworkProtocolAvailable(int32_t sender, int32_t version) = 0;           // 90
    virtual void V2OnClockSynch(int32_t sender, int32_t leaderTime) = 0;                    // 91
    virtual void V2OnClockSynchOk(int32_t sender, int32_t leaderTime, int32_t ownTime) = 0; // 92
    virtual void V2OnGameStart(int32_t sender, int32_t start) = 0;                          // 93
    virtual void OnBandFull(int32_t sender) = 0;                                            // 94
};
