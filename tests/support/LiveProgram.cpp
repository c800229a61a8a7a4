#include "LiveProgram.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

namespace test {

LiveProgram::LiveProgram(const Setup& setup) : mShot(setup.shot.string()) {
    // A program that ends early must fail the test, not kill it on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string command =
        "exec env LANG=" + setup.lang +
        " LANGUAGE= LC_ALL= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "
        "SDL_DISKAUDIOFILE=/dev/null TARNWICK_URL_OPENER=true " +
        setup.environment + " '" + setup.program + "' --headless --bundle '" + setup.bundle.string() +
        "' --data '" + setup.data.string() + "' --script - --report-screens " + setup.arguments;
    int out[2];
    int in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) {
        mEnded = true;
        return;
    }
    mPid = ::fork();
    if (mPid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        for (int fd : {out[0], out[1], in[0], in[1]}) {
            ::close(fd);
        }
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    mOut = out[0];
    mIn = in[1];
    if (mPid < 0) {
        mEnded = true;
    }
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
}

void LiveProgram::Send(const std::string& steps) {
    size_t written = 0;
    while (mIn >= 0 && written < steps.size()) {
        const ssize_t n = ::write(mIn, steps.data() + written, steps.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the program has ended: the next read tells
        }
        written += static_cast<size_t>(n);
    }
}

bool LiveProgram::ReadLine(std::string& line) {
    for (;;) {
        const size_t end = mPending.find('\n');
        if (end != std::string::npos) {
            line = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            long long frame = 0;
            int id = 0;
            int songTime = 0;
            if (std::sscanf(line.c_str(), "shot %lld", &frame) == 1) {
                mFrame = frame;
                mShotSongTime = mSongTime;
                mSongTime = kNoSongTime;
                mPreviousShotNextSongTime = mSongTimeAfterShot;
                mSongTimeAfterShot = kNoSongTime;
            } else if (std::sscanf(line.c_str(), "song time %d at", &songTime) == 1) {
                mSongTime = songTime;
                if (mSongTimeAfterShot == kNoSongTime) {
                    mSongTimeAfterShot = songTime;
                }
            } else if (std::sscanf(line.c_str(), "scene %d", &id) == 1) {
                mScenes.push_back(id);
            } else if (std::sscanf(line.c_str(), "shown %d", &id) == 1) {
                mShown.push_back(id);
            }
            return true;
        }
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
    }
}

bool LiveProgram::Advance(int64_t frames) {
    Send(std::to_string(mFrame + frames) + " shot " + mShot + "\n");
    std::string line;
    while (ReadLine(line)) {
        if (line.rfind("shot ", 0) == 0) {
            return true;
        }
    }
    return false;
}

bool LiveProgram::Shot(int64_t frames, PngImage& image) {
    return Advance(frames) && ReadPng(mShot, image) && image.width == 320 && image.height == 480;
}

bool LiveProgram::WaitForReport(const std::vector<int>& reports, size_t& seen, int id,
                                int64_t guard) {
    const int64_t start = mFrame;
    for (;;) {
        for (size_t i = seen; i < reports.size(); ++i) {
            if (id < 0 || reports[i] == id) {
                seen = i + 1;
                return true;
            }
        }
        // A few frames at a time, so that a step sent on a report follows it closely; a long
        // wait (a song) looks less often.
        const int64_t waited = mFrame - start;
        if (waited > guard || !Advance(waited < 120 ? 3 : 15)) {
            return false;
        }
    }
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
        return -1;
    }
    Send("0 quit\n");
    ::close(mIn);
    mIn = -1;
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace test
