#pragma once

// The whole game of PlayRoadWorld drawn by the real OpenGL ES 1.1 renderer into a headless
// Mesa context, with every screen the program has; Shoot keeps a rendered frame as a PNG in
// the build's artefacts folder for a person to look at.

#include "PlayRoadWorld.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gameplay/GameplayScenes.h"
#include "graphics/DisplayManager.h"
#include "graphics/Presenter.h"
#include "host/GLSurface.h"
#include "menus/MenuScreens.h"
#include "tests/support/GLContext.h"
#include "tests/support/ReadBackPresenter.h"

namespace playroad {

using Rgba = test::GLContext::Rgba;

using ReadBackPresenter = test::ReadBackPresenter;

// Every screen the program has: the menus', the gameplay's, this road's; the stand-in else.
class ProgramScreens : public GameManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = MenuScreens::NewScreen(order)) {
            return screen;
        }
        if (BaseScene* screen = GameplayScenes::NewScene(order)) {
            return screen;
        }
        if (BaseScene* screen = NewPlayRoadScreen(order)) {
            return screen;
        }
        return GameManagerFactory::NewScene(order);
    }
};

class GLRoadWorld : public PlayRoadWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        const VideoMode phone(320, 480, 16);
        ASSERT_TRUE(manager.Initialize(phone, phone, false));
        PlayRoadWorld::SetUp();
        std::filesystem::create_directories(TARNWICK_ARTEFACT_DIR);
    }
    GameManagerFactory* Factory() override { return &program; }
    DisplayManager* Renderer() override { return &manager; }

    // Renders the screen into `presenter.frame`.
    void Render() {
        Application::GetInstance()->RequestRedraw();
        manager.RenderApplication();
    }
    // Renders the screen, keeps it as <prefix>-<n>-<name>.png and answers how many colours it
    // has.
    size_t Shoot(const char* name, const char* prefix = "road") {
        Render();
        std::vector<uint8_t> rgba;
        std::set<uint32_t> colours;
        for (const Rgba& p : presenter.frame) {
            rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
            colours.insert(static_cast<uint32_t>(p.r) << 16 | p.g << 8 | p.b);
        }
        const std::string path = std::string(TARNWICK_ARTEFACT_DIR) + "/" + prefix + "-" +
                                 std::to_string(++shots) + "-" + name + ".png";
        EXPECT_TRUE(WritePng(path, rgba, 320, 480)) << path;
        return colours.size();
    }
    // Boots to the main menu through the maker's splash (shot when named). No movie decoder
    // here: the movie layer reports the splash movie's end, as the program's shell does after
    // its movie time.
    void BootThroughSplash(const char* shot) {
        ASSERT_TRUE(RunUntilActive(kMakerSplash));
        if (shot != nullptr) {
            EXPECT_GT(Shoot(shot), 2u);
        }
        Current()->OnVideoEnd();
        ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
    }
    // Boots past the maker's splash to the main menu, sound effects off (see BootToMainMenu).
    void BootPastSplash() {
        BootThroughSplash(nullptr);
        MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
    }
    Rgba Pixel(int x, int y) const { return presenter.frame[static_cast<size_t>(y) * 320 + x]; }

    test::GLContext gl{320, 480};
    ReadBackPresenter presenter{gl};
    DisplayManager manager{&presenter};
    ProgramScreens program;
    int shots = 0;
    static constexpr int32_t kMakerSplash = 3;
};

} // namespace playroad
