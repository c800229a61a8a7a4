#pragma once

#include <cstdint>

#include "framework/Installable.h"
#include "songs/TWTypes.h"

// The local band (up to four devices playing one song together over the peer-to-peer link)
// as the game sessions see it: which slots are occupied and connected, which slot is this
// device, each player's instrument and difficulty, and the two things a session asks of it.
// The band's live state belongs to the local network, which implements this and installs
// itself while it lives; without one, Get() answers this base: an empty band, no slot, nobody
// connected, -1 for every player's choice, 0 for an instrument nobody plays, and nothing sent.
// Main thread only.
class BandState : public Installable<BandState> {
public:
    BandState() = default;
    virtual ~BandState() = default;

    // This device's slot, -1 when none.
    virtual int32_t GetPlayerIdLocal() const { return -1; }
    // This device is slot 0.
    virtual bool IsLocalPlayerLeader() const { return false; }
    virtual bool Exists(TWTypes::Player) const { return false; }
    virtual bool IsConnected(TWTypes::Player) const { return false; }
    // Occupied slots, 0 to 4.
    virtual int32_t GetPlayerCount() const { return 0; }
    // The slot's instrument and difficulty, -1 for an empty slot.
    virtual int32_t GetInstrument(TWTypes::Player) const { return -1; }
    virtual int32_t GetDifficulty(TWTypes::Player) const { return -1; }
    // This device's player's, -1 without a slot.
    virtual int32_t GetInstrumentLocal() const { return -1; }
    virtual int32_t GetDifficultyLocal() const { return -1; }
    // The difficulty of the player of an instrument, 0 when nobody plays it.
    virtual int32_t GetDifficultyOfInstrument(int32_t) const { return 0; }
    // The slot that plays an instrument, -1 when none.
    virtual int32_t GetPlayerIdOfInstrument(int32_t) const { return -1; }
    // Resets the band's per-song data and every player's in-game state.
    virtual void ClearGameData() {}
    // Sends the chosen song to every peer.
    virtual void OnMenuSongListReadyLocal(TWTypes::SongId) {}
};
