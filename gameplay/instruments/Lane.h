#pragma once

#include <cstdint>

#include "game/TWCircularQueue.h"
#include "gameplay/instruments/Note.h"
#include "gameplay/instruments/NoteSkin.h"

class GroupNode;
class IntQueue;
class NoteGenerator;
class Package;
class SustainedNoteNodeGenerator;

// One of the four columns of the instrument highway. It keeps the notes on it in the order
// they appeared (a ring of 80), moves them at the chart's tempo, judges presses against them
// within the hit window (strictly less than 150 ms from the gem's start), notices gems that
// go by unplayed, follows the note being held, gives every note the skin of its situation
// and returns finished notes to the pool.
//
// It reports what happens as a stream of states (idle, hit, wrong, passed) that the lane
// manager turns into gameplay messages, one transition per frame. The state queue holds twice
// the lane's gems plus 32; hit and passed states always find room (a wrong press is the one
// dropped when the player taps faster than the frames consume states), so no hit and no
// passed gem is ever lost. A full ring refuses a note: the lane then counts the gem as
// added and processed, and the caller posts it as an invalid gem. Main thread only.
class Lane {
public:
    enum State : int32_t { kIdle = 0, kHit = 1, kWrong = 2, kPassed = 3 };
    static constexpr int32_t kRingCapacity = 80;
    static constexpr int32_t kDefaultWindowMs = 150;
    static constexpr int32_t kMinStateCapacity = 32;
    static constexpr int32_t kNoPlayableTime = 2147483647;
    // Where the play line lies from the start of a gem's travel.
    static constexpr float kPlaylinePosition = 8.18670654296875f;

    Lane();
    virtual ~Lane();
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    void Initialize(int32_t gemCount, int32_t windowMs);
    // Layers from group nodes base..base + 2; the lane's meshes from base + skinOffset + 3..6;
    // the shared skin meshes 83..91; held tips base + 7..10, segments base + 11..14.
    void GetEntryPoints(Package* package, int32_t base, int32_t skinOffset,
                        GroupNode* const* overdriveHeldTips, GroupNode* const* overdriveSegments);
    void InitNotesAnim(float speed, int32_t startTime);
    void AdjustAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t since);
    void OnTime(int32_t total, int32_t elapsed);

    // False when the ring is full (the note was not taken: the caller gives it back).
    bool AddNote(Note* note, const InstrumentGemEvent* gem, int32_t eighthMs, float distance,
                 bool hammerOn, bool overdrive, SustainedNoteNodeGenerator* nodes);
    void AddInvalidNote();
    void HitNote(int32_t songTime, bool hammerOnsOnly, bool overdrive);
    void ForceMissNote() { EnqueueState(kWrong); }
    void ReleaseActiveNote();
    State Update(NoteGenerator* notes, SustainedNoteNodeGenerator* nodes, int32_t songTime,
                 int32_t step);
    bool IsPlayable(int32_t songTime) const;
    int32_t GetPlayableTimeNext() const;
    void DeactivateOverdriveNotes(int32_t time);

    void EnqueueState(State state);
    void ConsumeState();

    void FreeNote(Note* note, NoteGenerator* notes, SustainedNoteNodeGenerator* nodes);
    void FreeNotes(NoteGenerator* notes, SustainedNoteNodeGenerator* nodes);
    void Unload();

    int32_t GetActiveSustainNotesCount() const { return mActiveSustainNotes; }
    int32_t GetTotalNotesAdded() const { return mNotesAdded; }
    int32_t GetTotalNotesProcessed() const { return mNotesProcessed; }
    bool HasActiveNote() const { return mActiveNote != nullptr; }
    // A hit or passed state waits in the queue: a judgement not yet reported.
    bool HasQueuedJudgement() const;
    State GetCurrentState() const { return mCurrentState; }
    State GetPreviousState() const { return mPreviousState; }
    const NoteSkin& GetSkin(NoteSkin::SkinId id) const { return mSkins[id]; }
    int32_t GetNoteCount() const { return mRing.GetCount(); }
    Note* GetNote(int32_t i) const { return mRing.Peek(i); }
    float GetSpeed() const { return mSpeed; }
    GroupNode* GetLayer(int32_t i) const { return mLayers[i]; }

private:
    void MarkMissed(Note* note);
    int32_t CountUnjudged() const;
    void Enqueue(int32_t state);

    NoteSkin mSkins[NoteSkin::kSkinCount];
    GroupNode* mLayers[3] = {};
    float mSpeed = 0.0f;
    Note* mActiveNote = nullptr;
    int32_t mNotesAdded = 0;
    int32_t mNotesProcessed = 0;
    IntQueue* mStates = nullptr;
    State mCurrentState = kIdle;
    State mPreviousState = kIdle;
    TWCircularQueue<Note> mRing{kRingCapacity};
    bool mSetDirectly = true;
    int32_t mWindow = kDefaultWindowMs;
    GroupNode* const* mOverdriveHeldTips = nullptr;
    GroupNode* const* mOverdriveSegments = nullptr;
    GroupNode* mHeldTips[4] = {};
    GroupNode* mSegments[4] = {};
    int32_t mActiveSustainNotes = 0;
};
