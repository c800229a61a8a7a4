#pragma once

#include <cstdint>

#include "framework/String.h"

// The base of the platform's socket implementors: the URL given to Init and the state
// value that the owner polls. The derived class does the work.
class SocketImplementor {
public:
    SocketImplementor() = default;
    SocketImplementor(const SocketImplementor&) = delete;
    SocketImplementor& operator=(const SocketImplementor&) = delete;
    virtual ~SocketImplementor() = default;

    // Stores the URL unchanged.
    virtual void Init(const String& url) { mURL = url; }
    virtual int Connect() = 0;
    virtual int Recv(signed char* buffer, int offset, int length) = 0;
    virtual int Send(const signed char* buffer, int offset, int length) = 0;
    virtual void Disconnect(bool error) = 0;
    virtual int32_t GetState() const { return mState; }
    virtual void SetConnectionTimeoutMs(long) {}

    const String& GetURL() const { return mURL; }

protected:
    String mURL;
    int32_t mState = 0;
};
