#pragma once

#include "songs/TWScore.h"
#include "songs/TWSession.h"

// The session of a band of up to four devices playing one song together over the local link.
// It keeps one score per band slot (0 to 3); everything else about the band (who is in which
// slot, their instruments and difficulties, which slot is this device, the connections) is
// the band state's (BandState::Get(): an empty band until the local network installs
// itself). Instrument, difficulty and song choices travel through the band state: setting an
// instrument or a difficulty here does nothing, and the leader's song choice is sent to every
// peer.
//
// The band's rules: the song is a success when any occupied slot's score was passed; the
// game is over when every connected slot's score is filled (a disconnected or empty slot is
// not waited for); the instruments free for this device are those no other slot plays.
// GetScore() without a slot for this device answers null, as does GetScore for a slot outside
// 0 to 3. The stage is always venue 1.
//
// How far the band got through the song is the band's, not one player's: the furthest of the
// filled scores of its slots. Every device holds the scores its bandmates sent, so every
// device answers the same, whoever left the band: a player who left sent none, and the score
// a device gives it in its place carries that device's own completion, which its own score
// holds already.
class MultiplayerLiveSession : public TWSession {
public:
    MultiplayerLiveSession() = default;

    int32_t GetSessionType() const override { return TWTypes::kMultiplayerLive; }

    void SetSongId(TWTypes::SongId songId) override;
    int32_t GetInstrumentLocal() const override;
    int32_t GetInstrument(TWTypes::Player player) const override;
    void SetInstrument(int32_t) override {}
    int32_t GetDifficultyLocal() const override;
    int32_t GetDifficulty(TWTypes::Player player) const override;
    void SetDifficulty(int32_t) override {}
    int32_t GetDifficulty(TWTypes::Instruments instrument) const override;
    TWTypes::Venues GetVenue() const override { return 1; }
    bool IsSuccess() const override;
    TWScore* GetScore() const override;
    bool IsGameplayOver() const override;
    int32_t GetAvailableInstruments() const override;
    int32_t GetResultScreenCommand() const override;
    // Empties the four scores, then the band's per-song game data.
    void ClearScore() override;
    bool IsMultiplayerLiveSession() const override { return true; }

    TWScore* GetScore(TWTypes::Player player) const;
    int32_t GetPlayerCount() const;
    // The song's completion in percent for the whole band: the greatest completion among the
    // filled scores of occupied slots, a completion beyond 0 to 100 (which no song has, only
    // a faulty peer's score) left out; 0 when none is filled.
    int32_t GetBandCompletePercent() const;
    // The slot that plays an instrument, -1 when none.
    int32_t GetPlayer(int32_t instrument) const;

private:
    mutable TWScore mScores[TWTypes::kPlayerCount];
};
