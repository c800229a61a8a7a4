// A local band of two real programs in windows on one X display, as players on one machine
// play it: a virtual display (Xvfb) with a window manager (openbox) that gives the focus to
// the window clicked, the pointer moved and clicked through xdotool. The host opens its lobby
// (--band host), then the joiner's window opens and takes the focus: the host goes on without
// it, and the joiner joins its band. The focus then moves between the windows by clicks on
// their title bars as each player takes a turn, and in the middle of the song, and both songs
// go on to the band's results. A joiner whose window is minimized in the middle of a song
// leaves the band: the host plays on and is told on its results who left, and the results
// tell how far the band got through the song, not the empty score of the one who left; the
// joiner, its window brought back, is on the list of bands, told that it left when its window
// was minimized. Where no virtual display can run (Xvfb, openbox or xdotool missing, or the
// display does not start) the tests say so and are skipped.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "application/Application.h"
#include "songs/TWTypes.h"
#include "tests/support/BandRoad.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

using namespace test::band_road;

// The musician select's guitar and bass rows.
constexpr int kGuitarRowY = 285;
constexpr int kBassRowY = 230;
// Presses: a finger goes down this long before its gem.
constexpr int32_t kLeadMs = 60;

using test::BandPress;

// A part as steps keyed on the song time, each finger down kLeadMs before its gem.
std::string PartSteps(const std::vector<BandPress>& part) {
    return test::PartSteps(part, kLeadMs);
}

class BandWindowsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = display.Start();
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        folder = test::FreshTestFolder("tarnwick_band_windows");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
        realm = "band-windows-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        port = 28000 + static_cast<int>((::getpid() + 97) % 500) * 16;
    }

    void TearDown() override {
        programs.clear();
        display.Stop();
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }

    // xdotool on the virtual display: its exit status and what it printed.
    std::pair<int, std::string> X(const std::string& arguments) const {
        return display.X(arguments);
    }

    // One program in a window of the display, its reports read by the test.
    struct Program {
        std::unique_ptr<test::LiveProgram> live;
        std::string window;            // its X window
        bool away = false;             // minimized: it runs no frames, so nothing waits on it
        int32_t songTime = -1;         // the last song time reported
        bool playing = false;          // a song plays (its time came since the last screen)
        bool partSent = false;         // its part's steps went out
        std::vector<std::string> told; // the popups it showed, by their texts
        std::string results;           // its band results' title and line, once shown
        int Current() const { return live->Current(); }
    };

    Program& Start(const std::string& role) {
        const std::string index = std::to_string(programs.size());
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = folder / ("data-" + index);
        setup.display = display.Name();
        setup.environment =
            "TARNWICK_PEER_REALM='" + realm + "' TARNWICK_PEER_PORT=" + std::to_string(port);
        setup.arguments = "--band " + role + " --movie-duration 300";
        setup.errors = "/dev/null";
        setup.shot = folder / ("live-" + index + ".png");
        programs.push_back(std::make_unique<Program>());
        Program& p = *programs.back();
        p.live = std::make_unique<test::LiveProgram>(setup);
        Program* heard = &p;
        p.live->OnReport([heard](const std::string& line) {
            int32_t time = 0;
            if (line.rfind("band scene ", 0) == 0) {
                heard->playing = false;
            } else if (std::sscanf(line.c_str(), "band song time %d", &time) == 1) {
                heard->songTime = time;
                heard->playing = true;
            } else if (line.rfind("band popup ", 0) == 0) {
                heard->told.push_back(line.substr(11));
            } else if (line.rfind("band results ", 0) == 0) {
                heard->results = line.substr(13);
            }
        });
        return p;
    }

    // Reads what the running programs report until the condition holds; false when one of
    // them ended or the guard's frames passed.
    bool WaitFor(const std::function<bool()>& condition, int64_t guard = kGuardFrames) {
        std::vector<test::LiveProgram*> running;
        for (const auto& p : programs) {
            if (!p->away) {
                running.push_back(p->live.get());
            }
        }
        return test::LiveProgram::WaitForAll(running, condition, guard);
    }
    void Settle(int ms) {
        const int64_t until = programs[0]->live->Frame() + ms / 15;
        WaitFor([&] { return programs[0]->live->Frame() >= until; });
    }

    // The program's window, once it is mapped.
    std::string WindowOf(Program& p) {
        for (int i = 0; i < 200 && p.window.empty(); ++i) {
            const auto [status, ids] =
                X("search --onlyvisible --pid " + std::to_string(p.live->Pid()));
            if (status == 0 && !ids.empty()) {
                p.window = ids.substr(0, ids.find('\n'));
            } else {
                p.live->Advance(5);
            }
        }
        return p.window;
    }
    std::string Focused() const { return display.Focused(); }

    // A player clicks the title bar of the program's window: the window takes the focus and
    // the game sees no touch. A window that has the focus already is not clicked (twice in a
    // row would be a double click, which maximizes it).
    void ClickTitleBar(Program& p) {
        if (Focused() == p.window) {
            return;
        }
        ASSERT_EQ(X("mousemove --sync --window " + p.window +
                    " 160 0 mousemove_relative --sync -- 0 -8 click 1")
                      .first,
                  0);
        for (int i = 0; i < 100 && Focused() != p.window; ++i) {
            ::usleep(20000);
        }
        ASSERT_EQ(Focused(), p.window);
    }

    // A tap of the script (a finger down, and up a few frames later).
    static void Tap(Program& p, int x, int y) { p.live->Tap(x, y); }

    // The host opens its lobby, then the joiner's window opens and takes the focus; the joiner
    // joins the host's band while the host's window is without the focus. The windows are put
    // side by side, and the host, given the focus by a click, starts the band.
    void FormBand() {
        programs.reserve(2);
        Program& host = Start("host");
        ASSERT_TRUE(host.live->WaitForScene(kHostLobby, kGuardFrames));
        ASSERT_FALSE(WindowOf(host).empty());
        Program& joiner = Start("join");
        ASSERT_FALSE(WindowOf(joiner).empty());
        ASSERT_EQ(X("windowmove --sync " + host.window + " 20 40").first, 0);
        ASSERT_EQ(X("windowmove --sync " + joiner.window + " 400 40").first, 0);
        ASSERT_TRUE(WaitFor([&] { return joiner.Current() == kJoinerLobby; }))
            << host.Current() << " " << joiner.Current();
        EXPECT_EQ(host.Current(), kHostLobby);
        EXPECT_EQ(Focused(), joiner.window) << "the joiner's new window took the focus";
        // The host's player clicks its window and starts the band (again until it starts:
        // the start key works once the band is fully connected).
        ASSERT_NO_FATAL_FAILURE(ClickTitleBar(host));
        ASSERT_TRUE(WaitFor([&] {
            if (host.Current() == kHostLobby) {
                Tap(host, kStartKeyX, kStartKeyY);
                Settle(500);
            }
            return host.Current() == kSongList && joiner.Current() == kSongList;
        })) << host.Current()
            << " " << joiner.Current();
    }

    // The host picks the song; each player, clicking its window first, takes its instrument
    // (the host guitar, the joiner bass) on easy.
    void ChooseSong(int row) {
        Program& host = *programs[0];
        Program& joiner = *programs[1];
        Tap(host, kSongRowX, kSongRowY[row]);
        ASSERT_TRUE(WaitFor([&] {
            return host.Current() == kMusicianSelect && joiner.Current() == kMusicianSelect;
        }));
        Settle(800);
        ASSERT_NO_FATAL_FAILURE(ClickTitleBar(joiner));
        Tap(joiner, 60, kBassRowY);
        ASSERT_NO_FATAL_FAILURE(ClickTitleBar(host));
        Tap(host, 60, kGuitarRowY);
        // The easy row of the difficulty list that opens, again until the device moves on (the
        // list opens with an animation).
        for (int round = 0; round < 20; ++round) {
            for (const auto& p : programs) {
                if (p->Current() == kMusicianSelect) {
                    ASSERT_NO_FATAL_FAILURE(ClickTitleBar(*p));
                    Tap(*p, kEasyRowX, kEasyRowY);
                }
            }
            Settle(1500);
            if (std::none_of(programs.begin(), programs.end(),
                             [](const auto& p) { return p->Current() == kMusicianSelect; })) {
                break;
            }
        }
    }

    // The song's two parts (the host's guitar, the joiner's bass) of the shorter built-in song,
    // and its row on the song list; the duration of the host's chart through `duration`.
    int ReadParts(std::vector<BandPress> parts[2], int32_t* duration = nullptr) {
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                (folder / "chart-data/").c_str());
        fs::create_directories(folder / "chart-data");
        int row = 0;
        int32_t shortest = 0;
        for (int r = 0; r < 2; ++r) {
            int32_t duration = 0;
            test::ChartPresses(kListedSongs[r], TWTypes::kGuitar, TWTypes::kEasy, duration);
            if (r == 0 || (duration > 0 && duration < shortest)) {
                row = r;
                shortest = duration;
            }
        }
        int32_t guitar = 0;
        int32_t bass = 0;
        parts[0] = test::ChartPresses(kListedSongs[row], TWTypes::kGuitar, TWTypes::kEasy, guitar);
        parts[1] = test::ChartPresses(kListedSongs[row], TWTypes::kBass, TWTypes::kEasy, bass);
        if (duration != nullptr) {
            *duration = guitar;
        }
        std::printf("playing song %d of %d ms\n", kListedSongs[row], shortest);
        return row;
    }

    // Sends each program its part once its song runs.
    void SendParts(const std::vector<BandPress> parts[2]) {
        for (size_t i = 0; i < programs.size(); ++i) {
            Program& p = *programs[i];
            if (p.playing && !p.partSent && !p.away) {
                p.partSent = true;
                ASSERT_TRUE(p.live->Send(PartSteps(parts[i])));
            }
        }
    }

    test::VirtualDisplay display;
    fs::path folder;
    fs::path bundle;
    std::string realm;
    int port = 0;
    std::vector<std::unique_ptr<Program>> programs;
};

TEST_F(BandWindowsProgramTest, TwoWindowsFormABandAndPlayASongToItsResultsWhileTheFocusMoves) {
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<BandPress> parts[2];
    const int row = ReadParts(parts);
    ASSERT_GT(parts[0].size(), 10u);
    ASSERT_GT(parts[1].size(), 10u);
    ASSERT_NO_FATAL_FAILURE(FormBand());
    Program& host = *programs[0];
    Program& joiner = *programs[1];
    ASSERT_NO_FATAL_FAILURE(ChooseSong(row));
    // Both play; in the middle of the song the focus moves from one window to the other and
    // back, and each song goes on.
    ASSERT_TRUE(WaitFor(
        [&] {
            SendParts(parts);
            return host.songTime > 8000 && joiner.songTime > 8000;
        },
        kSongGuardFrames))
        << host.Current() << " " << joiner.Current();
    for (Program* next : {&joiner, &host, &joiner}) {
        ASSERT_NO_FATAL_FAILURE(ClickTitleBar(*next));
        const int32_t hostBefore = host.songTime;
        const int32_t joinerBefore = joiner.songTime;
        ASSERT_TRUE(WaitFor([&] {
            return host.songTime > hostBefore + 2000 && joiner.songTime > joinerBefore + 2000;
        })) << host.Current()
            << " " << joiner.Current();
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            SendParts(parts);
            return host.Current() == kBandResults && joiner.Current() == kBandResults;
        },
        kSongGuardFrames))
        << host.Current() << " " << joiner.Current();
    // Both played the song to its end and the band passed: the results' title panel in the
    // plain panel's blue-grey (a failed band's is the warning red). Nobody left.
    EXPECT_GE(host.songTime, parts[0].back().start);
    EXPECT_GE(joiner.songTime, parts[1].back().start);
    Settle(2000);
    for (const auto& p : programs) {
        test::PngImage image;
        ASSERT_TRUE(p->live->Shot(1, image));
        ASSERT_EQ(image.width, 320);
        const uint8_t* title = image.At(160, 90);
        EXPECT_GT(title[2], title[0] * 1.3) << "the band's results show a failed band";
        for (const std::string& text : p->told) {
            EXPECT_EQ(text.find("left the band"), std::string::npos) << text;
        }
    }
}

TEST_F(BandWindowsProgramTest, AWindowMinimizedMidSongLeavesTheBandAndBothSidesAreTold) {
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<BandPress> parts[2];
    int32_t duration = 0;
    const int row = ReadParts(parts, &duration);
    ASSERT_GT(duration, 0);
    ASSERT_NO_FATAL_FAILURE(FormBand());
    Program& host = *programs[0];
    Program& joiner = *programs[1];
    ASSERT_NO_FATAL_FAILURE(ChooseSong(row));
    ASSERT_TRUE(WaitFor(
        [&] {
            SendParts(parts);
            return host.songTime > 4000 && joiner.songTime > 4000;
        },
        kSongGuardFrames))
        << host.Current() << " " << joiner.Current();
    // The joiner's window is minimized: its program stops and leaves the band. The host plays
    // on to the band's results (a band that lost a member fails) and is told there who left.
    ASSERT_EQ(X("windowminimize --sync " + joiner.window).first, 0);
    joiner.away = true;
    const size_t toldBefore = joiner.told.size();
    const auto minimizedAt = std::chrono::steady_clock::now();
    const auto departures = [](const Program& p) {
        return std::count_if(p.told.begin(), p.told.end(), [](const std::string& text) {
            return text.find("left the band") != std::string::npos;
        });
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            SendParts(parts);
            return host.Current() == kBandResults && departures(host) > 0;
        },
        kSongGuardFrames))
        << host.Current();
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const std::string told = "Player 2 (" + std::string(name) + ") left the band.";
    EXPECT_EQ(std::count(host.told.begin(), host.told.end(), told), 1) << host.told.back();
    EXPECT_EQ(departures(host), 1);
    // The band, a member short, failed before the song's end; the results' completion line
    // tells how far the band got, as the host played it (its last song time, within the
    // frame that ended it), not the 0 % of the empty score of the one who left.
    const int32_t over = host.songTime;
    ASSERT_GT(over, 4000);
    ASSERT_LT(over, duration);
    std::printf("the host's results: %s (its last song time %d ms of %d)\n", host.results.c_str(),
                over, duration);
    const std::string failed = "The band failed: ";
    ASSERT_EQ(host.results.rfind(failed, 0), 0u) << host.results;
    int percent = -1;
    char rest[64] = {};
    ASSERT_EQ(std::sscanf(host.results.c_str() + failed.size(), "%d%% %63s", &percent, rest), 2)
        << host.results;
    EXPECT_EQ(std::string(rest), "played") << host.results;
    EXPECT_GE(percent, over * 100 / duration) << host.results;
    EXPECT_LE(percent, (over + 100) * 100 / duration) << host.results;
    EXPECT_GT(percent, 0) << host.results;
    // The screen shows a failed band: the results' title panel in the warning red.
    Settle(2000);
    test::PngImage image;
    ASSERT_TRUE(host.live->Shot(1, image));
    ASSERT_EQ(image.width, 320);
    const uint8_t* title = image.At(160, 90);
    EXPECT_GT(title[0], title[2] * 1.3) << "the band's results show a passed band";
    // The joiner's window comes back (after 3 s or more away): it is on the list of bands, told
    // that it left.
    std::this_thread::sleep_until(minimizedAt + std::chrono::seconds(3));
    ASSERT_EQ(X("windowactivate --sync " + joiner.window).first, 0);
    joiner.away = false;
    ASSERT_TRUE(WaitFor([&] {
        return joiner.Current() == kGameList && joiner.told.size() > toldBefore;
    })) << joiner.Current();
    Settle(500);
    EXPECT_EQ(std::vector<std::string>(joiner.told.begin() + static_cast<long>(toldBefore),
                                       joiner.told.end()),
              std::vector<std::string>{
                  "You left the band when the game's window was minimized or hidden."});
    EXPECT_EQ(Focused(), joiner.window);
}

} // namespace
