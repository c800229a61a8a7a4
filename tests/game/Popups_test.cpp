// Popups over a menu of a whole game application (the bundle's popup frame, contents, fonts
// and texts): the queue of ten, the soft keys saved before a run of popups and given back
// after it, hiding, volatile popups, the builder's choice of kind, a popup hidden while it
// loads, the request popup's ellipsis, prompts and their choices.

#include "SceneWorld.h"

#include "game/View.h"
#include "game/popups/MessagePopup.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "game/popups/RequestPopup.h"
#include "game/popups/StarTutorialPopup.h"
#include "game/widgets/Hourglass.h"
#include "game/widgets/Softkey.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"

namespace {

using namespace sceneworld;

// A message popup that notes when it shows and when it is destroyed.
class NotingPopup : public MessagePopup {
public:
    // Gives the popup a fixed message so it can be queued without a builder; the name tags its
    // notes in the fake log.
    explicit NotingPopup(std::string popupName) : name(std::move(popupName)) {
        const String text(u"noted");
        SetString(&text);
    }
    // The note on destruction lets a test tell when the manager deleted a popup, as with the
    // eleventh popup refused by a full queue.
    ~NotingPopup() override { fakes::Note("deleted popup " + name); }
    // Notes first, then shows the popup as a message popup normally would.
    void Show() override {
        fakes::Note("shown popup " + name);
        MessagePopup::Show();
    }
    const std::string name;
};

// Narrows each UTF-16 unit to one char, which is exact only for ASCII text such as these messages;
// a null string gives an empty result.
std::string Utf8(const String* s) {
    std::string out;
    for (int32_t i = 0; s != nullptr && i < s->GetLength(); ++i) {
        out.push_back(static_cast<char>(s->GetCharAt(i)));
    }
    return out;
}

// Each test starts on the main menu with the popup manager at hand.
class PopupTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        BootToMainMenu();
        popups = PopupManager::Get();
    }
    // Builds a message popup whose select key runs cmdSelectAndHidePopup, the command Dismiss
    // executes. properties carries builder flags such as kVolatile or kRequest, and hidden is the
    // command run when the popup is hidden.
    void Message(const std::u16string& text, int32_t properties = 0, int32_t hidden = 0) {
        const String s(text.c_str());
        PopupBuilder builder;
        builder.text = &s;
        builder.properties = properties;
        builder.commandWhenHidden = hidden;
        builder.selectEnabled = true;
        builder.selectCommand = C::cmdSelectAndHidePopup;
        builder.Build();
    }
    // Ticks until the active popup is fully up.
    bool RunUntilShown(int limit = 60) {
        for (int i = 0; i < limit; ++i) {
            if (popups->HasActivePopup() && popups->GetActivePopup()->GetState() == Popup::kShown) {
                return true;
            }
            Tick();
        }
        return false;
    }
    // Hides the active popup and gives its closing up to 40 ticks to finish.
    void Dismiss() {
        Execute(C::cmdSelectAndHidePopup);
        for (int i = 0; i < 40 && popups->HasActivePopup(); ++i) {
            Tick();
        }
    }
    // Keeps popups waiting: the focus is away from the menu.
    void FocusAway() { Application::GetInstance()->TakeFocus(); }

    // Set in SetUp from the manager's singleton.
    PopupManager* popups = nullptr;
};

TEST_F(PopupTest, TheQueueHoldsTenAndShowsThemInOrder) {
    FocusAway();
    for (int i = 1; i <= 10; ++i) {
        // i % 10 turns the tenth into "popup 0", so every label ends in one digit.
        Message(std::u16string(u"popup ") + static_cast<char16_t>(u'0' + i % 10));
    }
    ASSERT_EQ(10, popups->GetPendingCount());
    // The queue is full at ten, so the eleventh is refused and deleted at once.
    popups->AddPopup(new NotingPopup("11"));
    EXPECT_EQ(10, popups->GetPendingCount());
    EXPECT_EQ(std::vector<std::string>{"deleted popup 11"}, fakes::Log());

    // Giving the focus back to the menu lets the queue drain one popup at a time.
    Current()->ReceiveFocus();
    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(RunUntilShown()) << i;
        shown.push_back(Utf8(popups->GetActivePopup()->GetMessage()));
        Dismiss();
    }
    const std::vector<std::string> expected = {"popup 1", "popup 2", "popup 3", "popup 4",
                                               "popup 5", "popup 6", "popup 7", "popup 8",
                                               "popup 9", "popup 0"};
    EXPECT_EQ(expected, shown);
    // With the queue empty, the manager leaves the global time.
    EXPECT_FALSE(popups->IsRegisteredInGlobalTime());
}

TEST_F(PopupTest, TheSoftKeysComeBackAfterTheLastPopupWithTheScenesLatestSetting) {
    BaseScene* menu = Current();
    Softkey* select = menu->GetSelectSoftkey();
    Softkey* clear = menu->GetClearSoftkey();
    ASSERT_EQ(C::cmdGotoOptionsMenu, select->GetCommand());
    ASSERT_TRUE(select->IsEnabled());
    ASSERT_EQ(2, select->GetIndexedSpriteFrameIndex());
    ASSERT_EQ(C::cmdBack, clear->GetCommand());

    Message(u"first");
    Message(u"second");
    ASSERT_TRUE(RunUntilShown());
    // The menu's keys are saved when the first popup of the run comes up.
    EXPECT_TRUE(popups->AreSoftkeysSaved());
    // The popup's keys: select hides it, clear is off.
    EXPECT_EQ(C::cmdSelectAndHidePopup, select->GetCommand());
    EXPECT_TRUE(select->IsEnabled());
    EXPECT_FALSE(clear->IsEnabled());
    EXPECT_EQ(4, clear->GetIndexedSpriteFrameIndex());
    // The menu changes its select key while the popup is up.
    menu->SoftkeySelectSetCommand(C::cmdGotoHelpMenu);

    Dismiss();
    ASSERT_TRUE(RunUntilShown());
    EXPECT_EQ("second", Utf8(popups->GetActivePopup()->GetMessage()));
    EXPECT_TRUE(popups->AreSoftkeysSaved()); // not given back between the two
    Dismiss();
    EXPECT_FALSE(popups->AreSoftkeysSaved());
    // The select key comes back with the command the menu set during the popup, not the one saved
    // before it. It keeps its enabled state and frame 2, and clear is enabled again.
    EXPECT_EQ(C::cmdGotoHelpMenu, select->GetCommand());
    EXPECT_TRUE(select->IsEnabled());
    EXPECT_EQ(2, select->GetIndexedSpriteFrameIndex());
    EXPECT_EQ(C::cmdBack, clear->GetCommand());
    EXPECT_TRUE(clear->IsEnabled());
    EXPECT_EQ(4, clear->GetIndexedSpriteFrameIndex());
    // The focus returns to the menu's view.
    EXPECT_EQ(static_cast<Component*>(menu->GetView()),
              Application::GetInstance()->GetCurrentFocus());
}

TEST_F(PopupTest, HidingAndVolatilePopupsWhileNoneIsUp) {
    FocusAway();
    Message(u"older");
    Message(u"newer");
    popups->HidePopup(); // no active popup: the older waiting one goes
    ASSERT_EQ(1, popups->GetPendingCount());
    EXPECT_EQ("newer", Utf8(popups->GetPending(0)->GetMessage()));
    // A waiting popup keeps the manager in the global time.
    EXPECT_TRUE(popups->IsRegisteredInGlobalTime());
    popups->RemovePendingPopups();

    Message(u"volatile 1", PopupBuilder::kVolatile);
    Message(u"plain");
    Message(u"volatile 2", PopupBuilder::kVolatile);
    // Volatile popups leave the queue wherever they stand; the plain one between them stays.
    popups->ReleaseVolatilePopups();
    ASSERT_EQ(1, popups->GetPendingCount());
    EXPECT_EQ("plain", Utf8(popups->GetPending(0)->GetMessage()));
    popups->HidePopup();
    EXPECT_EQ(0, popups->GetPendingCount());
    // Hiding the last waiting popup empties the queue and takes the manager out of the global
    // time.
    EXPECT_FALSE(popups->IsRegisteredInGlobalTime());
}

TEST_F(PopupTest, TheBuilderChoosesTheKind) {
    FocusAway();
    const int32_t labels[2] = {0, 1};
    const int32_t commands[2] = {C::cmdResetGame, C::cmdCancelAndHidePopup};
    struct Case {
        int32_t properties;
        int32_t choices;
        const char* kind;
    } const cases[] = {
        {PopupBuilder::kRequest, 2, "prompt"}, // choices win over the request property
        {PopupBuilder::kRequest | PopupBuilder::kStarTutorial, 0, "request"},
        {PopupBuilder::kStarTutorial, 0, "star"},
        {0, 0, "message"},
    };
    // The cases show the builder's order: choices make a prompt; otherwise kRequest makes the
    // request popup, even with kStarTutorial; otherwise kStarTutorial makes a star tutorial;
    // otherwise a message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PopupBuilder builder;
        builder.properties = c.properties;
        builder.choiceCount = c.choices;
        builder.choiceTextIds = labels;
        builder.choiceCommands = commands;
        builder.Build();
        // The focus is away, so each built popup waits at the end of the queue.
        Popup* popup = popups->GetPending(popups->GetPendingCount() - 1);
        const std::string kind = dynamic_cast<PromptPopup*>(popup) != nullptr         ? "prompt"
                                 : popup == RequestPopup::Get()                       ? "request"
                                 : dynamic_cast<StarTutorialPopup*>(popup) != nullptr ? "star"
                                                                                      : "message";
        EXPECT_EQ(c.kind, kind);
        // Only the star tutorial popup reports being triggered by the star key.
        EXPECT_EQ(c.kind == std::string("star"), popup->IsTriggeredByStarKey());
    }
    // The request popup is one object: built twice, it waits twice.
    PopupBuilder request;
    request.AddProperty(PopupBuilder::kRequest);
    request.Build();
    request.Build();
    const int32_t n = popups->GetPendingCount();
    EXPECT_EQ(RequestPopup::Get(), popups->GetPending(n - 1));
    EXPECT_EQ(RequestPopup::Get(), popups->GetPending(n - 2));
    // Empties the queue of every popup built above.
    popups->RemovePendingPopups();
}

TEST_F(PopupTest, APopupHiddenWhileItLoadsNeverShowsAndGivesItsCommandOnce) {
    auto* popup = new NotingPopup("loading");
    popup->SetCommandWhenHidden(C::cmdGotoOptionsMenu);
    popups->AddPopup(popup); // the menu is ready: it takes the popup at once
    ASSERT_EQ(popup, popups->GetActivePopup());
    ASSERT_EQ(Popup::kLoading, popup->GetState()); // its packages are queued
    // The hourglass shows while the popup's packages load.
    EXPECT_TRUE(Hourglass::Get()->IsVisible());

    // Cancelling during loading runs the hidden command, which pushes scene B, while the popup
    // stays in kLoading.
    Execute(C::cmdCancelAndHidePopup);
    EXPECT_EQ(std::vector<std::string>({"A", "B"}), StackNames()); // the command, once
    // A second cancel finds the command already given and leaves the scene stack as it was.
    Execute(C::cmdCancelAndHidePopup);
    EXPECT_EQ(std::vector<std::string>({"A", "B"}), StackNames());
    EXPECT_EQ(Popup::kLoading, popup->GetState());

    Ticks(2); // the load ends after the first frame: released unshown in the next tick
    EXPECT_FALSE(popups->HasActivePopup());
    EXPECT_EQ(std::vector<std::string>{"deleted popup loading"}, fakes::Log());
    // Scene B, pushed by the hidden command, then becomes active and the hourglass is gone.
    ASSERT_TRUE(RunUntilActive("B"));
    EXPECT_FALSE(Hourglass::Get()->IsVisible());
}

TEST_F(PopupTest, HidingAClosingPopupEndsItAtOnce) {
    BaseScene* menu = Current();
    Message(u"closing", 0, C::cmdGotoHelpMenu);
    ASSERT_TRUE(RunUntilShown());
    Execute(C::cmdSelectAndHidePopup);
    // Selecting started the popup's closing.
    ASSERT_EQ(Popup::kClosing, popups->GetActivePopup()->GetState());
    menu->Suspend(); // the suspend path forces the closing popup down
    EXPECT_FALSE(popups->HasActivePopup());
    // Forcing the popup down also gives the menu its own soft key command back.
    EXPECT_EQ(C::cmdGotoOptionsMenu, menu->GetSelectSoftkey()->GetCommand());
    EXPECT_EQ(std::vector<std::string>({"A", "C"}), StackNames()); // the hidden command
}

TEST_F(PopupTest, PackagesAlreadyLoadedOpenTheSameCallWithoutTheLoadingIndicator) {
    GameLibrary* library = GameLibrary::Get();
    MetaPackage* frame = library->GetPackage(Popup::kFramePackage);
    MetaPackage* content = library->GetPackage(MessagePopup::kContentPackage);
    // Loading the queued packages first means the popup finds its frame package ready.
    PackageLoader::GetInstance()->LoadQueuedPackages();
    ASSERT_TRUE(library->IsPackageLoaded(frame));
    Message(u"at once");
    ASSERT_TRUE(popups->HasActivePopup());
    // The popup is already kOpening within the same call, with no loading state and no hourglass.
    EXPECT_EQ(Popup::kOpening, popups->GetActivePopup()->GetState());
    EXPECT_FALSE(Hourglass::Get()->IsVisible());
    library->ReleasePackage(frame);
    library->ReleasePackage(content);
}

TEST_F(PopupTest, TheRequestEllipsisStepsEvery300Milliseconds) {
    // kRequest makes the builder use the single request popup.
    Message(u"Connecting", PopupBuilder::kRequest);
    ASSERT_TRUE(RunUntilShown());
    RequestPopup* request = RequestPopup::Get();
    ASSERT_EQ(request, popups->GetActivePopup());
    // Once shown, the ellipsis stands at its full three dots.
    EXPECT_EQ(String(u". . ."), request->GetEllipsis());
    std::vector<std::string> steps;
    for (int i = 0; i < 4; ++i) {
        // Twenty ticks make each 300 ms step. After nineteen the step is unchanged: 3 before the
        // first step and i − 1 after it.
        Ticks(19);
        EXPECT_EQ(i == 0 ? 3 : i - 1, request->GetEllipsisStep()) << i; // not yet
        Tick();                                                         // 300 ms
        steps.push_back(Utf8(&request->GetEllipsis()));
    }
    // The steps cycle from no dots up to three and then start again.
    EXPECT_EQ(std::vector<std::string>({"", ".", ". .", ". . ."}), steps);
    Execute(C::cmdSelectAndHidePopup); // the request popup hides in any state
    for (int i = 0; i < 40 && popups->HasActivePopup(); ++i) {
        Tick();
    }
    EXPECT_FALSE(popups->HasActivePopup());
    // The same object stays reachable through Get after hiding, and no longer takes part in the
    // global time.
    EXPECT_FALSE(request->IsRegisteredInGlobalTime());
}

TEST_F(PopupTest, PromptChoicesStandUnderTheMessage) {
    const int32_t labels[2] = {0, 1};
    const int32_t commands[2] = {C::cmdResetGame, C::cmdCancelAndHidePopup};
    // Lays out a prompt both without and with a message.
    for (const bool withMessage : {false, true}) {
        SCOPED_TRACE(withMessage);
        const String text(u"Reset everything?");
        PopupBuilder builder;
        builder.text = withMessage ? &text : nullptr;
        builder.choiceCount = 2;
        builder.choiceTextIds = labels;
        builder.choiceCommands = commands;
        builder.Build();
        ASSERT_TRUE(RunUntilShown());
        auto* prompt = dynamic_cast<PromptPopup*>(popups->GetActivePopup());
        ASSERT_NE(nullptr, prompt);
        Scroller* choices = prompt->GetPenMoveVScrollingComponent();
        ASSERT_NE(nullptr, choices);
        // A message text exists even when no message was given, but then it takes no room above
        // the choices.
        ASSERT_NE(nullptr, prompt->GetMessageText());
        const int32_t messageHeight = prompt->GetMessageText()->GetHeight();
        EXPECT_GT(messageHeight, 0);
        // Choices start 13 pixels below the message, or 13 from the top without one. A 40-pixel
        // message would put them at 53 and make the viewport 53 + 88 = 141 tall.
        EXPECT_EQ(withMessage ? messageHeight + 13 : 13, choices->GetTop());
        EXPECT_EQ(2 * 44, choices->GetHeight());
        EXPECT_EQ(choices->GetTop() + 2 * 44, prompt->GetContentViewport()->GetHeight());
        ASSERT_EQ(2u, prompt->GetChoiceSelections().size());
        for (int i = 0; i < 2; ++i) {
            Selection* choice = prompt->GetChoiceSelections()[static_cast<size_t>(i)];
            EXPECT_EQ(commands[i], choice->GetCommand());
            // Each choice is a 280-pixel-wide selection of subtype 9, bound to its command.
            EXPECT_EQ(9, choice->GetSubtypeCode());
            EXPECT_EQ(280, choice->GetWidth());
            const Text* label = AsKind<Text>(choice->GetChild(0));
            ASSERT_NE(nullptr, label);
            // The label text is looked up by its id in the prompt's labels package.
            const String* expected = EntryPoint::GetString(PromptPopup::kLabelsPackage, labels[i]);
            ASSERT_NE(nullptr, expected);
            EXPECT_EQ(*expected, *label->GetCaption());
        }
        // A press on a choice that is cancelled leaves it not selected.
        Selection* first = prompt->GetChoiceSelections()[0];
        first->SetSelectedState(true, false, false);
        ASSERT_TRUE(first->IsSelected());
        first->SendMsg(first, FrameworkMsg::kPushed, 3);
        EXPECT_FALSE(first->IsSelected());
        // Cancelling hides the prompt, so the next round of the loop builds a new one.
        Execute(C::cmdCancelAndHidePopup);
        for (int i = 0; i < 40 && popups->HasActivePopup(); ++i) {
            Tick();
        }
    }
}

TEST_F(PopupTest, PopupsOverAGameScenePlayNoSound) {
    struct Case {
        int32_t flags;
        bool sound;
        bool expected;
    } const cases[] = {
        {BaseScene::kMenu, true, true},
        {BaseScene::kMenu, false, false},
        {BaseScene::kGameScene, true, false},
    };
    // Sound stays on only for a popup over a menu with sound requested; over a game scene it is
    // off even when requested.
    for (const Case& c : cases) {
        SceneOrder order;
        order.flags = c.flags;
        PackageScene scene(order);
        // A popup on the stack, never handed to the manager, is enough to query its sound setting.
        MessagePopup popup;
        popup.SetParentScene(&scene);
        popup.SetSoundEnabled(c.sound);
        EXPECT_EQ(c.expected, popup.IsSoundEnabled()) << c.flags << " " << c.sound;
    }
}

} // namespace
