#pragma once

#include "framework/String.h"

// A person the player knows: an id on the social network (decimal digits), a display name, an
// e-mail address (empty for social-network friends), whether the person is online now, and
// whether the person has an account on the game server, with that account's id (empty until
// the game server has looked the person up). Plain data; main thread only.
class Contact {
public:
    Contact(const String& appId, const String& name, const String& defaultEmail, bool online,
            bool gameInstalled);
    virtual ~Contact() = default;
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    virtual const String& GetAppId() const { return mAppId; }
    virtual const String& GetName() const { return mName; }
    virtual const String& GetDefaultEmail() const { return mDefaultEmail; }
    virtual bool IsOnline() const { return mOnline; }
    virtual bool HasGameInstalled() const { return mGameInstalled; }
    // Orders by name without regard to letter case (a-z and the accented Latin-1 letters are
    // upper-cased first), then code unit by code unit: negative when this name sorts first,
    // 0 when equal, positive after.
    virtual int CompareTo(const Contact& other) const;

    const String& GetUniqueId() const { return mUniqueId; }
    void SetUniqueId(const String& accountId) { mUniqueId = accountId; }
    void SetGameInstalled(bool installed) { mGameInstalled = installed; }

private:
    String mAppId;
    String mName;
    String mDefaultEmail;
    bool mOnline;
    bool mGameInstalled;
    String mUniqueId;
};
