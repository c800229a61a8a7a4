#pragma once

#include <cstdint>

#include "menus/lists/ScrollerMenu.h"
#include "songs/PackageIdsGenerated.h"

class KeyFrameController;
class KeyFrameSequence;
class MetaPackage;
class TimeSystem;
class Viewport;
class VnNodeAnimation;

// A selectable scroller menu whose entries fly in when the screen opens, over an animated 3D
// decoration drawn with the depth buffer.
//
// The fly-in is data: four descriptors (entries 2 to 5 of the sub-menu animation package, one
// per group) each give a key-frame track of one channel of one child of every entry, with a
// stagger added per entry to every key but the first. At most seven entries are animated (the
// visible rows of a long list). The tracks run inside the menu's shared opening animation, and
// the opening only counts as ended when the last entry's last key has passed.
//
// The depth buffer of the main display context is on from Initialize to Unload. A list whose
// second row lies at the top (T1 = 0) animates the entries that fit instead of dividing by it.
// A missing package or descriptor leaves that part out. Main thread only.
class SubMenu : public SelectableScrollerMenu {
public:
    static constexpr uint32_t kAnimationPackage = packages::kSubMenuAnimation;
    static constexpr uint32_t kDecorationPackage = packages::kSubMenuDecoration;
    static constexpr int32_t kGroups = 4;
    static constexpr int32_t kMaxAnimated = 7;
    static constexpr int32_t kNodeAnimations = 6;
    static constexpr int32_t kFirstNodeAnimationEntry = 7;
    static constexpr int32_t kFirstKeyIndex = 5;

    SubMenu(int32_t sceneId, PackageId packageId) : SelectableScrollerMenu(sceneId, packageId) {}
    ~SubMenu() override;

    // The subclass's background animation and the scroller whose entries fly in.
    virtual TimeSystem* GetBackgroundAnimationTimeSystem() = 0;
    virtual Scroller* GetAnimatedScroller() = 0;

    void OnTime(int32_t total, int32_t delta) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    void CreateSelectorAnimation();
    void BuildAnimation(int32_t entry, int32_t group, int32_t count);
    void FlushAnimatedComponent();

    // The controller of an entry (null when that slot is not animated).
    KeyFrameController* GetAnimatedController(int32_t group, int32_t index) const {
        return mControllers[group][index];
    }
    // The number of entries that fly in (what the last CreateSelectorAnimation counted).
    int32_t GetAnimatedCount() const { return mAnimatedCount; }
    Viewport* GetDecorationViewport() const { return mDecoration; }

private:
    int32_t CountAnimatedEntries(const Scroller& scroller) const;

    KeyFrameController* mEntryController = nullptr;
    MetaPackage* mAnimationPackage = nullptr;
    KeyFrameSequence* mTracks[kGroups][kMaxAnimated] = {};
    KeyFrameController* mControllers[kGroups][kMaxAnimated] = {};
    TimeSystem* mBackground = nullptr;
    Viewport* mDecoration = nullptr;
    VnNodeAnimation* mNodeAnimations[kNodeAnimations] = {};
    int32_t mAnimatedCount = 0;
};
