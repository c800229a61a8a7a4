#pragma once

#include <cstdint>

#include "songs/PackageIdsGenerated.h"

class BitmapMap;
class Component;
class GameplayEventSender;
class GameSceneRenderingState;
class IndexedSprite;
class MetaPackage;
class Viewport;

// The looping picture of the stage behind the game scene's HUD. It shows one frame sequence
// at a time, a frame every 83 ms (one frame at most per tick, the rest of the time carried),
// and when the current sequence's stretch of the song has ended it asks the scene for the
// next one (message 45), which answers with SetBackgroundSequenceType. Type 0 is the venue's
// sequence (one of two variants at random; variant 0 in a live band), types 1 to 4 shared
// sequences. A venue outside 0-2 has no package and shows nothing; a package that fails to
// load counts as settled (its sequence shows nothing) so the scene is never held up. Without
// its packages the background keeps the same state undrawn. Main thread only.
class AnimatedBackground {
public:
    static constexpr int32_t kSequenceTypes = 5;
    static constexpr int32_t kFrameMs = 83;
    static constexpr int32_t kScenePackage = PackageIds::kAnimatedBackground;

    AnimatedBackground() = default;
    virtual ~AnimatedBackground();
    AnimatedBackground(const AnimatedBackground&) = delete;
    AnimatedBackground& operator=(const AnimatedBackground&) = delete;

    // The venue package of a venue and variant (0 for a venue outside 0-2).
    static int32_t GetVenuePackageId(int32_t venue, int32_t variant);
    // The sequence type of a chart background id (63, 61, 62, 64 -> 1 to 4; others 0).
    static int32_t GetSequenceTypeOfBackground(int32_t backgroundId);

    void Load();
    bool IsLoaded() const;
    void GetEntryPoints();
    void SetGameSceneRenderingState(GameSceneRenderingState* state) { mRenderingState = state; }
    void SetParentViewport(Component* parent);
    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    void Initialize();
    virtual void OnTime(int32_t songTime, int32_t elapsed);
    // The sequence (0 to 4) lasting until the end time (ms of the song); others are ignored.
    void SetBackgroundSequenceType(int32_t type, int32_t endTime);
    void Unload();

    int32_t GetSequenceType() const { return mSequenceType; }
    int32_t GetSequenceEndTime() const { return mEndTime; }
    int32_t GetVenuePackageId() const { return mVenuePackageId; }
    int32_t GetFrame() const { return mFrame; }
    int32_t GetFrameClock() const { return mFrameClock; }

private:
    void ShowSequence();

    MetaPackage* mVenuePackage = nullptr;
    int32_t mVenuePackageId = 0;
    MetaPackage* mSequencePackages[4] = {};
    GameplayEventSender* mSender = nullptr;
    int32_t mEndTime = 0;
    int32_t mSequenceType = 0;
    IndexedSprite* mSprite = nullptr;
    int32_t mFrameClock = 0;
    BitmapMap* mSequences[kSequenceTypes] = {};
    Viewport* mViewport = nullptr;
    GameSceneRenderingState* mRenderingState = nullptr;
    int32_t mFrame = 0;
};
