#pragma once

#include "online/HTTPRequestListener.h"

// The game's reaction to a failed social-network request: a time-out of a request that may
// be retried hides the waiting popup and reports the network problem (commands 94, then 225
// through the command handler); every other failure goes to the listener's own
// ApplicationRequestError.
class ApplicationHTTPRequestListener : public HTTPRequestListener {
public:
    void RequestFailed(HTTPMessage* message, HTTPErrorType error) override;
    virtual void ApplicationRequestError() = 0;

protected:
    // The same rule, decided on a retryable flag read before the request was released.
    void OnRequestFailed(bool retryable, HTTPErrorType error);
};
