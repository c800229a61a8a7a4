/*
 * Drives HighwayAnimator, Playline and SoloMeter over the instrument scene package of the built
 * bundle, and checks the textures, appearances, node children, time systems and flags they leave
 * after set amounts of time. Each test loads the scene once and installs the fixture's own
 * TimeSystem as the global time. Tick advances that time in steps of at most 16 ms, so every
 * duration a test waits is reached exactly. Entries are read by index as the class the code
 * expects, and tests compare entries by identity. TearDown unloads the animator and play line
 * before it unregisters the root and releases the package.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/EntryPoint.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/ParticleGenerator.h"
#include "game/TWUtils.h"
#include "gameplay/hud/SoloMeter.h"
#include "gameplay/instruments/HighwayAnimator.h"
#include "gameplay/instruments/Playline.h"
#include "gameplay/particles/ParticleSystem.h"
#include "gameplay/particles/SpriteRenderers.h"
#include "graphics/BitmapMap.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/RenderState.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Texture2D.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "songs/Event.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongData.h"
#include "tests/support/SongFiles.h"

// The highway's looks and the play line over the real instrument scene and play line
// packages of the built bundle, driven by a manual global time.
namespace {

class InstrumentLooks : public ::testing::Test {
protected:
    // The types are registered once for the suite, before the scene package is requested.
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    // Reads data's path; data is declared first among the members, so the temporary folder already
    // exists when SetUp runs.
    void SetUp() override {
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                data.Path().c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        ASSERT_TRUE(library->IsLibraryAvailable());
        library->SetImmediateLoadModeEnabled(true);
        // The root becomes the global time before the package is requested and before the animator
        // or play line registers with it.
        SetGlobalTime(&root);
        handle = library->GetPackage(PackageIds::kInstrumentScene);
        ASSERT_NE(handle, nullptr);
        // The package belongs to the handle and stays valid until ReleasePackage in TearDown.
        scene = handle->GetPackage();
        ASSERT_NE(scene, nullptr);
    }
    // Unloads the animator and play line while the global time still exists, so they can leave it
    // first; the package is released only after that.
    void TearDown() override {
        animator.Unload();
        playline.Unload();
        // The root never owns the package's time systems.
        root.UnRegisterAll();
        SetGlobalTime(nullptr);
        library->ReleasePackage(handle);
        library.reset();
        languages.reset();
    }

    // Entry points must be taken before Initialize. Tests that prepare the animator again call
    // Unload first.
    void Prepare(bool highEndBass) {
        animator.GetEntryPoints(scene, highEndBass);
        animator.Initialize();
    }
    // Ticks the global time in steps of at most 16 ms.
    void Tick(int32_t ms) {
        // Cuts the wait into steps of at most 16 ms: Tick(333) runs twenty steps of 16 ms and one
        // of 13 ms, and Tick(1) runs a single step. Zero or a negative value does nothing.
        while (ms > 0) {
            const int32_t step = ms < 16 ? ms : 16;
            root.OnTime(0, step);
            ms -= step;
        }
    }
    template <class T> T* Entry(int32_t index) { return PackageEntries::As<T>(scene, index); }
    TimeSystem* NodeAnimationTime(int32_t index) {
        // The time system of the node animation at that index, used to read how far the camera
        // animation has run.
        return Entry<VnNodeAnimation>(index)->GetTimeSystem();
    }
    // The appearance mesh entry is wearing at the moment; comparing it with an Appearance entry
    // tells whether the mesh wears that entry or an animated copy.
    Appearance* Worn(int32_t mesh) { return Entry<MeshNode>(mesh)->GetAppearance(); }
    uint32_t Flags() const { return animator.GetLookFlags(); }

    // Declared first so it is constructed before SetUp reads its path.
    songtest::TempFolder data{"instrument-looks"};
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    TimeSystem root;
    ParticleGenerator particles;
    MetaPackage* handle = nullptr;
    Package* scene = nullptr;
    // Destroyed only after TearDown has already unloaded them.
    HighwayAnimator animator;
    Playline playline;
};

TEST_F(InstrumentLooks, OverdriveEndsWithA333MsFadeToTheLookOfTheGroove) {
    // index is the animator's texture index expected once overdrive ends; texture is the scene
    // entry the road must wear at the end of the fade.
    struct Case {
        bool groove;
        int32_t index;
        int32_t texture;
    } cases[] = {{false, HighwayAnimator::kNormalTexture, 24},
                 {true, HighwayAnimator::kGrooveTexture, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groove);
        // Resets the animator so each case starts freshly prepared, without carrying over the
        // previous case's look.
        animator.Unload();
        Prepare(false);
        if (c.groove) {
            animator.Start(HighwayAnimator::kGrooveOn);
            // The groove is given time to settle before overdrive starts on top of it.
            Tick(400);
        }
        animator.Start(HighwayAnimator::kOverdriveOn);
        Tick(1100);
        EXPECT_EQ(Entry<Appearance>(35)->GetTexture(0), Entry<Texture>(c.groove ? 27 : 25));
        animator.Start(HighwayAnimator::kOverdriveOff);
        // The target index is switched at once, while the visible fade is still running.
        EXPECT_EQ(animator.GetCurrentTexture(), c.index);
        // During the fade the road wears the animated copy fading from the old texture.
        ASSERT_NE(Worn(44), Entry<Appearance>(35));
        EXPECT_EQ(Worn(44)->GetTexture(1), Entry<Texture>(c.groove ? 27 : 25));
        EXPECT_EQ(Worn(44)->GetTexture(0), Entry<Texture>(c.texture));
        EXPECT_TRUE(animator.MoveNotes3DSceneGraphRequired());
        // 333 ms is twenty steps of 16 ms and one of 13 ms; the fade is still on after that, and
        // it ends on the next 1 ms step.
        Tick(333);
        EXPECT_TRUE(Flags() & HighwayAnimator::kFading);
        Tick(1);
        EXPECT_FALSE(Flags() & HighwayAnimator::kFading);
        EXPECT_EQ(Worn(44), Entry<Appearance>(35));
        EXPECT_EQ(Entry<Appearance>(35)->GetTexture(0), Entry<Texture>(c.texture));
        EXPECT_EQ(Entry<Appearance>(36)->GetTexture(0), Entry<Texture>(29));
        // Once the fade ends, the animator must no longer be registered with the global time.
        EXPECT_FALSE(animator.IsRegisteredInGlobalTime());
    }
}

// The groove ending during overdrive leaves the overdrive look on: the road fades to the
// overdrive texture, and a new groove takes the groove-in-overdrive one.
TEST_F(InstrumentLooks, TheGrooveEndingDuringOverdriveKeepsTheOverdriveLook) {
    Prepare(false);
    animator.Start(HighwayAnimator::kOverdriveOn);
    animator.Start(HighwayAnimator::kGrooveOn);
    // 400 ms lets the groove's change of look finish before the groove is ended.
    Tick(400);
    EXPECT_EQ(animator.GetCurrentTexture(), HighwayAnimator::kGrooveOverdriveTexture);
    animator.Start(HighwayAnimator::kGrooveOff);
    EXPECT_TRUE(Flags() & HighwayAnimator::kOverdriveLook);
    Tick(1100);
    // After the fade the road wears entry 25, the same texture the first test sees during plain
    // overdrive.
    EXPECT_EQ(Entry<Appearance>(35)->GetTexture(0), Entry<Texture>(25));
    animator.Start(HighwayAnimator::kGrooveOn);
    EXPECT_EQ(animator.GetCurrentTexture(), HighwayAnimator::kGrooveOverdriveTexture);
}

TEST_F(InstrumentLooks, DangerEnteredDuringAFadeReturnsOnTheNewTexture) {
    Prepare(false);
    animator.Start(HighwayAnimator::kOverdriveOn);
    Tick(1100);
    animator.Start(HighwayAnimator::kOverdriveOff);
    // Danger arrives 100 ms into the 333 ms fade; 240 ms later, 340 ms after the fade began, the
    // fade flag must be gone.
    Tick(100);
    animator.Start(HighwayAnimator::kDanger);
    Tick(240);
    EXPECT_FALSE(Flags() & HighwayAnimator::kFading);
    EXPECT_TRUE(Flags() & HighwayAnimator::kDangerLook);
    // The danger pulse runs over the normal texture, not the overdrive one.
    Appearance* worn = Worn(44);
    ASSERT_NE(worn, Entry<Appearance>(35));
    EXPECT_EQ(worn->GetTexture(0), Entry<Texture>(24));
    EXPECT_EQ(worn->GetTexture(1), Entry<Texture>(28));
    // The time system at entry 82 runs only while danger is on; stopping danger pauses it again
    // and puts the package's own appearance back on the road.
    EXPECT_FALSE(Entry<TimeSystem>(82)->IsPaused());
    animator.Stop(HighwayAnimator::kDanger);
    EXPECT_EQ(Worn(44), Entry<Appearance>(35));
    EXPECT_TRUE(Entry<TimeSystem>(82)->IsPaused());
}

TEST_F(InstrumentLooks, TheLaneFlashLastsASecondAndActivationFlashesTheWideNodeToo) {
    Prepare(false);
    GroupNode* flashes = Entry<GroupNode>(16);
    struct Case {
        HighwayAnimator::AnimationId id;
        int nodes;
    } cases[] = {{HighwayAnimator::kLaneFlash, 5}, {HighwayAnimator::kOverdriveOn, 6}};
    for (const Case& c : cases) {
        animator.Start(c.id);
        // A lane flash puts 5 nodes under group 16 and activating overdrive puts 6. They stay for
        // 1000 ms and are all gone one millisecond later.
        EXPECT_EQ(flashes->GetNumChildren(), c.nodes);
        EXPECT_EQ(Entry<GroupNode>(17)->GetNumChildren(), 1);
        Tick(1000);
        EXPECT_EQ(flashes->GetNumChildren(), c.nodes);
        Tick(1);
        EXPECT_EQ(flashes->GetNumChildren(), 0);
        EXPECT_FALSE(Flags() & HighwayAnimator::kLaneFlashing);
        // The moving group rests under the normal look's parent again.
        EXPECT_EQ(Entry<GroupNode>(18)->GetNumChildren(), 1);
    }
}

TEST_F(InstrumentLooks, ASoloClosesOnlyAfterItsOpeningHasEnded) {
    Prepare(false);
    Viewport* highway = Entry<Viewport>(7);
    Viewport* solo = Entry<Viewport>(275);
    animator.UpdateSoloAnim(true);
    EXPECT_TRUE(Flags() & HighwayAnimator::kSoloOpening);
    EXPECT_EQ(Entry<GroupNode>(277)->GetNumChildren(), 3); // nodes 282, 283 and the multiplier
    // Closing a solo is refused while it is still opening. The 100 ms and 320 ms waits together
    // reach 420 ms, by which time the opening has ended.
    Tick(100);
    // The solo ends while the highway is still opening: nothing closes yet.
    animator.UpdateSoloAnim(false);
    EXPECT_FALSE(Flags() & HighwayAnimator::kSoloClosing);
    Tick(320);
    EXPECT_FALSE(Flags() & HighwayAnimator::kSoloOpening);
    EXPECT_TRUE(Flags() & HighwayAnimator::kSoloAtRest);
    EXPECT_EQ(highway->GetHeight(), 480);
    EXPECT_EQ(solo->GetHeight(), 480);
    EXPECT_EQ(Entry<GroupNode>(19)->GetNumChildren(), 1);
    // Now that the solo rests open, the same call starts it closing; 420 ms later the solo
    // viewport's height is zero and its three children have moved from group 277 to group 276.
    animator.UpdateSoloAnim(false);
    EXPECT_TRUE(Flags() & HighwayAnimator::kSoloClosing);
    EXPECT_FALSE(Flags() & HighwayAnimator::kSoloAtRest);
    Tick(420);
    EXPECT_EQ(Flags() & 0xf1u, 0u);
    EXPECT_EQ(solo->GetHeight(), 0);
    EXPECT_EQ(Entry<GroupNode>(276)->GetNumChildren(), 3);
    EXPECT_EQ(Entry<GroupNode>(277)->GetNumChildren(), 0);
}

TEST_F(InstrumentLooks, FailingRunsTheCameraBackwardsFrom533MsAndBeingSavedForwards) {
    Prepare(false);
    TimeSystem* camera = NodeAnimationTime(174);
    TranslationNode* target = Entry<TranslationNode>(175);
    Viewport3D* view = Entry<Viewport3D>(176);
    struct Case {
        HighwayAnimator::AnimationId id;
        int32_t start, after;
    } cases[] = {{HighwayAnimator::kFailed, 533, 433}, {HighwayAnimator::kSaved, 0, 100}};
    for (const Case& c : cases) {
        animator.Start(c.id);
        EXPECT_EQ(camera->GetTotalTime(), c.start);
        Tick(100);
        EXPECT_EQ(camera->GetTotalTime(), c.after);
        const FVec3 eye = view->GetCameraWindow().GetEyePosition();
        // In both cases the eye follows the target translation exactly in y and z.
        EXPECT_EQ(eye.y.ToFloat(), target->GetPosition().y.ToFloat());
        EXPECT_EQ(eye.z.ToFloat(), target->GetPosition().z.ToFloat());
    }
    // Pulled back from the highway's eye while failed; the rescue flies in again.
    EXPECT_GT(target->GetPosition().z.ToFloat(), 11.7f);
}

TEST_F(InstrumentLooks, HighEndBassTakesItsTexturesAndSlidesTheGrooveViewIn) {
    struct Case {
        bool highEnd;
        int32_t normalTexture;
        bool fades;
    } cases[] = {{false, 24, true}, {true, 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highEnd);
        animator.Unload();
        Prepare(c.highEnd);
        EXPECT_EQ(Entry<Appearance>(37)->GetTexture(0), Entry<Texture>(c.normalTexture));
        EXPECT_EQ(Worn(44), Entry<Appearance>(c.highEnd ? 37 : 35));
        animator.Start(HighwayAnimator::kGrooveOn);
        EXPECT_EQ(static_cast<bool>(Flags() & HighwayAnimator::kFading), c.fades);
        EXPECT_EQ(static_cast<bool>(Flags() & HighwayAnimator::kGrooveEntering), c.highEnd);
        // Viewport3D entry 177 is attached to viewport entry 23 only in the high-end case, and it
        // is detached again once the groove has ended.
        EXPECT_EQ(Entry<Viewport3D>(177)->GetViewport() == Entry<Viewport>(23), c.highEnd);
        // Each 334 ms wait is enough for the 333 ms fade seen in the first test to finish.
        Tick(334);
        animator.Start(HighwayAnimator::kGrooveOff);
        Tick(334);
        EXPECT_EQ(Flags() & 0x3ffu, 0u);
        EXPECT_EQ(Entry<Viewport3D>(177)->GetViewport(), nullptr);
        EXPECT_EQ(Entry<Appearance>(37)->GetTexture(0), Entry<Texture>(c.normalTexture));
    }
}

TEST_F(InstrumentLooks, ExplosionsAlternateBetweenTheTwoAnimationsOfTheirColour) {
    playline.Load();
    ASSERT_TRUE(playline.IsLoaded());
    playline.GetEntryPoints(scene);
    playline.Initialize();
    Package* own = playline.GetPackage();
    ASSERT_NE(own, nullptr);
    IndexedSprite* burst = PackageEntries::As<IndexedSprite>(own, 28);
    BitmapMap* normal = burst->GetBitmapMap();
    struct Step {
        bool overdrive;
        int32_t animation;
    } steps[] = {{false, 250}, {false, 251}, {true, 252}, {false, 251}, {true, 252}};
    for (const Step& s : steps) {
        // Each started animation must restart from zero and be running, and the 20 ms tick
        // separates it from the next step.
        playline.ExplodeButton(2, s.overdrive);
        TimeSystem* started = Entry<TimeSystem>(s.animation);
        EXPECT_FALSE(started->IsPaused()) << s.animation;
        EXPECT_EQ(started->GetTotalTime(), 0);
        EXPECT_EQ(burst->GetBitmapMap(),
                  s.overdrive ? PackageEntries::As<BitmapMap>(own, 3) : normal);
        Tick(20);
    }
    // A lane outside the line is ignored.
    playline.ExplodeButton(4, false);
    playline.HitButton(-1);
}

TEST_F(InstrumentLooks, ASustainGlowsAndFountainsUntilReleased) {
    playline.Load();
    playline.GetEntryPoints(scene);
    playline.Initialize();
    Package* own = playline.GetPackage();
    TimeSystem* glow = PackageEntries::As<TimeSystem>(own, 21);
    TimeSystem* press = PackageEntries::As<TimeSystem>(own, 17);
    PlaylineButton& button = playline.GetButton(3);
    struct Case {
        bool overdrive;
        int32_t firstFrame;
    } cases[] = {{false, 9}, {true, 12}};
    for (const Case& c : cases) {
        playline.HitButton(3);
        playline.ToggleSustainedNote(3, true, c.overdrive);
        // The second start below must leave the glow's time at the 100 ms already run, not reset
        // it to zero.
        Tick(100);
        // Starting it again does not restart the glow.
        playline.ToggleSustainedNote(3, true, c.overdrive);
        EXPECT_EQ(glow->GetTotalTime(), 100);
        EXPECT_TRUE(press->IsPaused());
        for (int32_t i = 0; i < PlaylineButton::kFountains; ++i) {
            EXPECT_FALSE(button.GetFountain(i)->IsEmissionPaused());
            EXPECT_GT(button.GetFountain(i)->GetCount(), 0);
            EXPECT_EQ(button.GetRenderer(i)->GetCurrentFrame(), c.firstFrame + i);
        }
        // Releasing the lane stops glow and fountains without pressing the button again.
        playline.ReleaseButton(3);
        EXPECT_TRUE(glow->IsPaused());
        EXPECT_TRUE(press->IsPaused());
        for (int32_t i = 0; i < PlaylineButton::kFountains; ++i) {
            EXPECT_TRUE(button.GetFountain(i)->IsEmissionPaused());
        }
        // Ending a sustain that is not running does nothing.
        playline.ToggleSustainedNote(3, false, false);
        EXPECT_TRUE(press->IsPaused());
    }
    // The end of a held sustain lifts the button from its pressed pose.
    playline.ToggleSustainedNote(3, true, false);
    playline.ToggleSustainedNote(3, false, false);
    EXPECT_FALSE(press->IsPaused());
    EXPECT_EQ(press->GetTotalTime(), PlaylineButton::kPressRiseMs);
}

// The solo meter over the scene's own texts: the percentage while the solo runs, then the
// rating's caption of the solo's band, then the points under their label.
TEST_F(InstrumentLooks, TheSoloMeterWritesItsPercentageRatingAndPoints) {
    SongData chart;
    // A solo from 1000 to 5000 with 20 gems; hitting 15 of them gives the 75 % checked below.
    auto* solo = new SoloEvent(1000, 5000);
    solo->SetGemsCount(20);
    chart.AddSoloInterval(solo);
    SoloMeter meter;
    // The last argument, 169, is the first of the four text entries read below (169 to 172).
    meter.SetEntryPoints(Entry<Viewport>(165), Entry<TimeSystem>(166), Entry<TimeSystem>(167),
                         Entry<TimeSystem>(168), PackageIds::kInstrumentScene, 169);
    meter.Initialize();
    Text* texts[4] = {Entry<Text>(169), Entry<Text>(170), Entry<Text>(171), Entry<Text>(172)};
    for (Text* text : texts) {
        ASSERT_NE(text, nullptr);
    }
    auto shown = [&] {
        std::string flags;
        for (Text* text : texts) {
            // One character per text, in entry order: "1000" means only the percentage shows, and
            // "0011" means the last two texts show.
            flags += text->IsVisible() ? '1' : '0';
        }
        return flags;
    };
    auto caption = [](const Text* text) {
        // A text without a caption compares as the empty string.
        return text->GetCaption() != nullptr ? *text->GetCaption() : String(u"");
    };
    // 1500 ms lies inside the solo, so the meter shows the running percentage.
    meter.Update(1500, chart, false);
    for (int32_t hit = 0; hit < 15; ++hit) {
        meter.MonitorInterval(solo, SoloMeter::kGemHit);
    }
    EXPECT_TRUE(Entry<Viewport>(165)->IsVisible());
    EXPECT_EQ(shown(), "1000");
    EXPECT_TRUE(caption(texts[0]) == String(u"75%"));

    // At 5200 ms the solo is over; after the fade-out time, the update at 5400 ms must put the
    // meter in its rating state.
    meter.Update(5200, chart, false);
    Tick(SoloMeter::kFadeOutMs);
    meter.Update(5400, chart, false);
    ASSERT_EQ(meter.GetState(), SoloMeter::kRating);
    EXPECT_EQ(shown(), "0100");
    const String* rating = EntryPoint::GetString(static_cast<PackageId>(SoloMeter::kCaptionPackage),
                                                 meter.GetRatingCaptionEntry());
    ASSERT_NE(rating, nullptr);
    EXPECT_GT(rating->GetLength(), 0);
    EXPECT_TRUE(caption(texts[1]) == *rating);

    // Once the rating has shown for kShowMs, the next update switches the meter to its points
    // state.
    Tick(SoloMeter::kShowMs);
    meter.Update(5400 + SoloMeter::kShowMs, chart, false);
    ASSERT_EQ(meter.GetState(), SoloMeter::kPoints);
    EXPECT_EQ(shown(), "0011");
    EXPECT_EQ(meter.GetSoloPoints(), 15 * 10); // band 2 (70 % and more) is worth 10 a gem
    // The points text must match the game's score formatting of the same value.
    EXPECT_TRUE(caption(texts[2]) == TWUtils::GetScoreString(meter.GetSoloPoints()));
    EXPECT_GT(caption(texts[3]).GetLength(), 0);
    meter.Unload();
}

} // namespace
