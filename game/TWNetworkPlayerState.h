#pragma once

#include <cstdint>
#include <limits>

#include "framework/String.h"
#include "game/TWNetworkPlayerGameState.h"

class BitArray;

// One member of a local band as a device knows it: its slot (0 to 3, 0 leads), the
// connection on which this device reaches it (4 for this device's own player; -2 once the
// player left during a song), its device name, the link flags it last reported, the protocol
// version it announced (1 until it announces one), its clock measurements, the songs its
// device can play, its instrument and difficulty (-1: none), the song's base score and note
// count on its part, the start-synchronisation marks and its in-game state.
//
// ClearSessionData forgets what belongs to one song (song list, choices, song figures and
// marks) and keeps who the player is, the link figures and the game state. Main thread only.
class TWNetworkPlayerState {
public:
    static constexpr int32_t kLeftDuringSong = -2;
    static constexpr int32_t kNoRoundTrip = std::numeric_limits<int32_t>::max();

    TWNetworkPlayerState(int32_t player, int32_t connection, const String& deviceName);
    virtual ~TWNetworkPlayerState();
    TWNetworkPlayerState(const TWNetworkPlayerState&) = delete;
    TWNetworkPlayerState& operator=(const TWNetworkPlayerState&) = delete;

    int32_t GetPlayerId() const { return mPlayerId; }
    int32_t GetConnectionId() const { return mConnectionId; }
    void SetConnectionId(int32_t connection) { mConnectionId = connection; }
    const String& GetDeviceName() const { return mDeviceName; }
    void SetDeviceName(const String& name) { mDeviceName = name; }
    int8_t GetNetworkStatus() const { return mNetworkStatus; }
    void SetNetworkStatus(int8_t flags) { mNetworkStatus = flags; }
    int32_t GetNetworkProtocolVersion() const { return mProtocolVersion; }
    void SetNetworkProtocolVersion(int32_t version) { mProtocolVersion = version; }
    int32_t GetShortestRoundTrip() const { return mShortestRoundTrip; }
    void SetShortestRoundTrip(int32_t ms) { mShortestRoundTrip = ms; }
    int32_t GetClockOffset() const { return mClockOffset; }
    void SetClockOffset(int32_t ms) { mClockOffset = ms; }
    // Null until the player's device sent its list.
    const BitArray* GetSongList() const { return mSongList; }
    // Keeps a 256-bit copy, releasing the list held before.
    void SetSongList(const BitArray& songs);
    void ClearSongList();
    int32_t GetInstrument() const { return mInstrument; }
    void SetInstrument(int32_t instrument) { mInstrument = instrument; }
    int32_t GetDifficulty() const { return mDifficulty; }
    void SetDifficulty(int32_t difficulty) { mDifficulty = difficulty; }
    int32_t GetSongBaseScore() const { return mSongBaseScore; }
    void SetSongBaseScore(int32_t score) { mSongBaseScore = score; }
    int32_t GetSongNoteCount() const { return mSongNoteCount; }
    void SetSongNoteCount(int32_t count) { mSongNoteCount = count; }
    int32_t GetClockSynchMark() const { return mClockSynchMark; }
    void SetClockSynchMark(int32_t mark) { mClockSynchMark = mark; }
    int32_t GetV1PingArrivalTime() const { return mV1PingArrivalTime; }
    void SetV1PingArrivalTime(int32_t time) { mV1PingArrivalTime = time; }

    const TWNetworkPlayerGameState& GetGameState() const { return mGameState; }
    TWNetworkPlayerGameState& GetGameStateInternal() { return mGameState; }
    void SetGameState(const TWNetworkPlayerGameState& state) { mGameState.Assign(state); }
    // With the record's own instrument and difficulty; nothing (false) without a valid
    // instrument.
    void SetCrowdValue(int32_t value);
    bool IsFailed() const;
    bool CanBeSaved() const;

    void ClearSessionData();

private:
    int32_t mPlayerId;
    int32_t mConnectionId;
    String mDeviceName;
    int8_t mNetworkStatus = 0;
    int32_t mProtocolVersion = 1;
    int32_t mShortestRoundTrip = kNoRoundTrip;
    int32_t mClockOffset = 0;
    BitArray* mSongList = nullptr;
    int32_t mInstrument = -1;
    int32_t mDifficulty = -1;
    int32_t mSongBaseScore = 0;
    int32_t mSongNoteCount = 0;
    int32_t mClockSynchMark = -1;
    int32_t mV1PingArrivalTime = -1;
    TWNetworkPlayerGameState mGameState;
};
