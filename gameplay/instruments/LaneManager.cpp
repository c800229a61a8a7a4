/*
 * Runs the four lanes for the local instrument and feeds them the chart's gems. Each Update first
 * reports every lane's previous and current state pair through kMessages and lets the lane consume
 * its next state. It then updates the lanes and spawns gems. The lanes' summed added count is the
 * index of the next gem to spawn. The summed processed count numbers each message and picks the
 * gem a press is judged against. Notes and trail nodes come from pools owned here and return to
 * them through the lanes' free calls.
 */
#include "gameplay/instruments/LaneManager.h"

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/OverdriveIntervalMonitor.h"
#include "gameplay/instruments/Highway.h"
#include "graphics/Node.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

namespace {

// Message by current state + 4 x previous state.
constexpr int32_t kMessages[16] = {
    LaneManager::kNoMessage,
    TWTypes::kMsgGemHit,
    TWTypes::kMsgWrongTap,
    TWTypes::kMsgGemPassed,
    TWTypes::kMsgSustainEnded,
    TWTypes::kMsgSustainTick,
    TWTypes::kMsgSustainReleasedEarly,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
    LaneManager::kNoMessage,
};

// Overdrive held tips are entries 258..261 and segments 262..265.
constexpr int32_t kFirstOverdriveHeldTip = 258;
constexpr int32_t kFirstOverdriveSegment = 262;

int32_t Abs(int32_t v) {
    return v < 0 ? -v : v;
}

} // namespace

LaneManager::LaneManager() = default;

// Returns every lane's notes to the pools before the member pools are destroyed.
LaneManager::~LaneManager() {
    for (Lane& lane : mLanes) {
        lane.FreeNotes(&mNotes, &mNodes);
    }
}

void LaneManager::GetEntryPoints(Package* package, bool drums) {
    for (int32_t i = 0; i < 4; ++i) {
        mOverdriveHeldTips[i] = PackageEntries::As<GroupNode>(package, kFirstOverdriveHeldTip + i);
        mOverdriveSegments[i] = PackageEntries::As<GroupNode>(package, kFirstOverdriveSegment + i);
    }
    for (int32_t i = 0; i < kLaneCount; ++i) {
        // Lane bases are 15 apart, so on drums lane 1 (base 108) reads gem meshes 126..129, which
        // are lane 2's own, and lane 3 steps back 45 to lane 0's.
        const int32_t offset = !drums ? 0 : (i < 3 ? 15 : -45);
        // Lanes keep pointers to these two arrays, so clearing them in Unload also clears what the
        // lanes see.
        mLanes[i].GetEntryPoints(package, kLaneBases[i], offset, mOverdriveHeldTips,
                                 mOverdriveSegments);
    }
}

void LaneManager::Initialize(const SongData& chart, int32_t windowMs) {
    for (int32_t i = 0; i < kLaneCount; ++i) {
        // Each lane sizes its state queue from its own gem count.
        mLanes[i].Initialize(chart.GetLaneGemsCount(i), windowMs);
    }
}

void LaneManager::InitLanesAnim(float speed, int32_t startTime) {
    for (Lane& lane : mLanes) {
        lane.InitNotesAnim(speed, startTime);
    }
}

void LaneManager::AdjustAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t since) {
    for (Lane& lane : mLanes) {
        lane.AdjustAnimSpeed(oldSpeed, before, newSpeed, since);
    }
}

void LaneManager::OnTime(int32_t total, int32_t elapsed) {
    for (Lane& lane : mLanes) {
        lane.OnTime(total, elapsed);
    }
}

int32_t LaneManager::GetTotalNotesAdded() const {
    int32_t total = 0;
    for (const Lane& lane : mLanes) {
        total += lane.GetTotalNotesAdded();
    }
    return total;
}

int32_t LaneManager::GetTotalNotesProcessed() const {
    int32_t total = 0;
    for (const Lane& lane : mLanes) {
        total += lane.GetTotalNotesProcessed();
    }
    return total;
}

void LaneManager::Send(int32_t id, int32_t lane) {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (!TWTypes::IsValidInstrument(instrument) || mSender == nullptr) {
        return;
    }
    const int32_t processed = GetTotalNotesProcessed();
    // Processed 10 on lane 2 gives 2 + 4 x 9 = 38. GetLaneIndexFromParam and GetNoteIndexFromParam
    // split that back into lane 2 and note 9. Before any gem is processed, the value is just the
    // lane.
    const int32_t value = processed >= 1 ? lane + 4 * (processed - 1) : lane;
    mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id),
                         Utilities::InstrumentMerge(value, instrument));
}

void LaneManager::ProcessLaneStateTransitions(int32_t lane) {
    const Lane& l = mLanes[lane];
    // The pair comes from the previous ConsumeState; for example, previous hit and current idle
    // give index 4.
    const int32_t id = kMessages[l.GetCurrentState() + 4 * l.GetPreviousState()];
    if (id != kNoMessage) {
        Send(id, lane);
    }
}

void LaneManager::UpdateLanesStatus() {
    for (int32_t i = 0; i < kLaneCount; ++i) {
        // Reporting comes before ConsumeState, so each pair is sent once and the lane then
        // advances to its next queued state.
        ProcessLaneStateTransitions(i);
        mLanes[i].ConsumeState();
    }
}

void LaneManager::Update(int32_t songTime, int32_t step, const SongData& chart, bool canPlay,
                         const OverdriveIntervalMonitor& monitor) {
    if (!TWTypes::IsValidInstrument(GameplayContext::GetLocalInstrument())) {
        return;
    }
    // States left by last frame's presses are reported first, lane updates then queue new ones,
    // and gems spawned this frame are first checked by the next frame's lane update.
    UpdateLanesStatus();
    for (Lane& lane : mLanes) {
        lane.Update(&mNotes, &mNodes, songTime, step);
    }
    Spawn(songTime, chart, canPlay, monitor);
}

// Runs before Spawn updates the last-spawn fields, so those fields still describe the previous
// gem.
bool LaneManager::IsHammerOn(const SongData& chart, int32_t index, int32_t lane, int32_t start,
                             int32_t eighth) const {
    const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(index);
    // A forced interval makes a hammer-on on any instrument; past this point only guitar and bass
    // qualify.
    if (chart.IsInForceHoPoInterval(gem)) {
        return true;
    }
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (instrument != TWTypes::kGuitar && instrument != TWTypes::kBass) {
        return false;
    }
    // The previous spawn must be a single gem on an adjacent lane.
    if (mLastChordSize != 1 || Abs(lane - mLastSpawnLane) != 1) {
        return false;
    }
    // An equal start means a chord. The gap may be at most an eighth plus 2 ms, so with a 250 ms
    // eighth a gem 252 ms later qualifies and one 253 ms later does not.
    if (start == mLastSpawnTime || start - mLastSpawnTime > eighth + 2) {
        return false;
    }
    // A following gem at the same start makes this one part of a chord.
    if (index + 1 < chart.GetGemCount() &&
        chart.GetInstrumentGemEvent(index + 1)->GetStartTime() == start) {
        return false;
    }
    return !chart.IsInForceNoHoPoInterval(gem);
}

void LaneManager::Spawn(int32_t songTime, const SongData& chart, bool canPlay,
                        const OverdriveIntervalMonitor& monitor) {
    // Spawns gems in chart order while their start lies less than kPlaylinePosition ahead. With
    // now at 12 and a gem at distance 20, ahead is about -0.19, so the gem spawns with that much
    // left to travel.
    const float now = Highway::GetDistance(chart, songTime);
    for (;;) {
        const int32_t added = GetTotalNotesAdded();
        if (added >= chart.GetGemCount()) {
            return;
        }
        const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(added);
        const int32_t start = gem->GetStartTime();
        const float ahead = Highway::GetDistance(chart, start) - now - Lane::kPlaylinePosition;
        if (ahead >= 0.0f) {
            // When spawning stops at a gem outside the solo, the solo flag drops only once the
            // previous gem's end is also within the play line distance.
            if (added != 0 && mSoloActive && !chart.IsInSoloInterval(gem)) {
                const InstrumentGemEvent* previous = chart.GetInstrumentGemEvent(added - 1);
                if (Highway::GetDistance(chart, previous->GetEndTime()) - now -
                        Lane::kPlaylinePosition <
                    0.0f) {
                    mSoloActive = false;
                }
            }
            return;
        }
        // The mask keeps the lane within 0..3.
        const int32_t lane = gem->GetLane() & 3;
        bool shown = false;
        if (canPlay) {
            const int32_t eighth = chart.Get8thNoteDuration(start);
            const bool hammerOn = IsHammerOn(chart, added, lane, start, eighth);
            const bool overdrive = monitor.IsOverdriveIntervalValid(start);
            // Generate may return null, and AddNote then counts the gem as invalid.
            Note* note = mNotes.Generate();
            shown = mLanes[lane].AddNote(note, gem, eighth, -ahead, hammerOn, overdrive, &mNodes);
            // A refused note goes straight back to the pool.
            if (!shown && note != nullptr) {
                mNotes.Free(note);
            }
            mSoloActive = chart.IsInSoloInterval(gem);
        } else {
            mLanes[lane].AddInvalidNote();
        }
        // Every gem not shown, whether refused or not playable, is posted as InvalidGem on its
        // lane.
        if (!shown) {
            Send(TWTypes::kMsgInvalidGem, lane);
        }
        // Gems sharing a start grow the chord size that IsHammerOn reads for the next gem.
        if (start == mLastSpawnTime) {
            ++mLastChordSize;
        } else {
            mLastSpawnTime = start;
            mLastChordSize = 1;
        }
        mLastSpawnLane = lane;
        // Sent whenever the gem at index 0 is added, which both branches above count.
        if (added == 0 && GetTotalNotesAdded() > 0 && mSender != nullptr) {
            mSender->SendMessage(TWTypes::kMsgFreeRideStarted, 0);
        }
    }
}

void LaneManager::HitLane(int32_t songTime, int32_t lane, bool hammerOnsOnly, const SongData& chart,
                          const OverdriveIntervalMonitor& monitor) {
    if (!IsLane(lane)) {
        return;
    }
    // The processed count indexes the next gem awaiting judgement, and that gem's start decides
    // the overdrive look. If every gem is processed, or that gem starts after the song's duration,
    // the press becomes a forced wrong.
    const int32_t processed = GetTotalNotesProcessed();
    if (processed < chart.GetGemCount() &&
        chart.GetInstrumentGemEvent(processed)->GetStartTime() <= chart.GetDuration()) {
        const bool overdrive = monitor.IsOverdriveIntervalValid(
            chart.GetInstrumentGemEvent(processed)->GetStartTime());
        mLanes[lane].HitNote(songTime, hammerOnsOnly, overdrive);
    } else {
        mLanes[lane].ForceMissNote();
    }
}

void LaneManager::HitChord(int32_t songTime, int32_t first, int32_t second, const SongData& chart,
                           const OverdriveIntervalMonitor& monitor) {
    if (!IsLane(first) || !IsLane(second)) {
        return;
    }
    // Both lanes' next playable gems must start within 1 ms of each other and both be inside the
    // window; otherwise both lanes get a wrong.
    const int32_t t1 = mLanes[first].GetPlayableTimeNext();
    const int32_t t2 = mLanes[second].GetPlayableTimeNext();
    // Taken in 64 bits so that kNoPlayableTime against a negative time cannot overflow.
    const int64_t gap = static_cast<int64_t>(t1) - t2;
    if (gap > -2 && gap < 2 && mLanes[first].IsPlayable(songTime) &&
        mLanes[second].IsPlayable(songTime)) {
        HitLane(songTime, first, false, chart, monitor);
        HitLane(songTime, second, false, chart, monitor);
    } else {
        mLanes[first].ForceMissNote();
        mLanes[second].ForceMissNote();
    }
}

void LaneManager::HitMiss(int32_t lane) {
    if (IsLane(lane)) {
        mLanes[lane].ForceMissNote();
    }
}

void LaneManager::ReleaseLane(int32_t lane) {
    if (IsLane(lane)) {
        mLanes[lane].ReleaseActiveNote();
    }
}

bool LaneManager::IsChordNext() const {
    // Takes the earliest playable start over all lanes, then counts lanes within 1 ms of it.
    // Starts of 1000, 1001, none and 1500 give two lanes, which is a chord.
    int32_t m = Lane::kNoPlayableTime;
    for (const Lane& lane : mLanes) {
        const int32_t t = lane.GetPlayableTimeNext();
        m = t < m ? t : m;
    }
    if (m == Lane::kNoPlayableTime) {
        return false;
    }
    int32_t near = 0;
    for (const Lane& lane : mLanes) {
        const int32_t t = lane.GetPlayableTimeNext();
        if (t != Lane::kNoPlayableTime && t - m <= 1) {
            ++near;
        }
    }
    return near >= 2;
}

int32_t LaneManager::GetActiveSustainNotesCount() const {
    int32_t total = 0;
    for (const Lane& lane : mLanes) {
        total += lane.GetActiveSustainNotesCount();
    }
    return total;
}

bool LaneManager::IsGamePausable(const SongData& chart) const {
    // The game can pause while any gem is still unprocessed.
    return GetTotalNotesProcessed() < chart.GetGemCount();
}

int32_t LaneManager::GetNextGemStartTime(const SongData& chart) const {
    const int32_t added = GetTotalNotesAdded();
    // Returns the start of the most recently added gem: with 5 added, gem 4's start. With none or
    // only the first added, it returns 0.
    const int32_t j = added > 0 ? added - 1 : 0;
    return j == 0 || j >= chart.GetGemCount() ? 0 : chart.GetInstrumentGemEvent(j)->GetStartTime();
}

bool LaneManager::IsSoloGemUnjudged(const SongData& chart, int32_t songTime) const {
    for (const Lane& lane : mLanes) {
        // A queued hit or pass counts as unjudged until ConsumeState reports it.
        if (lane.HasQueuedJudgement()) {
            return true;
        }
        // The ring holds the lane's notes in the order of their gems.
        for (int32_t i = 0; i < lane.GetNoteCount(); ++i) {
            const Note* note = lane.GetNote(i);
            const InstrumentGemEvent* gem = note->GetGemEvent();
            if (gem == nullptr || gem->GetStartTime() > songTime) {
                break;
            }
            if (note->IsPlayable() && chart.IsInSoloInterval(gem)) {
                return true;
            }
        }
    }
    return false;
}

bool LaneManager::ResumingInSolo(const SongData& chart) {
    const int32_t added = GetTotalNotesAdded();
    if (added == 0) {
        return false;
    }
    // The solo resumes only when the last added gem and the next one to spawn both lie in solo
    // intervals; otherwise the flag is cleared.
    if (added < chart.GetGemCount() && chart.IsInSoloInterval(chart.GetInstrumentGemEvent(added)) &&
        chart.IsInSoloInterval(chart.GetInstrumentGemEvent(added - 1))) {
        mSoloActive = true;
        return true;
    }
    mSoloActive = false;
    return false;
}

void LaneManager::OnOverdriveIntervalFailed(int32_t endTime) {
    for (Lane& lane : mLanes) {
        // Playable notes starting by endTime drop back to their plain or hammer-on skins.
        lane.DeactivateOverdriveNotes(endTime);
    }
}

void LaneManager::Reset() {
    // FreeNotes lowers the added count for still-playable notes, so those gems can spawn again.
    for (Lane& lane : mLanes) {
        lane.FreeNotes(&mNotes, &mNodes);
    }
}

void LaneManager::Unload() {
    for (Lane& lane : mLanes) {
        lane.FreeNotes(&mNotes, &mNodes);
    }
    // Drops the sender and shared meshes, then deletes each lane's state queue. Until Initialize
    // runs again, lanes apply states only in direct mode.
    mSender = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        mOverdriveHeldTips[i] = nullptr;
        mOverdriveSegments[i] = nullptr;
    }
    mSoloActive = false;
    for (Lane& lane : mLanes) {
        lane.Unload();
    }
}
