#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's shell on this machine: folders and device strings, the GL surface (a
// window, or headless), the 15 ms frame on monotonic deadlines, OS input turned into
// events, and the automation flags (frame count, script of touches and keys, screenshot).
struct ShellOptions {
    std::string bundleFolder; // empty: "bundle" beside the program
    std::string dataFolder;   // empty: $XDG_DATA_HOME/tarnwick (or ~/.local/share/tarnwick)
    int64_t frameCount = -1;  // frames before the quit request; -1 runs until closed
    std::string scriptPath;   // "-": the steps are read from standard input as they come
    std::string screenshotPath;
    bool headless = false;
    int32_t movieDurationMs = 0;     // how long a movie plays before it ends (no decoder here)
    std::string recordPipelinesPath; // each pipeline state drawn with, written as it comes
    int32_t loadLatencyMs = 0;       // every queued package load waits this long first
};

// A scripted input: at frame `frame`, an action with its arguments. A step written with "@<ms>"
// in place of its frame waits for the song time instead (onSongTime): it runs at the first frame
// whose song time has reached `songTime` (ms), whatever the frame steps wait for.
struct ScriptStep {
    int64_t frame = 0;
    bool onSongTime = false;
    int64_t songTime = 0;
    // down, move, up, tap, key, text, press, release, tilt, untilt, suspend, resume, quit, shot
    std::string action;
    std::vector<std::string> args;
};

// The phone's keypad on the keyboard, while no text is typed: the digits (the lane keys), and
// the star (an overdrive key) from the keypad's * or the main keyboard's, Shift+8 on the usual
// layouts. A key let go stands for what it stood for when pressed, so that letting Shift go
// first still releases the star.
class KeypadKeys {
public:
    // The keypad character ('0' to '9', '*') of a press or release of the keyboard's key
    // `sym` (an SDL key code) with the modifiers `mod`; 0 for any other key.
    int Map(int32_t sym, uint16_t mod, bool released);

private:
    int mDigitDownAs[10] = {};
};

// Parses the script: one step per line ("<frame> <action> <args...>"), '#' starts a
// comment. False with a message naming the line on the first bad line.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

// Parses the command line; false with a message (or the usage text) when it is wrong.
bool ParseShellOptions(int argc, char** argv, ShellOptions& options, std::string& error);
const char* ShellUsage();

// Runs the program: returns the process exit code when start-up fails; on the normal quit
// path the process ends inside the quit request with code 0.
int RunShell(const ShellOptions& options, const char* programPath);
