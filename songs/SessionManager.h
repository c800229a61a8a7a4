#pragma once

#include <cstdint>

class TWSession;

// The seven session objects of the run, one per kind, made at construction (SessionFactory,
// kinds 0 to 6 in order) and kept until the manager goes, and which kind is current (-1 at
// construction: none). Making a kind current keeps whatever state its session had; -1 or a
// value outside 0 to 6 makes none current. Main thread only.
class SessionManager {
public:
    static constexpr int32_t kSessionKinds = 7;

    SessionManager();
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    int32_t GetCurrentType() const { return mCurrentType; }
    void SetCurrentSession(int32_t type);
    // The session of the current kind, or null.
    TWSession* GetCurrentSession() const;
    // The session of a kind, or null for a value outside 0 to 6.
    TWSession* GetSession(int32_t type) const;

private:
    int32_t mCurrentType = -1;
    TWSession* mSessions[kSessionKinds] = {};
};
