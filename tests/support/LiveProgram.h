#pragma once

#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"

// The real program driven as a person drives it, step by step: it runs headless with a live
// script (--script -, fed through its standard input as the test goes) and --report-screens,
// and the test waits on what it reports on its standard output rather than on fixed frames:
// "shown <id>" (a screen stands drawn in its final layout), "scene <id>" (the screen takes
// input) and "shot <frame> <file>" (a frame written by a shot step, which also tells the
// frame the program is at). A screen that does not come is told by a guard counted in frames
// of the program, never in wall-clock time, so a busy machine only makes the run slower.
namespace test {

class LiveProgram {
public:
    // Frames (15 ms each) a screen may take to come before it counts as stuck.
    static constexpr int64_t kScreenGuardFrames = 1200;

    struct Setup {
        std::string program; // the tarnwick executable
        std::filesystem::path bundle;
        std::filesystem::path data;
        std::string lang = "en_US.UTF-8";  // the system's language (LANG)
        std::string environment;           // further "NAME=value" settings, space separated
        std::string arguments;             // further arguments, e.g. "--movie-duration 300"
        std::filesystem::path shot;        // where shot steps write the frame
    };

    explicit LiveProgram(const Setup& setup);
    // Kills a program that is still running.
    ~LiveProgram();
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    // Script steps, as written in a script file; a step whose frame has passed runs at the
    // program's next frame.
    void Send(const std::string& steps);
    // The frame `frames` after the last one reported, read into `image`; false when the
    // program ended first.
    bool Shot(int64_t frames, PngImage& image);
    // The same without reading the picture: the program has run `frames` more frames.
    bool Advance(int64_t frames);

    // Waits for a report of the screen that has not been waited for yet (reports of other
    // screens before it are passed over); false when the program ended or `guard` frames passed.
    // A screen that takes input ends the waits for the screens drawn before it.
    bool WaitForScene(int id, int64_t guard = kScreenGuardFrames);
    bool WaitForShown(int id, int64_t guard = kScreenGuardFrames);
    // The next screen reported after those waited for, or -1.
    int WaitForNextScene(int64_t guard = kScreenGuardFrames);
    // Every screen reported so far ("scene <id>"), in order.
    const std::vector<int>& Scenes() const { return mScenes; }
    std::string ScenesText() const;

    void Touch(const char* phase, int x, int y);
    // A finger down, and up two frames later.
    bool Tap(int x, int y);
    // A finger put down, drawn in a straight line over `steps` frames, and lifted.
    bool Drag(int x0, int y0, int x1, int y1, int steps);
    // A key of the script ("backspace", "up", a character), a frame apart from the next.
    bool Key(const std::string& key);
    // Asks the program to quit as the system does and waits for it; its exit status (128 + the
    // signal when a signal ended it). `rest` receives what it wrote from then on (the tables it
    // prints at exit).
    int Quit(std::string* rest = nullptr);

    int64_t Frame() const { return mFrame; }
    bool HasEnded() const { return mEnded; }
    // The song time a game scene reported last before the last frame written ("song time
    // <ms> at <us>"), or kNoSongTime when none was reported since the frame written before
    // (no song plays). The frame shows the song at that time or at the time reported next,
    // in the frame that wrote it (the report may come before or after the scene's own tick):
    // for the frame written before the last one, that is PreviousShotNextSongTime.
    static constexpr int32_t kNoSongTime = INT32_MIN;
    int32_t ShotSongTime() const { return mShotSongTime; }
    int32_t PreviousShotNextSongTime() const { return mPreviousShotNextSongTime; }

private:
    // Reads one report line; false at the end of the output.
    bool ReadLine(std::string& line);
    bool WaitForReport(const std::vector<int>& reports, size_t& seen, int id, int64_t guard);

    pid_t mPid = -1;
    int mOut = -1;
    int mIn = -1;
    bool mEnded = false;
    int64_t mFrame = 0;
    std::string mPending;
    std::string mShot;
    std::vector<int> mScenes;
    std::vector<int> mShown;
    int32_t mSongTime = kNoSongTime;
    int32_t mShotSongTime = kNoSongTime;
    int32_t mSongTimeAfterShot = kNoSongTime;
    int32_t mPreviousShotNextSongTime = kNoSongTime;
    size_t mScenesSeen = 0;
    size_t mShownSeen = 0;
};

} // namespace test
