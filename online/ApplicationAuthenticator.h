#pragma once

#include <cstdint>

#include "framework/String.h"
#include "online/ApplicationHTTPRequestListener.h"

// A named holder of a session token and a user id that is also a request listener: state 0
// not connected, 1 authenticated, 2 error. Main thread only.
class ApplicationAuthenticator : public ApplicationHTTPRequestListener {
public:
    enum State : int32_t { kNotConnected = 0, kAuthenticated = 1, kError = 2 };

    explicit ApplicationAuthenticator(const String& name) : mName(name) {}
    ~ApplicationAuthenticator() override = default;
    ApplicationAuthenticator(const ApplicationAuthenticator&) = delete;
    ApplicationAuthenticator& operator=(const ApplicationAuthenticator&) = delete;

    virtual void Connect() = 0;
    virtual const String& GetToken() const { return mToken; }
    virtual const String& GetUserId() const { return mUserId; }
    const String& GetName() const { return mName; }
    int32_t GetState() const { return mState; }

protected:
    String mName;
    String mToken;
    String mUserId;
    int32_t mState = kNotConnected;
};
