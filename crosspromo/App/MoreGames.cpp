/*
 * Runs one session of the more-games screen. MoreGames_Start refuses a second session, records the
 * host's callback, sets up the window, rendering, fonts, networking and resources, and installs
 * the carousel's buttons. When the required textures are missing, FailStart undoes all of this
 * instead. MoreGames_Simulate takes the window's controller and a frame time: it fades the view
 * in, runs a frame through MoreGames_Update, fades out after an exit request, then tears
 * everything down and sends the last event. File-level globals hold the session: gCallback marks
 * it as running, and gKeptUserData is what every event hands the host.
 */
#include "crosspromo/App/MoreGames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "crosspromo/App/MoreGamesCarousel.h"
#include "crosspromo/App/MoreGamesPlatform.h"
#include "crosspromo/App/MoreGamesResources.h"
#include "crosspromo/App/MoreGamesSession.h"
#include "crosspromo/App/MoreGamesWindowModule.h"
#include "crosspromo/Core/CoreEvents.h"
#include "crosspromo/Core/CoreFonts.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreMovie.h"
#include "crosspromo/Core/CoreNetworking.h"
#include "crosspromo/Core/CoreString.h"
#include "crosspromo/Core/CoreStringView.h"
#include "crosspromo/OpenGLSupport/CoreRender.h"
#include "crosspromo/OpenGLSupport/CoreTextures.h"

using namespace moregames;

namespace {

// Non-null exactly while a session runs. MoreGames_Start sets it and EndSession clears it;
// MoreGames_IsActive and the guards of Start and Stop read it.
MoreGames_EventCallback gCallback = nullptr;
// The pointer each callback receives. Any event sent with non-null data replaces it, so after
// event 10 it points at gProduct.
void* gKeptUserData = nullptr;
int16_t gContext = 0;
bool gOnline = false;
MoreGames_ProductRecord* gProduct = nullptr;
char* gPendingLink = nullptr;
// Counts every error event, also outside a session, so MoreGames_Start can tell whether loading
// already reported one.
uint32_t gErrorsSent = 0;

void ReleaseProduct() {
    if (gProduct != nullptr) {
        delete[] gProduct->title;
        delete[] gProduct->productText;
        Core_MemFree(gProduct);
        gProduct = nullptr;
        // The kept user data may be this record, since it was sent with event 10, so it is dropped
        // rather than left dangling. The host's start data is not restored.
        gKeptUserData = nullptr;
    }
}

// Ends a session: frees what the session holds. With keep (the immediate termination) the
// pending link is opened first and the window, which was never faded, is taken off screen;
// the application keeps running here, so everything else is released as well.
void CleanUp(bool keep) {
    ReleaseProduct();
    if (gPendingLink != nullptr) {
        Core_NetworkingGotoURL(gPendingLink);
        delete[] gPendingLink;
        gPendingLink = nullptr;
    }
    MoreGames_Window_MakeCurrent();
    if (keep) {
        if (MoreGames_AppEvents* view = MoreGames_Window_GetView()) {
            view->SetHidden(true);
        }
    }
    MoreGames_FreeButtons();
    if (Core_NetworkingIsSetup()) {
        Core_NetworkingCleanUp();
    }
    MoreGames_UnloadResources();
    MoreGames_ForgetTextures();
    Core_Rendering_Cleanup();
    Core_StringViewCleanup();
    Core_Fonts_Cleanup();
    crResetState();
    MoreGames_Window_Cleanup();
    Core_MemoryClose();
}

// The last event of a session: the callback is dropped first, so the host may start again
// from inside it.
void EndSession() {
    MoreGames_EventCallback callback = gCallback;
    void* data = gKeptUserData;
    gCallback = nullptr;
    gKeptUserData = nullptr;
    if (callback != nullptr) {
        callback(MoreGames_Event_Exited, data);
    }
}

// Used only after MoreGames_Start has set gCallback, so the host still gets Stopping and Exited,
// and the session slot is free again afterwards.
void FailStart() {
    MoreGames_Events_Send(MoreGames_Event_Stopping, nullptr);
    CleanUp(false);
    EndSession();
}

void MovieDone(Core_FileIOResult result) {
    if (result == Core_FileIO_Failure) {
        MoreGames_Events_Send(MoreGames_Event_Error, nullptr);
    }
    MoreGames_Events_Send(MoreGames_Event_MovieEnd, nullptr);
}

// Copies with new[] to match the delete[] of ReleaseProduct. An empty text yields a one-element
// array holding just the terminator.
char16_t* CopyUTF16(const char16_t* text) {
    const uint32_t n = Core_StrLen(text);
    auto* copy = new char16_t[n + 1];
    if (n > 0) {
        std::memcpy(copy, text, n * sizeof(char16_t));
    }
    copy[n] = 0;
    return copy;
}

char* CopyNarrow(const char* text) {
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    auto* copy = new char[n + 1];
    if (n > 0) {
        std::memcpy(copy, text, n);
    }
    copy[n] = 0;
    return copy;
}

} // namespace

void MoreGames_Events_Send(MoreGames_EventID event, void* data) {
    if (event == MoreGames_Event_Error) {
        ++gErrorsSent;
    }
    // E.g. Started sent with userData U keeps U, and later events sent with nullptr still deliver
    // U to the host.
    if (data != nullptr) {
        gKeptUserData = data;
    }
    if (gCallback != nullptr) {
        gCallback(event, gKeptUserData);
    }
}

int MoreGames_IsActive() {
    return gCallback != nullptr ? 1 : 0;
}

int MoreGames_Start(MoreGames_EventCallback callback, const char* dataPath, MoreGamesRect frame,
                    MoreGamesDeviceOrientation orientation, uint16_t options, int16_t context,
                    const char* language, void* userData) {
    // A null callback or a running session refuses the start without sending any event.
    if (callback == nullptr || gCallback != nullptr) {
        return 0;
    }
    // The callback is stored before Started is sent so that this event reaches the host. The kept
    // data is cleared so a null userData does not pass on an earlier session's pointer.
    gCallback = callback;
    gContext = context;
    gKeptUserData = nullptr;
    MoreGames_Events_Send(MoreGames_Event_Started, userData);

    MoreGames_ResetCarousel();
    gOnline = false;
    MoreGames_Window_Setup({frame.x, frame.y, frame.width, frame.height}, orientation);

    Core_InitHandler();
    Core_Rendering_Setup();
    Core_Fonts_Setup();
    Core_StringViewSetup();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Core_NetworkingSetup();
    // gOnline is set only here, so the play and info buttons follow the network state at the start
    // for the whole session.
    gOnline = Core_NetworkingIsReady();

    // E.g. if loading sent two errors for bad files and the textures are then missing, no third
    // error is sent; if loading sent none, one is sent.
    const uint32_t errorsBefore = gErrorsSent;
    if (!MoreGames_LoadResources(dataPath != nullptr ? dataPath : "", language, options)) {
        FailStart();
        return 0;
    }
    _Core_Texture* fallback = Core_GetTexture("default");
    _Core_Texture* glow = Core_GetTexture("glow");
    if (fallback == nullptr || glow == nullptr) {
        // Without its required textures the screen cannot show anything: the start fails
        // cleanly and the host goes on.
        std::printf("MoreGames_Start: error loading required textures\n");
        if (gErrorsSent == errorsBefore) {
            MoreGames_Events_Send(MoreGames_Event_Error, nullptr);
        }
        FailStart();
        return 0;
    }
    MoreGames_SetRequiredTextures(fallback, glow);
    MoreGames_SetupButtons();
    MoreGames_Window_Activate();
    return 1;
}

int MoreGames_Update(float duration) {
    if (!MoreGames_Resources_IsReady()) {
        return 0;
    }
    // Input is read and handled before the pictures and buttons are advanced, and the frame is
    // drawn and swapped last.
    Core_GetNextEvent();
    MoreGames_HandleEvents(duration);
    MoreGames_SimulateImages(duration);
    MoreGames_SimulateButtons(duration);
    MoreGames_Render();
    MoreGames_Window_SwapBuffers();
    return 0;
}

void MoreGames_Stop() {
    if (gCallback == nullptr || MoreGames_Window_GetController() == nullptr) {
        return;
    }
    MoreGames_Events_Send(MoreGames_Event_Stopping, nullptr);
    // false asks the window for the faded end; MoreGames_Terminate passes true for the immediate
    // one.
    MoreGames_Window_Deactivate(false);
}

namespace moregames {

// Unlike MoreGames_Stop it checks neither the session nor the controller, and it always sends
// Stopping.
void MoreGames_Terminate() {
    MoreGames_Events_Send(MoreGames_Event_Stopping, nullptr);
    MoreGames_Window_Deactivate(true);
}

void MoreGames_Simulate(MoreGames_Controller* controller, float duration) {
    MoreGames_AppEvents* view = controller->opAppEvents;
    if ((controller->uiStateFlags & kMoreGamesFinished) != 0) {
        controller->StopTimer();
        // Copied before CleanUp frees the controller. The host's context is restored only with
        // kOptionRestoreContext set and a non-null context to go back to.
        const PlatformContext saved = controller->oldContext;
        const bool restore =
            (MoreGames_GetOptionFlags() & kOptionRestoreContext) != 0 && !saved.IsNull();
        // After a requested exit the faded view is taken down here; otherwise CleanUp(true) hides
        // it. Both paths open any pending store link inside CleanUp.
        if ((controller->uiStateFlags & kMoreGamesExitRequested) != 0) {
            if (view != nullptr) {
                view->SetHidden(true);
                view->RemoveFromSuperview();
            }
            CleanUp(false);
        } else {
            CleanUp(true);
        }
        // The controller is gone now.
        if (restore && !GetPlatform().MakeCurrent(saved)) {
            MoreGames_Events_Send(MoreGames_Event_Error, nullptr);
        }
        EndSession();
        return;
    }
    if (view == nullptr) {
        return;
    }
    float alpha = view->GetAlpha();
    if ((controller->uiStateFlags & kMoreGamesExitRequested) != 0) {
        // Fades out at 5 per second: from alpha 1 with 0.05 s frames it reaches 0 after 4 frames,
        // which marks the session finished for the next call.
        alpha = alpha - 5.0f * duration;
        alpha = alpha > 0.0f ? alpha : 0.0f;
        view->SetAlpha(alpha);
        if (alpha == 0.0f) {
            controller->uiStateFlags |= kMoreGamesFinished;
        }
    } else if (alpha != 1.0f) {
        alpha = alpha + 4.0f * duration;
        view->SetAlpha(alpha < 1.0f ? alpha : 1.0f);
    } else if ((controller->uiStateFlags & kMoreGamesShown) == 0) {
        controller->uiStateFlags |= kMoreGamesShown;
        MoreGames_Events_Send(MoreGames_Event_Shown, nullptr);
    }
    Core_StringViewUpdate(view);
    MoreGames_Update(duration);
}

void MoreGames_ChooseStoreLink(uint32_t gameIndex) {
    const MoreGames_Entry* entry = MoreGames_GetEntry(gameIndex);
    if (entry == nullptr) {
        return;
    }
    ReleaseProduct();
    gProduct =
        static_cast<MoreGames_ProductRecord*>(Core_MemAlloc(sizeof(MoreGames_ProductRecord)));
    // When the record cannot be allocated, event 10 is skipped, but the link is still built and
    // the session still ends.
    if (gProduct != nullptr) {
        gProduct->title = CopyUTF16(entry->title);
        gProduct->productText = CopyNarrow(entry->productText);
        MoreGames_Events_Send(MoreGames_Event_StoreLink, gProduct);
    }
    // E.g. store URL S, device ID D and context -3 give S&UDID=D&ctx=-3. CleanUp opens this link
    // at the end of the session.
    const std::string link = std::string(entry->storeURL) +
                             "&UDID=" + GetPlatform().GetUniqueDeviceID() +
                             "&ctx=" + std::to_string(static_cast<int>(gContext));
    delete[] gPendingLink;
    gPendingLink = CopyNarrow(link.c_str());
    // A window that is not full screen fades out first; a full-screen one ends at once.
    if (!MoreGames_Window_IsFullScreen()) {
        MoreGames_Stop();
    } else {
        MoreGames_Terminate();
    }
}

void MoreGames_PlayMovieOf(uint32_t gameIndex) {
    const MoreGames_Entry* entry = MoreGames_GetEntry(gameIndex);
    if (entry == nullptr) {
        return;
    }
    const char* link = entry->movieLink;
    MoreGames_Events_Send(MoreGames_Event_MovieStart, nullptr);
    const char* extension = Core_GetFileExtension(link);
    // Only a non-empty link ending in .mov (in any letter case) and not starting with http is
    // played from the resources' movie folder. E.g. Trailer.MOV is local, while a link starting
    // with HTTP and an empty link both go to the HTTP player.
    if (link[0] != 0 && extension != nullptr && stricmp(extension, ".mov") == 0 &&
        strincmp(link, "http", 4) != 0) {
        const std::string path = std::string(MoreGames_Resources_MoviePath()) + link;
        Core_PlayMovie(path.c_str(), &MovieDone);
    } else {
        Core_PlayHttpMovie(link, &MovieDone);
    }
}

bool MoreGames_IsOnline() {
    return gOnline;
}

const char* MoreGames_GetPendingStoreLink() {
    return gPendingLink;
}

void* MoreGames_GetKeptUserData() {
    return gKeptUserData;
}

} // namespace moregames
