/*
 * Runs the instrument scene's intro and outro on top of the shared intro/outro animator.
 * GetEntryPoints takes the five 3D views, four timer sequences, title, band, icon, camera
 * animation, camera target and star rating from the scene package by index and hands the title
 * elements and sequences to the base. StartIntro and StartOutro show or hide the trails and
 * sustain views and start the camera time system forwards from the start time or backwards from
 * kCameraMs. Each OnTime tick advances mTimer, moves view eyes to the camera target, toggles the
 * star rating, fires the outro lane flash once, and stops the intro or outro once the base reports
 * it over. Unload stops the camera and then clears every pointer, so GetEntryPoints and SetHighway
 * must run again before the next use.
 */
#include "gameplay/instruments/InstrumentsGameSceneIntroOutroAnimator.h"

#include "framework/EntryPoint.h"
#include "framework/Package.h"
#include "game/PackageEntries.h"
#include "gameplay/GameSceneRenderingState.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/instruments/Highway.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport3D.h"
#include "songs/TWTypes.h"

namespace {

// Entry indices in View enum order (highway, solo, trails, sustain, groove), so mViews[kTrails]
// comes from entry 178.
constexpr int32_t kViewEntries[5] = {176, 274, 178, 179, 177};
constexpr int32_t kSequenceEntries[4] = {180, 181, 187, 188};
constexpr int kInt32Type = 5;
// Where the trails and sustain views look from during the intro.
const FVec3 kFixedEye{VnFixed::FromFloat(0.0f), VnFixed::FromFloat(7.990631f),
                      VnFixed::FromFloat(7.537109f)};

// Moves only the eye and keeps the camera's current orientation; a null view is skipped.
void SetEye(Viewport3D* view, FVec3 const& position) {
    if (view != nullptr) {
        GLWindowImp& camera = view->GetCameraWindow();
        camera.SetEye(position, camera.GetEyeOrientation());
    }
}

} // namespace

void InstrumentsGameSceneIntroOutroAnimator::GetEntryPoints() {
    const PackageId id = static_cast<PackageId>(kScenePackage);
    for (int32_t i = 0; i < kViews; ++i) {
        mViews[i] = PackageEntries::As<Viewport3D>(id, kViewEntries[i]);
    }
    for (int32_t i = 0; i < 4; ++i) {
        mSequences[i] = PackageEntries::As<TimerSequence>(id, kSequenceEntries[i]);
    }
    mTitle = PackageEntries::As<Text>(id, 162);
    mBand = PackageEntries::As<Text>(id, 163);
    mIcon = PackageEntries::As<IndexedSprite>(id, 164);
    VnNodeAnimation* camera = PackageEntries::As<VnNodeAnimation>(id, 174);
    // Only the animation's time system is kept, because that is what gets registered, started and
    // stopped.
    mCameraAnimation = camera != nullptr ? camera->GetTimeSystem() : nullptr;
    mCameraTarget = PackageEntries::As<TranslationNode>(id, 175);
    mStarRating = PackageEntries::As<GroupNode>(id, 321);
    SetTitleElements(mTitle, mBand, mIcon);
    SetSequences(mSequences[0], mSequences[1], mSequences[2], mSequences[3]);
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    // The icon frame is an int32 entry at 182 + instrument, e.g. instrument 2 reads entry 184; it
    // is skipped when the package is not preloaded or OfType returns null.
    if (mIcon != nullptr && TWTypes::IsValidInstrument(instrument)) {
        PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
        Package* package = source != nullptr ? source->GetPreLoadedPackage(id) : nullptr;
        const auto* frame = static_cast<const int32_t*>(
            PackageEntries::OfType(package, 182 + instrument, kInt32Type));
        if (frame != nullptr) {
            mIcon->SetCurrentFrame(*frame);
        }
    }
}

void InstrumentsGameSceneIntroOutroAnimator::Initialize(bool resuming) {
    IntroOutroAnimator::Initialize(resuming);
}

// The outro passes kCameraMs (533) with backwards set, replaying the fly-in in reverse.
void InstrumentsGameSceneIntroOutroAnimator::StartCamera(int32_t t, bool backwards) {
    RegisterInMainTimeSystem(mCameraAnimation);
    if (backwards) {
        InitAndStartTimeSystemInverse(mCameraAnimation, t);
    } else {
        InitAndStartTimeSystem(mCameraAnimation, t);
    }
}

void InstrumentsGameSceneIntroOutroAnimator::StopCamera() {
    if (mCameraAnimation != nullptr) {
        mCameraAnimation->Stop();
        UnRegisterFromMainTimeSystem(mCameraAnimation);
    }
}

void InstrumentsGameSceneIntroOutroAnimator::Follow(View view, bool invalidate) {
    if (mCameraTarget != nullptr) {
        SetEye(mViews[view], mCameraTarget->GetPosition());
    }
    if (invalidate && mViews[view] != nullptr) {
        mViews[view]->Invalidate();
    }
}

void InstrumentsGameSceneIntroOutroAnimator::ShowStarRating(bool shown) {
    if (mStarRating != nullptr) {
        mStarRating->SetVisible(shown);
    }
}

void InstrumentsGameSceneIntroOutroAnimator::StartIntro(int32_t startTime) {
    IntroOutroAnimator::StartIntro(startTime);
    for (View view : {kTrails, kSustain}) {
        if (mViews[view] != nullptr) {
            mViews[view]->SetVisible(true);
        }
    }
    // The camera starts before the first Follow calls, so the views take the target's position
    // from the first frame.
    StartCamera(startTime, false);
    Follow(kHighway, false);
    Follow(kSolo, false);
    // Trails and sustain are set to the fixed eye instead of following, and the intro's OnTime
    // never moves them.
    SetEye(mViews[kTrails], kFixedEye);
    SetEye(mViews[kSustain], kFixedEye);
    Follow(kGroove, false);
    // Component 0 stays invalidated for the whole intro; StopIntro clears the flag.
    if (GameSceneRenderingState* state = GetRenderingState()) {
        state->SetIsInvalidated(GameSceneRenderingState::kComponent0, true);
    }
    // Restarting mTimer here makes the star rating appear 3467 ms into the intro.
    mTimer = 0;
    ShowStarRating(false);
}

void InstrumentsGameSceneIntroOutroAnimator::StopIntro() {
    IntroOutroAnimator::StopIntro();
    StopCamera();
    if (GameSceneRenderingState* state = GetRenderingState()) {
        state->SetIsInvalidated(GameSceneRenderingState::kComponent0, false);
    }
}

void InstrumentsGameSceneIntroOutroAnimator::StartOutro() {
    IntroOutroAnimator::StartOutro();
    for (View view : {kTrails, kSustain}) {
        if (mViews[view] != nullptr) {
            mViews[view]->SetVisible(false);
        }
    }
    StartCamera(kCameraMs, true);
    mOutroFlashDone = false;
    mTimer = 0;
}

void InstrumentsGameSceneIntroOutroAnimator::StopOutro() {
    IntroOutroAnimator::StopOutro();
    StopCamera();
}

void InstrumentsGameSceneIntroOutroAnimator::OnTime(int32_t total, int32_t dt) {
    IntroOutroAnimator::OnTime(total, dt);
    // mTimer counts the ms since the last StartIntro or StartOutro.
    mTimer += dt;
    if (IsIntroPlaying()) {
        Follow(kHighway, false);
        Follow(kSolo, false);
        Follow(kGroove, false);
        // Checked after the Follow calls, so the last intro frame still tracks the target.
        if (IsIntroOver()) {
            StopIntro();
        }
        if (mTimer > kStarRatingMs) {
            ShowStarRating(true);
        }
    } else if (IsOutroPlaying()) {
        for (View view : {kHighway, kSolo, kGroove, kTrails, kSustain}) {
            Follow(view, true);
        }
        // Fires once per outro after 267 ms; StartOutro resets the flag.
        if (!mOutroFlashDone && GetOutroTime() > kOutroFlashMs) {
            if (mHighway != nullptr) {
                mHighway->GetAnimator().Start(HighwayAnimator::kLaneFlash);
            }
            mOutroFlashDone = true;
        }
        if (IsOutroOver()) {
            StopOutro();
        }
        // True after the first outro tick that has a positive dt, so the rating is hidden from
        // then on.
        if (mTimer > 0) {
            ShowStarRating(false);
        }
    }
}

void InstrumentsGameSceneIntroOutroAnimator::Unload() {
    // Stops the camera while mCameraAnimation is still set, so it is unregistered from the main
    // time system before the pointer is dropped.
    StopCamera();
    IntroOutroAnimator::Unload();
    SetTitleElements(nullptr, nullptr, nullptr);
    for (Viewport3D*& view : mViews) {
        view = nullptr;
    }
    for (TimerSequence*& sequence : mSequences) {
        sequence = nullptr;
    }
    mTitle = nullptr;
    mBand = nullptr;
    mIcon = nullptr;
    mCameraAnimation = nullptr;
    mCameraTarget = nullptr;
    mStarRating = nullptr;
    mHighway = nullptr;
}
