#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "songs/CircuitContext.h"
#include "songs/SessionManager.h"
#include "songs/TWTypes.h"

class CircuitCity;
class CircuitResource;
class CircuitSession;
class FileSegmentStream;
class TWSession;

// The one object through which the game reaches its model: the current game session (one
// session of each of the seven kinds lives as long as the facade; making a kind current keeps
// whatever state its session had) and the solo tour's progress, which it fills once from the
// tour data, keeps in save segment 6 and updates with each passed tour song.
//
// Created once by the game's registry and reached through Get(). Operations on the current
// session do nothing while no kind is current; the tour's answers are those of an empty tour
// until Initialize has read the data. Fans add up without passing the 32-bit range.
// Main thread only.
class TWFacade : public SingleInstance<TWFacade> {
public:
    static constexpr int32_t kSessionKinds = SessionManager::kSessionKinds;

    TWFacade() = default;
    virtual ~TWFacade() = default;

    // --- Sessions ---
    // The session of the current kind, or null when none is current.
    TWSession* GetCurrentSession() const { return mSessions.GetCurrentSession(); }
    // The current kind, -1 for none.
    int32_t GetCurrentSessionType() const { return mSessions.GetCurrentType(); }
    // Makes a kind current; -1 or a value outside 0 to 6 makes none current.
    void SetCurrentSession(int32_t type) { mSessions.SetCurrentSession(type); }
    // The current session's Reset; nothing when none is current.
    void ResetCurrentSession();
    SessionManager& GetSessionManager() { return mSessions; }

    // --- Tour ---
    CircuitCity* GetCity(CircuitTypes::Cities city) const { return mContext.GetCity(city); }
    int32_t GetTotalStars() const { return mContext.GetTotalStars(); }
    // The tour's total stars reach the city's required stars (false for no such city).
    bool IsCityAvailable(CircuitTypes::Cities city) const;
    int32_t GetTotalEventCount() const { return mContext.GetEventCount(); }
    int32_t GetTotalCompletedEventCount() const { return mContext.GetCompletedEventCount(); }
    // Fans earned on the tour: every gig's best fans on the four instruments.
    int32_t GetOfflineFansCount() const { return mContext.GetFans(); }
    // The online profile's fans.
    int32_t GetOnlineFansCount() const;
    int32_t GetTotalFans() const;
    // Chooses the city a tour session opens on: city 0 while it has a gig without stars;
    // otherwise the last open city when it has one; otherwise the first open city that has
    // one; otherwise city 0.
    void SelectCityId(CircuitSession& session) const;
    CircuitContext& GetCircuitContext() { return mContext; }
    const CircuitContext& GetCircuitContext() const { return mContext; }

    // --- Life cycle and persistence ---
    // Fills the tour once from its data, reads its progress from save segment 6, locks the
    // songs of the gigs not yet open and every song of the mystery pool. A second call does
    // nothing; false when the data could not be read (the tour stays empty).
    bool Initialize(CircuitResource& resource);
    // Applies the current session's result to the tour when the current kind is the tour.
    void UpdateModel();
    // A passed tour result: what its gain of stars opens is marked in the session's record,
    // then the gig records the result and its city's song locks follow.
    void UpdateModel(CircuitSession& session);
    // The game reset: the tour back to no result, the current session reset, the locks set
    // again.
    void Reset();
    // Segment 6: every gig's record; the segment becomes valid. Nothing before Initialize.
    void Write(FileSegmentStream* segment) const;
    // Nothing unless the segment is valid.
    void Read(FileSegmentStream* segment);

private:
    // The gigs' songs locked while not open, the mystery songs locked.
    void UpdateSongLocks() const;

    CircuitContext mContext;
    SessionManager mSessions;
};
