/*
 * Turns a failed request into the game's reaction, deciding on whether the request may be retried
 * and on the error type.
 */
#include "online/ApplicationHTTPRequestListener.h"

#include "game/GameCommandHandler.h"
#include "online/HTTPMessage.h"

namespace {

constexpr int32_t kCancelAndHidePopup = 94;
constexpr int32_t kFacebookErrorNetworkProblem = 225;

} // namespace

void ApplicationHTTPRequestListener::RequestFailed(HTTPMessage* message, HTTPErrorType error) {
    OnRequestFailed(message != nullptr && message->CanRetry(), error);
}

void ApplicationHTTPRequestListener::OnRequestFailed(bool retryable, HTTPErrorType error) {
    if (error == kTimeout && retryable) {
        // With no command handler, a retryable time-out does nothing, and ApplicationRequestError
        // is not called either.
        if (GameCommandHandler* handler = GameCommandHandler::Get()) {
            handler->Execute(kCancelAndHidePopup);
            handler->Execute(kFacebookErrorNetworkProblem);
        }
        return;
    }
    ApplicationRequestError();
}
