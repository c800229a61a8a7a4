#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"
#include "game/TWNetworkPlayerState.h"
#include "songs/BandState.h"

class BaseController;
class TWScore;

// The local band (up to four devices playing together over the peer-to-peer link) as the
// game's menus, game scenes and sessions see it. The game's registry creates it through the
// manager factory (the online services supply the working band); reached through Get().
//
// This base is a band that never forms: no slot (the local player is -1, never the leader),
// nobody connected, -1 for every player's choice, 0 for the figures (1 for the overdrive
// multiplier), and every request does nothing.
//
// The band tells the current screen what happened through its controller's OnMsg (sender
// null, message id, parameter); BaseScene attaches the scene that initialises during a live
// band session and detaches it when it unloads.
//
// While it lives it is also the band state the game sessions read (BandState::Get()).
class TWNetworkGameState : public BandState, public SingleInstance<TWNetworkGameState> {
public:
    using SingleInstance<TWNetworkGameState>::Get;

    TWNetworkGameState() { BandState::Install(this); }
    ~TWNetworkGameState() override {
        if (BandState::Get() == this) {
            BandState::Install(nullptr);
        }
    }

    // Notices ---------------------------------------------------------------------------
    // The ids of the notices the band sends to the menus, beside the gameplay's messages
    // (TWTypes::TWApplicationMessage) it relays, of which a player leaving
    // (TWTypes::kMsgPlayerLeft) reaches the menus too. Parameters: the player, except for a
    // network error (0: no link available, else the connection failed), the changed list of
    // found peers (none) and the leader's song list (the order, scroll offset or row).
    enum Notice : int32_t {
        kNoticeNetworkError = 57,
        kNoticePeerCandidatesChanged = 58,
        kNoticePlayerAdded = 60,
        kNoticePlayerNamed = 62,
        kNoticePlayerLinkChanged = 63,
        kNoticeSongListOrder = 67,
        kNoticeSongListOffset = 68,
        kNoticeSongListRow = 69,
        kNoticeInstrumentAssigned = 72,
        kNoticeDifficultyChanged = 73,
    };
    virtual void SetController(BaseController* controller) { mController = controller; }
    BaseController* GetController() const { return mController; }

    // Queries (a player outside 0 to 3 reads as an empty slot) --------------------------
    // The record of a slot, null when empty.
    virtual const TWNetworkPlayerState* GetPlayerState(int32_t /*player*/) const { return nullptr; }
    bool Exists(int32_t /*player*/) const override { return false; }
    // Slots held by members of the band, 0 to 4 (a device the leader took in that has not yet
    // sent its player holds a slot but is no member).
    int32_t GetPlayerCount() const override { return 0; }
    virtual bool IsMember(int32_t /*player*/) const { return false; }
    // This device's slot, -1 when none.
    int32_t GetPlayerIdLocal() const override { return -1; }
    bool IsLocalPlayerLeader() const override { return false; }
    virtual String GetDeviceName(int32_t /*player*/) const { return String(); }
    int32_t GetInstrument(int32_t /*player*/) const override { return -1; }
    int32_t GetDifficulty(int32_t /*player*/) const override { return -1; }
    int32_t GetInstrumentLocal() const override { return -1; }
    int32_t GetDifficultyLocal() const override { return -1; }
    // The first slot playing the instrument, -1 when none; its difficulty, 0 when none.
    int32_t GetPlayerIdOfInstrument(int32_t /*instrument*/) const override { return -1; }
    int32_t GetDifficultyOfInstrument(int32_t /*instrument*/) const override { return 0; }
    virtual bool IsInstrumentAssigned(int32_t /*instrument*/) const { return false; }
    virtual bool IsDifficultyAssigned(int32_t /*difficulty*/) const { return false; }
    // The slot is occupied, its connection is 0 or above and that connection is up.
    bool IsConnected(int32_t /*player*/) const override { return false; }
    virtual bool IsNetworkFullyConnected() const { return false; }
    virtual bool IsUsingLatestNetworkProtocolVersion() const { return false; }
    virtual bool IsSongListMergedReady() const { return false; }
    virtual int32_t GetConnectionCount() const { return 0; }
    virtual bool IsConnecting() const { return false; }
    virtual int32_t GetPeerCandidateCount() const { return 0; }
    // Writes up to max ids of devices that can be joined; answers how many.
    virtual int32_t GetPeerCandidateIds(String* /*ids*/, int32_t /*max*/) const { return 0; }
    virtual String GetPeerCandidateDeviceName(const String& /*peer*/) const { return String(); }

    // Requests of the menus --------------------------------------------------------------
    // This device becomes player 0, the leader.
    virtual void InitializeServer() {}
    virtual void StartPeerSearching(int32_t /*networkType*/, bool /*asLeader*/) {}
    virtual void ConnectPeer(int32_t /*networkType*/, const String& /*peer*/) {}
    virtual void ConnectStop() {}
    // Reports this device's link flags and protocol version to the leader.
    virtual void CheckNetworkStatusUpdate() {}
    // Keep-alive to every peer; players whose link went down are treated as gone.
    virtual void PlayerRemoveDisconnected() {}
    virtual void OnMenuInitSongListReadyLocal() {}
    virtual void CheckSongListMerge() {}
    virtual void OnMenuSongListUpdateLocal(int32_t /*sort*/, int32_t /*scroll*/, int32_t /*row*/) {}
    void OnMenuSongListReadyLocal(int32_t /*song*/) override {}
    virtual void OnMenuMusicianSelectUpdateLocal(int32_t /*instrument*/) {}
    virtual void OnMenuDifficultySelectUpdateLocal(int32_t /*difficulty*/) {}
    // Asks the leader to run a menu command on every device; the caller does not run it.
    virtual void OnMenuCommandSynchronizedLocal(int32_t) {}
    virtual void Disconnect() {}
    virtual void Terminate() {}
    virtual void OnSuspend() {}
    virtual void ClearSessionData() {}
    virtual void ClearPlayerData() {}

    // The song ----------------------------------------------------------------------------
    virtual void OnGameStartReadyLocal() {}
    // Every tick while the game scene waits for the band's start.
    virtual void OnGameStartTime(int32_t /*elapsed*/) {}
    // Every gameplay message of the local player.
    virtual void OnLocalEvent(int32_t /*message*/, int32_t /*parameter*/) {}
    // Every tick of the game scene.
    virtual void OnTime(int32_t /*elapsed*/) {}
    virtual void OnSongSpecUpdateLocal(int32_t /*baseScore*/, int32_t /*noteCount*/) {}
    virtual void OnPlayerScoreUpdateLocal(const TWScore& /*score*/) {}
    virtual int32_t GetOverdriveMultiplier() const { return 1; }
    virtual int32_t GetPoints() const { return 0; }
    virtual int32_t GetSongBaseScore() const { return 0; }
    // The band's longest overdrive in ms, -1 when there was none.
    virtual int32_t GetMaxOverdriveDuration() const { return -1; }
    virtual bool IsFailedAny() const { return false; }
    virtual bool IsFailedLocal() const { return false; }
    virtual bool CanBeSavedLocal() const { return false; }
    virtual bool CanBeSavedAny() const { return false; }
    void ClearGameData() override {}
    // One player's game state, read from the slot's record: saved bandmates, longest streak,
    // gems hit, gems of its chart, times failed (0 for an empty slot).
    virtual int32_t GetSavedRemoteCount(int32_t player) const {
        const TWNetworkPlayerState* state = GetPlayerState(player);
        return state != nullptr ? state->GetGameState().GetSavedRemoteCount() : 0;
    }
    virtual int32_t GetNoteStreakMax(int32_t player) const {
        const TWNetworkPlayerState* state = GetPlayerState(player);
        return state != nullptr ? state->GetGameState().GetNoteStreakMax() : 0;
    }
    virtual int32_t GetNoteHitCount(int32_t player) const {
        const TWNetworkPlayerState* state = GetPlayerState(player);
        return state != nullptr ? state->GetGameState().GetNoteHitCount() : 0;
    }
    virtual int32_t GetSongNoteCount(int32_t player) const {
        const TWNetworkPlayerState* state = GetPlayerState(player);
        return state != nullptr ? state->GetSongNoteCount() : 0;
    }
    virtual int32_t GetFailCount(int32_t player) const {
        const TWNetworkPlayerState* state = GetPlayerState(player);
        return state != nullptr ? state->GetGameState().GetFailCount() : 0;
    }

private:
    BaseController* mController = nullptr;
};
