#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"
#include "songs/TWArray.h"

// One row of a leaderboard: the rank shown (the server's rank on the players board, the
// 1-based position on the friends board), the display name (empty until a name lookup fills
// it), the social-network user id and the score text as the server sent them, and whether the
// name may be shown (players board only).
class LeaderboardLeader {
public:
    LeaderboardLeader(const String& userIdText, const String& scoreText, int32_t rankValue)
        : rank(rankValue), userId(userIdText), score(scoreText) {}
    virtual ~LeaderboardLeader() = default;

    int32_t rank;
    String username;
    String userId;
    String score;
    bool validated = false;
};

// The last leaderboard received from the game server and the player's choice of board: the
// players (worldwide) board in reply order, the friends board by descending score with the
// player's own entry placed among them, and the player's own figures. The boards own their
// entries. It keeps nothing on disk, does no networking and never fails; the reply decoders
// (TWUtils) fill it. Index operations ignore an index outside the board. The game's registry
// creates the one the screens use, reached through Get().
class LeaderboardResult : public SingleInstance<LeaderboardResult> {
public:
    // The most rows a board holds: the rows of the leaderboard screen (24 pixels each) stand at
    // 16-bit positions, and no more than these fit. A ranking reply that announces more is
    // refused whole rather than cut.
    static constexpr int32_t kRowHeight = 24;
    static constexpr int32_t kMaxLeaders = 32767 / kRowHeight;

    LeaderboardResult() = default;
    virtual ~LeaderboardResult();

    // Both boards empty, no song or instrument, the fans ranking, ranks and score 0.
    void Reset();
    void ResetLeaders() { leaders.FreeMemory(); }
    void ResetFriendLeaders() { friendLeaders.FreeMemory(); }
    void ValidateLeader(int index);
    void SetLeaderUsername(int index, const String& name);
    void SetFriendLeaderUsername(int index, const String& name);

    int32_t songId = -1;
    int32_t instrument = -1;
    TWArray<LeaderboardLeader> leaders;
    TWArray<LeaderboardLeader> friendLeaders;
    bool isSongLeaderboard = false;
    int32_t playerRank = 0;       // 0: not ranked
    int32_t playerFriendRank = 0; // 1-based position on the friends board, 0: not placed
    int32_t playerScore = 0;      // song points, or fans on the fans ranking
};
