/*
 * Forwards each picture-download callback, unchanged, to the friend record that embeds this
 * listener; the record decides what to keep and what to report.
 */
#include "online/FacebookFriendListener.h"

#include "online/FacebookFriendImpl.h"

void FacebookFriendListener::AnswerReceived(HTTPMessage* message, const String& answer) {
    mFriend.AnswerReceived(message, answer);
}

void FacebookFriendListener::RequestFailed(HTTPMessage* message, HTTPErrorType error) {
    mFriend.RequestFailed(message, error);
}

void FacebookFriendListener::AnswerReceivedBinary(HTTPMessage* message,
                                                  const Array<signed char>* bytes) {
    mFriend.AnswerReceivedBinary(message, bytes);
}

void FacebookFriendListener::ApplicationRequestError() {
    mFriend.ApplicationRequestError();
}
