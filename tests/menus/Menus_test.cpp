// The menu base over the bundle's shared transition and menu sounds, with the audio engine
// on its capture backend (the mix advances only when the test pumps a buffer).

#include <gtest/gtest.h>

#include <vector>

#include "MenuTestSupport.h"
#include "audio/AudioOutput.h"
#include "audio/AudioSession.h"
#include "audio/PhoneSoundManager.h"
#include "audio/SoundChannel.h"
#include "audio/SoundChannelGroup.h"
#include "audio/SoundManager.h"
#include "framework/Vibration.h"
#include "game/Menu.h"
#include "graphics/Messages.h"
#include "songs/MediaPlayer.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/audio/CapturedAudio.h"

namespace {

// A menu on package 0 that logs each pen down and up it is given, as "down" or "up" with the pen
// number, and reports each as unhandled.
class ProbeMenu : public Menu {
public:
    ProbeMenu() : Menu(21, static_cast<PackageId>(0)) {}
    bool OnPenDown(Component*, int8_t pen, int16_t, int16_t) override {
        pens.push_back("down" + std::to_string(pen));
        return false;
    }
    bool OnPenUp(Component*, int8_t pen, int16_t, int16_t) override {
        pens.push_back("up" + std::to_string(pen));
        return false;
    }
    std::vector<std::string> pens;
};

class MenuTest : public menutest::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Hold({Menu::kTransitionPackage, packages::kMenuSounds});
        queue = StartCapturedAudio();
        ASSERT_NE(queue, nullptr);
        player = std::make_unique<MediaPlayer>();
        // held[1] is the menu sounds package, the second one held.
        player->SetMenuSoundsPackage(held[1]);
    }
    void TearDown() override {
        // The player goes before the audio backend stops, and the base tears down last, releasing
        // the packages.
        player.reset();
        StopCapturedAudio();
        BundleTest::TearDown();
    }
    // Every test pen sits at (10, 10); only its number varies.
    static int32_t Pen(int pen) { return PackPenParam(10, 10, pen); }
    // The opening animation comes from the transition package, so Open fails the test without it.
    void Open(ProbeMenu& menu) {
        menu.GetEntryPoints();
        ASSERT_NE(nullptr, menu.GetOpeningAnimation());
        menu.StartOpeningAnims();
    }

    AudioOutputQueue* queue = nullptr;
    std::unique_ptr<MediaPlayer> player;
};

// The opening lasts 433 ms: at 432 a pen down is answered 1 yet never reaches OnPenDown, and one
// ms later it does.
TEST_F(MenuTest, NoPenReachesTheMenuBeforeItsOpeningHasEnded) {
    ProbeMenu menu;
    Open(menu);
    Tick(432);
    EXPECT_FALSE(menu.IsOpeningAnimsEnded());
    EXPECT_EQ(1, menu.OnMsg(nullptr, FrameworkMsg::kPenDown, Pen(0)));
    EXPECT_TRUE(menu.pens.empty());
    Tick(1);
    EXPECT_TRUE(menu.IsOpeningAnimsEnded());
    menu.OnMsg(nullptr, FrameworkMsg::kPenDown, Pen(0));
    EXPECT_EQ(std::vector<std::string>({"down0"}), menu.pens);
    menu.Unload();
}

// Both pen downs are delivered and the later one, pen 1, becomes the captured pen; pen 0's up is
// then answered 1 without reaching OnPenUp.
TEST_F(MenuTest, TheLastPenDownIsTheOnlyPenListenedTo) {
    ProbeMenu menu;
    Open(menu);
    Tick(500);
    menu.OnMsg(nullptr, FrameworkMsg::kPenDown, Pen(0));
    menu.OnMsg(nullptr, FrameworkMsg::kPenDown, Pen(1));
    EXPECT_EQ(1, menu.GetCapturedPen());
    EXPECT_EQ(1, menu.OnMsg(nullptr, FrameworkMsg::kPenUp, Pen(0)));
    menu.OnMsg(nullptr, FrameworkMsg::kPenUp, Pen(1));
    EXPECT_EQ(std::vector<std::string>({"down0", "down1", "up1"}), menu.pens);
    menu.Unload();
}

// The closing waits for the transition sound only with effects on, a nonzero volume and a sound
// set; with -1 or either switch off it ends 433 ms after it starts.
TEST_F(MenuTest, ClosingWaitsForTheTransitionSoundOnlyWhileItCanBeHeard) {
    struct Case {
        const char* what;
        bool effects;
        short volume;
        int32_t sound;
        bool waits;
    } const cases[] = {
        {"audible", true, 255, 52, true},
        {"effects off", false, 255, 52, false},
        {"volume 0", true, 0, 52, false},
        {"no sound", true, 255, -1, false},
    };
    for (const Case& c : cases) {
        player->SetSoundFxEnabled_(c.effects);
        player->SetSoundFxVolume_(c.volume);
        ProbeMenu menu;
        Open(menu);
        Tick(500);
        menu.SetMenuTransitionSoundId(c.sound);
        menu.StartClosingAnims();
        EXPECT_FALSE(menu.IsClosingAnimsEnded()) << c.what;
        Tick(433);
        EXPECT_EQ(!c.waits, menu.IsClosingAnimsEnded()) << c.what;
        if (c.waits) {
            // The sound plays to its end as the mix advances; then the menu is closed.
            for (int i = 0; i < 400 && !menu.IsClosingAnimsEnded(); ++i) {
                queue->Pump();
            }
            EXPECT_TRUE(menu.IsClosingAnimsEnded()) << c.what;
        }
        menu.Unload();
    }
}

// The random transition sound may be the options' music sample, which plays for seconds: the
// closing, with nothing drawn, waits for it no longer than its bound, and the sound goes on
// until the next screen cuts it.
TEST_F(MenuTest, ClosingWaitsForALongTransitionSoundNoLongerThanItsBound) {
    player->SetSoundFxEnabled_(true);
    player->SetSoundFxVolume_(255);
    ProbeMenu menu;
    Open(menu);
    Tick(500);
    menu.SetMenuTransitionSoundId(SoundId::kMusicTestSample);
    menu.StartClosingAnims();
    const SoundChannel* channel = player->GetSoundFxGroup()->GetChannel(SoundId::kMusicTestSample);
    ASSERT_NE(nullptr, channel);
    Tick(Menu::kTransitionTimeMs);
    queue->Pump();
    EXPECT_FALSE(menu.IsClosingAnimsEnded());
    // The ticks so far add up to kTransitionSoundWaitMs - 1, so the menu is still closing one ms
    // before the bound and closed exactly at it, while the sample keeps playing.
    Tick(Menu::kTransitionSoundWaitMs - Menu::kTransitionTimeMs - 1);
    EXPECT_FALSE(menu.IsClosingAnimsEnded());
    Tick(1);
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_TRUE(menu.IsClosingAnimsEnded());
    menu.Unload();
}

TEST_F(MenuTest, AnAmbianceStartsOnceAndStopsWithTheMenu) {
    player->SetSoundFxEnabled_(true);
    player->SetSoundFxVolume_(255);
    ProbeMenu menu;
    menu.SetAmbianceSoundId(1);
    Open(menu);
    // Initialize starts ambiance 1 on its channel; the transition sound id reads 52 afterwards.
    menu.Initialize();
    SoundChannel* channel = player->GetSoundFxGroup()->GetChannel(1);
    ASSERT_NE(nullptr, channel);
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_EQ(52, menu.GetMenuTransitionSoundId());
    menu.Initialize(); // still playing: not started a second time
    EXPECT_EQ(channel, player->GetSoundFxGroup()->GetChannel(1));
    // The lambda counts idle channels, so exactly one channel of the group is playing: the
    // ambiance was not doubled.
    EXPECT_EQ(
        1, player->GetSoundFxGroup()->GetCount() - [&] {
            int32_t free = 0;
            for (int32_t i = 0; i < player->GetSoundFxGroup()->GetCount(); ++i) {
                free += player->GetSoundFxGroup()->GetChannelAt(i)->IsPlaying() ? 0 : 1;
            }
            return free;
        }());
    menu.Unload();
    // Unload stops the ambiance and its channel is no longer found.
    EXPECT_EQ(nullptr, player->GetSoundFxGroup()->GetChannel(1));
}

} // namespace
