/*
 * Runs a headless X server and a window manager as child processes, so tests can open real
 * windows, find them, measure them and read back their pixels. Start checks that Xvfb, openbox and
 * xdotool are on PATH, launches Xvfb and learns its display number through a pipe. It then starts
 * openbox and waits until xdotool can query the desktop, returning an empty string on success and
 * a reason otherwise. X runs xdotool against the display named in mName, and WindowOf and SizeOf
 * build on it, while Capture reads pixels through Xlib directly. Stop, also run by the destructor,
 * ends the window manager before the server.
 */
#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace test {
namespace {

// Starts a helper process (the X server, the window manager) with its output dropped, on the
// given display; it dies with the test. `keep` stays open in it (-1: none).
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& display, int keep = -1) {
    // execv needs a null-terminated array of char pointers. The strings belong to arguments, which
    // stays alive for the whole call.
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // Every inherited descriptor above stderr is closed except keep: for keep 5, descriptors 3
        // to 4 and 6 upward are closed.
        if (keep >= 0) {
            ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
            ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
        } else {
            ::close_range(3, ~0U, 0);
        }
        // An empty display leaves DISPLAY as inherited; Xvfb is started this way because it picks
        // its own display.
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Signals the child, then reaps it. Setting pid to -1 makes repeat calls, such as Stop followed by
// the destructor, do nothing.
void End(pid_t& pid, int signal) {
    if (pid > 0) {
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

} // namespace

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH, the search falls back to /usr/bin and /bin.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // When start equals the size the loop runs once more: "a:b:" also tries an empty folder, which
    // resolves name against the current folder.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        // X_OK counts only files this process may execute.
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

// Both helpers get SIGTERM and are reaped, the window manager first.
void VirtualDisplay::Stop() {
    End(mWindowManager, SIGTERM);
    End(mServer, SIGTERM);
    mName.clear();
}

std::string VirtualDisplay::Start() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
        if (FindOnPath(tool).empty()) {
            return std::string(tool) +
                   " is not installed: no virtual display for real windows (scripts/deps.sh "
                   "installs it)";
        }
    }
    // The X server picks a free display and writes its number on the pipe when it is ready.
    int ready[2];
    // ready[0] is the parent's read end; ready[1] goes to Xvfb.
    if (::pipe(ready) != 0) {
        return "no pipe for the X server's display number";
    }
    // -displayfd names the descriptor Xvfb writes its chosen display number to. Passing ready[1]
    // as keep keeps that descriptor open through Spawn's closing of the others.
    mServer = Spawn({FindOnPath("Xvfb"), "-displayfd", std::to_string(ready[1]), "-screen", "0",
                     "1024x768x24", "-nolisten", "tcp"},
                    "", ready[1]);
    ::close(ready[1]);
    // The parent has closed its write end, so if Xvfb exits, the read sees end of file instead of
    // blocking.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    // Each byte waits up to 10 seconds. The loop ends at a newline, timeout, error or end of file,
    // so "1\n" gives number "1" and mName ":1".
    while (::poll(&wait, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    ::close(ready[0]);
    if (number.empty()) {
        return "the virtual X display (Xvfb) did not start here";
    }
    mName = ":" + number;
    mWindowManager = Spawn({FindOnPath("openbox")}, mName);
    // The window manager runs once it has claimed the desktop.
    for (int i = 0; i < 100; ++i) {
        // Up to 100 tries 0.1 s apart, about 10 seconds in all.
        if (X("get_desktop").first == 0) {
            return {};
        }
        ::usleep(100000);
    }
    return "the window manager (openbox) did not start on the virtual display";
}

std::pair<int, std::string> VirtualDisplay::X(const std::string& arguments) const {
    // mName is single-quoted but arguments are not, so they pass through the shell as written and
    // may hold several words.
    const std::string command = "DISPLAY='" + mName + "' xdotool " + arguments + " 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        return {-1, ""};
    }
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) {
        text.append(buffer, n);
    }
    const int status = ::pclose(out);
    // Trailing newlines and spaces are trimmed, so single-value output such as a window id can be
    // used as is.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // Both a popen failure and an exit not made normally give -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::string VirtualDisplay::WindowOf(pid_t pid) const {
    // Up to 200 tries 50 ms apart, about 10 seconds. When several ids come back, one per line, the
    // first is returned; an empty string means none was found.
    for (int i = 0; i < 200; ++i) {
        const auto [status, ids] = X("search --onlyvisible --pid " + std::to_string(pid));
        if (status == 0 && !ids.empty()) {
            return ids.substr(0, ids.find('\n'));
        }
        ::usleep(50000);
    }
    return {};
}

bool VirtualDisplay::SizeOf(const std::string& window, int& width, int& height) const {
    // --shell prints KEY=value lines; each sscanf starts at its own key.
    const std::string shell = X("getwindowgeometry --shell " + window).second;
    const size_t w = shell.find("WIDTH=");
    const size_t h = shell.find("HEIGHT=");
    return w != std::string::npos && h != std::string::npos &&
           std::sscanf(shell.c_str() + w, "WIDTH=%d", &width) == 1 &&
           std::sscanf(shell.c_str() + h, "HEIGHT=%d", &height) == 1;
}

bool VirtualDisplay::Capture(const std::string& window, PngImage& image) const {
    Display* display = XOpenDisplay(mName.c_str());
    if (display == nullptr) {
        return false;
    }
    // xdotool prints window ids in decimal; text that is not a number gives 0.
    const Window id = std::strtoul(window.c_str(), nullptr, 10);
    XWindowAttributes attributes{};
    bool ok = false;
    // XGetWindowAttributes returns zero on failure, for instance for a window that no longer
    // exists.
    if (XGetWindowAttributes(display, id, &attributes) != 0) {
        XImage* pixels = XGetImage(display, id, 0, 0, static_cast<unsigned>(attributes.width),
                                   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (pixels != nullptr) {
            image.width = attributes.width;
            image.height = attributes.height;
            image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const unsigned long p = XGetPixel(pixels, x, y);
                    uint8_t* to = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
                    // The masks pick each channel, and the shifts move red from bits 16 to 23 and
                    // green from bits 8 to 15 into one byte each, with blue in the low byte. Pixel
                    // 0x00FF8000 gives 255, 128, 0, and alpha is always 255.
                    to[0] = static_cast<uint8_t>((p & pixels->red_mask) >> 16);
                    to[1] = static_cast<uint8_t>((p & pixels->green_mask) >> 8);
                    to[2] = static_cast<uint8_t>(p & pixels->blue_mask);
                    to[3] = 255;
                }
            }
            XDestroyImage(pixels);
            ok = true;
        }
    }
    // The display connection is closed on every path that opened it.
    XCloseDisplay(display);
    return ok;
}

// Ends only the server, with the given signal; the window manager and mName are left as they are.
void VirtualDisplay::StopServer(int signal) {
    End(mServer, signal);
}

} // namespace test
