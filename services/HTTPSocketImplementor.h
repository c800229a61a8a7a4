#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "services/SocketImplementor.h"

// The phone's HTTP socket implementor: turns the calls of HTTPSocket into the plain
// IPhoneHTTPSocket_ functions, one phone handle per request.
//
// States: 0 idle (before the first Connect, after the reply was read to its end, after
// an orderly disconnect), 1 connecting (the previous phone handle was still registered
// with the read thread), 2 connected (request sent, reply being buffered), 3 error
// (connect failed, the stream failed, or a read on a closed handle; also while Connect
// runs). Recv returns a count, 0 when nothing is buffered yet, or -1 after which the state
// is 3; the end of the reply is seen in the Recv that empties the buffer, which turns the
// state to 0 and publishes the response code. While connected, GetResponseCode already
// answers the reply's status once its header arrived (-1 before).
//
// The scheme: a URL that starts with "http://" or "https://" (any case) is used as it
// stands; any other is taken as host and path and gets "https://" in front when `secure`
// is set, else "http://". A URL (or header field) with a character outside Latin-1 is
// refused rather than cut short: Connect then fails (state 3).
class HTTPSocketImplementor : public SocketImplementor {
public:
    enum RequestMethod : int32_t { kGet = 0, kPost = 1, kPut = 2 };

    HTTPSocketImplementor() = default;
    ~HTTPSocketImplementor() override;

    using SocketImplementor::Init;
    virtual void Init(const String& url, RequestMethod method, bool secure);
    virtual void ForceBlockingRead(bool) {}
    // The body length the reply's header announced, once it arrived while connected (one
    // beyond INT_MAX reads as INT_MAX); -1 before, when none was announced, or after the end.
    virtual int GetContentLength();
    virtual void Cancel() { Disconnect(false); }
    virtual int GetResponseCode() const;
    virtual void SetHeaderField(const String& name, const String& value);
    virtual void SetBodyContent(const signed char* data, int length);
    // A reply header field the client reads (Content-Range, ETag, Last-Modified), while the
    // reply is read and after it ended (whole or broken off); empty when it had none.
    virtual String GetHeader(String name);

    int Connect() override;
    int Recv(signed char* buffer, int offset, int length) override;
    int Send(const signed char*, int, int) override { return -1; }
    void Disconnect(bool error) override;

    // The URL the request goes to, scheme included.
    const String& GetRequestURL() const { return mRequestURL; }
    // Times the reply had to wait for room in the phone handle's buffer.
    int GetPauseCount() const;

private:
    String mRequestURL;
    void* mPhoneHandle = nullptr;
    RequestMethod mMethod = kGet;
    int32_t mResponseCode = -1;
    // What the reply said once it ended: those header fields, lower-case name and value.
    std::vector<std::pair<std::string, std::string>> mEndFields;
    // Keeps the header fields of the reply that ends now (whole or broken off).
    void KeepEndFields();
};
