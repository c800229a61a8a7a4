#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/TimeControlled.h"
#include "game/CommandIds.h"
#include "graphics/PixelFormat.h"
#include "songs/PackageIdsGenerated.h"

class BaseScene;
class Component;
class MetaPackage;
class Palette;
class Shape;
class Softkey;
class Sprite;
class TimeSystem;
class Viewport;

// A panel that slides up from the bottom edge over the current scene: a message, a message
// with an animated ellipsis (the request popup), or a message above a column of choices (a
// prompt). It draws on two packages of the game library: the frame shared by all kinds
// (panel, colours, header, emblem and the 268 ms open animation, played backwards to close)
// and a content package of its kind. While it is up it takes over the scene's two soft keys;
// when it has gone it hands its command when hidden back to the scene.
//
// States: 0 idle, 1 loading, 2 initialised, 3 opening, 4 shown, 5 closing, 6 hidden. The
// popup manager makes a popup active and calls Load; the popup advances from its own ticks
// in the global time (registered only while loading, opening, closing and, for the request
// popup, while its ellipsis moves) and calls back the manager and the scene.
//
// Failures: a popup whose packages cannot be loaded is released unshown, and the scene gets
// its soft keys, the focus and the command when hidden back, as if it had been dismissed; a
// popup cancelled while it loads (Cancel) is released unshown when its load ends, its command
// having gone to the scene when it was cancelled, never twice. Missing frame entries leave
// their part of the look out (no timer sequence: it opens and closes at once). Main thread
// only.
class Popup : public TimeControlled {
public:
    enum State : int32_t {
        kIdle = 0,
        kLoading = 1,
        kInitialised = 2,
        kOpening = 3,
        kShown = 4,
        kClosing = 5,
        kHidden = 6,
    };
    enum PopupSoundType : int32_t { kSelectSound = 0, kCancelSound = 1 };
    // Type 1 gives the second colour and palette (warnings), any other value the first.
    static constexpr int32_t kWarningType = 1;
    static constexpr PackageId kFramePackage = PackageIds::kPopupFrame;
    static constexpr PackageId kFontsPackage = PackageIds::kMenuFonts;
    static constexpr int32_t kOpenMs = 268;
    static constexpr int32_t kCloseFromMs = 267;
    static constexpr int32_t kScreenHeight = 480;
    static constexpr int32_t kContentMargin = 20;
    static constexpr int32_t kDefaultSelectCommand = CommandIds::cmdSelectAndHidePopup;
    static constexpr int32_t kDefaultClearCommand = CommandIds::cmdCancelAndHidePopup;

    Popup();
    // Unloads what it still holds.
    ~Popup() override;

    void OnTime(int32_t total, int32_t elapsed) override;

    // Starts showing (called by the manager once the scene and soft keys are set).
    virtual void Load();
    // Both packages held and loaded.
    virtual bool IsLoaded() const;
    virtual void GetEntryPoints();
    // A press on a selection that is cancelled sets it back to not selected; never consumed.
    virtual int32_t OnMsg(Component* sender, int32_t id, int32_t param);
    virtual void Unload();
    virtual void Show();
    virtual void Hide();
    virtual void Shown();
    virtual void Hidden();
    virtual bool IsShown() const;
    virtual void TakeFocus();
    virtual void InitAnim();
    virtual void StartOpeningAnims();
    virtual void StartClosingAnims();
    virtual bool IsTriggeredByStarKey() const { return false; }
    // Sound enabled and the parent scene is a menu.
    virtual bool IsSoundEnabled() const;
    virtual void InitializeContent() = 0;
    virtual int32_t GetPopupBottomOffset() const { return 53; }
    // The content package of the kind.
    virtual PackageId GetContentPackageId() const = 0;
    // The message, when the kind has one.
    virtual const String* GetMessage() const { return nullptr; }

    // Setters of the builder and the manager.
    void SetParentScene(BaseScene* scene) { mParent = scene; }
    void SetSoftKeys(Softkey* select, Softkey* clear) {
        mSelectKey = select;
        mClearKey = clear;
    }
    void DisableSound() { mSoundEnabled = false; }
    // The recycled request popup takes each description's sound flag afresh.
    void SetSoundEnabled(bool enabled) { mSoundEnabled = enabled; }
    // Command when hidden 0, soft-key commands 93 and 94 (recycles the request popup).
    void Reset();
    void SetType(int32_t type) { mType = type; }
    void SetVolatile(bool isVolatile) { mVolatile = isVolatile; }
    void SetCommandWhenHidden(int32_t command) { mCommandWhenHidden = command; }
    void SetCommandWhenShown(int32_t command) { mCommandWhenShown = command; }
    void SetSelectCommand(int32_t command) { mSelectCommand = command; }
    void SetClearCommand(int32_t command) { mClearCommand = command; }
    void SetSelectEnabled(bool enabled) { mSelectEnabled = enabled; }
    void SetClearEnabled(bool enabled) { mClearEnabled = enabled; }

    // Plays sound 0 for the cancel sound, 54 (a random menu pick) otherwise, when sound is
    // enabled.
    void PlaySound(PopupSoundType type);
    // Both soft keys: command 0, disabled.
    void ClearSoftKeys();
    // Both soft keys: the popup's commands and enabled flags.
    void UpdatePopupSoftKeys();
    // Hidden before it finished loading: it will be released unshown when the load ends.
    void Cancel() { mCancelled = true; }
    bool IsCancelled() const { return mCancelled; }

    int32_t GetState() const { return mState; }
    int32_t GetType() const { return mType; }
    bool IsVolatile() const { return mVolatile; }
    bool IsSoundFlagSet() const { return mSoundEnabled; }
    int32_t GetCommandWhenHidden() const { return mCommandWhenHidden; }
    int32_t GetCommandWhenShown() const { return mCommandWhenShown; }
    int32_t GetSelectCommand() const { return mSelectCommand; }
    int32_t GetClearCommand() const { return mClearCommand; }
    bool IsSelectEnabled() const { return mSelectEnabled; }
    bool IsClearEnabled() const { return mClearEnabled; }
    BaseScene* GetParentScene() const { return mParent; }
    Viewport* GetFrameViewport() const { return mFrame; }
    Viewport* GetContentViewport() const { return mContent; }
    Shape* GetBackground() const { return mBackground; }
    TimeSystem* GetTimerSequence() const { return mTimer; }

protected:
    // The layout shared by every kind, after the kind's content.
    void InitializeCommon();
    // State 2 and on to the opening animation.
    void Prepare();
    bool HasLoadFailed() const;
    // Releases the popup without showing it; `dismissed` gives the scene its soft keys, the
    // focus and the command when hidden back.
    void ReleaseUnshown(bool dismissed);
    // The popup manager releases the popup when it is its active one; otherwise it unloads.
    void ReleaseSelf();

    Viewport* mContent = nullptr;
    MetaPackage* mContentHandle = nullptr;
    Viewport* mFrame = nullptr;
    BaseScene* mParent = nullptr;
    MetaPackage* mFrameHandle = nullptr;
    int32_t mState = kIdle;
    Softkey* mSelectKey = nullptr;
    Softkey* mClearKey = nullptr;
    int32_t mCommandWhenHidden = 0;
    int32_t mCommandWhenShown = 0;
    int32_t mSelectCommand = kDefaultSelectCommand;
    int32_t mClearCommand = kDefaultClearCommand;
    bool mSelectEnabled = false;
    bool mClearEnabled = false;
    bool mSoundEnabled = true;
    int32_t mType = 2;
    bool mVolatile = false;
    bool mCancelled = false;
    Shape* mBackground = nullptr;
    Color888 mColours[2];
    Viewport* mArea = nullptr;
    Viewport* mOverlay = nullptr;
    Sprite* mEmblem = nullptr;
    Palette* mPalettes[2] = {};
    Sprite* mHeader = nullptr;
    TimeSystem* mTimer = nullptr;
};
