// The scene stack and the transitions of a whole game application, on a manual clock of 15 ms
// ticks, traced state by state: the boot, A to B, a queued replacement, a request while a
// scene opens, a game scene, a language change, the reload of the scene on screen, a package
// that fails to load (the run ends), a rotation during a load, the package references after
// 100 transitions, and what stays in the global time while a menu sits idle.

#include "SceneWorld.h"

#include <algorithm>

#include "framework/LanguageManager.h"
#include "framework/PenManager.h"
#include "game/Controllable.h"
#include "game/FConstantsManager.h"
#include "game/SceneFactory.h"
#include "game/Settings.h"
#include "game/SharedResourcesHandler.h"
#include "game/SubtypeHandler.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Hourglass.h"
#include "game/widgets/Softkey.h"
#include "graphics/Selection.h"
#include "graphics/Shape.h"
#include "songs/MetaPackage.h"

namespace {

using namespace sceneworld;
using Trace = std::vector<std::string>;

class TransitionTest : public SceneWorld {};

TEST_F(TransitionTest, TheBootShowsTheSplashThenTheMainMenu) {
    // Ticks 1 and 2 bring up the loading indicator, tick 3 loads the save files and pushes the
    // main menu and the splash; the splash starts loading in the same tick (the transition is
    // driven from the tick it starts in): its packages go through the load queue, which the
    // frame serves after the tick, so they are there in tick 4, which builds its view; it is
    // active 15 ticks later. A stand-in splash ends at once with the boot's next-scene
    // command: it closes, and the main menu opens in its place the same way.
    ASSERT_TRUE(RunUntilActive("A"));
    const Trace expected = {"t3 S 0>1",  "t4 S 1>2",  "t4 S 2>4",  "t5 S 4>5",  "t20 S 5>6",
                            "t21 S 6>7", "t21 S 7>8", "t22 S 8>2", "t23 S 2>9", "t23 A 0>1",
                            "t24 A 1>2", "t24 A 2>4", "t25 S 9>0", "t25 A 4>5", "t40 A 5>6"};
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(std::vector<std::string>{"A"}, StackNames());
    EXPECT_TRUE(fakes::Log() == std::vector<std::string>{"deleted S"});
    EXPECT_EQ(1, Current()->focus);
    EXPECT_FALSE(Hourglass::Get()->IsVisible());
    EXPECT_FALSE(Transitions()->GetDriver()->IsRegisteredInGlobalTime());
}

TEST_F(TransitionTest, FromAToB) {
    BootToMainMenu();
    ASSERT_EQ(1, Execute(C::cmdGotoOptionsMenu));
    Tick();
    EXPECT_TRUE(Hourglass::Get()->IsVisible()); // A started unloading
    ASSERT_TRUE(RunUntilActive("B"));
    const Trace expected = {"t1 A 6>7", "t1 A 7>8", "t2 A 8>2", "t3 A 2>9", "t3 B 0>1",
                            "t4 B 1>2", "t4 B 2>4", "t5 A 9>0", "t5 B 4>5", "t20 B 5>6"};
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(std::vector<std::string>({"A", "B"}), StackNames());
    EXPECT_FALSE(Hourglass::Get()->IsVisible());
    EXPECT_EQ(1, Current()->focus);
    EXPECT_EQ(static_cast<Component*>(Current()->GetView()),
              Application::GetInstance()->GetCurrentFocus());
    EXPECT_FALSE(Transitions()->GetDriver()->IsRegisteredInGlobalTime());
}

TEST_F(TransitionTest, ALaterRequestReplacesTheQueuedOne) {
    BootToMainMenu();
    // Through the command handler: B and then C are pushed; C, asked for while A closes,
    // replaces B as the scene coming in, and B never loads.
    Execute(C::cmdGotoOptionsMenu);
    Tick();
    Execute(C::cmdGotoHelpMenu);
    EXPECT_EQ("C", NameOf(Transitions()->GetQueuedScene()));
    ASSERT_TRUE(RunUntilActive("C"));
    const Trace expected = {"t1 A 6>7", "t1 A 7>8", "t2 A 8>2", "t3 A 2>9", "t3 C 0>1",
                            "t4 C 1>2", "t4 C 2>4", "t5 A 9>0", "t5 C 4>5", "t20 C 5>6"};
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(std::vector<std::string>({"A", "B", "C"}), StackNames());
    EXPECT_EQ(0, dynamic_cast<NamedScene*>(Stack()->GetAt(1))->loads);

    // Straight to the controller with scenes nobody else holds: the replaced one is destroyed
    // as soon as the queued one takes its place.
    tick = 0;
    trace.clear();
    fakes::Log().clear();
    SceneOrder b;
    SceneOrder c;
    ASSERT_TRUE(SceneFactory::FindOrder(C::cmdGotoOptionsMenu, b));
    ASSERT_TRUE(SceneFactory::FindOrder(C::cmdGotoHelpMenu, c));
    Transitions()->EnqueueTransition(factory.NewScene(b));
    Tick();
    Transitions()->EnqueueTransition(factory.NewScene(c));
    EXPECT_TRUE(fakes::Log().empty());
    Ticks(2);
    EXPECT_EQ(std::vector<std::string>{"deleted B"}, fakes::Log());
    EXPECT_EQ("C", NameOf(Transitions()->GetIncomingScene()));
}

TEST_F(TransitionTest, ARequestWhileBOpensClosesBAsSoonAsItIsActive) {
    BootToMainMenu();
    Execute(C::cmdGotoOptionsMenu);
    Ticks(5);
    ASSERT_EQ(BaseScene::kActiveState - 1, Stack()->GetTop()->GetTransitionState());
    Execute(C::cmdGotoHelpMenu);
    ASSERT_TRUE(RunUntilActive("C"));
    const Trace expected = {"t1 A 6>7",  "t1 A 7>8",  "t2 A 8>2",  "t3 A 2>9",  "t3 B 0>1",
                            "t4 B 1>2",  "t4 B 2>4",  "t5 A 9>0",  "t5 B 4>5",  "t20 B 5>6",
                            "t21 B 6>7", "t21 B 7>8", "t22 B 8>2", "t23 B 2>9", "t23 C 0>1",
                            "t24 C 1>2", "t24 C 2>4", "t25 B 9>0", "t25 C 4>5", "t40 C 5>6"};
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(0, dynamic_cast<NamedScene*>(Stack()->GetAt(1))->focus); // B never had it
    EXPECT_EQ(1, Current()->focus);
}

// Pen input is off from the start of a transition; from the tick the incoming scene's opening
// has ended strokes are held for it, and it takes them with the focus. A scene closed at once
// for a request that waited never holds any.
TEST_F(TransitionTest, StrokesAreHeldFromTheTickTheIncomingSceneStandsOpened) {
    BootToMainMenu();
    VnPenManager* pens = VnPenManager::Get();
    ASSERT_TRUE(pens->IsActive());
    Execute(C::cmdGotoOptionsMenu);
    Tick();
    EXPECT_FALSE(pens->IsActive());
    for (int i = 0; i < 100 && Transitions()->GetOpeningTicks() == 0; ++i) {
        EXPECT_FALSE(pens->IsHolding()) << "tick " << tick; // A closing, B loading or opening
        Tick();
    }
    EXPECT_TRUE(pens->IsHolding()) << "tick " << tick;
    ASSERT_TRUE(RunUntilActive("B"));
    EXPECT_TRUE(pens->IsActive());
    EXPECT_FALSE(pens->IsHolding());

    // Help (C) asked for, and the options again while C opens: C becomes active and closes at
    // once, with input off throughout.
    Execute(C::cmdGotoHelpMenu);
    for (int i = 0; i < 100 && Transitions()->GetIncomingScene() == nullptr; ++i) {
        Tick();
    }
    for (int i = 0; i < 100 && Transitions()->GetIncomingScene()->GetTransitionState() <
                                   BaseScene::kActiveState - 1;
         ++i) {
        Tick();
    }
    Execute(C::cmdGotoOptionsMenu);
    for (int i = 0; i < 100 && Transitions()->GetQueuedScene() != nullptr; ++i) {
        EXPECT_FALSE(pens->IsHolding()) << "tick " << tick;
        Tick();
    }
    EXPECT_FALSE(pens->IsActive());
    EXPECT_FALSE(pens->IsHolding());
}

// The bytes of every package the game library holds loaded.
int64_t LoadedBytes() {
    int64_t bytes = 0;
    const GameLibrary* library = GameLibrary::Get();
    for (int32_t place = 0; place < GameLibrary::kHandleCount; ++place) {
        const MetaPackage* handle = library->GetHandle(place);
        if (handle != nullptr && handle->GetPackage() != nullptr &&
            handle->GetPackage()->IsLoaded()) {
            bytes += handle->GetPackage()->GetBufferSize();
        }
    }
    return bytes;
}

// Scenes A and G weigh about two megabytes each, well over the shared packages together.
class GameSceneTest : public TransitionTest {
protected:
    static constexpr int32_t kWords = 512 * 1024;
    std::map<int, std::vector<uint8_t>> Packages() const override {
        using namespace scenetest;
        auto packages = TransitionTest::Packages();
        packages[kSlotA] = ScenePackage(200, 40, 40, 0, 0, kWords);
        packages[kSlotGame] = ScenePackage(10, 10, 10, 0, 0, kWords);
        return packages;
    }
    void OnStateChange(BaseScene* scene, int32_t from, int32_t to) override {
        TransitionTest::OnStateChange(scene, from, to);
        peak = std::max(peak, LoadedBytes());
    }
    int64_t peak = 0;
};

TEST_F(GameSceneTest, TheMenuSetAndTheMenuAreReleasedBeforeTheGamePackageLoads) {
    BootToMainMenu();
    const GameLibrary* library = GameLibrary::Get();
    const int64_t menuBytes = Current()->GetPackage()->GetBufferSize();
    bool checked = false;
    factory.onLoad = [&](NamedScene& scene) {
        if (scene.name != "G") {
            return;
        }
        checked = true;
        // Neither the menu leaving nor any package of the shared menu set is held any more.
        EXPECT_EQ(nullptr, library->GetPackageFromArray(scenetest::IdOf(scenetest::kSlotA),
                                                        VnLang::kEnglish));
        for (PackageId id : SharedResourcesHandler::kMenuPackages) {
            EXPECT_EQ(nullptr, library->GetPackageFromArray(id, VnLang::kEnglish)) << id;
        }
        ASSERT_EQ("A", NameOf(Stack()->GetAt(0)));
        EXPECT_EQ(0, Stack()->GetAt(0)->GetTransitionState()); // unloaded
    };
    peak = LoadedBytes();
    Execute(C::cmdGotoInstrumentsGameScene);
    ASSERT_TRUE(RunUntilActive("G"));
    EXPECT_TRUE(checked);
    const Trace expected = {"t1 A 6>7", "t1 A 7>8", "t2 A 8>2", "t3 A 2>9", "t3 A 9>0",
                            "t3 G 0>1", "t4 G 1>2", "t4 G 2>4", "t4 G 4>5", "t19 G 5>6"};
    EXPECT_EQ(expected, trace);
    const int64_t gameBytes = Current()->GetPackage()->GetBufferSize();
    ASSERT_GT(menuBytes, int64_t{kWords} * 4);
    ASSERT_GT(gameBytes, int64_t{kWords} * 4);
    // The peak held is one of the two big packages and the smaller shared ones, never both.
    EXPECT_LT(peak, menuBytes + gameBytes);
    EXPECT_LT(peak, std::max(menuBytes, gameBytes) + int64_t{kWords} * 4 / 2);
    EXPECT_FALSE(Transitions()->GetSharedResources()->AreMenuPackagesLoaded());
    EXPECT_TRUE(Transitions()->GetSharedResources()->AreAppPackagesLoaded());
}

TEST_F(TransitionTest, ALanguageChangeReloadsTheSharedPackagesAtTheNextLoad) {
    BootToMainMenu();
    SharedResourcesHandler* shared = Transitions()->GetSharedResources();
    const Constants* before = app->GetImpl()->GetConstantsManager()->GetConstants();
    ASSERT_EQ(VnLang::kEnglish, shared->GetMenuPackage(0)->GetLanguage());
    Settings::Get()->SetApplicationLanguage(VnLang::kGerman);
    Execute(C::cmdGotoOptionsMenu);
    ASSERT_TRUE(RunUntilActive("B"));
    const Trace expected = {"t1 A 6>7", "t1 A 7>8", "t2 A 8>2", "t3 A 2>9", "t3 B 0>1",
                            "t3 B 1>2", "t3 B 2>4", "t4 A 9>0", "t4 B 4>5", "t19 B 5>6"};
    // The reload costs no tick: with a new language everything loads at once, in the tick
    // the load starts in.
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(VnLang::kGerman, shared->GetLanguage());
    const Constants* after = app->GetImpl()->GetConstantsManager()->GetConstants();
    EXPECT_NE(before, after);
    EXPECT_NE(nullptr, dynamic_cast<const ConstantsGerman*>(after));
    const GameLibrary* library = GameLibrary::Get();
    for (int32_t place = 0; place < SharedResourcesHandler::kMenuPlaces; ++place) {
        const PackageId id = SharedResourcesHandler::kMenuPackages[place];
        if (GameLibrary::IsMultilingualPackage(id)) {
            EXPECT_EQ(VnLang::kGerman, shared->GetMenuPackage(place)->GetLanguage()) << place;
            EXPECT_EQ(nullptr, library->GetPackageFromArray(id, VnLang::kEnglish)) << place;
        }
    }
    for (int32_t place = 0; place < 2; ++place) {
        EXPECT_EQ(VnLang::kGerman, shared->GetAppPackage(place)->GetLanguage()) << place;
    }

    // The developer's language switch: a new language, then the scene on screen reloaded.
    tick = 0;
    trace.clear();
    Settings::Get()->SetApplicationLanguage(VnLang::kFrench);
    ASSERT_EQ(1, Execute(C::cmdReloadCurrentScene));
    ASSERT_TRUE(RunUntilActive("B"));
    const Trace reload = {"t1 B 6>7", "t1 B 7>8", "t2 B 8>2", "t3 B 2>9", "t3 B 9>0",
                          "t3 B 0>1", "t3 B 1>2", "t3 B 2>4", "t4 B 4>5", "t19 B 5>6"};
    EXPECT_EQ(reload, trace);
    EXPECT_EQ(VnLang::kFrench, shared->GetLanguage());
    EXPECT_EQ(VnLang::kFrench, shared->GetAppPackage(0)->GetLanguage());
    EXPECT_EQ(std::vector<std::string>({"A", "B"}), StackNames());
}

TEST_F(TransitionTest, AskingForTheSceneOnScreenReloadsIt) {
    BootToMainMenu();
    ASSERT_EQ(1, Current()->loads);
    ASSERT_EQ(1, Execute(C::cmdReloadCurrentScene));
    ASSERT_TRUE(RunUntilActive("A"));
    const Trace expected = {"t1 A 6>7", "t1 A 7>8", "t2 A 8>2", "t3 A 2>9", "t3 A 9>0",
                            "t3 A 0>1", "t4 A 1>2", "t4 A 2>4", "t5 A 4>5", "t20 A 5>6"};
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(2, Current()->loads);
    EXPECT_EQ(2, Current()->focus);
    EXPECT_NE(nullptr, Current()->GetRootComponent());
    EXPECT_EQ(2, Current()->GetRefCount()); // the stack and the controller
}

TEST_F(TransitionTest, AScreenThatCannotLoadEndsTheRunWithAMessage) {
    BootToMainMenu();
    Application::SetExitStatus(0);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(1, Execute(C::cmdGotoExtrasMenu));
    EXPECT_EQ(std::vector<std::string>({"A", "X"}), StackNames());
    Ticks(4);
    const std::string error = ::testing::internal::GetCapturedStderr();
    const Trace expected = {"t1 A 6>7", "t1 A 7>8", "t2 A 8>2", "t3 A 2>9", "t3 X 0>1", "t4 X 1>0"};
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(1, Application::GetExitStatus());
    EXPECT_NE(std::string::npos, error.find("tarnwick: screen 25 could not be loaded from "))
        << error;
    // The failed screen is gone; nothing loads in its place while the run ends.
    EXPECT_EQ(std::vector<std::string>{"A"}, StackNames());
    EXPECT_EQ(std::vector<std::string>{"deleted X"}, fakes::Log());
    EXPECT_EQ(nullptr, Transitions()->GetIncomingScene());
    Ticks(30);
    EXPECT_EQ(expected, trace);
    EXPECT_FALSE(PopupManager::Get()->HasActivePopup());
    Application::SetExitStatus(0);
}

TEST_F(TransitionTest, ARotationDuringALoadNeverLeavesTheScreenBlank) {
    struct Case {
        const char* name;
        int ticksBeforeTurningBack; // after the request, in the new orientation
        VnRect atRequest;
        VnRect atViewCreation;
    } const cases[] = {
        // Turned before the request and back while the scene loads.
        {"back during the load", 2, {0, 0, 480, 320}, {0, 0, 320, 480}},
        // Turned after the scene loaded, before its view is built.
        {"turned after the load", 3, {0, 0, 320, 480}, {0, 0, 480, 320}},
    };
    BootToMainMenu();
    Application* application = Application::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.rect = c.atRequest;
        Execute(C::cmdGotoOptionsMenu);
        Ticks(c.ticksBeforeTurningBack);
        display.rect = c.atViewCreation;
        ASSERT_TRUE(RunUntilActive("B"));
        Viewport* container = Transitions()->GetContainer();
        EXPECT_EQ(application, container->GetViewport());
        EXPECT_EQ(c.atViewCreation.width, container->GetWidth());
        EXPECT_EQ(c.atViewCreation.height, container->GetHeight());
        EXPECT_EQ(nullptr, Transitions()->GetBackdrop()->GetViewport());
        EXPECT_EQ(container, Current()->GetView()->GetViewport());
        Execute(C::cmdBack);
        display.rect = VnRect(0, 0, 320, 480);
        ASSERT_TRUE(RunUntilActive("A"));
    }
}

// Every handle's reference count, place by place.
std::vector<int32_t> ReferenceCounts() {
    std::vector<int32_t> counts;
    const GameLibrary* library = GameLibrary::Get();
    for (int32_t place = 0; place < GameLibrary::kHandleCount; ++place) {
        const MetaPackage* handle = library->GetHandle(place);
        counts.push_back(handle != nullptr ? handle->GetRefCount() : 0);
    }
    return counts;
}

TEST_F(TransitionTest, PackageReferencesAreBackToTheirBaselineAfter100Transitions) {
    BootToMainMenu();
    const std::vector<int32_t> baseline = ReferenceCounts();
    BaseScene* menu = Current();
    const int32_t menuReferences = menu->GetRefCount();
    for (int i = 0; i < 50; ++i) {
        Execute(C::cmdGotoOptionsMenu);
        ASSERT_TRUE(RunUntilActive("B"));
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive("A"));
    }
    EXPECT_EQ(baseline, ReferenceCounts());
    EXPECT_EQ(menu, Current());
    EXPECT_EQ(menuReferences, menu->GetRefCount());
    EXPECT_EQ(50, fakes::Log().size()); // every B was deleted once popped
}

TEST_F(TransitionTest, AnIdleMenuCostsNothingPerTick) {
    BootToMainMenu();
    TimeSystem* root = GetGlobalTime();
    ASSERT_NE(nullptr, root);
    SubtypeHandler* looks = Current()->GetSubtypeHandler();
    ASSERT_NE(nullptr, looks);
    auto idle = [&] {
        EXPECT_EQ(0, root->GetNbChildren());
        EXPECT_FALSE(Transitions()->GetDriver()->IsRegisteredInGlobalTime());
        EXPECT_FALSE(PopupManager::Get()->IsRegisteredInGlobalTime());
        EXPECT_FALSE(looks->IsRegisteredInGlobalTime());
    };
    Ticks(3);
    idle();

    // A selected look waits in the global time for its delay only.
    Selection* key = Current()->GetSelectSoftkey()->GetSelection();
    ASSERT_NE(nullptr, key);
    key->SetSelectedState(true, false, false);
    EXPECT_TRUE(looks->IsRegisteredInGlobalTime());
    Ticks(8);
    idle();

    // A popup shown and dismissed leaves nothing behind either.
    PopupBuilder builder;
    const String message(u"Hello");
    builder.text = &message;
    builder.selectEnabled = true;
    builder.selectCommand = C::cmdSelectAndHidePopup;
    builder.Build();
    Ticks(30);
    ASSERT_EQ(Popup::kShown, PopupManager::Get()->GetActivePopup()->GetState());
    Execute(C::cmdSelectAndHidePopup);
    Ticks(30);
    EXPECT_FALSE(PopupManager::Get()->HasActivePopup());
    idle();
}

TEST_F(TransitionTest, APopupWaitsOutATransition) {
    BootToMainMenu();
    Execute(C::cmdGotoOptionsMenu);
    Ticks(2);
    PopupBuilder builder;
    const String message(u"Welcome");
    builder.text = &message;
    builder.Build();
    PopupManager* popups = PopupManager::Get();
    for (int t = 3; t <= 19; ++t) {
        Tick();
        ASSERT_FALSE(popups->HasActivePopup()) << t;
        ASSERT_EQ(1, popups->GetPendingCount()) << t;
    }
    // Offered straight to B while it opens: not ready, the popup waits.
    BaseScene* b = Stack()->GetTop();
    EXPECT_EQ(0, b->OnMsg(nullptr, BaseScene::kPopupWaitingMsg, 1));
    EXPECT_EQ(1, popups->GetPendingCount());
    Tick(); // t20: B becomes active, and the manager's next offer in the same tick is taken
    EXPECT_EQ(BaseScene::kActiveState, b->GetTransitionState());
    ASSERT_TRUE(popups->HasActivePopup());
    EXPECT_EQ(b, popups->GetActivePopup()->GetParentScene());
    EXPECT_EQ(0, popups->GetPendingCount());
}

} // namespace
