#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/CommandIds.h"
#include "menus/lists/ListMenu.h"

class Bitmap;
class IndexedSprite;
class Selection;
class Selector;
class String;
class Text;

// The friends who also play, 50 to a page, to choose up to three of them for a private party.
// Each row shows the friend's profile picture, name and check mark; the player's choice goes
// into the current private-party session on the select soft key (command 8), in listed
// order. Pictures are loaded per page (a page first drops every listed friend's picture) and
// a page popup waits for them (cleared by the player, or closed when all arrived). Friends
// already in the session start ticked; the chosen count counts only ticked friends of the
// list, and a fourth is refused with a message. Row commands (251 + i) and page changes are
// checked against the list. Main thread only.
class FriendsListMenu : public ListMenu {
public:
    static constexpr int32_t kPageSize = 50;
    static constexpr int32_t kMaxChosen = 3;
    static constexpr int32_t kFirstRowCommand = CommandIds::cmdFirstSongCommand;

    FriendsListMenu(int32_t sceneId, PackageId packageId);
    ~FriendsListMenu() override;

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    void UpdateScrollbar() override;

    void UpdateSorterLeftRightCaptions(int32_t) override {}
    void UpdateSelections() override;
    Scroller* GetHeaderScroller() override { return mScroller; }
    Scroller* GetScrollerFromIndex(int32_t) override { return mScroller; }
    TimeSystem* GetBackgroundAnimationTimeSystem() override;
    TimeSystem* GetSorterArrowsAnimationTimeSystem() override;

    virtual void AddEmptyMessage();
    virtual void AddFriendSelectionToScroller(Scroller* scroller, const String& name,
                                              Bitmap* picture, bool chosen);
    virtual void GetSpecificEntryPoints();
    virtual void InitializePlayerSelectedFromSession();
    virtual void InitializeSelections();
    virtual void RemoveSelections();
    virtual void UpdateSorterCaption();
    virtual void UpdateSorterArrows();
    virtual void UpdateSoftkeys();

    void ShowLoadingPagePopup();
    void AddFriendInPrivateParty(int32_t row);
    void UpdateVisual();
    void UpdatePictureProfiles();

    int32_t GetPageCount() const { return mPageCount; }
    int32_t GetCurrentPage() const { return mCurrentPage; }
    int32_t GetChosenCount() const { return mChosenCount; }
    int32_t GetListedCount() const { return mListedCount; }
    bool IsChosen(int32_t listed) const;
    Text* GetPageCaption() const { return mPageCaption; }
    IndexedSprite* GetArrow(bool next) const { return next ? mNextArrow : mPreviousArrow; }
    bool IsPagePopupShown() const { return mPagePopupShown; }

    // The package entries of a concrete list.
    struct Entries {
        int32_t scroller, defaultPicture, frame, caption, previous, next, previousArrow, nextArrow,
            background, sorterArrows;
    };

protected:
    FriendsListMenu(int32_t sceneId, PackageId packageId, const Entries& entries);
    // The friend (index in the social-network list) at a listed position, or -1.
    int32_t ListedFriend(int32_t listed) const;
    // Lists a friend (index in the social-network list) at the end of the list.
    void AddListed(int32_t friendIndex) {
        mListed[static_cast<size_t>(mListedCount++)] = friendIndex;
    }
    void SetPageCountFromListed() { mPageCount = (mListedCount - 1) / kPageSize + 1; }
    // Flips the tick of the row at `row` of the current page (its listed position checked);
    // false when the row is not one of the page.
    bool FlipRow(int32_t row);
    std::vector<uint8_t>& Chosen() { return mChosen; }
    void SetChosenCount(int32_t count) { mChosenCount = count; }
    int32_t FirstOfPage() const { return (mCurrentPage - 1) * kPageSize; }
    int32_t EndOfPage() const;

private:
    void LoadPage();

    Scroller* mScroller = nullptr;
    int32_t mPageCount = 1;
    int32_t mCurrentPage = 1;
    int32_t mChosenCount = 0;
    std::vector<int32_t> mListed;
    std::vector<uint8_t> mChosen;
    int32_t mListedCount = 0;
    Bitmap* mDefaultPicture = nullptr;
    Bitmap* mFrame = nullptr;
    Text* mPageCaption = nullptr;
    Selection* mPrevious = nullptr;
    Selection* mNext = nullptr;
    IndexedSprite* mPreviousArrow = nullptr;
    IndexedSprite* mNextArrow = nullptr;
    Entries mEntries;
    bool mPagePopupShown = false;
};
