/*
 * Tracks each overdrive phrase of a chart. The monitor takes up to its capacity of phrase pointers
 * once and routes each gameplay event to the first phrase whose interval holds the event time.
 * That phrase counts hits, breaks on a failure or a miss, and reports its start, break and
 * completion through the sender. Reset restarts all progress; OnDelete drops the phrases so that
 * Initialize accepts a chart again.
 */
#include "gameplay/OverdriveIntervalMonitor.h"

#include "gameplay/GameplayEventSender.h"
#include "songs/Event.h"
#include "songs/SongData.h"

bool OverdriveInterval::IsInInterval(int32_t time) const {
    return mPhrase != nullptr && mPhrase->IsInInterval(time);
}

void OverdriveInterval::OnEvent(OverdriveIntervalEvent event, GameplayEventSender* sender) {
    // A broken phrase (progress -1) and a finished one ignore every further event.
    if (mPhrase == nullptr || mProgress < 0 || mProgress == mPhrase->GetGemsCount()) {
        return;
    }
    auto send = [sender](TWTypes::TWApplicationMessage id, int32_t parameter) {
        if (sender != nullptr) {
            sender->SendMessage(id, parameter);
        }
    };
    // Started is sent on the first event at progress 0, even when that event breaks the phrase.
    if (mProgress == 0) {
        send(TWTypes::kMsgPhraseStarted, 0);
    }
    if (event == kFailed || event == kGemMissed) {
        mProgress = -1;
        send(TWTypes::kMsgPhraseBroken, mPhrase->GetEndTime());
        return;
    }
    ++mProgress;
    if (mProgress == mPhrase->GetGemsCount()) {
        send(TWTypes::kMsgPhraseCompleted, 0);
    }
}

void OverdriveIntervalMonitor::Initialize(const SongData& chart) {
    if (mInitialized) {
        return;
    }
    mInitialized = true;
    const TWArray<OverdriveEvent>& phrases = chart.GetOverdriveArray();
    mCount = 0;
    // Phrases beyond the capacity are dropped.
    for (int32_t i = 0; i < phrases.GetCount() && mCount < kCapacity; ++i) {
        mIntervals[mCount].SetPhrase(phrases[i]);
        mIntervals[mCount].Reset();
        ++mCount;
    }
}

const OverdriveInterval* OverdriveIntervalMonitor::Find(int32_t time) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mIntervals[i].IsInInterval(time)) {
            return &mIntervals[i];
        }
    }
    return nullptr;
}

void OverdriveIntervalMonitor::MonitorIntervals(int32_t time, OverdriveIntervalEvent event) {
    if (const OverdriveInterval* found = Find(time)) {
        // Find points into this object's own array, so casting away const is how the non-const
        // monitor updates the phrase.
        const_cast<OverdriveInterval*>(found)->OnEvent(event, mSender);
    }
}

bool OverdriveIntervalMonitor::IsOverdriveIntervalValid(int32_t time) const {
    const OverdriveInterval* found = Find(time);
    return found != nullptr && found->IsValid();
}

void OverdriveIntervalMonitor::Reset() {
    for (int32_t i = 0; i < mCount; ++i) {
        mIntervals[i].Reset();
    }
}

void OverdriveIntervalMonitor::OnDelete() {
    for (int32_t i = 0; i < mCount; ++i) {
        mIntervals[i].SetPhrase(nullptr);
    }
    mCount = 0;
    mInitialized = false;
}
