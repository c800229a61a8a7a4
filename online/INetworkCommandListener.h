#pragma once

#include <cstdint>

// Receives the command id of every game-server outcome (a reply's result, 163 to 168) and
// of every request that goes out (its request command, and 171 and 163 after a retry or
// a cancel). The network result controller is the listener in the game; it turns each id
// into popups and screens. Calls come on the main thread; a listener may send the next
// request from inside them.
class INetworkCommandListener {
public:
    virtual ~INetworkCommandListener() = default;
    virtual void OnCommand(int32_t command) = 0;
};
