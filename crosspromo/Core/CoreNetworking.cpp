/*
 * Tracks the set-up state of the networking service and opens links. Core_NetworkingGotoURL passes
 * a URL to the platform's opener only after Core_IsWebURL accepts it, and it does not look at the
 * set-up state.
 */
#include "crosspromo/Core/CoreNetworking.h"

#include <cstdio>

#include "crosspromo/App/MoreGamesPlatform.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreMovie.h"

namespace moregames {

namespace {
bool gSetup = false;
bool gRequestOutstanding = false;
} // namespace

void Core_NetworkingSetup() {
    if (gSetup) {
        Core_FatalAlert("Core_NetworkingSetup: allready setup");
    }
    gSetup = true;
    gRequestOutstanding = false;
}

void Core_NetworkingCleanUp() {
    if (gRequestOutstanding) {
        Core_FatalAlert("Core_NetworkingCleanUp: Request in progress");
    }
    gSetup = false;
}

bool Core_NetworkingIsReady() {
    // Depends only on the outstanding flag, so it is also true before set-up.
    return !gRequestOutstanding;
}

bool Core_NetworkingIsSetup() {
    return gSetup;
}

bool Core_NetworkingGotoURL(const char* url) {
    if (!Core_IsWebURL(url)) {
        std::printf("Core_NetworkingGotoURL: refused %s\n", url != nullptr ? url : "(null)");
        return false;
    }
    return GetPlatform().OpenURL(url);
}

} // namespace moregames
