#pragma once

#include "online/BaseDRXHandler.h"

// The handler of a request kind without a reading of its own: every reply is 168.
class DRXDefaultHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override { return OnParsingError(reply); }
};
