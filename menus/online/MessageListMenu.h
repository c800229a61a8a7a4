#pragma once

#include <cstdint>

#include "menus/lists/ListMenu.h"

class CircuitInboxMessage;
class Scroller;
class Selection;
class Selector;

// The online inbox: co-op results (category 0) and invitations (category 1), each in its own
// scroller under its own sorter, one MessageListSelection per message in inbox order, and a
// delete-all button. Choosing a message first has the names of its players who are not
// friends downloaded from the social network (a waiting popup meanwhile), then marks it read
// and opens its screen; with every player a friend it opens at once. Delete all asks first and
// sends every result id, then every invitation id. The category survives visits (saved in the
// settings only when it changed). The inbox index of the message being named is checked
// against the inbox when the names arrive: a message the inbox no longer holds is not opened.
// Main thread only.
class MessageListMenu : public ListMenu {
public:
    enum MessageCategory : int32_t { kResults = 0, kInvitations = 1 };
    static constexpr int32_t kNoPending = -1;

    MessageListMenu(int32_t sceneId, PackageId packageId);

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void SerializeObjects(TransitionContext context) override;
    void UpdateScrollbar() override;

    void UpdateSorterLeftRightCaptions(int32_t) override {}
    void UpdateSelections() override;
    Scroller* GetHeaderScroller() override { return mScrollers[mCategory]; }
    Scroller* GetScrollerFromIndex(int32_t index) override;
    TimeSystem* GetBackgroundAnimationTimeSystem() override;
    TimeSystem* GetSorterArrowsAnimationTimeSystem() override;

    void UpdateResultsSelections();
    void UpdateInviteSelections();
    void UpdateCurrentSorterComponents();
    void UpdateDeleteAllSelection();
    String GetFacebookIdsForRequest(const CircuitInboxMessage& message) const;
    void DeleteAll();

    int32_t GetCategory() const { return mCategory; }
    int32_t GetPendingIndex() const { return mPending; }

private:
    // Opens the message of the pushed row in the category's scroller; false when the row is
    // not one of it.
    bool OpenPushedMessage(int32_t category, int32_t namedCommand);
    // Names the players of the pending message and opens it.
    void OpenPendingMessage(int32_t category);
    CircuitInboxMessage* MessageAt(int32_t category, int32_t index) const;
    // One row per message of the category, in inbox order.
    void AddRows(int32_t category);
    void Launch(CircuitInboxMessage& message);

    int32_t mCategory = kResults;
    Selector* mSorters[2] = {};
    Scroller* mScrollers[2] = {};
    Selection* mPushed = nullptr;
    int32_t mPending = kNoPending;
};
