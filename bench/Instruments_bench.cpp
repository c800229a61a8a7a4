// Instrument play: the note pool against constructing notes, the logic of one tick of the
// instrument scene on a dense chart (sixteenth-note chords at 200 beats a minute with 2000
// tempo events, every gem pressed by a script) with its 99th percentile and the heap
// allocations made while the song plays, and a whole frame of the scene (logic and drawing of
// the bundle's scene package) on Mesa's software OpenGL ES 1.1 at 320 x 480.

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BenchTiming.h"
#include "audio/Sound.h"
#include "framework/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/phone/GLSurface.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "game/View.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "gameplay/instruments/NoteGenerator.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "songs/Event.h"
#include "songs/GameLibrary.h"
#include "songs/Song.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "tests/gameplay/GameSceneTestSupport.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"

namespace {

// --- The pool ---

void BM_NotePoolAcquireRelease(benchmark::State& state) {
    NoteGenerator notes;
    for (auto _ : state) {
        Note* note = notes.Generate();
        benchmark::DoNotOptimize(note);
        notes.Free(note);
    }
}
BENCHMARK(BM_NotePoolAcquireRelease);

void BM_NoteConstructed(benchmark::State& state) {
    for (auto _ : state) {
        auto* note = new Note();
        benchmark::DoNotOptimize(note);
        delete note;
    }
}
BENCHMARK(BM_NoteConstructed);

void BM_PoolRatio(benchmark::State& state) {
    NoteGenerator notes;
    std::pair<double, double> best{};
    for (auto _ : state) {
        best = bench::BestOfRounds(
            5, 20000,
            [&] {
                Note* note = notes.Generate();
                benchmark::DoNotOptimize(note);
                notes.Free(note);
            },
            [] {
                auto* note = new Note();
                benchmark::DoNotOptimize(note);
                delete note;
            });
    }
    state.counters["pool_ns"] = best.first * 1e9;
    state.counters["construct_ns"] = best.second * 1e9;
    state.counters["construct_over_pool"] = best.second / best.first;
    std::printf("pool acquire+release %.1f ns, constructing a note %.1f ns: %.0fx (target 20 ns, 10x)\n",
                best.first * 1e9, best.second * 1e9, best.second / best.first);
}
BENCHMARK(BM_PoolRatio)->Iterations(1);

// --- The tick ---

// Sixteenth-note chords of two neighbouring lanes at 200 beats a minute, with a tempo event
// on every sixteenth (2000 in all), alternating 200 and 201 beats a minute.
std::vector<uint8_t> DenseChart() {
    SmfWriter w(480);
    constexpr int kSixteenth = 120;
    for (int i = 0; i < 2000; ++i) {
        // The tempo event, then the chord, on each sixteenth.
        w.Tempo(i == 0 ? 0 : kSixteenth / 2, i % 2 == 0 ? 300000 : 298507);
        const int lane = i % 3;
        w.NoteOn(i == 0 ? kSixteenth * 8 : 0, SongData::kGuitarChannel, 84 + lane);
        w.NoteOn(0, SongData::kGuitarChannel, 85 + lane);
        w.NoteOff(kSixteenth / 2, SongData::kGuitarChannel, 84 + lane);
        w.NoteOff(0, SongData::kGuitarChannel, 85 + lane);
    }
    return w.Finish();
}

// Presses the gems that have reached the play line, as a player does: the keys of a chord
// go down together (the scene waits for a chord's second finger; a key released before it
// comes would make the chord a miss), then every key is released.
void PressDueGems(InstrumentsGameScene& scene, const SongData& data, int32_t* next) {
    int32_t keys[8];
    int32_t count = 0;
    while (*next < data.GetGemCount() &&
           data.GetInstrumentGemEvent(*next)->GetStartTime() <= scene.GetSongTime() && count < 8) {
        const int32_t lane = data.GetInstrumentGemEvent((*next)++)->GetLane();
        keys[count++] = lane == 0 ? 4 : lane + 7;
    }
    for (int32_t i = 0; i < count; ++i) {
        scene.OnKeyDown(keys[i]);
    }
    for (int32_t i = 0; i < count; ++i) {
        scene.OnKeyUp(keys[i]);
    }
}

class NoIntroScene : public InstrumentsGameScene {
public:
    NoIntroScene() { SetIntroOutroAnimator(new IntroOutroAnimator(100, 100)); }
};

void BM_TickLogic(benchmark::State& state) {
    Settings settings;
    SongManager songs;
    gameplaytest::CurrentSession session(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kHard, 3);
    gameplaytest::SetChart(*songs.GetSong(3), DenseChart());
    SceneStack stack;
    SceneTransitionController transitions;
    gameplaytest::RecordingCommandHandler handler;
    handler.Initialize(&transitions, &stack);
    std::vector<double> ticks;
    long long allocations = 0;
    int32_t gems = 0;
    int32_t tempos = 0;
    int32_t songTime = 0;
    int32_t duration = 0;
    int32_t hit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* scene = new NoIntroScene();
        stack.Push(scene);
        scene->SetTransitionState(BaseScene::kActiveState);
        scene->Load();
        scene->GetEntryPoints();
        scene->CreateView();
        scene->Initialize();
        scene->ReceiveFocus();
        while (scene->GetGameState() != GameScene::kPlaying) {
            scene->OnTime(0, 16);
        }
        const SongData& data = scene->GetSongData();
        gems = data.GetGemCount();
        tempos = data.GetTemposArray().GetCount();
        ticks.clear();
        ticks.reserve(20000);
        int32_t next = 0;
        state.ResumeTiming();
        const long long before = bench::AllocationCount();
        while (scene->GetGameState() != GameScene::kSongOver && ticks.size() < 19000) {
            const double start = bench::ThreadCpuSeconds();
            scene->OnTime(0, 16);
            PressDueGems(*scene, data, &next);
            ticks.push_back(bench::ThreadCpuSeconds() - start);
        }
        allocations = bench::AllocationCount() - before;
        state.PauseTiming();
        songTime = scene->GetSongTime();
        duration = data.GetDuration();
        hit = scene->GetHitListener()->GetHitCount(TWTypes::kHitGem);
        stack.PopAll();
        state.ResumeTiming();
    }
    std::sort(ticks.begin(), ticks.end());
    const double p50 = ticks[ticks.size() / 2] * 1e3;
    const double p99 = ticks[ticks.size() * 99 / 100] * 1e3;
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["ticks"] = static_cast<double>(ticks.size());
    state.counters["gems_hit"] = static_cast<double>(hit);
    std::printf("tick logic over %zu ticks (song time %d of %d ms), %d gems (%d hit), %d tempo events: "
                "median %.3f ms, p99 %.3f ms (target 1 ms); %lld allocations while playing (target 0)\n",
                ticks.size(), songTime, duration, gems, hit, tempos, p50, p99, allocations);
}
BENCHMARK(BM_TickLogic)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The frame ---

void BM_Frame(benchmark::State& state) {
    GLSurface surface;
    if (!surface.CreateHeadless(320, 480)) {
        state.SkipWithError("no GL surface");
        return;
    }
    RegisterFrameworkTypes();
    RegisterGraphicsTypes();
    RegisterAudioTypes();
    songtest::TempFolder data("instrument-bench");
    Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(), data.Path().c_str());
    LanguageManager languages;
    GameLibrary library;
    library.SetImmediateLoadModeEnabled(true);
    Settings settings;
    SongManager songs;
    songs.UpdateSongList();
    songs.InitSong(0, TWTypes::kGuitar);
    gameplaytest::CurrentSession session(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kHard, 0);
    SceneStack stack;
    SceneTransitionController transitions;
    gameplaytest::RecordingCommandHandler handler;
    handler.Initialize(&transitions, &stack);
    auto* scene = new InstrumentsGameScene();
    stack.Push(scene);
    scene->SetTransitionState(BaseScene::kActiveState);
    scene->Load();
    scene->CreateView();
    scene->GetEntryPoints();
    scene->BaseScene::GetView()->SetRect(0, 0, 320, 480);
    scene->Initialize();
    scene->ReceiveFocus();
    while (scene->GetGameState() != GameScene::kPlaying) {
        scene->OnTime(0, 16);
    }
    for (int i = 0; i < 600; ++i) {
        scene->OnTime(0, 16); // gems on the highway
    }
    GLDisplayContext display(VideoMode(320, 480, 16));
    display.InitializeGL();
    display.ActivateZBuffer(true);
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene->OnTime(0, 16);
        display.BeginScene();
        display.SetAbsoluteClippingRect(0, 0, 320, 480);
        display.ClearFullscreen(Color888{0, 0, 0});
        scene->BaseScene::GetView()->OnDraw(display);
        display.FlushRenderRequests2D();
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    state.counters["median_ms"] = median;
    std::printf("a whole frame at 320 x 480 on llvmpipe: median %.2f ms over %zu frames (target 8 ms)\n",
                median, frames.size());
    stack.PopAll();
    songs.Unload();
}
BENCHMARK(BM_Frame)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
