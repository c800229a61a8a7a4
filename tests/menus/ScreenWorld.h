#pragma once

// The whole game application on a manual clock over the built bundle, with the screens of
// the menus library (the others are stand-in scenes), rendered by the real OpenGL ES 1.1
// renderer into a headless context: frames can be read back and kept as PNG artefacts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "application/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/Lang.h"
#include "framework/PackageLoader.h"
#include "framework/Vibration.h"
#include "host/GLSurface.h"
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
#include "menus/settings/SettingsScreens.h"
#include "tests/support/GLContext.h"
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

class ScreenWorld : public ::testing::Test {
protected:
    // The language the data folder's configuration forces ("en", "de", ...).
    virtual const char* Locale() const { return "en"; }
    // The data folder's configuration after the locale line, and the factory of the screens.
    virtual std::string ExtraConfig() const { return ""; }
    virtual GameManagerFactory& Screens() { return factory; }

    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        const VideoMode phone(320, 480, 16);
        ASSERT_TRUE(manager.Initialize(phone, phone, false));
        previous = DisplayManager::SetInstance(&manager);
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        data = std::filesystem::temp_directory_path() /
               ("tarnwick_screens_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        bundle = data / "bundle";
        std::filesystem::create_directories(bundle);
        // The bundle's files, with a configuration that forces the test's language.
        for (const auto& entry : std::filesystem::directory_iterator(TARNWICK_BUNDLE_DIR)) {
            if (entry.path().filename() != "config.txt") {
                std::filesystem::create_symlink(entry.path(), bundle / entry.path().filename());
            }
        }
        std::ofstream(bundle / "config.txt") << "Force-Locale " << Locale() << "\n" << ExtraConfig();
        VnLang::ResetBestLangCache();
        Application::SetFolders((bundle.string() + "/").c_str(), (data.string() + "/").c_str());
        VnLang::SetPropertyReader(&Application::GetPropertyValue);
        GameManagerFactory::Install(&Screens());
        Start();
    }
    void TearDown() override {
        app.reset();
        GameManagerFactory::Install(nullptr);
        VnLang::SetPropertyReader(nullptr);
        VnLang::ResetBestLangCache();
        VibrationManager::Destroy();
        SoundManager::Destroy();
        DisplayManager::SetInstance(previous);
        std::filesystem::remove_all(data);
    }
    // A new game application on the same data folder (a restart keeps the save files).
    void Start() {
        app.reset();
        app = std::make_unique<GameApp>();
    }

    void Tick() {
        now += 15;
        app->Iteration(now, 15);
        PackageLoader::GetInstance()->LoadQueuedPackages();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
        }
    }
    BaseScene* Current() const {
        return app->GetImpl()->GetSceneTransitionController()->GetCurrentScene();
    }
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
    int32_t Execute(int32_t command) { return GameCommandHandler::Get()->Execute(command); }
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
        EXPECT_TRUE(WritePng(std::string(TARNWICK_ARTEFACT_DIR) + "/" + name + ".png", rgba, 320,
                             480));
    }

    test::GLContext gl{320, 480};
    ReadBackPresenter presenter{gl};
    DisplayManager manager{&presenter};
    DisplayManager* previous = nullptr;
    std::filesystem::path data;
    std::filesystem::path bundle;
    Factory factory;
    std::unique_ptr<GameApp> app;
    int32_t now = 0;
};

} // namespace screenworld
