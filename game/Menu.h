#pragma once

#include <cstdint>

#include "audio/SoundId.h"
#include "game/BaseScene.h"
#include "songs/PackageIdsGenerated.h"

class Component;
class Scroller;
class ScrollerPenController;
class Scrollbar;
class Text;
class TimeSystem;
class Viewport;

// The base of every menu screen: a scene with the menu flag that adds the shared opening and
// closing transition (entries 0 to 2 of the shared menu package, the opening run forward, the
// closing backwards from 433 ms), the sound played when it is left (52 unless the dispatcher
// chose another; -1 none) and an optional looping ambiance, the layout of a title and the bar
// right of it, an optional scrollbar (owned) and an optional touch-scroll controller (owned)
// with the visible height cut both use.
//
// Pen filtering: no pen message reaches the menu before its opening has ended; after a pen
// goes down only messages of that pen are taken until the next pen-down; a selection released
// at the end of a drag runs no command.
//
// Closing waits for the transition sound only while it really plays: with sound effects off,
// at volume 0, or a sound that could not start, the menu closes when its animation is done.
// The wait is bounded: the random transition sound may be the options' music sample, which
// plays for seconds, and nothing is drawn while a menu closes (its animation has faded it out
// and the loading indicator comes only once it has closed). So the menu counts as closed at
// the latest kTransitionSoundWaitMs after its closing began, on the global time, and the next
// screen cuts what is left of the sound.
// A shared package without animations gives an opening and a closing that end at once.
// Main thread only.
class Menu : public BaseScene {
public:
    static constexpr uint32_t kTransitionPackage = packages::kMenuTransition;
    static constexpr int32_t kTransitionTimeMs = 433;
    // The longest the closing waits for its transition sound, from its start: the animation
    // and 200 ms more, so a transition whoosh (at most 0.4 s, begun with the animation) is
    // heard whole.
    static constexpr int32_t kTransitionSoundWaitMs = kTransitionTimeMs + 200;
    static constexpr int32_t kPenIndexNone = -1;
    static constexpr int32_t kNoSound = -1;

    Menu(int32_t sceneId, PackageId packageId);
    ~Menu() override;

    // --- Operations menus add -------------------------------------------------------------
    virtual void OnScrolling(bool scrolling);
    virtual Text* GetTitleText() { return nullptr; }
    virtual Component* GetTitleRightBarSprite() { return nullptr; }
    virtual bool HasAnimatedTransition() const { return true; }
    virtual void ShowClosingTransitionAnim();
    virtual void ShowOpeningTransitionAnim();
    virtual void PlayMenuTransitionSound(bool stopOthers);
    virtual void UpdateScrollbar() {}
    virtual bool IsAmbianceSoundLooping() const { return true; }

    // --- Scene operations -----------------------------------------------------------------
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void Resume() override;
    int32_t OnPenMsg(Component* sender, int32_t id, int32_t param) override;
    void Load() override;
    bool IsLoaded() const override;
    bool HasLoadFailed() const override;
    void GetEntryPoints() override;
    void Initialize() override;
    void StartOpeningAnims() override { ShowOpeningTransitionAnim(); }
    bool IsOpeningAnimsEnded() const override;
    void ReceiveFocus() override;
    void StartClosingAnims() override;
    bool IsClosingAnimsEnded() const override;
    void Unload() override;

    // --- Non-virtual ----------------------------------------------------------------------
    // The menu owns the scrollbar from here on (a previous one is deleted).
    void SetScrollbar(Scrollbar* scrollbar);
    Scrollbar* GetScrollbar() const { return mScrollbar; }
    void SetMenuTransitionSoundId(int32_t id) { mTransitionSound = id; }
    int32_t GetMenuTransitionSoundId() const { return mTransitionSound; }
    void SetAmbianceSoundId(int32_t id) { mAmbianceSound = id; }
    void SetScrollerVisibleHeightCut(int32_t cut) { mVisibleHeightCut = cut; }
    int32_t GetScrollerVisibleHeightCut() const { return mVisibleHeightCut; }
    // `elementsPrepared`: see ScrollerPenController.
    void SetPenController(Scroller* scroller, bool elementsPrepared = false);
    void ReleasePenController();
    ScrollerPenController* GetPenController() const { return mPenController; }
    void StartAnim(TimeSystem* ts);
    void StopAnim(TimeSystem* ts);
    void UpdateTitleAndRightBarPosition();

    bool IsScrolling() const { return mScrolling; }
    int32_t GetCapturedPen() const { return mCapturedPen; }
    int32_t GetOpeningEndTime() const { return mOpeningEndTime; }
    TimeSystem* GetOpeningAnimation() const { return mOpeningAnim; }
    TimeSystem* GetClosingAnimation() const { return mClosingAnim; }

protected:
    void SetOpeningEndTime(int32_t ms) { mOpeningEndTime = ms; }
    void SetAnimatedScroller(Scroller* scroller) { mAnimatedScroller = scroller; }
    Scroller* GetAnimatedScroller_() const { return mAnimatedScroller; }

private:
    void StartAmbiance();

    Scrollbar* mScrollbar = nullptr;
    Scroller* mAnimatedScroller = nullptr;
    Viewport* mTransitionViewport = nullptr;
    TimeSystem* mOpeningAnim = nullptr;
    TimeSystem* mClosingAnim = nullptr;
    int32_t mOpeningEndTime = kTransitionTimeMs;
    int32_t mAmbianceSound = kNoSound;
    // The global time when the closing began, when there was a global time then.
    int32_t mClosingStart = 0;
    bool mClosingTimed = false;
    int32_t mTransitionSound = SoundId::kRandomMenuTransition;
    ScrollerPenController* mPenController = nullptr;
    bool mScrolling = false;
    int8_t mCapturedPen = kPenIndexNone;
    int32_t mVisibleHeightCut = 0;
};
