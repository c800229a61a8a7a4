#pragma once

#include <cstdint>
#include <memory>

#include "framework/String.h"
#include "services/HTTPSocketImplementor.h"

// The framework's HTTP client handle: one request at a time, driven from the main thread,
// never blocking, polled once per tick by its owner. Every operation but SetMode goes to
// the platform implementor (HTTPSocketImplementor gives the states, results and
// failures). Calling order: Init; any SetHeaderField and SetBodyContent; Connect (again
// while the state is 1); then each tick GetState, and Recv while it is 2, until the state
// is 0 (reply complete, GetResponseCode valid) or 3 (failed). A new Init reuses the
// handle for the next request. Time-outs belong to the owner.
class HTTPSocket {
public:
    // The config.txt key naming a PEM file of the certificate authorities that https peers
    // (the game server with DRX_SECURE, the social host) are verified against instead of the
    // system's; a relative path is taken from the bundle folder.
    static constexpr const char16_t* kTrustedAuthorityKey = u"TLS_CA_FILE";
    // Reads the key and hands its file to the HTTP layer for the requests made after the
    // call (without the key: the system's authorities). False, with a message on standard
    // error, when the key names a file that cannot be read or holds no certificate: the
    // setting still holds, so that https peers are refused rather than checked against the
    // system's authorities.
    static bool ApplyTrustedAuthoritySetting();

    enum RequestMethod : int32_t {
        kGet = HTTPSocketImplementor::kGet,
        kPost = HTTPSocketImplementor::kPost,
        kPut = HTTPSocketImplementor::kPut,
    };

    HTTPSocket();
    HTTPSocket(const HTTPSocket&) = delete;
    HTTPSocket& operator=(const HTTPSocket&) = delete;
    virtual ~HTTPSocket();

    virtual void Init(const String& url, RequestMethod method, bool secure);
    virtual int GetContentLength();
    virtual int Connect();
    virtual int Recv(signed char* buffer, int offset, int length);
    virtual int Send(const signed char* buffer, int offset, int length);
    virtual void Disconnect(bool error);
    virtual int32_t GetState() const;
    virtual void SetMode(int) {}
    virtual void SetConnectionTimeoutMs(long ms);
    virtual void ForceBlockingRead(bool force);
    virtual int GetResponseCode() const;
    virtual String GetHeader(String name);
    virtual void SetHeaderField(const String& name, const String& value);
    virtual void SetBodyContent(const signed char* data, int length);

    // The implementor (for the owner's Cancel and for tests).
    HTTPSocketImplementor& GetImplementor() { return *mImplementor; }

private:
    std::unique_ptr<HTTPSocketImplementor> mImplementor;
};
