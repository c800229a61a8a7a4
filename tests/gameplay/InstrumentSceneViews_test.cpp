#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/instruments/HighwayAnimator.h"
#include "graphics/Node.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "songs/Event.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongData.h"
#include "tests/gameplay/InstrumentsGLTestSupport.h"
#include "tests/support/HighwaySight.h"

// Where the instrument scene puts its views: the band multiplier's anchor in screen pixels
// over the highway and the solo highway, the lanes' trails and held trails in views of their
// own that the scene puts into their viewports only while they have something to show, and
// the intro's and outro's sequences lighting the play line's buttons. Over the real scene
// package, drawn through real GL and read back.
namespace {

using instrumentstest::InstrumentSceneGLTest;
using Rgba = InstrumentSceneGLTest::Rgba;

int32_t LaneKey(int32_t lane) {
    return lane == 0 ? 4 : lane + 7;
}

bool HasChild(const GroupNode* group, const Node* child) {
    for (int i = 0; group != nullptr && i < group->GetNumChildren(); ++i) {
        if (group->GetChild(i) == child) {
            return true;
        }
    }
    return false;
}

// The 3D view among a viewport's children that draws `root`, or null.
const Viewport3D* ViewOf(const Viewport* parent, const Node* root) {
    for (int i = 0; parent != nullptr && i < parent->GetChildCount(); ++i) {
        if (const auto* view = dynamic_cast<const Viewport3D*>(parent->GetChild(i));
            view != nullptr && view->GetSceneGraph() == root) {
            return view;
        }
    }
    return nullptr;
}

// The pixels that differ between two frames: their count and how many of them have a colour.
struct Difference {
    int count = 0;
    int coloured = 0;
    double meanX = 0;
};
Difference Compare(const std::vector<Rgba>& with, const std::vector<Rgba>& without,
                   bundle::Rgb colour) {
    Difference d;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 320; ++x) {
            const Rgba& a = with[static_cast<size_t>(y) * 320 + x];
            if (a == without[static_cast<size_t>(y) * 320 + x]) {
                continue;
            }
            ++d.count;
            d.meanX += x;
            d.coloured += std::abs(a.r - colour.r) <= 24 && std::abs(a.g - colour.g) <= 24 &&
                          std::abs(a.b - colour.b) <= 24;
        }
    }
    if (d.count > 0) {
        d.meanX /= d.count;
    }
    return d;
}

bundle::Rgb Lighter(bundle::Rgb c, float t) {
    auto m = [t](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * t + 0.5f); };
    return {m(c.r), m(c.g), m(c.b)};
}

class InstrumentSceneViews : public InstrumentSceneGLTest {
protected:
    template <class T> T* Entry(int32_t index) {
        return PackageEntries::As<T>(scene->GetPackage(), index);
    }

    void SetUp() override {
        InstrumentSceneGLTest::SetUp();
        scene = Enter();
    }
    void TearDown() override {
        if (!unloaded) {
            scene->Unload();
        }
        InstrumentSceneGLTest::TearDown();
    }
    // Frames of 16 ms until `done` holds (at most a minute of song), tapping every gem but
    // `spared` on its frame, so that the crowd stays with the player.
    template <class F> bool PlayUntil(F done, const InstrumentGemEvent* spared) {
        const SongData& song = scene->GetSongData();
        std::vector<int32_t> pressed;
        bool reached = false;
        for (int frame = 0; frame < 4000 && !reached; ++frame) {
            for (int32_t lane : pressed) {
                scene->OnKeyUp(LaneKey(lane));
            }
            pressed.clear();
            reached = done();
            if (reached) {
                break;
            }
            const int32_t now = scene->GetSongTime();
            for (; nextGem < song.GetGemCount(); ++nextGem) {
                const InstrumentGemEvent* gem = song.GetInstrumentGemEvent(nextGem);
                if (gem->GetStartTime() > now + 8) {
                    break;
                }
                if (gem != spared && gem->GetStartTime() >= now - 100) {
                    scene->OnKeyDown(LaneKey(gem->GetLane()));
                    pressed.push_back(gem->GetLane());
                }
            }
            if (globalTime != nullptr) {
                globalTime->OnTime(0, 16);
            }
            scene->OnTime(0, 16);
        }
        return reached;
    }
    // The first sustained gem of the chart at least `minLength` long that is no chord.
    const InstrumentGemEvent* LoneSustain(int32_t minLength) const {
        const SongData& song = scene->GetSongData();
        for (int32_t i = 0; i < song.GetGemCount(); ++i) {
            const InstrumentGemEvent* gem = song.GetInstrumentGemEvent(i);
            if (gem->GetLength() < minLength || gem->GetStartTime() < 6000) {
                continue;
            }
            bool chord = false;
            for (int32_t j = 0; j < song.GetGemCount(); ++j) {
                const InstrumentGemEvent* other = song.GetInstrumentGemEvent(j);
                chord = chord ||
                        (j != i && std::abs(other->GetStartTime() - gem->GetStartTime()) < 200);
            }
            if (!chord) {
                return gem;
            }
        }
        return nullptr;
    }

    // Every gem on its way down the highway (from a unit past where gems come in to a unit
    // before the play line) is drawn at its place, through the highway's own projection, in
    // the colour of the mesh its lane gives it; at least one is. `what` names the frame.
    void ExpectGemsInSight(const std::vector<Rgba>& frame, const char* what) {
        const test::HighwayProjection highway(scene->GetPackage());
        ASSERT_TRUE(highway.IsValid());
        int checked = 0;
        for (int32_t lane = 0; lane < 4; ++lane) {
            const Lane& l = scene->GetLaneManager().GetLane(lane);
            for (int32_t i = 0; i < l.GetNoteCount(); ++i) {
                const Note* note = l.GetNote(i);
                const float z = note->GetGraph().GetRootPosition();
                const test::GemFaces faces(l.GetSkin(note->GetSkin()).GetNoteSkin());
                float x = 0.0f;
                float y = 0.0f;
                if (!note->IsPlayable() || z < 1.0f || z > 7.0f || !faces.valid ||
                    !highway.Project(lane, 0.0f, 0.06f, z, x, y)) {
                    continue;
                }
                int seen = 0;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const Rgba& p =
                            At(frame, static_cast<int>(x) + dx, static_cast<int>(y) + dy);
                        seen += faces.Shows(&p.r) ? 1 : 0;
                    }
                }
                ++checked;
                EXPECT_GE(seen, 3) << what << ": the gem of lane " << lane << " at " << z
                                   << " is not seen at (" << x << ", " << y << ")";
            }
        }
        EXPECT_GT(checked, 0) << what << ": no gem on the highway";
    }

    InstrumentsGameScene* scene = nullptr;
    bool unloaded = false;
    int32_t nextGem = 0;
    // The root of the time tree PlayUntil ticks with the scene, when one is installed.
    TimeSystem* globalTime = nullptr;
};

// The band multiplier's anchor lies under the highway's parent, in a view of screen pixels over
// the highway's 3D view, and moves with the solo highway into the solo viewport's view of the
// same kind and back; each 3D view goes in at the back of its viewport.
TEST_F(InstrumentSceneViews, TheBandMultiplierAnchorLiesInScreenPixelsOverEitherHighway) {
    auto* anchor = Entry<GroupNode>(319);
    auto* normal = Entry<GroupNode>(276);
    auto* solo = Entry<GroupNode>(277);
    ASSERT_NE(anchor, nullptr);
    HighwayAnimator& animator = scene->GetHighway().GetAnimator();
    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t viewport, highway3D;
        GroupNode* parent;
    } const steps[] = {
        {"at the start", [] {}, 7, 176, normal},
        {"a solo opens", [&] { animator.UpdateSoloAnim(true); }, 275, 274, solo},
        {"the solo highway is open",
         [&] {
             // The opening ends once the highway's viewport has no height left.
             Entry<Viewport>(7)->SetRect(0, 0, 320, 0);
             animator.OnTime(0, 16);
             ASSERT_EQ(Entry<Component>(176)->GetViewport(), nullptr);
         },
         275, 274, solo},
        {"the solo closes", [&] { animator.UpdateSoloAnim(false); }, 7, 176, normal},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(HasChild(step.parent, anchor));
        EXPECT_FALSE(HasChild(step.parent == normal ? solo : normal, anchor));
        const auto* viewport = Entry<Viewport>(step.viewport);
        const Viewport3D* pixels = ViewOf(viewport, step.parent);
        ASSERT_NE(pixels, nullptr);
        EXPECT_FLOAT_EQ(pixels->GetWindowHalfHeight(), 240.0f);
        EXPECT_EQ(viewport->GetFirstChild(), Entry<Component>(step.highway3D));
    }
}

// The lanes' gems (group 20) rest on the highway's view, move to the trails' view over both
// highways while the solo highway opens, and rest on the solo highway's own view once it is
// open: through the whole solo they are drawn at their places in their lanes' colours.
TEST_F(InstrumentSceneViews, TheGemsStayInSightWhileTheSoloHighwayOpensAndRests) {
    // The solo highway's animations run in the global time, ticked with the scene.
    TimeSystem root;
    SetGlobalTime(&root);
    globalTime = &root;
    const HighwayAnimator& animator = scene->GetHighway().GetAnimator();
    auto* gems = Entry<GroupNode>(20);
    ASSERT_NE(gems, nullptr);
    ASSERT_TRUE(PlayUntil([&] { return scene->GetSongTime() > 10000; }, nullptr));
    EXPECT_TRUE(HasChild(Entry<GroupNode>(18), gems));
    ExpectGemsInSight(Draw(*scene), "before the solo");
    struct Step {
        const char* what;
        uint32_t flag;
        int32_t parent;
    } const steps[] = {{"the solo highway opens", HighwayAnimator::kSoloOpening, 17},
                       {"the solo highway is open", HighwayAnimator::kSoloAtRest, 19}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(PlayUntil([&] { return (animator.GetLookFlags() & step.flag) != 0; }, nullptr));
        ExpectGemsInSight(Draw(*scene), step.what);
        EXPECT_TRUE(HasChild(Entry<GroupNode>(step.parent), gems));
    }
    // Unloaded while the solo look rests, the scene puts what the solo highway moved back where
    // the package has it, so that the package frees all of it: the highway's 3D view in the
    // highway's viewport, the closing nodes under the normal parent, the gems under group 18.
    Component* highway3D = Entry<Component>(176);
    const Viewport* highwayViewport = Entry<Viewport>(7);
    auto* normal = Entry<GroupNode>(276);
    const Node* closing[2] = {Entry<Node>(280), Entry<Node>(281)};
    auto* normalRest = Entry<GroupNode>(18);
    MetaPackage* kept =
        library->GetPackage(PackageIds::kInstrumentScene); // to look at its objects afterwards
    scene->Unload();
    unloaded = true;
    EXPECT_EQ(highway3D->GetViewport(), highwayViewport);
    EXPECT_TRUE(HasChild(normal, closing[0]) && HasChild(normal, closing[1]));
    EXPECT_TRUE(HasChild(normalRest, gems));
    library->ReleasePackage(kept);
    SetGlobalTime(nullptr);
    root.UnRegisterAll();
}

// The lanes' trail and held-trail layers lie in views 178 and 179 (the trails' view also holds
// resting group 17, where the gems go while the highway's looks change); the scene puts them
// into viewports 323 and 322 while trails or a held sustain are to be shown, and takes them out
// at unload, as it does with viewport 284 under viewport 6.
TEST_F(InstrumentSceneViews, TheTrailViewsComeAndGoWithWhatTheyShow) {
    auto* trails = Entry<Viewport3D>(178);
    auto* held = Entry<Viewport3D>(179);
    ASSERT_NE(trails, nullptr);
    ASSERT_NE(held, nullptr);
    for (int32_t lane = 0; lane < 4; ++lane) {
        const auto* root = dynamic_cast<GroupNode*>(trails->GetSceneGraph());
        const auto* heldRoot = dynamic_cast<GroupNode*>(held->GetSceneGraph());
        ASSERT_NE(root, nullptr);
        ASSERT_NE(heldRoot, nullptr);
        ASSERT_EQ(root->GetNumChildren(), 5);
        EXPECT_EQ(static_cast<TranslationNode*>(root->GetChild(4))->GetChild(), Entry<Node>(17));
        ASSERT_EQ(heldRoot->GetNumChildren(), 4);
        EXPECT_EQ(static_cast<TranslationNode*>(root->GetChild(lane))->GetChild(),
                  Entry<Node>(93 + 15 * lane));
        EXPECT_EQ(static_cast<TranslationNode*>(heldRoot->GetChild(lane))->GetChild(),
                  Entry<Node>(94 + 15 * lane));
    }
    EXPECT_EQ(Entry<Component>(284)->GetViewport(), Entry<Viewport>(6));
    ASSERT_EQ(scene->GetLaneManager().GetActiveSustainNotesCount(), 0);
    struct Step {
        const char* what;
        void (*act)(InstrumentsGameScene&);
        bool trailsIn, heldIn;
    } const steps[] = {
        {"a highway effect", [](InstrumentsGameScene& s) { s.ShowTrailsViewport(true); }, true,
         false},
        {"no effect, no sustain", [](InstrumentsGameScene& s) { s.ShowTrailsViewport(false); },
         false, false},
        {"a sustain held", [](InstrumentsGameScene& s) { s.ToggleSustainedNote(2, true, false); },
         false, true},
        {"nothing held", [](InstrumentsGameScene& s) { s.ToggleSustainedNote(2, false, false); },
         false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*scene);
        EXPECT_EQ(trails->GetViewport(), step.trailsIn ? Entry<Viewport>(323) : nullptr);
        EXPECT_EQ(held->GetViewport(), step.heldIn ? Entry<Viewport>(322) : nullptr);
        EXPECT_EQ(scene->AreTrailsShown(), step.trailsIn);
        EXPECT_EQ(scene->IsSustainEffectShown(), step.heldIn);
    }
    scene->ShowTrailsViewport(true);
    scene->ToggleSustainedNote(1, true, false);
    Component* extra = Entry<Component>(284);
    // Held loaded past the scene's unload, to look at its objects afterwards.
    MetaPackage* kept = library->GetPackage(PackageIds::kInstrumentScene);
    scene->Unload();
    unloaded = true;
    EXPECT_EQ(trails->GetViewport(), nullptr);
    EXPECT_EQ(held->GetViewport(), nullptr);
    EXPECT_EQ(extra->GetViewport(), nullptr);
    library->ReleasePackage(kept);
}

// The intro's second sequence lights the buttons left to right once the camera has arrived, the
// outro's bursts over every button, and its second sequence (also the failure's) flashes them
// all; each ends with everything hidden again.
TEST_F(InstrumentSceneViews, TheCameraSequencesLightThePlayLine) {
    auto* glowParent = Entry<Viewport>(173);
    ASSERT_NE(glowParent, nullptr);
    ASSERT_EQ(glowParent->GetChildCount(), 4);
    struct Case {
        int32_t sequence, timeMs;
        int glows, bursts; // masks of lanes 0-3 (bit 0: lane 0)
    } const cases[] = {
        {181, 0, PackageIds::kHourglass, PackageIds::kHourglass},
        {181, 540, 0x1, PackageIds::kHourglass},
        {181, 650, 0x3, PackageIds::kHourglass},
        {181, 900, 0xc, PackageIds::kHourglass},
        {181, 1050, PackageIds::kHourglass, PackageIds::kHourglass},
        {187, 100, PackageIds::kHourglass, 0xf},
        {187, 255, PackageIds::kHourglass, PackageIds::kHourglass},
        {188, 100, 0xf, PackageIds::kHourglass},
        {188, 305, PackageIds::kHourglass, PackageIds::kHourglass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sequence << " at " << c.timeMs);
        auto* sequence = Entry<TimerSequence>(c.sequence);
        ASSERT_NE(sequence, nullptr);
        EXPECT_GT(sequence->GetNbChildren(), 0);
        Utilities::StartAnimationTimeSystem(*sequence, c.timeMs);
        for (int32_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(glowParent->GetChild(lane)->IsVisible(), ((c.glows >> lane) & 1) != 0)
                << "glow " << lane;
            EXPECT_EQ(Entry<Component>(189 + 4 * lane)->IsVisible(), ((c.bursts >> lane) & 1) != 0)
                << "burst " << lane;
        }
        Utilities::StopAnimationTimeSystem(*sequence);
    }
}

// A banner put under the anchor shows where its screen box says, at 320 x 480, and nowhere
// else.
TEST_F(InstrumentSceneViews, ABannerUnderTheAnchorShowsInItsScreenBox) {
    // Past the intro's camera flight.
    for (int i = 0; i < 270; ++i) {
        scene->OnTime(0, 16);
    }
    auto* group = PackageEntries::As<GroupNode>(PackageIds::kBandMultiplier, 8);
    auto* banner = PackageEntries::As<Node>(PackageIds::kBandMultiplier, 0);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(HasChild(Entry<GroupNode>(319), group));
    const std::vector<Rgba> before = Draw(*scene);
    group->InsertChild(banner);
    const std::vector<Rgba> after = Draw(*scene);
    Utilities::EmptyGroupNode(group);
    // The x2 banner's box: 128 x 32 at (96, 150).
    int changedOutside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inBox = x >= 94 && x < 226 && y >= 148 && y < 184;
            changedOutside += !inBox && !(At(before, x, y) == At(after, x, y));
        }
    }
    EXPECT_EQ(changedOutside, 0);
    int changedInside = 0;
    for (int y = 150; y < 182; ++y) {
        for (int x = 96; x < 224; ++x) {
            changedInside += !(At(before, x, y) == At(after, x, y));
        }
    }
    EXPECT_GT(changedInside, 128 * 32 * 3 / 4);
}

// The trails of a sustained gem on its way down are drawn through viewport 323, and a held
// sustain's trail through viewport 322: taking either view out takes those pixels, of the
// lane's trail colours in the lane's half of the screen, off the frame.
TEST_F(InstrumentSceneViews, TrailsAndHeldSustainsAreDrawnThroughTheirViewports) {
    const InstrumentGemEvent* gem = LoneSustain(700);
    ASSERT_NE(gem, nullptr);
    const int32_t lane = gem->GetLane();
    auto* trails = Entry<Viewport3D>(178);
    auto* held = Entry<Viewport3D>(179);
    // The gem a beat before the line: its trail is on the highway.
    ASSERT_TRUE(PlayUntil([&] { return scene->GetSongTime() >= gem->GetStartTime() - 500; }, gem));
    ASSERT_GE(scene->GetLaneManager().GetActiveSustainNotesCount(), 1);
    ASSERT_EQ(trails->GetViewport(), Entry<Viewport>(323));
    const bundle::Rgb colour = look::kLane[lane];
    auto expectInLaneHalf = [lane](double meanX) {
        if (lane < 2) {
            EXPECT_LT(meanX, 160.0);
        } else {
            EXPECT_GT(meanX, 160.0);
        }
    };
    {
        const std::vector<Rgba> with = Draw(*scene);
        trails->SetViewport(nullptr);
        const std::vector<Rgba> without = Draw(*scene);
        trails->SetViewport(Entry<Viewport>(323));
        const Difference d = Compare(with, without, colour);
        EXPECT_GT(d.coloured, 30);
        expectInLaneHalf(d.meanX);
    }
    // Pressed on time and held for a few frames.
    ASSERT_TRUE(PlayUntil([&] { return scene->GetSongTime() >= gem->GetStartTime() - 8; }, gem));
    EXPECT_TRUE(scene->OnKeyDown(LaneKey(lane)));
    for (int i = 0; i < 12; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_TRUE(scene->GetLaneManager().HasActiveNote(lane));
    ASSERT_EQ(held->GetViewport(), Entry<Viewport>(322));
    {
        const std::vector<Rgba> with = Draw(*scene);
        held->SetViewport(nullptr);
        const std::vector<Rgba> without = Draw(*scene);
        held->SetViewport(Entry<Viewport>(322));
        const Difference d = Compare(with, without, Lighter(colour, 0.3f));
        const Difference tips = Compare(with, without, Lighter(colour, 0.5f));
        EXPECT_GT(d.coloured + tips.coloured, 30);
        expectInLaneHalf(d.meanX);
    }
    scene->OnKeyUp(LaneKey(lane));
}

} // namespace
