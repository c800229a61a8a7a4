#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "menus/lists/SelectorMenu.h"
#include "menus/tour/TourDataLoader.h"

class CharacterViewport;
class IndexedSprite;
class KeyFrameController;
class KeyFrameSequence;
class Text;
class TimeSystem;
class Viewport;

// The player's hub (scene 31, package 0x200040): a band room with two different band members,
// five entries with their icons and texts, the tour's stars and the player's fans. A swipe of
// more than 70 pixels over the room, a tap on an icon or the left and right keys move between
// the entries (a longer drag moves again after each further 71 pixels); the icons, texts and
// room slide in 500 ms, during which keys are ignored; tapping the current icon or the select
// key sends the entry's command (the selection's command in the package) with touches off
// until message -99. The hint and the entry text alternate every 2000 ms while idle. The star
// key shows the entry's tutorial. A social scene; ambiance sound 4.
class StudioMenu : public SelectorMenu {
public:
    static constexpr int32_t kEntries = 5;
    static constexpr int32_t kSwipeDistance = 70;
    static constexpr int32_t kTextStep = 320;
    static constexpr int32_t kIconAnimMs = 198;
    static constexpr int16_t kIconShift = 26;
    static constexpr int16_t kRestingIconY = 25;
    static constexpr int16_t kFirstIconX = 6;
    static constexpr int32_t kSlideMs = 500;
    static constexpr int32_t kHintSwapMs = 2000;
    static constexpr int32_t kBackgroundPositions[kEntries] = {0, 58, 159, 341, 582};
    static constexpr int32_t kSelectCommand = CommandIds::cmdStudioMenuSelect;
    static constexpr int32_t kInformationCommand = CommandIds::cmdGotoInformationPopup;
    static constexpr int32_t kPenOnMsg = -99;

    StudioMenu(int32_t sceneId, PackageId packageId);
    ~StudioMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnCommand(int32_t command) override;
    void Load() override;
    bool IsLoaded() const override;
    bool HasLoadFailed() const override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    bool OnKeyUp(int32_t key) override;
    bool OnPenDown(Component* sender, int8_t pen, int16_t x, int16_t y) override;
    bool OnPenMove(Component* sender, int8_t pen, int16_t x, int16_t y) override;
    bool OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) override;

    int32_t GetCurrentEntry() const { return mCurrent; }
    bool IsChangeAnimationRunning() const { return mChangeRunning; }
    int32_t GetCharacter(int32_t member) const { return mCharacterIds[member]; }
    Viewport* GetBackground() const { return mBackground; }
    Viewport* GetTextStrip() const { return mTextStrip; }
    Viewport* GetIconStrip() const { return mIconStrip; }
    Viewport* GetHint() const { return mHint; }
    IndexedSprite* GetIndicator() const { return mIndicator; }
    Text* GetStarsText() const;
    Text* GetPopularityText() const;
    int32_t GetEntryCommand(int32_t entry) const;

private:
    void UpdateStarsText();
    void UpdatePopularityText();
    void SetupBackgroundAnim();
    void SetupIconsAnim();
    void SetupTextAnim(bool unused);
    void StartSelectionChangeAnim(bool leftward);
    // Moves to `entry` (swipe and tap); false when it is out of range or already current.
    bool MoveTo(int32_t entry, bool fromTouch);
    void AfterMove(int32_t previous);
    bool IsChangeWithinSlide() const;
    void SendEntryCommand(int32_t entry);
    static void SetupSlide(KeyFrameSequence* track, Viewport* strip, int32_t target);

    int32_t mCurrent = 0;
    int32_t mPrevious = 0;
    int32_t mSwapTimer = 0;
    bool mChangeRunning = false;
    bool mHintNext = true;
    Viewport* mPopularity = nullptr;
    Viewport* mStars = nullptr;
    Viewport* mBackground = nullptr;
    Viewport* mTextStrip = nullptr;
    Viewport* mIconStrip = nullptr;
    TimeSystem* mBackgroundClock = nullptr;
    TimeSystem* mIconClock = nullptr;
    IndexedSprite* mIndicator = nullptr;
    KeyFrameSequence* mTextTrack = nullptr;
    KeyFrameSequence* mBackgroundTrack = nullptr;
    KeyFrameSequence* mFrameTracks[kEntries] = {};
    KeyFrameController* mIconControllers[kEntries] = {};
    Viewport* mHint = nullptr;
    KeyFrameSequence* mPositionTracks[kEntries] = {};
    int16_t mIconLeft[kEntries] = {};
    int16_t mIconShifted[kEntries] = {};
    CharacterViewport* mMembers[2] = {};
    int32_t mCharacterIds[2] = {-1, -1};
    int16_t mTouchX = -1;
    TourDataLoader mTour;
};
