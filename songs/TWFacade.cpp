/*
 * Owns one session per kind for the facade's whole life and tracks the current kind, -1 for none,
 * which GetCurrentSession range-checks.
 */
#include "songs/TWFacade.h"

#include "framework/ObjectManager.h"
#include "songs/PrivatePartySession.h"
#include "songs/TWSession.h"

TWFacade::TWFacade() {
    for (int32_t i = 0; i < kSessionKinds; ++i) {
        // Only the private party kind gets its own subclass; each other kind is a plain TWSession
        // tagged with its index.
        mSessions[i] = i == TWTypes::kPrivateParty ? new PrivatePartySession() : new TWSession(i);
    }
}

TWFacade::~TWFacade() {
    for (TWSession*& session : mSessions) {
        SafeRelease(session);
    }
}

TWSession* TWFacade::GetCurrentSession() const {
    return mCurrentType >= 0 && mCurrentType < kSessionKinds ? mSessions[mCurrentType] : nullptr;
}

void TWFacade::SetCurrentSession(int32_t type) {
    mCurrentType = type >= 0 && type < kSessionKinds ? type : -1;
}

void TWFacade::ResetCurrentSession() {
    if (TWSession* session = GetCurrentSession()) {
        session->Reset();
    }
}
