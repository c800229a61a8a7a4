#pragma once

#include "online/ApplicationHTTPRequestListener.h"

class FacebookFriendImpl;

// Lives inside a friend record and hands the record's picture download callbacks to it;
// nothing else happens on a picture failure (no popup, no command).
class FacebookFriendListener : public ApplicationHTTPRequestListener {
public:
    explicit FacebookFriendListener(FacebookFriendImpl& owner) : mFriend(owner) {}
    void AnswerReceived(HTTPMessage* message, const String& answer) override;
    void RequestFailed(HTTPMessage* message, HTTPErrorType error) override;
    void AnswerReceivedBinary(HTTPMessage* message, const Array<signed char>* bytes) override;
    void ApplicationRequestError() override;

private:
    FacebookFriendImpl& mFriend;
};
