#pragma once

#include <cstdint>
#include <memory>

#include "online/FacebookFriend.h"
#include "online/FacebookFriendListener.h"

class HTTPMessage;

// The working friend record: the picture address of the friends reply, downloaded on demand
// over http or https only (any other address counts as having no picture and is never
// fetched), at most kMaxPictureBytes, decoded by the framework's JPEG decoder (which refuses
// oversized or hostile images). Bytes that arrive while the picture is no longer wanted are
// dropped; bytes that do not decode leave no picture but still report 249. A failed download
// leaves the friend without a picture, so the next LoadProfilePicture tries again.
class FacebookFriendImpl : public FacebookFriend {
public:
    static constexpr int32_t kMaxPictureBytes = 256 * 1024;

    FacebookFriendImpl(const String& appId, const String& name, bool online, bool gameInstalled,
                       const String& pictureAddress);
    ~FacebookFriendImpl() override;

    void LoadProfilePicture() override;
    void UnloadProfilePicture() override;
    bool IsPictureWanted() const { return mPictureWanted; }
    bool IsDownloading() const { return mPictureRequest != nullptr; }

    // The download's callbacks (through the embedded listener).
    void AnswerReceived(HTTPMessage* message, const String& answer);
    void RequestFailed(HTTPMessage* message, HTTPRequestListener::HTTPErrorType error);
    void AnswerReceivedBinary(HTTPMessage* message, const Array<signed char>* bytes);
    void ApplicationRequestError();

    // Whether an address may be downloaded: "http://" or "https://" followed by a host.
    static bool IsDownloadableAddress(const String& address);
    // Pictures decoded and not yet freed, in all records and rows (benchmarks, tests).
    static int32_t GetLivePictureCount();

private:
    void ReleaseRequest();

    std::unique_ptr<HTTPMessage> mPictureRequest;
    FacebookFriendListener mListener;
    bool mPictureWanted = false;
};
