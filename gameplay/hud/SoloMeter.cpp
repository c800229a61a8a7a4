/*
 * Counts the hits in a solo and shows its percentage, then its rating, then its points.
 * MonitorInterval counts gem hits and recomputes the percentage. Update, called with the song
 * time, moves mState from kActive through kFadingOut, kRating and kPoints back to kInactive. Each
 * phase lasts until its animation's clock, or without an animation the song time since StartPhase,
 * reaches its length. The band from GetBand picks both the rating caption and the points per gem.
 */
#include "gameplay/hud/SoloMeter.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "gameplay/GameSceneRenderingState.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/hud/HudEntries.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

namespace {

// These index mTexts, which holds the four texts from firstText on.
enum TextIndex : int32_t {
    kPercentageText = 0,
    kRatingText = 1,
    kPointsText = 2,
    kPointsLabel = 3
};

// The lowest percentage of bands 6 down to 1.
constexpr int32_t kBandFloor[6] = {100, 95, 90, 80, 70, 60};

} // namespace

// Indexed by band: band 0 (under 60 percent) earns nothing, band 6 (100 percent) earns 100 per
// gem.
const int32_t SoloMeter::mPointsPerGemArray[SoloMeter::kBands] = {0, 5, 10, 20, 30, 50, 100};

// The floors are scanned from the highest down. For 85, the floors 100, 95 and 90 fail and 80
// holds at k = 3, giving band 3; anything under 60 gives 0.
int32_t SoloMeter::GetBand(int32_t percentage) {
    for (int32_t k = 0; k < 6; ++k) {
        if (percentage >= kBandFloor[k]) {
            return 6 - k;
        }
    }
    return 0;
}

void SoloMeter::SetEntryPoints(Viewport* root, TimeSystem* rating, TimeSystem* fadeOut,
                               TimeSystem* points, int32_t textPackage, int32_t firstText) {
    // If either check fails, nothing is stored, not even the root or the animations.
    if (!HudEntries::Check("solo meter", kCaptionPackage, {{1, kBands, HudEntries::kStringType}}) ||
        !HudEntries::Check("solo meter", textPackage,
                           {{firstText, firstText + 3, Text::kTypeId}})) {
        return;
    }
    mRoot = root;
    mRatingAnimation = rating;
    mFadeOutAnimation = fadeOut;
    mPointsAnimation = points;
    for (int32_t i = 0; i < kBands; ++i) {
        // Caption i is entry i + 1, so mCaptions[band] matches mRatingEntry = band + 1.
        mCaptions[i] = EntryPoint::GetString(kCaptionPackage, i + 1);
    }
    for (int32_t i = 0; i < 4; ++i) {
        mTexts[i] = EntryPoint::GetText(textPackage, firstText + i);
    }
}

// The message is posted only with a sender and a valid local instrument; the value is merged with
// that instrument.
void SoloMeter::Send(int32_t id, int32_t value) {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (mSender != nullptr && TWTypes::IsValidInstrument(instrument)) {
        mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id),
                             Utilities::InstrumentMerge(value, instrument));
    }
}

void SoloMeter::ShowRoot(bool shown) {
    mRootShown = shown;
    if (mRenderingState != nullptr) {
        mRenderingState->SetIsInvalidated(GameSceneRenderingState::kComponent1, shown);
    }
    if (mRoot != nullptr) {
        mRoot->SetVisible(shown);
    }
}

void SoloMeter::ShowText(int32_t index, bool shown) {
    if (mTexts[index] != nullptr) {
        mTexts[index]->SetVisible(shown);
    }
}

void SoloMeter::SetCaption(int32_t index, const String& caption) {
    if (mTexts[index] != nullptr) {
        mTexts[index]->SetCaption(new String(caption), false);
    }
}

// A solo caught in its result phases is sent straight back to kActive with its percentage shown,
// and its animations are not reset.
void SoloMeter::Initialize() {
    switch (mState) {
    case kActive:
        Activate();
        break;
    case kFadingOut:
    case kRating:
    case kPoints:
        ShowRoot(true);
        ShowSoloPercentage();
        mState = kActive;
        break;
    default:
        break;
    }
}

void SoloMeter::Activate() {
    // All three animations are reset to time 0 and stopped, and only the percentage text is left
    // visible. The percentage counts any hits carried over from the previous result display.
    ShowRoot(true);
    for (TimeSystem* animation : {mRatingAnimation, mFadeOutAnimation, mPointsAnimation}) {
        if (animation != nullptr) {
            Utilities::ResetAndStopAnimationTimeSystem(*animation, 0);
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        ShowText(i, false);
    }
    ShowText(kPercentageText, true);
    if (mSolo != nullptr) {
        const int32_t gems = mSolo->GetGemsCount();
        mPercentage = gems > 0 ? mGemsHit * 100 / gems : 0;
    }
    ShowSoloPercentage();
    mState = kActive;
    Send(TWTypes::kMsgSoloStarted, 0);
}

void SoloMeter::MonitorInterval(const SoloEvent* solo, SoloIntervalEvent event) {
    if (event != kGemHit || solo == nullptr) {
        return;
    }
    if (mState == kInactive) {
        mSolo = solo;
        Activate();
    }
    if (mState == kFadingOut || mState == kRating || mState == kPoints) {
        // The previous solo's result still shows: these hits belong to the next solo.
        ++mNextSoloHits;
        return;
    }
    ++mGemsHit;
    // The share is of the solo that holds the gem: a late hit on a solo's last gem arrives
    // when the song time has already left the solo.
    const int32_t gems = solo->GetGemsCount();
    // Integer division truncates: 37 of 40 gems gives 92.
    mPercentage = gems > 0 ? mGemsHit * 100 / gems : 0;
    ShowSoloPercentage();
}

void SoloMeter::ShowSoloPercentage() {
    if (mTexts[kPercentageText] != nullptr) {
        String caption(mPercentage);
        caption += u"%";
        SetCaption(kPercentageText, caption);
    }
}

void SoloMeter::StartPhase(State state, TimeSystem* animation) {
    mState = state;
    // The song time is recorded so that PhaseTimeReached can time a phase that has no animation.
    mPhaseStart = mSongTime;
    if (animation != nullptr) {
        Utilities::StartAnimationTimeSystem(*animation, 0);
    }
}

bool SoloMeter::PhaseTimeReached(TimeSystem* animation, int32_t ms) const {
    const int32_t elapsed =
        animation != nullptr ? animation->GetTotalTime() : mSongTime - mPhaseStart;
    return elapsed >= ms;
}

void SoloMeter::Update(int32_t songTime, const SongData& chart, bool soloStillActive) {
    mSongTime = songTime;
    // mSolo is null once the song time leaves every solo. soloStillActive then keeps the meter
    // active past the solo's end.
    mSolo = chart.GetSoloEvent(songTime);
    switch (mState) {
    case kActive:
        if (mSolo == nullptr && !soloStillActive) {
            Send(TWTypes::kMsgSoloOver, 0);
            OnFadeOut();
        }
        break;
    case kFadingOut:
        if (PhaseTimeReached(mFadeOutAnimation, kFadeOutMs)) {
            if (mFadeOutAnimation != nullptr) {
                Utilities::StopAnimationTimeSystem(*mFadeOutAnimation);
            }
            // The band is taken from the final percentage. The rating text replaces the percentage
            // text.
            const int32_t band = GetBand(mPercentage);
            mRatingEntry = band + 1;
            if (mCaptions[band] != nullptr) {
                SetCaption(kRatingText, *mCaptions[band]);
            }
            ShowText(kRatingText, true);
            ShowText(kPercentageText, false);
            StartPhase(kRating, mRatingAnimation);
        }
        break;
    case kRating:
        if (PhaseTimeReached(mRatingAnimation, kShowMs)) {
            if (mRatingAnimation != nullptr) {
                Utilities::StopAnimationTimeSystem(*mRatingAnimation);
            }
            ShowSoloPoints();
        }
        break;
    case kPoints:
        if (PhaseTimeReached(mPointsAnimation, kShowMs)) {
            if (mPointsAnimation != nullptr) {
                Utilities::StopAnimationTimeSystem(*mPointsAnimation);
            }
            ShowRoot(false);
            mState = kInactive;
            // Hits counted while the result showed become the next solo's starting count, and the
            // next solo may report its points again.
            mGemsHit = mNextSoloHits;
            mNextSoloHits = 0;
            mPointsReported = false;
        }
        break;
    case kInactive:
        // Entering a solo activates the meter even before any gem is hit.
        if (mSolo != nullptr) {
            Activate();
        }
        break;
    case kSongOver:
        break;
    }
}

void SoloMeter::OnFadeOut() {
    // Points are hits times the band's rate. For 37 of 40 hits, 92 percent is band 4, which gives
    // 37 × 30 = 1110. mPointsReported makes the report go out once per solo.
    mSoloPoints = mGemsHit * mPointsPerGemArray[GetBand(mPercentage)];
    if (!mPointsReported) {
        Send(TWTypes::kMsgSoloOver, mSoloPoints);
        mPointsReported = true;
    }
    StartPhase(kFadingOut, mFadeOutAnimation);
}

void SoloMeter::ShowSoloPoints() {
    if (mTexts[kPointsText] != nullptr) {
        SetCaption(kPointsText, TWUtils::GetScoreString(mSoloPoints));
    }
    ShowText(kPointsText, true);
    ShowText(kPointsLabel, true);
    ShowText(kRatingText, false);
    StartPhase(kPoints, mPointsAnimation);
}

void SoloMeter::OnResume(int32_t resumeTime, const SongData& chart) {
    // Only the current solo is refreshed; the state and counts are left as they were.
    mSolo = chart.GetSoloEvent(resumeTime);
}

void SoloMeter::OnSongOver() {
    ShowRoot(false);
    // No case in Update leaves kSongOver.
    mState = kSongOver;
}

void SoloMeter::Unload() {
    // The state and hit counts are kept; only the animations, captions, texts, root, sender and
    // solo are dropped.
    for (TimeSystem* animation : {mRatingAnimation, mFadeOutAnimation, mPointsAnimation}) {
        if (animation != nullptr) {
            Utilities::StopAnimationTimeSystem(*animation);
        }
    }
    mRatingAnimation = nullptr;
    mFadeOutAnimation = nullptr;
    mPointsAnimation = nullptr;
    for (const String*& caption : mCaptions) {
        caption = nullptr;
    }
    for (Text*& text : mTexts) {
        text = nullptr;
    }
    mRoot = nullptr;
    mSender = nullptr;
    mSolo = nullptr;
}
