/*
 * Drives the highway's two scroll time systems at a given speed and keeps the animation time they
 * cover. It forwards game events to the HighwayAnimator while tracking the look state and two
 * counters, and converts song time into distance along the highway. GetEntryPoints reads the
 * package objects, Initialize attaches the highway to its viewport, InitHighwayAnim starts the
 * scrolls, and OnTime advances them each frame. Reset rewinds them to a halted pose and Unload
 * stops and forgets them. A missing scroll time system or viewport is skipped at every step.
 */
#include "gameplay/instruments/Highway.h"

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "songs/SongData.h"

namespace {

constexpr int32_t kScroll1Entry = 8;
constexpr int32_t kScroll2Entry = 9;
constexpr int32_t kHighwayViewportEntry = 7;

// Speed and total time are set before Start, and OnTime with zero elapsed applies the pose at the
// start time without moving it forward. A null time system does nothing.
void StartAt(TimeSystem* ts, float speed, int32_t start) {
    if (ts == nullptr) {
        return;
    }
    ts->SetTimeFlowSpeed(VnFixed::FromFloat(speed));
    ts->SetTotalTimeRecursively(start);
    ts->Start();
    ts->OnTime(start, 0);
}

} // namespace

Highway::Highway() = default;

Highway::~Highway() {
    // Leaves the parent viewport before the highway is destroyed.
    SetViewport(nullptr);
}

void Highway::GetEntryPoints(Package* package, bool highEndBass) {
    mAnimator.GetEntryPoints(package, highEndBass);
    mScroll1 = PackageEntries::As<TimeSystem>(package, kScroll1Entry);
    mScroll2 = PackageEntries::As<TimeSystem>(package, kScroll2Entry);
    mHighwayViewport = PackageEntries::As<Viewport>(package, kHighwayViewportEntry);
}

void Highway::Initialize(GameplayEventSender* sender) {
    mLook = kNormalLook;
    mSender = sender;
    mOverdriveActive = false;
    mSolo = false;
    mAnimator.Initialize();
    // Attaches only when not already in the highway viewport, so a repeated Initialize does not
    // attach again; the highway then covers the viewport's full width and height.
    if (mHighwayViewport != nullptr && GetViewport() != mHighwayViewport) {
        SetViewport(mHighwayViewport);
        SetRect(0, 0, mHighwayViewport->GetWidth(), mHighwayViewport->GetHeight());
    }
}

void Highway::InitHighwayAnim(float speed, int32_t startTime) {
    mSpeed = speed;
    mAnimTime = startTime;
    StartAt(mScroll2, speed, startTime);
    StartAt(mScroll1, speed, startTime);
}

void Highway::AdjustAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t since) {
    // The elapsed time is split at the speed change: old speed 2.0 for 10 ms and new speed 3.0 for
    // 5 ms add 20 + 15 = 35 units. Both scrolls first take the before part at the old speed, then
    // the since part at the new one.
    mAnimTime += static_cast<double>(oldSpeed) * before + static_cast<double>(newSpeed) * since;
    for (TimeSystem* ts : {mScroll1, mScroll2}) {
        if (ts != nullptr) {
            ts->SetTimeFlowSpeed(VnFixed::FromFloat(oldSpeed));
            ts->OnTime(ts->GetTotalTime(), before);
        }
    }
    for (TimeSystem* ts : {mScroll1, mScroll2}) {
        if (ts != nullptr) {
            ts->SetTimeFlowSpeed(VnFixed::FromFloat(newSpeed));
            ts->OnTime(ts->GetTotalTime(), since);
        }
    }
    // The animator's solo time systems get the same split; mSpeed takes the new value only after
    // every time system has been advanced.
    mAnimator.AdjustSoloAnimSpeed(oldSpeed, before, newSpeed, since);
    mSpeed = newSpeed;
}

void Highway::OnTime(int32_t total, int32_t elapsed) {
    if (mHighwayViewport != nullptr) {
        // The viewport is redrawn every frame, even while the speed is not positive.
        mHighwayViewport->Invalidate();
    }
    // After Reset the speed is -1, so the animation time stands still until a speed is set again.
    // At speed 1.5, a 20 ms frame adds 30 units.
    if (mSpeed > 0.0f) {
        mAnimTime += static_cast<double>(mSpeed) * elapsed;
    }
    StepScroll(total, elapsed);
}

void Highway::StepScroll(int32_t total, int32_t elapsed) {
    for (TimeSystem* ts : {mScroll1, mScroll2}) {
        if (ts != nullptr) {
            ts->OnTime(total, elapsed);
        }
    }
}

void Highway::Reset() {
    mLook = kNormalLook;
    for (TimeSystem* ts : {mScroll1, mScroll2}) {
        if (ts != nullptr) {
            // Each scroll is rewound to 0 and posed there before it gets the -1 flow speed.
            ts->SetTotalTimeRecursively(0);
            ts->OnTime(0, 0);
            ts->SetTimeFlowSpeed(VnFixed::FromFloat(-1.0f));
        }
    }
    mSpeed = -1.0f;
    // mLookStarts and mOverdriveLooks keep counting across a Reset.
    mAnimTime = 0.0;
    mOverdriveActive = false;
    mSolo = false;
    mAnimator.Reset();
}

void Highway::Unload() {
    mAnimator.Unload();
    for (TimeSystem* ts : {mScroll1, mScroll2}) {
        if (ts != nullptr) {
            ts->Stop();
        }
    }
    mScroll1 = nullptr;
    mScroll2 = nullptr;
    mHighwayViewport = nullptr;
    mSender = nullptr;
    SetViewport(nullptr);
}

// For a segment starting at 2000 ms with 8 beats before it and a quarter note of 500 ms, time 3000
// gives within = 2.5 * 1000 / 500 = 5, so the distance is 2.5 * 8 + 5 = 25.
float Highway::GetDistance(const SongData& chart, int32_t time) {
    const TWArray<TempoEvent>& tempos = chart.GetTemposArray();
    const int32_t n = tempos.GetCount();
    float beats = 0.0f;
    const int32_t segment = chart.GetHighwaySegment(time, &beats);
    // With no tempo events the segment starts at 0. A quarter-note duration of 0 leaves the within
    // part at 0, so the distance is then 2.5 units times the beats alone.
    const int32_t segmentStart = n > 0 ? tempos[segment]->GetStartTime() : 0;
    const int32_t quarter = chart.Get4thNoteDuration(segmentStart);
    const float within = quarter > 0 ? kUnitsPerBeat * static_cast<float>(time - segmentStart) /
                                           static_cast<float>(quarter)
                                     : 0.0f;
    return kUnitsPerBeat * beats + within;
}

void Highway::OnOverdriveAccumulated() {
    // Counts every accumulation. The animator's lane flash for this event lights five lanes, not
    // the six of an activation.
    ++mOverdriveLooks;
    mAnimator.Start(HighwayAnimator::kLaneFlash);
}

void Highway::OnOverdriveActivated() {
    mOverdriveActive = true;
    mAnimator.Start(HighwayAnimator::kOverdriveOn);
}

void Highway::OnOverdriveOver() {
    // The animator starts the overdrive-off look while the overdrive flag is still set; the flag
    // clears afterwards.
    mAnimator.Start(HighwayAnimator::kOverdriveOff);
    mOverdriveActive = false;
}

void Highway::UpdateSoloAnim(bool solo) {
    mSolo = solo;
    mAnimator.UpdateSoloAnim(solo);
}

void Highway::OnDanger() {
    mAnimator.Start(HighwayAnimator::kDanger);
    // A repeated danger event restarts the animation but counts only one look start.
    if (mLook != kDangerLook) {
        ++mLookStarts;
        mLook = kDangerLook;
    }
}

void Highway::OnExitDanger() {
    mAnimator.Stop(HighwayAnimator::kDanger);
    // Returning from danger to normal is not counted as a look start, unlike leaving the groove or
    // being saved.
    if (mLook == kDangerLook) {
        mLook = kNormalLook;
    }
}

void Highway::OnBaseGroove() {
    mAnimator.Start(HighwayAnimator::kGrooveOn);
    if (mLook != kBassGrooveLook) {
        ++mLookStarts;
        mLook = kBassGrooveLook;
    }
}

void Highway::OnExitBaseGroove() {
    // The groove-off animation plays only when the animator shows the groove look, so an exit
    // without a matching groove start plays nothing. The look state is updated separately below.
    if ((mAnimator.GetLookFlags() & HighwayAnimator::kGrooveLook) != 0) {
        mAnimator.Start(HighwayAnimator::kGrooveOff);
    }
    if (mLook == kBassGrooveLook) {
        ++mLookStarts;
        mLook = kNormalLook;
    }
}

void Highway::OnFailed() {
    mAnimator.Start(HighwayAnimator::kFailed);
    if (mLook != kFailedLook) {
        ++mLookStarts;
        mLook = kFailedLook;
    }
}

void Highway::OnSaved() {
    mAnimator.Start(HighwayAnimator::kSaved);
    // A save leaves only the failed look; from any other look the state is left unchanged.
    if (mLook == kFailedLook) {
        ++mLookStarts;
        mLook = kNormalLook;
    }
}
