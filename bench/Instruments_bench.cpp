// Instrument play: the note pool against constructing notes, the logic of one tick of the
// instrument scene on a dense chart (sixteenth-note chords at 200 beats a minute with 2000
// tempo events, every gem pressed by a script) with its 99th percentile and the heap
// allocations made while the song plays, and whole frames of the scene (logic and drawing of
// the bundle's scene package) on Mesa's software OpenGL ES 1.1 at 320 x 480, over the first
// built-in song and over a full highway of chords (the note pool full every frame).

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchTiming.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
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
#include "host/GLSurface.h"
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
    std::printf(
        "pool acquire+release %.1f ns, constructing a note %.1f ns: %.0fx (target 20 ns, 10x)\n",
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
    std::printf(
        "tick logic over %zu ticks (song time %d of %d ms), %d gems (%d hit), %d tempo events: "
        "median %.3f ms, p99 %.3f ms (target 1 ms); %lld allocations while playing (target 0)\n",
        ticks.size(), songTime, duration, gems, hit, tempos, p50, p99, allocations);
}
BENCHMARK(BM_TickLogic)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The frame ---

// A full highway of chords: two neighbouring lanes every 26 ticks (a little under a
// seventy-second note) at 120 beats a minute, so that the notes on the highway, about four
// beats of them, just fill the note pool of 150. The MIDI decoder takes any spacing; the
// pool is what bounds what a frame has to show.
std::vector<uint8_t> FullHighwayChart() {
    SmfWriter w(480);
    w.Tempo(0, 500000);
    constexpr int kSpacing = 26;
    for (int i = 0; i < 2400; ++i) {
        const int lane = i % 3;
        w.NoteOn(i == 0 ? 480 * 4 : kSpacing - 13, SongData::kGuitarChannel, 84 + lane);
        w.NoteOn(0, SongData::kGuitarChannel, 85 + lane);
        w.NoteOff(13, SongData::kGuitarChannel, 84 + lane);
        w.NoteOff(0, SongData::kGuitarChannel, 85 + lane);
    }
    return w.Finish();
}

struct FrameTimes {
    std::vector<double> wall; // ms a frame, sorted
    std::vector<double> cpu;  // ms of the main thread a frame, sorted
    int32_t mostNotes = 0;    // the most notes of the pool in use at once
    int32_t gems = 0;
    int32_t hit = 0;
    int32_t missed = 0;

    static double At(const std::vector<double>& sorted, int percent) {
        return sorted.empty() ? 0.0
                              : sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)];
    }
};

// Whole frames of the instrument scene (the tick's logic, drawing the bundle's scene package,
// glFinish) on Mesa's software OpenGL ES 1.1 at 320 x 480 over the first built-in song, or over
// the given chart; every gem is pressed on its frame. The first `warm` frames are not measured.
FrameTimes RunFrames(benchmark::State& state, const std::vector<uint8_t>& chart, int warm,
                     int frames) {
    FrameTimes times;
    GLSurface surface;
    if (!surface.CreateHeadless(320, 480)) {
        state.SkipWithError("no GL surface");
        return times;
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
    if (!chart.empty()) {
        gameplaytest::SetChart(*songs.GetSong(0), chart);
    }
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
    const SongData& song = scene->GetSongData();
    int32_t next = 0;
    while (next < song.GetGemCount() &&
           song.GetInstrumentGemEvent(next)->GetStartTime() < scene->GetSongTime()) {
        ++next;
    }
    GLDisplayContext display(VideoMode(320, 480, 16));
    display.InitializeGL();
    display.ActivateZBuffer(true);
    const auto& pool = scene->GetLaneManager().GetNoteGenerator().GetPool();
    for (int i = 0; i < warm + frames && scene->GetGameState() != GameScene::kSongOver; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench::ThreadCpuSeconds();
        scene->OnTime(0, 16);
        PressDueGems(*scene, song, &next);
        display.BeginScene();
        display.SetAbsoluteClippingRect(0, 0, 320, 480);
        display.ClearFullscreen(Color888{0, 0, 0});
        scene->BaseScene::GetView()->OnDraw(display);
        display.FlushRenderRequests2D();
        glFinish();
        if (i >= warm) {
            times.wall.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            times.cpu.push_back((bench::ThreadCpuSeconds() - cpu) * 1e3);
        }
        times.mostNotes = std::max(times.mostNotes, pool.CountUsed());
    }
    std::sort(times.wall.begin(), times.wall.end());
    std::sort(times.cpu.begin(), times.cpu.end());
    times.gems = song.GetGemCount();
    times.hit = scene->GetHitListener()->GetHitCount(TWTypes::kHitGem);
    times.missed = scene->GetHitListener()->GetHitCount(TWTypes::kMissedGem);
    stack.PopAll();
    songs.Unload();
    return times;
}

void Report(benchmark::State& state, const std::string& prefix, const char* what,
            const FrameTimes& t) {
    state.counters[prefix + "median_ms"] = FrameTimes::At(t.wall, 50);
    state.counters[prefix + "p99_ms"] = FrameTimes::At(t.wall, 99);
    state.counters[prefix + "cpu_median_ms"] = FrameTimes::At(t.cpu, 50);
    state.counters[prefix + "most_notes"] = t.mostNotes;
    std::printf(
        "%s, a whole frame at 320 x 480 on llvmpipe over %zu frames: median %.2f ms, p99 %.2f ms, "
        "max %.2f ms (main thread: median %.2f ms, p99 %.2f ms); up to %d notes of 150 on the "
        "highway, %d gems hit, %d missed\n",
        what, t.wall.size(), FrameTimes::At(t.wall, 50), FrameTimes::At(t.wall, 99),
        t.wall.empty() ? 0.0 : t.wall.back(), FrameTimes::At(t.cpu, 50), FrameTimes::At(t.cpu, 99),
        t.mostNotes, t.hit, t.missed);
}

void BM_Frame(benchmark::State& state) {
    FrameTimes t;
    for (auto _ : state) {
        t = RunFrames(state, {}, 600, 600);
    }
    Report(state, "", "the first built-in song (target: median 8 ms)", t);
}
BENCHMARK(BM_Frame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The dense chart against the real song in the same run.
void BM_FrameFullHighway(benchmark::State& state) {
    FrameTimes dense;
    FrameTimes real;
    for (auto _ : state) {
        dense = RunFrames(state, FullHighwayChart(), 300, 900);
        real = RunFrames(state, {}, 600, 600);
    }
    Report(state, "", "a full highway of chords (target: median 8 ms, p99 16 ms)", dense);
    Report(state, "song_", "the first built-in song", real);
    const double ratio =
        FrameTimes::At(dense.wall, 50) / std::max(1e-9, FrameTimes::At(real.wall, 50));
    state.counters["ratio_to_song"] = ratio;
    std::printf("full highway over the song: median %.2fx\n", ratio);
}
BENCHMARK(BM_FrameFullHighway)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
