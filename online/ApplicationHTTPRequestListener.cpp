#include "online/ApplicationHTTPRequestListener.h"

#include "online/HTTPMessage.h"
#include "online/NetworkUtils.h"

namespace {

constexpr int32_t kCancelAndHidePopup = 94;
constexpr int32_t kFacebookErrorNetworkProblem = 225;

} // namespace

void ApplicationHTTPRequestListener::RequestFailed(HTTPMessage* message, HTTPErrorType error) {
    OnRequestFailed(message != nullptr && message->CanRetry(), error);
}

void ApplicationHTTPRequestListener::OnRequestFailed(bool retryable, HTTPErrorType error) {
    if (error == kTimeout && retryable) {
        NetworkUtils::ExecuteCommand(kCancelAndHidePopup);
        NetworkUtils::ExecuteCommand(kFacebookErrorNetworkProblem);
        return;
    }
    ApplicationRequestError();
}
