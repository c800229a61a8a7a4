// A list screen as the menus draw it, every frame on Mesa's software OpenGL ES 1.1 at
// 320 x 480: eight list rows of the bundle's list-row package whose long titles scroll in
// their tickers, the scrollbar of the bundle beside them, and a message popup (the bundle's
// popup frame and message panel) over the list. Each frame ticks the clock by 16 ms (the
// tickers move) and renders the whole tree through the display manager until its pixels are
// finished. Reports the frames per second, their ratio to the 60 frames a second the screen must
// reach and the draw calls of one frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/DisplayManager.h"
#include "graphics/GL.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Selector.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "host/GLSurface.h"
#include "menus/lists/ListMenuSelection.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"

namespace {

constexpr double kTargetFps = 60.0;
constexpr int kRows = 8;

class ScreenApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

class Row : public ListMenuSelection {
public:
    const Font* GetTopLeftTextFont() override { return GetTopLeftTextSelectedFont(); }
};

// The packages, the GL surface and the screen, for one benchmark.
class Screen {
public:
    Screen() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        if (!surface.CreateHeadless(320, 480)) {
            why = "no headless GL surface: " + surface.Error();
            return;
        }
        const VideoMode phone(320, 480, 16);
        if (!manager.Initialize(phone, phone, false)) {
            why = "no display context";
            return;
        }
        previous = DisplayManager::SetInstance(&manager);
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
        library = std::make_unique<GameLibrary>(); // opens the bundle's library file
        library->SetImmediateLoadModeEnabled(true);
        for (uint32_t id : {ListMenuSelection::kPackage, Scrollbar::kPackage, packages::kPopupFrame,
                            packages::kMessagePopup}) {
            MetaPackage* handle = library->GetPackage(static_cast<PackageId>(id));
            if (!library->IsPackageLoaded(handle)) {
                why = "package " + std::to_string(id) + " did not load";
                return;
            }
            held.push_back(handle);
        }
        SetGlobalTime(&clock);
        app = std::make_unique<ScreenApp>();
        app->SetRect(0, 0, 320, 480);
        BuildList();
        BuildPopup();
        ok = true;
    }
    ~Screen() {
        if (app != nullptr) {
            bar.Unload();
            for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
                selector.SetElementAt(i, nullptr);
                rows[i]->OnDelete();
                rows[i]->SetViewport(nullptr);
            }
            selector.SetNumElements(0);
            selector.SetWindow(nullptr);
            content.SetViewport(nullptr);
            selector.SetViewport(nullptr);
            if (popup != nullptr) {
                popup->SetViewport(nullptr);
            }
            app.reset();
        }
        SetGlobalTime(nullptr);
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            library->ReleasePackage(*it);
        }
        if (previous != nullptr || DisplayManager::GetInstance() == &manager) {
            DisplayManager::SetInstance(previous);
        }
    }
    // One frame: 16 ms of ticks, then the whole tree rendered and presented.
    void Frame() {
        now += 16;
        clock.OnTime(now, 16);
        app->RequestRedraw();
        manager.RenderApplication();
        gl::Finish(); // the pixels are done, as a swap would wait for them
    }

    bool ok = false;
    std::string why;

private:
    void BuildList() {
        selector.SetRect(0, 40, 300, 400);
        selector.SetVertical(true);
        content.SetRect(0, 0, 300, 400);
        content.SetClipping(true);
        content.SetViewport(&selector);
        selector.SetWindow(&content);
        selector.SetViewport(app.get());
        selector.SetMaxNumElements(kRows);
        selector.SetNumElements(kRows);
        const String title(u"An evening of long song titles that never fit in one row");
        const String band(u"The band whose name is also far too long for its row");
        for (int i = 0; i < kRows; ++i) {
            rows.push_back(std::make_unique<Row>());
            Row& row = *rows.back();
            row.SetRect(0, static_cast<int16_t>(i * 62), 320, 62);
            selector.SetSelectionAt(i, &row);
            row.SetViewport(&content);
            row.SetTopLeftTextString(title);
            row.SetCenterLeftTextString(band);
            row.SetBottomLeftTextString(String(u"Guitar"));
            row.SetBottomRightTextString(String(u"98 %"));
            row.GetEntryPoints();
            row.Initialize();
        }
        selector.SetSingleSelection(0, false, false, true);
        rows[0]->UpdateLayout();
        bar.Load();
        bar.GetEntryPoints();
        bar.SetViewport(app.get());
        bar.SetScroller(&selector, 0);
        bar.SetTopLeft(304, 40);
        bar.SetVisibleIfNeeded(true);
    }
    void BuildPopup() {
        popup = PackageEntries::As<Viewport>(static_cast<PackageId>(packages::kPopupFrame), 0);
        auto* message =
            PackageEntries::As<Viewport>(static_cast<PackageId>(packages::kMessagePopup), 0);
        auto* area = PackageEntries::As<Viewport>(static_cast<PackageId>(packages::kPopupFrame), 1);
        auto* text = PackageEntries::As<Text>(static_cast<PackageId>(packages::kMessagePopup), 1);
        if (popup == nullptr || message == nullptr || area == nullptr) {
            return;
        }
        if (text != nullptr) {
            text->SetCaption(new String(u"Your band is waiting for you to pick a song."), true);
        }
        if (message->GetViewport() == nullptr) {
            message->SetTopLeft(20, 20);
            message->SetViewport(area);
        }
        popup->SetViewport(app.get());
        popup->SetVisible(true);
    }

    GLSurface surface;
    DisplayManager manager{&surface};
    DisplayManager* previous = nullptr;
    LanguageManager languages;
    std::unique_ptr<GameLibrary> library;
    std::vector<MetaPackage*> held;
    TimeSystem clock;
    int32_t now = 0;
    std::unique_ptr<ScreenApp> app;
    Selector selector;
    Viewport content;
    std::vector<std::unique_ptr<Row>> rows;
    Scrollbar bar;
    Viewport* popup = nullptr;
};

void BM_ListMenuWithTickersScrollbarAndPopup(benchmark::State& state) {
    Screen screen;
    if (!screen.ok) {
        state.SkipWithError(screen.why.c_str());
        return;
    }
    gl::ResetStats();
    screen.Frame(); // textures made and uploaded
    const uint64_t draws = gl::GetStats().draw;
    if (draws == 0) {
        state.SkipWithError("the frame drew nothing");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        screen.Frame();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
    state.counters["fps"] = fps;
    state.counters["ratio_to_60fps"] = fps / kTargetFps;
    state.counters["draws_per_frame"] = static_cast<double>(draws);
}
BENCHMARK(BM_ListMenuWithTickersScrollbarAndPopup)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
