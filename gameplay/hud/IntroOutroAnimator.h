#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class Component;
class GameSceneRenderingState;
class Text;

// The opening (intro) and closing (outro) animations of a game scene, each over after its
// duration. The scene ticks the animator itself while the intro plays; from StartOutro the
// animator runs in the global time until StopOutro. Each game scene makes its own with its
// durations. At Initialize the song's title and band are written into the title texts the
// subclass gave (SetTitleElements) and, when the package layout overlaps, the title, band
// and third element are stacked again, centred in 230 pixels; after a pause they stay
// hidden. This base keeps the times of both animations; subclasses animate and draw.
// Main thread only.
class IntroOutroAnimator : public TimeControlled {
public:
    IntroOutroAnimator(int32_t introDurationMs, int32_t outroDurationMs)
        : mIntroDuration(introDurationMs), mOutroDuration(outroDurationMs) {}
    ~IntroOutroAnimator() override;

    virtual void GetEntryPoints() {}
    // The title texts are shown unless the scene resumes after a pause; the intro's objects
    // take their first pose.
    virtual void Initialize(bool resuming);
    virtual void Unload();
    // The intro plays from a time (its duration: its last pose).
    virtual void StartIntro(int32_t startTime);
    virtual void StopIntro() { mIntroPlaying = false; }
    virtual void StartOutro();
    virtual void StopOutro();
    void OnTime(int32_t total, int32_t dt) override;

    void SetGameSceneRenderingState(GameSceneRenderingState* state) { mRenderingState = state; }
    // The title and band texts and the element under them (any may be null; not owned).
    void SetTitleElements(Text* title, Text* band, Component* third) {
        mTitle = title;
        mBand = band;
        mThird = third;
    }
    // Stacks the three (each keeping its x) when the title overlaps the band text or the band
    // text the third element: the title's top at (230 - their heights) / 2, the others right
    // under it. All three must exist.
    static void StackTitles(Component& title, Component& band, Component& third);
    bool IsIntroOver() const { return mIntroDuration < mIntroTime; }
    bool IsOutroOver() const { return mOutroDuration < mOutroTime; }
    bool IsIntroPlaying() const { return mIntroPlaying; }
    bool IsOutroPlaying() const { return mOutroPlaying; }
    int32_t GetIntroDurationMS() const { return mIntroDuration; }
    int32_t GetOutroDurationMS() const { return mOutroDuration; }

protected:
    GameSceneRenderingState* GetRenderingState() const { return mRenderingState; }

private:
    int32_t mIntroDuration;
    int32_t mOutroDuration;
    int32_t mIntroTime = 0;
    int32_t mOutroTime = 0;
    bool mIntroPlaying = false;
    bool mOutroPlaying = false;
    GameSceneRenderingState* mRenderingState = nullptr;
    Text* mTitle = nullptr;
    Text* mBand = nullptr;
    Component* mThird = nullptr;
};
