// How the screens on the road of a song look, drawn by the real OpenGL ES 1.1 renderer over
// the built bundle and read back as pixels (each frame kept as looks-<n>-<name>.png).

#include "GLRoadWorld.h"

#include <set>
#include <string>
#include <vector>

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "graphics/Bitmap.h"
#include "graphics/MeshNode.h"
#include "graphics/Palette.h"
#include "graphics/RenderState.h"
#include "graphics/SkinnedMesh.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Texture2D.h"
#include "menus/results/QuickPlayResultsScreen.h"
#include "menus/road/MusicianSelectMenu.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"

namespace {

using playroad::C;
using playroad::Rgba;

class RoadLooksTest : public playroad::GLRoadWorld {
protected:
    // Columns of a box holding a pixel that differs from the box's top-left one, grouped in
    // runs of neighbouring columns: one run per glyph of a line of text.
    struct Run {
        int first = 0;
        int last = 0;
    };
    std::vector<Run> InkRuns(int left, int top, int width, int height) const {
        const Rgba ground = Pixel(left, top);
        std::vector<Run> runs;
        bool open = false;
        for (int x = left; x < left + width; ++x) {
            bool ink = false;
            for (int y = top; y < top + height && !ink; ++y) {
                ink = Differs(Pixel(x, y), ground);
            }
            if (ink && !open) {
                runs.push_back({x, x});
            } else if (ink) {
                runs.back().last = x;
            }
            open = ink;
        }
        return runs;
    }
    static bool Differs(Rgba a, Rgba b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 96;
    }
    // A quick play, a leaderboard and again a quick play session, each with the name of its
    // screenshot.
    struct SessionCase {
        int32_t session;
        bool leaderboard;
        std::string shot;
    };
    static std::vector<SessionCase> QuickThenLeaderboardThenQuick(const std::string& screen) {
        return {{TWTypes::kQuickPlay, false, screen},
                {TWTypes::kLeaderboard, true, screen + "-leaderboard"},
                {TWTypes::kQuickPlay, false, screen + "-again"}};
    }
};

TEST_F(RoadLooksTest, TheStarsOfTheScoreLineAreDrawnAsStarsNotLetters) {
    BootPastSplash();
    StartQuickPlay();
    Session()->SetInstrument(TWTypes::kGuitar);
    Session()->SetDifficulty(TWTypes::kEasy);
    TWScore& score = *Session()->GetScore();
    score.Reset();
    score.SetSongSucceeded(true);
    score.SetPoints(1000);
    score.SetStars(5);
    score.SetGemSuccessPercent(95);
    score.SetMaxStreak(120);
    Execute(C::cmdGotoQuickPlayResultScreen);
    auto* results = RunUntilScreen<QuickPlayResultsScreen>(kQuickPlayResults);
    ASSERT_NE(results, nullptr);
    while (PopupCount() > 0 && DismissPopup()) {
    }
    for (int i = 0; i < 100; ++i) {
        Tick(); // the result lines open
    }
    ASSERT_EQ(playroad::Displayed(results->GetScoreLine()), "NEW 1,000sssss");
    EXPECT_GT(Shoot("results-stars", "looks"), 2u);
    const Text* line = results->GetScoreLine();
    const std::vector<Run> runs = InkRuns(line->GetAbsoluteLeft(), line->GetAbsoluteTop(),
                                          line->GetWidth(), line->GetHeight());
    ASSERT_GE(runs.size(), 5u + 5u); // "NEW", the digits and the comma, five stars
    const Rgba ground = Pixel(line->GetAbsoluteLeft(), line->GetAbsoluteTop());
    for (size_t s = runs.size() - 5; s < runs.size(); ++s) {
        const Run& star = runs[s];
        EXPECT_EQ(star.last - star.first, runs.back().last - runs.back().first) << s;
        // A star with its point up is its own mirror image; a letter "s" is not.
        int top = -1;
        int bottom = -1;
        int asymmetric = 0;
        for (int y = line->GetAbsoluteTop(); y < line->GetAbsoluteTop() + line->GetHeight(); ++y) {
            bool any = false;
            for (int x = star.first; x <= star.last; ++x) {
                const bool ink = Differs(Pixel(x, y), ground);
                const bool mirrored = Differs(Pixel(star.first + star.last - x, y), ground);
                asymmetric += ink != mirrored ? 1 : 0;
                any = any || ink;
            }
            if (any) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        EXPECT_LE(asymmetric, 4) << s;
        ASSERT_GE(top, 0);
        // Its point: one narrow run of ink at the top, in the middle.
        int topInk = 0;
        int topSum = 0;
        for (int x = star.first; x <= star.last; ++x) {
            if (Differs(Pixel(x, top), ground)) {
                ++topInk;
                topSum += x;
            }
        }
        EXPECT_LE(topInk, 3) << s;
        EXPECT_NEAR(topSum / std::max(1, topInk), (star.first + star.last) / 2, 1) << s;
        EXPECT_GE(bottom - top + 1, 8) << s;
    }
}

// The results show the played instrument's own icon: the four instruments' icons differ from
// one another where the results draw them.
TEST_F(RoadLooksTest, TheResultsShowEachInstrumentsOwnIcon) {
    BootPastSplash();
    StartQuickPlay();
    Session()->SetInstrument(TWTypes::kGuitar);
    Session()->SetDifficulty(TWTypes::kEasy);
    TWScore& score = *Session()->GetScore();
    score.Reset();
    score.SetSongSucceeded(true);
    score.SetPoints(1000);
    score.SetStars(3);
    Execute(C::cmdGotoQuickPlayResultScreen);
    auto* results = RunUntilScreen<QuickPlayResultsScreen>(kQuickPlayResults);
    ASSERT_NE(results, nullptr);
    while (PopupCount() > 0 && DismissPopup()) {
    }
    for (int i = 0; i < 100; ++i) {
        Tick(); // the result lines open
    }
    IndexedSprite* icon = results->GetInstrumentIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetCurrentFrame(), TWTypes::kGuitar);
    std::vector<std::vector<Rgba>> pictures;
    for (int32_t instrument = 0; instrument < 4; ++instrument) {
        icon->SetCurrentFrame(instrument);
        Shoot(("results-icon-" + std::to_string(instrument)).c_str(), "looks");
        std::vector<Rgba> picture;
        for (int y = 0; y < icon->GetHeight(); ++y) {
            for (int x = 0; x < icon->GetWidth(); ++x) {
                picture.push_back(Pixel(icon->GetAbsoluteLeft() + x, icon->GetAbsoluteTop() + y));
            }
        }
        int inked = 0;
        for (const Rgba& p : picture) {
            inked += Differs(p, picture.front()) ? 1 : 0;
        }
        EXPECT_GT(inked, 20) << instrument;
        for (size_t other = 0; other < pictures.size(); ++other) {
            int differing = 0;
            for (size_t k = 0; k < picture.size(); ++k) {
                differing += Differs(picture[k], pictures[other][k]) ? 1 : 0;
            }
            EXPECT_GT(differing, 20) << instrument << " and " << other;
        }
        pictures.push_back(picture);
    }
}

TEST_F(RoadLooksTest, InALeaderboardSessionTheSongListsGlowTakesTheLeaderboardColouring) {
    BootPastSplash();
    if (!SongManager::Get()->HasSongListBeenInitialized()) {
        SongManager::Get()->UpdateSongList();
    }
    // The glow above the sorters, in a quick play, a leaderboard and again a quick play session.
    for (const SessionCase& c : QuickThenLeaderboardThenQuick("song-list")) {
        TWFacade::Get()->SetCurrentSession(c.session);
        Execute(C::cmdGotoCompleteSongListMenu);
        ASSERT_TRUE(RunUntilActive(kSongList)) << c.shot;
        EXPECT_GT(Shoot(c.shot.c_str(), "looks"), 2u);
        const Bitmap* glow = PackageEntries::As<Bitmap>(PackageIds::kLeaderboardColouring, 0);
        const Palette* colouring =
            PackageEntries::As<Palette>(PackageIds::kLeaderboardColouring, 1, 33);
        ASSERT_NE(glow, nullptr);
        ASSERT_NE(colouring, nullptr);
        EXPECT_EQ(glow->GetPalette() == colouring, c.leaderboard) << c.shot;
        const Rgba top = Pixel(160, 4);
        // The plain glow is a grey blue; the leaderboards' is the blue of the vocals lane.
        EXPECT_EQ(top.b > top.r + 60, c.leaderboard)
            << c.shot << " " << int(top.r) << "," << int(top.g) << "," << int(top.b);
        Execute(C::cmdPopAllAndGotoMainMenu);
        ASSERT_TRUE(RunUntilActive(kMainMenu));
    }
}

TEST_F(RoadLooksTest, TheMusiciansStandInTheirViewInThreeDimensionsAndMove) {
    BootPastSplash();
    StartQuickPlay();
    Execute(C::cmdGotoMusicianSelectMenu);
    auto* menu = RunUntilScreen<MusicianSelectMenu>(kMusicianSelect);
    ASSERT_NE(menu, nullptr);
    for (int32_t c = 0; c < MusicianSelectMenu::kFigureCount; ++c) {
        EXPECT_NE(menu->GetFigure(c), nullptr) << c;
    }
    ASSERT_NE(menu->GetMusiciansAnimation(), nullptr);
    EXPECT_EQ(menu->GetMusiciansAnimation()->GetNbChildren(), MusicianSelectMenu::kFigureCount);
    EXPECT_GT(Shoot("musicians", "looks"), 2u);
    // The view: 320 x 150 at y = 64. Each quarter holds one musician: many pixels unlike the
    // background beside them, in more than a few colours (shaded faces, skin, clothes).
    constexpr int kTop = 64;
    constexpr int kHeight = 150;
    const Rgba ground = Pixel(8, kTop + 4);
    std::vector<Rgba> first;
    for (int q = 0; q < 4; ++q) {
        int ink = 0;
        std::set<uint32_t> colours;
        for (int y = kTop; y < kTop + kHeight; ++y) {
            for (int x = q * 80; x < q * 80 + 80; ++x) {
                const Rgba p = Pixel(x, y);
                if (Differs(p, ground)) {
                    ++ink;
                    colours.insert(static_cast<uint32_t>(p.r) << 16 | p.g << 8 | p.b);
                }
            }
        }
        EXPECT_GT(ink, 80 * kHeight / 5) << q;
        EXPECT_GE(colours.size(), 5u) << q;
    }
    for (int y = kTop; y < kTop + kHeight; ++y) {
        for (int x = 0; x < 320; ++x) {
            first.push_back(Pixel(x, y));
        }
    }
    for (int i = 0; i < 20; ++i) {
        Tick(); // 300 ms of the idle animation
    }
    Render();
    int moved = 0;
    for (int y = kTop; y < kTop + kHeight; ++y) {
        for (int x = 0; x < 320; ++x) {
            moved += Pixel(x, y) == first[static_cast<size_t>((y - kTop) * 320 + x)] ? 0 : 1;
        }
    }
    EXPECT_GT(moved, 100);
}

TEST_F(RoadLooksTest, InALeaderboardSessionTheMusiciansWearTheLeaderboardOutfit) {
    BootPastSplash();
    if (!SongManager::Get()->HasSongListBeenInitialized()) {
        SongManager::Get()->UpdateSongList();
    }
    // The outfit's shirt front: the leaderboards' blue (60, 130, 240) as a 16-bit texture
    // gives it back. No member's own clothes come this close to it.
    constexpr Rgba kShirt{58, 130, 247, 255};
    auto isShirt = [&](Rgba p) {
        return std::abs(p.r - kShirt.r) <= 6 && std::abs(p.g - kShirt.g) <= 6 &&
               std::abs(p.b - kShirt.b) <= 6;
    };
    // The characters package is held from screen to screen (as a game scene holds it), so the
    // last quick play shows that leaving the leaderboard screen gave the figures their own look
    // back.
    GameLibrary* library = GameLibrary::Get();
    ASSERT_NE(library, nullptr);
    MetaPackage* held = library->GetPackage(PackageIds::kCharacters);
    for (int i = 0; i < 100 && !library->IsPackageLoaded(held); ++i) {
        Tick();
    }
    ASSERT_TRUE(library->IsPackageLoaded(held));
    const Texture* worn = nullptr;
    for (const SessionCase& c : QuickThenLeaderboardThenQuick("outfit")) {
        TWFacade::Get()->SetCurrentSession(c.session);
        Session()->SetSongId(SongId("harbourlights"));
        Execute(C::cmdGotoMusicianSelectMenu);
        auto* menu = RunUntilScreen<MusicianSelectMenu>(kMusicianSelect);
        ASSERT_NE(menu, nullptr) << c.shot;
        EXPECT_GT(Shoot(c.shot.c_str(), "looks"), 2u);
        for (int32_t m = 0; m < MusicianSelectMenu::kFigureCount; ++m) {
            // Skinned meshes wear textures 4-7 of the characters package, meshes 0-3.
            const Texture* outfit = PackageEntries::As<Texture>(PackageIds::kCharacters, 4 + m);
            const Texture* meshOutfit = PackageEntries::As<Texture>(PackageIds::kCharacters, m);
            ASSERT_NE(outfit, nullptr) << m;
            ASSERT_NE(meshOutfit, nullptr) << m;
            if (m == 0 && worn != nullptr) {
                EXPECT_EQ(outfit, worn) << c.shot;
            }
            worn = m == 0 ? outfit : worn;
            ASSERT_NE(menu->GetFigure(m), nullptr) << m;
            ASSERT_NE(menu->GetFigureMesh(m), nullptr) << m;
            EXPECT_EQ(menu->GetFigure(m)->GetAppearance()->GetTexture(0),
                      c.leaderboard ? outfit : nullptr)
                << c.shot << " " << m;
            EXPECT_EQ(menu->GetFigureMesh(m)->GetAppearance()->GetTexture(0),
                      c.leaderboard ? meshOutfit : nullptr)
                << c.shot << " " << m;
        }
        // Each member, in its quarter of the musicians view (320 x 150 at y = 64), shows the
        // outfit's shirt only in the leaderboards.
        for (int q = 0; q < 4; ++q) {
            int shirt = 0;
            for (int y = 64; y < 64 + 150; ++y) {
                for (int x = q * 80; x < q * 80 + 80; ++x) {
                    shirt += isShirt(Pixel(x, y)) ? 1 : 0;
                }
            }
            if (c.leaderboard) {
                EXPECT_GT(shirt, 150) << c.shot << " " << q;
            } else {
                EXPECT_EQ(shirt, 0) << c.shot << " " << q;
            }
        }
        Execute(C::cmdPopAllAndGotoMainMenu);
        ASSERT_TRUE(RunUntilActive(kMainMenu)) << c.shot;
    }
    library->ReleasePackage(held);
}

} // namespace
