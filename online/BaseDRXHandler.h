#pragma once

#include <cstdint>

#include "framework/String.h"
#include "online/IDRXHandler.h"

// The common reading of a reply: an "ERROR_EXT" reply goes to OnRecoverableError (168
// cmdNetworkError when that answers 0), an "ERROR" reply is 168, and every other reply
// goes to Process. A reply a handler cannot read is OnParsingError, 168.
class BaseDRXHandler : public IDRXHandler {
public:
    static constexpr int32_t kNetworkError = 168;

    int32_t Handle(const DRXDataResponse& reply) override;
    // The command for an "ERROR_EXT" reply, or 0 when the handler does not recover from
    // that error (the default).
    virtual int32_t OnRecoverableError(int32_t errorId, const String& message);
    // Reads a reply that is neither "ERROR_EXT" nor "ERROR".
    virtual int32_t Process(const DRXDataResponse& reply) = 0;

    int32_t OnErrorExternal(const DRXDataResponse& reply);
    int32_t OnParsingError(const DRXDataResponse& reply);
};
