/*
 * Dresses the highway's package meshes in looks and animates the changes between them. It reads
 * textures, appearances, key-frame controllers, nodes, views and time systems from the scene
 * package, creates opacity-animated copies of the surface and flash appearances, and for each look
 * change retargets the package controllers at those copies before restarting the package
 * animation. The look state lives in the bits of mFlags: Start and UpdateSoloAnim set bits and
 * start animations, and OnTime runs their timers out, clears the bits, restores the plain surface
 * and leaves global time once only the high-end bass bit remains. The expected order is
 * GetEntryPoints, Initialize, then events and frames, with Reset between songs. Unload gives the
 * package its own appearances, textures and controller targets back before releasing the copies.
 */
#include "gameplay/instruments/HighwayAnimator.h"

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/looks/AnimatedOpacityAppearance.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/RenderState.h"
#include "graphics/Texture2D.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"

namespace {

// Views are resized to this full width. The solo viewport is kept at a height of zero while no
// solo transition or solo look uses it.
constexpr int16_t kScreenWidth = 320;
constexpr int16_t kScreenHeight = 480;

template <class T> T* Entry(Package* package, int32_t index) {
    return PackageEntries::As<T>(package, index);
}

TimeSystem* NodeAnimationTime(Package* package, int32_t index) {
    VnNodeAnimation* animation = Entry<VnNodeAnimation>(package, index);
    // Null when the package has no node animation at that entry.
    return animation != nullptr ? animation->GetTimeSystem() : nullptr;
}

void Restart(TimeSystem* ts) {
    if (ts != nullptr) {
        // Starts from time 0, so a look replayed before its previous run ended starts over.
        Utilities::StartAnimationTimeSystem(*ts, 0);
    }
}

void Halt(TimeSystem* ts) {
    if (ts != nullptr) {
        Utilities::StopAnimationTimeSystem(*ts);
    }
}

// A time system of the animator's own camera time, played from t at a speed.
void PlayInCameraTime(TimeSystem* ts, int32_t t, float speed) {
    if (ts != nullptr) {
        Utilities::PlayTimeSystemFrom(*ts, t, speed);
    }
}

void Retarget(KeyFrameController* controller, TimeControlled* target) {
    if (controller != nullptr) {
        // Keeps the controller's channel and changes only what it animates. The same package key
        // frames then drive a created copy, or, when looks are given back, the package's own
        // appearance.
        controller->SetControlParameters(target, controller->GetChannel());
    }
}

void Wear(MeshNode* mesh, Appearance* appearance) {
    // With a null appearance the mesh keeps what it wears, so a missing copy leaves the package's
    // look in place.
    if (mesh != nullptr && appearance != nullptr) {
        mesh->SetAppearance(appearance);
    }
}

void Insert(GroupNode* parent, Node* child) {
    if (parent != nullptr && child != nullptr) {
        parent->InsertChild(child);
    }
}

// Puts a 3D view into its viewport (null: out of any) at the back, so that what the package
// lays over it there (the band multiplier's anchor in screen pixels) stays in front.
void Attach(Component* child, Viewport* parent) {
    // A null parent always detaches the view. A view already in the given parent is left alone and
    // is not sent to the back again.
    if (child != nullptr && (parent == nullptr || child->GetViewport() != parent)) {
        child->SetViewport(parent);
        if (parent != nullptr) {
            child->SendToBack();
        }
    }
}

void Resize(Component* component, int16_t height) {
    if (component != nullptr) {
        component->SetRect(0, 0, kScreenWidth, height);
    }
}

template <class T> void Release(T*& created) {
    SafeRelease(created);
}

} // namespace

HighwayAnimator::~HighwayAnimator() {
    // Stops being driven by global time before anything is given back or released.
    UnRegisterInGlobalTime();
    // The camera time never owns the package's sequences.
    mCameraTime.UnRegisterAll();
    // A scene destroyed without being unloaded (the program quitting in the middle of a song)
    // still holds its package, which outlives this animator: its meshes must not be left
    // wearing the looks released here.
    GiveBackPackageLooks();
    ReleaseCreated();
}

// --- Reading and setting up ---

void HighwayAnimator::GetEntryPoints(Package* package, bool highEndBass) {
    // Each read clears every flag except the high-end bass bit.
    mFlags = highEndBass ? static_cast<uint32_t>(kHighEndBass) : 0u;
    for (int32_t i = 0; i < 7; ++i) {
        // Seven consecutive entries starting at 24 fill the texture indexes 0 to 6 in order.
        mTextures[i] = Entry<Texture>(package, 24 + i);
    }
    // Copied before the high-end bass branch replaces the normal and overdrive textures, so the
    // under-danger slots keep the textures read from the entries above.
    mTextures[kNormalUnderDangerTexture] = mTextures[kNormalTexture];
    mTextures[kOverdriveUnderDangerTexture] = mTextures[kOverdriveTexture];
    // Controllers in the order main of meshes 44 and 46, second of meshes 45 and 47.
    static constexpr int32_t kFadeIn[4] = {48, 52, 49, 53};
    static constexpr int32_t kFadeOut[4] = {50, 54, 51, 55};
    static constexpr int32_t kDanger[4] = {78, 80, 79, 81};
    for (int32_t i = 0; i < 4; ++i) {
        mSurface[i] = Entry<Appearance>(package, 35 + i);
        mSurfaceMeshes[i] = Entry<MeshNode>(package, 44 + i);
        mFadeInControllers[i] = Entry<KeyFrameController>(package, kFadeIn[i]);
        mFadeOutControllers[i] = Entry<KeyFrameController>(package, kFadeOut[i]);
        mDangerControllers[i] = Entry<KeyFrameController>(package, kDanger[i]);
        mSoloNodes[i] = Entry<TranslationNode>(package, 280 + i);
    }
    // The first surface appearance is kept apart because the high-end bass branch replaces
    // mSurface[0] with surface 2. GiveBackPackageLooks and the transparent fade need the package's
    // own first surface.
    mPackage35 = mSurface[0];
    for (int32_t i = 0; i < 4; ++i) {
        // Both texture units of every surface are recorded before anything changes them, so
        // GiveBackPackageLooks can restore them.
        for (int32_t unit = 0; unit < 2; ++unit) {
            mPackageTextures[i][unit] =
                mSurface[i] != nullptr ? mSurface[i]->GetTexture(unit) : nullptr;
        }
    }
    mFadeIn = Entry<TimeSystem>(package, 62);
    mFadeOut = Entry<TimeSystem>(package, 63);
    mDangerAnimation = Entry<TimeSystem>(package, 82);
    mOverdriveFlashSource = Entry<Appearance>(package, 67);
    mOverdriveFlashMesh = Entry<MeshNode>(package, 73);
    mOverdriveAnimations[0] = Entry<TimeSystem>(package, 75);
    mOverdriveAnimations[1] = NodeAnimationTime(package, 65);
    mOverdriveFlashController = Entry<KeyFrameController>(package, 77);
    mLaneFlashParent = Entry<GroupNode>(package, 16);
    // Six lane-flash nodes are read. A lane flash inserts the first five, and an overdrive
    // activation inserts all six.
    for (int32_t i = 0; i < 6; ++i) {
        mLaneFlashNodes[i] = Entry<TranslationNode>(package, 10 + i);
    }
    mLaneFlashAnimations[0] = NodeAnimationTime(package, 64);
    mLaneFlashAnimations[1] = Entry<TimeSystem>(package, 74);
    mLaneFlashController = Entry<KeyFrameController>(package, 76);
    mLaneFlashSource = Entry<Appearance>(package, 66);
    for (int32_t i = 0; i < 5; ++i) {
        mLaneFlashMeshes[i] = Entry<MeshNode>(package, 68 + i);
    }
    mSoloViewport = Entry<Viewport>(package, 275);
    mSolo3D = Entry<Viewport3D>(package, 274);
    mHighwayViewport = Entry<Viewport>(package, 7);
    mNormalParent = Entry<GroupNode>(package, 276);
    mSoloParent = Entry<GroupNode>(package, 277);
    mSoloOpening = Entry<TimeSystem>(package, 278);
    mSoloClosing = Entry<TimeSystem>(package, 279);
    mHighway3D = Entry<Viewport3D>(package, 176);
    mTrails3D = Entry<Viewport3D>(package, 178);
    mFailureSequence = Entry<TimerSequence>(package, 188);
    mCameraAnimation = NodeAnimationTime(package, 174);
    mCameraTarget = Entry<TranslationNode>(package, 175);
    mRescueSequence = Entry<TimerSequence>(package, 181);
    mMultiplierGroup = Entry<GroupNode>(package, 319);
    mRestingGroups[0] = Entry<GroupNode>(package, 19);
    mRestingGroups[1] = Entry<GroupNode>(package, 17);
    mRestingGroups[2] = Entry<GroupNode>(package, 18);
    mRestingGroup = Entry<GroupNode>(package, 20);
    // On a high-end device playing bass, the normal and groove looks share one texture and the two
    // overdrive looks share another. Mesh 44 takes surface 2's appearance as its main surface. The
    // groove view, appearances, meshes, enter and exit animations and controllers are read only
    // here and stay null otherwise.
    if (highEndBass) {
        mTextures[kNormalTexture] = mTextures[kGrooveTexture] = Entry<Texture>(package, 31);
        mTextures[kOverdriveTexture] = mTextures[kGrooveOverdriveTexture] =
            Entry<Texture>(package, 32);
        mTextures[kDangerTexture] = Entry<Texture>(package, 34);
        mSurface[0] = mSurface[2];
        mGrooveViewport = Entry<Viewport>(package, 23);
        mGroove3D = Entry<Viewport3D>(package, 177);
        mGrooveSources[0] = Entry<Appearance>(package, 40);
        mGrooveSources[1] = Entry<Appearance>(package, 41);
        mGrooveMeshes[0] = Entry<MeshNode>(package, 42);
        mGrooveMeshes[1] = Entry<MeshNode>(package, 43);
        mGrooveEnter = Entry<TimeSystem>(package, 56);
        mGrooveExit = Entry<TimeSystem>(package, 57);
        for (int32_t i = 0; i < 4; ++i) {
            mGrooveControllers[i] = Entry<KeyFrameController>(package, 58 + i);
        }
    }
    // What each dressed mesh wears in the package, given back at Unload.
    MeshNode* const dressed[12] = {mSurfaceMeshes[0],   mSurfaceMeshes[1],   mSurfaceMeshes[2],
                                   mSurfaceMeshes[3],   mLaneFlashMeshes[0], mLaneFlashMeshes[1],
                                   mLaneFlashMeshes[2], mLaneFlashMeshes[3], mLaneFlashMeshes[4],
                                   mOverdriveFlashMesh, mGrooveMeshes[0],    mGrooveMeshes[1]};
    // Each mesh's appearance is read before Initialize dresses it, so GetEntryPoints must run
    // first. A missing mesh records null and is skipped on give-back.
    for (int32_t i = 0; i < 12; ++i) {
        mDressedMeshes[i] = dressed[i];
        mPackageAppearances[i] = dressed[i] != nullptr ? dressed[i]->GetAppearance() : nullptr;
    }
}

void HighwayAnimator::Initialize() {
    // Copies from an earlier Initialize are released first, so the new copies replace them.
    ReleaseCreated();
    for (int32_t i = 0; i < 4; ++i) {
        if (mSurface[i] != nullptr) {
            // One opacity-animated copy is made per surface appearance; these are the transitions,
            // null where the surface is missing.
            mTransition[i] = new AnimatedOpacityAppearance(*mSurface[i]);
        }
    }
    // Each flash copy gets its own compositing mode with alpha blending, so its opacity changes
    // blend. The mode is stored in the member passed in, so ReleaseCreated can release it.
    auto flashCopy = [](Appearance* source, CompositingMode*& mode) {
        mode = new CompositingMode();
        mode->SetBlending(CompositingMode::kAlpha);
        auto* copy = new AnimatedOpacitySingleTextureAppearance(*source);
        copy->SetCompositingMode(mode);
        return copy;
    };
    if (mOverdriveFlashSource != nullptr) {
        mOverdriveFlash = flashCopy(mOverdriveFlashSource, mOverdriveFlashMode);
        Wear(mOverdriveFlashMesh, mOverdriveFlash);
        Retarget(mOverdriveFlashController, mOverdriveFlash);
    }
    if (mLaneFlashSource != nullptr) {
        mLaneFlash = flashCopy(mLaneFlashSource, mLaneFlashMode);
        // All five lane-flash meshes share one copy, which one controller animates.
        for (MeshNode* mesh : mLaneFlashMeshes) {
            Wear(mesh, mLaneFlash);
        }
        Retarget(mLaneFlashController, mLaneFlash);
    }
    // Fade-outs animate transitions 0 and 2, unless the high-end bass branch swaps in the
    // transparent fades.
    mFadeOutPair[0] = mTransition[0];
    mFadeOutPair[1] = mTransition[2];
    if ((mFlags & kHighEndBass) != 0) {
        if (mGrooveSources[1] != nullptr) {
            mGrooveVertexColour =
                new AnimatedOpacitySingleTextureWithVertexColorAppearance(*mGrooveSources[1]);
        }
        if (mGrooveSources[0] != nullptr) {
            mGrooveSingle = new AnimatedOpacitySingleTextureAppearance(*mGrooveSources[0]);
        }
        // The transparent fades copy surface 2 and the package's own first surface, and both show
        // the groove textures on units 0 and 1.
        Appearance* const sources[2] = {mSurface[2], mPackage35};
        for (int32_t i = 0; i < 2; ++i) {
            if (sources[i] != nullptr) {
                mTransparentFades[i] = new AnimatedOpacityAppearanceWithTransparency(*sources[i]);
                mTransparentFades[i]->SetTexture(0, mTextures[kGrooveTexture]);
                mTransparentFades[i]->SetTexture(1, mTextures[kGrooveOverdriveTexture]);
            }
        }
        Wear(mSurfaceMeshes[0], mSurface[2]);
        Wear(mGrooveMeshes[0], mGrooveVertexColour);
        Wear(mGrooveMeshes[1], mGrooveSingle);
        // Controllers 0 and 2 animate the vertex-colour copy; controllers 1 and 3 animate the
        // single-texture copy.
        Retarget(mGrooveControllers[0], mGrooveVertexColour);
        Retarget(mGrooveControllers[1], mGrooveSingle);
        Retarget(mGrooveControllers[2], mGrooveVertexColour);
        Retarget(mGrooveControllers[3], mGrooveSingle);
        // With high-end bass, surfaces 0 and 2 are the same appearance, so this sets its unit 0 to
        // the shared normal and groove texture.
        for (int32_t i : {0, 2}) {
            if (mSurface[i] != nullptr) {
                mSurface[i]->SetTexture(0, mTextures[kNormalTexture]);
            }
        }
        mFadeOutPair[0] = mTransparentFades[0];
        mFadeOutPair[1] = mTransparentFades[1];
    }
    mCurrent = kNormalTexture;
    SetFullHighway();
    // The solo viewport starts at zero height and the solo 3D view at full height, ready for an
    // opening.
    Resize(mSoloViewport, 0);
    Resize(mSolo3D, kScreenHeight);
    // The solo animations are registered in global time but stopped, so they move only after
    // UpdateSoloAnim restarts one.
    for (TimeSystem* solo : {mSoloOpening, mSoloClosing}) {
        if (solo != nullptr) {
            solo->RegisterInGlobalTime();
            solo->Stop();
        }
    }
    // The solo 3D view starts outside any viewport, and the highway 3D view starts inside the
    // highway viewport.
    Attach(mSolo3D, nullptr);
    Attach(mHighway3D, mHighwayViewport);
    PlaceRestingGroup();
}

void HighwayAnimator::ReleaseCreated() {
    Release(mTransition[0]);
    Release(mTransition[1]);
    Release(mTransition[2]);
    Release(mTransition[3]);
    Release(mOverdriveFlash);
    Release(mOverdriveFlashMode);
    Release(mLaneFlash);
    Release(mLaneFlashMode);
    Release(mGrooveVertexColour);
    Release(mGrooveSingle);
    Release(mTransparentFades[0]);
    Release(mTransparentFades[1]);
    // The fade-out pair only points at copies already released above, so it is just cleared.
    mFadeOutPair[0] = nullptr;
    mFadeOutPair[1] = nullptr;
}

// --- Textures and the surface ---

int32_t HighwayAnimator::SecondOf(int32_t index) {
    // Maps a look's texture to the one the second meshes show. Groove shares the normal second
    // texture and groove overdrive shares the overdrive one, while danger uses itself. Any other
    // index gives -1, and the second meshes are then left unchanged.
    switch (index) {
    case kNormalTexture:
    case kGrooveTexture:
        return kSecondNormalTexture;
    case kOverdriveTexture:
    case kGrooveOverdriveTexture:
        return kSecondOverdriveTexture;
    case kDangerTexture:
        return kDangerTexture;
    default:
        return -1;
    }
}

void HighwayAnimator::SetAppearanceTextures(int32_t surface, int32_t transition,
                                            int32_t transitionSecond) {
    // Appearances come in mesh order: main, second, main, second. An index of -1, or any index out
    // of range, leaves that unit alone. For example, kOverdriveTexture on the surfaces puts the
    // overdrive texture on slots 0 and 2 and kSecondOverdriveTexture on slots 1 and 3.
    auto set = [this](Appearance* const* pair, int32_t unit, int32_t index) {
        if (index < 0 || index >= kTextureCount) {
            return;
        }
        const int32_t second = SecondOf(index);
        for (int32_t i : {0, 2}) {
            if (pair[i] != nullptr) {
                pair[i]->SetTexture(unit, mTextures[index]);
            }
            if (pair[i + 1] != nullptr && second >= 0) {
                pair[i + 1]->SetTexture(unit, mTextures[second]);
            }
        }
    };
    Appearance* const transitions[4] = {mTransition[0], mTransition[1], mTransition[2],
                                        mTransition[3]};
    set(mSurface, 0, surface);
    set(transitions, 0, transition);
    set(transitions, 1, transitionSecond);
}

void HighwayAnimator::PutRestingGroupUnder(GroupNode* parent) {
    // Emptying all three resting parents first keeps the resting group under exactly one of them;
    // a null parent leaves it under none.
    for (GroupNode* group : mRestingGroups) {
        Utilities::EmptyGroupNode(group);
    }
    Insert(parent, mRestingGroup);
}

void HighwayAnimator::PlaceRestingGroup() {
    // A solo at rest uses resting group 0 and otherwise group 2. Group 1 holds the resting group
    // while a fade, flash or solo transition runs.
    PutRestingGroupUnder((mFlags & kSoloAtRest) != 0 ? mRestingGroups[0] : mRestingGroups[2]);
}

void HighwayAnimator::DressSurface(AnimatedOpacityAppearanceBase* main0,
                                   AnimatedOpacityAppearanceBase* main2,
                                   KeyFrameController* const controllers[4]) {
    // The main meshes 44 and 46 wear the two given appearances, and the second meshes 45 and 47
    // wear transitions 1 and 3.
    AnimatedOpacityAppearanceBase* const worn[4] = {main0, mTransition[1], main2, mTransition[3]};
    // Controllers: main of 44, main of 46, second of 45, second of 47.
    static constexpr int32_t kMeshOfController[4] = {0, 2, 1, 3};
    for (int32_t i = 0; i < 4; ++i) {
        Wear(mSurfaceMeshes[i], worn[i]);
        // Controller i animates worn[kMeshOfController[i]]. For example, controller 1, the main of
        // mesh 46, targets main2. A missing appearance leaves its controller on its previous
        // target.
        const int32_t mesh = kMeshOfController[i];
        if (worn[mesh] != nullptr) {
            Retarget(controllers[i], worn[mesh]);
        }
    }
}

void HighwayAnimator::UndressSurface() {
    for (int32_t i = 0; i < 4; ++i) {
        Wear(mSurfaceMeshes[i], mSurface[i]);
    }
}

void HighwayAnimator::StartCrossFade(TimeSystem* animation, AnimatedOpacityAppearanceBase* main0,
                                     AnimatedOpacityAppearanceBase* main2,
                                     KeyFrameController* const controllers[4]) {
    DressSurface(main0, main2, controllers);
    Restart(animation);
    mFlags |= kFading;
    // The fade timer restarts, so OnTime ends this cross-fade kFadeMs from now, even when one was
    // already running.
    mFadeTimer = 0;
}

void HighwayAnimator::UndoDanger() {
    Halt(mDangerAnimation);
    // The transitions' unit 0 returns to the current texture. Unit 1 keeps the danger texture,
    // which goes unseen once the meshes wear the surface appearances again.
    SetAppearanceTextures(mCurrent, mCurrent, -1);
    UndressSurface();
    mFlags &= ~kDangerLook;
}

void HighwayAnimator::StartLaneFlash(bool activation) {
    PutRestingGroupUnder(mRestingGroups[1]);
    mFlags |= kLaneFlashing;
    mFlashTimer = 0;
    Utilities::EmptyGroupNode(mLaneFlashParent);
    // An overdrive activation flashes all six lanes, and a plain lane flash five.
    for (int32_t i = 0; i < (activation ? 6 : 5); ++i) {
        Insert(mLaneFlashParent, mLaneFlashNodes[i]);
    }
    Restart(mLaneFlashAnimations[0]);
    Restart(mLaneFlashAnimations[1]);
}

void HighwayAnimator::FollowCamera() {
    if (mCameraTarget == nullptr) {
        return;
    }
    for (Viewport3D* view : {mHighway3D, mTrails3D}) {
        if (view != nullptr) {
            GLWindowImp& camera = view->GetCameraWindow();
            // Moves the eye of the highway and trail views to the camera target's position, keeps
            // their orientation, and redraws both views.
            camera.SetEye(mCameraTarget->GetPosition(), camera.GetEyeOrientation());
            view->Invalidate();
        }
    }
}

void HighwayAnimator::SetFullHighway() {
    Resize(mHighwayViewport, kScreenHeight);
    Resize(mHighway3D, kScreenHeight);
}

// --- The looks ---

void HighwayAnimator::Start(AnimationId id) {
    // Every look change joins global time, so OnTime runs until its flags clear.
    RegisterInGlobalTime();
    const bool highEndBass = (mFlags & kHighEndBass) != 0;
    const bool overdrive = (mFlags & kOverdriveLook) != 0;
    const bool groove = (mFlags & kGrooveLook) != 0;
    switch (id) {
    case kDanger:
        // Danger leaves the surfaces as they are. It animates the transitions from the current
        // texture on unit 0 to the danger texture on unit 1.
        SetAppearanceTextures(-1, mCurrent, kDangerTexture);
        if (highEndBass) {
            // On high-end bass, the main transitions show the standard under-danger texture,
            // normal or overdrive, instead of the shared bass texture.
            Texture* under = mTextures[mCurrent == kNormalTexture ? kNormalUnderDangerTexture
                                                                  : kOverdriveUnderDangerTexture];
            for (int32_t i : {0, 2}) {
                if (mTransition[i] != nullptr) {
                    mTransition[i]->SetTexture(0, under);
                }
            }
        }
        DressSurface(mTransition[0], mTransition[2], mDangerControllers);
        Restart(mDangerAnimation);
        mFlags |= kDangerLook;
        break;
    case kGrooveOn: {
        // While overdrive is active, the groove uses the groove-overdrive texture.
        const int32_t next = overdrive ? kGrooveOverdriveTexture : kGrooveTexture;
        mFlags |= kGrooveLook;
        // The surfaces take the new texture while the transitions show the old one on unit 0 and
        // the new one on unit 1. For example, going from normal to groove fades from
        // kNormalTexture to kGrooveTexture, and mCurrent becomes kGrooveTexture afterwards.
        SetAppearanceTextures(next, mCurrent, next);
        mCurrent = next;
        // On high-end bass, the groove has its own 3D view and enter animation instead of a
        // surface cross-fade.
        if (highEndBass) {
            Attach(mGroove3D, mGrooveViewport);
            mFlags |= kGrooveEntering;
            Restart(mGrooveEnter);
            mGrooveTimer = 0;
        } else {
            PutRestingGroupUnder(mRestingGroups[1]);
            StartCrossFade(mFadeIn, mTransition[0], mTransition[2], mFadeInControllers);
        }
        break;
    }
    case kGrooveOff: {
        mFlags &= ~kGrooveLook;
        const int32_t next = overdrive ? kOverdriveTexture : kNormalTexture;
        if (highEndBass) {
            // On high-end bass, the surfaces keep the groove texture until OnTime ends the exit
            // animation. Meanwhile the transitions show the next texture on unit 0 and the groove
            // texture on unit 1.
            SetAppearanceTextures(mCurrent, next, mCurrent);
            mFlags |= kGrooveLeaving;
            mCurrent = next;
            Restart(mGrooveExit);
            mGrooveTimer = 0;
        } else {
            // The overdrive look stays: only the groove ends.
            SetAppearanceTextures(next, next, mCurrent);
            mCurrent = next;
            PutRestingGroupUnder(mRestingGroups[1]);
            StartCrossFade(mFadeOut, mFadeOutPair[0], mFadeOutPair[1], mFadeOutControllers);
        }
        break;
    }
    case kLaneFlash:
        StartLaneFlash(false);
        break;
    case kOverdriveOn: {
        // Overdrive switches textures at once, with no cross-fade, and flashes all six lanes.
        Restart(mOverdriveAnimations[0]);
        Restart(mOverdriveAnimations[1]);
        StartLaneFlash(true);
        const int32_t next = groove ? kGrooveOverdriveTexture : kOverdriveTexture;
        mFlags |= kOverdriveLook;
        mCurrent = next;
        SetAppearanceTextures(next, next, -1);
        // When a danger look is showing at the same time, its under-danger texture changes to
        // match the overdrive.
        if (highEndBass && (mFlags & kDangerLook) != 0) {
            for (int32_t i : {0, 2}) {
                if (mTransition[i] != nullptr) {
                    mTransition[i]->SetTexture(0, mTextures[kOverdriveUnderDangerTexture]);
                }
            }
        }
        break;
    }
    case kOverdriveOff: {
        const int32_t next = groove ? kGrooveTexture : kNormalTexture;
        mFlags &= ~kOverdriveLook;
        // Overdrive ends with a fade-out from the overdrive texture to normal or groove, the same
        // way a low-end groove exit does.
        SetAppearanceTextures(next, next, mCurrent);
        mCurrent = next;
        PutRestingGroupUnder(mRestingGroups[1]);
        StartCrossFade(mFadeOut, mFadeOutPair[0], mFadeOutPair[1], mFadeOutControllers);
        break;
    }
    case kFailed:
        // The failure sequence and camera animation run in the animator's own camera time, which
        // OnTime advances. The camera animation plays backwards from kCameraMs.
        mCameraTime.Register(mFailureSequence);
        mCameraTime.Register(mCameraAnimation);
        PlayInCameraTime(mFailureSequence, 0, 1.0f);
        PlayInCameraTime(mCameraAnimation, kCameraMs, -1.0f);
        // Places the camera for this frame instead of waiting for OnTime.
        FollowCamera();
        break;
    case kSaved:
        // A save lifts the danger look and removes the failure sequence. It then plays the rescue
        // sequence and the camera animation forward from 0.
        UndoDanger();
        mCameraTime.UnRegister(mFailureSequence);
        if (mCameraAnimation != nullptr) {
            mCameraAnimation->Stop();
        }
        mCameraTime.Register(mRescueSequence);
        PlayInCameraTime(mRescueSequence, 0, 1.0f);
        PlayInCameraTime(mCameraAnimation, 0, 1.0f);
        break;
    case kNothing:
        break;
    }
}

void HighwayAnimator::Stop(AnimationId id) {
    // Only danger can be stopped; every other look ends through its own animation or another
    // Start.
    if (id == kDanger) {
        UndoDanger();
    }
}

void HighwayAnimator::OnTime(int32_t total, int32_t elapsed) {
    // All three timers advance every frame. Each effect zeroes its own timer when it starts, so
    // only the running effect's value matters.
    mFadeTimer += elapsed;
    mFlashTimer += elapsed;
    mGrooveTimer += elapsed;
    if ((mFlags & kLaneFlashing) != 0 && mFlashTimer > kLaneFlashMs) {
        Utilities::EmptyGroupNode(mLaneFlashParent);
        mFlags &= ~kLaneFlashing;
        mFlashTimer = 0;
        // While a fade or solo transition runs, the resting group stays under group 1; that
        // transition places it when it ends.
        if ((mFlags & (kFading | kSoloOpening | kSoloClosing)) == 0) {
            PlaceRestingGroup();
        }
        // Global time is left once no flag except high-end bass remains.
        if ((mFlags & ~kHighEndBass) == 0) {
            UnRegisterInGlobalTime();
        }
    }
    // Only one of the groove enter and exit endings is handled per frame. An enter that runs past
    // kFadeMs is reset and stopped at its timer.
    if ((mFlags & kGrooveEntering) != 0 && mGrooveTimer > kFadeMs) {
        if (mGrooveEnter != nullptr) {
            Utilities::ResetAndStopAnimationTimeSystem(*mGrooveEnter, mGrooveTimer);
        }
        mFlags &= ~kGrooveEntering;
    } else if ((mFlags & kGrooveLeaving) != 0 && mGrooveTimer > kFadeMs) {
        Attach(mGroove3D, nullptr);
        mFlags &= ~kGrooveLeaving;
        SetAppearanceTextures(mCurrent, -1, -1);
        Halt(mGrooveExit);
    }
    // When a cross-fade ends, both fade animations halt. Without danger the plain surfaces return,
    // and global time is left unless a solo opening or lane flash still runs.
    if ((mFlags & kFading) != 0 && mFadeTimer > kFadeMs) {
        mFlags &= ~kFading;
        Halt(mFadeIn);
        Halt(mFadeOut);
        if (!MoveNotes3DSceneGraphRequired()) {
            PlaceRestingGroup();
        }
        if ((mFlags & kDangerLook) == 0) {
            Halt(mDangerAnimation);
            SetAppearanceTextures(mCurrent, mCurrent, -1);
            UndressSurface();
            if ((mFlags & (kSoloOpening | kLaneFlashing)) == 0) {
                UnRegisterInGlobalTime();
            }
        } else {
            // The danger look comes back on top of the new texture.
            Start(kDanger);
        }
    }
    // Advances only the sequences that kFailed or kSaved registered.
    mCameraTime.OnTime(total, elapsed);
    if (mCameraTime.IsRegistered(mFailureSequence) || mCameraTime.IsRegistered(mRescueSequence)) {
        FollowCamera();
    }
    bool soloEnded = false;
    // The opening is over once the highway viewport's height has reached zero. The highway
    // viewport and 3D view get their full size back, but the 3D view leaves the viewport and the
    // normal parent is emptied, which leaves the solo look at rest.
    if ((mFlags & kSoloOpening) != 0 && mHighwayViewport != nullptr &&
        mHighwayViewport->GetHeight() <= 0) {
        if (mSoloOpening != nullptr) {
            mSoloOpening->Stop();
        }
        mFlags &= ~kSoloOpening;
        SetFullHighway();
        Utilities::EmptyGroupNode(mNormalParent);
        mFlags |= kSoloAtRest;
        Attach(mHighway3D, nullptr);
        soloEnded = true;
    } else if ((mFlags & kSoloClosing) != 0 && mSoloViewport != nullptr &&
               mSoloViewport->GetHeight() <= 0) {
        if (mSoloClosing != nullptr) {
            mSoloClosing->Stop();
        }
        mFlags &= ~kSoloClosing;
        SetFullHighway();
        Utilities::EmptyGroupNode(mSoloParent);
        Resize(mSoloViewport, 0);
        Resize(mSolo3D, kScreenHeight);
        Attach(mSolo3D, nullptr);
        soloEnded = true;
    }
    // The resting group returns to its place only when MoveNotes3DSceneGraphRequired is false.
    if (soloEnded && !MoveNotes3DSceneGraphRequired()) {
        PlaceRestingGroup();
    }
}

// --- The solo highway ---

void HighwayAnimator::UpdateSoloAnim(bool soloPlaying) {
    bool opening = false;
    if (soloPlaying) {
        // A solo start is ignored while a solo opens, rests or closes. A solo end is ignored
        // unless the solo is at rest, so a closing never begins in the middle of an opening.
        if ((mFlags & (kSoloOpening | kSoloAtRest | kSoloClosing)) != 0) {
            return;
        }
        opening = true;
    } else if ((mFlags & kSoloAtRest) == 0) {
        return;
    }
    GroupNode* parent = opening ? mSoloParent : mNormalParent;
    GroupNode* other = opening ? mNormalParent : mSoloParent;
    Utilities::EmptyGroupNode(parent);
    // An opening puts solo nodes 2 and 3 under the solo parent, and a closing puts nodes 0 and 1
    // under the normal parent. The multiplier group moves over from the other parent.
    Insert(parent, mSoloNodes[opening ? 2 : 0]);
    Insert(parent, mSoloNodes[opening ? 3 : 1]);
    if (other != nullptr && mMultiplierGroup != nullptr) {
        other->RemoveChild(mMultiplierGroup);
    }
    Insert(parent, mMultiplierGroup);
    if (opening) {
        mFlags |= kSoloOpening;
    } else {
        mFlags |= kSoloClosing;
        mFlags &= ~kSoloAtRest;
        // A closing gives the highway viewport and 3D view their full size at once.
        SetFullHighway();
    }
    // Both solo animations stop before one restarts, so the two never run together.
    for (TimeSystem* solo : {mSoloOpening, mSoloClosing}) {
        if (solo != nullptr) {
            solo->Stop();
        }
    }
    Restart(opening ? mSoloOpening : mSoloClosing);
    RegisterInGlobalTime();
    // Both 3D views sit in their viewports while the transition runs.
    Attach(mSolo3D, mSoloViewport);
    Attach(mHighway3D, mHighwayViewport);
    PutRestingGroupUnder(mRestingGroups[1]);
}

void HighwayAnimator::SoloActiveOnResume() {
    // Puts the solo at rest directly, with no opening animation. The solo viewport gets full
    // height, the highway 3D view leaves its viewport, and nodes 2 and 3 go under the solo parent
    // with the multiplier group.
    mFlags |= kSoloAtRest;
    Resize(mSoloViewport, kScreenHeight);
    Resize(mSolo3D, kScreenHeight);
    Utilities::EmptyGroupNode(mNormalParent);
    Utilities::EmptyGroupNode(mSoloParent);
    Insert(mSoloParent, mSoloNodes[2]);
    Insert(mSoloParent, mSoloNodes[3]);
    Insert(mSoloParent, mMultiplierGroup);
    Attach(mSolo3D, mSoloViewport);
    Attach(mHighway3D, nullptr);
    if (!MoveNotes3DSceneGraphRequired()) {
        PlaceRestingGroup();
    }
}

void HighwayAnimator::AdjustSoloAnimSpeed(float oldSpeed, int32_t before, float newSpeed,
                                          int32_t after) {
    for (TimeSystem* solo : {mSoloOpening, mSoloClosing}) {
        if (solo == nullptr) {
            continue;
        }
        // Uses the same split as the scroll: each solo animation advances the before time at the
        // old speed, then the after time at the new speed.
        solo->SetTimeFlowSpeed(VnFixed::FromFloat(oldSpeed));
        solo->OnTime(solo->GetTotalTime(), before);
        solo->SetTimeFlowSpeed(VnFixed::FromFloat(newSpeed));
        solo->OnTime(solo->GetTotalTime(), after);
    }
}

// --- Reset and unload ---

void HighwayAnimator::Reset() {
    // Halts the looks' animations and puts the solo nodes in their normal-state places. It leaves
    // mFlags, the textures and the dressed meshes as they are.
    Halt(mDangerAnimation);
    Halt(mFadeIn);
    Halt(mFadeOut);
    Halt(mOverdriveAnimations[0]);
    Halt(mOverdriveAnimations[1]);
    Halt(mLaneFlashAnimations[0]);
    Halt(mLaneFlashAnimations[1]);
    Utilities::EmptyGroupNode(mLaneFlashParent);
    Utilities::EmptyGroupNode(mNormalParent);
    Utilities::EmptyGroupNode(mSoloParent);
    Insert(mNormalParent, mSoloNodes[0]);
    Insert(mNormalParent, mSoloNodes[1]);
    Insert(mNormalParent, mMultiplierGroup);
}

void HighwayAnimator::GiveBackPackageLooks() {
    for (int32_t i = 0; i < 12; ++i) {
        // Mesh 44 also gets back the package appearance that was recorded before high-end bass
        // dressed it in surface 2.
        Wear(mDressedMeshes[i], mPackageAppearances[i]);
    }
    // The first surface is taken from mPackage35, because mSurface[0] may be the same appearance
    // as surface 2.
    Appearance* const packageSurface[4] = {mPackage35, mSurface[1], mSurface[2], mSurface[3]};
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t unit = 0; unit < 2 && packageSurface[i] != nullptr; ++unit) {
            packageSurface[i]->SetTexture(unit, mPackageTextures[i][unit]);
        }
    }
    // The flash controllers go back to animating the package appearances before their copies are
    // released.
    Retarget(mOverdriveFlashController, mOverdriveFlashSource);
    Retarget(mLaneFlashController, mLaneFlashSource);
}

void HighwayAnimator::Unload() {
    // Everything is halted and given back before ReleaseCreated releases the copies that meshes
    // and controllers pointed at.
    UnRegisterInGlobalTime();
    for (TimeSystem* ts :
         {mFadeIn, mFadeOut, mDangerAnimation, mOverdriveAnimations[0], mOverdriveAnimations[1],
          mLaneFlashAnimations[0], mLaneFlashAnimations[1], mSoloOpening, mSoloClosing,
          mGrooveEnter, mGrooveExit}) {
        Halt(ts);
    }
    mCameraTime.UnRegisterAll();
    if (mCameraAnimation != nullptr) {
        mCameraAnimation->Stop();
    }
    GiveBackPackageLooks();
    ReleaseCreated();
    // The views and nodes the solo highway moved go back where the package put them: the
    // package frees an object through the parent it read it under, so one left elsewhere (the
    // highway's 3D view and the closing nodes while the solo look rests) would never be freed.
    Attach(mSolo3D, nullptr);
    Attach(mHighway3D, mHighwayViewport);
    // Reset runs while the parent pointers are still known. Then only the high-end bass bit stays,
    // so PlaceRestingGroup uses the non-solo group 2.
    Reset();
    mFlags &= kHighEndBass;
    PlaceRestingGroup();
    // Forget every package object.
    for (auto& item : mTextures) {
        item = {};
    }
    for (auto& item : mSurface) {
        item = {};
    }
    for (auto& item : mTransition) {
        item = {};
    }
    for (auto& item : mSurfaceMeshes) {
        item = {};
    }
    mFadeTimer = 0;
    mFlashTimer = 0;
    mFadeIn = nullptr;
    mFadeOut = nullptr;
    for (auto& item : mFadeInControllers) {
        item = {};
    }
    for (auto& item : mFadeOutControllers) {
        item = {};
    }
    mDangerAnimation = nullptr;
    for (auto& item : mDangerControllers) {
        item = {};
    }
    mOverdriveFlashSource = nullptr;
    mOverdriveFlash = nullptr;
    mOverdriveFlashMesh = nullptr;
    mOverdriveFlashMode = nullptr;
    for (auto& item : mOverdriveAnimations) {
        item = {};
    }
    mOverdriveFlashController = nullptr;
    mLaneFlashParent = nullptr;
    for (auto& item : mLaneFlashNodes) {
        item = {};
    }
    for (auto& item : mLaneFlashAnimations) {
        item = {};
    }
    mLaneFlashController = nullptr;
    mLaneFlashSource = nullptr;
    mLaneFlash = nullptr;
    for (auto& item : mLaneFlashMeshes) {
        item = {};
    }
    mLaneFlashMode = nullptr;
    mCurrent = kNormalTexture;
    mSoloViewport = nullptr;
    mSolo3D = nullptr;
    mHighwayViewport = nullptr;
    mNormalParent = nullptr;
    mSoloParent = nullptr;
    for (auto& item : mSoloNodes) {
        item = {};
    }
    mSoloOpening = nullptr;
    mSoloClosing = nullptr;
    mHighway3D = nullptr;
    mTrails3D = nullptr;
    mFailureSequence = nullptr;
    mCameraAnimation = nullptr;
    mCameraTarget = nullptr;
    mRescueSequence = nullptr;
    mMultiplierGroup = nullptr;
    mGrooveViewport = nullptr;
    mGroove3D = nullptr;
    mGrooveVertexColour = nullptr;
    mGrooveSingle = nullptr;
    for (auto& item : mGrooveSources) {
        item = {};
    }
    for (auto& item : mGrooveMeshes) {
        item = {};
    }
    for (auto& item : mTransparentFades) {
        item = {};
    }
    mGrooveEnter = nullptr;
    mGrooveExit = nullptr;
    for (auto& item : mGrooveControllers) {
        item = {};
    }
    mGrooveTimer = 0;
    for (auto& item : mFadeOutPair) {
        item = {};
    }
    for (auto& item : mRestingGroups) {
        item = {};
    }
    mRestingGroup = nullptr;
    mPackage35 = nullptr;
    for (auto& item : mDressedMeshes) {
        item = {};
    }
    for (auto& item : mPackageAppearances) {
        item = {};
    }
    // All flags, including the high-end bass bit, are cleared last, after PlaceRestingGroup has
    // read them.
    mFlags = 0;
}
