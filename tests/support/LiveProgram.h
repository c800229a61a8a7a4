#pragma once

#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"

// The real program as the tests and the benchmarks start it, in one place: headless, with SDL's
// off-screen video (or in a window of a given X display), with disk audio, the system's
// language given, links opened by `true` and nothing open but its three standard descriptors.
// RunProgram runs it to its end; LiveProgram drives it as a person does.
namespace test {

struct ProgramSetup {
    std::string program;              // the tarnwick executable
    std::filesystem::path bundle;     // --bundle; empty: none given
    std::filesystem::path data;       // --data; empty: none given
    std::string lang = "en_US.UTF-8"; // the system's language (LANG)
    std::string environment;          // further "NAME=value" settings, space separated
    std::string arguments;            // further arguments, e.g. "--movie-duration 300"
    // Where SDL's disk audio device writes the sound (a file or a named pipe).
    std::filesystem::path audio = "/dev/null";
    // An X display (e.g. ":5") on which the program opens its window through SDL's X11 video;
    // empty: headless, with SDL's off-screen video.
    std::string display;
    // A file for the program's standard error; empty leaves it the test's own.
    std::filesystem::path errors;
    bool errorsWithOutput = false; // standard error goes with the standard output instead
    int fileLimit = 0;             // above 0: the limit of open files (ulimit -n)
    // Above 0: RunProgram kills a program still running after this many seconds (its exit
    // status is then 128 + SIGKILL), so that one that waits for good fails its test.
    int timeoutSeconds = 0;
    // A LiveProgram's: where shot steps write the frame, and a script file to run instead of
    // the live script (the program then takes no steps and reports no frames).
    std::filesystem::path shot;
    std::filesystem::path script;
    // The run records the pipeline states it draws with, and each that the bundle's
    // pipelines.txt lacks fails the test (the program would build it in the tick that first
    // shows it). Benchmarks turn this off: recording reads the GL state at every draw. So do
    // the sanitizer builds, whose programs run several times slower already (under
    // ThreadSanitizer recording doubled a run's time): the Release build's runs draw the same
    // states and check them.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    bool checkPipelines = false;
#else
    bool checkPipelines = true;
#endif
};

// Runs the program to its end (its frame count, or arguments it refuses) with `input` (a few
// lines at most) on its standard input; its standard output and exit status (128 + the signal
// when a signal ended it).
ProgramRun RunProgram(const ProgramSetup& setup, const std::string& input = "");

// The real program driven as a person drives it, step by step: it runs with a live script
// (--script -, fed through its standard input as the test goes) and --report-screens, and the
// test waits on what it reports on its standard output rather than on fixed frames:
// "shown <id>" (a screen stands drawn in its final layout), "scene <id>" (the screen takes
// input) and "shot <frame> <file>" (a frame written by a shot step, which also tells the
// frame the program is at); a program in a band (--band) reports them as "band scene <id>" and
// so on. A screen that does not come is told by a guard counted in frames of the program,
// never in wall-clock time, so a busy machine only makes the run slower.
class LiveProgram {
public:
    using Setup = ProgramSetup;

    // Frames (15 ms each) a screen may take to come before it counts as stuck.
    static constexpr int64_t kScreenGuardFrames = 1200;

    explicit LiveProgram(const Setup& setup);
    // Kills a program that is still running.
    ~LiveProgram();
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    // Script steps, as written in a script file; a step whose frame has passed runs at the
    // program's next frame. False when the program no longer takes them (it has ended).
    bool Send(const std::string& steps);
    // The frame `frames` after the last one reported, read into `image`; false when the
    // program ended first.
    bool Shot(int64_t frames, PngImage& image);
    // The same without reading the picture: the program has run `frames` more frames (false
    // at once for a program that runs a script file).
    bool Advance(int64_t frames);
    // Lets the program run, reading its reports, until `condition` holds; false when the
    // program ended or `guard` frames passed first. It looks every `step` frames (0: every 3
    // frames at first, every 15 in a long wait).
    bool WaitFor(const std::function<bool()>& condition, int64_t guard = kScreenGuardFrames,
                 int64_t step = 0);
    // The same for several programs running at once: their reports are read as they come, and
    // the guard counts the frames of each program driven live (one that runs a script file
    // reports no frames). False when one of them ended.
    static bool WaitForAll(const std::vector<LiveProgram*>& programs,
                           const std::function<bool()>& condition,
                           int64_t guard = kScreenGuardFrames);
    // Reads what the program has written so far, without waiting and without steps (for a
    // driver that paces itself); false once its output has ended.
    bool ReadAvailable();
    // Called with every line the program writes on its standard output, as it is read.
    void OnReport(std::function<void(const std::string&)> handler) {
        mHandler = std::move(handler);
    }

    // Waits for a report of the screen that has not been waited for yet (reports of other
    // screens before it are passed over); false when the program ended or `guard` frames passed.
    // A screen that takes input ends the waits for the screens drawn before it.
    bool WaitForScene(int id, int64_t guard = kScreenGuardFrames);
    bool WaitForShown(int id, int64_t guard = kScreenGuardFrames);
    // The next screen reported after those waited for, or -1.
    int WaitForNextScene(int64_t guard = kScreenGuardFrames);
    // Every screen reported so far ("scene <id>"), in order.
    const std::vector<int>& Scenes() const { return mScenes; }
    // The screen reported last, or -1.
    int Current() const { return mScenes.empty() ? -1 : mScenes.back(); }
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
    // Sends the program a signal (SIGTERM ends it as the system's termination does).
    bool Signal(int signal);
    // Waits for the program to end, reading its last reports (into `rest` when given); its exit
    // status as Quit's (the same again when asked again).
    int Wait(std::string* rest = nullptr);

    int64_t Frame() const { return mFrame; }
    bool HasEnded() const { return mEnded; }
    // The program's process id while it runs (it is the process started), else -1.
    pid_t Pid() const { return mPid; }
    // The song time reported last since the screen reported last, or kNoSongTime.
    int32_t SongTime() const { return mLastSongTime; }
    // The song time a game scene reported last before the last frame written ("song time
    // <ms> at <us>"), or kNoSongTime when none was reported since the frame written before
    // (no song plays). The frame shows the song at that time or at the time reported next,
    // in the frame that wrote it (the report may come before or after the scene's own tick):
    // for the frame written before the last one, that is PreviousShotNextSongTime.
    static constexpr int32_t kNoSongTime = INT32_MIN;
    int32_t ShotSongTime() const { return mShotSongTime; }
    int32_t PreviousShotNextSongTime() const { return mPreviousShotNextSongTime; }

private:
    // Asks for a shot `frames` after the last frame reported.
    void RequestShot(int64_t frames);
    // Reads what the output holds (waiting for it when nothing is there); false at its end.
    bool Fill();
    // Takes one complete line read and notes what it reports; false when there is none.
    bool TakeLine(std::string& line);
    // Reads one report line; false at the end of the output.
    bool ReadLine(std::string& line);
    bool WaitForReport(const std::vector<int>& reports, size_t& seen, int id, int64_t guard);

    bool mLive = true; // steps come from the test (no script file)
    Setup mSetup;
    std::filesystem::path mPipelines; // the pipeline states recorded, when checked
    pid_t mPid = -1;
    int mStatus = -1; // once waited for
    int mOut = -1;
    int mIn = -1;
    bool mEnded = false;
    int64_t mFrame = 0;
    int64_t mShotsAsked = 0;
    int64_t mShotsSeen = 0;
    std::string mPending;
    std::string mShot;
    std::function<void(const std::string&)> mHandler;
    std::vector<int> mScenes;
    std::vector<int> mShown;
    int32_t mLastSongTime = kNoSongTime;
    int32_t mSongTime = kNoSongTime;
    int32_t mShotSongTime = kNoSongTime;
    int32_t mSongTimeAfterShot = kNoSongTime;
    int32_t mPreviousShotNextSongTime = kNoSongTime;
    size_t mScenesSeen = 0;
    size_t mShownSeen = 0;
};

} // namespace test
