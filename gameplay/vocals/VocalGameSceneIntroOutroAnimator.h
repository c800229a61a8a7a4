#pragma once

#include <cstdint>

#include "gameplay/hud/IntroOutroAnimator.h"
#include "songs/PackageIdsGenerated.h"

class IndexedSprite;
class Text;
class TimerSequence;

// The vocal scene's intro (4000 ms) and outro (967 ms) with the vocal scene package's
// objects and no camera: the title and band texts (entries 33, 34, filled with the song's
// title and band), the instrument icon (35) at the frame of integer entry 38 + the local
// instrument, the intro sequences (36, 37) and the outro sequences (43, 44). The outro stops
// itself once its first sequence has run past 967 ms. Missing objects are skipped. Main
// thread only.
class VocalGameSceneIntroOutroAnimator : public IntroOutroAnimator {
public:
    static constexpr uint32_t kScenePackage = packages::kVocalScene;
    static constexpr int32_t kIntroMs = 4000;
    static constexpr int32_t kOutroMs = 967;

    VocalGameSceneIntroOutroAnimator() : IntroOutroAnimator(kIntroMs, kOutroMs) {}
    ~VocalGameSceneIntroOutroAnimator() override = default;

    void GetEntryPoints() override;
    void Initialize(bool resuming) override;
    void Unload() override;
    void OnTime(int32_t total, int32_t dt) override;

private:
    Text* mTitle = nullptr;
    Text* mBand = nullptr;
    IndexedSprite* mIcon = nullptr;
    TimerSequence* mIntro = nullptr;
    TimerSequence* mIntro2 = nullptr;
    TimerSequence* mOutro = nullptr;
    TimerSequence* mOutro2 = nullptr;
};
