#pragma once

#include "framework/String.h"

// The listener of the HTTP request engine: exactly one of the three calls ends each
// request (none after a cancel). The calls come from the engine's tick on the main thread;
// a listener may start the next request from inside them.
class IHTTPListener {
public:
    virtual ~IHTTPListener() = default;
    // The request failed: no connection, a broken or empty reply, or an HTTP status
    // outside 200-299.
    virtual void OnError() = 0;
    // The whole reply body, one UTF-16 unit per byte (0-255), ending at its first 0 byte.
    virtual void OnReceive(String reply) = 0;
    // The connection or the whole reply took longer than the engine's time-out.
    virtual void OnTimeout() = 0;
};
