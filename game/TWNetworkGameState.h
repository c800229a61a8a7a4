#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "songs/BandState.h"

class BaseController;

class TWScore;

// The local band (local multiplayer over the peer-to-peer link) as the game sees it. The
// game's registry creates it through the manager factory; reached through Get(). While it
// lives it is also the band state the game sessions read (BandState::Get()). This base holds
// no slot (the local player is -1, never the leader) and sends nothing.
class TWNetworkGameState : public BandState, public SingleInstance<TWNetworkGameState> {
public:
    using SingleInstance<TWNetworkGameState>::Get;

    TWNetworkGameState() { BandState::Install(this); }
    ~TWNetworkGameState() override {
        if (BandState::Get() == this) {
            BandState::Install(nullptr);
        }
    }

    virtual void Terminate() {}
    virtual void Disconnect() {}
    virtual void ClearSessionData() {}
    virtual void OnSuspend() {}
    // Asks the leader to run a menu command on every device; the caller does not run it.
    virtual void OnMenuCommandSynchronizedLocal(int32_t) {}
    // The scene that receives the band's messages while a live band plays (null: none).
    virtual void SetController(BaseController*) {}

    // --- During a song (the game scene and its rules) ---
    // Whether some player holds the instrument (the slots' presence, link and instrument are
    // the band state's queries).
    virtual bool IsInstrumentAssigned(int32_t) const { return false; }
    // Mirrors one of the local player's gameplay messages to the band.
    virtual void OnLocalEvent(int32_t, int32_t) {}
    // The start synchronisation and the game-state exchange, each tick (elapsed ms).
    virtual void OnGameStartTime(int32_t) {}
    virtual void OnTime(int32_t) {}
    virtual void OnGameStartReadyLocal() {}
    // The local chart's base score and gem count.
    virtual void OnSongSpecUpdateLocal(int32_t, int32_t) {}
    virtual void OnPlayerScoreUpdateLocal(const TWScore&) {}
    // Removes the players whose link is gone.
    virtual void PlayerRemoveDisconnected() {}
    virtual bool IsFailedLocal() const { return false; }
    virtual bool CanBeSavedLocal() const { return false; }
    virtual bool IsFailedAny() const { return false; }
    virtual bool CanBeSavedAny() const { return false; }
    // Band totals: points, base score (the sum of the players'), the overdrive multiplier
    // (2 per player in overdrive, 1 when none) and the longest overdrive in ms.
    virtual int32_t GetPoints() const { return 0; }
    virtual int32_t GetSongBaseScore() const { return 0; }
    virtual int32_t GetOverdriveMultiplier() const { return 1; }
    virtual int32_t GetMaxOverdriveDuration() const { return 0; }
    // One player's game state: saved bandmates, longest streak, gems hit, gems of its chart,
    // times failed (0 for an empty slot).
    virtual int32_t GetSavedRemoteCount(int32_t) const { return 0; }
    virtual int32_t GetNoteStreakMax(int32_t) const { return 0; }
    virtual int32_t GetNoteHitCount(int32_t) const { return 0; }
    virtual int32_t GetSongNoteCount(int32_t) const { return 0; }
    virtual int32_t GetFailCount(int32_t) const { return 0; }
};
