#pragma once

#include <cstdint>

#include "menus/lists/SelectorMenu.h"

class Component;
class IndexedSprite;
class KeyFrameController;
class Text;
class TimeSystem;
class Viewport;

// The six progression rewards on a horizontal strip (package 0x1e003c) that slides and snaps:
// the current reward's slot stands at x 105; a drag moves the strip with the finger (only a
// touch that starts between y 79 and 447 drags) and lifting it snaps to the reward whose slot
// is nearest, (185 - strip x) / 160 clipped to 0 .. 5; the strip then eases there in 275 ms
// (a cubic ease-in computed without overflow however far the strip was dragged). Obtained
// rewards show their picture, rays and name; the description is text 194 + 2k for an
// obtained reward, text 207 for a locked one. The arrows hide at the ends.
//
// Entries: 3 the selector (its window, child 0, is the strip; one selection per reward:
// child 0 a viewport of the rays viewport and the icon, child 1 a viewport of the name), 4 the
// description, 5 the arrows (left, right), 6 the fade time system, 7 and 8 its fade-in and
// fade-out controllers, 9 to 14 the reward pictures.
class ProgressionMenu : public SelectorMenu {
public:
    static constexpr int32_t kRewardCount = 6;
    static constexpr int16_t kStripX = 105;
    static constexpr int16_t kSlotDistance = 160;
    static constexpr int16_t kOffsetBetweenRewards = 50;
    static constexpr int32_t kSlideMs = 275;
    static constexpr int16_t kTouchMinY = 79;
    static constexpr int16_t kTouchMaxY = 447;
    static constexpr int32_t kObtainedText = 194;
    static constexpr int32_t kLockedText = 207;

    ProgressionMenu(int32_t sceneId, PackageId packageId) : SelectorMenu(sceneId, packageId) {}

    // The reward a strip left at x snaps to.
    static int32_t SnapIndex(int32_t stripX, int32_t count);

    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnPenMsg(Component* sender, int32_t id, int32_t param) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    bool OnKeyUp(int32_t key) override;
    void OnScrolling(bool scrolling) override;

    void OnChangeSelector();
    int32_t GetCurrentReward() const { return mCurrent; }
    Viewport* GetStrip() const { return mStrip; }
    Text* GetDescription() const { return mDescription; }
    Viewport* GetArrows() const { return mArrows; }
    IndexedSprite* GetPicture(int32_t reward) const { return mPictures[reward]; }
    bool IsDragging() const { return mDragX != -1; }

private:
    void InitializeComponents();
    void UpdateRewardSelectionComponents();
    void UpdateRewardDescText();
    void UpdateArrows();
    void StopSliding();
    int32_t RewardCount() const;

    TimeSystem* mFade = nullptr;
    KeyFrameController* mFadeIn = nullptr;
    KeyFrameController* mFadeOut = nullptr;
    IndexedSprite* mPictures[kRewardCount] = {};
    Text* mDescription = nullptr;
    Viewport* mArrows = nullptr;
    Viewport* mStrip = nullptr;
    int32_t mCurrent = 0;
    int16_t mDragX = -1;
    int16_t mSlideStart = 0;
    int16_t mSlideTarget = 0;
    int32_t mSlideTime = 0;
};
