#pragma once

#include "services/VnMTServer.h"

// The content-server client the game uses: VnMTServer with the user-id setter and the
// recognition of a JSON reply at the start of a download. Created once through GetInstance.
class VnMTXServer : public VnMTServer {
public:
    // The one client, created as a VnMTXServer on first use.
    static VnMTXServer* GetInstance();

    // The position just after `{"` when the data begins with those two characters, else -1
    // (also for fewer than two bytes).
    static int FindJSONStart(const signed char* data, int length);

private:
    VnMTXServer() = default;
};
