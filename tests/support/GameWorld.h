#pragma once

// The whole game application in this process on a manual clock, over a bundle folder and a
// data folder of the test's own: the one world the tests build the game in, which the worlds
// of the tests extend. It starts the process-wide services in the order the program starts
// them and ends them in the reverse order: the display manager (when the world draws), the
// types the packages hold, the folders and the language's settings, the display's link, the
// managers' factory and the device's services, then the game. A world chooses what these are
// (the hooks below) and what it watches. The built bundle is TARNWICK_BUNDLE_DIR.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application/Application.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "framework/ApplicationLinks.h"
#include "framework/FrameworkTypes.h"
#include "framework/Lang.h"
#include "framework/PackageLoader.h"
#include "framework/Vibration.h"
#include "game/DeviceServices.h"
#include "game/GameApp.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/GameManagerFactory.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "graphics/DisplayManager.h"
#include "graphics/GraphicsTypes.h"
#include "tests/support/ProgramRun.h"

namespace test {

class GameWorld : public ::testing::Test {
protected:
    // The factory of the game's managers and screens.
    virtual GameManagerFactory* ManagerFactory() = 0;
    // The device's services to install, the display the application's link reports and the
    // display manager that draws the game; none by default.
    virtual DeviceServices* InstalledServices() { return nullptr; }
    virtual DisplayManagerLink* DisplayLink() { return nullptr; }
    virtual DisplayManager* Renderer() { return nullptr; }
    // The bundle and data folders under the test's folder `root`.
    virtual void MakeFolders() {
        bundle = root / "bundle";
        data = root / "data";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(data);
    }
    // The bundle's files: every file of the built bundle linked, with settings of their own
    // that force the language (Locale) and add ExtraConfig.
    virtual void MakeBundle() {
        LinkBundleFiles(TARNWICK_BUNDLE_DIR, bundle);
        std::ofstream(bundle / "config.txt") << "Force-Locale " << Locale() << "\n"
                                             << ExtraConfig();
    }
    // The language the bundle's settings force ("en", "de", ...), and the settings after it.
    virtual const char* Locale() const { return "en"; }
    virtual std::string ExtraConfig() const { return ""; }

    void SetUp() override {
        if (DisplayManager* renderer = Renderer()) {
            previousRenderer = DisplayManager::SetInstance(renderer);
            rendererSet = true;
        }
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        root = std::filesystem::temp_directory_path() /
               ("tarnwick_world_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        MakeFolders();
        MakeBundle();
        if (HasFatalFailure()) {
            return;
        }
        VnLang::ResetBestLangCache();
        Application::SetFolders((bundle.string() + "/").c_str(), (data.string() + "/").c_str());
        VnLang::SetPropertyReader(&Application::GetPropertyValue);
        if (DisplayManagerLink* link = DisplayLink()) {
            savedLinks = Application::GetLinks();
            ApplicationLinks links = savedLinks;
            links.display = link;
            Application::SetLinks(links);
            linked = true;
        }
        GameManagerFactory::Install(ManagerFactory());
        if (DeviceServices* services = InstalledServices()) {
            DeviceServices::Install(services);
            servicesInstalled = true;
        }
        Start();
    }
    void TearDown() override {
        app.reset();
        GameManagerFactory::Install(nullptr);
        if (servicesInstalled) {
            DeviceServices::Install(nullptr);
        }
        if (linked) {
            Application::SetLinks(savedLinks);
        }
        VnLang::SetPropertyReader(nullptr);
        VnLang::ResetBestLangCache();
        VibrationManager::Destroy();
        SoundManager::Destroy();
        std::filesystem::remove_all(root);
        if (rendererSet) {
            DisplayManager::SetInstance(previousRenderer);
        }
    }
    // A new game application on the same folders (a restart keeps the save files).
    void Start() {
        app.reset();
        app = std::make_unique<GameApp>();
    }

    // One frame: the application's iteration on a tick of `ms`, then the queued loads.
    void Tick(int32_t ms = 15) {
        ++tick;
        now += ms;
        app->Iteration(now, ms);
        PackageLoader::GetInstance()->LoadQueuedPackages();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
        }
    }
    int32_t Execute(int32_t command) { return GameCommandHandler::Get()->Execute(command); }
    SceneTransitionController* Transitions() const {
        return app->GetImpl()->GetSceneTransitionController();
    }
    SceneStack* Stack() const { return app->GetImpl()->GetSceneStack(); }

    std::filesystem::path root; // the test's folder, removed at the end
    std::filesystem::path bundle;
    std::filesystem::path data;
    std::unique_ptr<GameApp> app;
    int tick = 0;    // frames ticked
    int32_t now = 0; // the manual clock (ms)

private:
    DisplayManager* previousRenderer = nullptr;
    bool rendererSet = false;
    ApplicationLinks savedLinks;
    bool linked = false;
    bool servicesInstalled = false;
};

} // namespace test
