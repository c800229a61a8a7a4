#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/String.h"
#include "online/ApplicationHTTPRequestListener.h"

class HTTPMessage;

// Turns social-network user ids into display names with one signed "users.getInfo" request:
// ids are queued, posted once, and the reply's users (at most as many as were posted, in
// reply order) are kept as (name, id) pairs; then the command given at construction goes to
// the social-network manager. A user without a name gets the menus' "unknown" text (menu
// text 3). A reply without its root still reports, with no user. An empty queue sends and
// reports nothing. A failed request (time-out, connection, status, size) hides the popup and
// reports 225, so a login or a list waiting on the names always ends.
class FacebookUsersDownloadManager : public ApplicationHTTPRequestListener {
public:
    explicit FacebookUsersDownloadManager(int32_t command);
    ~FacebookUsersDownloadManager() override;
    FacebookUsersDownloadManager(const FacebookUsersDownloadManager&) = delete;
    FacebookUsersDownloadManager& operator=(const FacebookUsersDownloadManager&) = delete;

    void EnqueueFacebookUser(const String& id);
    void PostEnqueuedFacebookUsers();
    int32_t GetUsersDownloadedCount() const { return mDownloaded; }
    // Index i in 0..downloaded-1 (callers check).
    const String& GetUsername(int32_t i) const { return mNames[static_cast<size_t>(i)]; }
    const String& GetUserId(int32_t i) const { return mIds[static_cast<size_t>(i)]; }
    int32_t GetPostedCount() const { return mPosted; }
    bool IsAnswered() const { return mAnswered; }
    void CancelRequest();
    void ClearFacebookUsersList();
    // Reads a users reply into the names and ids (at most as many as were posted); a reply
    // without "users_getInfo_response" changes nothing.
    void ReadUsers(const String& answer);
    // Makes room for `count` posted ids without sending them (tests and fuzzing).
    void SetPostedCount(int32_t count);

    void AnswerReceived(HTTPMessage* message, const String& answer) override;
    void RequestFailed(HTTPMessage* message, HTTPErrorType error) override;
    // The failures the base does not report itself (all but a time-out): 94, then 225.
    void ApplicationRequestError() override;

private:
    std::unique_ptr<std::vector<String>> mQueue;
    int32_t mCommand;
    std::unique_ptr<HTTPMessage> mRequest;
    bool mAnswered = false;
    std::vector<String> mNames;
    std::vector<String> mIds;
    int32_t mPosted = 0;
    int32_t mDownloaded = 0;
};
