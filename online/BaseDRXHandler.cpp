/*
 * Maps a reply to a command number: the subclass may recover from external errors, plain errors
 * and unreadable replies become the network-error command, and every other reply goes to Process.
 */
#include "online/BaseDRXHandler.h"

#include "online/DRXDataResponse.h"

int32_t BaseDRXHandler::Handle(const DRXDataResponse& reply) {
    if (reply.IsErrorExternal()) {
        return OnErrorExternal(reply);
    }
    if (reply.IsError()) {
        return kNetworkError;
    }
    return Process(reply);
}

int32_t BaseDRXHandler::OnRecoverableError(int32_t, const String&) {
    return 0;
}

int32_t BaseDRXHandler::OnErrorExternal(const DRXDataResponse& reply) {
    const int32_t command = OnRecoverableError(reply.GetErrorId(), reply.GetErrorMsg());
    return command != 0 ? command : kNetworkError;
}

int32_t BaseDRXHandler::OnParsingError(const DRXDataResponse&) {
    return kNetworkError;
}
