#pragma once

#include <cstdint>

#include "framework/TimeSystem.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "songs/PackageIdsGenerated.h"

class GroupNode;
class Highway;
class IndexedSprite;
class Text;
class TranslationNode;
class Viewport3D;

// The instrument scene's intro (4000 ms) and outro (967 ms): the camera flies in over the
// highway along the package's camera animation while the song's title and band show, and at
// the end pulls away by running the same animation backwards from 533 ms. During the intro
// the eyes of the highway, solo highway and groove 3D views follow the camera target (the
// trails and sustain views stand at a fixed eye) and the star rating appears after 3467 ms;
// during the outro all five views follow it, the star rating stays hidden, and 267 ms in the
// highway's lane flash starts once. The camera animation runs in the animator's own time
// with the sequences (the highway animator shares both with its own camera time for its
// failure and rescue moves). Objects come from the instrument scene package (by id,
// as the game library holds it); missing ones are skipped. Main thread only.
class InstrumentsGameSceneIntroOutroAnimator : public IntroOutroAnimator {
public:
    static constexpr uint32_t kScenePackage = packages::kInstrumentScene;
    static constexpr int32_t kIntroMs = 4000;
    static constexpr int32_t kOutroMs = 967;
    static constexpr int32_t kCameraMs = 533;
    static constexpr int32_t kStarRatingMs = 3467;
    static constexpr int32_t kOutroFlashMs = 267;

    InstrumentsGameSceneIntroOutroAnimator() : IntroOutroAnimator(kIntroMs, kOutroMs) {}
    ~InstrumentsGameSceneIntroOutroAnimator() override = default;

    void SetHighway(Highway* highway) { mHighway = highway; }
    void GetEntryPoints() override;
    void Initialize(bool resuming) override;
    void Unload() override;
    void StartIntro(int32_t startTime) override;
    void StopIntro() override;
    void StartOutro() override;
    void StopOutro() override;
    void OnTime(int32_t total, int32_t dt) override;

    TimeSystem* GetCameraAnimation() const { return mCameraAnimation; }
    bool IsOutroFlashDone() const { return mOutroFlashDone; }

private:
    enum View : int32_t {
        kHighway = 0,
        kSolo = 1,
        kTrails = 2,
        kSustain = 3,
        kGroove = 4,
        kViews = 5
    };
    void Follow(View view, bool invalidate);
    void ShowStarRating(bool shown);
    void StartCamera(int32_t t, bool backwards);
    void StopCamera();

    Highway* mHighway = nullptr;
    Viewport3D* mViews[kViews] = {};
    bool mOutroFlashDone = false;
    TimeSystem* mCameraAnimation = nullptr;
    TranslationNode* mCameraTarget = nullptr;
    GroupNode* mStarRating = nullptr;
    int32_t mTimer = 0;
    Text* mTitle = nullptr;
    Text* mBand = nullptr;
    IndexedSprite* mIcon = nullptr;
    TimerSequence* mSequences[4] = {};
};
