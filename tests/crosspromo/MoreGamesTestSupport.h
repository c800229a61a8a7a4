#pragma once

// Shared by the more-games tests: a platform over a real headless GL context that records
// what the screen asks of it (presented frames read back as pixels, opened URLs, movies), a
// bundle folder filled with the generated content, and a session driver that fires the
// screen's timer by hand and taps in screen coordinates.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MoreGamesContent.h"
#include "crosspromo/App/EglPlatform.h"
#include "crosspromo/App/MoreGames.h"
#include "crosspromo/OpenGLSupport/CoreGL.h"
#include "tests/support/GLContext.h"

namespace mgtest {

namespace fs = std::filesystem;

struct Rgba {
    uint8_t r, g, b, a;
};

class TestPlatform : public moregames::EglPlatform {
public:
    bool MakeCurrent(const moregames::PlatformContext& context) override {
        if (failHostRestore && context.handle[1] == hostContext) {
            return false;
        }
        return EglPlatform::MakeCurrent(context);
    }
    void Present() override {
        ++presents;
        frame.assign(320 * 480, Rgba{});
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    }
    bool OpenURL(const char* url) override {
        urls.push_back(url);
        return true;
    }
    const char* GetUniqueDeviceID() override { return "0123abcd"; }
    void GetPreferredLanguage(char* dst, int size) override {
        snprintf(dst, static_cast<size_t>(size), "%s", "en");
    }
    bool StartMovie(const char* location, void (*ended)(void*), void* data) override {
        movies.push_back(location);
        movieEnded = ended;
        movieData = data;
        return true;
    }
    void EndMovie() {
        auto ended = movieEnded;
        movieEnded = nullptr;
        if (ended != nullptr) {
            ended(movieData);
        }
    }
    // A pixel of the last presented frame at portrait point (x, y), y from the top.
    Rgba PixelAt(int x, int y) const { return frame[static_cast<size_t>(479 - y) * 320 + x]; }

    int presents = 0;
    std::vector<Rgba> frame;
    std::vector<std::string> urls;
    std::vector<std::string> movies;
    void (*movieEnded)(void*) = nullptr;
    void* movieData = nullptr;
    void* hostContext = nullptr;
    bool failHostRestore = false;
};

struct Event {
    MoreGames_EventID id;
    void* data;
};

inline std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
}

inline void Record(MoreGames_EventID id, void* data) {
    Events().push_back({id, data});
}

inline std::vector<int> EventIds() {
    std::vector<int> ids;
    for (const Event& e : Events()) {
        ids.push_back(e.id);
    }
    return ids;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tarnwick_mg_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(moregames_data::WriteContent(folder.string()));
        host = std::make_unique<test::GLContext>(320, 480);
        ASSERT_TRUE(host->IsValid()) << host->Error();
        platform.SetBundleFolder(folder.string());
        platform.hostContext = platform.GetCurrentContext().handle[1];
        moregames::SetPlatform(&platform);
        Events().clear();
    }
    void TearDown() override {
        // A session still running is closed so the next test starts clean.
        if (MoreGames_IsActive() != 0) {
            MoreGames_Stop();
            for (int i = 0; i < 40 && MoreGames_IsActive() != 0; ++i) {
                platform.FireTimer();
            }
        }
        moregames::SetPlatform(nullptr);
        host.reset();
        fs::remove_all(folder);
    }

    int Start(const char* language = "en", uint16_t options = 28,
              MoreGamesRect frame = {0, 0, 320, 480}, int16_t context = 0, int orientation = 3) {
        return MoreGames_Start(&Record, "", frame, orientation, options, context, language,
                               nullptr);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(platform.FireTimer());
        }
    }
    // Ticks until the screen is fully shown (event 2).
    void StartShown(const char* language = "en", uint16_t options = 28) {
        ASSERT_EQ(Start(language, options), 1);
        Tick(10);
        Events().clear();
    }
    // A touch at a screen point (landscape, 480 by 320) of a full-screen view.
    void Touch(int phase, float sx, float sy) {
        moregames::PlatformTouch touch;
        touch.id = 7;
        touch.x = 320.0f - sy;
        touch.y = sx;
        moregames::TouchReceiver* receiver = platform.GetTouchReceiver();
        ASSERT_NE(receiver, nullptr);
        if (phase == 1) {
            receiver->TouchesBegan(&touch, 1);
        } else if (phase == 2) {
            receiver->TouchesMoved(&touch, 1);
        } else {
            receiver->TouchesEnded(&touch, 1);
        }
    }
    // A tap read over two frames (down, then up).
    void Tap(float sx, float sy) {
        Touch(1, sx, sy);
        Touch(3, sx, sy);
        Tick(2);
    }
    void Write(const std::string& name, const moregames_data::Bytes& bytes) {
        ASSERT_TRUE(moregames_data::WriteFile((folder / name).string(), bytes));
    }

    fs::path folder;
    std::unique_ptr<test::GLContext> host;
    TestPlatform platform;
};

} // namespace mgtest
