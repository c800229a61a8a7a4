#pragma once

#include <cstdint>

class IDRXHandler;

// Makes the reply handler of a request kind; the caller owns it. Until a kind has a reader
// of its own it gets a DRXDefaultHandler (every reply 168).
class DRXHandlerFactory {
public:
    static IDRXHandler* Create(int32_t request);
};
