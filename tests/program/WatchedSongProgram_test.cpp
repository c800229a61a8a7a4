// Whole songs watched as they play, on the real program and its built bundle: one per instrument
// of the highway (guitar through its solo, with an overdrive released by the tilt key; bass
// through its groove; drums), each reached by taps and played by the autoplay cheat typed as a
// player types it. Frames are read back through the whole song, and on each one every gem the
// chart puts on the visible highway at the frame's song time must be drawn at its place, as
// the highway's own projection (read from the built bundle) puts it, in the colours of the
// mesh its lane wears (the overdrive look for a gem of an overdrive phrase); the solo meter's
// panel is not drawn while the meter is hidden; on drums each button wears the colour of the
// gems that land on it. On guitar the left Ctrl key (the tilt) is pressed once the overdrive
// meter is ready: the multiplier shown doubles (x4 to x8, the streak meter's own digits drawn
// here for comparison), the meter drains, and the overdrive sound (31) is in the audio the
// program writes. A strip of frames of each song is kept as watched-<instrument>.png in the
// build's artefacts folder. Each song is a test of its own (they run side by side), about a
// minute and a half each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/MixerOggSound.h"
#include "audio/Sound.h"
#include "audio/SoundId.h"
#include "framework/CircularBuffer.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "game/PackageEntries.h"
#include "gameplay/instruments/Highway.h"
#include "gameplay/instruments/Lane.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Shape.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "host/GLSurface.h"
#include "songs/Event.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "songs/MidiDecoder.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"
#include "tests/support/GLContext.h"
#include "tests/support/HighwaySight.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;
using Rgba = test::GLContext::Rgba;

// The screens, as the program reports them.
constexpr int kMainMenu = 16;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
constexpr int kInstrumentScene = 82;
constexpr int kResults = 43;
// Places a player touches: the main menu's Quick Play, the song list's songs, the musician
// select's rows and its difficulty list.
constexpr int kQuickPlayX = 160, kQuickPlayY = 117;
constexpr int kSongX = 100;
constexpr int kInstrumentX = 60;
constexpr int kDifficultyX = 185;
// A song at autoplay takes this many frames at most (15 ms each).
constexpr int64_t kSongGuardFrames = 9000;
// Frames between two frames read back.
constexpr int64_t kEvery = 20;

// The instrument scene's package and the entries read here.
constexpr PackageId kScenePackage = PackageIds::kInstrumentScene;
constexpr PackageId kPlayLinePackage = PackageIds::kPlayLine;
constexpr int kRoot = 0;
constexpr int kOverdriveMeter = 4;
constexpr int kOverdriveFill = 160;
constexpr int kOverdriveReady = 161;
constexpr int kSoloMeter = 165;
constexpr int kDigitParent = 211;
constexpr int kFirstDigit = 212; // x2, x3, x4, x5, x6, x8, x10, x12
constexpr int kDigitX4 = 2;
constexpr int kDigitX8 = 5;
constexpr int kOverdriveGem = 87;
constexpr int kOverdriveHammerOn = 90;
// The play line package's viewport of the four buttons.
constexpr int kButtons = 4;
// Where the streak meter shows its multiplier.
constexpr int kDigitBox[4] = {40, 0, 100, 40};

struct Song {
    const char* name; // of the artefacts
    const char* chart;
    int listY;
    int instrumentY;
    int difficultyY;
    int32_t instrument;
    int32_t difficulty;
};

// The gem mesh entries a lane wears: its own (guitar, bass) or the next lane's (drums), as
// gem and hammer-on gem.
int LaneMeshes(int32_t instrument, int lane) {
    const int worn = instrument == TWTypes::kDrums ? (lane + 1) % 4 : lane;
    return 93 + 15 * worn;
}

// The faces of a family of gems: a lane's plain and hammer-on gems, or the overdrive ones.
struct GemFamily {
    test::GemFaces gem;
    test::GemFaces hammerOn;
    bool Shows(const uint8_t* pixel) const { return gem.Shows(pixel) || hammerOn.Shows(pixel); }
};

// Whether a panel is drawn over the rectangle: the picture steps across most of its edges
// (a panel drawn see-through pulls what lies under it towards its own colour) far more often
// than it does just outside them.
bool PanelDrawn(const Image& image, int left, int top, int width, int height) {
    auto lum = [&](int x, int y) {
        const uint8_t* p = image.At(x, y);
        return p[0] + p[1] + p[2];
    };
    const int right = left + width;
    const int bottom = top + height;
    int steps = 0, outside = 0, pairs = 0;
    auto pair = [&](int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
        ++pairs;
        steps += std::abs(lum(ax, ay) - lum(bx, by)) > 24 ? 1 : 0;
        outside += std::abs(lum(cx, cy) - lum(dx, dy)) > 24 ? 1 : 0;
    };
    for (int y = top + 2; y < bottom - 2; ++y) {
        pair(left, y, left - 1, y, left - 2, y, left - 3, y);
        pair(right - 1, y, right, y, right + 1, y, right + 2, y);
    }
    for (int x = left + 2; x < right - 2; ++x) {
        pair(x, top, x, top - 1, x, top - 2, x, top - 3);
        pair(x, bottom - 1, x, bottom, x, bottom + 1, x, bottom + 2);
    }
    return steps > pairs / 2 && steps > 2 * outside + 10;
}

// The bright (text) pixels of the streak meter's multiplier box.
std::vector<bool> DigitMask(const uint8_t* (*at)(const void*, int, int), const void* image) {
    std::vector<bool> mask;
    for (int y = kDigitBox[1]; y < kDigitBox[3]; ++y) {
        for (int x = kDigitBox[0]; x < kDigitBox[2]; ++x) {
            const uint8_t* p = at(image, x, y);
            mask.push_back(std::min({p[0], p[1], p[2]}) >= 180);
        }
    }
    return mask;
}

double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either > 0 ? static_cast<double>(both) / either : 0.0;
}

// Interleaved 16-bit samples mixed to one channel and thinned by `step` (the mean of each run).
std::vector<float> Mono(const std::vector<int16_t>& samples, int channels, int step) {
    std::vector<float> out;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t f = 0; f + static_cast<size_t>(step) <= frames; f += static_cast<size_t>(step)) {
        float sum = 0.0f;
        for (int k = 0; k < step; ++k) {
            for (int c = 0; c < channels; ++c) {
                sum += samples[(f + static_cast<size_t>(k)) * static_cast<size_t>(channels) +
                               static_cast<size_t>(c)];
            }
        }
        out.push_back(sum / static_cast<float>(step * channels));
    }
    return out;
}

// The highest normalised correlation of `sound` with `audio` at the starts from `from` to `to`.
double BestMatch(const std::vector<float>& sound, const std::vector<float>& audio, size_t from,
                 size_t to) {
    double soundEnergy = 0.0;
    for (float s : sound) {
        soundEnergy += static_cast<double>(s) * s;
    }
    double best = 0.0;
    for (size_t start = from; start < to && start + sound.size() <= audio.size(); ++start) {
        double dot = 0.0, energy = 0.0;
        for (size_t i = 0; i < sound.size(); ++i) {
            dot += static_cast<double>(sound[i]) * audio[start + i];
            energy += static_cast<double>(audio[start + i]) * audio[start + i];
        }
        if (energy > 0.0 && soundEnergy > 0.0) {
            best = std::max(best, dot / std::sqrt(energy * soundEnergy));
        }
    }
    return best;
}

const uint8_t* ImageAt(const void* image, int x, int y) {
    return static_cast<const Image*>(image)->At(x, y);
}
const uint8_t* PixelsAt(const void* pixels, int x, int y) {
    return &(*static_cast<const std::vector<Rgba>*>(pixels))[static_cast<size_t>(y) * 320 + x].r;
}

class WatchedSongProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }

    void SetUp() override {
        folder = test::FreshTestFolder("tarnwick_watched_song");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                (std::string(TARNWICK_BUNDLE_DIR) + "/").c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        ASSERT_TRUE(library->IsLibraryAvailable());
        library->SetImmediateLoadModeEnabled(true);
        display = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        display->InitializeGL();
        display->ActivateZBuffer(true);
    }
    void TearDown() override {
        program.reset();
        for (MetaPackage* held : heldPackages) {
            library->ReleasePackage(held);
        }
        display.reset();
        library.reset();
        languages.reset();
        fs::remove_all(folder);
    }

    Package* Load(PackageId id) {
        MetaPackage* handle = library->GetPackage(id);
        heldPackages.push_back(handle);
        return handle != nullptr ? handle->GetPackage() : nullptr;
    }

    // The multiplier box of the streak meter with each multiplier's digits, drawn through the
    // head-up display's own 3D view of the scene package.
    void DrawDigits(Package* scene) {
        auto* parent = PackageEntries::As<GroupNode>(scene, kDigitParent);
        const auto* root = PackageEntries::As<Viewport>(scene, kRoot);
        const Viewport3D* view = nullptr;
        for (int i = 0; root != nullptr && i < root->GetChildCount() && view == nullptr; ++i) {
            const auto* candidate = dynamic_cast<const Viewport3D*>(root->GetChild(i));
            const auto* graph = candidate != nullptr
                                    ? dynamic_cast<const GroupNode*>(candidate->GetSceneGraph())
                                    : nullptr;
            for (int k = 0; graph != nullptr && k < graph->GetNumChildren(); ++k) {
                view = graph->GetChild(k) == parent ? candidate : view;
            }
        }
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(parent->GetNumChildren(), 0);
        for (int k = 0; k < 8; ++k) {
            auto* digit = PackageEntries::As<Node>(scene, kFirstDigit + k);
            ASSERT_NE(digit, nullptr);
            parent->InsertChild(digit);
            display->BeginScene();
            display->SetAbsoluteClippingRect(0, 0, 320, 480);
            display->ClearFullscreen(Color888{0, 0, 0});
            view->OnDraw(*display);
            display->FlushRenderRequests2D();
            const std::vector<Rgba> pixels = context.ReadPixels();
            digits.push_back(DigitMask(PixelsAt, &pixels));
            parent->RemoveChild(digit);
        }
    }
    // The multiplier whose digits the frame shows most like (its digit node), or -1.
    int ShownDigit(const Image& image) const {
        const std::vector<bool> mask = DigitMask(ImageAt, &image);
        int best = -1;
        double bestOverlap = 0.5;
        for (size_t k = 0; k < digits.size(); ++k) {
            const double overlap = Overlap(mask, digits[k]);
            if (overlap > bestOverlap) {
                best = static_cast<int>(k);
                bestOverlap = overlap;
            }
        }
        return best;
    }

    // The sound of an id from the instrument's sound package, decoded by the game's own decoder,
    // as one channel thinned by `step`.
    std::vector<float> DecodeSound(int32_t instrument, int32_t id, int step) {
        MetaPackage* handle = library->GetInstrumentSoundsPackage(instrument);
        heldPackages.push_back(handle);
        Package* package = handle != nullptr ? handle->GetPackage() : nullptr;
        const int32_t entry = SoundId::GetFixedEntryPointIndex(id);
        if (package == nullptr || entry < 0 || entry >= package->GetEntryCount()) {
            return {};
        }
        auto* sound = static_cast<Sound*>(package->GetEntryPoint(entry));
        auto* ogg = dynamic_cast<MixerOGGSoundImp*>(sound->GetImplementation());
        if (ogg == nullptr) {
            return {};
        }
        ogg->StartWhole();
        for (int refills = 0; ogg->IsPartlyDecoded() && refills < 100000; ++refills) {
            ogg->ContinueWholeDecode();
        }
        VnCircularBuffer* ring = ogg->GetRing();
        std::vector<int16_t> samples(static_cast<size_t>(ring->GetAvailable() / 2));
        ring->Get(reinterpret_cast<signed char*>(samples.data()), 0,
                  static_cast<int>(samples.size() * 2));
        return Mono(samples, ogg->GetChannelCount(), step);
    }

    void Watch(const Song& song);

    fs::path folder;
    fs::path bundle;
    test::GLContext context{320, 480};
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::unique_ptr<GLDisplayContext> display;
    std::vector<MetaPackage*> heldPackages;
    std::unique_ptr<test::LiveProgram> program;
    std::vector<std::vector<bool>> digits;
};

void WatchedSongProgramTest::Watch(const Song& song) {
    // The chart and the scene package as the game reads them, from the built bundle.
    std::ifstream chartFile(fs::path(TARNWICK_BUNDLE_DIR) / song.chart, std::ios::binary);
    const std::vector<char> chartBytes((std::istreambuf_iterator<char>(chartFile)),
                                       std::istreambuf_iterator<char>());
    SongData chart;
    chart.SetupSongData(song.instrument, song.difficulty);
    MidiDecoder::BuildTargets(reinterpret_cast<const signed char*>(chartBytes.data()),
                              static_cast<int32_t>(chartBytes.size()), chart);
    ASSERT_GT(chart.GetGemCount(), 0);
    library->SetInstrumentGameSceneContext(song.instrument);
    Package* scene = Load(kScenePackage);
    ASSERT_NE(scene, nullptr);
    const test::HighwayProjection highway(scene);
    ASSERT_TRUE(highway.IsValid());
    GemFamily lanes[4];
    for (int lane = 0; lane < 4; ++lane) {
        lanes[lane].gem =
            test::GemFaces(PackageEntries::As<Node>(scene, LaneMeshes(song.instrument, lane) + 3));
        lanes[lane].hammerOn =
            test::GemFaces(PackageEntries::As<Node>(scene, LaneMeshes(song.instrument, lane) + 6));
        ASSERT_TRUE(lanes[lane].gem.valid && lanes[lane].hammerOn.valid);
    }
    const GemFamily overdrive{test::GemFaces(PackageEntries::As<Node>(scene, kOverdriveGem)),
                              test::GemFaces(PackageEntries::As<Node>(scene, kOverdriveHammerOn))};
    const auto* soloMeter = PackageEntries::As<Viewport>(scene, kSoloMeter);
    const auto* meter = PackageEntries::As<Viewport>(scene, kOverdriveMeter);
    const auto* fill = PackageEntries::As<Viewport>(scene, kOverdriveFill);
    const auto* ready = PackageEntries::As<Component>(scene, kOverdriveReady);
    const auto* fillShape =
        fill != nullptr ? dynamic_cast<const Shape*>(fill->GetFirstChild()) : nullptr;
    const auto* buttons =
        PackageEntries::As<Viewport>(library->GetPreLoadedPackage(kPlayLinePackage), kButtons);
    ASSERT_TRUE(soloMeter != nullptr && meter != nullptr && fillShape != nullptr &&
                ready != nullptr && buttons != nullptr);
    const bool overdriveByTilt = song.instrument == TWTypes::kGuitar;
    if (overdriveByTilt) {
        DrawDigits(scene);
        ASSERT_EQ(digits.size(), 8u);
    }
    const float playLine = Lane::kPlaylinePosition;

    // The road of a player: the main menu, the autoplay cheat's code typed, Quick Play, the song,
    // the instrument, the difficulty.
    const fs::path audio = folder / "audio.raw";
    test::LiveProgram::Setup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = bundle;
    setup.data = folder / "data";
    setup.environment = "SDL_DISKAUDIOFILE='" + audio.string() + "'";
    setup.arguments = "--movie-duration 300";
    setup.shot = folder / "shot.png";
    program = std::make_unique<test::LiveProgram>(setup);
    ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    for (const char* key : {"1", "3", "7", "9", "2", "8", "8", "6"}) {
        ASSERT_TRUE(program->Key(key));
    }
    ASSERT_TRUE(program->Tap(kQuickPlayX, kQuickPlayY));
    ASSERT_TRUE(program->WaitForScene(kSongList)) << program->ScenesText();
    ASSERT_TRUE(program->Tap(kSongX, song.listY));
    ASSERT_TRUE(program->WaitForScene(kMusicianSelect)) << program->ScenesText();
    ASSERT_TRUE(program->Tap(kInstrumentX, song.instrumentY));
    ASSERT_TRUE(program->Advance(60)); // the difficulty list opens
    ASSERT_TRUE(program->Tap(kDifficultyX, song.difficultyY));
    ASSERT_TRUE(program->WaitForScene(kInstrumentScene)) << program->ScenesText();

    // The song, frame after frame.
    const SoloEvent* firstSolo =
        chart.GetSoloArray().GetCount() > 0 ? chart.GetSoloArray().GetAt(0) : nullptr;
    int frames = 0, gemsChecked = 0, soloFrames = 0, soloPanels = 0, hiddenPanels = 0,
        buttonChecks = 0;
    std::vector<std::string> missed;
    std::vector<std::string> wrongButtons;
    std::vector<std::pair<std::string, Image>> strip;
    int32_t nextStripAt = 1000;
    const int32_t stripStep = std::max(1000, chart.GetDuration() / 5);
    // The overdrive: pressed once the meter is ready, then the multiplier, the meter and the sound.
    enum { kCollecting, kPressed, kActive, kOver } overdriveState = kCollecting;
    int64_t pressedFrame = 0;
    uintmax_t audioAtPress = 0;
    int shownBefore = -1, shownDuring = -1, shownAfter = -1;
    int fillAtStart = 0, fillLater = 0, fillLast = 0;
    auto fillWidth = [&](const Image& image) {
        const int y = meter->GetTop() + fill->GetTop() + fill->GetHeight() / 2;
        const test::Rgb colour{fillShape->GetColor().red, fillShape->GetColor().green,
                               fillShape->GetColor().blue};
        int x = meter->GetLeft() + fill->GetLeft();
        while (x < 320 && test::Near(image.At(x, y), colour, 20)) {
            ++x;
        }
        return x - meter->GetLeft() - fill->GetLeft();
    };
    auto readyShown = [&](const Image& image) {
        const int x0 = meter->GetLeft() + ready->GetLeft();
        const int y0 = meter->GetTop() + ready->GetTop();
        const test::Rgb lamp{fillShape->GetColor().red, fillShape->GetColor().green,
                             fillShape->GetColor().blue};
        int lit = 0;
        for (int y = y0; y < y0 + ready->GetHeight(); ++y) {
            for (int x = x0; x < x0 + ready->GetWidth(); ++x) {
                lit += test::Near(image.At(x, y), lamp, 40) ||
                       std::min({image.At(x, y)[0], image.At(x, y)[1], image.At(x, y)[2]}) > 230;
            }
        }
        return lit > 20;
    };

    // One frame read back, showing the song at time t or at the time reported after it, tNext.
    auto look = [&](const Image& image, int32_t t, int32_t tNext) {
        ++frames;
        const bool inSolo = firstSolo != nullptr && t >= firstSolo->GetStartTime() + 500 &&
                            t <= firstSolo->GetEndTime();
        std::string label;
        std::vector<int32_t> shownTimes;
        for (int32_t at : {t, tNext != test::LiveProgram::kNoSongTime ? tNext : t + 30}) {
            shownTimes.insert(shownTimes.end(), {at, at - 10, at + 10});
        }

        // Every gem on its way down the visible highway, at its place in its colours.
        const float at = Highway::GetDistance(chart, t);
        for (int32_t i = 0; i < chart.GetGemCount(); ++i) {
            const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(i);
            const float z = playLine - (Highway::GetDistance(chart, gem->GetStartTime()) - at);
            if (z < 0.8f || z > 7.0f) {
                continue;
            }
            const int lane = gem->GetLane() & 3;
            bool inPhrase = false;
            for (int32_t p = 0; p < chart.GetOverdriveArray().GetCount(); ++p) {
                inPhrase = inPhrase ||
                           chart.GetOverdriveArray().GetAt(p)->IsInInterval(gem->GetStartTime());
            }
            const GemFamily& family = inPhrase ? overdrive : lanes[lane];
            bool seen = false;
            float x = 0.0f, y = 0.0f;
            for (int32_t when : shownTimes) {
                const float zNow = playLine - (Highway::GetDistance(chart, gem->GetStartTime()) -
                                               Highway::GetDistance(chart, when));
                if (seen || !highway.Project(lane, 0.0f, 0.06f, zNow, x, y)) {
                    continue;
                }
                int shown = 0;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int px = std::clamp(static_cast<int>(x) + dx, 0, 319);
                        const int py = std::clamp(static_cast<int>(y) + dy, 0, 479);
                        shown += family.Shows(image.At(px, py)) ? 1 : 0;
                    }
                }
                seen = shown >= 3;
            }
            ++gemsChecked;
            if (!seen && missed.size() < 20) {
                const uint8_t* p = image.At(std::clamp(static_cast<int>(x), 0, 319),
                                            std::clamp(static_cast<int>(y), 0, 479));
                std::ostringstream what;
                what << "song time " << t << ": the gem of lane " << lane << " at "
                     << gem->GetStartTime() << " is not at (" << static_cast<int>(x) << ", "
                     << static_cast<int>(y) << "), which shows (" << int(p[0]) << ", " << int(p[1])
                     << ", " << int(p[2]) << ")";
                missed.push_back(what.str());
                if (label.empty()) {
                    label = "missed";
                }
            }
        }

        // The solo meter's panel: shown through the solo, drawn nowhere while hidden (before the
        // first solo, and once the meter has shown its result).
        const bool panel = PanelDrawn(image, soloMeter->GetLeft(), soloMeter->GetTop(),
                                      soloMeter->GetWidth(), soloMeter->GetHeight());
        if (inSolo) {
            ++soloFrames;
            soloPanels += panel ? 1 : 0;
            if (label.empty() && strip.size() < 8 && soloFrames == 8) {
                label = "solo";
            }
        } else if (firstSolo == nullptr || t < firstSolo->GetStartTime() - 200 ||
                   t > firstSolo->GetEndTime() + 5000) {
            hiddenPanels += panel ? 1 : 0;
        }

        // The drum buttons wear the colours of the gems that land on them (a button that a gem
        // has just hit is left out: its burst flashes over it). The frame shows a time between
        // the one reported with it and the one reported after it, far apart on a slow frame: a
        // gem that lands up to the later one may have burst. The song's last frame, after which
        // no song time comes, may already show the scene leaving for the results: it is left out.
        if (song.instrument == TWTypes::kDrums && frames % 10 == 0 &&
            tNext != test::LiveProgram::kNoSongTime) {
            ++buttonChecks;
            const int32_t shownUntil = std::max(t, tNext);
            for (int lane = 0; lane < 4; ++lane) {
                bool bursting = false;
                for (int32_t i = 0; i < chart.GetGemCount(); ++i) {
                    const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(i);
                    bursting = bursting ||
                               ((gem->GetLane() & 3) == lane && gem->GetStartTime() > t - 400 &&
                                gem->GetStartTime() < shownUntil + 50);
                }
                if (bursting) {
                    continue;
                }
                const Component* button = buttons->GetChild(lane);
                int ofHue[4] = {};
                for (int y = button->GetAbsoluteTop();
                     y < button->GetAbsoluteTop() + button->GetHeight(); ++y) {
                    for (int x = button->GetAbsoluteLeft();
                         x < button->GetAbsoluteLeft() + button->GetWidth(); ++x) {
                        for (int hue = 0; hue < 4; ++hue) {
                            ofHue[hue] += test::OfHue(image.At(x, y), lanes[hue].gem.Hue()) ? 1 : 0;
                        }
                    }
                }
                bool wears = ofHue[lane] > 50;
                for (int other = 0; other < 4; ++other) {
                    wears = wears && (other == lane || ofHue[other] < ofHue[lane] / 4);
                }
                if (!wears && wrongButtons.size() < 10) {
                    wrongButtons.push_back("song time " + std::to_string(t) + ": button " +
                                           std::to_string(lane));
                }
            }
        }

        // The overdrive, released by the left Ctrl key as a player presses it.
        if (overdriveByTilt) {
            const int shown = ShownDigit(image);
            if (overdriveState == kCollecting && readyShown(image) &&
                (firstSolo == nullptr || t > firstSolo->GetEndTime())) {
                shownBefore = shown;
                fillAtStart = fillWidth(image);
                std::error_code error;
                audioAtPress = fs::file_size(audio, error);
                // Held for about ten frames, as a player taps a key.
                program->Send("0 press lctrl\n" + std::to_string(program->Frame() + kEvery + 10) +
                              " release lctrl\n");
                pressedFrame = program->Frame();
                overdriveState = kPressed;
            } else if (overdriveState == kPressed && shown == kDigitX8) {
                shownDuring = shown;
                fillAtStart = fillWidth(image);
                overdriveState = kActive;
                label = "overdrive";
            } else if (overdriveState == kPressed && program->Frame() - pressedFrame > 200) {
                overdriveState = kOver; // never came
            } else if (overdriveState == kActive) {
                fillLast = fillWidth(image);
                if (program->Frame() - pressedFrame < 300) {
                    fillLater = fillLast;
                }
                if (shown == kDigitX4) {
                    shownAfter = shown;
                    overdriveState = kOver;
                }
            }
        }

        if (label.empty() && t >= nextStripAt) {
            label = std::to_string(t / 1000) + "s";
            nextStripAt += stripStep;
        }
        if (!label.empty() && strip.size() < 8) {
            strip.emplace_back(label, image);
        }
    };
    // Each frame is looked at once the next is read, which tells the time reported after it.
    Image image;
    Image pending;
    int32_t pendingTime = test::LiveProgram::kNoSongTime;
    while (program->Frame() < kSongGuardFrames &&
           std::find(program->Scenes().begin(), program->Scenes().end(), kResults) ==
               program->Scenes().end()) {
        ASSERT_TRUE(program->Shot(kEvery, image))
            << "the program ended in the song; " << program->ScenesText();
        const int32_t imageTime = program->ShotSongTime();
        if (pendingTime != test::LiveProgram::kNoSongTime && pendingTime >= 1000) {
            look(pending, pendingTime, program->PreviousShotNextSongTime());
        }
        pending = image;
        pendingTime = imageTime;
    }
    ASSERT_NE(std::find(program->Scenes().begin(), program->Scenes().end(), kResults),
              program->Scenes().end())
        << "the song did not end; " << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);

    // The strip: the frames kept, at half size side by side.
    std::vector<uint8_t> rgba(static_cast<size_t>(160 * 8) * 240 * 4, 0);
    for (size_t k = 0; k < strip.size(); ++k) {
        const Image& frame = strip[k].second;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 160; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const int sum = frame.At(2 * x, 2 * y)[c] + frame.At(2 * x + 1, 2 * y)[c] +
                                    frame.At(2 * x, 2 * y + 1)[c] +
                                    frame.At(2 * x + 1, 2 * y + 1)[c];
                    rgba[(static_cast<size_t>(y) * 1280 + k * 160 + static_cast<size_t>(x)) * 4 +
                         static_cast<size_t>(c)] = static_cast<uint8_t>(c == 3 ? 255 : sum / 4);
                }
            }
        }
    }
    const std::string stripPath =
        std::string(TARNWICK_ARTEFACT_DIR) + "/watched-" + song.name + ".png";
    EXPECT_TRUE(WritePng(stripPath, rgba, 1280, 240)) << stripPath;
    std::string labels;
    for (const auto& [label, frame] : strip) {
        labels += " " + label;
    }
    std::printf("watched %s: %d frames, %d gems checked, strip of%s in %s\n", song.name, frames,
                gemsChecked, labels.c_str(), stripPath.c_str());

    EXPECT_GT(frames, 150);
    EXPECT_GT(gemsChecked, 200);
    std::string list;
    for (const std::string& m : missed) {
        list += "\n  " + m;
    }
    EXPECT_TRUE(missed.empty()) << "gems not drawn at their places in their colours:" << list;
    EXPECT_EQ(hiddenPanels, 0) << "the solo meter's panel drawn while hidden";
    if (firstSolo != nullptr) {
        EXPECT_GT(soloFrames, 10);
        EXPECT_GT(soloPanels, soloFrames / 2)
            << "the solo meter's panel does not show through the solo";
    }
    if (song.instrument == TWTypes::kDrums) {
        EXPECT_GT(buttonChecks, 10);
        std::string wrong;
        for (const std::string& w : wrongButtons) {
            wrong += "\n  " + w;
        }
        EXPECT_TRUE(wrongButtons.empty())
            << "drum buttons not in the colours of their gems:" << wrong;
    }
    if (!overdriveByTilt) {
        return;
    }
    ASSERT_NE(overdriveState, kCollecting) << "the overdrive meter was never ready";
    EXPECT_EQ(shownBefore, kDigitX4) << "the multiplier before the tilt";
    EXPECT_EQ(shownDuring, kDigitX8) << "the multiplier did not double after the tilt";
    EXPECT_EQ(shownAfter, kDigitX4) << "the multiplier after the overdrive";
    EXPECT_LT(fillLater, fillAtStart - 20) << "the overdrive meter does not drain";
    EXPECT_LT(fillLast, fillLater);

    // The overdrive sound in what the audio device wrote (stereo 16-bit frames at 22050 Hz),
    // thinned to a third: near the press, and not in as much audio a second before it.
    constexpr int kStep = 3;
    constexpr size_t kRate = 22050 / kStep;
    const std::vector<float> sound =
        DecodeSound(song.instrument, SoundId::kOverdriveActivated, kStep);
    ASSERT_GT(sound.size(), kRate / 4);
    std::ifstream written(audio, std::ios::binary);
    std::vector<int16_t> samples;
    {
        std::vector<char> bytes((std::istreambuf_iterator<char>(written)),
                                std::istreambuf_iterator<char>());
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    const std::vector<float> heard = Mono(samples, 2, kStep);
    const size_t press = static_cast<size_t>(audioAtPress / 4 / kStep);
    ASSERT_GT(press, 2 * kRate);
    const double near = BestMatch(sound, heard, press - kRate / 2, press + 3 * kRate / 2);
    const double before = BestMatch(sound, heard, press - 2 * kRate - kRate / 2, press - kRate / 2);
    std::printf("overdrive sound: %.3f near the press, %.3f before it\n", near, before);
    EXPECT_GT(near, 0.3);
    EXPECT_GT(near, 2.0 * before);
}

TEST_F(WatchedSongProgramTest, GuitarThroughItsSoloWithAnOverdriveReleasedByTheTiltKey) {
    Watch({"guitar", "harbourlights_mid.dat", 135, 285, 249, TWTypes::kGuitar, TWTypes::kEasy});
}

TEST_F(WatchedSongProgramTest, BassThroughItsGroove) {
    Watch({"bass", "ironstep_mid.dat", 231, 229, 337, TWTypes::kBass, TWTypes::kHard});
}

TEST_F(WatchedSongProgramTest, DrumsWithTheButtonsInTheColoursOfTheirGems) {
    Watch({"drums", "harbourlights_mid.dat", 135, 341, 249, TWTypes::kDrums, TWTypes::kEasy});
}

} // namespace
