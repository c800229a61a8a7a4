/*
 * Keeps the local player's overdrive energy and shows it on a fill bar and a looping ready
 * indicator, from parts given by SetEntryPoints. IncreaseBy adds energy and starts the indicator
 * when the energy first becomes spendable. Activate either saves a bandmate or starts overdrive.
 * Update then drains the energy at 1250 a measure until it reaches 0. Changes are reported through
 * the gameplay event sender when one is set.
 */
#include "gameplay/hud/OverdriveMeter.h"

#include <cmath>

#include "audio/SoundId.h"
#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/MediaPlayer.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

namespace {

// The activation's sound and the vibration that goes with it.
void Feedback(SoundId::Id sound) {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->PlaySoundFx(sound, false);
        player->StartVibration(OverdriveMeter::kVibrationMs);
    }
}

} // namespace

void OverdriveMeter::Send(int32_t id, int32_t parameter) {
    if (mSender != nullptr) {
        mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id), parameter);
    }
}

void OverdriveMeter::SetEntryPoints(Viewport* meter, TimeSystem* readyAnimation,
                                    KeyFrameSequence* readySequence, int32_t readyLength,
                                    Viewport* fillBar, IndexedSprite* readyIndicator,
                                    int16_t baseWidth, int16_t rangeWidth) {
    mMeter = meter;
    mReadyAnimation = readyAnimation;
    mReadySequence = readySequence;
    // A negative length is stored as 0, the length used for the loop and the rest pose.
    mReadyLength = readyLength > 0 ? readyLength : 0;
    mFillBar = fillBar;
    mReadyIndicator = readyIndicator;
    mFillBaseWidth = baseWidth;
    mFillRangeWidth = rangeWidth;
}

void OverdriveMeter::Initialize() {
    // Energy is kept across Initialize; only the overdrive time is cleared.
    UpdateFillBar();
    ResetReadyAnimation(true);
    mOverdriveTime = 0;
    if (CanActivate()) {
        StartReadyAnimation();
    }
}

void OverdriveMeter::Unload() {
    if (mReadyAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mReadyAnimation);
    }
    // The parts are forgotten, but the energy and the activation state remain.
    mSender = nullptr;
    mMeter = nullptr;
    mReadyAnimation = nullptr;
    mReadySequence = nullptr;
    mReadyLength = 0;
    mFillBar = nullptr;
    mReadyIndicator = nullptr;
    mFillBaseWidth = 0;
    mFillRangeWidth = 0;
}

void OverdriveMeter::Reset() {
    mEnergy = 0;
    mActivated = false;
    mOverdriveTime = 0;
    UpdateFillBar();
    ResetReadyAnimation(true);
}

bool OverdriveMeter::IsReadyIndicatorShown() const {
    return mReadyIndicator != nullptr && mReadyIndicator->IsVisible();
}

void OverdriveMeter::UpdateFillBar() {
    if (mFillBar == nullptr) {
        return;
    }
    // The multiplication comes before the integer division: energy at half of kMaxEnergy gives
    // baseWidth + rangeWidth / 2.
    const int32_t width = mFillBaseWidth + mFillRangeWidth * mEnergy / kMaxEnergy;
    mFillBar->SetSize(static_cast<int16_t>(width), mFillBar->GetHeight());
}

void OverdriveMeter::StartReadyAnimation() {
    // Set up once each time the energy becomes spendable: a sequence already looping is left.
    if (mReadySequence != nullptr && mReadySequence->GetLoopWord() != 0) {
        return;
    }
    if (mReadyIndicator != nullptr) {
        mReadyIndicator->SetVisible(true);
    }
    if (mReadySequence != nullptr) {
        // Time values are extended and the loop period is set to the ready length, so the
        // indicator repeats every mReadyLength ms.
        mReadySequence->ExtendTimeValues(mReadyLength);
        mReadySequence->SetLoopPeriod(mReadyLength);
    }
    if (mReadyAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mReadyAnimation, 0);
    }
}

void OverdriveMeter::ResetReadyAnimation(bool started) {
    if (mReadyIndicator != nullptr) {
        mReadyIndicator->SetVisible(false);
    }
    if (mReadySequence != nullptr) {
        // A period of 0 ends the indicator's looping.
        mReadySequence->SetLoopPeriod(0);
    }
    if (mReadyAnimation == nullptr) {
        return;
    }
    // The rest pose is the animation's end.
    Utilities::ResetAndStopAnimationTimeSystem(*mReadyAnimation, mReadyLength);
    // With started true, the animation is started again after being reset to its last pose.
    if (started) {
        mReadyAnimation->Start();
    }
}

void OverdriveMeter::IncreaseBy(int32_t amount) {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    const bool wasReady = CanActivate();
    // Energy never exceeds kMaxEnergy; the increase message is sent even when it was already full.
    mEnergy = mEnergy + amount < kMaxEnergy ? mEnergy + amount : kMaxEnergy;
    UpdateFillBar();
    const int32_t merged = Utilities::InstrumentMerge(0, instrument);
    Send(TWTypes::kMsgOverdriveIncreased, merged);
    // The ready message is sent only when the energy crosses into spendable, not on each later
    // increase.
    if (!wasReady && CanActivate()) {
        StartReadyAnimation();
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
    // When a bandmate can be saved, activation spends kActivationEnergy (down to 0) on the save,
    // and overdrive does not start.
    if (band != nullptr && band->CanBeSavedAny()) {
        mEnergy = mEnergy > kActivationEnergy ? mEnergy - kActivationEnergy : 0;
        UpdateFillBar();
        if (!CanActivate()) {
            ResetReadyAnimation(false);
        }
        Send(TWTypes::kMsgSaviorActivated, 0);
        Feedback(SoundId::kBandmateSaved);
        return;
    }
    ResetReadyAnimation(false);
    mActivated = true;
    mOverdriveTime = 0;
    // The fractional carries start from 0 so each overdrive drains from whole units.
    mMeasureCarry = 0.0f;
    mDrainCarry = 0.0f;
    Send(TWTypes::kMsgOverdriveActivated, instrument);
    Feedback(SoundId::kOverdriveActivated);
}

void OverdriveMeter::OnDeactivate() {
    mActivated = false;
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (TWTypes::IsValidInstrument(instrument)) {
        Send(TWTypes::kMsgOverdriveOver, Utilities::InstrumentMerge(mOverdriveTime, instrument));
    }
}

void OverdriveMeter::Update(int32_t songTime, int32_t dt, const SongData& chart, bool active) {
    // The paused flag is recorded before the early return, so it is kept even while overdrive is
    // off.
    mPaused = !active;
    if (!mActivated || !active) {
        return;
    }
    mOverdriveTime += dt;
    // 1250 energy a measure; a measure shorter than 1 ms counts as 1 ms (no division by 0).
    const float beatUnit = static_cast<float>(chart.GetMeasureBeatUnit(songTime));
    const float bps = chart.GetBPS(songTime).ToFloat();
    // For example, 4 beats, beat unit 4 and 2 beats a second give 4000 * 4 / 8 = 2000 ms; then dt
    // 16 drains 16 * 1250 / 2000 = 10 energy.
    const float measure =
        beatUnit > 0.0f && bps > 0.0f
            ? mMeasureCarry + 4000.0f * static_cast<float>(chart.GetBeatsPerMeasure(songTime)) /
                                  (beatUnit * bps)
            : 1.0f;
    float whole = std::floor(measure);
    // The fractions of the measure and of the drain are carried to the next update, so rounding
    // down loses no energy over time.
    mMeasureCarry = measure - whole;
    whole = whole < 1.0f ? 1.0f : whole;
    const float drain = mDrainCarry + static_cast<float>(dt) * 1250.0f / whole;
    const float used = std::floor(drain);
    mDrainCarry = drain - used;
    const int32_t left = mEnergy - static_cast<int32_t>(used);
    const int32_t before = mEnergy;
    mEnergy = left > 0 ? left : 0;
    if (mEnergy != before) {
        UpdateFillBar();
    }
    if (mEnergy == 0) {
        // OnDeactivate clears mActivated, so the next Update returns early.
        OnDeactivate();
    }
}

void OverdriveMeter::Deactivate() {
    if (mActivated) {
        OnDeactivate();
    }
    // Reset runs whether or not overdrive was on, clearing energy and the indicator.
    Reset();
}

void OverdriveMeter::OnSongOver() {
    // Unlike Deactivate, the song's end only reports the overdrive time and leaves the energy as
    // it is.
    if (mActivated) {
        OnDeactivate();
    }
}
