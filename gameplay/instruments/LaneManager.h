#pragma once

#include <cstdint>

#include "gameplay/instruments/Lane.h"
#include "gameplay/instruments/NoteGenerator.h"
#include "gameplay/instruments/SustainedNoteNodeGenerator.h"

class GameplayEventSender;
class GroupNode;
class OverdriveIntervalMonitor;
class Package;
class SongData;

// The rule engine of instrument play: the four lanes, the note pool (150) and the trail pool
// (1200), and the overdrive-look meshes all lanes share. Every frame it turns each lane's
// state change into a gameplay message through a fixed transition table, lets the lanes move
// and judge their notes, and spawns the chart's gems into the lanes when they come within
// the play line's distance (about 3.27 beats ahead), deciding for each whether it is a
// hammer-on. It carries out the presses the scene passes on: a lane, a chord of two lanes,
// a forced miss.
//
// Transition messages: from idle to hit GemHit (1), hit to hit SustainTick (2), hit to idle
// SustainEnded (3), idle to wrong WrongTap (4), idle to passed GemPassed (5), hit to wrong
// SustainReleasedEarly (7); nothing otherwise. Their parameter is lane + 4 x (gems processed
// - 1), merged with the local instrument; nothing is sent without a valid local instrument.
//
// A gem that cannot be shown (the player may not play, the note pool is exhausted or its
// lane's ring is full) is counted as added and processed and posted as InvalidGem (6), so the
// song always comes to an end. Main thread only; nothing is allocated after construction and
// Initialize.
class LaneManager {
public:
    static constexpr int32_t kLaneCount = 4;
    static constexpr int32_t kNoMessage = 105;
    static constexpr int32_t kLaneBases[kLaneCount] = {93, 108, 123, 138};

    LaneManager();
    virtual ~LaneManager();
    LaneManager(const LaneManager&) = delete;
    LaneManager& operator=(const LaneManager&) = delete;

    // drums: each lane wears the gem meshes of the next lane (lane 3 those of lane 0).
    void GetEntryPoints(Package* package, bool drums);
    void Initialize(const SongData& chart, int32_t windowMs);
    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    void InitLanesAnim(float speed, int32_t startTime);
    void AdjustAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t since);
    void OnTime(int32_t total, int32_t elapsed);
    void Update(int32_t songTime, int32_t step, const SongData& chart, bool canPlay,
                const OverdriveIntervalMonitor& monitor);
    void ProcessLaneStateTransitions(int32_t lane);
    void UpdateLanesStatus();

    void HitLane(int32_t songTime, int32_t lane, bool hammerOnsOnly, const SongData& chart,
                 const OverdriveIntervalMonitor& monitor);
    void HitChord(int32_t songTime, int32_t first, int32_t second, const SongData& chart,
                  const OverdriveIntervalMonitor& monitor);
    void HitMiss(int32_t lane);
    void ReleaseLane(int32_t lane);

    bool HasActiveNote(int32_t lane) const { return IsLane(lane) && mLanes[lane].HasActiveNote(); }
    bool IsPlayable(int32_t time, int32_t lane) const {
        return IsLane(lane) && mLanes[lane].IsPlayable(time);
    }
    bool IsChordNext() const;
    int32_t GetActiveSustainNotesCount() const;
    bool IsSoloActive() const { return mSoloActive; }
    // True while a gem of a solo that started by songTime waits for its judgement: it is on
    // a lane still playable, or its hit or pass is queued and not yet reported. A solo's last
    // gem may be hit up to the hit window after the solo's end, and that hit still counts.
    bool IsSoloGemUnjudged(const SongData& chart, int32_t songTime) const;
    bool IsGamePausable(const SongData& chart) const;
    int32_t GetNextGemStartTime(const SongData& chart) const;
    bool ResumingInSolo(const SongData& chart);
    void OnResume() { mLastChordSize = 0; }
    void OnOverdriveIntervalFailed(int32_t endTime);
    void Reset();
    void Unload();

    static int32_t GetLaneIndexFromParam(int32_t value) { return value & 3; }
    static int32_t GetNoteIndexFromParam(int32_t value) { return (value >> 2) & 0x3FFF; }

    const Lane& GetLane(int32_t lane) const { return mLanes[lane]; }
    Lane& GetLane(int32_t lane) { return mLanes[lane]; }
    int32_t GetTotalNotesAdded() const;
    int32_t GetTotalNotesProcessed() const;
    const NoteGenerator& GetNoteGenerator() const { return mNotes; }
    const SustainedNoteNodeGenerator& GetNodeGenerator() const { return mNodes; }

private:
    static bool IsLane(int32_t lane) { return lane >= 0 && lane < kLaneCount; }
    void Send(int32_t id, int32_t lane);
    bool IsHammerOn(const SongData& chart, int32_t index, int32_t lane, int32_t start,
                    int32_t eighth) const;
    void Spawn(int32_t songTime, const SongData& chart, bool canPlay,
               const OverdriveIntervalMonitor& monitor);

    Lane mLanes[kLaneCount];
    GameplayEventSender* mSender = nullptr;
    NoteGenerator mNotes;
    SustainedNoteNodeGenerator mNodes;
    GroupNode* mOverdriveHeldTips[4] = {};
    GroupNode* mOverdriveSegments[4] = {};
    bool mSoloActive = false;
    int32_t mLastSpawnTime = -1;
    int32_t mLastChordSize = 0;
    int32_t mLastSpawnLane = 0;
};
