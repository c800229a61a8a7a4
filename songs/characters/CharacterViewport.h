#pragma once

#include <cstdint>

#include "graphics/Viewport3D.h"
#include "songs/HeldPackage.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/characters/Character.h"
#include "songs/characters/CharacterAnimationController.h"

class GroupNode;
class MeshNode;

// A band member shown in a 3D view of its own: the member's skinned mesh playing a reaction
// chain, with an optional prop mesh beside it. The view's rectangle, eye and window come from
// one of four templates of the viewport package (0x2a0054: entry 0 the prop mesh, entry v + 1
// the template of view v).
//
// It goes through a screen's loading steps: Load (the viewport package, the member and the
// member's animation are requested), IsLoaded (all three in), GetEntryPoints, Initialize (the
// template applied, the scene built, the chain started, the view registered in the global
// time, where it redraws itself every tick) and Unload (the scene taken apart, the view out of
// the global time, every package given back). A template or prop missing from the package
// leaves the view's own settings, or no prop. The scene's nodes are the packages'; the view
// owns only its two groups. Main thread only.
class CharacterViewport : public Viewport3D {
public:
    enum ViewportId : int32_t { kTemplate0 = 0, kTemplate1 = 1, kTemplate2 = 2, kTemplate3 = 3 };
    static constexpr int32_t kTemplateCount = 4;
    static constexpr PackageId kPackageId = PackageIds::kCharacterViews;

    CharacterViewport();
    ~CharacterViewport() override;

    virtual void Load(int32_t characterId);
    virtual bool IsLoaded() const;
    // One of the three packages cannot be had: the member will never be shown.
    bool HasLoadFailed() const;
    virtual void GetEntryPoints();
    virtual void Initialize(int32_t viewportId, int32_t animationId, bool showProp);
    virtual void Unload();
    void OnTime(int32_t total, int32_t delta) override;

    int32_t GetCharacterId() const { return mCharacter.GetId(); }
    const Character& GetCharacter() const { return mCharacter; }
    CharacterAnimationController& GetController() { return mController; }
    GroupNode* GetRootGroup() const { return mRoot; }
    GroupNode* GetPropGroup() const { return mPropGroup; }
    MeshNode* GetPropMesh() const { return mProp; }

private:
    // Takes every node out of the two groups (nothing is deleted) and the scene off the view.
    void DetachScene();

    HeldPackage mPackage{kPackageId};
    MeshNode* mProp = nullptr;
    GroupNode* mRoot;
    GroupNode* mPropGroup;
    CharacterAnimationController mController;
    Character mCharacter;
};
