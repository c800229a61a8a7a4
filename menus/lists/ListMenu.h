#pragma once

#include <cstdint>

#include "menus/band/MenuMultiplayerLiveSynchronized.h"

class Scroller;
class TimeSystem;

// A sortable list screen: a header scroller (the sorter with its captions and arrows), one or
// more vertical scrollers of rows (ListMenuSelection), a background animation and an animation
// of the sorter arrows, both owned from GetEntryPoints to Unload. The concrete list fills the
// rows and sorts them.
//
// Focus moving onto a row that is already selected is swallowed; a row changing its selected
// state restacks the header rows. A row scroller's content viewport holds one selected row
// (62 pixels) and as many unselected rows (23) as fit. Unload deletes every row (OnDelete,
// then freed) and empties the row scrollers.
class ListMenu : public MenuMultiplayerLiveSynchronized {
public:
    static constexpr int32_t kVisibleHeightCut = 28;

    ListMenu(int32_t sceneId, PackageId packageId);
    ~ListMenu() override;

    virtual void UpdateSorterLeftRightCaptions(int32_t sortIndex) = 0;
    virtual void UpdateSelections() = 0;
    virtual Scroller* GetHeaderScroller() = 0;
    virtual Scroller* GetScrollerFromIndex(int32_t index) = 0;
    virtual TimeSystem* GetBackgroundAnimationTimeSystem() = 0;
    virtual TimeSystem* GetSorterArrowsAnimationTimeSystem() = 0;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;

    void UpdateSelectionsPosition();
    void InitializeVSelector(int32_t index);

    int32_t GetRowScrollerCount() const { return mRowScrollerCount; }

protected:
    void SetRowScrollerCount(int32_t count) { mRowScrollerCount = count; }

private:
    void ReleaseAnimations();

    int32_t mRowScrollerCount = 0;
    TimeSystem* mBackground = nullptr;
    TimeSystem* mSorterArrows = nullptr;
};
