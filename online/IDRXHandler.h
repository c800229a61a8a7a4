#pragma once

#include <cstdint>

class DRXDataResponse;

// Turns one game-server reply into the command id of its outcome. The client makes one for
// the kind of each request (DRXHandlerFactory) and owns it. Handlers keep no state of their
// own; what they learn goes into the game's records.
class IDRXHandler {
public:
    virtual ~IDRXHandler() = default;
    virtual int32_t Handle(const DRXDataResponse& reply) = 0;
};
