/*
 * Exercises VnVideoPlayer together with the movie layer, the sound manager and the event queue.
 * For each test, the fixture points the application folders at a fresh temporary folder holding
 * clip.m4v and installs the movie player with a zero duration. It also lets the frame handler
 * drain the queue and gives focus to a Waiter that records end-of-video messages. A test loads
 * VnVideo objects from PackageWriter bytes, plays them and calls ProcessEvents. Only that drain
 * clears IsPlaying, returns the music mode from kMusicModeOthers to kMusicModeOwn and delivers the
 * end to the focus.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "audio/SoundManager.h"
#include "framework/EventQueue.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "framework/VideoPlayer.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"
#include "host/FrameBridge.h"
#include "host/MoviePlayer.h"
#include "tests/support/PackageWriter.h"

namespace {

namespace fs = std::filesystem;

struct TestApp : Application {
    void OnLowMemoryWarning() override {}
};

// The component waiting for the end of the movie.
struct Waiter : Viewport {
    std::vector<int32_t> ends;
    // Records the parameter of each kVideoEnded and returns 1 for it, 0 for any other message; the
    // tests expect exactly one entry, -1, per ended movie.
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kVideoEnded) {
            ends.push_back(param);
            return 1;
        }
        return 0;
    }
};

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps any value already set in the environment; otherwise SDL's disk driver
        // writes to /dev/null, so sound can start where no audio device exists.
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        // The random seed plus the test name give each test, and each seeded run, its own folder,
        // which TearDown removes.
        mBundle =
            fs::temp_directory_path() /
            ("tarnwick-video-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mBundle);
        // The file only has to exist: the duration set through MoviePlayer decides when a movie
        // ends, while a name with no file behind it ends at once.
        std::ofstream(mBundle / "clip.m4v") << "not really a movie";
        // The trailing slash makes a video's path the folder followed directly by its file name,
        // as VideoResolvesToTheBundleFolder checks.
        Application::SetFolders((mBundle.string() + "/").c_str(), (mBundle.string() + "/").c_str());
        RegisterVideoTypes();
        InstallMoviePlayer();
        // With zero duration a movie reports its end right away unless the test sets a longer one.
        MoviePlayer::SetDuration(0);
        ClearEvents();
        mPrevious = GetEventHandler();
        SetEventHandler(GetFrameEventHandler()); // the program's drain of the queue
        mSound = SoundManager::Get();
        // The mode every test expects to see again after a movie has ended.
        mSound->SetMusicMode(SoundManager::kMusicModeOwn);
        mWaiter = new Waiter;
        mWaiter->SetViewport(&mApp);
        mApp.SetCurrentFocus(mWaiter);
    }

    // The movie is stopped before the queue is cleared so its end report is cleared with it, and
    // the player singleton is destroyed so GetInstance starts each test fresh.
    void TearDown() override {
        MoviePlayer::Stop();
        ClearEvents();
        SetEventHandler(mPrevious);
        VnVideoPlayer::Destroy();
        UninstallMoviePlayer();
        SoundManager::Destroy();
        for (Package* p : mPackages) {
            p->Unload();
            delete p;
        }
        fs::remove_all(mBundle);
    }

    // A video read from real package bytes.
    VnVideo* LoadVideo(const std::u16string& name, int32_t value = 7) {
        PackageWriter w;
        // One inline entry: the video type id, its Int32 value and the name written with
        // StringBody.
        w.Entry().Inline(VnVideo::kTypeId).Int32(value).StringBody(name);
        // Bytes, stream and package all stay in the fixture until TearDown unloads and deletes the
        // packages.
        mBytes.push_back(w.Finish());
        auto& bytes = mBytes.back();
        mStreams.emplace_back(new MemoryStream(reinterpret_cast<signed char*>(bytes.data()),
                                               static_cast<int32_t>(bytes.size())));
        auto* package = new Package;
        mPackages.push_back(package);
        package->SyncLoad(*mStreams.back());
        EXPECT_TRUE(package->IsLoaded());
        return static_cast<VnVideo*>(package->GetEntryPoint(0));
    }

    fs::path mBundle;
    TestApp mApp;
    Waiter* mWaiter = nullptr;
    EventHandler* mPrevious = nullptr;
    SoundManager* mSound = nullptr;
    std::vector<std::vector<uint8_t>> mBytes;
    std::vector<std::unique_ptr<MemoryStream>> mStreams;
    std::vector<Package*> mPackages;
};

TEST_F(VideoPlayerTest, VideoResolvesToTheBundleFolder) {
    VnVideo* video = LoadVideo(u"clip.m4v", 42);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetTypeID(), 115);
    EXPECT_EQ(video->GetClass()->parent, nullptr);
    EXPECT_EQ(std::u16string(video->GetImplementor()->GetFileName().GetData()), u"clip.m4v");
    EXPECT_EQ(video->GetImplementor()->GetValue(), 42);
    // The bundle folder given to SetFolders plus the file name, e.g.
    // "<temp>/tarnwick-video-<seed>-<test>/clip.m4v".
    const std::string expected = mBundle.string() + "/clip.m4v";
    EXPECT_EQ(std::u16string(video->GetFilePath().GetData()),
              std::u16string(expected.begin(), expected.end()));
}

// With zero duration the end is queued during Play itself, yet the player reports playing and the
// music stays silenced until ProcessEvents drains that one event.
TEST_F(VideoPlayerTest, MusicModeIsSavedSilencedAndRestoredAroundAMovie) {
    VnVideo* video = LoadVideo(u"clip.m4v");
    VnVideoPlayer* player = VnVideoPlayer::GetInstance();
    player->Play(video);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOthers);
    EXPECT_TRUE(mWaiter->ends.empty());

    // The movie layer reported the end (a zero-length movie); the next frame drains it.
    EXPECT_EQ(GetEventCount(), 1);
    ProcessEvents();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOwn);
    EXPECT_EQ(mWaiter->ends, std::vector<int32_t>{-1});
}

TEST_F(VideoPlayerTest, IdlePlayerIgnoresStopAndPlayWithoutVideo) {
    VnVideoPlayer* player = VnVideoPlayer::GetInstance();
    player->Stop();
    player->Play(nullptr);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(GetEventCount(), 0);
    EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOwn);
}

TEST_F(VideoPlayerTest, StopSetVideoAndSuspendEndTheMovieThroughTheEvent) {
    // A long duration keeps the movie running, so only the stopping call under test can end it.
    MoviePlayer::SetDuration(60 * 60 * 1000);
    VnVideo* first = LoadVideo(u"clip.m4v");
    VnVideo* second = LoadVideo(u"clip.m4v");
    VnVideoPlayer* player = VnVideoPlayer::GetInstance();
    struct Case {
        const char* name;
        void (*stop)(VnVideoPlayer*, VnVideo*);
    };
    // Each way of ending a running movie: an explicit Stop, replacing the video with SetVideo, and
    // the app being paused.
    const Case cases[] = {
        {"Stop", [](VnVideoPlayer* p, VnVideo*) { p->Stop(); }},
        {"SetVideo", [](VnVideoPlayer* p, VnVideo* next) { p->SetVideo(next); }},
        {"suspend", [](VnVideoPlayer* p, VnVideo*) { p->OnAppPaused(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mWaiter->ends.clear();
        player->Play(first);
        EXPECT_TRUE(MoviePlayer::IsPlaying());
        EXPECT_EQ(GetEventCount(), 0);
        EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOthers);

        c.stop(player, second);
        EXPECT_FALSE(MoviePlayer::IsPlaying());
        // Playing stays set until the end is drained.
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_EQ(GetEventCount(), 1);
        ProcessEvents();
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOwn);
        EXPECT_EQ(mWaiter->ends, std::vector<int32_t>{-1});
    }
    // SetVideo stored the new video after stopping the old one.
    EXPECT_EQ(player->GetImplementor()->GetVideo(), first);
    player->SetVideo(second);
    EXPECT_EQ(player->GetImplementor()->GetVideo(), second);
    EXPECT_EQ(GetEventCount(), 0);
}

// Without a file the movie layer never starts, so the end is queued at once despite the long
// duration.
TEST_F(VideoPlayerTest, MissingFileEndsAtOnceWhateverTheDuration) {
    MoviePlayer::SetDuration(60 * 60 * 1000);
    VnVideo* video = LoadVideo(u"missing.m4v");
    VnVideoPlayer::GetInstance()->Play(video);
    EXPECT_FALSE(MoviePlayer::IsPlaying());
    EXPECT_EQ(GetEventCount(), 1);
    ProcessEvents();
    EXPECT_EQ(mWaiter->ends, std::vector<int32_t>{-1});
    EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOwn);
}

TEST_F(VideoPlayerTest, MovieEndsByItselfAfterTheDuration) {
    MoviePlayer::SetDuration(1);
    EXPECT_EQ(MoviePlayer::GetDuration(), 1);
    // Played on the movie layer alone, without VnVideoPlayer, to see that it ends by itself and
    // queues one end event.
    MoviePlayer::Play((mBundle / "clip.m4v").c_str());
    // Polling is capped at five seconds so a movie that never ends fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (MoviePlayer::IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(MoviePlayer::IsPlaying());
    EXPECT_EQ(GetEventCount(), 1);
    // A negative duration is stored as 0.
    MoviePlayer::SetDuration(-5);
    EXPECT_EQ(MoviePlayer::GetDuration(), 0);
}

TEST_F(VideoPlayerTest, UnterminatedNameFailsTheLoad) {
    PackageWriter w;
    // The name goes in as bare units with no terminator, and the package must refuse to load.
    w.Entry().Inline(VnVideo::kTypeId).Int32(1).StringUnits(u"ab");
    auto bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    EXPECT_FALSE(package.IsLoaded());
    package.Unload();
}

} // namespace

// A movie started while another is still playing must not save the silenced mode: once
// the events are drained, the music the player had before the first movie comes back.
TEST_F(VideoPlayerTest, SecondMovieBeforeTheFirstEndsStillRestoresTheMusic) {
    VnVideo* first = LoadVideo(u"clip.m4v");
    VnVideo* second = LoadVideo(u"clip.m4v");
    VnVideoPlayer* player = VnVideoPlayer::GetInstance();
    // The second Play comes while the first movie still counts as playing, its end not yet
    // drained.
    player->Play(first);
    player->Play(second);
    EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOthers);
    // One ProcessEvents call ends the player and brings back kMusicModeOwn, the mode from before
    // the first movie.
    ProcessEvents();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(mSound->GetMusicMode(), SoundManager::kMusicModeOwn);
}
