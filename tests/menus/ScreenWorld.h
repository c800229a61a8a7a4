#pragma once

// The game's world (test::GameWorld) over the built bundle, with the screens of the menus
// library (the others are stand-in scenes), rendered by the real OpenGL ES 1.1 renderer into a
// headless context: frames can be read back and kept as PNG artefacts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/Lang.h"
#include "framework/PackageLoader.h"
#include "framework/Vibration.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/GameApp.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/GameManagerFactory.h"
#include "game/PackageScene.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "graphics/DisplayManager.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Presenter.h"
#include "host/GLSurface.h"
#include "menus/settings/SettingsScreens.h"
#include "tests/support/GLContext.h"
#include "tests/support/GameWorld.h"
#include "tests/support/ReadBackPresenter.h"

namespace screenworld {

using C = CommandIds;

class Factory : public GameManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = NewSettingsScreen(order)) {
            return screen;
        }
        return GameManagerFactory::NewScene(order);
    }
};

using ReadBackPresenter = test::ReadBackPresenter;

class ScreenWorld : public test::GameWorld {
protected:
    // The factory of the screens.
    virtual GameManagerFactory& Screens() { return factory; }
    GameManagerFactory* ManagerFactory() override { return &Screens(); }
    DisplayManager* Renderer() override { return &manager; }

    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        const VideoMode phone(320, 480, 16);
        ASSERT_TRUE(manager.Initialize(phone, phone, false));
        GameWorld::SetUp();
    }

    BaseScene* Current() const { return Transitions()->GetCurrentScene(); }
    // Ticks until a scene of the id is the active current scene (at most `limit` ticks).
    bool RunUntilActive(int32_t sceneId, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            const BaseScene* current = Current();
            if (current != nullptr && current->GetSceneId() == sceneId &&
                current->GetTransitionState() == BaseScene::kActiveState) {
                return true;
            }
            Tick();
        }
        const BaseScene* current = Current();
        ADD_FAILURE() << "waiting for scene " << sceneId << ", current "
                      << (current != nullptr ? current->GetSceneId() : -1) << " in state "
                      << (current != nullptr ? current->GetTransitionState() : -1) << ", "
                      << app->GetImpl()->GetSceneStack()->GetCount() << " on the stack";
        return false;
    }
    // Opens a screen by its command and waits until it is active, then lets its opening end.
    template <class T> T* Open(int32_t command, int32_t sceneId) {
        Execute(command);
        EXPECT_TRUE(RunUntilActive(sceneId)) << "scene " << sceneId;
        Ticks(40);
        return dynamic_cast<T*>(Current());
    }

    // Renders the application; the pixel at (x, y) of that frame.
    test::GLContext::Rgba Render(int x, int y) {
        Application::GetInstance()->RequestRedraw();
        manager.RenderApplication();
        return presenter.frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
    }
    // Renders the application and keeps the frame as <artefacts>/<name>.png.
    void Screenshot(const std::string& name) {
        Render(0, 0);
        std::vector<uint8_t> rgba;
        for (const auto& p : presenter.frame) {
            rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
        }
        std::filesystem::create_directories(TARNWICK_ARTEFACT_DIR);
        EXPECT_TRUE(
            WritePng(std::string(TARNWICK_ARTEFACT_DIR) + "/" + name + ".png", rgba, 320, 480));
    }

    test::GLContext gl{320, 480};
    ReadBackPresenter presenter{gl};
    DisplayManager manager{&presenter};
    Factory factory;
};

} // namespace screenworld
