#pragma once

// Shared pieces of the menu tests: the game library over the built bundle in immediate mode,
// a manual global clock, and a vertical list built in code (a scroller whose child 0 is the
// content viewport holding rows of equal height).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/TimeSystem.h"
#include "game/BaseScene.h"
#include "game/GameCommandHandler.h"
#include "game/View.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"

namespace menutest {

// The command sink of the game, recording what reaches it.
class RecordingHandler : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        executed.push_back(command);
        return 1;
    }
    std::vector<int32_t> executed;
};

// A list of `rows` selections of `rowHeight` pixels (commands 251, 252, ...) in a window of
// `windowHeight` pixels at (0, top), 320 wide.
struct TestList {
    Viewport screen;
    Scroller scroller;
    Viewport content;
    std::vector<std::unique_ptr<Selection>> rows;

    TestList(int rowCount, int16_t rowHeight, int16_t windowHeight, int16_t top = 0) {
        screen.SetRect(0, 0, 320, 480);
        scroller.SetRect(0, top, 320, windowHeight);
        scroller.SetVertical(true);
        content.SetRect(0, 0, 320, windowHeight);
        content.SetClipping(true);
        content.SetViewport(&scroller);
        scroller.SetWindow(&content);
        scroller.SetViewport(&screen);
        scroller.SetMaxNumElements(rowCount > 0 ? rowCount : 1);
        scroller.SetNumElements(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            auto row = std::make_unique<Selection>();
            row->SetRect(0, static_cast<int16_t>(i * rowHeight), 320, rowHeight);
            row->SetCommand(static_cast<int16_t>(251 + i));
            row->SetEnabledState(true);
            row->SetViewport(&content);
            scroller.SetElementAt(i, row.get());
            rows.push_back(std::move(row));
        }
    }
    ~TestList() {
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            scroller.SetElementAt(i, nullptr);
            rows[i]->SetViewport(nullptr);
        }
        scroller.SetNumElements(0);
        scroller.SetWindow(nullptr);
        content.SetViewport(nullptr);
        scroller.SetViewport(nullptr);
    }
    int16_t Offset() const { return content.GetOffset().y; }
};

// The bundle's library in immediate mode with the packages of `ids` held, and a manual clock.
class BundleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    void Hold(std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids) {
            MetaPackage* handle = library->GetPackage(static_cast<PackageId>(id));
            ASSERT_TRUE(library->IsPackageLoaded(handle)) << std::hex << id;
            held.push_back(handle);
        }
    }
    void SetUp() override {
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        SetGlobalTime(&root);
    }
    void TearDown() override {
        SetGlobalTime(nullptr);
        for (MetaPackage* handle : held) {
            library->ReleasePackage(handle);
        }
        held.clear();
        library.reset();
        languages.reset();
    }
    void Tick(int32_t ms) {
        now += ms;
        root.OnTime(now, ms);
    }

    TimeSystem root;
    int32_t now = 0;
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::vector<MetaPackage*> held;
};

// Brings a scene up as the transitions do: its package loaded (immediate mode), its view made
// and attached to `parent` at the screen's size, its entries taken and initialised.
inline void ShowScene(BaseScene& scene, Viewport& parent) {
    scene.Load();
    ASSERT_TRUE(scene.IsLoaded());
    scene.CreateView();
    scene.GetView()->SetController(&scene);
    scene.GetView()->SetRect(0, 0, 320, 480);
    scene.SetViewport(&parent);
    scene.GetEntryPoints();
    scene.Initialize();
}

} // namespace menutest
