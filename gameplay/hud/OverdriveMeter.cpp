#include "gameplay/hud/OverdriveMeter.h"

#include <cmath>

#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

void OverdriveMeter::Send(int32_t id, int32_t parameter) {
    if (mSender != nullptr) {
        mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id), parameter);
    }
}

void OverdriveMeter::Reset() {
    mEnergy = 0;
    mActivated = false;
    mOverdriveTime = 0;
}

void OverdriveMeter::IncreaseBy(int32_t amount) {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    const bool wasReady = CanActivate();
    mEnergy = mEnergy + amount < kMaxEnergy ? mEnergy + amount : kMaxEnergy;
    const int32_t merged = Utilities::InstrumentMerge(0, instrument);
    Send(TWTypes::kMsgOverdriveIncreased, merged);
    if (!wasReady && CanActivate()) {
        Send(TWTypes::kMsgOverdriveReady, merged);
    }
}

void OverdriveMeter::Activate() {
    if (CanActivate()) {
        OnActivate();
    }
}

void OverdriveMeter::OnActivate() {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (band != nullptr && band->CanBeSavedAny()) {
        mEnergy = mEnergy > kActivationEnergy ? mEnergy - kActivationEnergy : 0;
        Send(TWTypes::kMsgSaviorActivated, 0);
        return;
    }
    mActivated = true;
    mOverdriveTime = 0;
    mMeasureCarry = 0.0f;
    mDrainCarry = 0.0f;
    Send(TWTypes::kMsgOverdriveActivated, instrument);
}

void OverdriveMeter::OnDeactivate() {
    mActivated = false;
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (TWTypes::IsValidInstrument(instrument)) {
        Send(TWTypes::kMsgOverdriveOver, Utilities::InstrumentMerge(mOverdriveTime, instrument));
    }
}

void OverdriveMeter::Update(int32_t songTime, int32_t dt, const SongData& chart, bool active) {
    mPaused = !active;
    if (!mActivated || !active) {
        return;
    }
    mOverdriveTime += dt;
    // 1250 energy a measure; a measure shorter than 1 ms counts as 1 ms (no division by 0).
    const float beatUnit = static_cast<float>(chart.GetMeasureBeatUnit(songTime));
    const float bps = chart.GetBPS(songTime).ToFloat();
    const float measure = beatUnit > 0.0f && bps > 0.0f
                              ? mMeasureCarry + 4000.0f * static_cast<float>(chart.GetBeatsPerMeasure(songTime)) /
                                                    (beatUnit * bps)
                              : 1.0f;
    float whole = std::floor(measure);
    mMeasureCarry = measure - whole;
    whole = whole < 1.0f ? 1.0f : whole;
    const float drain = mDrainCarry + static_cast<float>(dt) * 1250.0f / whole;
    const float used = std::floor(drain);
    mDrainCarry = drain - used;
    const int32_t left = mEnergy - static_cast<int32_t>(used);
    mEnergy = left > 0 ? left : 0;
    if (mEnergy == 0) {
        OnDeactivate();
    }
}

void OverdriveMeter::Deactivate() {
    if (mActivated) {
        OnDeactivate();
    }
    Reset();
}

void OverdriveMeter::OnSongOver() {
    if (mActivated) {
        OnDeactivate();
    }
}
