#pragma once

#include <cstdint>

#include "framework/TimeSystem.h"

class Appearance;
class AnimatedOpacityAppearance;
class AnimatedOpacityAppearanceBase;
class AnimatedOpacityAppearanceWithTransparency;
class AnimatedOpacitySingleTextureAppearance;
class AnimatedOpacitySingleTextureWithVertexColorAppearance;
class CompositingMode;
class GroupNode;
class KeyFrameController;
class MeshNode;
class Package;
class Texture;
class TranslationNode;
class Viewport;
class Viewport3D;

// The changing looks of the instrument highway: the surface texture of the normal,
// overdrive, bass-groove and danger looks with 333 ms cross-fades between them, a lane flash
// of 1000 ms when overdrive is gained or activated, the opening and closing of the solo
// highway, and the camera moves when the local player fails (the camera animation running
// backwards from 533 ms) or is saved (forwards from 0).
//
// Every object comes from the instrument scene package; the animator owns only the
// appearances and compositing modes it makes in Initialize (animated-opacity copies of the
// package appearances) and gives the meshes their package appearances back at Unload, where
// the views and nodes it moved also go back to their places in the package. A
// missing entry leaves its part out. On a high-end device playing bass the surface takes
// the high-end textures and the groove viewport slides in over the highway instead of a
// cross-fade. The animator is in the global time only while one of its timed effects runs.
// Main thread only.
class HighwayAnimator : public TimeControlled {
public:
    enum AnimationId : int32_t {
        kDanger = 0,
        kGrooveOn = 1,
        kGrooveOff = 2,
        kLaneFlash = 3,
        kOverdriveOn = 4,
        kOverdriveOff = 5,
        kNothing = 6,
        kFailed = 7,
        kSaved = 8,
    };
    enum TextureIndex : int32_t {
        kNormalTexture = 0,
        kOverdriveTexture = 1,
        kGrooveTexture = 2,
        kGrooveOverdriveTexture = 3,
        kDangerTexture = 4,
        kSecondNormalTexture = 5,
        kSecondOverdriveTexture = 6,
        kNormalUnderDangerTexture = 7,
        kOverdriveUnderDangerTexture = 8,
        kTextureCount = 9,
    };
    enum LookFlag : uint32_t {
        kFading = 0x001,
        kDangerLook = 0x002,
        kOverdriveLook = 0x004,
        kGrooveLook = 0x008,
        kSoloOpening = 0x010,
        kSoloClosing = 0x020,
        kSoloAtRest = 0x040,
        kLaneFlashing = 0x080,
        kGrooveEntering = 0x100,
        kGrooveLeaving = 0x200,
        kHighEndBass = 0x400,
    };
    static constexpr int32_t kFadeMs = 333;
    static constexpr int32_t kLaneFlashMs = 1000;
    static constexpr int32_t kCameraMs = 533;

    HighwayAnimator() = default;
    ~HighwayAnimator() override;
    HighwayAnimator(const HighwayAnimator&) = delete;
    HighwayAnimator& operator=(const HighwayAnimator&) = delete;

    // Reads the package's objects; highEndBass: a high-end device playing bass.
    void GetEntryPoints(Package* package, bool highEndBass);
    void Initialize();
    void Start(AnimationId id);
    // Only the danger look stops.
    void Stop(AnimationId id);
    // Called every frame with whether a solo is being played.
    void UpdateSoloAnim(bool soloPlaying);
    void SoloActiveOnResume();
    void AdjustSoloAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t after);
    void Reset();
    void Unload();
    void OnTime(int32_t total, int32_t elapsed) override;

    // Whether the notes must be drawn through the separate trails viewport: a fade, a solo
    // transition or a lane flash runs.
    bool MoveNotes3DSceneGraphRequired() const { return (mFlags & 0xb1) != 0; }
    uint32_t GetLookFlags() const { return mFlags; }
    int32_t GetCurrentTexture() const { return mCurrent; }
    Texture* GetTexture(int32_t index) const {
        return index >= 0 && index < kTextureCount ? mTextures[index] : nullptr;
    }
    const TimeSystem& GetCameraTime() const { return mCameraTime; }
    TimeSystem* GetCameraAnimation() const { return mCameraAnimation; }

private:
    static int32_t SecondOf(int32_t index);
    void SetAppearanceTextures(int32_t surface, int32_t transition, int32_t transitionSecond);
    void PlaceRestingGroup();
    void PutRestingGroupUnder(GroupNode* parent);
    // The four surface meshes wear the transition copies (the main pair given) with their
    // controllers re-targeted at them.
    void DressSurface(AnimatedOpacityAppearanceBase* main0, AnimatedOpacityAppearanceBase* main2,
                      KeyFrameController* const controllers[4]);
    void UndressSurface();
    void StartCrossFade(TimeSystem* animation, AnimatedOpacityAppearanceBase* main0,
                        AnimatedOpacityAppearanceBase* main2,
                        KeyFrameController* const controllers[4]);
    void UndoDanger();
    void StartLaneFlash(bool activation);
    void FollowCamera();
    void SetFullHighway();
    // Dresses the package's meshes, surfaces and controllers in their own looks again.
    void GiveBackPackageLooks();
    void ReleaseCreated();

    Texture* mTextures[kTextureCount] = {};
    Appearance* mSurface[4] = {};
    AnimatedOpacityAppearance* mTransition[4] = {};
    MeshNode* mSurfaceMeshes[4] = {};
    int32_t mFadeTimer = 0;
    int32_t mFlashTimer = 0;
    TimeSystem* mFadeIn = nullptr;
    TimeSystem* mFadeOut = nullptr;
    KeyFrameController* mFadeInControllers[4] = {};
    KeyFrameController* mFadeOutControllers[4] = {};
    TimeSystem* mDangerAnimation = nullptr;
    KeyFrameController* mDangerControllers[4] = {};
    Appearance* mOverdriveFlashSource = nullptr;
    AnimatedOpacitySingleTextureAppearance* mOverdriveFlash = nullptr;
    MeshNode* mOverdriveFlashMesh = nullptr;
    CompositingMode* mOverdriveFlashMode = nullptr;
    TimeSystem* mOverdriveAnimations[2] = {};
    KeyFrameController* mOverdriveFlashController = nullptr;
    GroupNode* mLaneFlashParent = nullptr;
    TranslationNode* mLaneFlashNodes[6] = {};
    TimeSystem* mLaneFlashAnimations[2] = {};
    KeyFrameController* mLaneFlashController = nullptr;
    Appearance* mLaneFlashSource = nullptr;
    AnimatedOpacitySingleTextureAppearance* mLaneFlash = nullptr;
    MeshNode* mLaneFlashMeshes[5] = {};
    CompositingMode* mLaneFlashMode = nullptr;
    uint32_t mFlags = 0;
    int32_t mCurrent = kNormalTexture;
    Viewport* mSoloViewport = nullptr;
    Viewport3D* mSolo3D = nullptr;
    Viewport* mHighwayViewport = nullptr;
    GroupNode* mNormalParent = nullptr;
    GroupNode* mSoloParent = nullptr;
    TranslationNode* mSoloNodes[4] = {};
    TimeSystem* mSoloOpening = nullptr;
    TimeSystem* mSoloClosing = nullptr;
    Viewport3D* mHighway3D = nullptr;
    Viewport3D* mTrails3D = nullptr;
    TimeSystem mCameraTime;
    TimerSequence* mFailureSequence = nullptr;
    TimeSystem* mCameraAnimation = nullptr;
    TranslationNode* mCameraTarget = nullptr;
    TimerSequence* mRescueSequence = nullptr;
    GroupNode* mMultiplierGroup = nullptr;
    Viewport* mGrooveViewport = nullptr;
    Viewport3D* mGroove3D = nullptr;
    AnimatedOpacitySingleTextureWithVertexColorAppearance* mGrooveVertexColour = nullptr;
    AnimatedOpacitySingleTextureAppearance* mGrooveSingle = nullptr;
    Appearance* mGrooveSources[2] = {};
    MeshNode* mGrooveMeshes[2] = {};
    AnimatedOpacityAppearanceWithTransparency* mTransparentFades[2] = {};
    TimeSystem* mGrooveEnter = nullptr;
    TimeSystem* mGrooveExit = nullptr;
    KeyFrameController* mGrooveControllers[4] = {};
    int32_t mGrooveTimer = 0;
    AnimatedOpacityAppearanceBase* mFadeOutPair[2] = {};
    GroupNode* mRestingGroups[3] = {};
    GroupNode* mRestingGroup = nullptr;
    // The package's appearance 35 (replaced on the surface on a high-end bass device) and
    // what each mesh the animator dresses wore when the entries were read.
    Appearance* mPackage35 = nullptr;
    MeshNode* mDressedMeshes[12] = {};
    // The textures the surface appearances (35 to 38) had in the package, given back at
    // Unload so that the package releases exactly what it made.
    Texture* mPackageTextures[4][2] = {};
    Appearance* mPackageAppearances[12] = {};
};
