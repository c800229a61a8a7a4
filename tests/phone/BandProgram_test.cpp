// Local bands of the real program: several headless processes on this machine find each
// other over loopback (UDP discovery, TCP links); each is taken into the band by --band host
// or --band join (the band menu, then the host's lobby or the list of bands and its first
// band), which also reports every screen that comes ("band scene <id>"). Four form a band
// and the host starts it by itself: every device shows the song list; a host alone cannot
// start; a joiner whose host quits is back on the list of bands. A process is ended (its last
// frame kept in the build's artefacts folder) once the others have shown what it waits for,
// so no process leaves a band before the others have been seen in it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/Look.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;

constexpr int kHostLobby = 19;
constexpr int kJoinerLobby = 20;
constexpr int kGameList = 18;
constexpr int kSongList = 29;
// The select soft key (the lobby's start key).
constexpr int kStartKeyX = 32;
constexpr int kStartKeyY = 463;
// A guard against a hang, not a speed target.
constexpr int kGuardSeconds = 120;

bool Near(const uint8_t* pixel, bundle::Rgb colour, int tolerance) {
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

int Count(const Image& image, int x0, int y0, int x1, int y1,
          const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += test(image.At(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// The lobby: the name panels' colour bars at the left.
bool IsLobby(const Image& image) {
    return Near(image.At(18, 100), look::kLane[0], 10) && Near(image.At(18, 160), look::kLane[1], 10);
}

// The song list: the sorter bar's caption in the accent's hue (dimmed on a joiner, whose list
// waits under the "the host picks the song" popup).
bool IsSongList(const Image& image) {
    return Count(image, 100, 40, 220, 70, [](const uint8_t* p) {
               return p[0] > p[2] + 40 && p[1] > p[2] + 20;
           }) > 30;
}

// The list of bands: no lobby bars, and the device picture's frame below the list.
bool IsGameList(const Image& image) {
    return !IsLobby(image) &&
           Count(image, 130, 400, 190, 480, [](const uint8_t* p) { return Near(p, look::kPanelEdge, 12); }) > 200;
}

// One running program and the screens it reported.
struct Program {
    pid_t pid = -1;
    int out = -1;
    std::string pending;
    std::vector<int> scenes;
    std::string shot;
    Image image;
    int Current() const { return scenes.empty() ? -1 : scenes.back(); }
};

class BandProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tarnwick_band_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        // The built bundle with a content server that refuses at once (a closed port).
        bundle = folder / "bundle";
        fs::create_directories(bundle);
        for (const auto& entry : fs::directory_iterator(TARNWICK_BUNDLE_DIR)) {
            if (entry.path().filename() != "config.txt") {
                fs::create_symlink(entry.path(), bundle / entry.path().filename());
            }
        }
        std::ifstream settings(fs::path(TARNWICK_BUNDLE_DIR) / "config.txt");
        std::ofstream(bundle / "config.txt") << settings.rdbuf() << "\nMTServerURL=http://127.0.0.1:9/\n";
        realm = "band-program-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        port = 20000 + static_cast<int>((::getpid() + 311) % 500) * 16;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kGuardSeconds);
    }
    void TearDown() override {
        for (Program& p : programs) {
            if (p.pid > 0) {
                ::kill(p.pid, SIGKILL);
                ::waitpid(p.pid, nullptr, 0);
            }
            if (p.out >= 0) {
                ::close(p.out);
            }
        }
        fs::remove_all(folder);
    }

    // Starts a program in the band's realm (`group` keeps programs apart); its standard
    // output is read by the test.
    Program& Start(const std::string& role, const std::string& shot, const std::string& script = "",
                   const std::string& group = "") {
        const size_t index = programs.size();
        const fs::path scriptPath = folder / ("script-" + std::to_string(index) + ".txt");
        std::ofstream(scriptPath) << script;
        const std::string shotPath = std::string(TARNWICK_ARTEFACT_DIR) + "/" + shot;
        fs::remove(shotPath);
        const std::string command =
            "exec env LANG=en_US.UTF-8 LANGUAGE= LC_ALL= SDL_VIDEODRIVER=offscreen "
            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null TARNWICK_URL_OPENER=true "
            "TARNWICK_PEER_REALM='" + realm + group + "' TARNWICK_PEER_PORT=" +
            std::to_string(port) + " '" + TARNWICK_PROGRAM + "' --band " + role +
            " --headless --bundle '" + bundle.string() + "' --data '" +
            (folder / ("data-" + std::to_string(index))).string() + "' --script '" +
            scriptPath.string() + "' --movie-duration 300 --screenshot '" + shotPath +
            "' 2>/dev/null";
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        programs.push_back(Program{});
        Program& p = programs.back();
        p.pid = pid;
        p.out = pipeFds[0];
        p.shot = shot;
        return p;
    }

    // Reads what the programs reported until the condition holds; false at the guard.
    bool WaitFor(const std::function<bool()>& condition) {
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::vector<pollfd> fds;
            for (Program& p : programs) {
                fds.push_back({p.out, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), 200);
            for (Program& p : programs) {
                char buffer[512];
                ssize_t n;
                while ((n = ::read(p.out, buffer, sizeof buffer)) > 0) {
                    p.pending.append(buffer, static_cast<size_t>(n));
                }
                size_t end;
                while ((end = p.pending.find('\n')) != std::string::npos) {
                    const std::string line = p.pending.substr(0, end);
                    p.pending.erase(0, end + 1);
                    if (line.rfind("band scene ", 0) == 0) {
                        p.scenes.push_back(std::atoi(line.c_str() + 11));
                    }
                }
            }
        }
        return true;
    }

    // Ends the programs together (as the system's termination does), so none sees another
    // leave first, and reads their last frames.
    void EndAll() {
        for (Program& p : programs) {
            if (p.pid > 0) {
                ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
            }
        }
        for (Program& p : programs) {
            if (p.pid > 0) {
                End(p);
            }
        }
    }
    // Ends the program (as the system's termination does) and reads its last frame.
    void End(Program& p) {
        ::kill(p.pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(p.pid, &status, 0), p.pid);
        p.pid = -1;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_TRUE(test::ReadPng(std::string(TARNWICK_ARTEFACT_DIR) + "/" + p.shot, p.image));
        ASSERT_EQ(p.image.width, 320);
    }

    fs::path folder;
    fs::path bundle;
    std::string realm;
    int port = 0;
    std::chrono::steady_clock::time_point deadline;
    std::vector<Program> programs; // reserved up front: Start hands out references
};

TEST_F(BandProgramTest, FourProgramsFormABandThatStartsByItselfOnEveryDevice) {
    programs.reserve(4);
    Program& host = Start("host", "band-program-host.png");
    for (int i = 1; i < 4; ++i) {
        Start("join", "band-program-joiner-" + std::to_string(i) + ".png");
    }
    // Everyone in the lobby, then (110, then 109 everywhere) everyone on the song list.
    ASSERT_TRUE(WaitFor([this] {
        for (const Program& p : programs) {
            if (p.Current() != kSongList) {
                return false;
            }
        }
        return true;
    })) << host.Current();
    for (const Program& p : programs) {
        const bool inLobby = std::find(p.scenes.begin(), p.scenes.end(),
                                       &p == &programs[0] ? kHostLobby : kJoinerLobby) != p.scenes.end();
        EXPECT_TRUE(inLobby) << p.shot;
    }
    EndAll();
    for (const Program& p : programs) {
        EXPECT_TRUE(IsSongList(p.image)) << p.shot;
    }
}

TEST_F(BandProgramTest, AHostAloneCannotStartAndAJoinerWhoseHostQuitsIsBackOnTheList) {
    programs.reserve(3);
    // The lone host (a realm of its own) presses its start key again and again.
    std::string taps;
    for (int frame = 300; frame < 3000; frame += 100) {
        taps += std::to_string(frame) + " down " + std::to_string(kStartKeyX) + " " +
                std::to_string(kStartKeyY) + "\n" + std::to_string(frame + 2) + " up " +
                std::to_string(kStartKeyX) + " " + std::to_string(kStartKeyY) + "\n";
    }
    Program& lone = Start("host", "band-program-lone-host.png", taps, "-alone");
    Program& host = Start("host", "band-program-quitting-host.png");
    Program& joiner = Start("join", "band-program-left-joiner.png");
    ASSERT_TRUE(WaitFor([&] {
        return lone.Current() == kHostLobby && host.Current() == kHostLobby &&
               joiner.Current() == kJoinerLobby;
    }));
    // The host quits: the joiner is back on the list of bands.
    End(host);
    EXPECT_TRUE(IsLobby(host.image));
    ASSERT_TRUE(WaitFor([&] { return joiner.Current() == kGameList; }));
    End(joiner);
    EXPECT_TRUE(IsGameList(joiner.image));
    // The lone host never left its lobby, however often it pressed start.
    EXPECT_EQ(lone.Current(), kHostLobby);
    End(lone);
    EXPECT_TRUE(IsLobby(lone.image));
}

} // namespace
