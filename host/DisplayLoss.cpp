#include "host/DisplayLoss.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace display_loss {
namespace {

std::atomic<bool> gLost{false};
int gConnection = -1;     // the display connection's socket
std::string gDisplayName; // as Xlib names it

void OnGraceOver(int) {
    static const char kText[] = "tarnwick: the game did not close after its display was lost\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(1);
}

// Notes the loss once: tells it, and bounds what the close may take.
void Lost() {
    if (gLost.exchange(true)) {
        return;
    }
    std::fprintf(stderr, "tarnwick: the connection to the display %s was lost: the game closes\n",
                 gDisplayName.c_str());
    struct sigaction action {};
    action.sa_handler = OnGraceOver;
    sigaction(SIGALRM, &action, nullptr);
    alarm(kGraceSeconds);
}

// Xlib's handler of a broken connection: it notes it and returns (Xlib's own ends the
// process).
int OnConnectionBroken(Display*) {
    Lost();
    return 0;
}

// Called after it: returning leaves the display marked broken, so that Xlib's later calls
// return at once.
void OnConnectionBrokenExit(Display*, void*) {
    Lost();
}

} // namespace

void Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return;
    }
    Display* display = info.info.x11.display;
    const char* name = DisplayString(display);
    gDisplayName = name != nullptr ? name : "";
    gConnection = ConnectionNumber(display);
    XSetIOErrorHandler(&OnConnectionBroken);
    XSetIOErrorExitHandler(display, &OnConnectionBrokenExit, nullptr);
}

bool IsLost() {
    if (gLost.load()) {
        return true;
    }
    // The server's end of the socket closed: the display is gone, whether or not a call has
    // met it yet (the GL driver's frame, written through the same connection, may not return
    // once it has: it is not asked to write another).
    if (gConnection >= 0) {
        pollfd connection{gConnection, POLLRDHUP, 0};
        if (::poll(&connection, 1, 0) == 1 &&
            (connection.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0) {
            Lost();
        }
    }
    return gLost.load();
}

} // namespace display_loss
