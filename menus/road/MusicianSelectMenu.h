#pragma once

#include "game/TWNetworkGameState.h"
#include "menus/lists/ScrollerMenu.h"
#include "songs/PackageIdsGenerated.h"

class Bitmap;
class Component;
class IndexedSprite;
class ScrollerPenController;
class Selection;
class Sprite;
class Text;
class TextTickerView;
class Texture;
class MeshNode;
class SkinnedMeshNode;
class TimeSystem;
class Viewport;

// The screen on which the player picks the instrument, then the difficulty, for the song of
// the current session. Four instrument rows in a fixed order (bass 66, guitar 67, drums 68,
// vocals 69) stand below the musicians; choosing a row opens the difficulty list beside it
// (easy 70, medium 71, hard 72); choosing the selected row again gives it up and closes the
// list. A difficulty stores instrument and difficulty in the session and runs command 75 (an
// invitation that must validate its instrument sends the validation request instead).
//
// While a song ranking is being chosen the instrument rows ask the game server for that
// ranking and never open the difficulty list. In a band game the choices go through the
// leader: an instrument is only taken locally when message 72 names this device, and every
// device runs 75 once message 73 shows that no connected player lacks a difficulty.
//
// Rows whose instrument is not in the session's mask are disabled (overlay shown, disabled
// font). The musicians stand in a 3D view (entry 11, redrawn every tick) moved by the node
// animation of entry 7; their figures are the band members of package 0x1f803f (skinned
// meshes 14, 17, 20, 23 and meshes 8-11). In a leaderboard session the figures wear that
// package's textures (skinned meshes 4-7, meshes 0-3) and the header sprites take the scene's
// leaderboard bitmaps until Unload puts the previous ones back. Missing package entries are
// skipped. Main thread only.
class MusicianSelectMenu : public SelectableScrollerMenu {
public:
    static constexpr int32_t kInstrumentAssignedMsg = TWNetworkGameState::kNoticeInstrumentAssigned;
    static constexpr int32_t kDifficultyAssignedMsg = TWNetworkGameState::kNoticeDifficultyChanged;
    static constexpr int32_t kAmbianceSound = 53;
    static constexpr int32_t kMysteryText = 78;
    static constexpr int32_t kRowCount = 4;
    static constexpr int32_t kDifficultyRowCount = 3;
    static constexpr int32_t kFigureCount = 4;
    // Fonts of the shared menu package.
    static constexpr int32_t kSelectedScoreFont = MenuFontsEntries::kMusicianScoreSelected;
    static constexpr int32_t kScoreFont = MenuFontsEntries::kMusicianScore;
    static constexpr int32_t kSelectedNameFont = MenuFontsEntries::kMusicianNameSelected;
    static constexpr int32_t kNameFont = MenuFontsEntries::kMusicianName;
    static constexpr int32_t kDisabledNameFont = MenuFontsEntries::kMusicianNameDisabled;
    static constexpr int32_t kLocalDeviceFont = MenuFontsEntries::kMusicianLocalDevice;
    static constexpr int32_t kOtherDeviceFont = MenuFontsEntries::kMusicianOtherDevice;

    MusicianSelectMenu(int32_t sceneId, PackageId packageId);
    ~MusicianSelectMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnPenMsg(Component* sender, int32_t id, int32_t param) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    // The instrument rows in order and the difficulty rows; null where the package has none.
    Selection* GetInstrumentRow(int32_t row) const;
    Selection* GetDifficultyRow(int32_t row) const;
    // Band member c (0-3) of the characters package as a skinned mesh, or null.
    SkinnedMeshNode* GetFigure(int32_t c) const {
        return c >= 0 && c < kFigureCount ? mFigures[c] : nullptr;
    }
    // The same member as a plain mesh, or null.
    MeshNode* GetFigureMesh(int32_t c) const {
        return c >= 0 && c < kFigureCount ? mFigureMeshes[c] : nullptr;
    }
    TimeSystem* GetMusiciansAnimation() const { return mMusiciansAnim; }
    Viewport* GetDifficultyList() const;
    int32_t GetChosenInstrument() const { return mInstrument; }
    Text* GetCaptionText() const { return mCaption; }
    // The difficulty list's width for the language (the constants table's value).
    static int32_t GetDifficultyWidth();

private:
    static bool IsLiveSession();
    static bool IsChoosingRanking();
    void SelectInstrument(int32_t instrument);
    void ShowDifficultySelectMenu();
    void HideDifficultySelectMenu();
    void StopDifficultyAnims();
    void UpdateInstrumentAvailability();
    void UpdateDifficulty();
    void UpdateInstrumentLabels(Selection* row, bool selected);
    void UpdateEnabledLook(Selection* row);
    void ResizeDifficulty();
    void ChangeToLeaderBoardsAppearance();
    void RestoreAppearance();
    // Each figure node with the characters package entry of its leaderboard texture.
    template <class F> void ForEachFigureNode(F visit) const;
    void SetCaption();

    Viewport* mMusiciansView = nullptr;
    Text* mCaption = nullptr;
    Viewport* mCaptionView = nullptr;
    TextTickerView* mTicker = nullptr;
    TimeSystem* mOpenAnim = nullptr;
    TimeSystem* mCloseAnim = nullptr;
    TimeSystem* mSwitchAnim = nullptr;
    // The time system of the musicians' node animation.
    TimeSystem* mMusiciansAnim = nullptr;
    SkinnedMeshNode* mFigures[kFigureCount] = {};
    MeshNode* mFigureMeshes[kFigureCount] = {};
    Selection* mSelectedRow = nullptr;
    Selection* mSelectedDifficulty = nullptr;
    Scroller* mDifficultyList = nullptr;
    ScrollerPenController* mDifficultyPen = nullptr;
    int32_t mInstrument = -1;
    // Header sprites and the bitmaps they had before the leaderboard look.
    Sprite* mLookSprites[3] = {nullptr, nullptr, nullptr};
    Bitmap* mLookBitmaps[3] = {nullptr, nullptr, nullptr};
    Bitmap* mSavedBitmaps[3] = {nullptr, nullptr, nullptr};
    // The figures' textures before the leaderboard look: skinned meshes, then meshes.
    Texture* mSavedTextures[2 * kFigureCount] = {};
    Viewport* mFrame = nullptr;
    Sprite* mFrameBars[2] = {nullptr, nullptr};
    Sprite* mFrameCaps[2] = {nullptr, nullptr};
    bool mRegistered = false;
    bool mLeaderboardLook = false;
};
