#pragma once

// The game's world (test::GameWorld) over a library made from the bundle's with the test
// scenes of SceneTestSupport.h, in one folder that is both the bundle and the data folder:
// screens are stand-in scenes (PackageScene) that carry a name, count their loads and focus,
// and note their deletion; every change of a transition state is written down with the tick it
// happened in.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameFakes.h"
#include "SceneTestSupport.h"
#include "application/Application.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/Lang.h"
#include "framework/PackageLoader.h"
#include "framework/TimeSystem.h"
#include "framework/Vibration.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/GameApp.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/PackageScene.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "tests/support/GameWorld.h"

namespace sceneworld {

using C = CommandIds;

// The screens of the tests: the command that opens each, its name in the traces and the
// library slot of its package.
struct Screen {
    int32_t command;
    const char* name;
    int32_t slot;
};
inline const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {C::cmdGotoMainMenu, "A", scenetest::kSlotA},
        {C::cmdGotoOptionsMenu, "B", scenetest::kSlotB},
        {C::cmdGotoHelpMenu, "C", scenetest::kSlotC},
        {C::cmdGotoInstrumentsGameScene, "G", scenetest::kSlotGame},
        {C::cmdGotoExtrasMenu, "X", scenetest::kSlotBroken},
        {C::cmdGotoMakerSplash, "S", scenetest::kSlotEmpty},
    };
    return screens;
}

class NamedScene : public PackageScene {
public:
    NamedScene(const SceneOrder& order, std::string sceneName)
        : PackageScene(order), name(std::move(sceneName)) {}
    ~NamedScene() override { fakes::Note("deleted " + name); }
    void Load() override {
        ++loads;
        if (onLoad) {
            onLoad(*this);
        }
        PackageScene::Load();
    }
    void ReceiveFocus() override {
        ++focus;
        PackageScene::ReceiveFocus();
    }

    const std::string name;
    int loads = 0;
    int focus = 0;
    std::function<void(NamedScene&)> onLoad;
};

// The test screens with their packages; any other command opens nothing.
class Factory : public GameManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        for (const Screen& screen : Screens()) {
            if (screen.command == order.command) {
                SceneOrder mine = order;
                mine.packageId = scenetest::IdOf(screen.slot);
                auto* scene = new NamedScene(mine, screen.name);
                scene->onLoad = onLoad;
                return scene;
            }
        }
        return nullptr;
    }
    std::function<void(NamedScene&)> onLoad;
};

// The display as the application's link reports it (a rotation changes its rectangle).
class Display : public DisplayManagerLink {
public:
    VnRect GetVideoModeRect() const override { return rect; }
    DisplayContext* GetMainContext() override { return nullptr; }
    void ChangeVideoModeSize(int16_t width, int16_t height) override {
        rect = VnRect(0, 0, width, height);
    }
    VnRect rect{0, 0, 320, 480};
};

class SceneWorld : public test::GameWorld, public SceneTransitionController::Observer {
protected:
    // Package sizes of the test scenes, in 32-bit words of padding.
    virtual std::map<int, std::vector<uint8_t>> Packages() const {
        using namespace scenetest;
        return {{kSlotA, ScenePackage(200, 40, 40, C::cmdGotoOptionsMenu, C::cmdBack)},
                {kSlotB, ScenePackage(40, 200, 40, C::cmdGotoHelpMenu, C::cmdBack)},
                {kSlotC, ScenePackage(40, 40, 200, 0, C::cmdBack)},
                {kSlotGame, ScenePackage(10, 10, 10, 0, C::cmdGotoPauseMenu)},
                {kSlotBroken, BrokenPackage()}};
    }

    GameManagerFactory* ManagerFactory() override { return &factory; }
    DeviceServices* InstalledServices() override { return &services; }
    DisplayManagerLink* DisplayLink() override { return &display; }
    void MakeFolders() override {
        folder = root;
        bundle = root;
        data = root;
        std::filesystem::create_directories(folder);
    }
    void MakeBundle() override {
        ASSERT_TRUE(scenetest::WriteLibraryFromBundle(folder.string(), Packages()));
        std::ofstream(folder / "config.txt") << "Force-Locale en\n";
    }

    void SetUp() override {
        fakes::Log().clear();
        GameWorld::SetUp();
        if (app != nullptr) {
            Transitions()->SetObserver(this);
        }
    }
    void TearDown() override {
        if (app != nullptr) {
            Transitions()->SetObserver(nullptr);
        }
        GameWorld::TearDown();
    }

    void OnStateChange(BaseScene* scene, int32_t from, int32_t to) override {
        trace.push_back("t" + std::to_string(tick) + " " + NameOf(scene) + " " +
                        std::to_string(from) + ">" + std::to_string(to));
    }
    static std::string NameOf(const BaseScene* scene) {
        const auto* named = dynamic_cast<const NamedScene*>(scene);
        return named != nullptr ? named->name : "?";
    }

    // Ticks until the named scene is the active current scene (at most `limit` ticks).
    bool RunUntilActive(const std::string& name, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            const BaseScene* current = Transitions()->GetCurrentScene();
            if (current != nullptr && NameOf(current) == name &&
                current->GetTransitionState() == BaseScene::kActiveState) {
                return true;
            }
            Tick();
        }
        return false;
    }
    // Boots to the main menu (A) and starts the tick count and the trace afresh.
    void BootToMainMenu() {
        ASSERT_TRUE(RunUntilActive("A"));
        tick = 0;
        trace.clear();
        fakes::Log().clear();
    }
    std::vector<std::string> StackNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Stack()->GetCount(); ++i) {
            names.push_back(NameOf(Stack()->GetAt(i)));
        }
        return names;
    }
    NamedScene* Current() const {
        return dynamic_cast<NamedScene*>(Transitions()->GetCurrentScene());
    }

    std::filesystem::path folder; // the bundle and data folder
    Factory factory;
    fakes::Services services;
    Display display;
    std::vector<std::string> trace;
};

} // namespace sceneworld
