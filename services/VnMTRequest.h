#pragma once

#include <cstdint>

#include "framework/String.h"

class VnMTServer;

// One request of the content-server client: its kind, product id and text, and the chain of
// steps it runs (a request that needs the user id first runs the user-id step, then the
// kind asked for). This base class builds the older URL scheme of path segments
// ("<base>getSize/productId/<id>/assetId/<value>/"); the client always builds the current
// API's VnMTXRequest, which replaces the URL and reads the replies. The client owns one
// request and reuses it. Main thread only.
class VnMTRequest {
public:
    enum RequestType : int32_t {
        kUserId = 1,
        kDownloadAsset = 2,
        kProductInfo = 3,
        kProductList = 4,
        kSingleProductInfo = 8,
        kProductSize = 9,
        kDescriptionPack = 10,
        kAllProductInfo = 11,
        kLastModifiedDate = 12,
        kDownloadDescriptionPack = 13,
        kUploadAsset = 14,
        kPushToken = 20,
        kLogEvents = 21,
    };

    // What ended a request (kept with the client's failure event).
    enum RequestError : int32_t {
        kNoError = 0,
        kConnectionFailed = 1, // the connection failed or the reply stream broke
        kTimeout = 2,          // no connection or no data in time
        kBusy = 3,             // refused: another request was running or a cancel was pending
        kFileError = 4,        // the download could not be written, opened or unpacked
        kBadReply = 5,         // an empty, malformed, refused or incomplete reply
        kPackRefused = 6,      // the downloaded pack's files were refused by the install filter:
                               // the same archive downloaded again would be refused alike
        kArchiveRefused = 7,   // the downloaded archive cannot be installed: it unpacks past its
                               // cap, holds too many entries, or names a file it may not; the
                               // same archive downloaded again would be refused alike
        // 17 to 25: the server's result codes, translated (VnMTXRequest).
        kFirstServerError = 17,
        kLastServerError = 25,
    };

    explicit VnMTRequest(VnMTServer* client);
    virtual ~VnMTRequest();
    VnMTRequest(const VnMTRequest&) = delete;
    VnMTRequest& operator=(const VnMTRequest&) = delete;

    // Rebuilds the URL of the current step.
    virtual void SetRequestURL();
    virtual void SetRequestDataToSend() {}
    // The path (or, in the older scheme, the name) of the current kind; empty when it has none.
    virtual String GetRequestNameStr() const;

    // Whether another step follows the current one, and the move to it.
    bool HasNextStep() const;
    void GoToNextStep();
    // A download (kind 2) whose archive goes to the client's file.
    bool SaveResultOnDisk() const;
    const String& GetRequestData() const { return mText; }
    const String& GetURL() const { return mURL; }
    RequestType GetKind() const { return mKind; }
    RequestType GetTargetKind() const { return mTargetKind; }
    int32_t GetId() const { return mId; }

protected:
    String mBaseURL;
    String mURL;
    int32_t mId = -1;
    int32_t mValue = 0;
    RequestType mKind = kUserId;
    String mDeviceId;
    String mSellId;
    String mText;
    VnMTServer* mClient;
    RequestType mChainKind = kUserId;
    RequestType mTargetKind = kUserId;
    bool mSaveOnDisk = false;
};
