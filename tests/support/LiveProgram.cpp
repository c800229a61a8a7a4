#include "LiveProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "graphics/PipelineStates.h"

namespace test {

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The exit status of a process waited for: its exit code, or 128 + the signal that ended it.
int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A fresh file name for the pipeline states of one run, or none when the setup does not check
// them.
std::filesystem::path PipelinesFile(const ProgramSetup& setup) {
    if (!setup.checkPipelines) {
        return {};
    }
    static std::atomic<int> runs{0};
    return std::filesystem::temp_directory_path() /
           ("tarnwick_pipelines_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) +
            ".txt");
}

std::string PipelinesArgument(const std::filesystem::path& file) {
    return file.empty() ? "" : " --record-pipelines " + Quoted(file.string());
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return PipelineStates::ParseList(text.str());
}

// Fails the test for each pipeline state the run drew with that the bundle does not list (a
// run that did not get as far as drawing has recorded nothing), and removes the record.
void CheckPipelines(const ProgramSetup& setup, const std::filesystem::path& recorded) {
    if (recorded.empty() || !std::filesystem::exists(recorded)) {
        return;
    }
    const std::filesystem::path bundle =
        !setup.bundle.empty() ? setup.bundle
                              : std::filesystem::path(setup.program).parent_path() / "bundle";
    const std::vector<std::string> listed = ReadLines(bundle / "pipelines.txt");
    const std::set<std::string> known(listed.begin(), listed.end());
    std::string missing;
    for (const std::string& line : ReadLines(recorded)) {
        if (known.count(line) == 0) {
            missing += line + "\n";
        }
    }
    std::filesystem::remove(recorded);
    if (!missing.empty()) {
        ADD_FAILURE() << "the program drew with pipeline states that "
                      << (bundle / "pipelines.txt").string()
                      << " does not list (add them to content/pipelines.txt):\n"
                      << missing;
    }
}

// A started program: its id, the read end of its standard output and, when asked for, the
// write end of its standard input.
struct Started {
    pid_t pid = -1;
    int out = -1;
    int in = -1;
};

// Starts the program through the shell (so that the setup's environment and arguments are
// written as on a command line) with `more` after its folders; its standard input is a pipe
// when `pipeInput`, else /dev/null.
Started Start(const ProgramSetup& setup, const std::string& more, bool pipeInput) {
    std::string command;
    if (setup.fileLimit > 0) {
        command = "ulimit -n " + std::to_string(setup.fileLimit) + " && ";
    }
    const std::string video = setup.display.empty()
                                  ? "SDL_VIDEODRIVER=offscreen"
                                  : "SDL_VIDEODRIVER=x11 DISPLAY=" + Quoted(setup.display);
    command += "exec env LANG=" + setup.lang + " LANGUAGE= LC_ALL= " + video +
               " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + Quoted(setup.audio.string()) +
               " TARNWICK_URL_OPENER=true " + setup.environment + " " + Quoted(setup.program) +
               (setup.display.empty() ? " --headless" : "");
    if (!setup.bundle.empty()) {
        command += " --bundle " + Quoted(setup.bundle.string());
    }
    if (!setup.data.empty()) {
        command += " --data " + Quoted(setup.data.string());
    }
    command += more + " " + setup.arguments;
    const std::string errors = setup.errors.string();

    Started started;
    int out[2];
    int in[2] = {-1, -1};
    if (::pipe(out) != 0) {
        return started;
    }
    if (pipeInput && ::pipe(in) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return started;
    }
    started.pid = ::fork();
    if (started.pid == 0) {
        // Only what is safe between fork and exec in a process that may run threads.
        ::dup2(out[1], STDOUT_FILENO);
        const int input = pipeInput ? in[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        if (setup.errorsWithOutput) {
            ::dup2(STDOUT_FILENO, STDERR_FILENO);
        } else if (!errors.empty()) {
            const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file >= 0) {
                ::dup2(file, STDERR_FILENO);
            }
        }
        // Nothing of the test's reaches the program: not another program's pipes, which would
        // keep them open.
        ::close_range(3, ~0U, 0);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pipeInput) {
        ::close(in[0]);
    }
    if (started.pid < 0) {
        ::close(out[0]);
        if (pipeInput) {
            ::close(in[1]);
        }
        return started;
    }
    started.out = out[0];
    started.in = pipeInput ? in[1] : -1;
    return started;
}

// Writes all of `text`; false when the reader has gone.
bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

ProgramRun RunProgram(const ProgramSetup& setup, const std::string& input) {
    // A program that ends before it read its input must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    ProgramRun run;
    const std::filesystem::path pipelines = PipelinesFile(setup);
    const Started started = Start(setup, PipelinesArgument(pipelines), !input.empty());
    if (started.pid < 0) {
        return run;
    }
    if (started.in >= 0) {
        WriteAll(started.in, input); // fits the pipe: written before the output is read
        ::close(started.in);
    }
    char buffer[4096];
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(setup.timeoutSeconds);
    for (;;) {
        if (setup.timeoutSeconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd output = {started.out, POLLIN, 0};
            if (left.count() <= 0) {
                ::kill(started.pid, SIGKILL);
                break;
            }
            if (::poll(&output, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000))) == 0) {
                continue;
            }
        }
        const ssize_t n = ::read(started.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(started.out);
    int status = 0;
    ::waitpid(started.pid, &status, 0);
    run.exitCode = ExitStatus(status);
    CheckPipelines(setup, pipelines);
    return run;
}

LiveProgram::LiveProgram(const Setup& setup)
    : mLive(setup.script.empty()), mSetup(setup), mPipelines(PipelinesFile(setup)),
      mShot(setup.shot.string()) {
    // A program that ends early must fail the test, not kill it on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string script = mLive ? "-" : setup.script.string();
    const Started started = Start(
        setup, " --script " + Quoted(script) + " --report-screens" + PipelinesArgument(mPipelines),
        mLive);
    mPid = started.pid;
    mOut = started.out;
    mIn = started.in;
    mEnded = mPid < 0;
}

LiveProgram::~LiveProgram() {
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0) {
        ::close(mOut);
    }
    if (mIn >= 0) {
        ::close(mIn);
    }
    CheckPipelines(mSetup, mPipelines);
}

bool LiveProgram::Send(const std::string& steps) {
    return mIn >= 0 && WriteAll(mIn, steps);
}

void LiveProgram::RequestShot(int64_t frames) {
    Send(std::to_string(mFrame + frames) + " shot " + mShot + "\n");
    ++mShotsAsked;
}

bool LiveProgram::Fill() {
    for (;;) {
        if (mEnded || mOut < 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(mOut, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            mEnded = true;
            return false;
        }
        mPending.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

bool LiveProgram::TakeLine(std::string& line) {
    const size_t end = mPending.find('\n');
    if (end == std::string::npos) {
        return false;
    }
    line = mPending.substr(0, end);
    mPending.erase(0, end + 1);
    // A program in a band reports the same as "band <report>".
    const char* report = line.c_str();
    if (line.rfind("band ", 0) == 0) {
        report += 5;
    }
    long long frame = 0;
    int id = 0;
    int songTime = 0;
    if (std::sscanf(report, "shot %lld", &frame) == 1) {
        mFrame = frame;
        ++mShotsSeen;
        mShotSongTime = mSongTime;
        mSongTime = kNoSongTime;
        mPreviousShotNextSongTime = mSongTimeAfterShot;
        mSongTimeAfterShot = kNoSongTime;
    } else if (std::sscanf(report, "song time %d at", &songTime) == 1) {
        mSongTime = songTime;
        mLastSongTime = songTime;
        if (mSongTimeAfterShot == kNoSongTime) {
            mSongTimeAfterShot = songTime;
        }
    } else if (std::sscanf(report, "scene %d", &id) == 1) {
        mScenes.push_back(id);
        mLastSongTime = kNoSongTime;
    } else if (std::sscanf(report, "shown %d", &id) == 1) {
        mShown.push_back(id);
    }
    if (mHandler) {
        mHandler(line);
    }
    return true;
}

bool LiveProgram::ReadLine(std::string& line) {
    while (!TakeLine(line)) {
        if (!Fill()) {
            return false;
        }
    }
    return true;
}

bool LiveProgram::ReadAvailable() {
    pollfd ready{mOut, POLLIN, 0};
    while (!mEnded && mOut >= 0 && ::poll(&ready, 1, 0) > 0 && Fill()) {
    }
    std::string line;
    while (TakeLine(line)) {
    }
    return !mEnded;
}

bool LiveProgram::Advance(int64_t frames) {
    if (!mLive) {
        return false; // it takes no steps
    }
    // Steps run in order: the shot asked for last is reported after every one before it.
    RequestShot(frames);
    std::string line;
    while (mShotsSeen < mShotsAsked) {
        if (!ReadLine(line)) {
            return false;
        }
    }
    return true;
}

bool LiveProgram::Shot(int64_t frames, PngImage& image) {
    return Advance(frames) && ReadPng(mShot, image) && image.width == 320 && image.height == 480;
}

bool LiveProgram::WaitFor(const std::function<bool()>& condition, int64_t guard, int64_t step) {
    const int64_t start = mFrame;
    while (!condition()) {
        // A few frames at a time, so that a step sent on a report follows it closely; a long
        // wait (a song) looks less often.
        const int64_t waited = mFrame - start;
        if (waited > guard || !Advance(step > 0 ? step : waited < 120 ? 3 : 15)) {
            return false;
        }
    }
    return true;
}

bool LiveProgram::WaitForAll(const std::vector<LiveProgram*>& programs,
                             const std::function<bool()>& condition, int64_t guard) {
    std::vector<int64_t> starts;
    for (const LiveProgram* program : programs) {
        starts.push_back(program->mFrame);
    }
    if (programs.empty()) {
        return false;
    }
    std::vector<pollfd> outputs(programs.size());
    std::string line;
    for (;;) {
        // Lines already read (past a shot waited for) first.
        for (LiveProgram* program : programs) {
            while (program->TakeLine(line)) {
            }
        }
        if (condition()) {
            return true;
        }
        for (size_t i = 0; i < programs.size(); ++i) {
            LiveProgram& program = *programs[i];
            if (program.mEnded || program.mOut < 0) {
                return false;
            }
            // Each program driven live reports its frames by a shot now and then.
            const int64_t waited = program.mFrame - starts[i];
            if (program.mLive && waited > guard) {
                return false;
            }
            if (program.mLive && program.mShotsSeen == program.mShotsAsked) {
                program.RequestShot(waited < 120 ? 3 : 15);
            }
            outputs[i] = {program.mOut, POLLIN, 0};
        }
        if (::poll(outputs.data(), outputs.size(), -1) < 0 && errno != EINTR) {
            return false;
        }
        for (size_t i = 0; i < programs.size(); ++i) {
            if (outputs[i].revents != 0) {
                programs[i]->Fill();
            }
        }
    }
}

bool LiveProgram::WaitForReport(const std::vector<int>& reports, size_t& seen, int id,
                                int64_t guard) {
    return WaitFor(
        [&] {
            for (size_t i = seen; i < reports.size(); ++i) {
                if (id < 0 || reports[i] == id) {
                    seen = i + 1;
                    return true;
                }
            }
            return false;
        },
        guard);
}

bool LiveProgram::WaitForScene(int id, int64_t guard) {
    if (!WaitForReport(mScenes, mScenesSeen, id, guard)) {
        return false;
    }
    // Every screen drawn so far has come: a later wait for one drawn looks at the next.
    mShownSeen = mShown.size();
    return true;
}

bool LiveProgram::WaitForShown(int id, int64_t guard) {
    return WaitForReport(mShown, mShownSeen, id, guard);
}

int LiveProgram::WaitForNextScene(int64_t guard) {
    if (!WaitForReport(mScenes, mScenesSeen, -1, guard)) {
        return -1;
    }
    mShownSeen = mShown.size();
    return mScenes[mScenesSeen - 1];
}

std::string LiveProgram::ScenesText() const {
    std::ostringstream text;
    text << "screens reported:";
    for (int id : mScenes) {
        text << " " << id;
    }
    return text.str();
}

void LiveProgram::Touch(const char* phase, int x, int y) {
    Send("0 " + std::string(phase) + " " + std::to_string(x) + " " + std::to_string(y) + "\n");
}

bool LiveProgram::Tap(int x, int y) {
    Touch("down", x, y);
    const bool alive = Advance(2);
    Touch("up", x, y);
    return alive;
}

bool LiveProgram::Drag(int x0, int y0, int x1, int y1, int steps) {
    Touch("down", x0, y0);
    for (int i = 1; i <= steps; ++i) {
        if (!Advance(1)) {
            return false;
        }
        Touch("move", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    }
    if (!Advance(1)) {
        return false;
    }
    Touch("up", x1, y1);
    return true;
}

bool LiveProgram::Key(const std::string& key) {
    Send("0 key " + key + "\n");
    return Advance(2);
}

int LiveProgram::Quit(std::string* rest) {
    if (mPid <= 0) {
        return mStatus;
    }
    Send("0 quit\n");
    return Wait(rest);
}

bool LiveProgram::Signal(int signal) {
    return mPid > 0 && ::kill(mPid, signal) == 0;
}

int LiveProgram::Wait(std::string* rest) {
    if (mPid <= 0) {
        return mStatus;
    }
    if (mIn >= 0) {
        ::close(mIn);
        mIn = -1;
    }
    // Its last reports are read to the end, so that it never waits on a full pipe.
    std::string line;
    while (ReadLine(line)) {
        if (rest != nullptr) {
            *rest += line + "\n";
        }
    }
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
    mStatus = ExitStatus(status);
    return mStatus;
}

} // namespace test
