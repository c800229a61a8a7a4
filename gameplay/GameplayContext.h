#pragma once

#include <cstdint>

class TWNetworkGameState;
class TWScore;
class TWSession;

// What the rules of a song read of the game around them: the current session, whether it is
// a live band (live multiplayer), the local player's instrument and difficulty, and the
// band's game state while a live band plays. Every answer is safe without a facade, a
// session or a band (no session, not live, instrument and difficulty -1, no band).
class GameplayContext {
public:
    static TWSession* GetSession();
    static bool IsLiveSession();
    static int32_t GetLocalInstrument();
    static int32_t GetLocalDifficulty();
    // The local score record of the session; null without one.
    static TWScore* GetLocalScore();
    // The live session's score of a band slot (players 0 to 3), where the band's results
    // read it; null outside a live band or for another slot.
    static TWScore* GetBandScore(int32_t player);
    // Whether the results may be shown (the local score is filled and, in a live band, every
    // connected bandmate's too); false without a session.
    static bool IsGameplayOver();
    // The command that opens the session's results screen: tour 84, quick play and
    // leaderboard 85, open jam, invitation and private party 86, live band 87; 0 without a
    // session.
    static int32_t GetResultScreenCommand();
    // The band while the session is live, else null.
    static TWNetworkGameState* GetLiveBand();

    GameplayContext() = delete;
};
