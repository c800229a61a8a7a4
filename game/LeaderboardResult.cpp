/*
 * Holds the last leaderboard. Reset returns every field to its declared default, and the index
 * setters ignore an index outside their board.
 */
#include "game/LeaderboardResult.h"

LeaderboardResult::~LeaderboardResult() {
    leaders.FreeMemory();
    friendLeaders.FreeMemory();
}

void LeaderboardResult::Reset() {
    ResetLeaders();
    ResetFriendLeaders();
    songId = -1;
    instrument = -1;
    isSongLeaderboard = false;
    playerRank = 0;
    playerFriendRank = 0;
    playerScore = 0;
}

void LeaderboardResult::ValidateLeader(int index) {
    // Only the players board has a validation setter; the friends board has no counterpart.
    if (index >= 0 && index < leaders.GetCount()) {
        leaders[index]->validated = true;
    }
}

void LeaderboardResult::SetLeaderUsername(int index, const String& name) {
    if (index >= 0 && index < leaders.GetCount()) {
        leaders[index]->username.Assign(name);
    }
}

void LeaderboardResult::SetFriendLeaderUsername(int index, const String& name) {
    if (index >= 0 && index < friendLeaders.GetCount()) {
        friendLeaders[index]->username.Assign(name);
    }
}
