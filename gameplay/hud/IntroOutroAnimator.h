#pragma once

#include <cstdint>

#include "framework/TimeSystem.h"

class Component;
class GameSceneRenderingState;
class Text;

// The opening (intro) and closing (outro) animations of a game scene, each played by two
// timer sequences and over once its first sequence's time passes its duration. All the
// animator's sequences run in its own time, which only the animator's OnTime advances: the
// scene ticks the animator itself while the intro plays (so a paused scene holds the intro
// still), and from StartOutro the animator runs in the global time until StopOutro. A
// subclass gives its package's sequences (SetSequences); a first sequence it lacks is
// replaced by an empty one of the animator's own, which only keeps the time. At Initialize
// the song's title and band are written into the title texts the subclass gave
// (SetTitleElements) and, when the package layout overlaps, the title, band and third
// element are stacked again, centred in 230 pixels; after a pause they stay hidden. The own
// time never owns what is registered in it. Main thread only.
class IntroOutroAnimator : public TimeControlled {
public:
    IntroOutroAnimator(int32_t introDurationMs, int32_t outroDurationMs);
    ~IntroOutroAnimator() override;

    virtual void GetEntryPoints() {}
    // The title texts are shown unless the scene resumes after a pause; the intro's objects
    // take their first pose.
    virtual void Initialize(bool resuming);
    virtual void Unload();
    // The intro plays from a time (its duration: its last pose).
    virtual void StartIntro(int32_t startTime);
    virtual void StopIntro();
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
    bool IsIntroOver() const { return mIntroDuration < mIntro[0]->GetTotalTime(); }
    bool IsOutroOver() const { return mOutroDuration < mOutro[0]->GetTotalTime(); }
    bool IsIntroPlaying() const { return mOwnTime.IsRegistered(mIntro[0]); }
    bool IsOutroPlaying() const { return mOwnTime.IsRegistered(mOutro[0]); }
    int32_t GetIntroDurationMS() const { return mIntroDuration; }
    int32_t GetOutroDurationMS() const { return mOutroDuration; }
    // The time of the first outro sequence.
    int32_t GetOutroTime() const { return mOutro[0]->GetTotalTime(); }
    const TimeSystem& GetOwnTime() const { return mOwnTime; }

    // A time system joins or leaves the animator's own time (null: nothing).
    void RegisterInMainTimeSystem(TimeControlled* object) { mOwnTime.Register(object); }
    void UnRegisterFromMainTimeSystem(TimeControlled* object) { mOwnTime.UnRegister(object); }
    // Sets the time system's time to t, runs it forwards (or backwards) from there and applies
    // the values at t at once (null: nothing).
    static void InitAndStartTimeSystem(TimeSystem* ts, int32_t t);
    static void InitAndStartTimeSystemInverse(TimeSystem* ts, int32_t t);

protected:
    GameSceneRenderingState* GetRenderingState() const { return mRenderingState; }
    // The intro's and the outro's two sequences (not owned; any may be null). Only while no
    // animation plays.
    void SetSequences(TimerSequence* intro, TimerSequence* intro2, TimerSequence* outro,
                      TimerSequence* outro2);

private:
    int32_t mIntroDuration;
    int32_t mOutroDuration;
    // Stand in for a missing first sequence.
    TimerSequence mOwnIntro;
    TimerSequence mOwnOutro;
    TimerSequence* mIntro[2] = {&mOwnIntro, nullptr};
    TimerSequence* mOutro[2] = {&mOwnOutro, nullptr};
    TimeSystem mOwnTime;
    GameSceneRenderingState* mRenderingState = nullptr;
    Text* mTitle = nullptr;
    Text* mBand = nullptr;
    Component* mThird = nullptr;
};
