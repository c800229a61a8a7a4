// The band members over the real characters and views packages of the built bundle: men and
// women take their own clip lists, chains play step by step on a manual global clock, looping
// chains run until replaced and are freed once, and a member's view lays itself out from its
// template and draws the member (and its prop only when asked) through the real GL pipeline.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "application/Application.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/TimeSystem.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/Skeleton.h"
#include "graphics/SkinnedMesh.h"
#include "songs/GameLibrary.h"
#include "songs/characters/Character.h"
#include "songs/characters/CharacterAnimationController.h"
#include "songs/characters/CharacterViewport.h"
#include "tests/support/GLContext.h"

namespace {

using Rgba = test::GLContext::Rgba;

// Skeleton nodes of a member: the root group, then translation, rotation and group per bone
// (hips, torso, head, left arm, right arm, left leg, right leg).
constexpr int kRightArmRotation = 1 + 3 * 4 + 1;

class CharactersTest : public test::GLTest {
protected:
    static void SetUpTestSuite() { RegisterGraphicsTypes(); }

    void SetUp() override {
        test::GLTest::SetUp();
        Application::SetFolders(TARNWICK_BUNDLE_DIR, TARNWICK_BUNDLE_DIR);
        mLanguages = std::make_unique<LanguageManager>();
        mLibrary = std::make_unique<GameLibrary>();
        ASSERT_TRUE(mLibrary->IsLibraryAvailable());
        mLibrary->SetImmediateLoadModeEnabled(true);
        SetGlobalTime(&mClock);
    }
    void TearDown() override {
        SetGlobalTime(nullptr);
        mLibrary.reset();
        mLanguages.reset();
        test::GLTest::TearDown();
    }

    // One frame of the manual clock.
    void Tick(int32_t ms) {
        mTotal += ms;
        mClock.OnTime(mTotal, ms);
    }
    // Frames of 15 ms until `ms` have passed.
    void Run(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 15) {
            Tick(15);
        }
    }

    // A member and its controller loaded from the bundle.
    struct Member {
        Character character;
        CharacterAnimationController controller;
    };
    std::unique_ptr<Member> LoadMember(int32_t id) {
        auto m = std::make_unique<Member>();
        m->character.Load(id);
        m->controller.Load(id);
        EXPECT_TRUE(m->character.IsLoaded());
        EXPECT_TRUE(m->controller.IsLoaded());
        m->character.GetEntryPoints();
        m->controller.GetEntryPoints();
        EXPECT_NE(m->character.GetMesh(), nullptr);
        return m;
    }

    // A chain of `count` steps, each offering clip 0 to men and women alike.
    static CharacterAnimationNode* Chain(int count, bool loop) {
        CharacterAnimationNode* head =
            CharacterAnimationController::CreateAnimationNodeList(count, loop);
        CharacterAnimationNode* node = head;
        for (int i = 0; i < count; ++i, node = node->GetNextReaction()) {
            node->InsertManAnimation(0);
            node->InsertWomanAnimation(0);
        }
        return head;
    }

    TimeSystem mClock;
    int32_t mTotal = 0;
    std::unique_ptr<LanguageManager> mLanguages;
    std::unique_ptr<GameLibrary> mLibrary;
};

TEST_F(CharactersTest, MenAndWomenPlayTheClipsOfTheirOwnList) {
    struct Case {
        int32_t id;
        bool male;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        for (bool manListOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << "member " << c.id << " man list " << manListOnly);
            auto m = LoadMember(c.id);
            EXPECT_EQ(m->character.IsMale(), c.male);
            auto* step = new CharacterAnimationNode();
            if (manListOnly) {
                step->InsertManAnimation(0);
            } else {
                step->InsertWomanAnimation(0);
            }
            ASSERT_TRUE(m->controller.SetAnimationChain(0, step));
            m->controller.SetupAnimation(&m->character, 0);
            const bool plays = manListOnly == c.male;
            EXPECT_EQ(m->controller.GetCurrentAnimationId(), plays ? 0 : -1);
            EXPECT_EQ(m->controller.IsRegisteredInGlobalTime(), plays);
            EXPECT_EQ(m->controller.GetPlayingTimeSystem() != nullptr, plays);
        }
    }
}

TEST_F(CharactersTest, AChainPlaysItsStepsInOrderAndEndsOutOfGlobalTime) {
    auto m = LoadMember(Character::kFirstMan);
    const int32_t duration = m->controller.GetClip(0).GetDuration();
    ASSERT_GT(duration, 300);
    CharacterAnimationNode* head = Chain(3, false);
    const std::vector<const CharacterAnimationNode*> steps = {
        head, head->GetNextReaction(), head->GetNextReaction()->GetNextReaction()};
    ASSERT_TRUE(m->controller.SetAnimationChain(0, head));
    m->controller.SetupAnimation(&m->character, 0);
    ASSERT_EQ(m->controller.GetCurrentNode(), steps[0]);
    TimeSystem* clip = m->controller.GetPlayingTimeSystem();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsRegisteredInGlobalTime());

    // The reaction raises the right arm: a third of the way in, the arm's bone has turned.
    auto* arm = static_cast<RotationNode*>(
        m->character.GetMesh()->GetSkeleton()->GetNode(kRightArmRotation));
    EXPECT_NEAR(arm->GetOrientation().w.ToFloat(), 1.0f, 1e-3);
    Run(345);
    EXPECT_LT(arm->GetOrientation().w.ToFloat(), 0.5f);

    // The steps follow one another each time the clip's duration has passed.
    std::vector<const CharacterAnimationNode*> seen = {m->controller.GetCurrentNode()};
    for (int frame = 0; frame < 4 * duration / 15 && m->controller.GetCurrentNode() != nullptr;
         ++frame) {
        Tick(15);
        if (m->controller.GetCurrentNode() != seen.back()) {
            seen.push_back(m->controller.GetCurrentNode());
            if (seen.back() != nullptr) {
                EXPECT_LE(clip->GetTotalTime(), 15); // each step starts from time 0
            }
        }
    }
    EXPECT_EQ(seen,
              (std::vector<const CharacterAnimationNode*>{steps[0], steps[1], steps[2], nullptr}));
    EXPECT_EQ(m->controller.GetCurrentAnimationId(), -1);
    EXPECT_EQ(m->controller.GetCurrentSubAnimationId(), -1);
    EXPECT_FALSE(m->controller.IsRegisteredInGlobalTime());
    EXPECT_FALSE(clip->IsRegisteredInGlobalTime());
    EXPECT_EQ(m->controller.GetClip(0).GetPlayingCopy(), nullptr);
}

TEST_F(CharactersTest, NodeListsAreChainsOrLoopsAndEveryStepIsFreedOnce) {
    CharacterAnimationNode* single =
        CharacterAnimationController::CreateAnimationNodeList(1, false);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetNextReaction(), nullptr);
    CharacterAnimationNode::DeleteChain(single);
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(CharacterAnimationController::CreateAnimationNodeList(0, true), nullptr);

    CharacterAnimationNode* loop = CharacterAnimationController::CreateAnimationNodeList(3, true);
    EXPECT_NE(loop->GetNextReaction(), loop);
    EXPECT_EQ(loop->GetNextReaction()->GetNextReaction()->GetNextReaction(), loop);
    CharacterAnimationNode::DeleteChain(loop);

    // A chain whose end leads back into its middle.
    CharacterAnimationNode* lasso = CharacterAnimationController::CreateAnimationNodeList(4, false);
    CharacterAnimationNode* middle = lasso->GetNextReaction();
    middle->GetNextReaction()->GetNextReaction()->SetNextReaction(middle);
    CharacterAnimationNode::DeleteChain(lasso);

    // A step holds three clips per list at most.
    CharacterAnimationNode step;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(step.InsertManAnimation(0));
    }
    EXPECT_FALSE(step.InsertManAnimation(0));
    EXPECT_EQ(step.GetManAnimationCount(), 3);
    EXPECT_EQ(step.GetWomanReactionAnimation(), -1);

    // A looping chain keeps playing on a controller until the controller goes; its steps are
    // then freed once (a second delete would stop the test under AddressSanitizer).
    auto m = LoadMember(Character::kSecondWoman);
    ASSERT_TRUE(m->controller.SetAnimationChain(0, Chain(3, true)));
    m->controller.SetupAnimation(&m->character, 0);
    Run(5 * m->controller.GetClip(0).GetDuration());
    EXPECT_EQ(m->controller.GetCurrentAnimationId(), 0);
    EXPECT_TRUE(m->controller.IsRegisteredInGlobalTime());
    m.reset();
    mClock.CleanUpTimeTable();
    EXPECT_EQ(mClock.GetNbChildren(), 0); // nothing of the member stays in global time
}

TEST_F(CharactersTest, StartingAChainAgainReleasesThePlayingClipAndStartsFromZero) {
    auto m = LoadMember(Character::kSecondMan);
    m->controller.SetupAnimation(&m->character, 0);
    Run(450);
    TimeSystem* clip = m->controller.GetPlayingTimeSystem();
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->GetTotalTime(), 450);
    EXPECT_NE(m->controller.GetClip(0).GetPlayingCopy(), nullptr);

    m->controller.SetupAnimation(&m->character, 0);
    EXPECT_EQ(clip->GetTotalTime(), 0);
    EXPECT_EQ(clip->GetNbChildren(), 1); // only the new copy
    EXPECT_TRUE(clip->IsRegisteredInGlobalTime());
    EXPECT_TRUE(m->controller.IsRegisteredInGlobalTime());

    // The default chain is one step: it ends after one clip.
    Run(m->controller.GetClip(0).GetDuration() + 30);
    EXPECT_EQ(m->controller.GetCurrentAnimationId(), -1);
    EXPECT_FALSE(m->controller.IsRegisteredInGlobalTime());

    // Unknown chains and a member without a mesh leave the controller idle.
    m->controller.SetupAnimation(&m->character, 1);
    EXPECT_FALSE(m->controller.IsRegisteredInGlobalTime());
    Character empty;
    m->controller.SetupAnimation(&empty, 0);
    EXPECT_FALSE(m->controller.IsRegisteredInGlobalTime());
    EXPECT_FALSE(m->controller.SetAnimationChain(3, Chain(2, true)));
}

TEST_F(CharactersTest, AViewTakesItsTemplateDrawsTheMemberAndShowsThePropOnlyWhenAsked) {
    auto display = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
    display->InitializeGL();
    display->ActivateZBuffer(true);
    auto draw = [&](const CharacterViewport& view) {
        display->BeginScene();
        display->SetAbsoluteClippingRect(0, 0, 320, 480);
        display->ClearFullscreen(Color888{0, 0, 0});
        view.OnDraw(*display);
        display->FlushRenderRequests2D();
    };
    auto near = [](Rgba p, Rgba q) {
        return std::abs(p.r - q.r) <= 12 && std::abs(p.g - q.g) <= 12 && std::abs(p.b - q.b) <= 12;
    };

    CharacterViewport view;
    view.Load(Character::kSecondMan);
    ASSERT_TRUE(view.IsLoaded());
    view.GetEntryPoints();
    ASSERT_NE(view.GetPropMesh(), nullptr);
    view.Initialize(CharacterViewport::kTemplate0, 0, false);
    EXPECT_EQ(view.GetCharacterId(), Character::kSecondMan);
    EXPECT_EQ(view.GetLeft(), 8);
    EXPECT_EQ(view.GetTop(), 110);
    EXPECT_EQ(view.GetWidth(), 150);
    EXPECT_EQ(view.GetHeight(), 180);
    EXPECT_TRUE(view.IsRegisteredInGlobalTime());
    EXPECT_TRUE(view.GetController().IsRegisteredInGlobalTime());
    ASSERT_EQ(view.GetRootGroup()->GetNumChildren(), 2);
    EXPECT_EQ(view.GetRootGroup()->GetChild(0), view.GetCharacter().GetMesh());
    EXPECT_FALSE(view.GetPropGroup()->IsVisible());
    EXPECT_EQ(view.GetPropGroup()->GetChild(0), view.GetPropMesh());

    // The member's shirt (blue) fills the middle of the figure; the amplifier's grill (at the
    // member's right, on the floor) is not drawn.
    const Rgba shirt{50, 120, 200, 255};
    const Rgba grill{90, 84, 70, 255};
    draw(view);
    int shirtPixels = 0;
    int grillPixels = 0;
    for (const Rgba& p : Context().ReadPixels()) {
        shirtPixels += near(p, shirt);
        grillPixels += near(p, grill);
    }
    EXPECT_GT(shirtPixels, 500);
    EXPECT_EQ(grillPixels, 0);
    // Nothing is drawn outside the view's rectangle.
    EXPECT_EQ(Context().PixelAt(200, 200), (Rgba{0, 0, 0, 255}));

    view.Initialize(CharacterViewport::kTemplate0, 0, true);
    ASSERT_EQ(view.GetRootGroup()->GetNumChildren(), 2);
    draw(view);
    grillPixels = 0;
    for (const Rgba& p : Context().ReadPixels()) {
        grillPixels += near(p, grill);
    }
    EXPECT_GT(grillPixels, 100);

    view.Unload();
    EXPECT_FALSE(view.IsRegisteredInGlobalTime());
    EXPECT_FALSE(view.GetController().IsRegisteredInGlobalTime());
    EXPECT_EQ(view.GetSceneGraph(), nullptr);
    EXPECT_EQ(view.GetRootGroup()->GetNumChildren(), 0);
    EXPECT_FALSE(view.IsLoaded());
    EXPECT_EQ(mLibrary->GetPackageFromArray(Character::kPackageId, VnLang::kEnglish), nullptr);
}

} // namespace
