/*
 * Gives the leaderboard session no results screen: the command is none.
 */
#include "songs/LeaderboardSession.h"

#include "songs/SessionCommands.h"

int32_t LeaderboardSession::GetResultScreenCommand() const {
    return SessionCommands::kNone;
}
