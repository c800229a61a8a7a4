#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "songs/TWTypes.h"

class TWSession;

// Reaches the current game session from anywhere. One session of each of the seven kinds
// lives as long as the facade; making a kind current keeps whatever state its session had.
// Created once by the game's registry and reached through Get().
class TWFacade : public SingleInstance<TWFacade> {
public:
    static constexpr int32_t kSessionKinds = 7;

    TWFacade();
    virtual ~TWFacade();

    // The session of the current kind, or null when none is current.
    TWSession* GetCurrentSession() const;
    // The current kind, -1 for none.
    int32_t GetCurrentSessionType() const { return mCurrentType; }
    // Makes a kind current; -1 or a value outside 0 to 6 makes none current.
    void SetCurrentSession(int32_t type);
    // The current session's Reset; nothing when none is current.
    void ResetCurrentSession();
    // The game reset: the current session is reset.
    void Reset() { ResetCurrentSession(); }

private:
    TWSession* mSessions[kSessionKinds] = {};
    int32_t mCurrentType = -1;
};
