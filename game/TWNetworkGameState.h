#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class TWScore;

// The local band (local multiplayer over the peer-to-peer link) as the game sees it. The
// game's registry creates it through the manager factory; reached through Get(). This base
// holds no slot (the local player is -1, never the leader) and sends nothing.
class TWNetworkGameState : public SingleInstance<TWNetworkGameState> {
public:
    TWNetworkGameState() = default;
    virtual ~TWNetworkGameState() = default;

    virtual void Terminate() {}
    virtual void Disconnect() {}
    virtual void ClearSessionData() {}
    virtual void OnSuspend() {}
    // This device's slot, -1 when none.
    virtual int32_t GetPlayerIdLocal() const { return -1; }
    virtual bool IsLocalPlayerLeader() const { return false; }
    // Asks the leader to run a menu command on every device; the caller does not run it.
    virtual void OnMenuCommandSynchronizedLocal(int32_t) {}

    // --- During a song (the game scene and its rules) ---
    // The slot's presence, link and instrument (-1 for an empty slot), this device's
    // instrument, and whether some player holds an instrument.
    virtual bool Exists(int32_t) const { return false; }
    virtual bool IsConnected(int32_t) const { return false; }
    virtual int32_t GetPlayerCount() const { return 0; }
    virtual int32_t GetInstrument(int32_t) const { return -1; }
    virtual int32_t GetInstrumentLocal() const { return -1; }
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
