#include "host/Shell.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "application/Application.h"
#include "framework/DataFolderLock.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/FileStream.h"
#include "framework/KeyManager.h"
#include "framework/PackageLoader.h"
#include "framework/PlainFile.h"
#include "framework/String.h"
#include "framework/TemporaryFiles.h"
#include "graphics/PipelineStates.h"
#include "host/DataFolder.h"
#include "host/DisplayLoss.h"
#include "host/EventPump.h"
#include "host/FrameBridge.h"
#include "host/FramePacer.h"
#include "host/GLSurface.h"
#include "host/MoviePlayer.h"
#include "host/PhoneApp.h"
#include "host/ShellHooks.h"
#include "host/TouchView.h"
#include "host/WindowPresence.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 480;
constexpr std::chrono::microseconds kFramePeriod(15000);
constexpr int64_t kMouseTouchId = -1;
constexpr int kFolderBufferSize = 256;

std::atomic<bool> gTerminationSignal{false};

GLSurface* gSurface = nullptr;
std::string gScreenshotPath;

void OnTerminationSignal(int) {
    gTerminationSignal = true;
}

// The most of the bundle's list of pipeline states that is read.
constexpr int64_t kMaxPipelineList = 4 * 1024 * 1024;

// Draws each pipeline state the bundle lists once, so that the driver builds its programs for
// them now rather than in the tick that first shows one.
void WarmPipelines(const std::string& bundle) {
    std::string text;
    int error = 0;
    if (!ReadWholePlainFile((bundle + "/pipelines.txt").c_str(), text, kMaxPipelineList, error)) {
        return; // a bundle without the list (or with no plain file in its place) draws cold
    }
    std::vector<std::string> errors;
    PipelineStates::Warm(PipelineStates::ParseList(text), &errors);
    for (const std::string& error : errors) {
        std::fprintf(stderr, "tarnwick: pipelines.txt: %s\n", error.c_str());
    }
}

// The end of the process on the quit path: the screenshot of the last frame, then the
// surface and SDL go.
void TerminateProcess() {
    int code = Application::GetExitStatus();
    // The application and its requests are gone: the network services end with it.
    if (GetShellHooks().stopServices != nullptr) {
        GetShellHooks().stopServices();
    }
    // What is still loaded goes while its GL context still exists.
    RunExitTeardown();
    if (gSurface != nullptr) {
        if (!gScreenshotPath.empty()) {
            std::vector<uint8_t> pixels = gSurface->GetLastFrame();
            if (pixels.empty()) {
                gSurface->PrepareBuffers();
                pixels = gSurface->ReadPixels();
            }
            if (!WritePng(gScreenshotPath, pixels, gSurface->GetSurfaceWidth(),
                          gSurface->GetSurfaceHeight())) {
                std::fprintf(stderr, "tarnwick: cannot write the screenshot %s\n",
                             gScreenshotPath.c_str());
                code = 1;
            }
        }
        gSurface->Destroy();
    }
    if (display_loss::IsLost()) {
        // SDL's end and the exit handlers would go through the lost connection, where a
        // wait never ends: what the close keeps is kept, and the process ends here.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    SDL_Quit();
    std::fflush(stdout);
    std::exit(code);
}

// The window's display is gone: the game closes as a closed window closes it (its save
// included), but nothing more is asked of the display.
void CloseWithoutDisplay() {
    if (gSurface != nullptr) {
        gSurface->AbandonDisplay();
    }
    if (Application::GetExitStatus() == 0) {
        Application::SetExitStatus(1);
    }
    AddEvent(kEventQuitRequest, 0, 0);
    ProcessEvents();
    // An application that did not end on the request ends as the framework's termination
    // ends it.
    OnExitEvent();
    TerminateProcess();
}

std::string FolderOf(const char* programPath) {
    std::error_code error;
    fs::path program = fs::canonical("/proc/self/exe", error);
    if (error) {
        program = fs::absolute(programPath != nullptr ? programPath : ".", error);
    }
    return program.parent_path().string();
}

std::string DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/tarnwick";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) {
        return std::string(home) + "/.local/share/tarnwick";
    }
    return "./tarnwick-data";
}

bool WantsHeadless(const ShellOptions& options) {
    if (options.headless) {
        return true;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 == nullptr || x11[0] == 0) && (wayland == nullptr || wayland[0] == 0);
}

// What a window event tells of the window's presence: its focus, or its being minimized or
// hidden and brought back; nothing for the other events.
std::optional<WindowPresence::Event> PresenceEventOf(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return WindowPresence::Event::kFocusLost;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return WindowPresence::Event::kFocusGained;
    case SDL_WINDOWEVENT_MINIMIZED:
        return WindowPresence::Event::kMinimized;
    case SDL_WINDOWEVENT_HIDDEN:
        return WindowPresence::Event::kHidden;
    case SDL_WINDOWEVENT_RESTORED:
        return WindowPresence::Event::kRestored;
    case SDL_WINDOWEVENT_SHOWN:
        return WindowPresence::Event::kShown;
    default:
        return std::nullopt;
    }
}

// Whether the window event asks for the window's picture to be drawn again: the display has
// lost what the window showed (uncovered, resized, restored, shown again).
bool ShowsAgain(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        return true;
    default:
        return false;
    }
}

// Whether another window event waits in SDL's queue.
bool WindowEventWaits() {
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0;
}

bool ParseInt(const std::string& text, int64_t& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0) {
        return false;
    }
    value = v;
    return true;
}

bool ParseFloat(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == 0 && std::isfinite(value);
}

// The CPU time of the calling thread, in microseconds.
int64_t ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The keyboard keys a script presses and releases (press NAME, release NAME): the digits, the
// small letters, "*", "kp*" (the keypad's star), "lctrl" and "rctrl" (the tilt), the arrows;
// "shift+" before a name holds Shift with it.
bool ScriptKey(std::string name, SDL_Keycode& key, Uint16& mod) {
    mod = KMOD_NONE;
    const std::string shift = "shift+";
    if (name.size() > shift.size() && name.compare(0, shift.size(), shift) == 0) {
        mod = KMOD_LSHIFT;
        name.erase(0, shift.size());
    }
    static constexpr struct {
        const char* name;
        SDL_Keycode key;
    } kNames[] = {{"*", SDLK_ASTERISK},  {"kp*", SDLK_KP_MULTIPLY}, {"lctrl", SDLK_LCTRL},
                  {"rctrl", SDLK_RCTRL}, {"up", SDLK_UP},           {"down", SDLK_DOWN},
                  {"left", SDLK_LEFT},   {"right", SDLK_RIGHT}};
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        key = SDLK_0 + (name[0] - '0');
        return true;
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        key = SDLK_a + (name[0] - 'a');
        return true;
    }
    for (const auto& named : kNames) {
        if (name == named.name) {
            key = named.key;
            return true;
        }
    }
    return false;
}

// Puts a key press or release into SDL's event queue, where the keyboard's own are read.
void PushKey(const std::string& name, bool released) {
    SDL_Keycode key = SDLK_UNKNOWN;
    Uint16 mod = KMOD_NONE;
    if (!ScriptKey(name, key, mod)) {
        return;
    }
    SDL_Event event{};
    event.type = released ? SDL_KEYUP : SDL_KEYDOWN;
    event.key.timestamp = SDL_GetTicks();
    if (gSurface != nullptr && gSurface->GetWindow() != nullptr) {
        event.key.windowID = SDL_GetWindowID(gSurface->GetWindow());
    }
    event.key.state = released ? SDL_RELEASED : SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    if (SDL_PushEvent(&event) != 1) {
        std::fprintf(stderr, "tarnwick: the key %s cannot be queued\n", name.c_str());
    }
}

// The moment of an SDL event on the application's clock (GetTimeMs): SDL stamps its events
// with its own tick count, so the age of the event is carried over.
int32_t EventTimeMs(Uint32 timestamp) {
    const Uint32 now = SDL_GetTicks();
    const int32_t age =
        timestamp != 0 && timestamp <= now ? static_cast<int32_t>(now - timestamp) : 0;
    return GetTimeMs() - age;
}

// The running shell's input side, shared by OS events and script steps. The touches and keys of
// the OS carry the moment they were made (GetTimeMs); a script step has none: it is made at the
// frame that runs it, and judged at that frame's song time.
class Input {
public:
    void Touch(int64_t id, TouchView::Phase phase, float x, float y) {
        Touch(id, phase, x, y, kNoEventTime);
    }
    void Touch(int64_t id, TouchView::Phase phase, float x, float y, int32_t time) {
        // While the more-games screen is up its window takes the touches.
        if (GetShellHooks().takeTouch != nullptr && GetShellHooks().takeTouch(id, phase, x, y)) {
            return;
        }
        mTouches.OnTouch(id, phase, x, y, time);
    }
    // A character typed on the keyboard; return may also close the keyboard.
    void Type(unsigned char ch) {
        if (ch == 13) {
            IPhoneApp_KeyboardReturnPressed();
        } else {
            IPhone_KeyboardEntry(ch);
        }
    }
    void Key(int32_t code, bool released) { Key(code, released, kNoEventTime); }
    void Key(int32_t code, bool released, int32_t time) {
        if (GetShellHooks().takeKey != nullptr && GetShellHooks().takeKey(code, released)) {
            return;
        }
        if (Application* app = Application::GetInstance()) {
            const InputEventTimeScope at(time);
            app->OnKeyFromOS(code, released);
        }
    }
    void Tilt(bool tilted) { GetTiltSource().SetTilted(tilted); }
    void ResetTouches() { mTouches.Reset(); }

private:
    TouchView mTouches;
};

// Writes the last rendered frame as a PNG (through a temporary file, so a reader never sees
// half of it) and reports "shot <frame> <path>" on standard output, for a driver that reads
// the screen while the program runs.
void WriteShot(const std::string& path, int64_t frame) {
    if (gSurface == nullptr) {
        return;
    }
    std::vector<uint8_t> pixels = gSurface->GetLastFrame();
    if (pixels.empty()) {
        pixels = gSurface->ReadPixels();
    }
    const std::string temporary = path + ".part";
    if (!WritePng(temporary, pixels, gSurface->GetSurfaceWidth(), gSurface->GetSurfaceHeight()) ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "tarnwick: cannot write the screenshot %s\n", path.c_str());
        return;
    }
    std::printf("shot %lld %s\n", static_cast<long long>(frame), path.c_str());
    std::fflush(stdout);
}

bool ApplyStep(const ScriptStep& step, Input& input, int64_t frame) {
    auto number = [&](size_t i, float fallback) {
        float v = fallback;
        if (i < step.args.size()) {
            ParseFloat(step.args[i], v);
        }
        return v;
    };
    const std::string& a = step.action;
    if (a == "down" || a == "move" || a == "up") {
        const TouchView::Phase phase = a == "down"   ? TouchView::kBegan
                                       : a == "move" ? TouchView::kMoved
                                                     : TouchView::kEnded;
        int64_t finger = 0;
        if (step.args.size() > 2) {
            ParseInt(step.args[2], finger);
        }
        input.Touch(finger, phase, number(0, 0.0f), number(1, 0.0f));
    } else if (a == "key") {
        const std::string& k = step.args[0];
        if (k == "return") {
            input.Type(13);
        } else if (k == "backspace") {
            input.Type(8);
        } else if (k == "space") {
            input.Type(' ');
        } else if (k == "up" || k == "down" || k == "left" || k == "right") {
            const int32_t code = k == "up" ? 1 : k == "down" ? 2 : k == "left" ? 3 : 4;
            input.Key(code, false);
            input.Key(code, true);
        } else {
            input.Type(static_cast<unsigned char>(k[0]));
        }
    } else if (a == "text") {
        for (const std::string& word : step.args) {
            for (char ch : word) {
                input.Type(static_cast<unsigned char>(ch));
            }
        }
    } else if (a == "press" || a == "release") {
        PushKey(step.args[0], a == "release");
    } else if (a == "tilt" || a == "untilt") {
        input.Tilt(a == "tilt");
    } else if (a == "suspend") {
        // The script's clock keeps running so that a later step can resume; the frames
        // in between are skipped by the suspended application.
        AddEvent(kEventSuspend, 0, 0);
    } else if (a == "resume") {
        AddEvent(kEventResume, 0, 0);
    } else if (a == "quit") {
        AddEvent(kEventQuitRequest, 0, 0);
    } else if (a == "shot") {
        WriteShot(step.args[0], frame);
    } else {
        return false;
    }
    return true;
}

// The script's steps keyed on the song time, by their time (those of one time in the order
// they came).
using SongTimeSteps = std::multimap<int64_t, ScriptStep>;

// Moves the steps keyed on the song time out of the script's steps from `first` on (those read
// since the last call), in order.
void TakeSongTimeSteps(std::vector<ScriptStep>& script, size_t first, SongTimeSteps& waiting) {
    const auto keyed = [](const ScriptStep& step) { return step.onSongTime; };
    for (auto it = script.begin() + static_cast<std::ptrdiff_t>(first); it != script.end(); ++it) {
        if (keyed(*it)) {
            waiting.emplace(it->songTime, *it);
        }
    }
    script.erase(
        std::remove_if(script.begin() + static_cast<std::ptrdiff_t>(first), script.end(), keyed),
        script.end());
}

// Runs the steps whose song time the running song has reached (none while no song runs), each
// reported as "step @<ms> <action> at song time <ms>" with the song time it ran at.
void RunSongTimeSteps(SongTimeSteps& waiting, Input& input, int64_t frame) {
    int32_t now = 0;
    if (waiting.empty() || GetShellHooks().songTime == nullptr || !GetShellHooks().songTime(now)) {
        return;
    }
    bool ran = false;
    while (!waiting.empty() && waiting.begin()->first <= now) {
        ApplyStep(waiting.begin()->second, input, frame);
        std::printf("step @%lld %s at song time %d\n",
                    static_cast<long long>(waiting.begin()->first),
                    waiting.begin()->second.action.c_str(), now);
        waiting.erase(waiting.begin());
        ran = true;
    }
    if (ran) {
        std::fflush(stdout);
    }
}

// Script steps read from a stream as they arrive (standard input), for a driver that reacts
// to what the program reports. Complete lines are parsed like a script file; a bad line is
// reported and skipped; at the end of the stream reading stops.
class LiveScript {
public:
    void Open(int fd) {
        mFd = fd;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    void Read(std::vector<ScriptStep>& steps) {
        if (mFd < 0) {
            return;
        }
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(mFd, buffer, sizeof buffer)) > 0) {
            mPending.append(buffer, static_cast<size_t>(n));
        }
        if (n == 0) {
            mFd = -1;
        }
        const size_t end = mPending.rfind('\n');
        if (end == std::string::npos) {
            return;
        }
        std::istringstream lines(mPending.substr(0, end + 1));
        mPending.erase(0, end + 1);
        std::vector<ScriptStep> parsed;
        std::string error;
        for (std::string line; std::getline(lines, line);) {
            if (ParseScript(line, parsed, error)) {
                steps.insert(steps.end(), parsed.begin(), parsed.end());
            } else {
                std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
            }
        }
    }

private:
    int mFd = -1;
    std::string mPending;
};

} // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    steps.clear();
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream words(line);
        std::string frame;
        ScriptStep step;
        if (!(words >> frame)) {
            continue; // blank line
        }
        words >> step.action;
        for (std::string word; words >> word;) {
            step.args.push_back(word);
        }
        const std::string& a = step.action;
        size_t wanted = 0;
        bool known = true;
        if (a == "down" || a == "move" || a == "up") {
            wanted = 2;
        } else if (a == "key" || a == "text" || a == "shot") {
            wanted = 1;
        } else if (a == "press" || a == "release") {
            wanted = 1;
            SDL_Keycode key = SDLK_UNKNOWN;
            Uint16 mod = KMOD_NONE;
            known = !step.args.empty() && ScriptKey(step.args[0], key, mod);
        } else if (a != "tilt" && a != "untilt" && a != "suspend" && a != "resume" && a != "quit") {
            known = false;
        }
        bool numbersOk = true;
        if (wanted == 2) {
            for (size_t i = 0; i < step.args.size() && i < 2; ++i) {
                float v = 0.0f;
                numbersOk = numbersOk && ParseFloat(step.args[i], v);
            }
            // The finger is a whole number: it names the touch like an OS touch id.
            int64_t finger = 0;
            numbersOk = numbersOk && (step.args.size() < 3 || ParseInt(step.args[2], finger));
        }
        bool whenOk = false;
        if (frame[0] == '@') {
            step.onSongTime = true;
            whenOk = ParseInt(frame.substr(1), step.songTime);
        } else {
            whenOk = ParseInt(frame, step.frame) && step.frame >= 0;
        }
        if (!whenOk || !known || step.args.size() < wanted || !numbersOk) {
            error = "script line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

int KeypadKeys::Map(int32_t sym, uint16_t mod, bool released) {
    if (sym == SDLK_ASTERISK || sym == SDLK_KP_MULTIPLY) {
        return '*';
    }
    if (sym < SDLK_0 || sym > SDLK_9) {
        return 0;
    }
    int& downAs = mDigitDownAs[sym - SDLK_0];
    if (released && downAs != 0) {
        const int ch = downAs;
        downAs = 0;
        return ch;
    }
    const int ch = sym == SDLK_8 && (mod & KMOD_SHIFT) != 0 ? '*' : static_cast<int>(sym);
    if (!released) {
        downAs = ch;
    }
    return ch;
}

const char* ShellUsage() {
    return "usage: tarnwick [--bundle DIR] [--data DIR] [--frames N] [--script FILE]\n"
           "                [--screenshot FILE.png] [--headless] [--movie-duration MS]\n"
           "                [--record-pipelines FILE] [--load-latency MS]\n"
           "  --bundle DIR       the bundle folder (default: bundle/ beside the program)\n"
           "  --data DIR         the data folder (default: $XDG_DATA_HOME/tarnwick)\n"
           "  --frames N         send the quit request after N frames\n"
           "  --script FILE      scripted input, one step per line: <frame> <action> <args>\n"
           "                     (FILE - : the steps come from standard input as they are\n"
           "                     written; a step whose frame has passed runs at once)\n"
           "                     down|move|up X Y [FINGER], key CHAR|return|backspace|space|\n"
           "                     up|down|left|right, text WORD, press|release KEY (a\n"
           "                     keyboard key: 0-9, a-z, *, kp*, lctrl, rctrl, up, down,\n"
           "                     left, right, each also as shift+KEY), tilt, untilt, suspend,\n"
           "                     resume, quit, shot FILE.png (the last frame, then\n"
           "                     \"shot <frame> FILE.png\" on standard output); @<ms> in\n"
           "                     place of the frame: the step runs once a song's time has\n"
           "                     reached <ms> (\"step @<ms> ACTION at song time <ms>\")\n"
           "  --screenshot FILE  write the last rendered frame as PNG when the program quits\n"
           "  --headless         render off screen even when a display exists\n"
           "  --movie-duration MS\n"
           "                     how long a movie plays before it ends (default 0)\n"
           "  --record-pipelines FILE\n"
           "                     write each pipeline state the frames are drawn with to FILE\n"
           "                     as it first comes (the lines of the bundle's pipelines.txt)\n"
           "  --load-latency MS  every package load the frames serve waits MS milliseconds\n"
           "                     from its request before it starts, as from a slow disk\n";
}

bool ParseShellOptions(int argc, char** argv, ShellOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--bundle") {
            if (!value(options.bundleFolder)) {
                return false;
            }
        } else if (arg == "--data") {
            if (!value(options.dataFolder)) {
                return false;
            }
        } else if (arg == "--script") {
            if (!value(options.scriptPath)) {
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotPath)) {
                return false;
            }
        } else if (arg == "--frames") {
            if (!value(text)) {
                return false;
            }
            if (!ParseInt(text, options.frameCount) || options.frameCount < 0) {
                error = "--frames needs a count of 0 or more";
                return false;
            }
        } else if (arg == "--movie-duration") {
            if (!value(text)) {
                return false;
            }
            int64_t ms = 0;
            if (!ParseInt(text, ms) || ms < 0 || ms > INT32_MAX) {
                error = "--movie-duration needs milliseconds, 0 or more";
                return false;
            }
            options.movieDurationMs = static_cast<int32_t>(ms);
        } else if (arg == "--load-latency") {
            if (!value(text)) {
                return false;
            }
            int64_t ms = 0;
            if (!ParseInt(text, ms) || ms < 0 || ms > 60000) {
                error = "--load-latency needs milliseconds, 0 to 60000";
                return false;
            }
            options.loadLatencyMs = static_cast<int32_t>(ms);
        } else if (arg == "--record-pipelines") {
            if (!value(options.recordPipelinesPath)) {
                return false;
            }
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            error = ShellUsage();
            return false;
        } else {
            error = "unknown argument " + arg + "\n" + ShellUsage();
            return false;
        }
    }
    return true;
}

int RunShell(const ShellOptions& options, const char* programPath) {
    // Folders, each ending in "/".
    const std::string bundle =
        !options.bundleFolder.empty() ? options.bundleFolder : FolderOf(programPath) + "/bundle";
    const std::string data = !options.dataFolder.empty() ? options.dataFolder : DefaultDataFolder();
    // The folders are kept in buffers of 256 bytes with their "/": a longer path would be
    // cut and name another folder, so the program refuses it.
    for (const std::string* folder : {&bundle, &data}) {
        if (folder->size() + 1 >= static_cast<size_t>(kFolderBufferSize)) {
            std::fprintf(stderr, "tarnwick: the folder path is too long (at most %d bytes): %s\n",
                         kFolderBufferSize - 2, folder->c_str());
            return 1;
        }
    }
    if (!IPhoneApp_CreateDirectory(data.c_str())) {
        std::fprintf(stderr, "tarnwick: cannot create the data folder %s\n", data.c_str());
        return 1;
    }
    TakeDataFolder(data);
    // Temporary files that a crash left between a write and its rename. A folder another
    // program holds is its own: what looks stale there may be its write under way.
    if (DataFolderLock::MayWrite()) {
        TemporaryFiles::RemoveStaleBelow(data);
    }
    IPhoneApp_SetFolders(bundle.c_str(), data.c_str());
    Application::SetFolders(IPhoneApp_GetBundlePath(), IPhoneApp_GetDocumentsPath());
    IPhoneBasicFileStream::SetDocumentsFolder(String::DecodeUTF8(IPhoneApp_GetDocumentsPath()));
    if (GetShellHooks().tidyDataFolder != nullptr && DataFolderLock::MayWrite()) {
        GetShellHooks().tidyDataFolder();
    }
    IPhoneApp_InitDeviceStrings();
    IPhoneApp_ResetKeyboardParameters();
    MoviePlayer::SetDuration(options.movieDurationMs);
    PackageLoader::GetInstance()->SetLatencyMs(options.loadLatencyMs);

    std::vector<ScriptStep> script;
    LiveScript live;
    if (options.scriptPath == "-") {
        live.Open(STDIN_FILENO);
    } else if (!options.scriptPath.empty()) {
        std::ifstream file(options.scriptPath);
        if (!file) {
            std::fprintf(stderr, "tarnwick: cannot read the script %s\n",
                         options.scriptPath.c_str());
            return 2;
        }
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        if (!ParseScript(text.str(), script, error)) {
            std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
            return 2;
        }
    }

    // Termination signals become the quit request on the next tick.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The click that gives a window the focus acts as well, as a tap on a touch screen does:
    // players of a band on one display click from one window to the other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    static GLSurface surface;
    gSurface = &surface;
    gScreenshotPath = options.screenshotPath;
    surface.SetKeepLastFrame(!options.screenshotPath.empty());
    bool created = false;
    if (!WantsHeadless(options) && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
        created = surface.CreateWindow("Tarnwick", kScreenWidth, kScreenHeight);
        if (!created) {
            std::fprintf(stderr, "tarnwick: %s; running headless\n", surface.Error().c_str());
            surface.Destroy();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    if (!created) {
        SDL_Init(SDL_INIT_EVENTS);
        if (!surface.CreateHeadless(kScreenWidth, kScreenHeight)) {
            std::fprintf(stderr, "tarnwick: %s\n", surface.Error().c_str());
            surface.Destroy();
            SDL_Quit();
            return 1;
        }
    }
    if (surface.GetWindow() != nullptr) {
        SDL_StopTextInput(); // the keyboard shows when the game asks for it
        display_loss::Watch(surface.GetWindow());
    }

    // The first draw of the view builds the framework.
    surface.PrepareBuffers();
    if (!options.recordPipelinesPath.empty() &&
        !PipelineStates::RecordTo(options.recordPipelinesPath)) {
        std::fprintf(stderr, "tarnwick: cannot write the pipeline states to %s\n",
                     options.recordPipelinesPath.c_str());
    }
    WarmPipelines(bundle);
    surface.ClearVideoBuffers();
    SetTerminateHook(&TerminateProcess);
    if (GetShellHooks().startServices != nullptr && !GetShellHooks().startServices()) {
        std::fprintf(stderr, "tarnwick: the HTTP read thread cannot be started\n");
    }
    if (!InitializeFrameworkApplication(&surface)) {
        std::fprintf(stderr, "tarnwick: the display cannot be initialised\n");
        if (GetShellHooks().stopServices != nullptr) {
            GetShellHooks().stopServices();
        }
        surface.Destroy();
        SDL_Quit();
        return 1;
    }
    // Became active: the timer starts and the resume event follows; then the orientation.
    AddEvent(kEventOrientation, 1, (kScreenWidth << 16) | kScreenHeight);
    AddEvent(kEventResume, 0, 0);

    Input input;
    SongTimeSteps songSteps;
    TakeSongTimeSteps(script, 0, songSteps);
    KeypadKeys keypadKeys;
    WindowPresence presence;
    bool active = true;
    bool showAgain = false; // the window is to show its last picture again
    bool quitSent = false;
    int64_t frame = 0;
    size_t nextStep = 0;
    using Clock = FramePacer::Clock;
    FramePacer pacer(kFramePeriod);
    pacer.Start(Clock::now());

    // One OS event: touches, keys, and the window's focus and presence (WindowPresence).
    const auto handleEvent = [&](const SDL_Event& event) {
        int windowW = kScreenWidth;
        int windowH = kScreenHeight;
        if (surface.GetWindow() != nullptr) {
            SDL_GetWindowSize(surface.GetWindow(), &windowW, &windowH);
        }
        // The window shows the screen scaled to fit it, keeping its shape (GLSurface): a
        // touch acts where it lands on the picture, and one that begins beside it does nothing.
        const PictureFit fit(windowW, windowH, kScreenWidth, kScreenHeight);
        const auto touch = [&](int64_t id, TouchView::Phase phase, float x, float y,
                               Uint32 timestamp) {
            float px = 0.0f;
            float py = 0.0f;
            if (phase == TouchView::kBegan) {
                if (!fit.ToPicture(x, y, px, py)) {
                    return;
                }
            } else {
                fit.ToPictureClamped(x, y, px, py);
            }
            input.Touch(id, phase, px, py, EventTimeMs(timestamp));
        };
        switch (event.type) {
        case SDL_QUIT:
            AddEvent(kEventQuitRequest, 0, 0);
            break;
        case SDL_WINDOWEVENT: {
            // A window the display asks to draw again (uncovered, resized, restored, shown
            // again on its workspace) shows the picture it showed last at once, whatever the
            // game is doing (it may wait for the focus, be suspended or loading): until then
            // the display leaves in it what stood there (another window's pixels), and a click
            // would act on a screen that nobody sees. A run of such events is drawn once, after
            // the last window event waiting.
            showAgain = showAgain || ShowsAgain(event.window);
            if (showAgain && !WindowEventWaits()) {
                showAgain = false;
                surface.ShowAgain();
            }
            const std::optional<WindowPresence::Event> happened = PresenceEventOf(event.window);
            if (!happened) {
                break;
            }
            const Application* app = Application::GetInstance();
            switch (presence.On(*happened, app != nullptr && app->RunsWithoutFocus())) {
            case WindowPresence::Change::kSuspend:
                input.ResetTouches();
                AddEvent(kEventSuspend, 0, 0);
                break;
            case WindowPresence::Change::kResume:
                pacer.Start(Clock::now());
                AddEvent(kEventResume, 0, 0);
                break;
            case WindowPresence::Change::kNone:
                break;
            }
            active = presence.IsActive();
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                touch(kMouseTouchId,
                      event.type == SDL_MOUSEBUTTONDOWN ? TouchView::kBegan : TouchView::kEnded,
                      static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                      event.button.timestamp);
            }
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0 &&
                event.motion.which != SDL_TOUCH_MOUSEID) {
                touch(kMouseTouchId, TouchView::kMoved, static_cast<float>(event.motion.x),
                      static_cast<float>(event.motion.y), event.motion.timestamp);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // A finger's place is given as a share of the window's size.
            touch(static_cast<int64_t>(event.tfinger.fingerId),
                  event.type == SDL_FINGERDOWN     ? TouchView::kBegan
                  : event.type == SDL_FINGERMOTION ? TouchView::kMoved
                                                   : TouchView::kEnded,
                  event.tfinger.x * static_cast<float>(windowW),
                  event.tfinger.y * static_cast<float>(windowH), event.tfinger.timestamp);
            break;
        case SDL_TEXTINPUT: {
            // The first character, when it is Latin-1 (the keyboard's 8-bit entry).
            const auto* text = reinterpret_cast<const unsigned char*>(event.text.text);
            unsigned ch = text[0];
            if (ch >= 0xC0 && ch < 0xC4 && (text[1] & 0xC0) == 0x80) {
                ch = ((ch & 0x1F) << 6) | (text[1] & 0x3F);
            }
            if (ch >= 0x20 && ch <= 0xFF) {
                input.Type(static_cast<unsigned char>(ch));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool released = event.type == SDL_KEYUP;
            const SDL_Keycode key = event.key.keysym.sym;
            const int keypad = keypadKeys.Map(key, event.key.keysym.mod, released);
            if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
                input.Tilt(!released);
            } else if (event.key.repeat != 0) {
                break;
            } else if (!IPhoneApp_IsKeyboardEnabled() && keypad != 0) {
                // The phone's keypad: digits and the star key (the game's lane and
                // overdrive keys) while no text is being typed.
                input.Key(VnKeyManager::AsciiToVantorKey(keypad), released,
                          EventTimeMs(event.key.timestamp));
            } else if (key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT ||
                       key == SDLK_RIGHT) {
                input.Key(key == SDLK_UP     ? 1
                          : key == SDLK_DOWN ? 2
                          : key == SDLK_LEFT ? 3
                                             : 4,
                          released, EventTimeMs(event.key.timestamp));
            } else if (!IPhoneApp_IsKeyboardEnabled() && key >= SDLK_a && key <= SDLK_z) {
                // A letter while no text is being typed (text input is off, so it comes only
                // as this key) is the application's key of that small letter, as a script's
                // "key" step gives it; the program may take it for a key of its own (m, the
                // more-games screen).
                input.Key(VnKeyManager::AsciiToVantorKey(static_cast<int>(key)), released,
                          EventTimeMs(event.key.timestamp));
            } else if (!released && IPhoneApp_IsKeyboardEnabled() &&
                       (key == SDLK_BACKSPACE || key == SDLK_RETURN)) {
                input.Type(key == SDLK_BACKSPACE ? 8 : 13);
            }
            break;
        }
        default:
            break;
        }
    };
    EventPump pump(pacer, surface.GetWindow() != nullptr);

    for (;;) {
        // Wait for the next deadline, handling OS events meanwhile.
        const bool due = pump.WaitForTick(
            active, handleEvent,
            [] {
                if (gTerminationSignal.exchange(false)) {
                    AddEvent(kEventQuitRequest, 0, 0);
                }
            },
            [] { return display_loss::IsLost(); });
        if (!due) {
            CloseWithoutDisplay(); // does not return
        }

        // One tick.
        const auto tickStart = Clock::now();
        const int64_t cpuStart = ThreadCpuUs();
        const int64_t renderedBefore = GetRenderedFrameCount();
        const size_t known = script.size();
        live.Read(script);
        TakeSongTimeSteps(script, known, songSteps);
        while (nextStep < script.size() && script[nextStep].frame <= frame) {
            ApplyStep(script[nextStep++], input, frame);
        }
        RunSongTimeSteps(songSteps, input, frame);
        GetTiltSource().Tick(GetTimeMs());
        IPhone_Iteration();
        if (GetShellHooks().tickDone != nullptr) {
            GetShellHooks().tickDone(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - tickStart)
                    .count(),
                ThreadCpuUs() - cpuStart, GetRenderedFrameCount() != renderedBefore);
        }
        ++frame;
        if (options.frameCount >= 0 && frame >= options.frameCount && !quitSent) {
            quitSent = true;
            AddEvent(kEventQuitRequest, 0, 0);
            // The quit path ends the process; an application that declines stops here.
            std::fprintf(stderr, "tarnwick: the application declined the quit request\n");
            gScreenshotPath.clear();
            surface.Destroy();
            SDL_Quit();
            return 3;
        }
        pacer.OnTicked(Clock::now());
    }
}
