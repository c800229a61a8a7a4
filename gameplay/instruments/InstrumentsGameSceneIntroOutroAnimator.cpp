#include "gameplay/instruments/InstrumentsGameSceneIntroOutroAnimator.h"

#include "framework/EntryPoint.h"
#include "framework/Package.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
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

constexpr int32_t kViewEntries[5] = {176, 274, 178, 179, 177};
constexpr int32_t kSequenceEntries[4] = {180, 181, 187, 188};
constexpr int kInt32Type = 5;
// Where the trails and sustain views look from during the intro.
const FVec3 kFixedEye{VnFixed::FromFloat(0.0f), VnFixed::FromFloat(7.990631f), VnFixed::FromFloat(7.537109f)};

void Play(TimerSequence* sequence, int32_t from) {
    if (sequence != nullptr) {
        Utilities::StartAnimationTimeSystem(*sequence, from);
    }
}

void Halt(TimerSequence* sequence) {
    if (sequence != nullptr) {
        Utilities::StopAnimationTimeSystem(*sequence);
    }
}

void SetEye(Viewport3D* view, FVec3 const& position) {
    if (view != nullptr) {
        GLWindowImp& camera = view->GetCameraWindow();
        camera.SetEye(position, camera.GetEyeOrientation());
    }
}

} // namespace

InstrumentsGameSceneIntroOutroAnimator::~InstrumentsGameSceneIntroOutroAnimator() {
    // The own time never owns the package's camera animation.
    mOwnTime.UnRegisterAll();
}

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
    mCameraAnimation = camera != nullptr ? camera->GetTimeSystem() : nullptr;
    mCameraTarget = PackageEntries::As<TranslationNode>(id, 175);
    mStarRating = PackageEntries::As<GroupNode>(id, 321);
    SetTitleElements(mTitle, mBand, mIcon);
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (mIcon != nullptr && TWTypes::IsValidInstrument(instrument)) {
        PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
        Package* package = source != nullptr ? source->GetPreLoadedPackage(id) : nullptr;
        const auto* frame =
            static_cast<const int32_t*>(PackageEntries::OfType(package, 182 + instrument, kInt32Type));
        if (frame != nullptr) {
            mIcon->SetCurrentFrame(*frame);
        }
    }
}

void InstrumentsGameSceneIntroOutroAnimator::Initialize(bool resuming) {
    IntroOutroAnimator::Initialize(resuming);
}

void InstrumentsGameSceneIntroOutroAnimator::StartCamera(int32_t t, float speed) {
    if (mCameraAnimation == nullptr) {
        return;
    }
    mOwnTime.Register(mCameraAnimation);
    mCameraAnimation->SetTotalTimeRecursively(t);
    mCameraAnimation->SetTimeFlowSpeed(VnFixed::FromFloat(speed));
    mCameraAnimation->Start();
    mCameraAnimation->OnTime(t, 0);
}

void InstrumentsGameSceneIntroOutroAnimator::StopCamera() {
    if (mCameraAnimation != nullptr) {
        mCameraAnimation->Stop();
        mOwnTime.UnRegister(mCameraAnimation);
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
    Play(mSequences[0], startTime);
    Play(mSequences[1], startTime);
    for (View view : {kTrails, kSustain}) {
        if (mViews[view] != nullptr) {
            mViews[view]->SetVisible(true);
        }
    }
    StartCamera(startTime, 1.0f);
    Follow(kHighway, false);
    Follow(kSolo, false);
    SetEye(mViews[kTrails], kFixedEye);
    SetEye(mViews[kSustain], kFixedEye);
    Follow(kGroove, false);
    if (GameSceneRenderingState* state = GetRenderingState()) {
        state->SetIsInvalidated(GameSceneRenderingState::kComponent0, true);
    }
    mTimer = 0;
    ShowStarRating(false);
}

void InstrumentsGameSceneIntroOutroAnimator::StopIntro() {
    IntroOutroAnimator::StopIntro();
    Halt(mSequences[0]);
    Halt(mSequences[1]);
    StopCamera();
    if (GameSceneRenderingState* state = GetRenderingState()) {
        state->SetIsInvalidated(GameSceneRenderingState::kComponent0, false);
    }
}

void InstrumentsGameSceneIntroOutroAnimator::StartOutro() {
    IntroOutroAnimator::StartOutro();
    Play(mSequences[2], 0);
    Play(mSequences[3], 0);
    for (View view : {kTrails, kSustain}) {
        if (mViews[view] != nullptr) {
            mViews[view]->SetVisible(false);
        }
    }
    StartCamera(kCameraMs, -1.0f);
    mOutroFlashDone = false;
    mTimer = 0;
}

void InstrumentsGameSceneIntroOutroAnimator::StopOutro() {
    IntroOutroAnimator::StopOutro();
    StopCamera();
}

void InstrumentsGameSceneIntroOutroAnimator::OnTime(int32_t total, int32_t dt) {
    const bool outro = IsOutroPlaying();
    IntroOutroAnimator::OnTime(total, dt);
    mOwnTime.OnTime(total, dt);
    mTimer += dt;
    if (IsIntroPlaying()) {
        Follow(kHighway, false);
        Follow(kSolo, false);
        Follow(kGroove, false);
        if (IsIntroOver()) {
            StopIntro();
        }
        if (mTimer > kStarRatingMs) {
            ShowStarRating(true);
        }
    } else if (outro) {
        for (View view : {kHighway, kSolo, kGroove, kTrails, kSustain}) {
            Follow(view, true);
        }
        if (!mOutroFlashDone && mTimer > kOutroFlashMs) {
            if (mHighway != nullptr) {
                mHighway->GetAnimator().Start(HighwayAnimator::kLaneFlash);
            }
            mOutroFlashDone = true;
        }
        if (IsOutroOver()) {
            StopOutro();
        }
        if (mTimer > 0) {
            ShowStarRating(false);
        }
    }
}

void InstrumentsGameSceneIntroOutroAnimator::Unload() {
    StopCamera();
    for (TimerSequence* sequence : mSequences) {
        Halt(sequence);
    }
    mOwnTime.UnRegisterAll();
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
