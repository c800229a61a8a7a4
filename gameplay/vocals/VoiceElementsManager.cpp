/*
 * Builds the vocal elements from a chart and drives them during a song. Initialize first gives
 * each tempo event a carpet position, then creates a clap or a cue for each gem at the position of
 * its start, and gives each cue a body reaching to its end. Update runs with the song time. It
 * refreshes the scroll rate, judges the element in the hit zone (mHitIndex), searches for the next
 * one after mCurrentIndex, places visible elements and reports through the event sender. Taps,
 * pause, resume, hiding and overdrive failure use the same two indices.
 */
#include "gameplay/vocals/VoiceElementsManager.h"

#include <cmath>

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/vocals/VoiceClap.h"
#include "gameplay/vocals/VoiceCue.h"
#include "graphics/Viewport.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

namespace {

constexpr int32_t kCarpetViewportEntry = 3;

// The floor of the position reached at t from the tempo in force, at a rate.
int32_t PositionAt(const int32_t* positions, int32_t time, const SongData& chart, float rate) {
    // The position is the tempo event's position plus elapsed time times the rate. A tempo at
    // 10000 with position 4000, rate 0.05 and time 10500 gives 4025. Before the first tempo, or
    // without a table, the position is 0.
    const int32_t k = chart.GetIndexOfLastTempoEvent(time);
    if (k < 0 || positions == nullptr) {
        return 0;
    }
    const int32_t start = chart.GetTemposArray().GetAt(k)->GetStartTime();
    const float sum = static_cast<float>(positions[k]) + rate * static_cast<float>(time - start);
    return static_cast<int32_t>(std::floor(sum));
}

} // namespace

VoiceElementsManager::~VoiceElementsManager() {
    ReleaseElements();
}

float VoiceElementsManager::RateFor(int32_t duration) {
    // This gives pixels per millisecond for a sixteenth duration. A duration of zero or less gives
    // rate 0, so the position stays at the tempo event's value.
    return duration > 0 ? static_cast<float>(kPixelsPerSixteenth) / static_cast<float>(duration)
                        : 0.0f;
}

void VoiceElementsManager::GetEntryPoints(Package* scenePackage) {
    mCarpetViewport = PackageEntries::As<Viewport>(scenePackage, kCarpetViewportEntry);
}

void VoiceElementsManager::ReleaseElements() {
    // Each element is deleted, which detaches it, and the counts go to 0, so a second call does
    // nothing.
    for (int32_t i = 0; i < mElementCount; ++i) {
        delete mElements[i];
    }
    delete[] mElements;
    mElements = nullptr;
    mElementCount = 0;
    delete[] mTempoPositions;
    mTempoPositions = nullptr;
    mTempoCount = 0;
}

void VoiceElementsManager::BuildTempoPositions(const SongData& chart) {
    const auto& tempos = chart.GetTemposArray();
    mTempoCount = tempos.GetCount();
    mTempoPositions = mTempoCount > 0 ? new int32_t[mTempoCount] : nullptr;
    for (int32_t i = 0; i < mTempoCount; ++i) {
        if (i == 0) {
            mTempoPositions[0] = 0;
            continue;
        }
        // A tempo's position is the previous tempo's position plus that tempo's span converted at
        // its sixteenth: span * pixels per sixteenth / sixteenth. The product is taken in 64 bits
        // before the division, and a sixteenth of 0 adds nothing.
        const int32_t previousStart = tempos.GetAt(i - 1)->GetStartTime();
        const int64_t span = static_cast<int64_t>(tempos.GetAt(i)->GetStartTime()) - previousStart;
        const int32_t sixteenth = chart.Get16thNoteDuration(previousStart);
        const int64_t advance = sixteenth > 0 ? span * kPixelsPerSixteenth / sixteenth : 0;
        mTempoPositions[i] = mTempoPositions[i - 1] + static_cast<int32_t>(advance);
    }
}

void VoiceElementsManager::Initialize(const SongData& chart) {
    // Releasing first lets a new chart be loaded without keeping the old elements.
    ReleaseElements();
    BuildTempoPositions(chart);
    const auto& gems = chart.GetGemsArray();
    const int32_t count = gems.GetCount();
    // The array is sized to the gem count, and mElementCount counts the elements created so far.
    mElements = count > 0 ? new VoiceElement*[count] : nullptr;
    int32_t previous16th = -1;
    float rate = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const auto* gem = static_cast<const VocalGemEvent*>(gems.GetAt(i));
        const int32_t start = gem->GetStartTime();
        const bool overdrive = chart.IsInOverdriveInterval(gem);
        const int32_t sixteenth = chart.Get16thNoteDuration(start);
        // The rate is recomputed only when the sixteenth duration differs from the previous gem's.
        if (sixteenth != previous16th) {
            previous16th = sixteenth;
            rate = RateFor(sixteenth);
        }
        const int32_t position = PositionAt(mTempoPositions, start, chart, rate);
        VoiceElement* element;
        if (gem->IsVocalClap()) {
            element = new VoiceClap(*gem, position, overdrive, mCarpetViewport);
        } else {
            // A cue's length is the position of its end, at the rate in force there, minus the
            // position of its start: a start at 300 and an end at 420 give a 120-pixel body.
            const int32_t end = start + gem->GetLength();
            const float endRate = RateFor(chart.Get16thNoteDuration(end));
            const int32_t length = PositionAt(mTempoPositions, end, chart, endRate) - position;
            element = new VoiceCue(*gem, position, overdrive, length, mCarpetViewport);
        }
        mElements[mElementCount++] = element;
        element->Initialize();
        element->GetEntryPoints();
    }
}

int32_t VoiceElementsManager::CarpetPosition(int32_t time, const SongData& chart) const {
    return PositionAt(mTempoPositions, time, chart, mRate);
}

int32_t VoiceElementsManager::GetTempoPosition(int32_t index) const {
    return index >= 0 && index < mTempoCount ? mTempoPositions[index] : 0;
}

VoiceElement* VoiceElementsManager::GetElement(int32_t index) const {
    return index >= 0 && index < mElementCount ? mElements[index] : nullptr;
}

void VoiceElementsManager::Send(int32_t id, int32_t parameter) {
    if (mSender != nullptr) {
        mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id), parameter);
    }
}

void VoiceElementsManager::SendForElement(int32_t id, int32_t index, int32_t instrument) {
    Send(id, Utilities::InstrumentMerge(index, instrument));
}

void VoiceElementsManager::Update(int32_t songTime, const SongData& chart) {
    const int32_t sixteenth = chart.Get16thNoteDuration(songTime);
    // The rate is cached and changes only when the sixteenth at the song time changes.
    if (sixteenth != mCached16th) {
        mCached16th = sixteenth;
        mRate = RateFor(sixteenth);
    }
    const int32_t position = CarpetPosition(songTime, chart);
    // The judged element is updated and its state reported on each call, so a held cue sends a
    // sustain tick per update. Once it is no longer playable, judging moves on after a context
    // check. While mHidden is set, the index is kept.
    if (mHitIndex >= 0) {
        mElements[mHitIndex]->UpdatePlayable(songTime, position);
        ReportHitElementState();
        if (!mElements[mHitIndex]->IsPlayable() && !mHidden) {
            MonitorContextChange();
            mHitIndex = -1;
        }
    }
    if (mHitIndex < 0) {
        const int32_t before = mCurrentIndex;
        // The search resumes after the last judged element. An element already past its zone is
        // skipped, and one whose zone has not opened ends the search.
        for (int32_t i = mCurrentIndex + 1; i < mElementCount; ++i) {
            const VoiceElement& element = *mElements[i];
            if (element.IsHitable(songTime)) {
                mHitIndex = i;
                mCurrentIndex = i;
                break;
            }
            // Elements are in chart order: none further on is in the zone yet.
            if (element.GetStartTime() - element.GetHalfHitTimeZone() > songTime) {
                break;
            }
        }
        // This is sent when the current index first passes 0: going from -1 to 0 sends nothing,
        // while 0 to 1 or -1 to 3 sends it.
        if (before <= 0 && mCurrentIndex > 0) {
            Send(TWTypes::kMsgFreeRideStarted, 0);
        }
    }
    PlaceElements(position);
    if (mCarpetViewport != nullptr) {
        mCarpetViewport->Invalidate();
    }
}

void VoiceElementsManager::ReportHitElementState() {
    int32_t id = 0;
    // Waiting and hit states report nothing. Other states send their message with the element
    // index merged with the vocals instrument.
    switch (mElements[mHitIndex]->GetState()) {
    case VoiceElement::kActive:
        id = TWTypes::kMsgSustainTick;
        break;
    case VoiceElement::kMissed:
        id = TWTypes::kMsgGemPassed;
        break;
    case VoiceElement::kCompleted:
        id = TWTypes::kMsgVocalSustainCompleted;
        break;
    case VoiceElement::kReleasedEarly:
        id = TWTypes::kMsgSustainReleasedEarly;
        break;
    case VoiceElement::kHidden:
        id = TWTypes::kMsgVocalElementSkipped;
        break;
    default:
        return;
    }
    SendForElement(id, mHitIndex, TWTypes::kVocals);
}

bool VoiceElementsManager::Place(VoiceElement& element, int32_t carpetPosition) {
    // The return value tells whether the element overlaps the visible stretch. A disabled element
    // inside it is kept off screen but still counts as present, while a hidden one counts as
    // absent.
    if (!element.IsPresentOnScreen(carpetPosition)) {
        element.SetOffScreen();
        return false;
    }
    if (element.IsUnplayable()) {
        element.SetOffScreen();
    } else {
        element.SetOnScreen(carpetPosition);
    }
    return true;
}

void VoiceElementsManager::PlaceElements(int32_t carpetPosition) {
    // The scan goes backward from the current element. The first element not present is still set
    // off screen, so one that has just scrolled out is cleared before the scan stops.
    for (int32_t i = mCurrentIndex; i >= 0; --i) {
        if (!Place(*mElements[i], carpetPosition)) {
            break;
        }
    }
    // The scan goes forward from the next element, and stops at the first element not yet visible.
    for (int32_t i = mCurrentIndex + 1; i < mElementCount; ++i) {
        VoiceElement& element = *mElements[i];
        if (!element.IsPresentOnScreen(carpetPosition)) {
            break; // not yet visible: it keeps its placement
        }
        Place(element, carpetPosition);
    }
}

void VoiceElementsManager::SendContext(const VoiceElement& next) {
    Send(TWTypes::kMsgPitchLineContextChanged, next.IsVoiceClap() ? 1 : 0);
}

void VoiceElementsManager::MonitorContextChange() {
    // The context is reported as 1 for a clap and 0 for a cue. It is sent when the next element's
    // kind differs from the current one's, or when there is no current element. With no next
    // element, nothing is sent.
    const VoiceElement* next = GetElement(mCurrentIndex + 1);
    if (next == nullptr) {
        return;
    }
    const VoiceElement* current = GetElement(mCurrentIndex);
    if (current == nullptr || current->IsVoiceCue() != next->IsVoiceCue()) {
        SendContext(*next);
    }
}

void VoiceElementsManager::UpdateContext() {
    MonitorContextChange();
}

bool VoiceElementsManager::OnTrackHit(int32_t track) {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    const bool valid = TWTypes::IsValidInstrument(instrument);
    // A tap that plays the judged element is reported as a hit for the local instrument. Any other
    // tap is a wrong tap, and an invalid instrument reports nothing.
    if (mHitIndex >= 0 && mElements[mHitIndex]->OnHitAttempt(track)) {
        if (valid) {
            SendForElement(TWTypes::kMsgGemHit, mHitIndex, instrument);
        }
        return true;
    }
    if (valid) {
        // A wrong tap is charged to the next element, or to the current one once it is the last.
        const int32_t index = mCurrentIndex + 1 < mElementCount ? mCurrentIndex + 1 : mCurrentIndex;
        // A chart without elements reports its wrong taps for index 0.
        SendForElement(TWTypes::kMsgWrongTap, index > 0 ? index : 0, instrument);
    }
    return false;
}

void VoiceElementsManager::OnTrackReleased(int32_t track) {
    if (mHitIndex >= 0) {
        mElements[mHitIndex]->OnTrackReleased(track);
    }
}

int32_t VoiceElementsManager::GetVoiceElementTargetTrack(int32_t index) const {
    const VoiceElement* element = GetElement(index);
    return element != nullptr ? element->GetTrack() : -1;
}

int32_t VoiceElementsManager::GetVoiceElementStartTime(int32_t index) const {
    const VoiceElement* element = GetElement(index);
    return element != nullptr ? element->GetStartTime() : 0;
}

bool VoiceElementsManager::IsVoiceElementSustainable(int32_t index) const {
    const VoiceElement* element = GetElement(index);
    return element != nullptr && element->IsSustainable();
}

bool VoiceElementsManager::IsVoiceElementOverdrive(int32_t index) const {
    const VoiceElement* element = GetElement(index);
    return element != nullptr && element->IsOverdrive();
}

bool VoiceElementsManager::IsGamePausable() const {
    // The game is pausable while the chart has no elements or an element still follows the current
    // one.
    return mElementCount == 0 || mCurrentIndex + 1 < mElementCount;
}

void VoiceElementsManager::OnPause(OverdriveIntervalMonitor&, HitListener*, int32_t time) {
    VoiceElement* hit = GetElement(mHitIndex);
    // A playable judged element whose start has passed when the game pauses is marked missed and
    // reported as passed.
    if (GetElement(mCurrentIndex) != nullptr && hit != nullptr && hit->IsPlayable() &&
        hit->GetStartTime() <= time) {
        hit->SetState(VoiceElement::kMissed);
        SendForElement(TWTypes::kMsgGemPassed, mHitIndex, TWTypes::kVocals);
    }
}

void VoiceElementsManager::OnResume(const SongData& chart, const OverdriveIntervalMonitor&) {
    if (GetElement(mCurrentIndex) == nullptr) {
        return;
    }
    // Every element is disabled. ShowElements then sets back to waiting those the carpet had not
    // reached at mNextGemStartTime; the earlier ones stay disabled and are kept off screen.
    for (int32_t i = 0; i < mElementCount; ++i) {
        mElements[i]->SetState(VoiceElement::kDisabled);
    }
    mHidden = true;
    ShowElements(mNextGemStartTime, chart, true);
}

void VoiceElementsManager::ShowElements(int32_t time, const SongData& chart, bool includeOnScreen) {
    const int32_t position = CarpetPosition(time, chart);
    const VoiceElement* current = GetElement(mCurrentIndex);
    bool first = true;
    for (int32_t i = mCurrentIndex + 1; i < mElementCount; ++i) {
        VoiceElement& element = *mElements[i];
        // includeOnScreen chooses what comes back: every element not yet reached, or only those
        // beyond the visible stretch. The context is reported for the first element brought back
        // if its kind differs from the current one's.
        const bool ahead = includeOnScreen ? element.IsOnOrOffScreenAndNotPlayed(position)
                                           : element.IsOffScreenAndNotPlayed(position);
        if (!ahead) {
            continue;
        }
        element.SetState(VoiceElement::kWaiting);
        if (first) {
            first = false;
            if (current == nullptr || current->IsVoiceCue() != element.IsVoiceCue()) {
                SendContext(element);
            }
        }
    }
    mHidden = false;
}

void VoiceElementsManager::HideElements() {
    for (int32_t i = 0; i < mElementCount; ++i) {
        mElements[i]->SetState(VoiceElement::kHidden);
    }
    mHidden = true;
}

void VoiceElementsManager::OnOverdriveIntervalFailed(int32_t endTime) {
    // Only elements from the current one on whose start is at or before the interval's end lose
    // overdrive.
    for (int32_t i = mCurrentIndex > 0 ? mCurrentIndex : 0; i < mElementCount; ++i) {
        if (mElements[i]->GetStartTime() <= endTime) {
            mElements[i]->RemoveOverdrive();
        }
    }
}

void VoiceElementsManager::Reset() {
    // With no cached sixteenth, the next Update recomputes the rate. With the index at -1,
    // MonitorContextChange reports the first element's context.
    mRate = 0.0f;
    mCached16th = -1;
    mCurrentIndex = -1;
    mHitIndex = -1;
    for (int32_t i = 0; i < mElementCount; ++i) {
        mElements[i]->Reset();
    }
    if (mCarpetViewport != nullptr) {
        mCarpetViewport->Invalidate();
    }
    MonitorContextChange();
}

void VoiceElementsManager::Unload() {
    // The current element's start is kept in mNextGemStartTime for OnResume before the elements
    // are freed.
    if (const VoiceElement* current = GetElement(mCurrentIndex)) {
        mNextGemStartTime = current->GetStartTime();
    }
    mSender = nullptr;
    ReleaseElements();
    mCarpetViewport = nullptr;
}
