#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "content/Look.h"
#include "content/PlayLineLook.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "game/View.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/InstrumentsStreakMeter.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "gameplay/instruments/InstrumentsGameSceneIntroOutroAnimator.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Node.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/GameLibrary.h"
#include "songs/SongManager.h"
#include "tests/gameplay/InstrumentsGLTestSupport.h"
#include "tests/support/HighwaySight.h"

// The instrument scene over the real scene package of the built bundle, drawn through the
// real GL pipeline and read back: the gems of each lane appear in their lane's column, left
// to right, and move down the screen from one frame to the next.
namespace {

class InstrumentsGameSceneGL : public instrumentstest::InstrumentSceneGLTest {
protected:
    // The pixels of a lane's gem colour: their count, mean x and lowest row.
    struct Spot {
        int count = 0;
        double meanX = 0;
        int bottom = -1;
    };
    static Spot Find(const std::vector<Rgba>& pixels, bundle::Rgb colour) {
        Spot spot;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 320; ++x) {
                const Rgba p = pixels[static_cast<size_t>(y) * 320 + x];
                if (std::abs(p.r - colour.r) <= 10 && std::abs(p.g - colour.g) <= 10 &&
                    std::abs(p.b - colour.b) <= 10) {
                    ++spot.count;
                    spot.meanX += x;
                    spot.bottom = y;
                }
            }
        }
        if (spot.count > 0) {
            spot.meanX /= spot.count;
        }
        return spot;
    }

    // How many pixels of a box are bright text (all channels above 190).
    static int Bright(const std::vector<Rgba>& pixels, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgba p = pixels[static_cast<size_t>(y) * 320 + x];
                count += p.r > 190 && p.g > 190 && p.b > 190;
            }
        }
        return count;
    }
    // The pixels of a box, row by row.
    static std::vector<Rgba> Crop(const std::vector<Rgba>& pixels, int x0, int y0, int x1, int y1) {
        std::vector<Rgba> crop;
        for (int y = y0; y < y1; ++y) {
            crop.insert(crop.end(), pixels.begin() + y * 320 + x0, pixels.begin() + y * 320 + x1);
        }
        return crop;
    }
};

TEST_F(InstrumentsGameSceneGL, GemsShowInTheirLanesAndMoveDown) {
    auto* scene = new InstrumentsGameScene();
    stack.Push(scene);
    scene->SetTransitionState(BaseScene::kActiveState);
    scene->Load();
    ASSERT_TRUE(scene->IsLoaded());
    scene->CreateView();
    scene->GetEntryPoints();
    ASSERT_NE(scene->GetRenderedComponent(GameSceneRenderingState::kComponent0), nullptr);
    scene->BaseScene::GetView()->SetRect(0, 0, 320, 480);
    scene->Initialize();
    scene->ReceiveFocus();
    // For each lane in turn: play on until a plain gem of the lane is on its way to the play
    // line, draw, play six frames more, draw again.
    auto laneShown = [&](int32_t lane) {
        const Lane& l = scene->GetLaneManager().GetLane(lane);
        for (int32_t i = 0; i < l.GetNoteCount(); ++i) {
            const Note* note = l.GetNote(i);
            if (note->IsPlayable() && note->GetSkin() == NoteSkin::kNormal &&
                note->GetGraph().GetRootPosition() > 3.0f &&
                note->GetGraph().GetRootPosition() < 7.0f) {
                return true;
            }
        }
        return false;
    };
    double meanX[4] = {};
    for (int32_t lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        int32_t frames = 0;
        while (!laneShown(lane) && frames < 20000) {
            scene->OnTime(0, 16);
            ++frames;
        }
        ASSERT_TRUE(laneShown(lane));
        const std::vector<Rgba> first = Draw(*scene);
        if (const char* dump = std::getenv("TARNWICK_DUMP_FRAME")) {
            if (FILE* out = std::fopen((dump + std::to_string(lane) + ".ppm").c_str(), "wb")) {
                std::fprintf(out, "P6 320 480 255\n");
                for (const Rgba& p : first) {
                    std::fputc(p.r, out);
                    std::fputc(p.g, out);
                    std::fputc(p.b, out);
                }
                std::fclose(out);
            }
        }
        const Spot before = Find(first, look::kLane[lane]);
        EXPECT_GT(before.count, 20);
        meanX[lane] = before.meanX;
        for (int i = 0; i < 6; ++i) {
            scene->OnTime(0, 16);
        }
        const Spot after = Find(Draw(*scene), look::kLane[lane]);
        EXPECT_GT(after.bottom, before.bottom);
    }
    // Left to right: lanes 0 and 1 on the left half of the screen, 2 and 3 on the right.
    EXPECT_LT(meanX[0], meanX[1]);
    EXPECT_LT(meanX[1], 160.0);
    EXPECT_GT(meanX[2], 160.0);
    EXPECT_LT(meanX[2], meanX[3]);
    scene->Unload();
}

// The road's surface texture under the whole highway, and the four buttons of the play line
// in their lanes' (lightened) colours where the 3D play line crosses the screen.
TEST_F(InstrumentsGameSceneGL, TheHighwaySurfaceAndThePlayLineShow) {
    InstrumentsGameScene* scene = Enter();
    // Past the intro's camera flight (the highway is drawn over everything while it runs).
    for (int i = 0; i < 270; ++i) {
        scene->OnTime(0, 16);
    }
    const std::vector<Rgba> frame = Draw(*scene);
    // Across the road near the line: the surface textures' blue-grey, never the black around
    // the road.
    int road = 0;
    for (int x = 60; x < 260; ++x) {
        const Rgba p = frame[static_cast<size_t>(360) * 320 + x];
        road += p.b >= 40 && p.b <= 120 && p.b > p.r + 10 && p.r < 90;
    }
    EXPECT_GT(road, 150);
    for (int lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        const bundle::Rgb c = look::kLane[lane];
        auto light = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * 2 / 5); };
        const int x = playlinelook::kLaneX[lane];
        const int y = playlinelook::kLineY;
        EXPECT_GT(Count(frame, std::max(0, x - 30), y - 16, std::min(320, x + 30), y + 16,
                        {light(c.r), light(c.g), light(c.b)}),
                  20);
    }
    scene->Unload();
}

// Neither rendered component is drawn over the tree once the scene is built: the hidden solo
// meter (component 1) is drawn by the tree alone (not at all) until a solo shows it.
TEST_F(InstrumentsGameSceneGL, TheHiddenSoloMeterIsNotDrawnOverTheHighway) {
    InstrumentsGameScene* scene = Enter();
    GameSceneRenderingState& state = scene->GetRenderingState();
    EXPECT_FALSE(state.IsRenderedComponentUpdateRequired(GameSceneRenderingState::kComponent1));
    auto* meter = PackageEntries::As<Viewport>(scene->GetPackage(), 165);
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->IsVisible());
    for (int i = 0; i < 270; ++i) {
        scene->OnTime(0, 16);
    }
    // The frame is the same as one without the meter in the scene at all, also when the meter
    // is marked to be drawn over the tree (a hidden viewport draws nothing).
    state.SetIsInvalidated(GameSceneRenderingState::kComponent1, true);
    const std::vector<Rgba> frame = Draw(*scene);
    state.SetIsInvalidated(GameSceneRenderingState::kComponent1, false);
    Viewport* parent = meter->GetViewport();
    meter->SetViewport(nullptr);
    const std::vector<Rgba> without = Draw(*scene);
    meter->SetViewport(parent);
    EXPECT_TRUE(Crop(frame, meter->GetLeft(), meter->GetTop(), meter->GetLeft() + meter->GetWidth(),
                     meter->GetTop() + meter->GetHeight()) ==
                Crop(without, meter->GetLeft(), meter->GetTop(),
                     meter->GetLeft() + meter->GetWidth(), meter->GetTop() + meter->GetHeight()));
    scene->Unload();
}

// On drums each lane wears the gems of the next guitar lane; its button at the play line, drawn
// where the 3D line crosses the screen, wears the colour of the gems that land on it.
class DrumsGL : public instrumentstest::InstrumentSceneGLTest {
protected:
    DrumsGL() : InstrumentSceneGLTest("instrument-gl-drums", TWTypes::kEasy, TWTypes::kDrums) {}
};

TEST_F(DrumsGL, EachButtonWearsTheColourOfTheGemsThatLandOnIt) {
    InstrumentsGameScene* scene = Enter();
    for (int i = 0; i < 270; ++i) {
        scene->OnTime(0, 16);
    }
    const std::vector<Rgba> frame = Draw(*scene);
    float hues[4];
    for (int lane = 0; lane < 4; ++lane) {
        const test::GemFaces gem(
            scene->GetLaneManager().GetLane(lane).GetSkin(NoteSkin::kNormal).GetNoteSkin());
        ASSERT_TRUE(gem.valid);
        hues[lane] = gem.Hue();
    }
    const auto* buttons = PackageEntries::As<Viewport>(scene->GetPlayline().GetPackage(), 4);
    ASSERT_NE(buttons, nullptr);
    for (int lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        const Component* button = buttons->GetChild(lane);
        ASSERT_NE(button, nullptr);
        const int x0 = button->GetAbsoluteLeft();
        const int y0 = button->GetAbsoluteTop();
        int ofHue[4] = {};
        for (int y = y0; y < y0 + button->GetHeight(); ++y) {
            for (int x = x0; x < x0 + button->GetWidth(); ++x) {
                for (int hue = 0; hue < 4; ++hue) {
                    ofHue[hue] += test::OfHue(&At(frame, x, y).r, hues[hue]) ? 1 : 0;
                }
            }
        }
        EXPECT_GT(ofHue[lane], 50);
        for (int other = 0; other < 4; ++other) {
            if (other != lane) {
                EXPECT_LT(ofHue[other], ofHue[lane] / 4)
                    << "the colour of lane " << other << "'s gems";
            }
        }
    }
    scene->Unload();
}

// The program quitting in the middle of a song pops the scene without unloading it: the
// scene's package, released last, finds its meshes in their own looks (not in the highway's
// flashes and fades, released before it), and a scene entered afterwards draws its road.
TEST_F(InstrumentsGameSceneGL, ASceneDestroyedInPlayWithoutUnloadingLeavesItsPackageWhole) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        InstrumentsGameScene* scene = Enter();
        for (int i = 0; i < 270; ++i) {
            scene->OnTime(0, 16);
        }
        const std::vector<Rgba> frame = Draw(*scene);
        int road = 0;
        for (int x = 60; x < 260; ++x) {
            const Rgba p = frame[static_cast<size_t>(360) * 320 + x];
            road += p.b >= 40 && p.b <= 120 && p.b > p.r + 10 && p.r < 90;
        }
        EXPECT_GT(road, 150);
        stack.PopAll();
    }
}

// The machine identifier setting decides the bass's high-end look; other instruments never
// take it.
TEST_F(InstrumentsGameSceneGL, TheMachineIdentifierChoosesTheHighEndBassLook) {
    struct Case {
        const char* machine;
        int32_t instrument;
        bool highEnd;
    } cases[] = {{"iPhone1,2", TWTypes::kBass, false},
                 {"iPhone2,1", TWTypes::kBass, true},
                 {"iPhone2,1", TWTypes::kGuitar, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        InstrumentsGameScene::SetMachineVersion(c.machine);
        session.Session().SetInstrument(c.instrument);
        songs.InitSong(0, c.instrument);
        InstrumentsGameScene* scene = Enter();
        EXPECT_EQ(
            (scene->GetHighway().GetAnimator().GetLookFlags() & HighwayAnimator::kHighEndBass) != 0,
            c.highEnd);
        scene->Unload();
        stack.PopAll();
    }
    InstrumentsGameScene::SetMachineVersion(nullptr);
}

// Ten and twenty hits in a row show the multipliers x2 and x3 as digits in the streak box,
// each its own picture; thirty reach the guitar's highest, x4, and its digit node with the
// box's second look.
TEST_F(InstrumentsGameSceneGL, TheStreakMeterShowsEachMultipliersDigits) {
    InstrumentsGameScene* scene = Enter();
    for (int i = 0; i < 270; ++i) {
        scene->OnTime(0, 16);
    }
    auto* streak = static_cast<InstrumentsStreakMeter*>(scene->GetStreakMeter());
    ASSERT_NE(streak, nullptr);
    // The box right of the wheel holds the digits.
    const int box[4] = {46, 0, 100, 40};
    EXPECT_EQ(streak->GetShownDigitNode(), -1);
    EXPECT_LT(Bright(Draw(*scene), box[0], box[1], box[2], box[3]), 10);
    struct Case {
        int hits, multiplier, node;
    } cases[] = {{10, 2, 0}, {20, 3, 1}, {30, 4, 2}};
    std::vector<std::vector<Rgba>> digits;
    int hits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        for (; hits < c.hits; ++hits) {
            scene->GetHitListener()->Update(TWTypes::kGuitar, TWTypes::kHitGem);
        }
        EXPECT_EQ(streak->GetShownDigit(), c.multiplier);
        EXPECT_EQ(streak->GetShownDigitNode(), c.node);
        auto* parent = PackageEntries::As<GroupNode>(scene->GetPackage(), 211);
        ASSERT_EQ(parent->GetNumChildren(), 1);
        EXPECT_EQ(parent->GetChild(0), PackageEntries::As<Node>(scene->GetPackage(), 212 + c.node));
        const std::vector<Rgba> frame = Draw(*scene);
        EXPECT_GT(Bright(frame, box[0], box[1], box[2], box[3]), 30);
        digits.push_back(Crop(frame, box[0], box[1], box[2], box[3]));
        for (size_t k = 0; k + 1 < digits.size(); ++k) {
            EXPECT_FALSE(digits[k] == digits.back()) << "the same picture as digit " << k;
        }
    }
    EXPECT_TRUE(streak->IsMaxReached());
    EXPECT_EQ(PackageEntries::As<IndexedSprite>(scene->GetPackage(), 210)->GetCurrentFrame(), 1);
    scene->Unload();
}

// While the intro plays, the song's title and band are written over the highway with the
// instrument's icon under them.
TEST_F(InstrumentsGameSceneGL, TheIntroShowsTheSongTitleAndBand) {
    InstrumentsGameScene* scene = Enter();
    for (int i = 0; i < 30; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_NE(scene->GetIntroOutroAnimator(), nullptr);
    EXPECT_TRUE(scene->GetIntroOutroAnimator()->IsIntroPlaying());
    Package* package = scene->GetPackage();
    Text* title = PackageEntries::As<Text>(package, 162);
    Text* band = PackageEntries::As<Text>(package, 163);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(band, nullptr);
    const Song* song = songs.GetSong(session.Session().GetSongId());
    ASSERT_NE(song, nullptr);
    ASSERT_NE(title->GetCaption(), nullptr);
    EXPECT_TRUE(*title->GetCaption() == song->GetTitle());
    ASSERT_NE(band->GetCaption(), nullptr);
    EXPECT_TRUE(*band->GetCaption() == song->GetBandName());
    EXPECT_TRUE(title->IsVisible());
    const std::vector<Rgba> frame = Draw(*scene);
    EXPECT_GT(Bright(frame, 0, title->GetTop(), 320, title->GetTop() + title->GetHeight()), 60);
    scene->Unload();
}

// The intro's animations run in the animator's own time, so the scene's ticks alone play the
// intro to its end (the title, band and icon are hidden once it is over), and a paused scene
// holds the intro still however long the global time runs.
TEST_F(InstrumentsGameSceneGL, TheIntroRunsOnTheScenesTicksAndHoldsStillWhilePaused) {
    struct Case {
        const char* name;
        bool pause;
    } cases[] = {{"played to its end", false}, {"paused", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSystem root;
        SetGlobalTime(&root);
        InstrumentsGameScene* scene = Enter();
        ASSERT_NE(scene->GetIntroOutroAnimator(), nullptr);
        const IntroOutroAnimator& animator = *scene->GetIntroOutroAnimator();
        Package* package = scene->GetPackage();
        Component* shown[3] = {PackageEntries::As<Text>(package, 162),
                               PackageEntries::As<Text>(package, 163),
                               PackageEntries::As<IndexedSprite>(package, 164)};
        const TimerSequence* intro = PackageEntries::As<TimerSequence>(package, 180);
        ASSERT_NE(intro, nullptr);
        for (int i = 0; i < 30; ++i) {
            scene->OnTime(0, 16);
        }
        ASSERT_TRUE(animator.IsIntroPlaying());
        const int32_t introTime = intro->GetTotalTime();
        EXPECT_EQ(30 * 16, introTime);
        if (c.pause) {
            scene->Pause();
            // The program goes on ticking the global time and the scene.
            for (int i = 0; i < 300; ++i) {
                root.OnTime(0, 16);
                scene->OnTime(0, 16);
            }
            EXPECT_EQ(introTime, intro->GetTotalTime());
            EXPECT_TRUE(animator.IsIntroPlaying());
            EXPECT_FALSE(animator.IsIntroOver());
            for (Component* element : shown) {
                EXPECT_TRUE(element->IsVisible());
            }
        } else {
            // Only the scene is ticked; the global time stands still.
            for (int i = 0; i < 1000 && scene->GetGameState() != GameScene::kPlaying; ++i) {
                scene->OnTime(0, 16);
            }
            ASSERT_EQ(GameScene::kPlaying, scene->GetGameState());
            EXPECT_TRUE(animator.IsIntroOver());
            EXPECT_FALSE(animator.IsIntroPlaying());
            for (Component* element : shown) {
                EXPECT_FALSE(element->IsVisible());
            }
        }
        scene->Unload();
        stack.PopAll();
        SetGlobalTime(nullptr);
        // The root never owns what the scene registered in it.
        root.UnRegisterAll();
    }
}

// The outro runs in the global time: the camera pulls away backwards from 533 ms, the lane
// flash starts once when the first outro sequence passes 267 ms, and after 967 ms the outro is
// over and the animator leaves the global time by itself.
TEST_F(InstrumentsGameSceneGL, TheOutroFlashesTheLanesOnceAndEndsItself) {
    TimeSystem root;
    SetGlobalTime(&root);
    InstrumentsGameScene* scene = Enter();
    auto* animator =
        dynamic_cast<InstrumentsGameSceneIntroOutroAnimator*>(scene->GetIntroOutroAnimator());
    ASSERT_NE(animator, nullptr);
    for (int i = 0; i < 1000 && scene->GetGameState() != GameScene::kPlaying; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_EQ(GameScene::kPlaying, scene->GetGameState());
    const TimerSequence* outro = PackageEntries::As<TimerSequence>(scene->GetPackage(), 187);
    ASSERT_NE(outro, nullptr);
    ASSERT_NE(animator->GetCameraAnimation(), nullptr);
    animator->StartOutro();
    EXPECT_TRUE(animator->IsRegisteredInGlobalTime());
    EXPECT_EQ(533, animator->GetCameraAnimation()->GetTotalTime());
    int32_t flashedAt = -1;
    int32_t endedAt = -1;
    for (int32_t t = 16; t <= 1600 && endedAt < 0; t += 16) {
        root.OnTime(0, 16);
        if (flashedAt < 0 && animator->IsOutroFlashDone()) {
            flashedAt = t;
        }
        if (t == 160) {
            EXPECT_EQ(533 - 160, animator->GetCameraAnimation()->GetTotalTime());
        }
        if (!animator->IsOutroPlaying()) {
            endedAt = t;
        }
    }
    EXPECT_EQ(272, flashedAt); // the first tick past 267 ms
    EXPECT_EQ(976, endedAt);   // the first tick past 967 ms
    EXPECT_TRUE(animator->IsOutroOver());
    EXPECT_FALSE(animator->IsRegisteredInGlobalTime());
    EXPECT_EQ(976, outro->GetTotalTime());
    scene->Unload();
    stack.PopAll();
    SetGlobalTime(nullptr);
    root.UnRegisterAll();
}

} // namespace
