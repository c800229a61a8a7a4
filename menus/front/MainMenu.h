#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "menus/lists/ScrollerMenu.h"

class Text;
class TimeSystem;
class Viewport;
class VnNodeAnimation;

// The first menu of the game: the mode rows of its scroller (package entry 3) over an animated
// 3D background, the song-pack store row with its new-pack label, and the push badge.
// Showing it ends any session (the current session kind becomes -1 and the local band
// disconnects) and from its first initialisation on allows the save files to be written; the
// scene entering over it saves the changed segments (SaveFiles while entering), and the first
// one, which comes in before writes are allowed, saves every record once it has allowed them.
//
// Package 0x1a8035: 3 the mode scroller, 4 the highlight animation (restarted when a mode row
// becomes selected), 5 the badge viewport, 6 the background animation, 7 the background view
// (redrawn every tick), 8 to 15 the node animations of the 3D background. Missing or
// mistyped entries are left out (no animation, no badge), never used as another kind.
//
// Rows: 9 local multiplayer (the unavailable look, subtype 4, when this device has no
// peer-to-peer link; still selectable), 30 the store, -33 the more-games screen. The command
// of every row goes to the command handler. Main thread only.
class MainMenu : public SelectableScrollerMenu {
public:
    static constexpr int32_t kAnimationCount = 8;
    static constexpr int32_t kMultiplayerCommand = CommandIds::cmdGotoMenuMultiplayerLive;
    static constexpr int32_t kStoreCommand = CommandIds::cmdGotoMusicStore;
    static constexpr int8_t kUnavailableSubtype = 4;
    // The popup text (package 0x80598086) of the start-up notice of a new profile for damaged
    // save files; that of a file that cannot be read is SaveNotices::UnreadableMessage.
    static constexpr int32_t kProfileRestartedText = 66;
    // That of a data folder another program holds: nothing is saved, and how to play apart.
    static constexpr int32_t kFolderHeldText = 79;

    MainMenu(int32_t sceneId, PackageId packageId);
    ~MainMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t totalMs, int32_t elapsedMs) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    bool SaveFiles(TransitionContext context) override;

    // The row of the scroller carrying `command`, or null.
    Selection* FindRow(int32_t command) const;
    Text* GetNewPackLabel() const { return mNewPackLabel; }
    Viewport* GetBadgeViewport() const { return mBadge; }
    // Node animation i (0-7) of the background, or null.
    VnNodeAnimation* GetNodeAnimation(int32_t i) const {
        return i >= 0 && i < kAnimationCount ? mAnimations[i] : nullptr;
    }

private:
    void ShowBadge();
    void AddNewPackLabel();
    void ReleaseNewPackLabel();

    Viewport* mBackground = nullptr;
    VnNodeAnimation* mAnimations[kAnimationCount] = {};
    TimeSystem* mHighlight = nullptr;
    Viewport* mBadge = nullptr;
    TimeSystem* mBackgroundTime = nullptr;
    Text* mNewPackLabel = nullptr;
};
