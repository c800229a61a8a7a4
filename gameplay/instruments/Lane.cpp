/*
 * Keeps one lane's notes in a ring in the order they were added and moves them by speed times
 * elapsed time. It judges presses and releases against those notes and reports each outcome as a
 * stream of states. EnqueueState writes a state straight into mCurrentState until a state is
 * pending; after that it queues states in mStates. ConsumeState shifts the current state to
 * previous and takes the next queued one, and that is when queued hits and passes count as
 * processed. LaneManager calls ConsumeState before Update each frame. Update follows the held
 * note, misses notes past the window and frees finished notes from the front.
 */
#include "gameplay/instruments/Lane.h"

#include "game/IntQueue.h"
#include "game/PackageEntries.h"
#include "gameplay/instruments/NoteGenerator.h"
#include "gameplay/instruments/SustainedNoteNodeGenerator.h"
#include "graphics/Node.h"
#include "songs/Event.h"

namespace {

// Four null mesh pointers used when GetEntryPoints got no shared overdrive arrays, so a note never
// receives a null array.
GroupNode* const kNoMeshes[4] = {};

int32_t Abs(int32_t v) {
    return v < 0 ? -v : v;
}

} // namespace

Lane::Lane() = default;

Lane::~Lane() {
    delete mStates;
}

void Lane::Initialize(int32_t gemCount, int32_t windowMs) {
    delete mStates;
    // Replaces any earlier queue. Capacity is two slots per gem plus kMinStateCapacity: 10 gems
    // give 52 slots, and zero or a negative count gives 32.
    const int32_t capacity = (gemCount > 0 ? 2 * gemCount : 0) + kMinStateCapacity;
    mStates = new IntQueue(capacity);
    mWindow = windowMs;
}

void Lane::GetEntryPoints(Package* package, int32_t base, int32_t skinOffset,
                          GroupNode* const* overdriveHeldTips,
                          GroupNode* const* overdriveSegments) {
    auto group = [package](int32_t entry) { return PackageEntries::As<GroupNode>(package, entry); };
    for (int32_t i = 0; i < 3; ++i) {
        mLayers[i] = group(base + i);
    }
    // skinOffset picks whose gem meshes this lane wears: base 138 with offset -45 reads 96..99,
    // the same entries that base 93 with offset 0 reads.
    const int32_t own = base + skinOffset;
    GroupNode* gem = group(own + 3);
    GroupNode* body = group(own + 4);
    GroupNode* tip = group(own + 5);
    GroupNode* hammerOn = group(own + 6);
    mSkins[NoteSkin::kNormal].SetSkins(gem, body, tip);
    mSkins[NoteSkin::kHit].SetSkins(hammerOn, body, tip);
    // Entries 83..91 are fixed indices, independent of base, so every lane shares these meshes.
    mSkins[NoteSkin::kReleasedEarly].SetSkins(group(88), group(83), group(84));
    mSkins[NoteSkin::kMissed].SetSkins(group(88), body, group(89));
    mSkins[NoteSkin::kOverdrive].SetSkins(group(87), group(85), group(86));
    mSkins[NoteSkin::kOverdriveHit].SetSkins(group(87), group(83), group(84));
    mSkins[NoteSkin::kHammerOn].SetSkins(hammerOn, body, tip);
    mSkins[NoteSkin::kOverdriveHammerOn].SetSkins(group(90), group(85), group(86));
    mSkins[NoteSkin::kHammerOnReleasedEarly].SetSkins(group(91), group(83), group(84));
    for (int32_t i = 0; i < 4; ++i) {
        mHeldTips[i] = group(base + 7 + i);
        mSegments[i] = group(base + 11 + i);
    }
    mOverdriveHeldTips = overdriveHeldTips;
    mOverdriveSegments = overdriveSegments;
}

void Lane::InitNotesAnim(float speed, int32_t startTime) {
    mSpeed = speed;
    (void)startTime; // every note's own clock starts at 0 when it enters
}

// Moves every note by the distance covered at the old speed for before ms plus the new speed for
// since ms. For example, 0.01 for 100 ms plus 0.02 for 50 ms moves each note 2 units. Later OnTime
// calls use newSpeed.
void Lane::AdjustAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t since) {
    const double units =
        static_cast<double>(oldSpeed) * before + static_cast<double>(newSpeed) * since;
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        mRing.Peek(i)->Advance(units);
    }
    mSpeed = newSpeed;
}

// A stopped or negative speed, or zero elapsed time, moves nothing; the first argument is unused.
void Lane::OnTime(int32_t, int32_t elapsed) {
    if (mSpeed <= 0.0f || elapsed == 0) {
        return;
    }
    const double units = static_cast<double>(mSpeed) * elapsed;
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        mRing.Peek(i)->Advance(units);
    }
}

bool Lane::AddNote(Note* note, const InstrumentGemEvent* gem, int32_t eighthMs, float distance,
                   bool hammerOn, bool overdrive, SustainedNoteNodeGenerator* nodes) {
    // A null note means the pool ran out; either way the gem goes through AddInvalidNote so the
    // added and processed totals both advance.
    if (note == nullptr || mRing.IsFull()) {
        AddInvalidNote();
        return false;
    }
    const Note::TrailMeshes meshes{mHeldTips, mSegments,
                                   mOverdriveHeldTips != nullptr ? mOverdriveHeldTips : kNoMeshes,
                                   mOverdriveSegments != nullptr ? mOverdriveSegments : kNoMeshes};
    note->Initialize(gem, mLayers, eighthMs, distance, hammerOn, meshes, nodes);
    if (note->IsSustainNote()) {
        ++mActiveSustainNotes;
    }
    const NoteSkin::SkinId skin =
        overdrive ? (hammerOn ? NoteSkin::kOverdriveHammerOn : NoteSkin::kOverdrive)
                  : (hammerOn ? NoteSkin::kHammerOn : NoteSkin::kNormal);
    note->SetSkin(mSkins[skin], skin);
    note->Register(0);
    mRing.Add(note);
    ++mNotesAdded;
    return true;
}

// The manager uses the summed added count as the next chart index, so counting the gem here lets
// spawning move past it without any judgement.
void Lane::AddInvalidNote() {
    ++mNotesAdded;
    ++mNotesProcessed;
}

// Takes the first playable note in ring order whose start is strictly inside the window. With 150
// ms, a press at 1000 takes a gem at 1149 but not one at 1150. With hammerOnsOnly, notes that are
// not playable hammer-ons are skipped. If nothing qualifies, the press becomes a wrong state.
void Lane::HitNote(int32_t songTime, bool hammerOnsOnly, bool overdrive) {
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        Note* note = mRing.Peek(i);
        if (!note->IsPlayable()) {
            continue;
        }
        if (Abs(songTime - note->GetGemEvent()->GetStartTime()) >= mWindow) {
            continue;
        }
        if (hammerOnsOnly && !note->IsPlayableHammerOn()) {
            continue;
        }
        note->Hit(kPlaylinePosition);
        const NoteSkin::SkinId skin = overdrive ? NoteSkin::kOverdriveHit : NoteSkin::kHit;
        note->SetSkin(mSkins[skin], skin);
        mActiveNote = note;
        EnqueueState(kHit);
        return;
    }
    EnqueueState(kWrong);
}

// Letting go before the held note succeeded gives it the early-release skin and a wrong state; the
// held note is cleared in every case.
void Lane::ReleaseActiveNote() {
    if (mActiveNote != nullptr && !mActiveNote->IsPlayedSuccessfully()) {
        const NoteSkin::SkinId skin = mActiveNote->IsPlayableHammerOn()
                                          ? NoteSkin::kHammerOnReleasedEarly
                                          : NoteSkin::kReleasedEarly;
        mActiveNote->SetSkin(mSkins[skin], skin);
        EnqueueState(kWrong);
    }
    mActiveNote = nullptr;
}

bool Lane::IsPlayable(int32_t songTime) const {
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        const Note* note = mRing.Peek(i);
        if (note->IsPlayable() && Abs(songTime - note->GetGemEvent()->GetStartTime()) < mWindow) {
            return true;
        }
    }
    return false;
}

// Ring order makes the first playable note the earliest; kNoPlayableTime stands for none, and the
// manager tests for that value.
int32_t Lane::GetPlayableTimeNext() const {
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        const Note* note = mRing.Peek(i);
        if (note->IsPlayable()) {
            return note->GetGemEvent()->GetStartTime();
        }
    }
    return kNoPlayableTime;
}

void Lane::MarkMissed(Note* note) {
    EnqueueState(kPassed);
    note->Miss();
    note->SetSkin(mSkins[NoteSkin::kMissed], NoteSkin::kMissed);
}

Lane::State Lane::Update(NoteGenerator* notes, SustainedNoteNodeGenerator* nodes, int32_t songTime,
                         int32_t) {
    // Once the held note reports success it is released, and an idle state follows its hit.
    if (mActiveNote != nullptr) {
        mActiveNote->Update();
        if (mActiveNote->IsPlayedSuccessfully()) {
            mActiveNote = nullptr;
            EnqueueState(kIdle);
        }
    }
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        Note* note = mRing.Peek(i);
        if (!note->IsPlayable()) {
            continue;
        }
        // Because notes are in start order, the first playable note still within the window ends
        // the scan. A gem at 1000 with a 150 ms window is missed from songTime 1151 on.
        if (songTime - note->GetGemEvent()->GetStartTime() <= mWindow) {
            break;
        }
        MarkMissed(note);
    }
    // With nothing held and no state pending since the last ConsumeState, the lane returns to idle
    // directly.
    if (mActiveNote == nullptr && mSetDirectly) {
        mCurrentState = kIdle;
    }
    // Notes leave only from the front, so an unfinished note holds back the notes behind it. A
    // finished note that was never judged is missed before it is freed.
    while (!mRing.IsEmpty() && mRing.Peek(0)->IsDone()) {
        Note* note = mRing.Take();
        if (note->IsPlayable()) {
            MarkMissed(note);
        }
        if (note == mActiveNote) {
            mActiveNote = nullptr;
        }
        FreeNote(note, notes, nodes);
    }
    return mCurrentState;
}

void Lane::DeactivateOverdriveNotes(int32_t time) {
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        Note* note = mRing.Peek(i);
        if (note->IsPlayable() && note->GetGemEvent()->GetStartTime() <= time) {
            const NoteSkin::SkinId skin =
                note->IsPlayableHammerOn() ? NoteSkin::kHammerOn : NoteSkin::kNormal;
            note->SetSkin(mSkins[skin], skin);
        }
    }
}

int32_t Lane::CountUnjudged() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mRing.GetCount(); ++i) {
        count += mRing.Peek(i)->IsPlayable() ? 1 : 0;
    }
    return count;
}

bool Lane::HasQueuedJudgement() const {
    return mStates != nullptr && (mStates->Find(kHit) != 0 || mStates->Find(kPassed) != 0);
}

void Lane::Enqueue(int32_t state) {
    if (mStates != nullptr) {
        mStates->Enqueue(state);
    }
}

void Lane::EnqueueState(State state) {
    // In direct mode the state replaces mCurrentState at once and a hit or pass counts as
    // processed now. Otherwise it is queued, and ConsumeState counts it when it comes out.
    if (mSetDirectly) {
        mCurrentState = state;
        if (state == kHit || state == kPassed) {
            ++mNotesProcessed;
        }
    } else if (mStates != nullptr) {
        const int32_t free = mStates->GetCapacity() - mStates->GetSize();
        // Room is kept for the hit or passed state (and its idle) of every gem still on the
        // ring and for the held note's end; only a wrong press can find the queue full.
        const int32_t reserve = state == kWrong ? 2 * CountUnjudged() + 2 : 0;
        // Worked case: capacity 52, 40 queued and 3 unjudged notes leave 12 free minus a reserve
        // of 8, which is 4, enough for a wrong and its idle. With 9 free only 1 remains, so the
        // wrong press is dropped without an idle.
        if (free - reserve >= (state == kWrong ? 2 : 1)) {
            if (mStates->IsEmpty() || mStates->Find(state) != mStates->GetSize()) {
                Enqueue(state);
            }
        } else if (state == kWrong) {
            return;
        }
    }
    // Any state reaching here ends direct mode, so later states queue behind it until ConsumeState
    // finds the queue empty.
    mSetDirectly = false;
    // Wrong and passed are followed by idle, so the next frame reports the return to idle. A hit
    // is not, so a held note reads hit to hit on later frames.
    if (state == kWrong || state == kPassed) {
        Enqueue(kIdle);
    }
}

// When the queue is empty or missing, the current state is kept, becomes its own previous, and
// direct mode resumes.
void Lane::ConsumeState() {
    mPreviousState = mCurrentState;
    mSetDirectly = mStates == nullptr || mStates->IsEmpty();
    if (!mSetDirectly) {
        mCurrentState = static_cast<State>(mStates->Dequeue());
        if (mCurrentState == kHit || mCurrentState == kPassed) {
            ++mNotesProcessed;
        }
    }
}

void Lane::FreeNote(Note* note, NoteGenerator* notes, SustainedNoteNodeGenerator* nodes) {
    if (note->IsSustainNote()) {
        --mActiveSustainNotes;
    }
    note->FreeSustainedNodes(nodes);
    note->Unload();
    // When no pool is given, the note is unloaded but not handed back.
    if (notes != nullptr) {
        notes->Free(note);
    }
}

void Lane::FreeNotes(NoteGenerator* notes, SustainedNoteNodeGenerator* nodes) {
    // Take yields null once the ring is empty. Each still-playable note lowers the added count, so
    // the manager's next chart index falls back by that many. Queued hits and passes are still
    // counted as processed before the queue is emptied.
    while (Note* note = mRing.Take()) {
        if (note->IsPlayable()) {
            --mNotesAdded;
        }
        FreeNote(note, notes, nodes);
    }
    mActiveNote = nullptr;
    while (mStates != nullptr && !mStates->IsEmpty()) {
        const int32_t state = mStates->Dequeue();
        if (state == kHit || state == kPassed) {
            ++mNotesProcessed;
        }
    }
    mCurrentState = kIdle;
    mPreviousState = kIdle;
    mSetDirectly = true;
}

// Without a queue, states take effect only in direct mode until Initialize creates a new queue.
void Lane::Unload() {
    delete mStates;
    mStates = nullptr;
}
