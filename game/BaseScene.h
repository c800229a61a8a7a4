#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "game/BaseController.h"

class Component;
class MetaPackage;
class Package;
class Selection;
class Softkey;
class SubtypeHandler;
class View;
class Viewport;

// The base of every screen (splashes, menus, results screens, the game scenes). A scene is a
// controller, not a component: it owns a View (a viewport whose messages and ticks reach the
// scene) and fills it with the components of its resource package: entry 0 is the root
// viewport, entries 1 and 2 the select and clear soft keys, and a subclass reads its own
// entries from 3 on with the package's next-entry getter.
//
// The scene transition controller drives every scene through the same virtual lifecycle (Load
// and IsLoaded, SaveFiles, CreateView, GetEntryPoints, Initialize, OnInitialized, the opening
// animations, ReceiveFocus; later OnTransitionStart, SerializeObjects, the closing animations,
// OnStartUnloading, SaveFiles, Unload and DeleteView); a scene may run the cycle many times.
// It writes the scene's transition state (0 to 9, 6 active). The scene stack and the
// controller keep the scene alive by reference count; the last RemoveRef calls OnDelete and
// releases the scene (handed back to a package that owns it, else deleted).
//
// Messages reaching the view are routed in a fixed order: the subtype handler sees focus,
// selection, enabled, pushed and attach messages first; an active popup is offered every
// message; then pen messages, keys (with the cheat entry first, then the scene's key hooks,
// then the soft keys' pushed looks for keys 5 and 6), released selections (their command),
// focus on text-field selections, video end, mail result, a popup waiting (46) or hidden
// before it showed (47); whatever is left goes to the social-network manager in a social
// scene.
//
// Failures: a package that cannot be loaded (missing, damaged, no game library) is reported
// by HasLoadFailed; a package whose entries are not of the expected kinds gives no root or no
// soft keys, and the scene then initialises without them. Main thread only.
class BaseScene : public BaseController {
public:
    enum Flag : int32_t {
        kSplash = 1,
        kMenu = 2,
        kGameScene = 4,
        kNoLoadingIndicator = 0x20,
        kSocialScene = 0x40,
    };
    enum TransitionContext : int32_t { kEntering = 0, kLeaving = 1 };
    static constexpr int32_t kActiveState = 6;
    static constexpr int32_t kRootEntry = 0;
    static constexpr int32_t kSelectSoftkeyEntry = 1;
    static constexpr int32_t kClearSoftkeyEntry = 2;
    static constexpr int32_t kFirstOwnEntry = 3;
    // Component messages of the popup manager (another id space than the commands).
    static constexpr int32_t kPopupWaitingMsg = 46;
    static constexpr int32_t kPopupHiddenBeforeShownMsg = 47;
    // Label frames of the clear soft key beside a text field.
    static constexpr int32_t kClearLabelFrameText = 3;
    static constexpr int32_t kClearLabelFrameEmpty = 4;

    BaseScene(int32_t sceneId, PackageId packageId);
    // Destroys both soft keys; a view, package or subtype handler still held is released.
    ~BaseScene() override;

    // One reference more.
    void AddRef() { ++mRefCount; }
    // One reference less; at 0 or below, OnDelete and the scene is released.
    void RemoveRef();
    int32_t GetRefCount() const { return mRefCount; }

    int32_t GetSceneId() const { return mSceneId; }
    PackageId GetPackageId() const { return mPackageId; }
    int32_t GetFlags() const { return mFlags; }
    bool HasFlag(int32_t flag) const { return (mFlags & flag) != 0; }
    int32_t GetTransitionState() const { return mTransitionState; }
    void SetTransitionState(int32_t state) { mTransitionState = state; }

    // The two links of the scene list (the scene below, the scene above), null while the
    // scene is not on the stack.
    BaseScene* GetSceneBelow() const { return mBelow; }
    BaseScene* GetSceneAbove() const { return mAbove; }
    void SetSceneLinks(BaseScene* below, BaseScene* above) {
        mBelow = below;
        mAbove = above;
    }

    // --- Virtual operations --------------------------------------------------------------
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t, int32_t) override {}
    // Attaches the view to the application object.
    virtual void AttachScene();
    // Shows the loading indicator, or hides it with the no-loading-indicator flag.
    virtual void OnStartUnloading();
    // Hides the loading indicator.
    virtual void OnInitialized();
    // The popup manager's closing popup is hidden at once, and the local band is told.
    virtual void Suspend();
    virtual void Resume() {}
    virtual int32_t OnPenMsg(Component* sender, int32_t id, int32_t param);
    virtual void OnTransitionStart(bool) {}
    // A social scene offers the command to the social-network manager first; otherwise the
    // game's command handler executes it. Non-zero: handled.
    virtual int32_t OnCommand(int32_t command);
    virtual void StopScrolling() {}
    // Asks the game library for the package (once) and keeps the handle.
    virtual void Load();
    virtual bool IsLoaded() const;
    // Whether a requested package cannot be had: no library, a missing or damaged package.
    virtual bool HasLoadFailed() const;
    // Root component from entry 0; the entry cursor at 3; a new subtype handler.
    virtual void GetEntryPoints();
    virtual void CreateView();
    // Releases the view (detached first) and forgets it.
    virtual void DeleteView();
    virtual void Initialize();
    virtual void StartOpeningAnims() {}
    virtual bool IsOpeningAnimsEnded() const { return true; }
    // The view takes the focus and pen input is switched on.
    virtual void ReceiveFocus();
    virtual void StartClosingAnims() {}
    virtual bool IsClosingAnimsEnded() const { return true; }
    virtual void Unload();
    // Writes the save file; true when done.
    virtual bool SaveFiles(TransitionContext) { return true; }
    // Copies the records the screen changed into their save segments (nothing by default).
    virtual void SerializeObjects(TransitionContext) {}
    // The soft keys come back from the popup manager and the scene takes the focus.
    virtual void OnPopupHidden();
    virtual bool OnKeyDown(int32_t) { return false; }
    virtual bool OnKeyUp(int32_t) { return false; }
    virtual bool OnKeyDownOrRepeat(int32_t) { return false; }
    virtual bool OnPenDown(Component*, int8_t, int16_t, int16_t) { return false; }
    virtual bool OnPenMove(Component*, int8_t, int16_t, int16_t) { return false; }
    virtual bool OnPenUp(Component*, int8_t, int16_t, int16_t) { return false; }
    virtual void OnVideoEnd() {}
    // Called once, just before the scene is destroyed.
    virtual void OnDelete() {}

    // --- Non-virtual operations ----------------------------------------------------------
    // Attaches the view to a parent (null detaches); nothing without a view.
    void SetViewport(Viewport* parent);
    // A popup's viewport goes in front of the root (of the view when there is no root) and
    // is shown; the soft keys are parked over it: command 0, in front, disabled, the clear
    // key on label frame 4.
    void InsertPopupViewport(Viewport* popup);
    // Soft-key setters; each tells the popup manager, which keeps the latest setting for when
    // the popups are gone.
    void SoftkeySelectSetEnabled(bool enabled);
    void SoftkeySelectSetCommand(int32_t command);
    void SoftkeyClearSetEnabled(bool enabled);
    void SoftkeyClearSetCommand(int32_t command);
    void OnSubtypeChange(Selection* selection);
    int32_t OnKeyMsg(Component* sender, int32_t id, int32_t key);

    View* GetView() const { return mView; }
    Viewport* GetRootComponent() const { return mRoot; }
    MetaPackage* GetPackageHandle() const { return mHandle; }
    Package* GetPackage() const { return mPackage; }
    Softkey* GetSelectSoftkey() const { return mSelectSoftkey; }
    Softkey* GetClearSoftkey() const { return mClearSoftkey; }
    SubtypeHandler* GetSubtypeHandler() const { return mSubtypeHandler; }

protected:
    void AddFlags(int32_t flags) { mFlags |= flags; }
    void SetFlags(int32_t flags) { mFlags = flags; }

private:
    void OnTextFieldFocus(Component* sender);
    void ReleasePackage();

    PackageId mPackageId;
    View* mView = nullptr;
    MetaPackage* mHandle = nullptr;
    Package* mPackage = nullptr;
    Viewport* mRoot = nullptr;
    Softkey* mSelectSoftkey = nullptr;
    Softkey* mClearSoftkey = nullptr;
    int32_t mSceneId;
    int32_t mTransitionState = 0;
    int32_t mRefCount = 0;
    int32_t mFlags = 0;
    BaseScene* mBelow = nullptr;
    BaseScene* mAbove = nullptr;
    SubtypeHandler* mSubtypeHandler = nullptr;
    bool mLoadRequested = false;
};
