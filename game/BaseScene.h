#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "game/BaseController.h"

// The base of every screen: its scene id and package id, its flags, its transition state
// (written by the scene transition controller; 6 is active) and its reference count (the
// scene stack and the transition controller each hold one; the last release destroys the
// scene, handing it back to a package that owns it). The lifecycle of loading, views, soft
// keys and message routing is not here yet: a scene answers its commands through the game's
// command handler (a social scene offers them to the social-network manager first) and
// handles no message itself.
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

    BaseScene(int32_t sceneId, PackageId packageId) : mPackageId(packageId), mSceneId(sceneId) {}
    ~BaseScene() override = default;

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

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    // The popup manager's closing popup is hidden at once, and the local band is told.
    virtual void Suspend();
    virtual void Resume() {}
    // A social scene offers the command to the social-network manager first; otherwise the
    // game's command handler executes it. Non-zero: handled.
    virtual int32_t OnCommand(int32_t command);
    // Copies the records the screen changed into their save segments (nothing by default).
    virtual void SerializeObjects(TransitionContext) {}
    // Called once, just before the scene is destroyed.
    virtual void OnDelete() {}

protected:
    void AddFlags(int32_t flags) { mFlags |= flags; }

private:
    PackageId mPackageId;
    int32_t mSceneId;
    int32_t mTransitionState = 0;
    int32_t mRefCount = 0;
    int32_t mFlags = 0;
    BaseScene* mBelow = nullptr;
    BaseScene* mAbove = nullptr;
};
