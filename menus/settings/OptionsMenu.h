#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "game/SaveNotices.h"
#include "menus/lists/ScrollerMenu.h"

class CheckBox;
class Component;
class Selection;
class SliderBar;
class Text;

// The settings page (scene 22, package 0x1b8037): music and sound-effect volumes and the
// overdrive tilt on three bars of 16 positions, vibration on a check box (absent on a device
// that cannot vibrate), the social login or logout, and the package's other rows (the language
// menu -7, the reset prompt -48). Opened from the pause menu (the scene beneath has id 39) it
// leaves out the reset and logout rows, and they stay out. A touch on a bar's row, or up to 15
// pixels left of the bar, sets the bar from the pen; lifting it plays a sample of the new
// volume. Every change goes straight into the settings; leaving writes the settings segment
// and saves. A save that fails is told in a message popup and the screen leaves; the change
// stays in memory for the next save. The social network is not reachable yet: its login answers
// "not connected".
//
// Entries: 3 the rows' scroller, 5 the title, 6 the bar right of it, 7-11 the music,
// sound-effects, overdrive, vibration and social rows (each with its widget viewport as child
// 3), 12 the social caption, 13 and 14 the logged-out and logged-in captions, 15 the background
// animation.
class OptionsMenu : public ScrollerMenu {
public:
    static constexpr int32_t kPauseMenuSceneId = 39;
    static constexpr int32_t kToggleCommand = CommandIds::cmdToggleOnOff;
    static constexpr int32_t kLoginCommand = CommandIds::cmdFacebookOnPopupShownRequestLogin;
    static constexpr int32_t kLogoutCommand = CommandIds::cmdFacebookRequestLogout;
    static constexpr int32_t kResetCommand = CommandIds::cmdAddResetGamePromptPopup;
    static constexpr int32_t kNotConnectedCommand =
        CommandIds::cmdNetworkConnectionStatusNotAvailableError;
    static constexpr int16_t kBarRightMargin = 20;
    static constexpr int16_t kBarTouchSlack = 15;
    static constexpr int32_t kVibrationMs = 500;
    static constexpr int32_t kMusicSample = 17;
    static constexpr int32_t kEffectSample = 18;
    // The popup text (package 0x80598086) that begins the message of a save that failed on
    // leaving: the settings were not saved.
    static constexpr int32_t kSaveFailedText = SaveNotices::kSettingsNotSavedText;

    OptionsMenu(int32_t sceneId, PackageId packageId);
    ~OptionsMenu() override;

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    bool SaveFiles(TransitionContext context) override;
    void SerializeObjects(TransitionContext context) override;
    void OnPopupHidden() override;
    bool OnKeyDownOrRepeat(int32_t) override { return false; }
    bool OnPenDown(Component* sender, int8_t pen, int16_t x, int16_t y) override;
    bool OnPenMove(Component* sender, int8_t pen, int16_t x, int16_t y) override;
    bool OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) override;
    Text* GetTitleText() override { return mTitle; }
    Component* GetTitleRightBarSprite() override { return mRightBar; }

    SliderBar* GetMusicBar() const { return mMusicBar; }
    SliderBar* GetEffectsBar() const { return mEffectsBar; }
    SliderBar* GetOverdriveBar() const { return mOverdriveBar; }
    CheckBox* GetVibrationBox() const { return mVibrationBox; }
    Selection* GetSocialRow() const { return mSocialRow; }
    Text* GetSocialCaption() const { return mSocialCaption; }
    // Whether a row with the command is in the list.
    bool HasRowWithCommand(int32_t command) const;

private:
    bool IsOverPauseMenu() const;
    void UpdateFacebookSelection();
    bool OnSliderChange(int16_t x, int16_t y);
    void PlaceWidget(Component& widget, Selection* row, bool passThrough);

    Text* mTitle = nullptr;
    Component* mRightBar = nullptr;
    Selection* mMusicRow = nullptr;
    SliderBar* mMusicBar = nullptr;
    Selection* mEffectsRow = nullptr;
    SliderBar* mEffectsBar = nullptr;
    Selection* mOverdriveRow = nullptr;
    SliderBar* mOverdriveBar = nullptr;
    Selection* mVibrationRow = nullptr;
    CheckBox* mVibrationBox = nullptr;
    Selection* mSocialRow = nullptr;
    Text* mSocialCaption = nullptr;
};
