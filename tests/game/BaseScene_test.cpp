// A scene's message routing, driven the way the application delivers messages (to the scene's
// view, whose controller the scene is): keys and the soft keys' pushed looks, released
// selections, the cheat entry and the on-screen keyboard, the mail result, a popup hidden
// before it showed, a social scene's commands, and the reference count.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameFakes.h"
#include "ProfileTestSupport.h"
#include "application/Application.h"
#include "framework/KeyManager.h"
#include "game/CheatActivationController.h"
#include "game/GameCommandHandler.h"
#include "game/TarnwickEventsTracker.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Softkey.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"

namespace {

using fakes::Log;
using fakes::Note;

class TestApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

class Handler : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        Note("execute " + std::to_string(command));
        return 1;
    }
};

class Cheats : public CheatActivationController {
public:
    bool OnKey(int32_t sceneId, int32_t key, bool up) override {
        Note("cheat " + std::to_string(sceneId) + " " + std::to_string(key) + (up ? " up" : ""));
        return takes.count(key) != 0;
    }
    std::set<int32_t> takes;
};

class Social : public FacebookManager {
public:
    bool OnCommand(int32_t command) override { return command == taken; }
    bool OnMsg(Component*, int32_t id, int32_t) override {
        Note("social msg " + std::to_string(id));
        return true;
    }
    int32_t taken = 0;
};

// A scene whose key hooks note what they see and take the keys they are told to.
class KeyScene : public BaseScene {
public:
    KeyScene(int32_t flags = 0) : BaseScene(44, 0) { AddFlags(flags); }
    ~KeyScene() override { Note("scene deleted"); }
    bool OnKeyDown(int32_t key) override { return Hook("down", key); }
    bool OnKeyUp(int32_t key) override { return Hook("up", key); }
    bool OnKeyDownOrRepeat(int32_t key) override { return Hook("press", key); }
    void OnDelete() override { Note("on delete"); }
    bool Hook(const char* kind, int32_t key) {
        Note(std::string(kind) + " " + std::to_string(key));
        return takes.count(key) != 0;
    }
    std::set<int32_t> takes;
};

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        scene = std::make_unique<KeyScene>();
        BuildView(*scene);
    }
    void TearDown() override {
        if (scene != nullptr) {
            scene->DeleteView();
        }
    }
    // The scene's view, in the application, holding two soft keys bound to the scene.
    void BuildView(BaseScene& s) {
        s.CreateView();
        View* view = s.GetView();
        view->SetController(&s);
        view->SetRect(0, 0, 320, 480);
        s.SetViewport(&app);
        int16_t x = 0;
        for (Softkey* key : {s.GetSelectSoftkey(), s.GetClearSoftkey()}) {
            auto* selection = new Selection();
            selection->SetRect(x, 447, 64, 33);
            selection->SetViewport(view);
            key->Initialize(key == s.GetSelectSoftkey() ? Softkey::kSelect : Softkey::kClear,
                            selection);
            x = 256;
        }
        Softkey::Update(s.GetSelectSoftkey(), 21, true);
        Softkey::Update(s.GetClearSoftkey(), -68, true);
        view->TakeFocus();
    }
    // A key as the application delivers it: to the focused view, down and press, then up.
    void Key(int32_t key, bool down) {
        Component* focus = app.GetCurrentFocus();
        if (down) {
            focus->SendMsg(focus, FrameworkMsg::kKeyDown, key);
            focus->SendMsg(focus, FrameworkMsg::kKeyPressed, key);
        } else {
            focus->SendMsg(focus, FrameworkMsg::kKeyUp, key);
        }
    }

    TestApp app;
    Handler handler;
    Cheats cheats;
    PopupManager popups;
    TarnwickEventsTracker tracker;
    profiletest::TestTracker events;
    std::unique_ptr<KeyScene> scene;
};

TEST_F(RoutingTest, KeysGoToTheCheatsThenTheSceneThenTheSoftKeys) {
    struct Case {
        int32_t key;
        std::set<int32_t> cheatTakes;
        std::set<int32_t> sceneTakes;
        std::vector<std::string> log;
    } const cases[] = {
        // Select: pushed on down, released on up, which runs its command.
        {5, {}, {}, {"cheat 44 5", "down 5", "press 5", "cheat 44 5 up", "up 5", "execute 21"}},
        {6, {}, {}, {"cheat 44 6", "down 6", "press 6", "cheat 44 6 up", "up 6", "execute -68"}},
        // The scene takes the key: the soft key is never pushed.
        {5, {}, {5}, {"cheat 44 5", "down 5", "press 5", "cheat 44 5 up", "up 5"}},
        // The cheat entry takes downs and ups first; a press still reaches the scene.
        {9, {9}, {}, {"cheat 44 9", "press 9", "cheat 44 9 up"}},
        // Any other key: the hooks, nothing else.
        {9, {}, {}, {"cheat 44 9", "down 9", "press 9", "cheat 44 9 up", "up 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        cheats.takes = c.cheatTakes;
        scene->takes = c.sceneTakes;
        Log().clear();
        Key(c.key, true);
        Key(c.key, false);
        EXPECT_EQ(c.log, Log());
        EXPECT_FALSE(scene->GetSelectSoftkey()->GetSelection()->IsPushed());
    }
    // A held soft key shows its pushed look.
    cheats.takes.clear();
    scene->takes.clear();
    Key(5, true);
    EXPECT_TRUE(scene->GetSelectSoftkey()->GetSelection()->IsPushed());
    Key(5, false);

    // With the on-screen keyboard open, keys are left alone.
    VnKeyManager::GetInstance()->EnableOnScreenKeyboard(true);
    Log().clear();
    Key(5, true);
    Key(5, false);
    EXPECT_TRUE(Log().empty());
    VnKeyManager::GetInstance()->EnableOnScreenKeyboard(false);
}

TEST_F(RoutingTest, ASelectionRunsItsCommandOnlyWhenReleased) {
    Selection* key = scene->GetSelectSoftkey()->GetSelection();
    for (int32_t param : {1, 2, 3}) {
        Log().clear();
        key->SendMsg(key, FrameworkMsg::kPushed, param);
        EXPECT_TRUE(Log().empty()) << param;
    }
    key->SendMsg(key, FrameworkMsg::kPushed, 0);
    EXPECT_EQ(std::vector<std::string>{"execute 21"}, Log());
}

TEST_F(RoutingTest, MailResultsAndPopupsHiddenBeforeTheyShowed) {
    View* view = scene->GetView();
    view->SendMsg(nullptr, FrameworkMsg::kMailFinished, 0);
    EXPECT_TRUE(events.GetEvents().empty());
    view->SendMsg(nullptr, FrameworkMsg::kMailFinished, 1);
    ASSERT_EQ(1u, events.GetEvents().size());
    EXPECT_EQ(50002, events.GetEvents().back().id);

    app.TakeFocus();
    Log().clear();
    EXPECT_EQ(1, scene->OnMsg(nullptr, BaseScene::kPopupHiddenBeforeShownMsg, 94));
    EXPECT_EQ(std::vector<std::string>{"execute 94"}, Log());
    EXPECT_EQ(static_cast<Component*>(view), app.GetCurrentFocus()); // focus back
}

TEST_F(RoutingTest, ASocialSceneOffersCommandsAndLeftoverMessagesToTheSocialNetwork) {
    Social social;
    social.taken = 21;
    scene->DeleteView();
    scene = std::make_unique<KeyScene>(BaseScene::kSocialScene);
    BuildView(*scene);
    Selection* key = scene->GetSelectSoftkey()->GetSelection();
    Log().clear();
    key->SendMsg(key, FrameworkMsg::kPushed, 0); // command 21: the social network takes it
    EXPECT_TRUE(Log().empty());                  // the command handler never sees it
    EXPECT_EQ(1, scene->OnCommand(21));
    // A message the scene leaves unhandled goes to the social network last.
    EXPECT_EQ(1, scene->GetView()->SendMsg(nullptr, FrameworkMsg::kVideoEnded, -1));
    EXPECT_EQ(std::vector<std::string>{"social msg -101"}, Log());
    Log().clear();
    EXPECT_EQ(1, scene->OnCommand(22));
    EXPECT_EQ(std::vector<std::string>{"execute 22"}, Log());
}

TEST_F(RoutingTest, TheLastReferenceDestroysTheScene) {
    KeyScene* counted = scene.release();
    counted->DeleteView();
    counted->AddRef();
    counted->AddRef();
    Log().clear();
    counted->RemoveRef();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(1, counted->GetRefCount());
    counted->RemoveRef();
    EXPECT_EQ(std::vector<std::string>({"on delete", "scene deleted"}), Log());
}

} // namespace
