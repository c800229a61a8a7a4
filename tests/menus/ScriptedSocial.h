/*
 * Serves the friends list a test sets, through the social manager's accessors, from two parallel
 * lists that SetFriends fills in the same order: the test's table of people and one friend object
 * per person. Every index-based accessor checks the index against the friend objects and then
 * reads the table, which holds only because both lists have the same length. Until SetFriends is
 * called the list is empty and counts as not loaded. Each request command is recorded, and every
 * command except the friends download also goes on to the base manager. Name lookups and invites
 * are kept in the public fields for the test to read.
 */
#pragma once

// The working social-network manager with its friends list given by the test instead of
// downloaded: every other part (the scene it forwards to, the results it hides and passes on)
// is the real one. Friends' pictures have no address (nothing to download). Requests that
// would reach the social network are recorded: the friends download (answered as loaded when
// the test asks), users' names (answered from the test's table) and notifications.

#include <memory>
#include <string>
#include <vector>

#include "game/CommandIds.h"
#include "game/FacebookFriend.h"
#include "online/FacebookManagerImpl.h"

namespace onlineworld {

// Picture loads and unloads only count the calls, so nothing is fetched and a test can compare the
// two counts.
class ScriptedFriend : public FacebookFriend {
public:
    ScriptedFriend(const String& appId, const String& name, bool gameInstalled)
        : FacebookFriend(appId, name, false, gameInstalled, String()) {}
    void LoadProfilePicture() override { ++loads; }
    void UnloadProfilePicture() override { ++unloads; }
    int loads = 0;
    int unloads = 0;
};

// One row of the test's table: the person at position i of the vector given to SetFriends is
// friend i in every accessor.
struct ScriptedPerson {
    std::u16string appId;
    std::u16string name;
    std::u16string accountId; // empty: does not play
};

class ScriptedSocialManager : public FacebookManagerImpl {
public:
    // Replaces the friends list (it counts as downloaded).
    void SetFriends(const std::vector<ScriptedPerson>& people) {
        // Replacing both lists destroys the earlier friend objects, so any pointer taken earlier
        // from GetFacebookFriend no longer points at a live friend.
        mPeople = people;
        mFriends.clear();
        for (const ScriptedPerson& p : people) {
            mFriends.push_back(std::make_unique<ScriptedFriend>(
                String(p.appId.c_str()), String(p.name.c_str()), !p.accountId.empty()));
        }
        loaded = true;
    }
    bool IsFriendsListLoaded() const override { return loaded; }
    int32_t GetFriendsCount() const override { return static_cast<int32_t>(mFriends.size()); }
    FacebookFriend* GetFacebookFriend(int32_t i) const override {
        return Valid(i) ? mFriends[static_cast<size_t>(i)].get() : nullptr;
    }
    String GetFriendName(int32_t i) const override { return Field(i, &ScriptedPerson::name); }
    String GetFriendAppId(int32_t i) const override { return Field(i, &ScriptedPerson::appId); }
    String GetFriendUniqueId(int32_t i) const override {
        return Field(i, &ScriptedPerson::accountId);
    }
    bool HasGameInstalledFriend(int32_t i) const override {
        return Valid(i) && !mPeople[static_cast<size_t>(i)].accountId.empty();
    }
    std::shared_ptr<Bitmap> GetFriendProfileBitmap(int32_t) override { return nullptr; }
    // People without an account are skipped and do not use up the maximum; for accounts "a", none,
    // "b", "c" and a maximum of 2 the result is "a, b". A maximum of zero or less gives an empty
    // list.
    String GetFacebookFriendsWithAppUniqueIdList(int32_t maximum) const override {
        std::u16string list;
        int32_t n = 0;
        for (const ScriptedPerson& p : mPeople) {
            if (!p.accountId.empty() && n < maximum) {
                // The post-increment makes the separator come before every entry except the first.
                list += (n++ > 0 ? u", " : u"") + p.accountId;
            }
        }
        return String(list.c_str());
    }
    bool IsFriend(const String& appId) const override { return Find(appId) >= 0; }
    String GetFriendName(const String& appId) const override {
        return Field(Find(appId), &ScriptedPerson::name);
    }
    String GetMyUserId() const override { return String(u"fb0"); }
    String GetMyUsername() const override { return String(u"Me"); }

    // The friends download is recorded but never forwarded, so the list changes only through
    // SetFriends or by setting loaded directly.
    void SendRequest(int32_t command) override {
        requests.push_back(command);
        if (command != CommandIds::cmdFacebookRequestDownloadFriends) {
            FacebookManagerImpl::SendRequest(command);
        }
    }
    // Nothing is downloaded: each id list is appended, but only the latest command is kept.
    void DownloadUsersInfo(int32_t command, const String& ids) override {
        usersInfo.push_back(std::u16string(ids.GetData(), static_cast<size_t>(ids.GetLength())));
        usersInfoCommand = command;
    }
    // Answers any id, whether it is in the table or not, with "name of " followed by the id.
    String GetUsernameFromId(const String& id) const override {
        return String((u"name of " + std::u16string(id.GetData())).c_str());
    }
    // The method is const, which is why the recording fields are mutable.
    void SendFacebookInvite(const String& ids, const String& text) const override {
        invites.push_back(std::u16string(ids.GetData(), static_cast<size_t>(ids.GetLength())));
        inviteText = std::u16string(text.GetData(), static_cast<size_t>(text.GetLength()));
    }

    bool loaded = false;
    std::vector<int32_t> requests;
    std::vector<std::u16string> usersInfo;
    int32_t usersInfoCommand = 0;
    mutable std::vector<std::u16string> invites;
    mutable std::u16string inviteText;

private:
    bool Valid(int32_t i) const { return i >= 0 && i < GetFriendsCount(); }
    // The member pointer picks the column. An index out of range, including the -1 that Find
    // returns, gives an empty String.
    String Field(int32_t i, std::u16string ScriptedPerson::*field) const {
        return Valid(i) ? String((mPeople[static_cast<size_t>(i)].*field).c_str()) : String();
    }
    // A linear search where the first match wins when app ids repeat; -1 when the id is absent.
    int32_t Find(const String& appId) const {
        for (size_t i = 0; i < mPeople.size(); ++i) {
            if (String(mPeople[i].appId.c_str()) == appId) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    std::vector<ScriptedPerson> mPeople;
    std::vector<std::unique_ptr<ScriptedFriend>> mFriends;
};

} // namespace onlineworld
