#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "services/VnMTProduct.h"
#include "services/VnMTRequest.h"

class BlJsonObject;

// The content server's current API, as the client speaks it: the URL of each request kind
// and the reading of its JSON reply.
//
// URLs: the base URL (config "MTServerURL") and the kind's path, then (except for the event
// batch, kind 21, a POST with no query) "?hwId=3685&apiVer=..." and the kind's parameters.
// Every parameter value is percent-encoded on its own (UTF-8, reserved characters included),
// so no value can add or change a parameter; names, "?", "&" and "=" stay as they are.
//
// Replies: a JSON object with the number "resultCode". 0 is accepted and read by kind (the
// user id "uid"; the catalogue "productData", an array of objects whose numbers, strings
// and booleans become product records merged into the client's list); the codes -10003 to
// -10007 and -30004, -30005, -30006, -30008 become errors 17 to 25. Anything else (no JSON
// object, no numeric "resultCode", another code, a member of the wrong type, a product
// member that is null, an array or an object, a number too large for its field) gives error
// 5; products read before the fault stay listed. A download reply is the archive itself
// unless its start looked like a JSON object. Main thread only, but for Read, which reads a
// reply off the client on any thread (the client reads a catalogue on a thread of its own).
class VnMTXRequest : public VnMTRequest {
public:
    explicit VnMTXRequest(VnMTServer* client);
    ~VnMTXRequest() override;

    // Prepares a request of a kind (a user-id step first when the client has no user id).
    // The value is kept for the older URL scheme only.
    void Init(RequestType kind, int id, int value, bool saveOnDisk, const String* text);

    void SetRequestURL() override;
    String GetRequestNameStr() const override;
    virtual void AddStringParamToURL(const String& name, const String& value);
    virtual void AddBoolParamToURL(const String& name, bool value);
    virtual void AddLongParamToURL(const String& name, long value);

    // What a reply says, read off the client.
    struct Reading {
        int32_t result = kNoError; // the RequestError value
        bool hasUserId = false;    // a user-id reply's "uid"
        int32_t userId = 0;
        // A catalogue's product records in the reply's order (the records of one id not yet
        // merged), up to the fault when the result is not 0.
        std::vector<std::unique_ptr<VnMTProduct>> products;
        // Records made while the reply was read that it does not list in the end (an earlier
        // "productData", or a reply that failed after them): left to the reading's owner.
        std::vector<std::unique_ptr<VnMTProduct>> dropped;
    };

    // Reads a complete reply; 0 when accepted, else the RequestError value.
    int32_t ProcessReceivedData(const signed char* data, int length);
    // Reads a complete JSON reply of a kind: its result code, a user id, a catalogue's records
    // (made with the client's field-name table and game-code prefix given here). It touches
    // nothing but what it returns, so it may run on any thread.
    static Reading Read(RequestType kind, const signed char* data, int length,
                        const String* fieldNames, const char16_t* prefix, int32_t prefixLength);
    // Takes a reading's user id into the request and the client; its result.
    int32_t TakeUserId(const Reading& reading);
    // Set by the transaction when a download's reply begins like a JSON object.
    void SetReplyIsJSON(bool json) { mReplyIsJSON = json; }
    bool IsReplyJSON() const { return mReplyIsJSON; }
    const String& GetUserId() const { return mUserId; }

    // The server's result code translated (0 stays 0; unknown codes give 5).
    static int32_t TranslateResultCode(int32_t resultCode);

    static constexpr const char16_t* kHardwareId = u"3685";

private:
    static int32_t ReadUserId(const BlJsonObject& reply, Reading& reading);

    String mHardwareId;
    String mTypeFilter;
    String mVersion;
    String mUserId;
    bool mReplyIsJSON = false;
};
