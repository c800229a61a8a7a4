// Building the song-pack store's list: 100 rows made from the song manager's store packs,
// with their texts, fonts, icons and badges from the store package of the built bundle, the
// scroller laid out and the scrollbar placed (StoreListMenu::UpdateStoreList, as the store
// runs it when the product list arrives or the player comes back). Target: under 10 ms.
// There is no library to compare with; the benchmark prints its time against the target.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "graphics/GraphicsTypes.h"
#include "menus/store/StoreListMenu.h"
#include "songs/GameLibrary.h"
#include "songs/SongManager.h"
#include "songs/store/StoreProduct.h"

namespace {

constexpr int kRows = 100;

void BM_BuildStoreRows(benchmark::State& state) {
    RegisterFrameworkTypes();
    RegisterGraphicsTypes();
    RegisterAudioTypes();
    Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
    auto languages = std::make_unique<LanguageManager>();
    auto library = std::make_unique<GameLibrary>();
    library->SetImmediateLoadModeEnabled(true);
    auto songs = std::make_unique<SongManager>();
    std::vector<StoreProduct> products(kRows);
    for (int i = 0; i < kRows; ++i) {
        products[i].sellId = 1000 + i;
        products[i].title = String(u"Pack number ") + String(i) + u" - Rock, Pop and More";
        products[i].size = (i + 1) * 1048576 + 12345;
        products[i].isFree = i % 3 == 0;
        products[i].releaseDate = 20260000 + i;
    }
    songs->UpdateStoreList(products.data(), kRows);

    StoreListMenu store;
    store.Load();
    if (!store.IsLoaded()) {
        state.SkipWithError("the store package did not load");
        return;
    }
    store.CreateView();
    store.GetEntryPoints();
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.UpdateStoreList();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
        if (store.GetRowCount() != kRows) {
            state.SkipWithError("not every row was built");
            return;
        }
    }
    state.counters["rows"] = store.GetRowCount();
    std::printf("%d store rows built in %.3f ms (target 10 ms, ratio to target %.2f)\n", kRows,
                best, best / 10.0);
    store.Unload();
    store.DeleteView();
}
BENCHMARK(BM_BuildStoreRows)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
