#pragma once

#include <cstdint>

class TWSession;

// Makes the session object of a kind: quick play 0, tour 1, open jam 2, invitation 3, private
// party 4, leaderboard 5, live multiplayer 6; none (null) for any other value. The caller owns
// what it gets.
class SessionFactory {
public:
    static TWSession* Create(int32_t type);
};
