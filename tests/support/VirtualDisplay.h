#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

#include "ProgramRun.h"

// A virtual X display for real windows, as players have one: an X server (Xvfb) with a window
// manager (openbox) that decorates the windows and gives the focus to the one clicked; the
// pointer is moved and clicked by xdotool, and a window's pixels are read from the server.
namespace test {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    // Ends the window manager and the X server (if still running).
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server and the window manager; empty when they run, else why not (a tool
    // missing, the display not starting), for the test to skip with.
    std::string Start();
    // Ends the window manager and the server; Start may start them again.
    void Stop();
    // The display's name (":<number>"; empty while none runs).
    const std::string& Name() const { return mName; }

    // xdotool on the display: its exit status and what it printed (trailing blanks cut).
    std::pair<int, std::string> X(const std::string& arguments) const;
    // The visible window of a process, or empty when none shows within about 10 s.
    std::string WindowOf(pid_t pid) const;
    // The window holding the focus.
    std::string Focused() const { return X("getwindowfocus").second; }
    // The window's size inside its frame.
    bool SizeOf(const std::string& window, int& width, int& height) const;
    // The pixels the server shows in the window (RGBA, top row first).
    bool Capture(const std::string& window, PngImage& image) const;

    // Ends the X server with `signal` (SIGTERM: a server shutting down; SIGKILL: one that
    // crashes) and waits for it.
    void StopServer(int signal);

private:
    std::string mName;
    pid_t mServer = -1;
    pid_t mWindowManager = -1;
};

// The folder of an executable on the PATH, or empty.
std::string FindOnPath(const std::string& name);

} // namespace test
