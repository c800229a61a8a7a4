#pragma once

#include <cstdint>

#include "online/ApplicationAuthenticator.h"

class HTTPMessage;

// The logged-in player's social-network session (session key and user id) and the signed
// REST request URLs of the methods the game uses. Every URL is
//   https://<REST host>/restserver.php?<parameters sorted by name>&sig=<signature>
// where the signature is the MD5 (32 lower-case hex digits) of every "name=value" in that
// order, unencoded and unseparated, followed by the application secret. Each text value is
// signed over the same UTF-8 bytes that are sent percent-encoded, so accented text verifies.
// The application key, the secret and the REST host are settings (empty by default); the
// secret is never sent, logged or stored. Id values ("uid", "uids", "to_ids", "target_id")
// keep only ids of decimal digits, so an id from a reply cannot add parameters. Each URL
// carries a call id taken from the real-time clock, strictly increasing per authenticator.
// The URLs hold the session key: never log them. The builders cannot fail: an unset key,
// secret or host simply stands empty and the server answers. Main thread only.
class FacebookAuthenticator : public ApplicationAuthenticator {
public:
    // The test account is kept and never read or sent.
    FacebookAuthenticator(const String& testEmail, const String& testPassword);
    ~FacebookAuthenticator() override;

    // Stores the session; state 1 with a token, else 2 (the user id is stored either way).
    void Authenticated(const String& token, const String& userId);
    void Connect() override {}
    virtual void Disconnect() { mState = kNotConnected; }
    void ApplicationRequestError() override { mState = kError; }
    void AnswerReceived(HTTPMessage* message, const String& answer) override;
    // Reads a login reply ("auth_login_response" with "session_key" and "uid").
    void ParseResponse(const String& answer);

    String GetFriendsRequestString(const String& sessionKey, const String& userId);
    String GetInviteFriendsRequestString(const String& sessionKey, const String& recipientIds,
                                         const String& notification);
    String GetUsersInfoRequestString(const String& sessionKey, const String& userIds);
    // `permission` is a number of VnFacebookConnect's extended permissions.
    String GetHasAppPermissionRequestString(const String& sessionKey, const String& userId,
                                            int32_t permission);
    String GetPublishStreamRequestString(const String& sessionKey, const String& message,
                                         const String& attachment, const String& actionLinks,
                                         const String& targetId);

    // The settings the requests are signed and sent with (tests set them directly).
    void SetApplication(const String& key, const String& secret, const String& restHost);
    int64_t GetLastCallId() const { return mLastCallId; }
    // The next call id is above this one (tests fix the ids with it).
    void SetLastCallId(int64_t callId) { mLastCallId = callId; }

private:
    struct Parameter;
    String BuildRequest(const String& method, const String& sessionKey, Parameter* own,
                        int ownCount);

    String mTestEmail;
    String mTestPassword;
    HTTPMessage* mLoginMessage = nullptr;
    String mKey;
    String mSecret;
    String mHost;
    int64_t mLastCallId = 0;
};
