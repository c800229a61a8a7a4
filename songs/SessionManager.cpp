/*
 * Fills one slot per session kind from the factory at construction, deletes every slot at
 * destruction, and range-checks each kind before any slot is read.
 */
#include "songs/SessionManager.h"

#include "songs/SessionFactory.h"
#include "songs/TWSession.h"

SessionManager::SessionManager() {
    for (int32_t type = 0; type < kSessionKinds; ++type) {
        mSessions[type] = SessionFactory::Create(type);
    }
}

SessionManager::~SessionManager() {
    for (TWSession*& session : mSessions) {
        delete session;
        session = nullptr;
    }
}

void SessionManager::SetCurrentSession(int32_t type) {
    mCurrentType = type >= 0 && type < kSessionKinds ? type : -1;
}

TWSession* SessionManager::GetCurrentSession() const {
    return GetSession(mCurrentType);
}

TWSession* SessionManager::GetSession(int32_t type) const {
    // The check keeps -1 (none current) and stray kinds from indexing outside the seven slots.
    return type >= 0 && type < kSessionKinds ? mSessions[type] : nullptr;
}
