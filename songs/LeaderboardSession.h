#pragma once

#include "songs/TWScore.h"
#include "songs/TWSession.h"

// The session of a leaderboard being looked at: a song and an instrument to rank, a score that
// no play fills. It is never a success, its game is never over, clearing keeps the score, it
// has no stage (venue -1) and no results screen (command 0).
class LeaderboardSession : public TWSession {
public:
    LeaderboardSession() = default;

    int32_t GetSessionType() const override { return TWTypes::kLeaderboard; }
    TWTypes::Venues GetVenue() const override { return -1; }
    bool IsSuccess() const override { return false; }
    TWScore* GetScore() const override { return &mScore; }
    bool IsGameplayOver() const override { return false; }
    void ClearScore() override {}
    int32_t GetResultScreenCommand() const override;

private:
    mutable TWScore mScore;
};
