#pragma once

#include <cstdint>
#include <memory>

#include "framework/String.h"
#include "online/ApplicationHTTPRequestListener.h"

class Component;
class HTTPMessage;

// One wall post: first asks whether the application may publish ("users.hasAppPermission"),
// opens the permission dialog when it may not (a reply without the answer counts as not
// granted), and then sends the post; 238 when the post's reply has its root, 239 otherwise
// or when the dialog was cancelled. Failures stop both requests and end in the base rule
// (a time-out of the permission check hides the popup and reports 225). Main thread only.
class FacebookStreamManager : public ApplicationHTTPRequestListener {
public:
    FacebookStreamManager(const String& permissionUrl, const String& postUrl, int32_t postType);
    ~FacebookStreamManager() override;
    FacebookStreamManager(const FacebookStreamManager&) = delete;
    FacebookStreamManager& operator=(const FacebookStreamManager&) = delete;

    // The permission dialog's result (message -102 while waiting for it): true when taken.
    virtual bool OnMsg(Component* sender, int32_t id, int32_t parameter);
    void CancelRequest();
    bool IsWaitingForPermission() const { return mWaitingForPermission; }
    bool IsPosting() const { return mPostRequest != nullptr; }

    void AnswerReceived(HTTPMessage* message, const String& answer) override;
    void RequestFailed(HTTPMessage* message, HTTPErrorType error) override;
    void ApplicationRequestError() override;

    // Whether a permission reply grants it (its answer reads 1); no answer: not granted.
    static bool IsPermissionGranted(const String& answer);
    // Whether a post reply of that message type (24 or 23) has its root.
    static bool IsPosted(const String& answer, int32_t postType);
    // Fills a template's placeholder at its first occurrence only.
    static void ReplaceFirst(String& text, const String& placeholder, const String& value);

private:
    void StartPost();

    std::unique_ptr<HTTPMessage> mPermissionRequest;
    std::unique_ptr<HTTPMessage> mPostRequest;
    String mPostUrl;
    bool mWaitingForPermission = false;
    int32_t mPostType;
};
