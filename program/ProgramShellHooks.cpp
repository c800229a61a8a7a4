#include "program/ProgramShellHooks.h"

#include "host/ShellHooks.h"
#include "program/MoreGamesBridge.h"
#include "services/HTTPSocket.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnBrowser.h"
#include "services/VnConnectionManager.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMailClient.h"
#include "services/VnPushNotificationManager.h"

namespace {

bool StartServices() {
    HTTPSocket::ApplyTrustedAuthoritySetting();
    return IPhoneHTTPSocket_StartReadThread();
}

void StopServices() {
    VnConnectionManager::DestroyInstance();
    VnBrowser::DestroyInstance();
    IPhoneHTTPSocket_StopReadThread();
}

bool TakeTouch(int64_t touchId, int phase, float x, float y) {
    // While the more-games screen is up its window takes the touches.
    return IPhoneMoreGames_Touch(touchId, phase, x, y);
}

void ReleaseManagers() {
    VnMailClient::Destroy();
    VnPushNotificationManager::DestroyInstance();
}

} // namespace

void InstallProgramShellHooks() {
    ShellHooks hooks;
    hooks.tidyDataFolder = &VnMTContentStoreClient::TidyDataFolder;
    hooks.startServices = &StartServices;
    hooks.stopServices = &StopServices;
    hooks.takeTouch = &TakeTouch;
    hooks.releaseManagers = &ReleaseManagers;
    SetShellHooks(hooks);
}
